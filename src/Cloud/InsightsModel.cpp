/*
 * Feeds the per-app table of the insights page from a load keyed by the range. A new range in the
 * store tells the reload task that its inputs changed, the load goes through the store, and the
 * store's dataChanged makes syncApps put the matching apps into the table. A new filter takes the
 * same last step without loading anything. The users sheet is only state here, announced by its
 * signal.
 */
#include "Cloud/InsightsModel.h"

#include "Cloud/CloudCall.h"
#include "Cloud/InsightsText.h"
#include "PelorinKit/PLFormat.h"

namespace Pelorin {

namespace {

// Sorts by the number itself, since the compact text in a cell does not order like its value. The
// member is a template argument, so that each column gets a plain function to use as its less.
template<double InsightApp::*member> bool insightsLess(const InsightApp &a, const InsightApp &b)
{
    return a.*member < b.*member;
}

// Only a growth of kind Change is judged by colour: green when it is up, red otherwise. The other
// kinds keep their text in the secondary colour.
std::pair<QString, NamedColor> insightsBadge(double current, double previous)
{
    const GrowthLabel growth(current, previous);
    if (growth.kind() != GrowthLabel::Kind::Change)
        return { growth.text(), NamedColor::Secondary };
    return { growth.text(), growth.isUp() ? NamedColor::Green : NamedColor::Red };
}

// The entries must stand in the order of AppColumn, because columns are addressed by its values.
// The constructor's initial sort by Revenue means index 4, the fifth entry here; moving a column
// without changing the enum would sort by a different one.
QList<CloudColumn<InsightApp>> insightsAppColumns()
{
    // Makes a formatter for one member. The member pointer is captured by value, because the
    // formatter is still in use after this function has returned.
    const auto number = [](double InsightApp::*member) {
        return [member](const InsightApp &app) { return PLFormat::compact(app.*member); };
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        { .title = QStringLiteral("App"),
            .text = [](const InsightApp &a) { return a.name.row(); },
            .less = [](const InsightApp &a,
                        const InsightApp &b) { return a.name.wire().localeAwareCompare(b.name.wire()) < 0; },
            .toolTip = [](const InsightApp &a) { return a.name.wire(); },
            .dot = [](const InsightApp &a) { return a.color; },
            .width = 220 },
        { .title = QStringLiteral("Total users"),
            .text = number(&InsightApp::totalUsers),
            .less = insightsLess<&InsightApp::totalUsers>,
            .alignment = right,
            .monospacedDigits = true,
            .width = 80 },
        { .title = QStringLiteral("New"),
            .text = number(&InsightApp::newUsers),
            .less = insightsLess<&InsightApp::newUsers>,
            .badge = [](const InsightApp &a) { return insightsBadge(a.newUsers, a.prevNewUsers); },
            .monospacedDigits = true,
            .width = 110 },
        { .title = QStringLiteral("Active"),
            .text = number(&InsightApp::activeUsers),
            .less = insightsLess<&InsightApp::activeUsers>,
            .badge = [](const InsightApp &a) { return insightsBadge(a.activeUsers, a.prevActiveUsers); },
            .monospacedDigits = true,
            .width = 110 },
        { .title = QStringLiteral("Revenue"),
            .text = [](const InsightApp &a) { return InsightsText::usd(a.revenue); },
            .less = insightsLess<&InsightApp::revenue>,
            .badge = [](const InsightApp &a) { return insightsBadge(a.revenue, a.prevRevenue); },
            .monospacedDigits = true,
            .width = 130 },
        { .title = QStringLiteral("Paying"),
            .text = number(&InsightApp::payingUsers),
            .less = insightsLess<&InsightApp::payingUsers>,
            .alignment = right,
            .monospacedDigits = true,
            .width = 60 },
        { .title = QStringLiteral("ARPU"),
            .text = [](const InsightApp &a) { return InsightsText::usd(a.arpu); },
            .less = insightsLess<&InsightApp::arpu>,
            .alignment = right,
            .monospacedDigits = true,
            .width = 80 },
        { .title = QStringLiteral("Usage"),
            .text = number(&InsightApp::usage),
            .less = insightsLess<&InsightApp::usage>,
            .alignment = right,
            .monospacedDigits = true,
            .width = 70 },
        { .title = QStringLiteral("Usage Δ"),
            .text = {},
            .less =
                [](const InsightApp &a, const InsightApp &b) {
                    // The change in usage is no field of the app, so the order comes from a key
                    // worked out for each of the two apps. The cell has no text and shows the
                    // badge alone.
                    return InsightsText::usageDeltaSortKey(a) < InsightsText::usageDeltaSortKey(b);
                },
            .badge = [](const InsightApp &a) { return insightsBadge(a.usage, a.prevUsage); },
            .width = 70 },
    };
}

} // namespace

QString InsightsModel::UsersSheet::id() const
{
    // Both fields go into the id, so one app's users in two different orders give two ids.
    return appId.value_or(QStringLiteral("all")) + u'-' + wireText(sort);
}

// The callbacks of the reload task read m_store, so the store is declared, and therefore built,
// before the task.
InsightsModel::InsightsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_store(new InsightsStore(this))
    , m_reload(new CloudReloadTask(
          app, [this] { return wireText(m_store->range()); },
          [this](CancellationToken cancel) { return loadCloudStore(m_app, m_store, std::move(cancel)); },
          true, this))
    , m_path(new NavPath(this))
    , m_apps(new CloudTableModel<InsightApp>(
          insightsAppColumns(), CloudTableModel<InsightApp>::Sort { Revenue, Qt::DescendingOrder }, this))
{
    // The task gets the range only by calling back for it, so it has to be told when the range is
    // different.
    connect(m_store, &InsightsStore::rangeChanged, m_reload, &CloudReloadTask::inputsChanged);
    connect(m_store, &InsightsStore::dataChanged, this, &InsightsModel::syncApps);
}

void InsightsModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    // The rows are replaced before filterChanged goes out, so a listener already finds the
    // filtered table.
    syncApps();
    Q_EMIT filterChanged();
}

void InsightsModel::setUsersSheet(std::optional<UsersSheet> sheet)
{
    // Setting the same app and order again emits nothing. An empty value clears the sheet and is
    // signalled like any other change.
    if (sheet == m_usersSheet)
        return;
    m_usersSheet = std::move(sheet);
    Q_EMIT usersSheetChanged();
}

void InsightsModel::createClosed(const std::optional<QString> &createdAppId)
{
    // The version goes up even when the sheet was closed without creating an app; only the push
    // depends on an id.
    m_app.setCloudVersion(m_app.cloudVersion() + 1);
    if (createdAppId)
        m_path->push(*createdAppId);
}

void InsightsModel::syncApps()
{
    const auto &insights = m_store->insights();
    // The filter is applied again to each new set of apps, which is how it survives a reload.
    // While the store has no insights the table is emptied rather than left with old rows.
    m_apps->setRows(insights ? InsightsText::matching(insights->apps, m_filter) : QList<InsightApp>());
}

} // namespace Pelorin

#include "moc_InsightsModel.cpp"
