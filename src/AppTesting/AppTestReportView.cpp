#include "AppTesting/AppTestReportView.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestCoverageView.h"
#include "AppTesting/AppTestReportModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/NavPath.h"
#include "TestingKit/TestingDisplay.h"
#include "TestingKit/TestingFiles.h"
#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A card of a side-by-side pair: it asks for more than half the row, so the two share it equally.
class HalfCard : public SectionCard
{
public:
    using SectionCard::SectionCard;
    QSize sizeHint() const override { return { 2000, SectionCard::sizeHint().height() }; }
};

QLabel *plain(const QString &text, bool secondary = false, int maxLines = 0)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(maxLines != 1);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    if (maxLines > 1)
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines + 2);
    return label;
}

QWidget *column(int spacing, QVBoxLayout *&layout)
{
    auto *widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

std::function<QColor()> tint(NamedColor color)
{
    return [color] { return Theme::color(color); };
}

QWidget *tiles(const AppTestRun &run, const QDateTime &now)
{
    auto *box = new QWidget;
    auto *grid = new TileGridLayout(140, 12, box);
    const QString grade = AppTestReportModel::grade(run);
    const NamedColor gradeTint = TestingGrade::color(grade);
    const double duration = run.durationMs.value_or(run.effectiveDurationMs(now));
    grid->addWidget(
        new StatTile({ QObject::tr("Health grade"), grade, QStringLiteral("A \u2265 90% \u00B7 F < 60%"), {},
            QStringLiteral("heart.text.square"), tint(gradeTint) }));
    grid->addWidget(new StatTile({ QObject::tr("Pass rate"), Fmt::percent(run.passRate()), std::nullopt, {},
        QStringLiteral("checkmark.seal"), tint(gradeTint) }));
    grid->addWidget(new StatTile({ QObject::tr("Passed"), QString::number(run.scenariosPassed), std::nullopt,
        {}, QStringLiteral("checkmark.circle"), tint(NamedColor::Green) }));
    grid->addWidget(new StatTile({ QObject::tr("Failed"), QString::number(run.scenariosFailed), std::nullopt,
        {}, QStringLiteral("xmark.circle"), tint(NamedColor::Red) }));
    grid->addWidget(new StatTile({ QObject::tr("Duration"), Fmt::duration(duration), run.environment, {},
        QStringLiteral("timer"), tint(NamedColor::Accent) }));
    return box;
}

QWidget *priorityContent(const AppTestRun &run, const QList<AppTestResult> &results)
{
    const QList<AppTestReportModel::PriorityRow> rows = AppTestReportModel::priorityBreakdown(run, results);
    if (rows.isEmpty())
        return plain(QObject::tr("No results to break down."), true);
    QVBoxLayout *layout;
    QWidget *box = column(8, layout);
    for (const AppTestReportModel::PriorityRow &row : rows) {
        auto *line = new QHBoxLayout;
        auto *badge = new QWidget;
        badge->setFixedWidth(70);
        auto *badgeLayout = new QHBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        badgeLayout->addWidget(makeSeverityBadge(row.priority));
        badgeLayout->addStretch(1);
        auto *bar = new QProgressBar;
        bar->setRange(0, int(std::max<qint64>(row.total, 1)));
        bar->setValue(int(row.passed));
        bar->setTextVisible(false);
        bar->setMaximumHeight(8);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Highlight,
            Theme::color(row.passed == row.total ? NamedColor::Green : NamedColor::Orange));
        bar->setPalette(palette);
        auto *count = plain(QString::number(row.passed) + u'/' + QString::number(row.total));
        count->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        count->setFixedWidth(50);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(badge);
        line->addWidget(bar, 1);
        line->addWidget(count);
        layout->addLayout(line);
    }
    return box;
}

QWidget *runContent(const AppTestRun &run)
{
    auto *box = new QWidget;
    auto *form = new QGridLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(12);
    int row = 0;
    const auto add = [&](const QString &label, QWidget *value) {
        form->addWidget(plain(label, true), row, 0, Qt::AlignLeft | Qt::AlignTop);
        form->addWidget(value, row++, 1, Qt::AlignLeft | Qt::AlignTop);
    };
    add(QObject::tr("Status"), makeStatusBadge(run.status));
    add(QObject::tr("Started"),
        plain(run.startedAt ? QLocale().toString(run.startedAt->toLocalTime(), QLocale::ShortFormat)
                            : QStringLiteral("\u2014")));
    add(QObject::tr("Environment"), plain(run.environmentUrl));
    if (run.branch)
        add(QObject::tr("Branch"), plain(*run.branch));
    if (run.commitSha)
        add(QObject::tr("Commit"), plain(run.commitSha->left(10)));
    if (run.prNumber)
        add(QObject::tr("Pull request"), plain(u'#' + QString::number(*run.prNumber)));
    if (run.notes && !run.notes->isEmpty())
        add(QObject::tr("Notes"), plain(*run.notes, false, 4));
    form->setColumnStretch(1, 1);
    return box;
}

