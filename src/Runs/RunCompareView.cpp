/*
 * Shows a run comparison as a stack of three pages: content, failure and spinner. The constructor
 * builds the fixed frame once; sync() then picks the page and refills the cards, chart and grid
 * from the model whenever it reports a change or the colour scheme changes. The three rebuild
 * methods throw the old content away or replace it, and expect at least one run, which sync()
 * checks first. The toggle only writes to the model, and the new rows come back through changed(),
 * so the view holds no copy of the data.
 */
#include "Runs/RunCompareView.h"

#include "Charts/ChartPalette.h"
#include "Charts/GroupedBarChart.h"
#include "PelorinKit/Fmt.h"
#include "Runs/RunCompareModel.h"
#include "Runs/RunsPanels.h"
#include "Runs/RunsTableModel.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace Pelorin {

using namespace Layouting;

namespace {

// The comparison names the colour first.
QLabel *compareLabel(
    const ShownText &text, const QColor &color, double scale = 1.0, QFont::Weight weight = QFont::Normal)
{
    return textLabel(text, scale, weight, color);
}

// Limits a wrapped label to a number of text lines by its height, with 2 pixels to spare: at a
// line spacing of 15, three lines give 47 pixels. The font is measured here once, so it has to be
// set before this call.
QLabel *compareLines(QLabel *label, int lines)
{
    label->setWordWrap(true);
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines + 2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget *compareIconText(const QString &symbol, const ShownText &text)
{
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 14, Theme::secondaryLabel(), icon->devicePixelRatioF()));
    QLabel *label = compareLabel(text, QColor(), 12.0 / 13.0);
    return Row { icon, label, spacing(4) }.emerge();
}

// The steps grid: a grid whose marked rows are drawn on an orange band.
class CompareStepsGrid : public QWidget
{
public:
    QGridLayout *grid = new QGridLayout(this);
    // Row numbers of the grid layout, not step indexes; rebuildGrid() fills them in.
    QList<int> bandRows;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (const int row : std::as_const(bandRows)) {
            // The cell of column 0 gives the top and height of the row, and the band then runs
            // over the full width. It reaches 2 pixels above and below; with the grid's spacing of
            // 6, two marked rows in a row keep 2 pixels between their bands. A row outside the
            // grid gives an invalid rectangle and is passed over.
            const QRect cell = grid->cellRect(row, 0);
            if (cell.isValid())
                p.fillRect(QRect(0, cell.top() - 2, width(), cell.height() + 4),
                    Theme::withAlpha(Theme::color(NamedColor::Orange), 0.05));
        }
    }
};

} // namespace

// The widgets start without a parent and get one when they are put into the layouts, the scroll
// area or the stack below. The subtitle is set only here, as the model's list of run ids stays the
// same for its lifetime.
RunCompareView::RunCompareView(RunCompareModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_subtitle(compareLabel(model.subtitle(), Theme::secondaryLabel()))
    , m_toggle(new QToolButton)
    , m_body(new QStackedWidget)
    , m_content(new QWidget)
    , m_failure(new EmptyState(EmptyState::failureSymbol(), ShownText::ours(tr("Couldn't compare runs"))))
    , m_unreadLine(compareLabel(ShownText(), Theme::color(NamedColor::Orange)))
    , m_summary(new QWidget)
    , m_chart(new GroupedBarChart)
    , m_grid(new CompareStepsGrid)
{
    m_toggle->setText(tr("Only Differences"));
    m_toggle->setIcon(Icons::get(QStringLiteral("line.3.horizontal.decrease")));
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolTip(tr("Show only steps whose outcome differs between runs"));
    // toggled also fires when sync() changes the check mark from code; the model then finds the
    // value unchanged and stays quiet.
    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) { m_model.setOnlyDifferences(on); });

    m_chart->setFixedHeight(200);
    m_unreadLine->setWordWrap(true);
    m_unreadLine->hide();
    Column {
        m_unreadLine,
        m_summary,
        new SectionCard(ShownText::ours(tr("Step durations")), m_chart),
        new SectionCard(ShownText::ours(tr("Steps")), m_grid),
        Stretch(),
        spacing(16),
        margins(16),
    }
        .attachTo(m_content);
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    // The failure kit's view: what an ended session refused is read again when the account is back.
    m_failure->setAction(ShownText::ours(tr("Try Again")), [this] { m_model.reload(); });

    auto *busy = new QWidget;
    Column { Stretch(), align(new BusyIndicator(32), Qt::AlignCenter), Stretch() }.attachTo(busy);

    // The order of these three calls fixes the page numbers that sync() and showsContent() use: 0
    // content, 1 failure, 2 spinner.
    m_body->addWidget(scroll);
    m_body->addWidget(m_failure);
    m_body->addWidget(busy);
    Column { Row { m_subtitle, Stretch(), m_toggle, margins(16, 4, 12, 4) }, m_body }.attachTo(this);
    // Item 1 of the column is the stack, which takes the height left over by the header row. The
    // cast relies on Column attaching a box layout.
    static_cast<QBoxLayout *>(layout())->setStretch(1, 1);

    connect(&model, &RunCompareModel::changed, this, &RunCompareView::sync);
    // The content is drawn in the scheme's colours: a new scheme builds it again.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &RunCompareView::sync);
    // The model may have been loaded before the view was made, so its present state is shown
    // without waiting for a signal.
    sync();
}

