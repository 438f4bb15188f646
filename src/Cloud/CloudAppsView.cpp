/*
 * Builds the overview page around a CloudAppsModel and redraws it from that model's signals. The
 * toolbar acts on the model, whose reply comes back as overviewChanged and leads to
 * rebuildDashboard() for the widgets and syncContent() for the visible state. Changes of error,
 * range or filter need only syncContent(), so they never rebuild charts. The model's path drives
 * the navigation stack, which asks routePage() for the page of each pushed route.
 */
#include "Cloud/CloudAppsView.h"

#include "AppModel/AppModel.h"
#include "AppModel/ErrorRoute.h"
#include "Charts/AutoRefreshAdapter.h"
#include "Charts/KPIRow.h"
#include "Charts/OverviewCharts.h"
#include "Charts/StaleFigures.h"
#include "Cloud/AppSheets.h"
#include "Cloud/AppsTableView.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudAppDetailView.h"
#include "Cloud/CloudAppsModel.h"
#include "Cloud/CloudViewKit.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pelorin {

CloudAppsView::CloudAppsView(AppModel &app, CloudAnalyticsViews views, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_views(std::move(views))
    , m_model(new CloudAppsModel(app, this))
{
    m_filter = new QLineEdit;
    markNotAnEdit(m_filter); // what is shown, not what is saved
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter apps"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setMaximumWidth(200);
    m_range = rangePicker(*m_model);
    m_refresh = new RefreshButton;
    m_refresh->setLive(true);
    m_new = new QPushButton(Icons::get(QStringLiteral("plus")), QStringLiteral("New App"));
    m_new->setObjectName(QStringLiteral("newApp"));
    m_new->setToolTip(QStringLiteral("New App (Ctrl+N)"));
    setPointer(m_new);
    auto *web = new QPushButton(Icons::get(QStringLiteral("safari")), QStringLiteral("Open in Browser"));
    web->setObjectName(QStringLiteral("openInBrowser"));
    setPointer(web);
    m_frame = new PageFrame(
        ShownText::ours(QStringLiteral("Overview")), { m_filter, m_range, m_refresh, m_new, web });

    // The helper supplies the stack with its spinner and failure pages; the scrolling page with
    // the figures is added to the same stack below.
    const CloudPageStates states
        = cloudPageStates(ShownText::ours(QStringLiteral("Couldn't load metrics")), *m_model);
    m_content = states.stack;
    m_spinner = states.spinner;
    m_failure = states.failure;
    m_loaded = scrollingColumn(m_column, 16);
    m_banner = new ErrorBanner(QStringLiteral("Cloud/CloudAppsView.cpp"));
    m_banner->setRetry([this] { m_model->refresh(); });
    // The banner holds position 0 of the column and the stretch its end. rebuildDashboard()
    // inserts at fixed positions counted from the banner, so a widget added ahead of it would
    // shift them all.
    m_column->addWidget(m_banner);
    m_column->addStretch(1);
    m_content->addWidget(m_loaded);
    m_frame->setBody(m_content);

    // The frame is the bottom page of the stack, and the callback makes the pages pushed over it.
    m_stack
        = new NavStack(m_model->path(), m_frame, [this](const QVariant &route) { return routePage(route); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(m_filter, &QLineEdit::textChanged, m_model, &CloudAppsModel::setFilter);
    connect(m_refresh, &QToolButton::clicked, m_model, &CloudPageLoad::refresh);
    connect(m_new, &QPushButton::clicked, this, &CloudAppsView::showCreate);
    connect(web, &QPushButton::clicked, this, [this] { m_app.openInBrowser(CloudAppsModel::appsWebURL()); });
    auto *newShortcut = new QShortcut(QKeySequence::New, m_frame);
    // Only while the overview itself shows: an app's page pushed over it has no New App.
    newShortcut->setContext(Qt::WindowShortcut);
    connect(newShortcut, &QShortcut::activated, this, &CloudAppsView::showCreate);

    connect(
        m_model, &CloudPageLoad::loadingChanged, this, [this] { m_refresh->setLoading(m_model->loading()); });
    connect(m_model, &CloudPageLoad::errorChanged, this, &CloudAppsView::syncContent);
    // A new range changes the subtitle at once, while the figures wait for the reply.
    connect(m_model, &CloudPageLoad::rangeChanged, this, &CloudAppsView::syncContent);
    connect(m_model, &CloudAppsModel::overviewChanged, this, [this] {
        rebuildDashboard();
        // The first overview builds every chart while the spinner still shows; laying them out
        // waits for the next turn, so the two halves are two short steps instead of one long one.
        if (m_content->currentWidget() == m_loaded)
            syncContent();
        else
            QMetaObject::invokeMethod(this, &CloudAppsView::syncContent, Qt::QueuedConnection);
    });
    connect(m_model, &CloudAppsModel::filterChanged, this, &CloudAppsView::syncContent);
    // The loading check is passed along with the refresh, so the timer's side can tell that a load
    // is still running.
    installAutoRefresh(
        this, CloudPageLoad::refreshInterval, [this] { return m_model->loading(); },
        [this] { m_model->refresh(); });
    syncContent();
}

// Runs each time the page is shown, not only the first, so start() has to cope with repeated
// calls.
void CloudAppsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

void CloudAppsView::showCreate()
{
    auto *sheet = new CreateAppSheet(
        m_app,
        [model = QPointer(m_model)](const std::optional<CreateAppResponse> &created) {
            // The sheet reports back later, when the model may be gone; the guarded pointer then
            // turns the callback into nothing.
            if (model)
                model->createFinished(created);
        },
        this);
    sheet->open();
}

// Maps a route to its page: an ErrorRoute goes to the error detail factory, and anything else is
// read as an app's id. The result is null when no such factory was supplied.
QWidget *CloudAppsView::routePage(const QVariant &route)
{
    // canConvert() also accepts types that can merely be converted, so the exact type is compared
    // too. Otherwise an id string could be taken for an error route if such a conversion were
    // registered.
    if (route.canConvert<ErrorRoute>() && route.metaType() == QMetaType::fromType<ErrorRoute>())
        return m_views.errorDetail ? m_views.errorDetail(route.value<ErrorRoute>().id) : nullptr;
    const QString appId = route.toString();
    auto *page = new CloudAppDetailView(m_app, appId, m_views);
    // The page closes by popping the path, and the stack follows. The captured pointer refers to a
    // member of the model, so it is valid only as long as the model lives.
    page->setDismiss([path = &m_model->path()] { path->pop(); });
    return page;
}

// Brings the loaded page up to date with a new overview. The empty panel and the table card are
// made once, on the first overview, and then only shown or hidden; the charts are made anew each
// time. Which state of the page is visible is left to syncContent().
void CloudAppsView::rebuildDashboard()
{
    const auto &overview = m_model->overview();
    if (!overview)
        return;
    // m_empty stands for the whole block: the table, its header and the no-match line are created
    // together with it, so the code below can use them without further checks.
    if (!m_empty) {
        auto *add = new QPushButton(QStringLiteral("Add your first app"));
        add->setDefault(true);
        connect(add, &QPushButton::clicked, this, &CloudAppsView::showCreate);
        QLabel *description = nullptr;
        // The panel hands its description label back through the third argument, which is why the
        // text can be set afterwards.
        m_empty = emptyStatePanel(
            QStringLiteral("chart.xyaxis.line"), QStringLiteral("Monitor your first app"), description, add);
        m_empty->setObjectName(QStringLiteral("emptyState"));
        description->setText(QStringLiteral("Create an app to get an ingest key, then send requests, errors, "
                                            "latency and active users from your "
                                            "backend or frontend \u2014 or fill an app with sample data to "
                                            "explore the dashboards right away."));
        m_empty->setMinimumHeight(320);
        m_column->insertWidget(1, m_empty);

        // The table stays through reloads, so its sort and selection do too.
        auto *tableBox = new QWidget;
        auto *tableColumn = new QVBoxLayout(tableBox);
        tableColumn->setContentsMargins(0, 0, 0, 0);
        tableColumn->setSpacing(0);
        m_table = new AppsTableView(m_app, *m_model);
        tableColumn->addWidget(m_table);
        m_noMatch = calloutLabel(QString());
        m_noMatch->setObjectName(QStringLiteral("noMatch"));
        m_noMatch->setContentsMargins(0, 12, 0, 12);
        tableColumn->addWidget(m_noMatch);
        m_header = new QLabel;
        m_header->setTextFormat(Qt::PlainText);
        m_header->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
        tintLabel(m_header, NamedColor::Secondary);
        m_card = unsqueezed(new SectionCard(ShownText::ours(QStringLiteral("All apps")), tableBox, m_header));
        m_card->setObjectName(QStringLiteral("allApps"));
        m_column->insertWidget(2, m_card);
    }
    // Charts rebuild only on a new overview.
    if (m_charts) {
        m_column->removeWidget(m_charts);
        m_charts->deleteLater();
        // Cleared because an overview without apps returns early below. The next rebuild would
        // otherwise remove and delete a widget that is already gone.
        m_charts = nullptr;
    }
    const bool empty = overview->apps.isEmpty();
    m_empty->setVisible(empty);
    m_card->setVisible(!empty);
    m_header->setText(tableHeader(*overview));
    if (empty)
        return;
    m_charts = unsqueezed(new QWidget);
    auto *column = new QVBoxLayout(m_charts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new KPIRow(*overview, false));
    column->addWidget(
        new OverviewCharts(*overview, false, [this](const QString &id) { m_model->openApp(id); }));
    // Position 2 pushes the table card down to 3, giving banner, empty panel, charts, card. The
    // old charts were taken out first, so the order is the same after every reload.
    m_column->insertWidget(2, m_charts);
}

// Chooses between spinner, failure and figures, and refreshes the texts that depend on error,
// range or filter. It creates no widgets, so it may run on every keystroke in the filter.
void CloudAppsView::syncContent()
{
    m_frame->setSubtitle(m_model->subtitle());
    const auto &overview = m_model->overview();
    const auto &error = m_model->error();
    if (!overview) {
        // With nothing to show yet, an error takes the whole page; without one the first load is
        // still awaited.
        m_content->setCurrentWidget(error ? m_failure : m_spinner);
        if (error)
            m_failure->setMessage(*error);
        return;
    }
    m_content->setCurrentWidget(m_loaded);
    m_banner->setVisible(error.has_value());
    if (error)
        m_banner->setMessage(OutsideText::lines({ *error, ShownText::ours(StaleFigures::all()) }));
    // Still null when a retry succeeds after a failed first load: the model stores the overview
    // and clears the error before it emits overviewChanged, so this can run ahead of
    // rebuildDashboard(). The sync after the rebuild then fills the line in.
    if (m_noMatch) {
        m_noMatch->setVisible(m_model->nothingMatches());
        m_noMatch->setText(noMatchText(m_model->filter()));
    }
}

} // namespace Pelorin

#include "moc_CloudAppsView.cpp"
