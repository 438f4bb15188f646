/*
 * Shows one beta run's report and keeps the widgets in step with BetaReportModel. The constructor
 * makes the model, the header, the three content pages and one stack page per tab, connects the
 * model's signals, and only then asks for the first load. After that control runs one way: a click
 * calls the model, the model's signal calls a sync function, and that copies state into the
 * widgets. Findings is built once over a live table model. The Summary, Pages and API contents are
 * thrown away and rebuilt by showSection() when their stale flag is set, and the AI content is
 * deleted on leaving its tab.
 */
#include "BetaTesting/BetaReportView.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFindingInspector.h"
#include "BetaTesting/BetaFindingPanels.h"
#include "BetaTesting/BetaReportAI.h"
#include "BetaTesting/BetaReportAIModel.h"
#include "BetaTesting/BetaReportTables.h"
#include "BetaTesting/BetaReportTabs.h"
#include "BetaTesting/BetaViewPieces.h"
#include "Shared/NavPath.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingFiles.h"
#include "TestingKit/TestingRoles.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Badges.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using ReportTabKind = BetaReportModel::ReportTab;

// Findings stays out of a scroll area because it holds a table and a splitter that should fill the
// page's height. The other tabs are columns of stacked content.
bool scrolls(ReportTabKind tab)
{
    return tab != ReportTabKind::Findings;
}

} // namespace

