#include "LoadTesting/LoadProjectView.h"

#include "AppModel/AppModel.h"
#include "LoadTesting/LoadTestingModel.h"
#include "LoadTesting/LoadTestingSheets.h"
#include "LoadTesting/LoadTestingTables.h"
#include "LoadTesting/LoadTestingViewKit.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Cards.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/RowTableView.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

QCoro::Task<> loadReloadProject(QPointer<LoadProjectModel> page)
{
    if (page)
        co_await page->reload();
}

} // namespace

LoadFittedScrollArea::LoadFittedScrollArea(int minimum, int maximum, QWidget *parent)
    : QScrollArea(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void LoadFittedScrollArea::fit()
{
    QWidget *content = widget();
    if (!content)
        return;
    const int width = viewport()->width();
    const int wanted = content->hasHeightForWidth() && width > 0 ? content->heightForWidth(width)
                                                                 : content->sizeHint().height();
    const int height = std::clamp(wanted, m_minimum, m_maximum);
    if (height != this->height())
        setFixedHeight(height);
}

bool LoadFittedScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &LoadFittedScrollArea::fit, Qt::QueuedConnection);
    return QScrollArea::eventFilter(watched, event);
}

void LoadFittedScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fit();
}

LoadProjectView::LoadProjectView(
    AppModel &app, QString projectId, NavPath &path, Dependencies dependencies, QWidget *parent)
    : PageFrame(ShownText::ours(tr("Project")), {}, parent)
    , m_app(app)
    , m_deps(std::move(dependencies))
    , m_model(new LoadProjectModel(app, std::move(projectId), path, this))
{
    buildToolbar();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("LoadTesting/LoadProjectView.cpp"), [this] { m_model->refresh(); });
    m_loadError->setObjectName(QStringLiteral("loadError"));
    column->addWidget(m_loadError);
    column->addWidget(buildTopPane());
    column->addWidget(separatorLine());
    column->addWidget(buildRuns(), 1);
    m_placeholder = new LoadingOverlay(LoadingOverlay::Mode::Detail, [this] { m_model->refresh(); });
    auto *body = new QStackedWidget;
    body->addWidget(m_placeholder);
    body->addWidget(content);
    setBody(body);
    new ActionErrorAlert(m_model->actionError(), this);
    connectModel();
    syncProject();
    syncRuns();
    m_model->start();
}

void LoadProjectView::buildToolbar()
{
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &LoadProjectModel::refresh);
    m_runPytest = LoadTestingViews::toolButton(tr("Run pytest"), QStringLiteral("play.fill"));
    m_runPytest->setObjectName(QStringLiteral("runPytest"));
    connect(m_runPytest, &QToolButton::clicked, m_model, [model = m_model] {
        if (model->canStart())
            detach(model->startPytest());
    });
    if (auto *header = qobject_cast<QBoxLayout *>(layout()->itemAt(0)->layout())) {
        header->addWidget(m_runPytest);
        header->addWidget(m_refresh);
    }
}

QWidget *LoadProjectView::buildTopPane()
{
    auto *topContent = new QWidget;
    auto *top = new QVBoxLayout(topContent);
    top->setContentsMargins(16, 16, 16, 16);
    top->setSpacing(16);
    top->addWidget(buildHeader());
    top->addWidget(buildNotice());
    auto *configsContent = new QWidget;
    m_configRows = new QVBoxLayout(configsContent);
    m_configRows->setContentsMargins(0, 0, 0, 0);
    m_configRows->setSpacing(8);
    auto *generate = new QPushButton(Icons::get(QStringLiteral("sparkles")), tr("Generate with AI…"));
    generate->setObjectName(QStringLiteral("generateConfig"));
    connect(generate, &QPushButton::clicked, this, &LoadProjectView::generateConfig);
    m_configsCard = new SectionCard(ShownText::ours(tr("Stress Configs")), configsContent, generate);
    top->addWidget(m_configsCard);
    top->addStretch(1);
    m_top = new LoadFittedScrollArea(120, 420);
    m_top->setWidget(topContent);
    topContent->installEventFilter(m_top);
    return m_top;
}

QWidget *LoadProjectView::buildNotice()
{
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notice->setFont(Theme::callout(m_notice->font()));
    QPalette green = m_notice->palette();
    green.setColor(QPalette::WindowText, Theme::color(NamedColor::Green));
    m_notice->setPalette(green);
    auto *noticeRow = new QWidget;
    auto *noticeLayout = new QHBoxLayout(noticeRow);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    auto *check = new QLabel;
    check->setPixmap(Icons::pixmap(
        QStringLiteral("checkmark.circle.fill"), 14, Theme::color(NamedColor::Green), devicePixelRatioF()));
    noticeLayout->addWidget(check);
    noticeLayout->addWidget(m_notice, 1);
    noticeRow->setObjectName(QStringLiteral("noticeRow"));
    return noticeRow;
}

