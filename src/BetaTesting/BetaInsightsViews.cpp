/*
 * Builds three panes, each a widget tree whose controls call a model and whose sync() copies that
 * model's state back into the widgets. Control runs one way round: a click, key or typed text
 * changes the model, the model emits changed(), and sync() redraws from it, so the widgets decide
 * nothing themselves. Each constructor builds the widgets first, then connects changed(), then
 * calls sync() once to set the starting texts and visibility. Two panes also load whenever they
 * are shown, while the search pane waits for the user to ask. The webapp pickers are refilled
 * separately, when the page's project list changes.
 */
#include "BetaTesting/BetaInsightsViews.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFindingAgeModel.h"
#include "BetaTesting/BetaFindingBrowser.h"
#include "BetaTesting/BetaFindingBrowserModel.h"
#include "BetaTesting/BetaKnowledgeBaseModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaTriageQueueModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "Charts/StatsCharts.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NamePicker.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

const QString source = QStringLiteral("BetaTesting/BetaInsightsViews.cpp");

// The new label has no parent yet, so the pixel ratio comes from the context widget. The pixmap is
// drawn once, at the ratio and colour of that moment. The caller's layout takes ownership of the
// label.
QLabel *symbolLabel(const QString &symbol, const QColor &color, QWidget *context)
{
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 16, color, context->devicePixelRatioF()));
    return icon;
}

} // namespace

// ---- triage ----

BetaTriageQueueView::BetaTriageQueueView(BetaTestingModel &page, QWidget *parent)
    : QWidget(parent)
    , m_model(new BetaTriageQueueModel(page, this))
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    header->setSpacing(16);
    // The icon and the count share one box, so that sync() can hide both with a single call.
    m_countBox = new QWidget;
    auto *countRow = new QHBoxLayout(m_countBox);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(6);
    countRow->addWidget(symbolLabel(QStringLiteral("tray.full"), palette().color(QPalette::Text), this));
    m_count = textLabel(ShownText(), 1.0, QFont::Medium);
    m_count->setObjectName(QStringLiteral("toReview"));
    countRow->addWidget(m_count);
    header->addWidget(m_countBox);
    m_cut = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    m_cut->setObjectName(QStringLiteral("queueCut"));
    header->addWidget(m_cut);
    m_reviewed = textLabel(ShownText(), 1.0, QFont::Normal, Theme::secondaryLabel());
    m_reviewed->setObjectName(QStringLiteral("reviewed"));
    header->addWidget(m_reviewed);
    header->addStretch(1);
    header->addWidget(textLabel(ShownText::ours(tr("C confirm · F false positive · J/K next/previous")), 0.85,
        QFont::Normal, Theme::secondaryLabel()));
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &BetaTriageQueueModel::refresh);
    header->addWidget(m_refresh);

    // Two banners with different sources: this one shows the model's error() and its button calls
    // retry(), while m_loadError follows the load state and its button reloads the whole queue.
    m_banner = new ErrorBanner(source);
    m_banner->setRetry([this] { m_model->retry(); });
    m_loadError = ErrorBanner::forReload(source, [model = m_model] { model->refresh(); });
    auto *bannerRow = new QVBoxLayout;
    bannerRow->setContentsMargins(10, 0, 10, 0);
    bannerRow->addWidget(m_banner);
    bannerRow->addWidget(m_loadError);

    // The browser hands key presses to the model, which handles the shortcuts named in the header
    // row and gets the auto-repeat flag, so it can tell a held key from a fresh press.
    m_browser = new BetaFindingBrowser(page.app(), m_model->browser(),
        [model = m_model](QChar key, bool autoRepeat) { return model->handleKey(key, autoRepeat); });
    m_failure = new EmptyState(
        QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load the queue")));
    m_failure->setAction(ShownText::ours(tr("Try Again")), [model = m_model] { model->refresh(); });
    m_failure->actionButton()->setObjectName(QStringLiteral("tryAgain"));
    m_failure->setObjectName(QStringLiteral("queueFailure"));
    // The failure view shares its area with the browser, so it paints its own background instead
    // of letting what lies beneath show through.
    m_failure->setAutoFillBackground(true);

    auto *body = overlaid(m_browser, m_failure);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addLayout(bannerRow);
    layout->addWidget(separatorLine());
    layout->addWidget(body, 1);

    // Nothing is loaded here; the first load comes from showEvent(). The direct sync() call gives
    // the widgets their starting state, since changed() has not fired yet.
    connect(m_model, &BetaTriageQueueModel::changed, this, &BetaTriageQueueView::sync);
    sync();
}

