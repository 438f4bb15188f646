/*
 * Builds the widgets of a beta run's report: the summary, the pages and the API section. Each of
 * the three builders reads the report as it is at that moment, stacks cards from top to bottom in
 * a new box and returns it without a parent, so the caller must place or delete it. Apart from the
 * two tables, whose models follow the report, the widgets show fixed values and have to be built
 * again to show newer ones. Sections with nothing to show ask the report whether their request
 * failed, and then say so instead of claiming there is none. Click handlers keep references to the
 * report and the navigation path, which must outlive the widgets.
 */
#include "BetaTesting/BetaReportTabs.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaReportModel.h"
#include "BetaTesting/BetaReportTables.h"
#include "BetaTesting/BetaTestingModel.h"
#include "Charts/StatsCharts.h"
#include "Shared/CountedWords.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingRules.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/TableHeight.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionProgressBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>

namespace Pelorin::BetaReportTabs {

namespace {

// A wrapped plain label; a page's path or a finding's text from the run shows its beginning and wraps
// where it has no space, rather than widening the report.
QLabel *plainShown(const QString &shown, bool secondary = false)
{
    auto *label = new QLabel(shown);
    // By default QLabel guesses the format, and a text from the run that contains tags would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// For strings, which are put into their wrapped form here; the overload below takes that form from
// the outside text itself.
QLabel *plain(const QString &text, bool secondary = false)
{
    return plainShown(OutsideText::shownWrapped(text), secondary);
}

QLabel *plain(const Outside &text, bool secondary = false)
{
    return plainShown(text.wrapped(), secondary);
}

// A section whose request failed with nothing read before: never "none".
ShownText couldNotLoad()
{
    return ShownText::ours(QObject::tr("Couldn't load."));
}

// Sizes are relative to the label's own font, so they follow the application's: at 13 points a
// scale of 0.85 gives 11.05.
template<typename Text> QLabel *scaled(const Text &text, double scale, QFont::Weight weight = QFont::Normal)
{
    auto *label = plain(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// Changes the colour that labels draw with by default. A label given another foreground role, such
// as the placeholder one, would not show it.
void tint(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Makes a box with a vertical layout and no margins, and hands the layout back through the
// reference for the caller to fill. The box has no parent until it is put into a layout or card.
QWidget *column(int spacing, QVBoxLayout *&layout)
{
    auto *box = new QWidget;
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return box;
}

// Only the size comes from `base`; the family is the system's fixed-width one.
QFont monospaced(const QFont &base, double scale)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF() * scale);
    return font;
}

QWidget *tiles(const BetaReportModel &report, const BetaRun &run, const QDateTime &now)
{
    auto *box = new QWidget;
    auto *grid = new TileGridLayout(130, 12, box);
    for (const BetaReport::Tile &tile :
        BetaReport::summaryTiles(run, report.findings(), report.reliability(), now, report.findingsCut())) {
        // Copied out of the tile because the tile list ends with the loop while the function below
        // lives on in the widget. That function looks the colour up at each call instead of
        // holding a finished one.
        const NamedColor color = tile.tint;
        grid->addWidget(new StatTile({ tile.title, tile.value, tile.detail, {}, tile.symbol,
            [color] { return Theme::color(color); } }));
    }
    return box;
}

// Makes the card with one of four contents: a failed request, a first run, loading, or the four
// counts. The button is there only when the summary names a previous run.
QWidget *comparison(const BetaReportModel &report, const BetaRun &run, NavPath &path)
{
    const BetaReport::DiffSummary diff = BetaReport::diffSummary(report.diff());
    QWidget *content = nullptr;
    // Asked before the kind is looked at, so that a failed request isn't shown as still loading,
    // the kind a summary has by default.
    if (report.sectionUnread(BetaReportModel::Section::Diff))
        content = plain(couldNotLoad(), true);
    else
        switch (diff.kind) {
        case BetaReport::DiffSummary::Kind::FirstRun:
            content = plain(QObject::tr("This is the first completed run for the webapp."), true);
            break;
        case BetaReport::DiffSummary::Kind::Loading:
            content = plain(QObject::tr("Loading…"), true);
            break;
        case BetaReport::DiffSummary::Kind::Counts: {
            content = new QWidget;
            auto *row = new QHBoxLayout(content);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(24);
            row->addWidget(diffStat(QObject::tr("New"), diff.added, Theme::color(NamedColor::Orange)));
            row->addWidget(diffStat(QObject::tr("Resolved"), diff.resolved, Theme::color(NamedColor::Green)));
            row->addWidget(diffStat(QObject::tr("Recurring"), diff.recurring, Theme::secondaryLabel()));
            row->addWidget(
                diffStat(QObject::tr("Regressions"), diff.regressions, Theme::color(NamedColor::Red)));
            row->addStretch(1);
            break;
        }
        }
    // Stays null without a previous run, and the card is then made without a button.
    QPushButton *open = nullptr;
    if (diff.previousRunId) {
        open = new QPushButton(QObject::tr("Open Comparison"));
        open->setObjectName(QStringLiteral("openComparison"));
        // The ids are copied, so a click doesn't depend on the run and diff records, which a
        // reload may replace. The path is held by reference and must outlive the button; the
        // connection itself ends with the button.
        QObject::connect(open, &QPushButton::clicked, open,
            [&path, projectId = run.projectId.wire(), previous = diff.previousRunId->wire(),
                runId = report.runId()] {
                path.push(BetaRoute::compare(projectId, previous, runId).toVariant());
            });
    }
    return new SectionCard(ShownText::ours(QObject::tr("Compared with the previous run")), content, open);
}

// The trend is empty for fewer than two points, so a single run gives a sentence in place of a
// chart. A failed request gets its own wording, because it says nothing about how many runs there
// are.
QWidget *trendCard(const BetaReportModel &report, const QDateTime &now)
{
    const std::optional<BetaReport::Trend> trend = BetaReport::trend(report.trend(), QLocale(), now);
    if (!trend)
        return new SectionCard(ShownText::ours(QObject::tr("Severity trend (last 10 runs)")),
            plain(report.sectionUnread(BetaReportModel::Section::Trend)
                    ? couldNotLoad()
                    : ShownText::ours(QObject::tr("Needs at least two runs.")),
                true));
    // One colour per entry of `trendSeverities`, in the same order: critical red, high orange,
    // medium yellow, low blue. The loop below uses one index for the severities, the colours and
    // the counts, so a severity added to one needs a place in all three.
    static const QList<NamedColor> colors { NamedColor::Red, NamedColor::Orange, NamedColor::Yellow,
        NamedColor::Blue };
    QList<StatsChart::StackSeries> series;
    for (qsizetype s = 0; s < BetaReport::trendSeverities.size(); ++s) {
        const QString &key = BetaReport::trendSeverities[s];
        // The key with its first letter raised is the series' name: "critical" becomes "Critical".
        series.append({ key.left(1).toUpper() + key.mid(1), Theme::color(colors[s]), trend->counts[s] });
    }
    auto *chart = new StatsChart;
    chart->setObjectName(QStringLiteral("trend"));
    chart->setFixedHeight(180);
    chart->setStackedBars(trend->labels, series, QObject::tr("Findings"));
    return new SectionCard(ShownText::ours(QObject::tr("Severity trend (last 10 runs)")), chart);
}

// Draws one line per category: label, bar and count. The rows are made from the findings that were
// loaded, so when the list was cut the note at the end says so.
QWidget *categories(const BetaReportModel &report)
{
    const QList<BetaReport::CategoryRow> rows = BetaReport::categoryRows(report.findings());
    QVBoxLayout *layout;
    QWidget *box = column(6, layout);
    // Findings never read are no run without findings.
    if (rows.isEmpty() && !report.findingsRead())
        layout->addWidget(plain(couldNotLoad(), true));
    else if (rows.isEmpty())
        layout->addWidget(new EmptyLine(ShownText::ours(QObject::tr("No findings."))));
    // Every bar is measured against all loaded findings and not against the largest category: 3 of
    // 12 fill a quarter. The floor of 1 keeps the range from being 0 to 0, which QProgressBar
    // shows as a busy indicator.
    const int total = std::max<int>(1, int(report.findings().size()));
    for (const BetaReport::CategoryRow &row : rows) {
        auto *line = new QHBoxLayout;
        auto *label = plain(Outside(row.label).shown());
        // Each line has a layout of its own, so only the fixed widths of the label and the count
        // make the bars start and end at the same places. Wrapping is off to keep a category to
        // one line.
        label->setWordWrap(false);
        label->setFixedWidth(160);
        auto *bar = new QProgressBar;
        bar->setRange(0, total);
        bar->setValue(int(row.count));
        bar->setTextVisible(false);
        bar->setMaximumHeight(8);
        auto *count = plain(QString::number(row.count));
        count->setFont(monospaced(count->font(), 1.0));
        count->setFixedWidth(40);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(label);
        line->addWidget(bar, 1);
        line->addWidget(count);
        layout->addLayout(line);
    }
    // An empty text means that nothing was cut, and no note is added.
    if (const QString cut = report.breakdownCutText(); !cut.isEmpty()) {
        QLabel *note = scaled(cut, 0.85);
        note->setObjectName(QStringLiteral("breakdownCut"));
        note->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(note);
    }
    return new SectionCard(ShownText::ours(QObject::tr("Category breakdown")), box);
}

// The coverage gauge of a page row, drawn by the style; the rest by the kit's delegate.
class GaugeDelegate : public TestingCellDelegate
{
public:
    using TestingCellDelegate::TestingCellDelegate;
    // The base class paints first, so the gauge lies on top of the cell's background and
    // selection. Cells without a coverage value end there, which is why this delegate can serve
    // the whole table.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TestingCellDelegate::paint(painter, option, index);
        const QVariant value = index.data(CoverageRole);
        if (!value.isValid())
            return;
        QStyleOptionProgressBar bar;
        // 70 wide after an indent of 6, so the gauge takes the first 76 pixels of the cell; 8
        // high, set around the cell's vertical centre.
        bar.rect = QRect(option.rect.left() + 6, option.rect.center().y() - 4, 70, 8);
        bar.minimum = 0;
        bar.maximum = 1000;
        // The style option counts in whole numbers, so the fraction is scaled to thousandths: 0.5
        // becomes 500. Clamping first makes 1.2 a full bar and a negative score an empty one.
        bar.progress = int(std::clamp(value.toDouble(), 0.0, 1.0) * 1000);
        bar.textVisible = false;
        bar.palette = option.palette;
        // The style reads the bar's direction from the horizontal flag.
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        // A view normally names itself in the option; without a widget the application's style
        // draws the bar.
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    }
};

// Sets up a table that is only read: no selection, no keyboard focus and no horizontal scroll bar.
// `stretch` is the index of a column.
QTableView *listTable(
    QAbstractItemModel *model, std::initializer_list<std::pair<int, int>> widths, int stretch)
{
    QTableView *table = testingTable();
    // Comes before the columns are set up, because the header has no sections until the table has
    // a model.
    table->setModel(model);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    testingColumns(table, widths, stretch);
    // Every row at its place in the page's column; the view paints only those in sight.
    keepTableHeight(table, INT_MAX);
    return table;
}

} // namespace

QWidget *diffStat(const QString &label, qint64 count, const QColor &color)
{
    QVBoxLayout *layout;
    QWidget *box = column(2, layout);
    auto *number = scaled(QString::number(count), 1.5, QFont::DemiBold);
    // A count of 0 is shown in the secondary colour, whatever colour its kind has, so only changes
    // that happened stand out.
    tint(number, count < 1 ? Theme::secondaryLabel() : color);
    auto *caption = scaled(label, 0.85);
    caption->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(number);
    layout->addWidget(caption);
    return box;
}

// Stacks the tiles, the run's error, the comparison, the trend and the categories. Without a run
// it returns an empty box and never null, so the caller can place the result unchecked.
QWidget *summary(BetaReportModel &report, NavPath &path, const QDateTime &now)
{
    QVBoxLayout *layout;
    QWidget *box = column(16, layout);
    if (!report.run())
        return box;
    // This reference points into the report and is used only while building; what a later click
    // needs is copied in `comparison`.
    const BetaRun &run = *report.run();
    layout->addWidget(tiles(report, run, now));
    // A missing error and an empty one both leave the banner out.
    if (run.error && !run.error->isEmpty()) {
        auto *banner = new ErrorBanner(QStringLiteral("BetaTesting/BetaReportView.cpp"));
        banner->setMessage(run.error->shown());
        layout->addWidget(banner);
    }
    layout->addWidget(comparison(report, run, path));
    layout->addWidget(trendCard(report, now));
    layout->addWidget(categories(report));
    // Takes up the spare height, so the cards stay together at the top.
    layout->addStretch(1);
    return box;
}

// Stacks two cards: the visited pages as a table over the given model, and the stability rows as
// plain widgets, which don't follow the report once made.
QWidget *pagesSection(BetaReportModel &report, BetaReportPagesTable &pages)
{
    QVBoxLayout *layout;
    QWidget *box = column(16, layout);

    QVBoxLayout *visited;
    QWidget *visitedBox = column(6, visited);
    if (report.pages().isEmpty())
        visited->addWidget(new EmptyLine(report.sectionUnread(BetaReportModel::Section::Pages)
                ? couldNotLoad()
                : ShownText::ours(QObject::tr("No pages recorded."))));
    else {
        QTableView *table = listTable(&pages, { { 200, 400 }, { 80, 82 }, { 80, 90 }, { 64, 64 } }, 0);
        table->setObjectName(QStringLiteral("pages"));
        // Setting a delegate doesn't hand it over to the view, so the table is made its parent to
        // have it deleted along with it.
        table->setItemDelegate(new GaugeDelegate(table));
        QObject::connect(
            table, &QWidget::customContextMenuRequested, table, [table, &pages, &report](QPoint at) {
                // A scroll area reports this point in its viewport's coordinates, so it goes to
                // `indexAt` unchanged and is mapped to the screen from the viewport below. A click
                // under the last row gives row -1 and so no page.
                const std::optional<BetaReport::PageRow> row = pages.pageAt(table->indexAt(at).row());
                // Uses the address as the run sent it, not its shown form. One that is neither
                // http nor https gives nothing, and no menu opens.
                const std::optional<QUrl> url = row ? BetaReport::openableUrl(row->url.wire()) : std::nullopt;
                if (!url)
                    return;
                QMenu menu;
                // The address is copied into the action, while the report is only referenced.
                menu.addAction(QObject::tr("Open in Browser"),
                    [&report, url = *url] { report.app().openInBrowser(url); });
                menu.exec(table->viewport()->mapToGlobal(at));
            });
        visited->addWidget(table);
    }
    layout->addWidget(new SectionCard(
        ShownText::ours(QObject::tr("Pages visited (%1)").arg(report.pages().size())), visitedBox));

    QVBoxLayout *stable;
    QWidget *stableBox = column(6, stable);
    const QList<BetaReport::StabilityRow> rows = BetaReport::stabilityRows(report.stability());
    if (rows.isEmpty())
        stable->addWidget(plain(report.sectionUnread(BetaReportModel::Section::Stability)
                ? couldNotLoad()
                : ShownText::ours(
                    QObject::tr("Appears after the same pages are visited in at least three runs.")),
            true));
    for (const BetaReport::StabilityRow &row : rows) {
        auto *line = new QHBoxLayout;
        auto *mark = new QLabel;
        mark->setPixmap(Icons::get(
            row.stable ? QStringLiteral("checkmark.shield") : QStringLiteral("exclamationmark.shield"),
            Theme::color(row.stable ? NamedColor::Green : NamedColor::Orange))
                            .pixmap(16, 16));
        // A page's path on one line, a long one ending in "…" with the whole in its tooltip.
        auto *path = new ElidedLabel(row.path.shown(OutsideText::shownLimit, 1));
        path->setToolTip(row.path.toolTip());
        path->setFont(monospaced(path->font(), 0.95));
        // Reads like "3 findings in 1 visit", with each word counted on its own.
        auto *counts = scaled(counted(row.findingsTotal, u"finding", u"findings") + u" in "
                + counted(row.totalVisits, u"visit", u"visits"),
            0.85);
        counts->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(mark);
        line->addWidget(path, 1);
        line->addWidget(counts);
        stable->addLayout(line);
    }
    layout->addWidget(new SectionCard(ShownText::ours(QObject::tr("Page stability across runs")), stableBox));
    layout->addStretch(1);
    return box;
}

// Stacks the security findings, each as a block of its own, over the table of the endpoints seen.
QWidget *apiSection(BetaReportModel &report, BetaReportEndpointsTable &endpoints)
{
    QVBoxLayout *layout;
    QWidget *box = column(16, layout);

    QVBoxLayout *security;
    QWidget *securityBox = column(10, security);
    const QList<BetaReport::ApiFindingRow> findings = BetaReport::apiFindingRows(report.apiFindings());
    if (findings.isEmpty())
        security->addWidget(new EmptyLine(report.sectionUnread(BetaReportModel::Section::ApiFindings)
                ? couldNotLoad()
                : ShownText::ours(QObject::tr("No API security issues were found."))));
    for (const BetaReport::ApiFindingRow &row : findings) {
        QVBoxLayout *block;
        QWidget *blockBox = column(2, block);
        auto *line = new QHBoxLayout;
        // Badge, title and probe share a line, and the stretch after them keeps them to the left.
        // The description goes beneath at the block's full width, where it has room to wrap.
        line->addWidget(makeSeverityBadge(row.severity));
        line->addWidget(scaled(row.title, 1.0, QFont::Medium));
        auto *probe = scaled(row.probe, 0.85);
        probe->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(probe);
        line->addStretch(1);
        block->addLayout(line);
        auto *description = scaled(row.description, 0.95);
        description->setForegroundRole(QPalette::PlaceholderText);
        // Labels don't allow selection by default; this lets a description be copied.
        description->setTextInteractionFlags(Qt::TextSelectableByMouse);
        block->addWidget(description);
        security->addWidget(blockBox);
    }
    // The number in the heading is taken from the report's records, so it also reads 0 after a
    // failed request, beside the line that says so.
    layout->addWidget(new SectionCard(
        ShownText::ours(QObject::tr("API security (%1)").arg(report.apiFindings().size())), securityBox));

    QVBoxLayout *seen;
    QWidget *seenBox = column(6, seen);
    if (report.endpoints().isEmpty())
        seen->addWidget(new EmptyLine(report.sectionUnread(BetaReportModel::Section::Endpoints)
                ? couldNotLoad()
                : ShownText::ours(QObject::tr("No API calls were captured during this run."))));
    else {
        // The pattern column is the one that stretches; method, lock and status need little room.
        QTableView *table = listTable(&endpoints, { { 56, 64 }, { 200, 400 }, { 24, 24 }, { 50, 50 } },
            BetaReportEndpointsTable::Pattern);
        table->setObjectName(QStringLiteral("endpoints"));
        table->setItemDelegate(new TestingCellDelegate(table));
        // A long pattern keeps both ends.
        table->setItemDelegateForColumn(BetaReportEndpointsTable::Pattern, new QStyledItemDelegate(table));
        // The mode is set for the whole view, and Qt's standard delegate, given to the pattern
        // column above, takes it from there. A long pattern then loses its middle and still shows
        // its start and its last segment. That delegate also applies the fixed-width font which
        // the model returns for the column.
        table->setTextElideMode(Qt::ElideMiddle);
        seen->addWidget(table);
    }
    // Counts the report's endpoint records; the table's rows are made from the same records by
    // `endpointRows`.
    layout->addWidget(new SectionCard(
        ShownText::ours(QObject::tr("Discovered endpoints (%1)").arg(report.endpoints().size())), seenBox));
    layout->addStretch(1);
    return box;
}

} // namespace Pelorin::BetaReportTabs