// The order matters here: the tabs and banners must exist before the signals are connected, since
// sync(), syncSelection() and syncInspector() use those widgets without a null check.
BetaReportView::BetaReportView(AppModel &app, QString runId, std::optional<Outside> title, NavPath &path,
    BetaReportFiles files, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_path(path)
{
    if (!files.save && !files.copyText) {
        // The save panel sits over this page; it is shown only while the page lives.
        QPointer<QWidget> self(this);
        files.save = [self](const QByteArray &data, const QString &name) -> std::expected<bool, QString> {
            // A page that is gone reports false, not an error text, and no panel is opened.
            if (!self)
                return false;
            return TestingDownload::save(self, data, name);
        };
        files.copyText = TestingDownload::copyText;
    }
    m_model = new BetaReportModel(app, std::move(runId), std::move(title), std::move(files), this);
    // Both table models belong to the page, not to a tab's content, so they outlive each rebuild
    // of the Pages and API tabs that display them.
    m_pageRows = new BetaReportPagesTable(*m_model, this);
    m_endpointRows = new BetaReportEndpointsTable(*m_model, this);

    m_refresh = new RefreshButton;
    m_refresh->setLive(false);
    connect(m_refresh, &QToolButton::clicked, m_model, &BetaReportModel::refresh);
    m_export = new QToolButton;
    m_export->setObjectName(QStringLiteral("export"));
    m_export->setText(tr("Export"));
    m_export->setIcon(Icons::get(QStringLiteral("square.and.arrow.up")));
    m_export->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_export->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_export);
    // The page is the context object of these actions, so an action triggered after the page is
    // destroyed does not reach the lambda.
    for (BetaReportModel::Export kind : BetaReportModel::exports())
        menu->addAction(
            BetaReportModel::exportTitle(kind), this, [this, kind] { detach(m_model->exportFile(kind)); });
    menu->addSeparator();
    menu->addAction(tr("Copy Share Link (7 days)"), this, [this] { detach(m_model->share()); });
    m_export->setMenu(menu);
    QHBoxLayout *header = pageHeader(ShownText::ours(tr("Report")), m_subtitle, { m_refresh, m_export });

    // Spinner, failure view, tabs.
    m_content = new QStackedWidget;
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    m_failure = new EmptyState(
        QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load report")));
    m_failure->setAction(ShownText::ours(tr("Try Again")), [model = m_model] { model->refresh(); });
    m_failure->actionButton()->setObjectName(QStringLiteral("tryAgain"));

    auto *tabsPage = new QWidget;
    auto *tabsLayout = new QVBoxLayout(tabsPage);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->setSpacing(0);
    m_picker = new SegmentedControl;
    QStringList labels;
    for (ReportTabKind tab : BetaReportModel::tabs())
        labels.append(BetaReportModel::tabLabel(tab));
    m_picker->setOptions(labels);
    connect(m_picker, &ChoiceButtons::activated, m_model,
        [this](int index) { m_model->setSection(BetaReportModel::tabs().value(index)); });
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(10, 10, 10, 10);
    pickerRow->addStretch(1);
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    tabsLayout->addLayout(pickerRow);
    m_banner = new ErrorBanner(QStringLiteral("BetaTesting/BetaReportView.cpp"));
    m_banner->setRetry([model = m_model] { model->retry(); });
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(14, 0, 14, 6);
    bannerRow->addWidget(m_banner);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("BetaTesting/BetaReportView.cpp"), [model = m_model] { model->refresh(); });
    bannerRow->addWidget(m_loadError);
    tabsLayout->addLayout(bannerRow);
    tabsLayout->addWidget(separatorLine());
    m_tabs = new QStackedWidget;
    // Each pass adds exactly one entry to m_tabs, m_columns, m_built and m_stale, so a position in
    // BetaReportModel::tabs() is a valid index into all four. Findings gets a null column, which
    // tells showSection() that there is nothing to build for it.
    for (ReportTabKind tab : BetaReportModel::tabs()) {
        if (!scrolls(tab)) {
            m_tabs->addWidget(findingsTab());
            m_columns.append(nullptr);
        } else {
            QVBoxLayout *column = nullptr;
            QScrollArea *scroll = scrollingColumn(column, 16);
            // The column is centred once the window is wider than its 1100 pixel limit; in a
            // narrower window the limit has no effect.
            scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            scroll->widget()->setMaximumWidth(1100);
            m_tabs->addWidget(scroll);
            m_columns.append(scroll->widget());
        }
        m_built.append(nullptr);
        m_stale.append(true);
    }
    tabsLayout->addWidget(m_tabs, 1);

    // The order gives the indexes that sync() and contentIndex() use: 0 spinner, 1 failure, 2
    // tabs.
    m_content->addWidget(spinnerPage);
    m_content->addWidget(m_failure);
    m_content->addWidget(tabsPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *headerBox = new QWidget;
    headerBox->setLayout(header);
    layout->addWidget(headerBox);
    layout->addWidget(m_content, 1);
    new TestingToast(m_model->toast(), this);

    connect(m_model, &BetaReportModel::loadStateChanged, this, &BetaReportView::sync);
    connect(m_model, &BetaReportModel::errorChanged, this, &BetaReportView::sync);
    // The run feeds everything on the page, so the header and content page, the inspector and the
    // built tabs are all brought up to date. The AI content is reloaded through its own model
    // because showSection() does not rebuild one that already exists.
    connect(m_model, &BetaReportModel::runChanged, this, [this] {
        if (m_ai)
            m_ai->model().reload(); // the report read again reads its clusters again
        sync();
        syncInspector();
        markStale();
    });
    connect(m_model, &BetaReportModel::sectionsChanged, this, &BetaReportView::markStale);
    // The trend's series colours are the scheme's at the time it was built.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &BetaReportView::markStale);
    // The table follows the findings through its own model; only the inspector and the built tabs,
    // which hold copies of what they were built from, need a push.
    connect(m_model, &BetaReportModel::findingsChanged, this, [this] {
        syncInspector();
        markStale();
    });
    connect(m_model, &BetaReportModel::selectionChanged, this, [this] {
        syncSelection();
        syncInspector();
    });
    connect(m_model, &BetaReportModel::sectionChanged, this, &BetaReportView::showSection);
    // No signal has come yet, so the initial state is copied by hand. The load starts last, when
    // every connection that reports its progress is in place.
    sync();
    showSection();
    m_model->refresh();
}

int BetaReportView::contentIndex() const
{
    return m_content->currentIndex();
}

QWidget *BetaReportView::tabContent() const
{
    // Findings has no entry in m_built, and neither has a tab not built yet; for these the stack's
    // own page is returned.
    const int index = m_tabs->currentIndex();
    return index >= 0 && index < m_built.size() && m_built[index] ? m_built[index] : m_tabs->currentWidget();
}

// Called once, from the constructor's loop over the tabs. It needs m_model, and it fills the
// m_table, m_noFindings and inspector members that the sync functions rely on.
QWidget *BetaReportView::findingsTab()
{
    auto *tablePane = new QWidget;
    tablePane->setMinimumWidth(320);
    auto *tableLayout = new QVBoxLayout(tablePane);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    m_falsePositives = new QCheckBox(tr("Show false positives"));
    connect(m_falsePositives, &QCheckBox::toggled, m_model, &BetaReportModel::setShowFalsePositives);
    auto *boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(8, 8, 8, 8);
    boxRow->addWidget(m_falsePositives);
    boxRow->addStretch(1);
    tableLayout->addLayout(boxRow);
    QLabel *cut = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    cut->setObjectName(QStringLiteral("cutNotice"));
    cut->setTextFormat(Qt::PlainText);
    cut->setWordWrap(true);
    cut->setContentsMargins(8, 0, 8, 8);
    // The notice depends on the loaded run, so the same lambda sets it now and after each
    // runChanged. With an empty text the label is hidden and its margins take no room.
    const auto showCut = [this, cut] {
        cut->setText(m_model->cutText());
        cut->setVisible(!cut->text().isEmpty());
    };
    showCut();
    connect(m_model, &BetaReportModel::runChanged, cut, showCut);
    tableLayout->addWidget(cut);

    m_table = testingTable();
    m_table->setObjectName(QStringLiteral("findings"));
    // Before the view's own handlers: a removed row's neighbour the view selects is not the user's choice.
    connect(&m_model->findingsModel(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this] { m_rowsLeaving = true; });
    m_table->setModel(&m_model->findingsModel());
    // Connected after setModel(), so the view and its selection model have dealt with the removal
    // before the flag is cleared. syncSelection() then replaces whatever row the view moved to
    // with the model's own choice.
    connect(&m_model->findingsModel(), &QAbstractItemModel::rowsRemoved, this, [this] {
        m_rowsLeaving = false;
        syncSelection();
    });
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    QHeaderView *header = m_table->horizontalHeader();
    header->setSortIndicatorShown(true);
    // Set before the sort connection below, so marking the first column does not itself ask the
    // model to sort.
    header->setSortIndicator(0, Qt::AscendingOrder);
    // Each title whole beside its sort mark, whatever the font ("Votes" lost its first letter).
    QList<std::pair<int, int>> widths { { 80, 80 }, { 160, 240 }, { 80, 80 }, { 45, 45 } };
    // The hint is right only because the model is set and the sort mark is switched on above. With
    // a hint of 58, the last pair goes from 45, 45 to 58, 58, while 160, 240 stays as it is. The
    // second number is never left below the first.
    for (int column = 0; column < widths.size(); ++column) {
        widths[column].first = std::max(widths[column].first, header->sectionSizeHint(column));
        widths[column].second = std::max(widths[column].second, widths[column].first);
    }
    testingColumns(m_table, widths, 1);
    connect(header, &QHeaderView::sortIndicatorChanged, &m_model->findingsModel(), &QAbstractItemModel::sort);
    connect(&m_model->findingsModel(), &QAbstractItemModel::modelReset, this, &BetaReportView::syncSelection);
    // Both signals can change whether the table is empty. The lambda reads m_noFindings when it
    // runs, so the widget may be created further down as long as no row changes before that.
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        connect(&m_model->findingsModel(), signal, this, [this] {
            m_noFindings->setVisible(m_model->findingsModel().rowCount() == 0 && m_model->findingsRead());
        });
    // A finding marked a false positive leaves the table: the inspector stays on it.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        if (!rows.isEmpty() && !m_rowsLeaving)
            m_model->setSelectedFinding(rows.first().data(TestingRoles::Id).toString());
    });
    m_noFindings = new EmptyState(QStringLiteral("checkmark.seal"), ShownText::ours(tr("No findings")));
    // The notice lies over the table, so mouse input has to pass through it.
    m_noFindings->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *tableArea = overlaid(m_table, m_noFindings);
    tableLayout->addWidget(tableArea, 1);

    m_inspector = new QWidget;
    m_inspector->setObjectName(QStringLiteral("inspectorPane"));
    m_inspector->setMinimumWidth(340);
    auto *inspectorLayout = new QVBoxLayout(m_inspector);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    m_inspectorStack = new QStackedWidget;
    m_noSelection = new EmptyState(QStringLiteral("sidebar.right"), ShownText::ours(tr("Select a finding")));
    m_inspectorStack->addWidget(m_noSelection);
    inspectorLayout->addWidget(m_inspectorStack);

    auto *split = new FitSplitter;
    split->setChildrenCollapsible(false);
    split->addWidget(tablePane);
    split->addWidget(m_inspector);
    // Extra width goes to the inspector: widening the window by 100 pixels leaves the table at its
    // width. The two panes' minimum widths, 320 and 340, limit how far the handle can be dragged.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({ 420, 600 });
    // Nothing is selected at first, so this puts up the placeholder and settles whether the "No
    // findings" notice shows. It reads m_noFindings and m_inspectorStack, so it comes after both
    // are made.
    syncInspector();
    return split;
}

