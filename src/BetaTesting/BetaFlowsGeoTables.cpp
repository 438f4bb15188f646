/*
 * Two read-only tables copy their rows from a tab model, once when built and again each time it
 * emits changed(). Their data() methods answer the row's id first, then the styling roles of
 * certain columns, and last the display text, so a role that no branch takes ends as an empty
 * value.
 */
#include "BetaTesting/BetaFlowsGeoTables.h"

#include "BetaTesting/BetaFlowsModel.h"
#include "BetaTesting/BetaGeoRegionsModel.h"
#include "Shared/NamedColor.h"
#include "TestingKit/TestingRoles.h"

#include <QFont>
#include <QFontDatabase>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QFont flowMediumFont()
{
    QFont font;
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

BetaFlowsTable::BetaFlowsTable(BetaFlowsModel &tab, QObject *parent)
    : TestingRowsTable({ u"Flow"_s, u"Users"_s, u"Actions"_s }, parent)
{
    connect(&tab, &BetaFlowsModel::changed, this, [this, &tab] { setRows(tab.flows()); });
    // The signal reports later changes only, so rows the tab already holds must be fetched here or
    // the table would start empty.
    setRows(tab.flows());
}

QVariant BetaFlowsTable::data(const QModelIndex &index, int role) const
{
    const BetaFlow *flow = rowAt(index);
    if (!flow)
        return {};
    // Answered before the column is looked at, so each cell of a row gives the same id, in its
    // stored form and not the form made for display.
    if (role == TestingRoles::Id)
        return flow->id.wire();
    const auto column = Column(index.column());
    // An empty description falls through to the empty value below, so the cell has no detail at
    // all instead of a blank one.
    if (column == Flow && role == TestingRoles::Detail && !flow->description.isEmpty())
        return flow->description.row();
    if (column == Flow && role == Qt::FontRole)
        return flowMediumFont();
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Flow:
        return flow->name.row();
    case Users:
        return QString::number(flow->users.size());
    case Actions:
        return QString::number(flow->actions.size());
    }
    return {};
}

BetaGeoRegionsTable::BetaGeoRegionsTable(BetaGeoRegionsModel &tab, QObject *parent)
    : TestingRowsTable({ u"Region"_s, u"Country"_s, u"Locale / time zone"_s, u"Proxy"_s }, parent)
{
    connect(&tab, &BetaGeoRegionsModel::changed, this, [this, &tab] { setRows(tab.regions()); });
    setRows(tab.regions());
}

QVariant BetaGeoRegionsTable::data(const QModelIndex &index, int role) const
{
    const BetaGeoRegion *region = rowAt(index);
    if (!region)
        return {};
    if (role == TestingRoles::Id)
        return region->id.wire();
    const auto column = Column(index.column());
    if (role == Qt::FontRole && column == Region)
        return flowMediumFont();
    // A fixed-width font gives codes of equal length the same width down the column.
    if (role == Qt::FontRole && column == Country)
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (role == TestingRoles::Tint && (column == LocaleTimeZone || column == Proxy))
        return int(NamedColor::Secondary);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Region:
        return region->name.row();
    case Country:
        // Upper case is for display alone: a stored "de" shows as "DE" and the record stays as it
        // was.
        return region->countryCode.row().upper();
    case LocaleTimeZone:
        return region->localeCell();
    case Proxy:
        return region->proxyCell();
    }
    return {};
}

} // namespace Pelorin

#include "moc_BetaFlowsGeoTables.cpp"