// The queue loads each time the pane comes on screen, as after coming back from a run.
void BetaTriageQueueView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored, and must not reload the queue under the user. The loading check keeps a second
    // load from starting on top of a running one.
    if (!event->spontaneous() && !m_model->isLoading())
        m_model->refresh();
}

// Every widget is set on every call, whatever changed, so no state is left over from an earlier
// call and the function may run at any time after the constructor has built the widgets.
void BetaTriageQueueView::sync()
{
    // A count only of a queue that was read: no "0 to review" before a load or after a failed one.
    const bool read = m_model->loadState().kind == LoadState::Kind::Loaded || !m_model->findings().isEmpty();
    m_countBox->setVisible(read);
    // With 12 findings the label reads "12 to review".
    m_count->setText(QString::number(m_model->findings().size()) + tr(" to review"));
    // The model returns an empty text when there is nothing to say about a cut, and the label then
    // gives up its space in the row.
    m_cut->setText(m_model->cutText());
    m_cut->setVisible(!m_cut->text().isEmpty());
    m_reviewed->setText(QString::number(m_model->reviewed()) + tr(" reviewed this session"));
    m_reviewed->setVisible(m_model->reviewed() > 0);
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    // Without an error the message is cleared as well as hidden, so an old text cannot reappear.
    m_banner->setMessage(m_model->error().value_or(ShownText()));
    m_banner->setVisible(m_model->error().has_value());
    m_browser->setEmpty({ m_model->emptyTitle(), QStringLiteral("checkmark.seal"),
        ShownText::ours(tr("Every finding has been confirmed or dismissed.")) });
    m_failure->setMessage(m_model->loadState().message);
    // In place of the browser, whose "Select a finding" would read as a queue with nothing in it.
    const bool failedBare = m_model->loadState().isFailed() && m_model->findings().isEmpty();
    m_failure->setVisible(failedBare);
    m_browser->setVisible(!failedBare);
    // The flag says whether findings are still on screen. It is the counterpart of failedBare: a
    // failed load with an empty list gets the full failure view, and one with findings left keeps
    // the browser visible.
    m_loadError->showReload(m_model->loadState(), !m_model->findings().isEmpty());
}

// ---- knowledge base ----