QLabel *BetaReportView::failureText() const
{
    return m_failure->messageLabel();
}

// Copies load state, subtitle and errors into the widgets. It only reads the model, so it can be
// called again at any time after construction.
void BetaReportView::sync()
{
    const LoadState &state = m_model->loadState();
    m_refresh->setLoading(state.kind == LoadState::Kind::Loading);
    setHeaderText(m_subtitle, m_model->subtitle());
    m_failure->setMessage(state.message);
    // A loaded run wins over the load state. Failed without a run gives 1, loading without a run
    // gives 0, and failed with a run still gives 2, so a refresh that fails leaves the report on
    // screen and m_loadError tells of it.
    m_content->setCurrentIndex(m_model->run() ? 2 : state.isFailed() ? 1 : 0);
    m_banner->setMessage(m_model->error().value_or(ShownText()));
    m_banner->setVisible(m_model->error().has_value());
    m_loadError->showReload(state, m_model->run().has_value());
}

// Carries the model's selected finding to the table. A finding that is not among the rows, for
// instance one filtered out, clears the row but stays selected in the model.
void BetaReportView::syncSelection()
{
    const std::optional<QString> &id = m_model->selectedFinding();
    const int row = id ? m_model->findingsModel().rowOf(*id) : -1;
    // Without the blocker, selecting the row here would run the selectionChanged handler and write
    // the choice back to the model.
    const QSignalBlocker block(m_table->selectionModel());
    if (row < 0)
        m_table->clearSelection();
    else
        m_table->selectRow(row);
    // The notice waits for findingsRead(): an empty table whose findings have not been read yet
    // must not claim there are none.
    m_noFindings->setVisible(m_model->findingsModel().rowCount() == 0 && m_model->findingsRead());
}

