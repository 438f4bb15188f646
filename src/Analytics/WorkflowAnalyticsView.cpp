/*
 * Draws one workflow's analytics page from a WorkflowAnalyticsModel that it owns. The constructor
 * makes the parts that last (header, banner, AI card contents), connects the model's signals and
 * only then starts it. A change of data, period or state rebuilds the whole body, while a change
 * in live runs touches only the header and an AI change refills only the AI card. The AI card's
 * contents and button outlive each body, so every rebuild must move them out of the old one before
 * it is deleted.
 */
#include "Analytics/WorkflowAnalyticsView.h"

#include "Analytics/AnalyticsViewKit.h"
#include "Analytics/WorkflowAnalyticsText.h"
#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "Charts/StatsCharts.h"
#include "Shared/OutsideText.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The style hint lets Qt fall back to another fixed-width font where no family has this name.
// Without the secondary flag an invalid QColor is passed on, which names no colour.
QLabel *workflowMono(const ShownText &text, bool secondary = false)
{
    QLabel *label = textLabel(text, 1.0, QFont::Normal, secondary ? Theme::secondaryLabel() : QColor());
    QFont font = label->font();
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    return label;
}

// Each correlation gets a box of its own, so its errors sit 4 pixels under their title while the
// entries stand 10 apart.
QWidget *workflowCorrelations(const QList<WorkflowAnalyticsText::CorrelationRow> &rows)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const auto &row : rows) {
        auto *entry = new QWidget;
        auto *lines = new QVBoxLayout(entry);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        lines->addWidget(AnalyticsViewKit::entryLine(row.title, row.figures, NamedColor::Red));
        // An error is the runner's: one without a place to break must not widen the page.
        for (const Outside &error : row.errors) {
            auto *label = new OutsideTextLabel(error);
            label->setShownLimits(OutsideText::rowLimit, 2);
            label->setForegroundRole(QPalette::PlaceholderText);
            QFont font = label->font();
            font.setPointSizeF(font.pointSizeF() * 0.85);
            font.setFamily(QStringLiteral("monospace"));
            label->setFont(font);
            lines->addWidget(label);
        }
        column->addWidget(entry);
    }
    return box;
}

} // namespace