BetaKnowledgeBaseView::BetaKnowledgeBaseView(BetaTestingModel &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_model(new BetaKnowledgeBaseModel(page, this))
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    header->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), Theme::secondaryLabel(), this));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("query"));
    markNotAnEdit(m_field); // what is shown, not what is saved
    m_field->setFrame(false);
    m_field->setPlaceholderText(tr("Search titles, descriptions and URLs of every finding"));
    // Each keystroke only stores the text. The changed() that follows brings sync(), which enables
    // or disables the Search button; the search itself waits for Return or a click.
    connect(m_field, &QLineEdit::textChanged, m_model, &BetaKnowledgeBaseModel::setQuery);
    // Return also works while the button is disabled, but search() ends at once on a blank text,
    // so no check is needed here. detach() lets the coroutine run without anyone awaiting it.
    connect(m_field, &QLineEdit::returnPressed, m_model, [model = m_model] { detach(model->search()); });
    header->addWidget(m_field, 1);
    m_webapp = new QComboBox;
    m_webapp->setObjectName(QStringLiteral("webapp"));
    m_webapp->setAccessibleName(tr("Webapp"));
    fitNamePicker(m_webapp);
    // activated fires only for a choice made by the user, not for setCurrentIndex(), so refilling
    // the picker cannot start a search.
    connect(m_webapp, &QComboBox::activated, this,
        [this](int index) { m_model->setProjectId(m_webapp->itemData(index).toString()); });
    header->addWidget(m_webapp);
    m_search = new QPushButton(tr("Search"));
    m_search->setObjectName(QStringLiteral("search"));
    connect(m_search, &QPushButton::clicked, m_model, [model = m_model] { detach(model->search()); });
    header->addWidget(m_search);

    // Unlike the triage pane, this browser gets no key handler.
    m_browser = new BetaFindingBrowser(page.app(), m_model->browser());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(separatorLine());
    layout->addWidget(m_browser, 1);

    connect(m_model, &BetaKnowledgeBaseModel::changed, this, &BetaKnowledgeBaseView::sync);
    // The view is the receiver of this connection, so Qt drops it when the pane is destroyed, even
    // though the page lives on.
    connect(&page, &BetaTestingModel::projectsChanged, this, &BetaKnowledgeBaseView::syncWebapps);
    syncWebapps();
    sync();
}

void BetaKnowledgeBaseView::syncWebapps()
{
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from being signalled.
    const QSignalBlocker block(m_webapp);
    m_webapp->clear();
    // The empty id of this row stands for no webapp filter. It must stay the first row, because
    // row 0 is the fallback below.
    m_webapp->addItem(tr("All webapps"), QString());
    // The shortened name is for display only. The id travels as item data, so two webapps with the
    // same name remain distinct choices.
    for (const BetaProject &project : m_page.projects())
        m_webapp->addItem(project.name.shown(OutsideText::shownLimit, 1), project.id.wire());
    // findData() gives -1 for an id that is not in the list; max() turns that into row 0, "All
    // webapps".
    m_webapp->setCurrentIndex(std::max(0, m_webapp->findData(m_model->projectId())));
}

// Runs on every changed(), so the button follows the typing and the browser's placeholder follows
// the search from start to result.
void BetaKnowledgeBaseView::sync()
{
    m_search->setEnabled(m_model->canSearch());
    const BetaKnowledgeBaseModel::EmptyState empty = m_model->emptyState();
    m_browser->setEmpty({ empty.title, empty.symbol, empty.description });
}

// ---- finding age ----

