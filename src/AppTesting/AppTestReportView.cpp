/*
 * Shows one run's report as a page with three stacked bodies: a spinner, a failure view and a list
 * of cards built on demand. make() ties model and view together, and showEvent() starts the load.
 * The model's changed() leads to rebuildReport(), which works out the rows and gives Rows an
 * insertion or a data change where that is enough, a reset otherwise; makeRow() and updateRow()
 * then build or refresh the widgets. Load and action errors go through sync(), coverage through
 * syncCoverage(). m_shownRun, m_shownResults and m_failures belong together, and only
 * rebuildReport() sets them.
 */
#include "AppTesting/AppTestReportView.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestCoverageView.h"
#include "AppTesting/AppTestReportModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingDisplay.h"
#include "TestingKit/TestingFiles.h"
#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LazyRowList.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QAbstractListModel>
#include <QFontDatabase>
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
    // The cast below is unchecked and needs SectionCard to keep a QVBoxLayout as its layout.
    HalfCard(const ShownText &title, QWidget *content)
        : SectionCard(title, content)
    {
        // Beside a taller card: the title and rows stay at the top, the room left goes below.
        static_cast<QVBoxLayout *>(layout())->addStretch(1);
    }
    // With the same width hint on both cards, the content of neither decides how the row is split;
    // only the height is the card's own.
    QSize sizeHint() const override { return { 2000, SectionCard::sizeHint().height() }; }
};

// A maxLines of 0 means no limit. For 1 nothing is done here, because the callers have already
// chosen a label that elides.
QLabel *plainStyled(QLabel *label, bool secondary, int maxLines)
{
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    // The cap comes from the label's font at this moment: with a line spacing of 15, four lines
    // give 62 pixels. A larger font set later would need a new cap.
    if (maxLines > 1)
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines + 2);
    return label;
}

// Names, errors and explanations from the runner: one line ends in an ellipsis, more lines show
// the beginning of a long text; either way the tooltip and a copy have more.
QLabel *plain(const ShownText &text, bool secondary = false, int maxLines = 0)
{
    return plainStyled(
        maxLines == 1 ? static_cast<QLabel *>(new ElidedLabel(text)) : new OutsideTextLabel(text), secondary,
        maxLines);
}

QLabel *plain(const Outside &text, bool secondary = false, int maxLines = 0)
{
    if (maxLines != 1) // the kit's label bounds what it shows and keeps the whole text for Copy
        return plainStyled(new OutsideTextLabel(text), secondary, maxLines);
    // The other overload gets only a bounded text, so the tooltip is set afterwards from the full
    // original.
    QLabel *label = plain(text.shown(OutsideText::shownLimit, 1), secondary, 1);
    label->setToolTip(text.toolTip());
    return label;
}