QWidget *LoadProjectView::buildRuns()
{
    m_runRows = new LoadRunTableModel(
        *m_model, [app = &m_app] { return app->clock().now(); }, this);
    // The start date takes the room left: it is the row's name, and a wide Duration would stand empty.
    m_runs = LoadTestingViews::table(m_runRows, LoadRunTableModel::columns(), m_runRows->sortColumn(),
        m_model->runSort().order, LoadRunTableModel::Started);
    m_runs->setObjectName(QStringLiteral("runs"));
    RowTables::onRowOpened(m_runs, this, [this](const QModelIndex &index) {
        m_model->openRun(index.siblingAtColumn(0).data(TestingRoles::Id).toString());
    });
    connect(m_runs, &QTableView::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = runMenuFor(LoadTestingViews::menuIds(m_runs, pos), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_runs->viewport()->mapToGlobal(pos));
    });
    m_noRuns = new EmptyState(QStringLiteral("play.circle"), ShownText::ours(tr("No Runs Yet")),
        ShownText::ours(tr("Run the pytest suite or a stress config to see results here.")));
    m_noRuns->setObjectName(QStringLiteral("noRuns"));
    m_noRuns->setAttribute(Qt::WA_TransparentForMouseEvents);
    return overlaid(m_runs, m_noRuns);
}

void LoadProjectView::connectModel()
{
    connect(m_model, &LoadProjectModel::projectChanged, this, &LoadProjectView::syncProject);
    connect(m_model, &LoadProjectModel::loadStateChanged, this, &LoadProjectView::syncProject);
    connect(m_model, &LoadProjectModel::runsChanged, this, &LoadProjectView::syncRuns);
    connect(m_model, &LoadProjectModel::startingChanged, this, &LoadProjectView::syncRuns);
    connect(m_model, &LoadProjectModel::configsChanged, this, &LoadProjectView::rebuildConfigs);
    connect(m_model, &LoadProjectModel::pytestBusyChanged, this, &LoadProjectView::rebuildConfigs);
    connect(m_model, &LoadProjectModel::noticeChanged, this, &LoadProjectView::syncProject);
    connect(m_model, &LoadProjectModel::editConfigRequested, this, &LoadProjectView::editConfig);
}

QWidget *LoadProjectView::buildHeader()
{
    auto *header = new QWidget;
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *row = new QHBoxLayout;
    // A long folder ends in "…" rather than widening the page.
    m_folder = new NameButton;
    m_folder->setIcon(Icons::get(QStringLiteral("folder")));
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setFlat(true);
    QFont caption = m_folder->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_folder->setFont(caption);
    setPointer(m_folder);
    connect(m_folder, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> folder = m_model->folderToOpen())
            TestingLinks::openFolder(*folder, m_deps.openFolder);
    });
    auto *edit = new QPushButton(tr("Edit…"));
    edit->setObjectName(QStringLiteral("editProject"));
    connect(edit, &QPushButton::clicked, this, &LoadProjectView::editProject);
    row->addWidget(m_folder);
    row->addStretch(1);
    row->addWidget(edit);
    layout->addLayout(row);

    // The banner of a run in progress: accent at 8 % on a rounded rectangle.
    m_banner = new TintedPanel([] { return Theme::withAlpha(Theme::accent(), 0.08); }, 8);
    m_banner->setObjectName(QStringLiteral("activeBanner"));
    auto *banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(10, 10, 10, 10);
    banner->setSpacing(10);
    banner->addWidget(new BusyIndicator(14));
    m_bannerText = textLabel(ShownText(), 12.0 / 13, QFont::Medium);
    banner->addWidget(m_bannerText);
    banner->addStretch(1);
    auto *view = new QPushButton(tr("View"));
    view->setObjectName(QStringLiteral("viewActive"));
    connect(view, &QPushButton::clicked, this, [this] {
        if (const std::optional<LoadTestRun> active = m_model->active())
            m_model->openRun(active->id.key());
    });
    auto *stop = new QPushButton(tr("Stop"));
    stop->setObjectName(QStringLiteral("stopActive"));
    connect(stop, &QPushButton::clicked, this, [this] {
        if (const std::optional<LoadTestRun> active = m_model->active())
            detach(m_model->stop(*active));
    });
    banner->addWidget(view);
    banner->addWidget(stop);
    layout->addWidget(m_banner);

    auto *tiles = new QWidget;
    auto *grid = new TileGridLayout(140, 12, tiles);
    for (const QString &title : { tr("Runs"), tr("Failed runs"), tr("Peak RPS"), tr("Best p95") }) {
        auto *tile = new StatTile({ ShownText::ours(title), ShownText::ours(QStringLiteral("—")),
            std::nullopt, {}, QString(), {} });
        m_tiles.append(tile);
        grid->addWidget(tile);
    }
    layout->addWidget(tiles);
    return header;
}