// The model is a child of the view and is deleted with it. The callback may be empty; the run rows
// test it before calling.
WorkflowAnalyticsView::WorkflowAnalyticsView(AppModel &app, const QString &workflowId,
    const Outside &workflowName, OnOpenRun onOpenRun, QWidget *parent)
    : QWidget(parent)
    , m_model(new WorkflowAnalyticsModel(app, workflowId, workflowName, this))
    , m_onOpenRun(std::move(onOpenRun))
{
    m_period = AnalyticsViewKit::periodPicker(m_model->period());
    m_period->setToolTip(QString());
    // activated comes only from the user's choice, not from code that sets the index, so
    // syncHeader can update the picker without starting another period change. The index counts
    // along AnalyticsPeriods::all(), so the picker's entries must keep that order; an index
    // outside it falls back to Month.
    connect(m_period, &QComboBox::activated, m_model, [this](int index) {
        m_model->setPeriod(AnalyticsPeriods::all().value(index, AnalyticsPeriod::Month));
    });
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &WorkflowAnalyticsModel::refresh);
    QHBoxLayout *header = pageHeader(workflowName.shown(), m_subtitle, { m_period, m_refresh });
    header->setContentsMargins(20, 12, 20, 0);

    QScrollArea *scroll = AnalyticsViewKit::scrollColumn(m_column);
    m_banner = new ErrorBanner(QStringLiteral("Analytics/WorkflowAnalyticsView.cpp"));
    // Retry takes the same path as the refresh button, so it also settles the count of live runs.
    m_banner->setRetry([this] { m_model->refresh(); });
    // The banner stays first and the stretch last. rebuild() inserts the body at index 1, between
    // the two, so a widget added here would shift that place.
    m_column->addWidget(m_banner);
    m_column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(scroll, 1);

    // The AI card lives across reloads: its answer is the page's, not a load's.
    m_analyze = new QPushButton;
    connect(m_analyze, &QPushButton::clicked, m_model, &WorkflowAnalyticsModel::analyze);
    // Neither this widget nor the button has a parent yet; the first rebuild() below puts them
    // into a body.
    m_aiBody = new QWidget;
    m_aiColumn = new QVBoxLayout(m_aiBody);
    m_aiColumn->setContentsMargins(0, 0, 0, 0);

    // One load can raise several of these signals, so rebuild() may run more than once in a row
    // and has to start from whatever body is there.
    connect(m_model, &WorkflowAnalyticsModel::dataChanged, this, &WorkflowAnalyticsView::rebuild);
    connect(m_model, &WorkflowAnalyticsModel::periodChanged, this, &WorkflowAnalyticsView::rebuild);
    connect(m_model, &WorkflowAnalyticsModel::stateChanged, this, &WorkflowAnalyticsView::rebuild);
    connect(m_model, &WorkflowAnalyticsModel::liveRunsChanged, this, &WorkflowAnalyticsView::syncHeader);
    connect(m_model, &WorkflowAnalyticsModel::aiChanged, this, &WorkflowAnalyticsView::syncAI);
    // Colours are resolved when the sections are built.
    connect(&Theme::instance(), &Theme::schemeChanged, this, [this] {
        rebuild();
        syncAI();
    });
    // Gives the page its tiles, cards and button label before anything has been loaded.
    rebuild();
    syncAI();
    // Comes last, so the slots are connected and the page exists before the model begins its work.
    m_model->start();
}

// Runs at the start of each rebuild and alone when the number of live runs changes, so it must
// touch nothing inside the body.
void WorkflowAnalyticsView::syncHeader()
{
    setHeaderText(m_subtitle, WorkflowAnalyticsText::subtitle(m_model->period(), m_model->liveRuns()));
    // The picker follows the model, so it also shows a period that wasn't chosen here.
    AnalyticsViewKit::showPeriod(m_period, m_model->period());
    m_refresh->setLoading(m_model->state().kind == LoadState::Kind::Loading);
    // A failed reload keeps the earlier load's figures on screen, and says so; so does a part that
    // couldn't be read.
    const bool failed = m_model->state().isFailed();
    // The reason comes first, then the parts showing older figures, then those with nothing to
    // show. This text is used only when the load itself didn't fail.
    const ShownText parts = OutsideText::lines({ m_model->staleReason(),
        ShownText::ours(StaleFigures::text(m_model->stale(), m_model->shownParts())),
        ShownText::ours(StaleFigures::unread(m_model->unread())) });
    m_banner->setVisible(failed || !parts.isEmpty());
    // A failed reload over figures read earlier: its error, then our line saying so.
    const ShownText failure = m_model->stats()
        ? OutsideText::lines({ m_model->state().message, ShownText::ours(StaleFigures::all()) })
        : m_model->state().message;
    // A failed load takes precedence over the list of parts. Statistics being present is the sign
    // of earlier figures, since no load succeeds without an answer for them.
    m_banner->setMessage(failed ? failure : parts);
}