QWidget *failuresContent(const QList<AppTestResult> &failures)
{
    if (failures.isEmpty()) {
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *mark = new QLabel;
        mark->setPixmap(Icons::get(QStringLiteral("checkmark.seal.fill"), Theme::color(NamedColor::Green))
                            .pixmap(16, 16));
        layout->addWidget(mark);
        layout->addWidget(plain(QObject::tr("Every scenario passed.")), 1);
        return line;
    }
    QVBoxLayout *layout;
    QWidget *box = column(8, layout);
    const QString lastId = failures.last().id;
    for (const AppTestResult &failure : failures) {
        QVBoxLayout *entry;
        QWidget *entryBox = column(3, entry);
        auto *head = new QHBoxLayout;
        head->addWidget(makeStatusBadge(failure.status));
        auto *name = plain(failure.scenarioName, false, 1);
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        head->addWidget(name);
        if (failure.viewport)
            head->addWidget(plain(*failure.viewport, true, 1));
        head->addStretch(1);
        entry->addLayout(head);
        if (failure.errorMessage) {
            auto *error = plain(*failure.errorMessage, true, 3);
            error->setTextInteractionFlags(Qt::TextSelectableByMouse);
            entry->addWidget(error);
        }
        if (failure.aiExplanation) {
            auto *explained = new QHBoxLayout;
            auto *sparkles = new QLabel;
            sparkles->setPixmap(Icons::get(QStringLiteral("sparkles"), Theme::accent()).pixmap(14, 14));
            explained->addWidget(sparkles, 0, Qt::AlignTop);
            explained->addWidget(plain(*failure.aiExplanation, false, 4), 1);
            entry->addLayout(explained);
        }
        layout->addWidget(entryBox);
        if (failure.id != lastId) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setForegroundRole(QPalette::Mid);
            layout->addWidget(line);
        }
    }
    return box;
}

} // namespace

AppTestReportView *AppTestReportView::make(
    AppModel &app, const QString &runId, const std::optional<QString> &title, NavPath &path)
{
    auto host = std::make_shared<QPointer<QWidget>>();
    AppTestFiles files;
    files.save = [host](const QByteArray &data, const QString &name) {
        return TestingDownload::save(host->data(), data, name);
    };
    files.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    auto *model = new AppTestReportModel(
        { app.supervisor(), app.auth() }, app.clock(), runId, title, std::move(files));
    auto *view = new AppTestReportView(model, path);
    model->setParent(view);
    *host = view;
    return view;
}

