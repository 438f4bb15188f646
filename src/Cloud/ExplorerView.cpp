/*
 * Builds the explorer page once and then lets the model's signals drive it. A picked range goes to
 * the model and comes back through rangeChanged to both the range control and the query panel. A
 * refresh goes to the reload task, whose tick is handed to the panel and whose finished load
 * rebuilds the catalogue card. Drilling in the panel pushes an app id on the model's path, and the
 * stack asks pageFor for the page to show.
 */
#include "Cloud/ExplorerView.h"

#include "AppModel/AppModel.h"
#include "AppModel/ErrorRoute.h"
#include "Charts/AutoRefreshAdapter.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/ErrorDetailView.h"
#include "Cloud/MetricExplorerPanel.h"
#include "PelorinKit/CloudClient.h"
#include "Shared/Outside.h"
#include "Widgets/Cards.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/TableHeight.h"

#include <QLocale>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

constexpr std::chrono::seconds explorerAutoRefresh { 60 };

QList<CloudColumn<MetricName>> explorerCatalogColumns()
{
    return {
        { .title = QStringLiteral("Metric"),
            .text = [](const MetricName &m) { return m.name.row(); },
            .width = 0 },
        { .title = QStringLiteral("Type"),
            .text = [](const MetricName &m) { return Outside(m.type).row(); },
            .color = [](const MetricName &) { return std::optional(NamedColor::Secondary); },
            .width = 120 },
        { .title = QStringLiteral("Apps reporting"),
            .text = [](const MetricName &m) { return QLocale().toString(m.apps); },
            .monospacedDigits = true,
            .width = 120 },
    };
}

QUrl explorerWebUrl()
{
    QUrl url = CloudClient::productionBaseURL();
    // One trailing slash is cut before the page's segment is added, so a base path of "/" gives
    // "/explorer" and not "//explorer".
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/explorer"));
    return url;
}

} // namespace

ExplorerView::ExplorerView(AppModel &app, CloudPageFactories factories, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_factories(std::move(factories))
    , m_model(new ExplorerModel(app, this))
{
    m_model->reload().follow(this);
    QStringList ranges;
    // The control's indexes are positions in allCases, here, in the handler below and in
    // syncRange, so all three must use the same list. An index outside it falls back to Day.
    for (MetricRange range : allCases<MetricRange>())
        ranges.append(wireText(range));
    m_range = cloudRangeControl(ranges, [model = m_model](int index) {
        model->setRange(allCases<MetricRange>().value(index, MetricRange::Day));
    });
    m_refresh = new RefreshButton;
    m_refresh->setLive(true);
    connect(m_refresh, &QToolButton::clicked, m_model, [this] { m_model->reload().refresh(); });
    QToolButton *browser = cloudToolButton(tr("Open in Browser"), QStringLiteral("safari"));
    connect(browser, &QToolButton::clicked, this, [this] { m_app.openInBrowser(explorerWebUrl()); });
    m_frame = new PageFrame(ShownText::ours(tr("Metric explorer")), { m_range, m_refresh, browser });
    m_frame->setSubtitle(ShownText::ours(tr("Slice any metric across all your apps by app or tag")));

    MetricExplorerPanel::Host host;
    host.title = tr("Query");
    host.onDrill = [path = &m_model->path()](const QString &appId) { path->push(appId); };
    // The panel reports its query to the model, so the refresh button and the busy test of the
    // auto refresh count it along with the catalogue load.
    host.onLoading = [model = m_model](bool loading) { model->setQueryLoading(loading); };
    m_panel = new MetricExplorerPanel(app, std::move(host));
    m_column = m_frame->column();
    m_namesError = ErrorBanner::forReload(
        QStringLiteral("Cloud/ExplorerView.cpp"), [model = m_model] { model->reload().refresh(); });
    // rebuildCatalog inserts its card at index 2, counting on the banner and the panel before it
    // and the stretch after it. A widget added ahead of them would shift that place.
    m_column->addWidget(m_namesError);
    m_column->addWidget(m_panel);
    m_column->addStretch(1);

    m_stack
        = new NavStack(m_model->path(), m_frame, [this](const QVariant &route) { return pageFor(route); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    installAutoRefresh(
        m_frame, explorerAutoRefresh, [model = m_model] { return model->isBusy(); },
        [model = m_model] { model->reload().refresh(); });

    connect(m_model, &ExplorerModel::rangeChanged, this, &ExplorerView::syncRange);
    connect(m_model, &ExplorerModel::namesChanged, this, &ExplorerView::rebuildCatalog);
    connect(m_model, &ExplorerModel::busyChanged, this, [this] { m_refresh->setLoading(m_model->isBusy()); });
    // The reload task itself loads only the catalogue names. The tick is passed on as a token so
    // that a refresh reaches the panel's query too.
    connect(&m_model->reload(), &CloudReloadTask::tickChanged, m_panel,
        [this] { m_panel->setRefreshToken(m_model->reload().tick()); });
    // The signal reports later changes only, so the stored range has to be applied once by hand.
    syncRange();
}

// Passes on the model's own path, so that a page opened from here can push further pages on the
// same stack.
QWidget *ExplorerView::pageFor(const QVariant &route)
{
    return cloudAnalyticsPage(route, m_model->path(), m_app, m_factories);
}

void ExplorerView::syncRange()
{
    const MetricRange range = m_model->range();
    m_range->setCurrentIndex(int(allCases<MetricRange>().indexOf(range)));
    m_panel->setRange(range);
}

// Runs after a failed read as well as after a good one. A failed read leaves the model's names as
// they were, so the card is then rebuilt from the last good catalogue under the banner.
void ExplorerView::rebuildCatalog()
{
    if (m_catalog) {
        m_column->removeWidget(m_catalog);
        // The old card goes only when control is back in the event loop. Both pointers are cleared
        // at once, so that catalogCard() and catalogTable() never return a widget about to be
        // deleted.
        m_catalog->deleteLater();
        m_catalog = nullptr;
        m_table = nullptr;
    }
    const std::optional<ShownText> &error = m_model->namesError();
    m_namesError->showReload(error ? LoadState::failed(*error) : LoadState::loaded(), true);
    const auto &names = m_model->names();
    // A catalogue not yet loaded and an empty one both show no card. The banner is updated before
    // this return, so an error still appears without any names.
    if (!names || names->isEmpty())
        return;
    auto *model = new CloudTableModel<MetricName>(explorerCatalogColumns());
    model->setRows(*names);
    m_table = cloudTable(model, false);
    // A Qt view does not own its model, so the table is made the parent and the rows' model is
    // freed along with the card.
    model->setParent(m_table);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    const qsizetype n = names->size();
    // The last argument is false for 15 metrics and true for 16, the same limit that is given to
    // the height.
    setTableHeight(m_table, fittedTableHeight(m_table, int(n), 15), n > 15);
    m_catalog = new SectionCard(ShownText::ours(tr("Metric catalog · last 30 days")), m_table);
    m_column->insertWidget(2, m_catalog);
}

} // namespace Pelorin

#include "moc_ExplorerView.cpp"