// True as soon as the runs are known, even while their steps are still being read.
bool RunCompareView::showsContent() const
{
    return m_body->currentIndex() == 0;
}

void RunCompareView::sync()
{
    m_toggle->setChecked(m_model.onlyDifferences());
    m_unreadLine->setText(m_model.unread());
    m_unreadLine->setHidden(m_model.unread().isEmpty());
    // Runs are tested before the state, so a reload keeps the content up instead of going back to
    // the spinner. The failure page needs both a failed state and no runs.
    if (!m_model.runs().isEmpty()) {
        m_body->setCurrentIndex(0);
        rebuildSummary();
        rebuildChart();
        rebuildGrid();
    } else if (m_model.state().isFailed()) {
        m_failure->setMessage(m_model.state().message);
        m_body->setCurrentIndex(1);
    } else {
        m_body->setCurrentIndex(2);
    }
}

void RunCompareView::rebuildSummary()
{
    // A widget holds one layout, so the old one has to go before the new one is made. Deleting a
    // layout leaves its widgets alive, which is why the cards are deleted separately; what is
    // inside a card goes with it. On the first call there is no layout, and deleting null does
    // nothing.
    delete m_summary->layout();
    qDeleteAll(m_summary->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    auto *row = new QHBoxLayout(m_summary);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // One instant serves all cards, so the durations of runs still going and their differences to
    // the first run fit together.
    const QDateTime now = m_model.now();
    const QList<WorkflowRun> &runs = m_model.runs();
    // constFirst() needs a list that is not empty; sync() calls this only then.
    const double baseline = RunCompareModel::runDurationMs(runs.constFirst(), now);
    for (int i = 0; i < runs.size(); ++i) {
        const WorkflowRun &run = runs.at(i);
        auto *card = new CardFrame(14);
        // Relies on CardFrame coming with a vertical layout of its own.
        auto *lines = static_cast<QVBoxLayout *>(card->layout());
        lines->setSpacing(6);
        // The chart takes its colours by the same position, so the dot on a card matches the bars
        // of its run.
        const QColor color = ChartPalette::color(i);
        auto *dot = new StatusDot([color] { return color; }, 9);
        lines->addWidget(Row { dot,
            compareLabel(ShownText::ours(RunCompareModel::runLabel(i)), Theme::secondaryLabel(), 0.85,
                QFont::DemiBold),
            Stretch(), makeStatusBadge(run.status), spacing(6) }
                             .emerge());
        QLabel *name = compareLabel(
            run.workflowName.shown(OutsideText::shownLimit, 1), QColor(), 1.0, QFont::DemiBold);
        // An explicit minimum replaces the one the label derives from its text, so a long name
        // cannot force the card wide.
        name->setMinimumWidth(40);
        lines->addWidget(name);
        lines->addWidget(
            compareLabel(ShownText::ours(RunsTableModel::startedText(run)), Theme::secondaryLabel(), 0.85));
        const double duration = RunCompareModel::runDurationMs(run, now);
        lines->addWidget(Row {
            compareIconText(QStringLiteral("timer"), ShownText::ours(Fmt::duration(duration))), Stretch(),
            compareIconText(QStringLiteral("list.number"), ShownText::ours(run.progressLabel())) }
                             .emerge());
        // The first run is the baseline and has no difference line. With a baseline of 12000 ms, a
        // run of 14500 ms shows +2500 ms in orange; a faster or equally fast one is green.
        if (i >= 1) {
            const double delta = duration - baseline;
            QLabel *deltaLabel = compareLabel(ShownText::ours(RunCompareModel::deltaText(delta)),
                Theme::color(delta > 0 ? NamedColor::Orange : NamedColor::Green), 0.85);
            deltaLabel->setObjectName(QStringLiteral("delta"));
            lines->addWidget(deltaLabel);
        }
        if (run.error)
            lines->addWidget(
                compareLines(compareLabel(run.error->wrapped(), Theme::color(NamedColor::Red), 0.85), 3));
        QLabel *id = compareLabel(run.id.shown(OutsideText::shownLimit, 1), Theme::tertiaryLabel(), 0.8);
        id->setMinimumWidth(40);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's fixed font brings its own size; this puts back the scaled size of the
        // label.
        mono.setPointSizeF(id->font().pointSizeF());
        id->setFont(mono);
        id->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(id);
        // Takes up the spare height below, so the lines of a card with no error or difference line
        // stay at the top beside taller cards.
        lines->addStretch(1);
        row->addWidget(card, 1);
    }
}

// Reads stepDiff() and not visibleSteps(), so the chart keeps its steps while the grid is
// filtered.
void RunCompareView::rebuildChart()
{
    QStringList categories;
    // Step indexes may have gaps, so each is mapped to its column: indexes 0, 2 and 5 go to
    // columns 0, 1 and 2 under the labels 1, 3 and 6.
    QMap<qint64, int> column;
    for (const RunCompareStepRow &row : m_model.stepDiff()) {
        column.insert(row.id, int(categories.size()));
        categories.append(QString::number(row.id + 1));
    }
    QList<GroupedBarChart::Series> series;
    const QList<WorkflowRun> &runs = m_model.runs();
    for (int i = 0; i < runs.size(); ++i) {
        GroupedBarChart::Series one { RunCompareModel::runLabel(i), ChartPalette::color(i), {} };
        // Every series gets one place per category, so a value can be set by column; places
        // without a point keep their default.
        one.values.resize(categories.size());
        series.append(one);
    }
    for (const RunCompareDurationPoint &point : m_model.durationPoints()) {
        // Undoes runLabel(): "Run 2" without its first four characters is 2, hence series 1. A
        // change to that label's wording has to be made here too.
        const int run = point.run.mid(4).toInt() - 1;
        // The step text counts from 1 and the column map from 0; a step that is not in the map
        // gives -1 and is skipped below.
        const int at = column.value(point.step.toLongLong() - 1, -1);
        if (run >= 0 && run < series.size() && at >= 0)
            series[run].values[at] = point.seconds;
    }
    m_chart->setData(categories, series, tr("Seconds"));
}

void RunCompareView::rebuildGrid()
{
    // The constructor creates m_grid as this class; the header knows it as a plain QWidget because
    // the class is local here.
    auto *steps = static_cast<CompareStepsGrid *>(m_grid);
    QGridLayout *grid = steps->grid;
    // takeAt() only hands the item over, so both the widget and the item are deleted here, the
    // widget first because the item is needed to reach it.
    while (QLayoutItem *item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Left in place, the old numbers would draw bands behind whichever steps now stand in those
    // rows.
    steps->bandRows.clear();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    const QList<WorkflowRun> &runs = m_model.runs();
    grid->addWidget(
        compareLabel(ShownText::ours(tr("Step")), Theme::secondaryLabel(), 0.85, QFont::DemiBold), 0, 0);
    for (int i = 0; i < runs.size(); ++i)
        grid->addWidget(compareLabel(ShownText::ours(RunCompareModel::runLabel(i)), Theme::secondaryLabel(),
                            0.85, QFont::DemiBold),
            0, i + 1);
    auto *divider = new RunsHairline;
    grid->addWidget(divider, 1, 0, 1, int(runs.size()) + 1);
    const QList<RunCompareStepRow> rows = m_model.visibleSteps();
    // Row 0 holds the headings and row 1 the divider, so steps begin at row 2.
    int r = 2;
    for (const RunCompareStepRow &row : rows) {
        QLabel *number = compareLabel(ShownText::ours(QString::number(row.id + 1)), QColor());
        if (row.differs) {
            auto *mark = new QLabel;
            mark->setPixmap(Icons::pixmap(QStringLiteral("arrow.left.arrow.right"), 11,
                Theme::color(NamedColor::Orange), mark->devicePixelRatioF()));
            mark->setToolTip(tr("Outcome differs"));
            grid->addWidget(Row { number, mark, Stretch(), spacing(4) }.emerge(), r, 0, Qt::AlignTop);
            // The layout row is stored, not the step index: with the filter on, step index 7 may
            // well stand in row 2.
            steps->bandRows.append(r);
        } else {
            grid->addWidget(number, r, 0, Qt::AlignTop);
        }
        for (int i = 0; i < runs.size(); ++i) {
            const auto cell = row.cells.constFind(runs.at(i).id.wire());
            // Comes before the test for a missing cell: an unread run has no cells either, and
            // would otherwise be shown as "Not run".
            if (m_model.stepsUnread(runs.at(i).id.wire())) {
                grid->addWidget(compareLabel(ShownText::ours(tr("Not loaded")), Theme::tertiaryLabel(), 0.85),
                    r, i + 1, Qt::AlignTop);
                continue;
            }
            // A run can lack a step in two ways, by having no cell or by a cell whose status is
            // "missing"; both read the same. The end test comes first, as the end iterator must
            // not be read.
            if (cell == row.cells.cend() || cell->status == u"missing") {
                grid->addWidget(compareLabel(ShownText::ours(tr("Not run")), Theme::tertiaryLabel(), 0.85), r,
                    i + 1, Qt::AlignTop);
                continue;
            }
            auto *box = new QWidget;
            auto *lines = new QVBoxLayout(box);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(2);
            lines->addWidget(Row { makeStatusBadge(cell->status),
                compareLabel(ShownText::ours(Fmt::duration(cell->durationMs)), Theme::secondaryLabel(), 0.85),
                Stretch(), spacing(6) }
                                 .emerge());
            if (cell->error) {
                QLabel *error = compareLines(
                    compareLabel(cell->error->wrapped(), Theme::color(NamedColor::Red), 0.85), 3);
                error->setTextInteractionFlags(Qt::TextSelectableByMouse);
                lines->addWidget(error);
            }
            grid->addWidget(box, r, i + 1, Qt::AlignTop);
        }
        ++r;
    }
    // With no rows r is still 2, so the line stands right under the divider and spans all columns.
    if (rows.isEmpty())
        grid->addWidget(
            new EmptyLine(ShownText::ours(
                m_model.onlyDifferences() ? tr("Every step had the same outcome.") : tr("No step data."))),
            r, 0, 1, int(runs.size()) + 1);
    // Run columns share the spare width evenly; column 0 has no stretch and stays narrow.
    for (int c = 1; c <= runs.size(); ++c)
        grid->setColumnStretch(c, 1);
    // The bands are painted from bandRows, and changing that list does not by itself ask for a
    // repaint.
    steps->update();
}

} // namespace Pelorin

#include "moc_RunCompareView.cpp"