AppTestReportView::AppTestReportView(AppTestReportModel *model, NavPath &path, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(new RefreshButton)
    , m_export(new QToolButton)
    , m_stack(new QStackedWidget)
    , m_failureText(plain(QString(), true))
    , m_banner(new ErrorBanner(QStringLiteral("AppTesting/AppTestReportView.cpp")))
    , m_coverage(new AppTestCoverageView)
{
    m_refresh->setLive(false);
    connect(m_refresh, &RefreshButton::clicked, this, [this] { m_model->refresh(); });
    m_export->setText(tr("Export"));
    m_export->setIcon(Icons::get(QStringLiteral("square.and.arrow.up")));
    m_export->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_export->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_export);
    menu->addAction(tr("Markdown\u2026"), this, [this] { detach(m_model->exportMarkdown()); });
    menu->addAction(tr("CSV\u2026"), this, [this] { m_model->exportCSV(); });
    menu->addSeparator();
    menu->addAction(tr("Copy Share Token"), this, [this] { detach(m_model->share()); });
    m_export->setMenu(menu);

    m_frame = new PageFrame(tr("Report"), { m_refresh, m_export });
    m_frame->setSubtitle(m_model->subtitle());
    m_frame->setBackVisible(true);
    connect(m_frame, &PageFrame::backRequested, this, [&path] { path.pop(); });

    // Spinner, failure view, report.
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    auto *failurePage = new QWidget;
    auto *failureLayout = new QVBoxLayout(failurePage);
    failureLayout->addStretch(1);
    auto *failureIcon = new QLabel;
    failureIcon->setPixmap(
        Icons::get(QStringLiteral("exclamationmark.triangle"), Theme::secondaryLabel()).pixmap(40, 40));
    failureLayout->addWidget(failureIcon, 0, Qt::AlignHCenter);
    auto *failureTitle = plain(tr("Couldn't load report"));
    QFont titleFont = failureTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    failureTitle->setFont(titleFont);
    failureLayout->addWidget(failureTitle, 0, Qt::AlignHCenter);
    m_failureText->setAlignment(Qt::AlignCenter);
    failureLayout->addWidget(m_failureText, 0, Qt::AlignHCenter);
    auto *retry = new QPushButton(tr("Try Again"));
    connect(retry, &QPushButton::clicked, this, [this] { m_model->refresh(); });
    failureLayout->addWidget(retry, 0, Qt::AlignHCenter);
    failureLayout->addStretch(1);

    QScrollArea *scroll = scrollingColumn(m_column, 16);
    scroll->widget()->setMaximumWidth(1100);
    m_banner->setRetry([this] { m_model->clearActionError(); });
    m_column->addWidget(m_banner);
    auto *analyze = new QPushButton(tr("Analyze"));
    m_analyze = analyze;
    connect(analyze, &QPushButton::clicked, this, [this] {
        if (m_model->run())
            detach(m_model->loadCoverage(m_model->run()->projectId));
    });
    m_column->addWidget(new SectionCard(tr("Route coverage"), m_coverage, analyze));
    m_column->addStretch(1);

    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(failurePage);
    m_stack->addWidget(scroll);
    m_frame->setBody(m_stack);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    new TestingToast(m_model->toast(), this);

    connect(m_model, &AppTestReportModel::changed, this, &AppTestReportView::rebuildReport);
    connect(m_model, &AppTestReportModel::loadStateChanged, this, &AppTestReportView::sync);
    connect(m_model, &AppTestReportModel::coverageChanged, this, &AppTestReportView::syncCoverage);
    connect(m_model, &AppTestReportModel::actionErrorChanged, this, &AppTestReportView::sync);
    sync();
    syncCoverage();
}

void AppTestReportView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the page comes on screen, as when going back to it; not when its window is restored.
    if (!event->spontaneous())
        m_model->refresh();
}

void AppTestReportView::sync()
{
    const LoadState &state = m_model->loadState();
    m_refresh->setLoading(state.kind == LoadState::Kind::Loading);
    m_export->setEnabled(bool(m_model->run()));
    m_failureText->setText(state.message);
    m_stack->setCurrentIndex(m_model->run() ? 2 : state.isFailed() ? 1 : 0);
    m_banner->setVisible(bool(m_model->actionError()));
    m_banner->setMessage(m_model->actionError().value_or(QString()));
}

void AppTestReportView::syncCoverage()
{
    m_coverage->setCoverage(m_model->coverage(), m_model->coverageState());
    m_analyze->setVisible(!m_model->coverage());
    m_analyze->setEnabled(m_model->coverageState().kind != LoadState::Kind::Loading);
}

void AppTestReportView::rebuildReport()
{
    sync();
    delete m_top;
    m_top = nullptr;
    delete m_analysis;
    m_analysis = nullptr;
    if (!m_model->run())
        return;
    const AppTestRun &run = *m_model->run();
    QVBoxLayout *top;
    m_top = column(16, top);
    top->addWidget(tiles(run, QDateTime::currentDateTimeUtc()));
    if (m_model->sparkline().size() >= 2) {
        top->addWidget(new SectionCard(tr("Pass-rate trend (last %1 runs)").arg(m_model->sparkline().size()),
            new TestingSparkline(m_model->sparkline(), 60, Theme::accent())));
    }
    auto *pair = new QWidget;
    auto *row = new AdaptiveRowLayout(760, 16, pair);
    row->addWidget(new HalfCard(tr("By priority"), priorityContent(run, m_model->results())));
    row->addWidget(new HalfCard(tr("Run"), runContent(run)));
    top->addWidget(pair);
    const QList<AppTestResult> failures = m_model->failures();
    top->addWidget(new SectionCard(tr("Failures (%1)").arg(failures.size()), failuresContent(failures)));
    m_column->insertWidget(1, m_top);
    if (run.repoAnalysis && !run.repoAnalysis->isEmpty()) {
        auto *text = plain(*run.repoAnalysis, false, 30);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_analysis = new SectionCard(tr("Repository analysis"), text);
        m_column->insertWidget(3, m_analysis);
    }
}

} // namespace Pelorin