void LoadProjectView::syncProject()
{
    setTitle(m_model->title());
    setSubtitle(m_model->subtitle());
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    if (auto *body = qobject_cast<QStackedWidget *>(m_placeholder->parentWidget()))
        body->setCurrentIndex(m_model->project() ? 1 : 0);
    m_placeholder->setState(m_model->loadState(), true);
    // Once the project shows, a failed reload keeps it and says so above it.
    m_loadError->showReload(m_model->loadState(), m_model->project().has_value());
    m_runPytest->setVisible(m_model->offersPytest());
    m_configsCard->setVisible(m_model->showsConfigs());
    m_notice->parentWidget()->setVisible(m_model->notice().has_value());
    m_notice->setText(m_model->notice().value_or(ShownText()));
    if (const std::optional<LoadTestProject> &project = m_model->project())
        m_folder->setName(Outside(LoadTesting::tildePath(project->workingDir.wire())).shown());
    syncRuns();
}

void LoadProjectView::syncHeader()
{
    const std::optional<LoadTestRun> active = m_model->active();
    m_banner->setVisible(active.has_value());
    if (active)
        m_bannerText->setText(active->kindWord() + tr(" run in progress"));
    const LoadProjectTiles tiles = m_model->tiles(m_app.clock().now());
    const QList<std::pair<ShownText, std::optional<ShownText>>> values {
        { tiles.runs.isEmpty() ? ShownText::ours(QStringLiteral("—")) : tiles.runs, tiles.runsDetail },
        { tiles.failedRuns, std::nullopt },
        { tiles.peakRps, std::nullopt },
        { tiles.bestP95, std::nullopt },
    };
    const QList<ShownText> titles { ShownText::ours(tr("Runs")), ShownText::ours(tr("Failed runs")),
        ShownText::ours(tr("Peak RPS")), ShownText::ours(tr("Best p95")) };
    for (int i = 0; i < m_tiles.size(); ++i) {
        StatTile::Content content { titles[i], values[i].first, values[i].second, {}, QString(), {} };
        if (i == 1)
            content.detailColor = [] { return Theme::color(NamedColor::Red); };
        m_tiles[i]->setContent(std::move(content));
    }
}

void LoadProjectView::syncRuns()
{
    m_runPytest->setEnabled(m_model->canStart());
    m_runPytest->setToolTip(m_model->runPytestHelp());
    // "None" only of a list the newest load read.
    m_noRuns->setVisible(m_model->runs().isEmpty() && m_model->runsShown()
        && m_model->loadState().kind != LoadState::Kind::Loading);
    syncHeader();
    rebuildConfigs();
}

void LoadProjectView::rebuildConfigs()
{
    while (QLayoutItem *item = m_configRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<LoadTestConfig> &configs = m_model->configs();
    if (configs.isEmpty()) {
        QLabel *hint
            = new EmptyLine(ShownText::ours(m_model->configsShown()
                                    ? tr("No stress configs yet. Generate one with AI from the target "
                                         "URL, then tune endpoints, concurrency and ramp-up.")
                                    : tr("Couldn't load.")),
                12.0 / 13);
        hint->setWordWrap(true);
        hint->setObjectName(QStringLiteral("noConfigs"));
        m_configRows->addWidget(hint);
        return;
    }
    for (const LoadTestConfig &config : configs) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("config:") + config.id.key());
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(6);
        // The runner's names on one line each, ending in "…" where the card is narrower.
        auto *name = new ElidedLabel(config.name.shown());
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        nameRow->addWidget(name);
        if (config.source == u"ai") {
            auto *sparkles = new QLabel;
            sparkles->setObjectName(QStringLiteral("aiMark"));
            sparkles->setPixmap(Icons::pixmap(
                QStringLiteral("sparkles"), 11, Theme::color(NamedColor::Purple), devicePixelRatioF()));
            nameRow->addWidget(sparkles);
        }
        nameRow->addStretch(1);
        texts->addLayout(nameRow);
        auto *summary = new ElidedLabel(config.summary());
        QFont caption = summary->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        summary->setFont(caption);
        summary->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(summary);
        // A config the runner sent without its id can't be named in a request: the row says so
        // before any of its actions would be refused.
        if (config.id.isMade()) {
            auto *noId = new QLabel(LoadProjectModel::noIdText());
            noId->setObjectName(QStringLiteral("noId"));
            noId->setTextFormat(Qt::PlainText);
            noId->setWordWrap(true);
            noId->setFont(caption);
            inScheme(noId, [](QLabel *label) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Orange));
                label->setPalette(palette);
            });
            texts->addWidget(noId);
        }
        layout->addLayout(texts, 1);
        if (m_model->pytestBusy() == config.id.key())
            layout->addWidget(new BusyIndicator(14));
        auto *run = new QPushButton(Icons::get(QStringLiteral("play.fill")), tr("Run"));
        run->setObjectName(QStringLiteral("run"));
        run->setEnabled(m_model->canRun(config));
        if (config.id.isMade())
            run->setToolTip(LoadProjectModel::noIdText());
        connect(run, &QPushButton::clicked, m_model, [model = m_model, config] {
            if (model->canRun(config))
                detach(model->runConfig(config));
        });
        layout->addWidget(run);
        auto *more = new QToolButton;
        more->setObjectName(QStringLiteral("more"));
        more->setIcon(Icons::get(QStringLiteral("ellipsis.circle")));
        more->setAutoRaise(true);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        setPointer(more);
        more->setMenu(configMenuFor(config, more));
        layout->addWidget(more);
        m_configRows->addWidget(row);
        if (config.id != configs.last().id)
            m_configRows->addWidget(separatorLine());
    }
}

