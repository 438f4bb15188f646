#include "BetaTesting/BetaRunDetailView.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFindingInspector.h"
#include "BetaTesting/BetaFindingPanels.h"
#include "BetaTesting/BetaRunDetailModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/ClockTicker.h"
#include "Shared/RunStatus.h"
#include "Shared/TextTrim.h"
#include "Shared/TitleCase.h"
#include "Shared/UserDefaults.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

inline const Setting<bool> showLiveViewSetting { "beta.showLiveView", true };

QToolButton *toolButton(const QString &text, const QString &symbol)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// ---- two-factor panel ----

BetaTwoFAPanel::BetaTwoFAPanel(BetaRunDetailModel &model, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("twoFAPanel"));
    setAttribute(Qt::WA_StyledBackground);
    const QColor yellow = Theme::color(NamedColor::Yellow);
    setStyleSheet(QStringLiteral("#twoFAPanel { background: rgba(%1, %2, %3, 31); border-radius: 8px; }")
                      .arg(yellow.red())
                      .arg(yellow.green())
                      .arg(yellow.blue()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::get(QStringLiteral("key.fill"), Theme::color(NamedColor::Orange)).pixmap(16, 16));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    m_ask = textLabel(QString(), 1.0, QFont::Medium);
    m_ask->setTextFormat(Qt::PlainText);
    m_countdown = textLabel(QString(), 0.85, QFont::Normal, Theme::secondaryLabel());
    m_countdown->setObjectName(QStringLiteral("countdown"));
    m_countdown->setTextFormat(Qt::PlainText);
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setPlaceholderText(tr("Code"));
    m_code->setFixedWidth(140);
    m_code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_submit = new QPushButton(tr("Submit"));
    m_submit->setObjectName(QStringLiteral("submit"));
    connect(m_code, &QLineEdit::textChanged, this, &BetaTwoFAPanel::sync);
    connect(m_code, &QLineEdit::returnPressed, this, &BetaTwoFAPanel::submit);
    connect(m_submit, &QPushButton::clicked, this, &BetaTwoFAPanel::submit);
    auto *entry = new QHBoxLayout;
    entry->addWidget(m_code);
    entry->addWidget(m_submit);
    entry->addStretch(1);
    column->addWidget(m_ask);
    column->addWidget(m_countdown);
    column->addLayout(entry);
    row->addLayout(column, 1);
    connect(&m_model, &BetaRunDetailModel::twoFAChanged, this, &BetaTwoFAPanel::sync);
    sync();
}

void BetaTwoFAPanel::sync()
{
    const std::optional<BetaTwoFAPrompt> &prompt = m_model.twoFA();
    if (!prompt)
        return;
    m_ask->setText(u"The webapp asked for a " + prompt->codeType + u" code.");
    const BetaRunDetail::Countdown countdown = BetaRunDetail::countdown(prompt->since, m_clock.now());
    m_countdown->setText(countdown.text);
    QPalette palette = m_countdown->palette();
    palette.setColor(
        QPalette::WindowText, countdown.urgent ? Theme::color(NamedColor::Red) : Theme::secondaryLabel());
    m_countdown->setPalette(palette);
    m_submit->setEnabled(!m_model.isSendingCode() && !trimmedHorizontally(m_code->text()).isEmpty());
}

void BetaTwoFAPanel::submit()
{
    if (!m_submit->isEnabled())
        return;
    QPointer<BetaTwoFAPanel> self(this);
    const auto send = [](QPointer<BetaTwoFAPanel> panel, QPointer<BetaRunDetailModel> model,
                          QString code) -> QCoro::Task<> {
        if (!model)
            co_return;
        const bool sent = co_await model->sendCode(std::move(code));
        if (sent && panel)
            panel->m_code->clear();
    };
    detach(send(self, QPointer(&m_model), m_code->text()));
    sync();
}

// ---- page ----