// Replaces the body as a whole instead of updating its widgets, so nothing but the AI widgets may
// be expected to survive a call. Pointers to other widgets in the body go stale with it.
void WorkflowAnalyticsView::rebuild()
{
    using namespace WorkflowAnalyticsText;
    syncHeader();
    if (m_body) {
        // removeWidget() takes the body out of the layout but leaves it a visible child, hence the
        // hide(). deleteLater() keeps it alive until control is back in the event loop, which
        // leaves time to move the AI widgets out below.
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    // The tiles and the volume chart share this one reading, so "Last run" and the right end of
    // the chart mean the same moment.
    const QDateTime now = m_model->app().clock().now();
    m_body = new QWidget;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // A load that failed with nothing read shows only its banner: zero tiles and empty lists would
    // read as a workflow that never ran.
    if (m_model->state().isFailed() && !m_model->stats()) {
        // Kept, hidden, by the new body: the old one that held them goes.
        m_aiBody->setParent(m_body);
        m_analyze->setParent(m_body);
        m_column->insertWidget(1, m_body);
        return;
    }
    column->addWidget(AnalyticsViewKit::tileGrid(kpis(m_model->stats(), m_model->health(), now)));
    // Only a finished load may say that there were no runs. While the first one is under way the
    // tiles show dashes and this text stays away.
    if (m_model->state().kind == LoadState::Kind::Loaded && !m_model->stats())
        column->addWidget(AnalyticsViewKit::unavailable(ShownText::ours(tr("No Runs in This Period")),
            QStringLiteral("chart.bar.xaxis"), emptyDescription(m_model->workflowName(), m_model->period())));

    m_volume = new StatsChart;
    m_volume->setFixedHeight(180);
    // The order must match the index chosen in the loop below: 0 completed, 1 failed, 2 other. The
    // titles here are translated, so the loop compares the untranslated outcome words instead.
    QList<StatsChart::DaySeries> outcomes { { tr("Completed"), Theme::color(NamedColor::Green), {} },
        { tr("Failed"), Theme::color(NamedColor::Red), {} }, { tr("Other"), Theme::secondaryLabel(), {} } };
    for (const WorkflowAnalyticsDayCount &count : dayCounts(m_model->runs())) {
        const int series = count.outcome == u"Completed" ? 0 : (count.outcome == u"Failed" ? 1 : 2);
        outcomes[series].points.append({ count.day, double(count.count) });
    }
    // The axis covers the whole period up to now, not just the days with runs, so a quiet stretch
    // shows as a gap.
    m_volume->setDayBars(
        outcomes, { now.addSecs(-AnalyticsPeriods::seconds(m_model->period())), now, false }, tr("Runs"));
    auto *duration = new StatsChart;
    duration->setFixedHeight(180);
    QStringList labels;
    QList<double> counts;
    // Both lists grow together, so the label and the count of a bar share an index.
    for (const auto &[label, count] : durationBars(m_model->distribution())) {
        labels.append(label);
        counts.append(count);
    }
    duration->setBars(labels, counts, Theme::accent(), tr("Up to"), tr("Runs"));
    column->addWidget(
        AnalyticsViewKit::adaptiveRow(new SectionCard(ShownText::ours(tr("Run volume")), m_volume),
            new SectionCard(ShownText::ours(tr("Duration distribution")), duration)));
    column->addWidget(new SectionCard(ShownText::ours(tr("Steps")), stepTable()));
    // Without correlations the card is left out altogether; the Steps and Recent runs cards stay
    // even when they are empty.
    if (!m_model->correlation().isEmpty())
        column->addWidget(new SectionCard(ShownText::ours(tr("Where it fails")),
            workflowCorrelations(correlationRows(m_model->correlation()))));
    // Detached from the old body first, so it survives the old body's deletion.
    m_aiBody->setParent(nullptr);
    m_analyze->setParent(nullptr);
    column->addWidget(new SectionCard(ShownText::ours(tr("AI summary")), m_aiBody, m_analyze));
    // A new parent hides a widget until it is shown again.
    m_aiBody->show();
    m_analyze->show();
    QPushButton *showAll = AnalyticsViewKit::linkButton(tr("Show All"));
    connect(showAll, &QPushButton::clicked, m_model, &WorkflowAnalyticsModel::showAll);
    column->addWidget(new SectionCard(ShownText::ours(tr("Recent runs")), runsList(), showAll));
    // The body goes in only once it is complete. The old one has left the layout by now, so index
    // 1 is again the place right after the banner.
    m_column->insertWidget(1, m_body);
}

// Row 0 of the grid holds the headers, row 1 the line and the steps start at row 2, which the
// empty text uses when there are none.
QWidget *WorkflowAnalyticsView::stepTable()
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    const QStringList headers { tr("Step"), tr("Type"), tr("Runs"), tr("Success"), tr("Avg"), tr("p50"),
        tr("p95") };
    for (int i = 0; i < headers.size(); ++i)
        grid->addWidget(
            textLabel(ShownText::ours(headers.at(i)), 0.85, QFont::DemiBold, Theme::secondaryLabel()), 0, i);
    grid->addWidget(separatorLine(), 1, 0, 1, int(headers.size()));
    const QList<WorkflowAnalyticsText::StepRow> rows = WorkflowAnalyticsText::stepRows(m_model->steps());
    // Steps that couldn't be read are named by the banner, not shown as none.
    if (rows.isEmpty() && !m_model->unread().contains(WorkflowAnalyticsModel::tr("Steps")))
        grid->addWidget(
            new EmptyLine(ShownText::ours(tr("No step data in this period."))), 2, 0, 1, int(headers.size()));
    int r = 2;
    for (const auto &row : rows) {
        grid->addWidget(workflowMono(row.step), r, 0);
        auto *type = new QWidget;
        auto *typeRow = new QHBoxLayout(type);
        typeRow->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel;
        // A second fallback: the catalog may name a symbol for which there is no icon here.
        const QString symbol = Icons::has(row.symbol) ? row.symbol : QStringLiteral("square");
        icon->setPixmap(Icons::get(symbol, Theme::secondaryLabel()).pixmap(14, 14));
        typeRow->addWidget(icon);
        // The runner's type of a step the catalog doesn't know: a long one ends in "…".
        typeRow->addWidget(new ElidedLabel(row.type), 1);
        grid->addWidget(type, r, 1);
        grid->addWidget(workflowMono(row.runs), r, 2);
        auto *success = new QWidget;
        auto *successRow = new QHBoxLayout(success);
        successRow->setContentsMargins(0, 0, 0, 0);
        successRow->setSpacing(6);
        auto *bar = new QProgressBar;
        bar->setRange(0, 100);
        // QProgressBar ignores a value outside its range, so a rate of 104 would leave the bar
        // unset without the clamp. The fraction is cut off: 99.9 fills to 99, while the text
        // beside it is made from the rate itself.
        bar->setValue(int(std::clamp(row.success, 0.0, 100.0)));
        bar->setTextVisible(false);
        bar->setFixedSize(60, 6);
        QPalette palette = bar->palette();
        // Highlight is the palette role styles commonly use for the filled part. It is changed on
        // this bar's own palette, so other bars keep theirs.
        palette.setColor(
            QPalette::Highlight, Theme::color(row.successWarns ? NamedColor::Red : NamedColor::Green));
        bar->setPalette(palette);
        successRow->addWidget(bar);
        successRow->addWidget(workflowMono(row.successText));
        grid->addWidget(success, r, 3);
        grid->addWidget(workflowMono(row.avg), r, 4);
        grid->addWidget(workflowMono(row.p50, true), r, 5);
        grid->addWidget(workflowMono(row.p95, true), r, 6);
        ++r;
    }
    // The seven headers fill columns 0 to 6. The empty column 7 takes the spare width and keeps
    // the table packed to the left.
    grid->setColumnStretch(int(headers.size()), 1);
    return box;
}