QMenu *LoadProjectView::configMenuFor(const LoadTestConfig &config, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QList<QAction *> acting;
    acting.append(menu->addAction(tr("Edit…"), this, [this, config] { editConfig(config); }));
    if (m_model->offersPytest())
        acting.append(menu->addAction(tr("Generate pytest File"), m_model,
            [model = m_model, config] { detach(model->generatePytest(config)); }));
    menu->addSeparator();
    acting.append(menu->addAction(tr("Delete…"), this, [this, config] {
        askDestructive(this, OutsideText::sentence(QStringLiteral("Delete “%1”?"), config.name), ShownText(),
            ShownText::ours(tr("Delete")), [model = QPointer(m_model), config](bool confirmed) {
                if (confirmed && model)
                    detach(model->deleteConfig(config));
            });
    }));
    if (config.id.isMade()) {
        // Each would name an id of ours, which never goes to the runner.
        menu->setToolTipsVisible(true);
        for (QAction *action : acting) {
            action->setEnabled(false);
            action->setToolTip(LoadProjectModel::noIdText());
        }
    }
    return menu;
}

QMenu *LoadProjectView::runMenuFor(const QSet<QString> &ids, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const std::optional<LoadTestRun> found = m_model->menuRun(ids);
    if (!found)
        return menu;
    const LoadTestRun run = *found;
    menu->addAction(tr("Open"), m_model, [model = m_model, id = run.id.key()] { model->openRun(id); });
    if (run.isActive())
        menu->addAction(tr("Stop"), m_model, [model = m_model, run] { detach(model->stop(run)); });
    // An id of ours is no run's: there is none to copy.
    if (!run.id.isMade())
        menu->addAction(
            tr("Copy Run ID"), this, [id = run.id.wire()] { QGuiApplication::clipboard()->setText(id); });
    return menu;
}

void LoadProjectView::editConfig(const LoadTestConfig &config)
{
    auto *model = new StressConfigSheetModel(
        m_app, config,
        [page = QPointer(m_model)](const LoadTestConfig &saved) {
            if (page)
                page->configSaved(saved);
        },
        [page = QPointer(m_model)] {
            if (page)
                detach(page->reloadConfigs());
        },
        m_model);
    (new StressConfigSheet(model, this))->open();
}

void LoadProjectView::generateConfig()
{
    if (!m_model->project())
        return;
    auto *model = new GenerateStressConfigModel(
        m_app, *m_model->project(),
        [page = QPointer(m_model)](const LoadTestConfig &config) {
            if (page)
                page->configGenerated(config);
        },
        [page = QPointer(m_model)] {
            if (page)
                detach(page->reloadConfigs());
        },
        m_model);
    (new GenerateStressConfigSheet(model, this))->open();
}

void LoadProjectView::editProject()
{
    if (!m_model->project())
        return;
    auto *model = new LoadProjectSheetModel(
        m_app, { m_model->project() }, [page = QPointer(m_model)] { return loadReloadProject(page); },
        m_model);
    (new LoadProjectSheet(model, m_deps.chooseFolder, this))->open();
}

} // namespace Pelorin

#include "moc_LoadProjectView.cpp"