// The layout comes back through the reference parameter and belongs to the returned widget. It has
// no margins, as the card around it brings its own spacing.
QWidget *column(int spacing, QVBoxLayout *&layout)
{
    auto *widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// Returns a function instead of a color, so the theme is asked at each call and a tile can pick up
// a changed theme.
std::function<QColor()> reportTint(NamedColor color)
{
    return [color] { return Theme::color(color); };
}

QWidget *tiles(const AppTestRun &run, const QDateTime &now)
{
    auto *box = new QWidget;
    auto *grid = new TileGridLayout(140, 12, box);
    const QString grade = AppTestReportModel::grade(run);
    // Grade and pass rate share this tint, since the grade is derived from the pass rate.
    const NamedColor gradeTint = TestingGrade::color(grade);
    // The duration the run reports wins; without one it is worked out against now. The tile gets
    // finished text, so the figure stands still until the tile is built again.
    const double duration = run.durationMs.value_or(run.effectiveDurationMs(now));
    grid->addWidget(new StatTile({ ShownText::ours(QObject::tr("Health grade")), ShownText::ours(grade),
        ShownText::ours(QStringLiteral("A \u2265 90% \u00B7 F < 60%")), {},
        QStringLiteral("heart.text.square"), reportTint(gradeTint) }));
    grid->addWidget(new StatTile(
        { ShownText::ours(QObject::tr("Pass rate")), ShownText::ours(Fmt::percent(run.passRate())),
            std::nullopt, {}, QStringLiteral("checkmark.seal"), reportTint(gradeTint) }));
    grid->addWidget(new StatTile({ ShownText::ours(QObject::tr("Passed")),
        ShownText::ours(AppTestRecords::countText(run.scenariosPassed)), std::nullopt, {},
        QStringLiteral("checkmark.circle"), reportTint(NamedColor::Green) }));
    grid->addWidget(new StatTile({ ShownText::ours(QObject::tr("Failed")),
        ShownText::ours(AppTestRecords::countText(run.scenariosFailed)), std::nullopt, {},
        QStringLiteral("xmark.circle"), reportTint(NamedColor::Red) }));
    grid->addWidget(
        new StatTile({ ShownText::ours(QObject::tr("Duration")), ShownText::ours(Fmt::duration(duration)),
            run.environment.wrapped(), {}, QStringLiteral("timer"), reportTint(NamedColor::Accent) }));
    return box;
}

QWidget *priorityContent(const AppTestRun &run, const QList<AppTestResult> &results)
{
    const QList<AppTestReportModel::PriorityRow> rows = AppTestReportModel::priorityBreakdown(run, results);
    // Empty also when results exist but none has one of the known priorities.
    if (rows.isEmpty())
        return new EmptyLine(ShownText::ours(QObject::tr("No results to break down.")));
    QVBoxLayout *layout;
    QWidget *box = column(8, layout);
    for (const AppTestReportModel::PriorityRow &row : rows) {
        auto *line = new QHBoxLayout;
        auto *badge = new QWidget;
        // Each line is a layout of its own, so the fixed widths of badge and count are what line
        // the bars up from row to row.
        badge->setFixedWidth(70);
        auto *badgeLayout = new QHBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        badgeLayout->addWidget(makeSeverityBadge(Outside(row.priority)));
        badgeLayout->addStretch(1);
        auto *bar = new QProgressBar;
        // A QProgressBar with the range 0 to 0 turns into a busy indicator, so the upper end is
        // kept at 1 or more. A row of 3 passed out of 4 fills three quarters.
        bar->setRange(0, int(std::max<qint64>(row.total, 1)));
        bar->setValue(int(row.passed));
        bar->setTextVisible(false);
        bar->setMaximumHeight(8);
        QPalette palette = bar->palette();
        // Green needs every result of the row to have passed; one failure in a hundred already
        // gives orange. The color is read once, when the row is built.
        palette.setColor(QPalette::Highlight,
            Theme::color(row.passed == row.total ? NamedColor::Green : NamedColor::Orange));
        bar->setPalette(palette);
        auto *count = plain(ShownText::ours(QStringLiteral("%1/%2").arg(row.passed).arg(row.total)));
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

// One line ending in an ellipsis when short of room, whole in its tooltip.
QLabel *oneLine(const ShownText &text)
{
    auto *label = new ElidedLabel(text);
    // QLabel guesses the format by default, and a branch name or address that looks like markup
    // would be rendered as such.
    label->setTextFormat(Qt::PlainText);
    label->setToolTip(OutsideText::toolTip(text));
    return label;
}

QWidget *runContent(const AppTestRun &run)
{
    auto *box = new QWidget;
    auto *form = new QGridLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(12);
    // add() moves this on once label and value are both placed, so an optional field that is left
    // out leaves no gap in the grid.
    int row = 0;
    // The values span their column, placed at its top only: a value aligned left as well is laid
    // out at its own width hint, and a wrapping one then shows a sliver of its lines.
    const auto add = [&](const ShownText &label, QWidget *value, Qt::Alignment align = Qt::AlignTop) {
        // One line: a wrapping label would give up its width to the value and show a sliver.
        form->addWidget(plain(label, true, 1), row, 0, Qt::AlignLeft | Qt::AlignTop);
        form->addWidget(value, row++, 1, align);
    };
    // Aligned left, unlike the other values, so that the badge keeps its own width and isn't
    // stretched over the column.
    add(ShownText::ours(QObject::tr("Status")), makeStatusBadge(run.status), Qt::AlignLeft | Qt::AlignTop);
    add(ShownText::ours(QObject::tr("Started")),
        oneLine(ShownText::ours(run.startedAt
                ? QLocale().toString(run.startedAt->toLocalTime(), QLocale::ShortFormat)
                : QStringLiteral("\u2014"))));
    add(ShownText::ours(QObject::tr("Environment")),
        oneLine(run.environmentUrl.shown(OutsideText::shownLimit, 1)));
    if (run.branch)
        add(ShownText::ours(QObject::tr("Branch")), oneLine(run.branch->shown()));
    // Cut to the first ten characters before it reaches oneLine(), so the tooltip shows the short
    // form too.
    if (run.commitSha)
        add(ShownText::ours(QObject::tr("Commit")), oneLine(Outside(run.commitSha->wire().left(10)).row()));
    if (run.prNumber)
        add(ShownText::ours(QObject::tr("Pull request")),
            oneLine(ShownText::ours(QStringLiteral("#%1").arg(*run.prNumber))));
    if (run.notes && !run.notes->isEmpty())
        add(ShownText::ours(QObject::tr("Notes")), plain(*run.notes, false, 4));
    // Spare width goes to the values; the labels keep only what they need.
    form->setColumnStretch(1, 1);
    return box;
}

QWidget *allPassed()
{
    auto *card = new CardFrame(14);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    auto *mark = new QLabel;
    mark->setPixmap(
        Icons::get(QStringLiteral("checkmark.seal.fill"), Theme::color(NamedColor::Green)).pixmap(16, 16));
    layout->addWidget(mark);
    layout->addWidget(plain(ShownText::ours(QObject::tr("Every scenario passed."))), 1);
    // The card brings its own vertical layout, and the row is added to it because a widget can't
    // take a second one. The cast relies on that layout's type, as failureRow() does.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(layout);
    return card;
}

// One failing result: its status, name and viewport over the error and the explanation.
QWidget *failureRow(const AppTestResult &failure)
{
    auto *card = new CardFrame(12);
    auto *entry = static_cast<QVBoxLayout *>(card->layout());
    entry->setSpacing(3);
    auto *head = new QHBoxLayout;
    head->addWidget(makeStatusBadge(failure.status));
    auto *name = plain(failure.scenarioName, false, 1);
    // A changed copy of the label's own font, so family and size stay as the label had them.
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    head->addWidget(name);
    if (failure.viewport)
        head->addWidget(plain(*failure.viewport, true, 1));
    // Takes the width left over, so name and viewport stay next to the badge.
    head->addStretch(1);
    entry->addLayout(head);
    // Error and explanation are independent of each other; a result with neither shows its head
    // line alone.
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
    return card;
}

QLabel *headline(const ShownText &text)
{
    QLabel *label = plain(text);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

// The report's rows, top to bottom: what the column shows, each built only near the screen.
class AppTestReportView::Rows : public QAbstractListModel
{
public:
    enum class Kind { Tiles, Trend, Pair, FailuresTitle, Failure, AllPassed, Coverage, Analysis };
    struct Row
    {
        Kind kind;
        // A position in the view's m_failures, not in the results. It stays 0 for the other kinds.
        int index = 0; // of a failure
        // Compares kind and position, never content. Two equal row lists can stand for different
        // runs, so changed content has to be announced by changed() or a reset.
        friend bool operator==(const Row &, const Row &) = default;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    // The widgets take their content from the view and its model, so there is nothing to give out
    // by role.
    QVariant data(const QModelIndex &, int) const override { return {}; }
    // The reference is good only until the next setRows().
    const Row &at(int row) const { return m_rows[row]; }
    const QList<Row> &rows() const { return m_rows; }
    // Pass keep only when run and results are the same as before, since rows that compare equal
    // are then left as they are built.
    void setRows(QList<Row> rows, bool keep)
    {
        // The trend arriving for the run shown: one row more, the others kept as built.
        if (keep && rows.size() == m_rows.size() + 1) {
            // Finds the first row that differs. From Tiles, Pair to Tiles, Trend, Pair it stops at
            // 1; the old rows from 1 on then match the new ones from 2 on, and one row is inserted
            // at 1. A row added at the end stops at the old size, where nothing is left to
            // compare.
            qsizetype at = 0;
            while (at < m_rows.size() && m_rows[at] == rows[at])
                ++at;
            if (std::equal(m_rows.cbegin() + at, m_rows.cend(), rows.cbegin() + at + 1)) {
                // Qt needs the list swapped between the begin and end calls, so that views count
                // the old rows before and the new ones after.
                beginInsertRows({}, int(at), int(at));
                m_rows = std::move(rows);
                endInsertRows();
                return;
            }
        }
        // Everything else ends here, including a trend that goes away, which makes the list one
        // row shorter.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Does nothing when no row of that kind is there, so it can be called before a report is
    // loaded.
    void changed(Kind kind)
    {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row].kind == kind)
                Q_EMIT dataChanged(index(row), index(row));
        }
    }

private:
    QList<Row> m_rows;
};

AppTestReportView *AppTestReportView::make(
    AppModel &app, const QString &runId, const std::optional<Outside> &title, NavPath &path)
{
    // The save function has to exist before the view it uses as its window. It shares this holder,
    // which is filled in once the view is made, and the QPointer turns null when the view is
    // destroyed.
    auto host = std::make_shared<QPointer<QWidget>>();
    AppTestFiles files;
    files.save = [host](const QByteArray &data, const QString &name) {
        return TestingDownload::save(host->data(), data, name);
    };
    files.copyText = TestingDownload::copyText;
    auto *model = new AppTestReportModel(
        { app.supervisor(), app.auth() }, app.clock(), runId, title, std::move(files));
    auto *view = new AppTestReportView(model, path);
    // The model is made first, without a parent, and from here on it is deleted with the view.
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
    , m_failure(new EmptyState(
          QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load report"))))
    , m_banner(new ErrorBanner(QStringLiteral("AppTesting/AppTestReportView.cpp")))
    , m_rows(new Rows(this))
    , m_list(new LazyRowList)
{
    m_refresh->setLive(false);
    connect(m_refresh, &RefreshButton::clicked, this, [this] { m_model->refresh(); });
    m_export->setText(tr("Export"));
    m_export->setIcon(Icons::get(QStringLiteral("square.and.arrow.up")));
    m_export->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own: a click opens the menu.
    m_export->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_export);
    // The Markdown export and the share token are coroutines and run on after the click, hence
    // detach(); the CSV export is an ordinary call.
    menu->addAction(tr("Markdown\u2026"), this, [this] { detach(m_model->exportMarkdown()); });
    menu->addAction(tr("CSV\u2026"), this, [this] { m_model->exportCSV(); });
    menu->addSeparator();
    menu->addAction(tr("Copy Share Token"), this, [this] { detach(m_model->share()); });
    m_export->setMenu(menu);

    m_frame = new PageFrame(ShownText::ours(tr("Report")), { m_refresh, m_export });
    m_frame->setSubtitle(m_model->subtitle());
    m_frame->setBackVisible(true);
    // The path is captured by reference, so it must live at least as long as this view.
    connect(m_frame, &PageFrame::backRequested, this, [&path] { path.pop(); });

    // Spinner, failure view, report.
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    m_failure->setAction(ShownText::ours(tr("Try Again")), [this] { m_model->refresh(); });

    auto *reportPage = new QWidget;
    auto *reportColumn = new QVBoxLayout(reportPage);
    reportColumn->setContentsMargins(0, 0, 0, 0);
    reportColumn->setSpacing(0);
    // This banner is for failed exports and shares and repeats just that action. The one made
    // below is for failed loads and reloads the report.
    m_banner->setRetry([this] { m_model->retryAction(); });
    auto *bannerBox = new QWidget;
    auto *bannerLayout = new QVBoxLayout(bannerBox);
    bannerLayout->setContentsMargins(20, 12, 20, 0);
    bannerLayout->addWidget(m_banner);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("AppTesting/AppTestReportView.cpp"), [this] { m_model->refresh(); });
    bannerLayout->addWidget(m_loadError);
    m_bannerBox = bannerBox;
    reportColumn->addWidget(bannerBox);
    m_list->setFollowsEnd(false);
    m_list->setContentMargins(20);
    m_list->setSpacing(12);
    m_list->setMaximumContentWidth(1100);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setBackgroundRole(QPalette::Window); // the page's, so the cards stand out
    m_list->setModel(
        m_rows, [this](int row, QWidget *parent) { return makeRow(row, parent); },
        [this](QWidget *widget, int row) { return updateRow(widget, row); });
    reportColumn->addWidget(m_list, 1);

    // sync() picks pages by number, so the order is fixed: 0 spinner, 1 failure, 2 report.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(reportPage);
    m_frame->setBody(m_stack);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    // Needs no variable, as its parent, this view, deletes it.
    new TestingToast(m_model->toast(), this);

    // Connected after the widgets are built, because the slots use the stack, the banners and the
    // list without checking them.
    connect(m_model, &AppTestReportModel::changed, this, &AppTestReportView::rebuildReport);
    connect(m_model, &AppTestReportModel::loadStateChanged, this, &AppTestReportView::sync);
    connect(m_model, &AppTestReportModel::coverageChanged, this, &AppTestReportView::syncCoverage);
    connect(m_model, &AppTestReportModel::actionErrorChanged, this, &AppTestReportView::sync);
    // No signal has come yet, so the first state is applied by hand: the spinner page, no banners,
    // and Export disabled.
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
    // Export needs the run. When only the results could be read the failures show, but the whole
    // menu stays disabled.
    m_export->setEnabled(bool(m_model->run()));
    m_failure->setMessage(state.message);
    // Results read show, and a failed run above them is said in the banner.
    const bool shown = m_model->run() || m_model->resultsRead();
    // Once anything has been read the report stays up, even while a reload runs or fails. The
    // failure page is for a failed load with nothing to show, and the spinner covers the rest,
    // including the time before the first load.
    m_stack->setCurrentIndex(shown ? 2 : state.isFailed() ? 1 : 0);
    m_banner->setVisible(bool(m_model->actionError()));
    m_banner->setMessage(m_model->actionError().value_or(ShownText()));
    m_loadError->showReload(state, shown);
    // Must follow showReload(), which settles whether that banner shows. isHidden() asks about the
    // banner itself, while isVisible() is also false when the box around it is hidden, and the box
    // could then never come back.
    m_bannerBox->setVisible(m_model->actionError() || !m_loadError->isHidden());
}

void AppTestReportView::syncCoverage()
{
    m_rows->changed(Rows::Kind::Coverage);
}

void AppTestReportView::rebuildReport()
{
    sync();
    QList<Rows::Row> rows;
    // The trend arriving leaves the results as they were shown: no second pass over thousands.
    const bool sameResults = m_model->results().isSharedWith(m_shownResults);
    // The same run and results (the trend arriving): only the trend's row changes.
    const bool same = m_model->run() == m_shownRun && (sameResults || m_model->results() == m_shownResults);
    // Recomputed only for a new list. The comparisons above have to come before the next two
    // assignments, which overwrite what they compare with.
    if (!sameResults)
        m_failures = m_model->failureIndexes();
    // QList shares its data, so this copies no results, and as long as the model keeps the same
    // list the next call sees it as shared.
    m_shownResults = m_model->results();
    m_shownRun = m_model->run();
    if (const std::optional<AppTestRun> &run = m_model->run()) {
        rows.append({ Rows::Kind::Tiles });
        // A line needs two points, so a single run shows no trend card.
        if (m_model->sparkline().size() >= 2)
            rows.append({ Rows::Kind::Trend });
        rows.append({ Rows::Kind::Pair });
        // Results never read are no "all passed": the banner names them.
        if (m_model->resultsRead()) {
            rows.append({ Rows::Kind::FailuresTitle });
            // The row holds the place in m_failures: with failures at results 2 and 5, row index 1
            // leads makeRow() to result 5.
            for (int i = 0; i < m_failures.size(); ++i)
                rows.append({ Rows::Kind::Failure, i });
            if (m_failures.isEmpty())
                rows.append({ Rows::Kind::AllPassed });
        }
        rows.append({ Rows::Kind::Coverage });
        if (run->repoAnalysis && !run->repoAnalysis->isEmpty())
            rows.append({ Rows::Kind::Analysis });
    } else if (m_model->resultsRead()) {
        // The run couldn't be read: its results' failures, as they stand.
        rows.append({ Rows::Kind::FailuresTitle });
        for (int i = 0; i < m_failures.size(); ++i)
            rows.append({ Rows::Kind::Failure, i });
    }
    // Neither the run nor the row list changed, so only the trend's values can be new. The other
    // cards stay as built.
    if (same && rows == m_rows->rows()) {
        m_rows->changed(Rows::Kind::Trend);
        return;
    }
    // With a different run this ends in a reset even if the rows look the same, because their
    // content isn't part of the comparison.
    m_rows->setRows(std::move(rows), same);
}

QWidget *AppTestReportView::makeRow(int row, QWidget *parent)
{
    QWidget *widget = nullptr;
    const Rows::Row &at = m_rows->at(row);
    // Only the failures' rows show without a run.
    static const AppTestRun none;
    // Both sides are const objects that outlive the call, so this binds a reference and copies no
    // run.
    const AppTestRun &run = m_model->run() ? *m_model->run() : none;
    switch (at.kind) {
    case Rows::Kind::Tiles:
        widget = tiles(run, QDateTime::currentDateTimeUtc());
        break;
    case Rows::Kind::Trend:
        // The title counts the points that could be read: twelve of them give "last 12 runs". It
        // is fixed when the card is built, which is why a new trend has to announce its row.
        widget = new SectionCard(
            ShownText::ours(tr("Pass-rate trend (last %1 runs)").arg(m_model->sparkline().size())),
            new TestingSparkline(m_model->sparkline(), 60, Theme::accent()));
        break;
    case Rows::Kind::Pair: {
        widget = new QWidget;
        auto *pair = new AdaptiveRowLayout(760, 16, widget);
        // Unread results get a text of their own; priorityContent() would say that there is
        // nothing to break down.
        pair->addWidget(new HalfCard(ShownText::ours(tr("By priority")),
            m_model->resultsRead() ? priorityContent(run, m_model->results())
                                   : plain(ShownText::ours(tr("Couldn't load the results.")), false, 30)));
        pair->addWidget(new HalfCard(ShownText::ours(tr("Run")), runContent(run)));
        break;
    }
    case Rows::Kind::FailuresTitle:
        widget = headline(ShownText::ours(tr("Failures (%1)").arg(m_failures.size())));
        break;
    case Rows::Kind::Failure:
        // Taken from m_shownResults, the list the indexes were made for. The model replaces its
        // results and signals its load state before changed(), so for a moment its list and
        // m_failures may not match.
        widget = failureRow(m_shownResults.at(m_failures.at(at.index)));
        break;
    case Rows::Kind::AllPassed:
        widget = allPassed();
        break;
    case Rows::Kind::Coverage: {
        auto *coverage = new AppTestCoverageView;
        // The choice is kept in the view because this widget can be built anew. It is restored
        // before the connection is made, so restoring it isn't taken for a new choice.
        coverage->setFilterIndex(m_coverageFilter);
        connect(coverage, &AppTestCoverageView::filterChanged, this,
            [this](int index) { m_coverageFilter = index; });
        auto *analyze = new QPushButton(tr("Analyze"));
        // updateRow() finds the button by this name, so the two must stay the same.
        analyze->setObjectName(QStringLiteral("analyze"));
        // The project is read at the click, so the request is for the run shown then and not for
        // the one present when the card was built.
        connect(analyze, &QPushButton::clicked, this, [this] {
            if (m_model->run())
                detach(m_model->loadCoverage(m_model->run()->projectId.wire()));
        });
        widget = new SectionCard(ShownText::ours(tr("Route coverage")), coverage, analyze);
        // Fills the new card the same way as a later update. It comes after the card is put
        // together, because updateRow() looks for both widgets inside it.
        updateRow(widget, row);
        break;
    }
    case Rows::Kind::Analysis: {
        auto *text = plain(run.repoAnalysis.value_or(Outside()), false, 30);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        widget = new SectionCard(ShownText::ours(tr("Repository analysis")), text);
        break;
    }
    }
    // The cases build without a parent and get it here. A new Kind needs a case of its own, or
    // this would be called on a null pointer.
    widget->setParent(parent);
    return widget;
}

// Refreshes the coverage card in place, which keeps its filter and position; false means that
// nothing was updated.
bool AppTestReportView::updateRow(QWidget *widget, int row)
{
    if (m_rows->at(row).kind != Rows::Kind::Coverage)
        return false;
    // Both lookups are used without a check, so the widget must be the card makeRow() built for
    // this kind.
    auto *coverage = widget->findChild<AppTestCoverageView *>();
    auto *analyze = widget->findChild<QPushButton *>(QStringLiteral("analyze"));
    coverage->setCoverage(m_model->coverage(), m_model->coverageState());
    // The button goes once there is coverage. While a request runs it is disabled, and after a
    // failure without coverage it can be pressed again.
    analyze->setVisible(!m_model->coverage());
    analyze->setEnabled(m_model->coverageState().kind != LoadState::Kind::Loading);
    return true;
}

} // namespace Pelorin