BetaFindingAgeView::BetaFindingAgeView(BetaTestingModel &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_model(new BetaFindingAgeModel(page, this))
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    header->addWidget(new QLabel(tr("Webapp")));
    m_webapp = new QComboBox;
    m_webapp->setObjectName(QStringLiteral("webapp"));
    m_webapp->setMaximumWidth(320);
    m_webapp->setMinimumWidth(160);
    connect(m_webapp, &QComboBox::activated, this,
        [this](int index) { m_model->setProjectId(m_webapp->itemData(index).toString()); });
    header->addWidget(m_webapp);
    m_includeFixed = new QCheckBox(tr("Include fixed"));
    m_includeFixed->setObjectName(QStringLiteral("includeFixed"));
    connect(m_includeFixed, &QCheckBox::toggled, m_model, &BetaFindingAgeModel::setIncludeResolved);
    header->addSpacing(12);
    header->addWidget(m_includeFixed);
    header->addStretch(1);
    m_slaBox = new QWidget;
    auto *slaRow = new QHBoxLayout(m_slaBox);
    slaRow->setContentsMargins(0, 0, 0, 0);
    slaRow->setSpacing(4);
    slaRow->addWidget(
        symbolLabel(QStringLiteral("clock.badge.exclamationmark"), Theme::color(NamedColor::Red), this));
    m_sla = textLabel(ShownText(), 1.0, QFont::Normal, Theme::color(NamedColor::Red));
    m_sla->setObjectName(QStringLiteral("pastSla"));
    slaRow->addWidget(m_sla);
    header->addWidget(m_slaBox);

    m_chart = new StatsChart;
    m_chart->setObjectName(QStringLiteral("ageChart"));
    m_chart->setFixedHeight(170);
    // The index counts the bars, which sync() creates from the same buckets() list in the same
    // order, so it can be used directly to look up the bucket. A negative index means no bar.
    connect(m_chart, &StatsChart::categoryClicked, this, [this](int index) {
        const QList<BetaFindingAgeModel::Bucket> &buckets = BetaFindingAgeModel::buckets();
        // Clicking the chosen bar again removes the filter. With bar 2 chosen, a click on 2 gives
        // nullopt, a click on 1 chooses the label of bar 1, and -1 also gives nullopt. The test
        // for a negative index comes first, so buckets[index] is not reached with one.
        const bool same = index >= 0 && m_model->bucket() == buckets.value(index).label;
        m_model->setBucket(index < 0 || same ? std::nullopt : std::optional(buckets[index].label));
    });
    auto *chartRow = new QHBoxLayout;
    chartRow->setContentsMargins(14, 0, 14, 0);
    chartRow->addWidget(m_chart);

    m_table = testingTable();
    m_table->setObjectName(QStringLiteral("ages"));
    m_table->setModel(&m_model->table());
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    testingColumns(m_table, { { 50, 50 }, { 80, 80 }, { 150, 300 }, { 90, 90 }, { 80, 120 }, { 36, 36 } },
        BetaFindingAgeModel::Finding);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    // The header always passes ascending order; the arrow is not taken from this click but set in
    // sync() from the order the model reports.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int column) { m_model->table().sort(column, Qt::AscendingOrder); });
    // A double-click on any cell counts for its row: the finding's id is read from column 0. If
    // the model has no finding for that id, nothing is pushed; otherwise the page moves to the run
    // the finding came from.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const std::optional<BetaFinding> finding
            = m_model->actedOn({ index.siblingAtColumn(0).data(TestingRoles::Id).toString() }))
            m_page.path().push(BetaRoute::run(finding->runId.wire()).toVariant());
    });
    QWidget *empty
        = new EmptyState(QStringLiteral("checkmark.seal"), ShownText::ours(tr("No open findings")));
    // The empty view is handed to the overlay, which covers the table and is told in sync() about
    // the load state and whether there are rows.
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [model = m_model] { model->refresh(); }, empty);
    QWidget *tableArea = overlaid(m_table, m_overlay);

    m_report = new QWidget;
    auto *reportLayout = new QVBoxLayout(m_report);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    reportLayout->setSpacing(0);
    reportLayout->addLayout(chartRow);
    reportLayout->addSpacing(8);
    reportLayout->addWidget(separatorLine());
    reportLayout->addWidget(tableArea, 1);
    m_noWebapps = new EmptyState(QStringLiteral("ladybug"), ShownText::ours(tr("No webapps")));
    m_noWebapps->setObjectName(QStringLiteral("noWebapps"));
    // Either the whole report or the "No webapps" view fills the body. syncWebapps() picks the
    // page, so both must have been added before it runs.
    m_body = new QStackedWidget;
    m_body->addWidget(m_report);
    m_body->addWidget(m_noWebapps);

    m_loadError = ErrorBanner::forReload(source, [model = m_model] { model->refresh(); });
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(10, 0, 10, 10);
    bannerRow->addWidget(m_loadError);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addLayout(bannerRow);
    layout->addWidget(m_body, 1);

    // The connection is made before start(), so a change reported from within it is not lost. By
    // then every widget that sync() touches must exist. The picker is still empty at that point;
    // syncWebapps() fills it afterwards and selects the project the model then holds.
    connect(m_model, &BetaFindingAgeModel::changed, this, &BetaFindingAgeView::sync);
    connect(&page, &BetaTestingModel::projectsChanged, this, &BetaFindingAgeView::syncWebapps);
    m_model->start();
    syncWebapps();
    sync();
}

void BetaFindingAgeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor has already called start(), so a load may be running when the pane first
    // appears; the check avoids starting another. Spontaneous events, such as restoring a
    // minimised window, do not reload.
    if (!event->spontaneous() && !m_model->isLoading())
        m_model->refresh();
}

void BetaFindingAgeView::syncWebapps()
{
    const QSignalBlocker block(m_webapp);
    m_webapp->clear();
    for (const BetaProject &project : m_page.projects())
        m_webapp->addItem(project.name.shown(OutsideText::shownLimit, 1), project.id.wire());
    // This picker has no row for all webapps, so an id that is not in the list gives -1 and leaves
    // the picker without a choice.
    m_webapp->setCurrentIndex(m_webapp->findData(m_model->projectId()));
    m_body->setCurrentWidget(m_page.projects().isEmpty() ? m_noWebapps : m_report);
}

void BetaFindingAgeView::sync()
{
    {
        // The inner scope ends the blocking right after the index is set, so the picker signals
        // normally for the rest of the function.
        const QSignalBlocker block(m_webapp);
        m_webapp->setCurrentIndex(m_webapp->findData(m_model->projectId()));
    }
    const int sla = m_model->slaCount();
    m_sla->setText(QString::number(sla) + tr(" past SLA"));
    // A count of 3 reads "3 past SLA"; at 0 the icon and the text vanish together.
    m_slaBox->setVisible(sla > 0);

    // The order of this list is the order of the stacked series. The names are compared exactly
    // with a point's severity, so a point with another spelling lands in no series. Colours are
    // kept as names and resolved on each sync, so they follow the theme.
    static const QList<std::pair<QString, NamedColor>> severities { { QStringLiteral("Critical"),
                                                                        NamedColor::Red },
        { QStringLiteral("High"), NamedColor::Orange }, { QStringLiteral("Medium"), NamedColor::Yellow },
        { QStringLiteral("Low"), NamedColor::Blue }, { QStringLiteral("Info"), NamedColor::Secondary } };
    QStringList categories;
    for (const BetaFindingAgeModel::Bucket &bucket : BetaFindingAgeModel::buckets())
        categories.append(bucket.label);
    QList<StatsChart::StackSeries> series;
    const QList<BetaFindingAgeModel::AgePoint> points = m_model->agePoints();
    // A series holds bare counts without their bucket, so position alone ties a value to a bar.
    // agePoints() must therefore give, for each severity, one point per bucket in the order of
    // buckets(), zeros included. Leaving one out would shift the later counts one bar to the left.
    for (const auto &[name, color] : severities) {
        StatsChart::StackSeries one { name, Theme::color(color), {} };
        for (const BetaFindingAgeModel::AgePoint &point : points)
            if (point.severity == name)
                one.values.append(point.count);
        series.append(std::move(one));
    }
    m_chart->setStackedBars(categories, series, tr("Findings"));
    // -1 means that no bar is marked, and indexOf() gives the same for a label that is not among
    // the categories.
    m_chart->setSelectedCategory(m_model->bucket() ? int(categories.indexOf(*m_model->bucket())) : -1);

    // Setting the arrow would otherwise emit sortIndicatorChanged as if the user had sorted. The
    // sort order must hold at least one entry, since first() needs a non-empty list.
    const QSignalBlocker block(m_table->horizontalHeader());
    m_table->horizontalHeader()->setSortIndicator(m_model->sortColumn(), m_model->sortOrder().first().order);
    // The overlay is told when the table is empty and the banner when it is not, so each can judge
    // the same load state by what is on screen.
    m_overlay->setListState(m_model->loadState(), m_model->table().rowCount() == 0);
    m_loadError->showReload(m_model->loadState(), m_model->table().rowCount() > 0);
    m_table->setAlternatingRowColors(m_model->table().rowCount() > 0);
}

} // namespace Pelorin

#include "moc_BetaInsightsViews.cpp"
