/*
 * Turns a run report's findings, visited pages and endpoints into cells for Qt's item views. Both
 * table models copy their lists out of the shared report model in `rebuild`, which runs once in
 * the constructor and again at each `sectionsChanged`; `data` then answers from those copies and
 * never asks the report. Page rows are read lazily, one at a time through `readAt`, while the
 * endpoints' texts are all made in `rebuild`. The findings columns are plain descriptions, each
 * with a function that answers a role for one finding.
 */
#include "BetaTesting/BetaReportTables.h"

#include "BetaTesting/BetaReportModel.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingRoles.h"

#include <QFont>
#include <QFontDatabase>

namespace Pelorin {

namespace {

// Shared by both tables. Row headers, roles other than the display text and sections outside
// `titles` get an invalid QVariant, so with four titles section 4 has no text.
QVariant tableHeader(const QStringList &titles, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles.size())
        return {};
    return titles[section];
}

// The cast stores the combined flags as a plain int, a form item views read for the alignment
// role.
const QVariant trailingAlignment = int(Qt::AlignRight | Qt::AlignVCenter);

} // namespace

// ---- findings ----

QList<BetaFindingColumn> BetaReport::findingColumns()
{
    using Key = BetaReportModel::FindingKey;
    return {
        { QStringLiteral("Severity"), 80, 80, int(Key::Severity), BetaFindingCells::severity },
        { QStringLiteral("Finding"), 160, 240, int(Key::Title),
            [](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                if (role == Qt::DisplayRole)
                    return f.title.row();
                // The path comes from the run and goes in as outside text, while the review word
                // is marked as our own. An unreviewed finding on /cart reads "/cart · Unreviewed".
                if (role == TestingRoles::Detail)
                    return OutsideText::sentence(QStringLiteral("%1 · %2"), f.path(),
                        OutsideText::Ours { BetaReport::reviewLabel(f.confirmed) });
                return {};
            } },
        { QStringLiteral("Status"), 80, 80, int(Key::Status), BetaFindingCells::status },
        { QStringLiteral("Votes"), 45, 45, int(Key::Votes),
            [](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                if (role == Qt::DisplayRole)
                    return QString::number(f.upvotes);
                if (role == Qt::TextAlignmentRole)
                    return trailingAlignment;
                return {};
            } },
    };
}

// ---- pages ----

BetaReportPagesTable::BetaReportPagesTable(BetaReportModel &report, QObject *parent)
    : QAbstractTableModel(parent)
    , m_report(report)
{
    // The pages come after the findings of the same load, so one signal serves both.
    connect(&report, &BetaReportModel::sectionsChanged, this, &BetaReportPagesTable::rebuild);
    // The signal only tells of later changes, so a table made after the report has loaded would
    // stay empty without this call.
    rebuild();
}

// Drops every row read so far along with the old lists: a cached row holds coverage and finding
// counts from the lookup it was read through, so the lookup and the cache must be replaced
// together.
void BetaReportPagesTable::rebuild()
{
    beginResetModel();
    m_pages = m_report.pages();
    m_lookup = BetaReport::PageLookup(m_report.coverage(), m_report.findings());
    // One empty slot per page. `readAt` checks a row against `m_pages` and then indexes this list,
    // so the two must have the same length.
    m_read = QList<std::optional<Read>>(m_pages.size());
    endResetModel();
}

int BetaReportPagesTable::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_pages.size());
}

int BetaReportPagesTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

// Gives the cached row, filling its slot on first use, or null for a row outside the list. The
// pointer leads into `m_read` and holds only until the next `rebuild`, so callers use it at once
// and don't keep it.
const BetaReportPagesTable::Read *BetaReportPagesTable::readAt(int row) const
{
    if (row < 0 || row >= m_pages.size())
        return nullptr;
    // A reference, so that the value made below stays in the cache; `m_read` is mutable because
    // `data` and `pageAt` are const.
    std::optional<Read> &read = m_read[row];
    if (!read) {
        BetaReport::PageRow page = m_lookup.row(m_pages[row]);
        // The whole row is kept beside its three texts, since the other columns and `pageAt` need
        // its coverage, counts and address.
        read = Read { page, page.title.row(), page.path.row(), page.url.toolTip() };
    }
    return &*read;
}

// Hands out a copy, which outlives a rebuild. Row -1, as an invalid index gives, yields nothing.
std::optional<BetaReport::PageRow> BetaReportPagesTable::pageAt(int row) const
{
    const Read *read = readAt(row);
    return read ? std::optional(read->row) : std::nullopt;
}