BetaRunDetailView::BetaRunDetailView(AppModel &app, QString runId, std::optional<QString> title,
    std::optional<QString> selection, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_title(std::move(title))
    , m_model(new BetaRunDetailModel(app, std::move(runId), std::move(selection), this))
{
    m_refresh = new RefreshButton;
    m_refresh->setToolTip(tr("Refresh (Ctrl+R)"));
    connect(m_refresh, &QToolButton::clicked, m_model, &BetaRunDetailModel::refresh);
    m_stop = toolButton(tr("Stop"), QStringLiteral("stop.fill"));
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setToolTip(tr("Stop the run (Ctrl+.)"));
    connect(m_stop, &QToolButton::clicked, m_model, [model = m_model] { detach(model->stop()); });
    m_liveToggle = toolButton(tr("Live View"), QStringLiteral("play.rectangle"));
    m_liveToggle->setCheckable(true);
    m_liveToggle->setChecked(app.defaults().get(showLiveViewSetting));
    connect(m_liveToggle, &QToolButton::toggled, this, [this](bool on) {
        m_app.defaults().set(showLiveViewSetting, on);
        sync();
    });
    const auto shortcut = [this](QKeySequence keys, auto slot) {
        auto *key = new QShortcut(keys, this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { m_model->refresh(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), [this] {
        if (m_stop->isEnabled())
            m_stop->click();
    });

    QLabel *subtitle = nullptr;
    QHBoxLayout *header = pageHeader(tr("Run"), subtitle, { m_liveToggle, m_stop, m_refresh }, &m_heading);
    m_phase = subtitle;
    m_status = textLabel(QString(), 0.9, QFont::DemiBold);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText);
    m_counts = textLabel(QString(), 0.95, QFont::Normal);
    m_counts->setObjectName(QStringLiteral("counts"));
    m_counts->setTextFormat(Qt::PlainText);
    auto *facts = new QHBoxLayout;
    facts->setContentsMargins(20, 0, 20, 8);
    facts->setSpacing(16);
    facts->addWidget(m_status);
    facts->addWidget(m_counts);
    facts->addStretch(1);

    m_banner = new ErrorBanner(QStringLiteral("BetaTesting/BetaRunDetailView.cpp"));
    m_banner->setRetry([model = m_model] { model->setActionError(std::nullopt); });
    m_twoFA = new BetaTwoFAPanel(*m_model, app.clock());

    m_live = new QWidget;
    auto *liveLayout = new QVBoxLayout(m_live);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    m_frame = new QLabel;
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setAlignment(Qt::AlignCenter);
    m_frame->setMinimumSize(240, 150);
    m_frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_frameAge = textLabel(QString(), 0.85, QFont::Normal, Theme::secondaryLabel());
    m_frameAge->setTextFormat(Qt::PlainText);
    liveLayout->addWidget(m_frame, 1);
    liveLayout->addWidget(m_frameAge);

    m_rows = &m_model->findingsModel();
    m_table = testingTable();
    m_table->setObjectName(QStringLiteral("findings"));
    m_table->setModel(m_rows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    testingColumns(m_table, { { 80, 90 }, { 200, 320 }, { 90, 130 }, { 90, 160 }, { 80, 100 }, { 80, 100 } },
        BetaRunDetail::Title);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setSortIndicator(BetaRunDetail::Severity, Qt::AscendingOrder);
    connect(
        m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, m_rows, &QAbstractItemModel::sort);
    // The selection is the finding's id: it survives reloads, live findings and re-sorting.
    const auto restoreSelection = [this] {
        const int row = m_model->selection() ? m_rows->rowOf(*m_model->selection()) : -1;
        const QSignalBlocker block(m_table->selectionModel());
        if (row < 0)
            m_table->clearSelection();
        else
            m_table->selectRow(row);
    };
    connect(m_rows, &QAbstractItemModel::modelReset, this, restoreSelection);
    connect(m_model, &BetaRunDetailModel::selectionChanged, this, restoreSelection);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            m_model->setSelection(rows.first().data(TestingRoles::Id).toString());
    });

    auto *search = new QLineEdit;
    search->setPlaceholderText(tr("Search findings"));
    search->setClearButtonEnabled(true);
    connect(search, &QLineEdit::textChanged, m_model, &BetaRunDetailModel::setSearch);
    auto *severity = new QComboBox;
    severity->setObjectName(QStringLiteral("severityFilter"));
    for (const auto &[label, value] : std::initializer_list<std::pair<QString, QString>> {
             { tr("All severities"), QStringLiteral("all") }, { tr("Critical"), QStringLiteral("critical") },
             { tr("High"), QStringLiteral("high") }, { tr("Medium"), QStringLiteral("medium") },
             { tr("Low"), QStringLiteral("low") }, { tr("Info"), QStringLiteral("info") } })
        severity->addItem(label, value);
    connect(severity, &QComboBox::activated, m_model,
        [this, severity](int index) { m_model->setSeverityFilter(severity->itemData(index).toString()); });
    auto *review = new QComboBox;
    for (const auto &[label, value] : std::initializer_list<std::pair<QString, QString>> {
             { tr("Any review"), QStringLiteral("all") }, { tr("Unreviewed"), QStringLiteral("0") },
             { tr("Confirmed"), QStringLiteral("1") }, { tr("False positive"), QStringLiteral("-1") } })
        review->addItem(label, value);
    connect(review, &QComboBox::activated, m_model,
        [this, review](int index) { m_model->setReviewFilter(review->itemData(index).toString()); });
    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(20, 8, 20, 8);
    filters->addWidget(search, 1);
    filters->addWidget(severity);
    filters->addWidget(review);

    auto *findings = new QWidget;
    auto *findingsLayout = new QVBoxLayout(findings);
    findingsLayout->setContentsMargins(0, 0, 0, 0);
    findingsLayout->setSpacing(0);
    findingsLayout->addLayout(filters);
    findingsLayout->addWidget(m_table, 1);

    auto *left = new QSplitter(Qt::Vertical);
    left->setChildrenCollapsible(false);
    left->addWidget(m_live);
    left->addWidget(findings);
    left->setStretchFactor(0, 2);
    left->setStretchFactor(1, 3);
    left->setMinimumWidth(340);

    // The inspector side: the selected finding, looked up by id, or the empty view.
    m_detail = new QStackedWidget;
    m_detail->setMinimumWidth(340);
    m_noSelection = betaEmptyState(QStringLiteral("sidebar.right"), tr("Select a finding"),
        tr("Reproduction steps, AI analysis, comments and triage controls appear here."));
    m_detail->addWidget(m_noSelection);
    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(left);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({ 440, 600 });
    connect(m_model, &BetaRunDetailModel::selectionChanged, this, &BetaRunDetailView::syncDetail);
    connect(m_model, &BetaRunDetailModel::findingsChanged, this, &BetaRunDetailView::syncDetail);

    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Detail, [model = m_model] { model->refresh(); }, new QWidget);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(split, 0, 0);
    grid->addWidget(m_overlay, 0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *headerBox = new QWidget;
    headerBox->setLayout(header);
    layout->addWidget(headerBox);
    layout->addLayout(facts);
    layout->addWidget(m_banner);
    auto *twoFARow = new QHBoxLayout;
    twoFARow->setContentsMargins(20, 0, 20, 8);
    twoFARow->addWidget(m_twoFA);
    layout->addLayout(twoFARow);
    layout->addWidget(body, 1);

    for (auto signal : { &BetaRunDetailModel::runChanged, &BetaRunDetailModel::loadStateChanged,
             &BetaRunDetailModel::twoFAChanged, &BetaRunDetailModel::actionErrorChanged,
             &BetaRunDetailModel::liveInfoChanged })
        connect(m_model, signal, this, &BetaRunDetailView::sync);
    connect(m_model, &BetaRunDetailModel::frameChanged, this, &BetaRunDetailView::syncFrame);
    m_ticker = new ClockTicker(app.clock(), std::chrono::seconds(1), [this] { tick(); });
    m_ticker->setParent(this);
    tick();
    sync();
    syncDetail();
    m_model->start();
}

void BetaRunDetailView::tick()
{
    // One second tick for the running time, the frame's age and the two-factor countdown.
    if (m_twoFA->isVisible())
        m_twoFA->sync();
    if (m_model->liveFrameAt())
        m_frameAge->setText(u"Frame from " + Fmt::relative(m_model->liveFrameAt(), m_app.clock().now()));
    if (const std::optional<BetaRun> &run = m_model->run()) {
        QStringList parts;
        if (run->phaseDetail && !run->phaseDetail->isEmpty())
            parts.append(*run->phaseDetail);
        parts.append(Fmt::duration(run->effectiveDurationMs(m_app.clock().now())));
        m_phase->setText(parts.join(u" · "));
    }
}

void BetaRunDetailView::sync()
{
    const std::optional<BetaRun> &run = m_model->run();
    const QString name = m_title ? *m_title : m_model->project() ? m_model->project()->name : tr("Run");
    m_heading->setText(name);
    m_status->setText(run ? titleCased(run->status, u'_') : QString());
    if (run) {
        QPalette palette = m_status->palette();
        palette.setColor(QPalette::WindowText, Theme::color(RunStatus::color(run->status)));
        m_status->setPalette(palette);
    }
    m_counts->setText(run ? u"C " + QString::number(run->criticalCount) + u" · H "
                + QString::number(run->highCount) + u" · M " + QString::number(run->mediumCount) + u" · L "
                + QString::number(run->lowCount) + u" · " + QString::number(run->pagesVisited) + u" pages · "
                + QString::number(run->interactionsTested) + u" interactions"
                          : QString());
    const bool active = run && RunStatus::isActive(run->status);
    m_stop->setEnabled(active);
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    m_overlay->setState(m_model->loadState(), !run);
    m_overlay->setVisible(m_overlay->showing() != LoadingOverlay::Showing::Nothing);
    m_banner->setMessage(m_model->actionError().value_or(QString()));
    m_banner->setVisible(m_model->actionError().has_value());
    m_twoFA->setVisible(m_model->twoFA().has_value());
    m_twoFA->sync();
    m_live->setVisible(active && m_liveToggle->isChecked());
    if (m_inspector)
        m_inspector->setProjectRepo(m_model->project() ? m_model->project()->githubRepo : std::nullopt);
    tick();
}

void BetaRunDetailView::syncDetail()
{
    const std::optional<QString> &id = m_model->selection();
    const bool shown = id && m_model->findingsModel().contains(*id);
    if (!shown) {
        m_detail->setCurrentWidget(m_noSelection);
        return;
    }
    if (!m_inspector) {
        m_inspector = new BetaFindingInspector(m_app, m_model->findingsModel(), *id,
            m_model->project() ? m_model->project()->githubRepo : std::nullopt);
        m_detail->addWidget(m_inspector);
    }
    m_inspector->setFinding(*id);
    m_detail->setCurrentWidget(m_inspector);
}

void BetaRunDetailView::syncFrame()
{
    if (const std::optional<QImage> &frame = m_model->liveFrame()) {
        const QSize room = m_frame->size().boundedTo(frame->size());
        m_frame->setPixmap(
            QPixmap::fromImage(frame->scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    tick();
}

} // namespace Pelorin

#include "moc_BetaRunDetailView.cpp"