void BetaReportView::syncInspector()
{
    // The selected finding is looked up in the whole list: one hidden as a false positive stays.
    const BetaFinding *finding = m_model->selectedFindingRecord();
    // Without a project there is no repository to pass on, and the inspector gets an empty
    // optional.
    const std::optional<Outside> repo = m_model->project() ? m_model->project()->githubRepo : std::nullopt;
    if (!finding) {
        m_inspectorStack->setCurrentWidget(m_noSelection);
    } else {
        // The inspector is made at the first selected finding and then reused; later selections
        // only change which finding it shows.
        if (!m_inspectorView) {
            m_inspectorView
                = new BetaFindingInspector(m_app, m_model->findingsModel(), finding->id.key(), repo);
            m_inspectorStack->addWidget(m_inspectorView);
        }
        m_inspectorView->setFinding(finding->id.key());
        m_inspectorStack->setCurrentWidget(m_inspectorView);
    }
    // Done with no finding selected too, so a hidden inspector already has the current repository
    // when it is shown again.
    if (m_inspectorView)
        m_inspectorView->setProjectRepo(repo);
    m_noFindings->setVisible(m_model->findingsModel().rowCount() == 0 && m_model->findingsRead());
}

// Flags every tab but rebuilds only the one on show, through showSection(). The others wait until
// they are opened, so a burst of model changes costs one tab's rebuild each time.
void BetaReportView::markStale()
{
    for (qsizetype i = 0; i < m_stale.size(); ++i)
        m_stale[i] = true;
    showSection();
}

// Brings the picker, the tab contents and the stack to the model's section. The section must be
// one of tabs(), because its position indexes the lists below unchecked.
void BetaReportView::showSection()
{
    const ReportTabKind section = m_model->section();
    const int index = int(BetaReportModel::tabs().indexOf(section));
    m_picker->setCurrentIndex(index);
    // The AI tab's state lives only while it is shown.
    if (section != ReportTabKind::Ai && m_ai) {
        delete m_ai;
        m_ai = nullptr;
        // m_built holds the same pointer as m_ai, so it has to be cleared along with it; the null
        // entry also makes the next visit build the tab anew. The enum value is used as an index,
        // which requires it to equal the tab's position in tabs().
        m_built[int(ReportTabKind::Ai)] = nullptr;
    }
    // The second test matters for AI: opened before a run is loaded it stays unbuilt, yet its
    // stale flag is cleared below. The null entry lets a later call try again.
    if (m_columns[index] && (m_stale[index] || !m_built[index])) {
        if (section == ReportTabKind::Ai) {
            if (!m_ai && m_model->run()) {
                m_ai = new BetaReportAI(m_app, *m_model->run());
                m_built[index] = m_ai;
                m_columns[index]->layout()->addWidget(m_ai);
            }
        } else {
            // Deleting the old content also takes it out of the column's layout, so the new one
            // does not end up beneath it. On the first visit the pointer is null and nothing
            // happens.
            delete m_built[index];
            QWidget *built = nullptr;
            if (section == ReportTabKind::Summary)
                built = BetaReportTabs::summary(*m_model, m_path, m_app.clock().now());
            else if (section == ReportTabKind::Pages)
                built = BetaReportTabs::pagesSection(*m_model, *m_pageRows);
            else
                built = BetaReportTabs::apiSection(*m_model, *m_endpointRows);
            m_built[index] = built;
            m_columns[index]->layout()->addWidget(built);
        }
        m_stale[index] = false;
    }
    // Switched last, so the page that comes up already has its new content.
    m_tabs->setCurrentIndex(index);
}

} // namespace Pelorin

#include "moc_BetaReportView.cpp"