QVariant BetaReportPagesTable::data(const QModelIndex &index, int role) const
{
    // Roles no cell holds are answered before a row is read.
    static const QList<int> held { Qt::DisplayRole, Qt::ToolTipRole, Qt::TextAlignmentRole,
        TestingRoles::Detail, TestingRoles::Tint, CoverageRole };
    if (!index.isValid() || !held.contains(role))
        return {};
    const Read *read = readAt(index.row());
    if (!read)
        return {};
    const BetaReport::PageRow *p = &read->row;
    // A column outside the enum matches no case and ends at the invalid value below.
    switch (Column(index.column())) {
    case Page:
        if (role == Qt::DisplayRole)
            return read->title;
        if (role == TestingRoles::Detail)
            return read->path;
        if (role == Qt::ToolTipRole)
            return read->toolTip;
        break;
    case Coverage:
        // Without a score the cell has no value at all, and the gauge isn't drawn. A score of 0 is
        // still a value and draws an empty gauge.
        if (role == CoverageRole && p->coverage)
            return *p->coverage;
        if (role == Qt::ToolTipRole && p->coverage)
            return QStringLiteral("Interaction coverage");
        break;
    case Actions:
        if (role == Qt::DisplayRole)
            return counted(p->actions, u"action", u"actions");
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        if (role == Qt::TextAlignmentRole)
            return trailingAlignment;
        break;
    case Findings:
        if (role == Qt::DisplayRole)
            return QString::number(p->findings);
        // Orange from the first finding on; a page with 0 stays in the secondary colour.
        if (role == TestingRoles::Tint)
            return int(p->findings > 0 ? NamedColor::Orange : NamedColor::Secondary);
        if (role == Qt::TextAlignmentRole)
            return trailingAlignment;
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Findings on this page");
        break;
    }
    return {};
}

QVariant BetaReportPagesTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // In the order of the `Column` enum, which `data` switches on.
    static const QStringList titles { QStringLiteral("Page"), QStringLiteral("Coverage"),
        QStringLiteral("Actions"), QStringLiteral("Findings") };
    return tableHeader(titles, section, orientation, role);
}

// ---- endpoints ----

BetaReportEndpointsTable::BetaReportEndpointsTable(BetaReportModel &report, QObject *parent)
    : QAbstractTableModel(parent)
    , m_report(report)
{
    connect(&report, &BetaReportModel::sectionsChanged, this, &BetaReportEndpointsTable::rebuild);
    rebuild();
}

// Resets the model only when the rows differ, so a signal about some other section leaves the
// views' state alone. The shown texts are made from the rows alone and need no renewal while those
// are equal.
void BetaReportEndpointsTable::rebuild()
{
    QList<BetaReport::EndpointRow> rows = BetaReport::endpointRows(m_report.endpoints());
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    // `data` checks the row against `m_rows` only and then indexes both lists, so they must be
    // filled together, one entry each.
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (const BetaReport::EndpointRow &row : m_rows)
        m_shown.append({ row.method.row(), row.urlPattern.row(), row.urlPattern.toolTip() });
    endResetModel();
}

int BetaReportEndpointsTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BetaReportEndpointsTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant BetaReportEndpointsTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const BetaReport::EndpointRow &e = m_rows[index.row()];
    const Shown &shown = m_shown[index.row()];
    // Answered ahead of the switch because two columns share the fixed-width font and differ only
    // in weight.
    if (role == Qt::FontRole && (index.column() == Method || index.column() == Pattern)) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setWeight(index.column() == Method ? QFont::DemiBold : QFont::Normal);
        return font;
    }
    switch (Column(index.column())) {
    case Method:
        if (role == Qt::DisplayRole)
            return shown.method;
        break;
    case Pattern:
        if (role == Qt::DisplayRole)
            return shown.pattern;
        if (role == Qt::ToolTipRole)
            return shown.toolTip;
        break;
    case Auth:
        // The decoration is a symbol's name and not an icon. Qt's standard delegate draws nothing
        // for a string, so this column needs one that knows such names.
        if (role == Qt::DecorationRole && e.authRequired)
            return QStringLiteral("lock.fill");
        if (role == Qt::ToolTipRole && e.authRequired)
            return QStringLiteral("Requires auth");
        break;
    case Status:
        if (role == Qt::DisplayRole && e.status)
            return QString::number(*e.status);
        // 400 and above is orange: 404 stands out, 302 stays secondary. An endpoint without a
        // status has neither text nor tint.
        if (role == TestingRoles::Tint && e.status)
            return int(*e.status >= 400 ? NamedColor::Orange : NamedColor::Secondary);
        if (role == Qt::TextAlignmentRole)
            return trailingAlignment;
        break;
    }
    return {};
}

QVariant BetaReportEndpointsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The lock column has an empty title, which still takes its place in the list so that "Status"
    // stays at section 3.
    static const QStringList titles { QStringLiteral("Method"), QStringLiteral("Endpoint"), QString(),
        QStringLiteral("Status") };
    return tableHeader(titles, section, orientation, role);
}

} // namespace Pelorin

#include "moc_BetaReportTables.cpp"