// Makes each run one flat button with the badge, texts and duration laid out inside it, so the
// whole line can be clicked and reached by keyboard.
QWidget *WorkflowAnalyticsView::runsList()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<WorkflowAnalyticsText::RunRow> rows
        = WorkflowAnalyticsText::runRows(m_model->runs(), m_model->app().clock().now());
    // The title is translated in the model's context, as the entries of unread() are titles from
    // the model; the view's own tr() could give a different word and miss the match. A list that
    // couldn't be read is thus not reported as having no runs.
    if (rows.isEmpty() && !m_model->unread().contains(WorkflowAnalyticsModel::tr("Recent runs")))
        column->addWidget(new EmptyLine(ShownText::ours(tr("No runs."))));
    for (const auto &row : rows) {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("run-") + row.id);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(makeStatusBadge(row.status));
        line->addWidget(workflowMono(row.started));
        line->addStretch(1);
        if (!row.error.isEmpty()) {
            QLabel *error = textLabel(row.error, 0.85, QFont::Normal, Theme::color(NamedColor::Red));
            // The same 300 pixels limit the text further down, so the cut text with its "…" fits
            // the label.
            error->setMaximumWidth(300);
            error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Isolated once cut: the cut may fall inside the error's own embeddings.
            error->setText(elidedShown(error->fontMetrics(), row.error, Qt::ElideRight, 300));
            line->addWidget(error);
        }
        QLabel *duration = workflowMono(row.duration, true);
        // A fixed width lines the durations up from row to row, whatever their length.
        duration->setFixedWidth(70);
        duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(duration);
        // Without this a click on the badge or a text would land on that child. The search covers
        // nested children too and has to come after the last one was added.
        for (QWidget *child : button->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button works out its size from its own text and icon, not from a layout placed in
        // it; with no text it would be too low for the line.
        button->setMinimumHeight(line->sizeHint().height());
        // The id is copied into the handler because the rows are a local list that is gone when
        // the click comes.
        connect(button, &QPushButton::clicked, this, [this, id = row.id] {
            if (m_onOpenRun)
                m_onOpenRun(id);
        });
        column->addWidget(button);
    }
    return box;
}

// Refills the card in place, so an answer appears without rebuilding the charts and tables around
// it.
void WorkflowAnalyticsView::syncAI()
{
    m_analyze->setText(WorkflowAnalyticsText::analyzeLabel(m_model->aiLoading(), m_model->ai().has_value()));
    // Disabled during a request, which matches the model's rule of one at a time.
    m_analyze->setEnabled(!m_model->aiLoading());
    // A layout item doesn't own its widget, so both are deleted. Deleting at once is possible
    // because the analyze button, whose click may have led here, isn't in this column.
    while (QLayoutItem *item = m_aiColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_model->ai()) {
        m_aiColumn->addWidget(AnalyticsViewKit::secondaryText(ShownText::ours(
            tr("A plain-language health summary across your workflows, with the top issue."))));
        return;
    }
    const WorkflowAnalyticsText::AISummary summary = WorkflowAnalyticsText::aiSummary(m_model->ai());
    // The three parts are tested one by one, so an answer holding a reason and a top issue shows
    // both, in this fixed order.
    if (summary.reason)
        m_aiColumn->addWidget(AnalyticsViewKit::secondaryText(summary.reason->wrapped()));
    if (summary.summary) {
        QLabel *text = textLabel(summary.summary->wrapped());
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_aiColumn->addWidget(text);
    }
    if (summary.topIssue) {
        auto *issue = new QWidget;
        auto *row = new QHBoxLayout(issue);
        row->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel;
        icon->setPixmap(
            Icons::get(QStringLiteral("exclamationmark.triangle"), Theme::color(NamedColor::Orange))
                .pixmap(14, 14));
        row->addWidget(icon);
        QLabel *text
            = textLabel(summary.topIssue->wrapped(), 1.0, QFont::Normal, Theme::color(NamedColor::Orange));
        text->setWordWrap(true);
        // The stretch gives the text all the width beside the icon, so it wraps there.
        row->addWidget(text, 1);
        m_aiColumn->addWidget(issue);
    }
}

} // namespace Pelorin

#include "moc_WorkflowAnalyticsView.cpp"
