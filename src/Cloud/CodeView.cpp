/*
 * Builds the code activity page and keeps it in step with CodeModel. The toolbar and the connect
 * prompt are made once; the tiles, charts, repository card and footnote are thrown away and made
 * again whenever the store's data changes. sync sets the toolbar and picks the page of the stack,
 * rebuild replaces the rows and ends in sync, and syncTable fits the table's height and hint to
 * its rows. Rows are opened by repository id, through the model's address rule.
 */
#include "Cloud/CodeView.h"

#include "AppModel/AppModel.h"
#include "Charts/AutoRefreshAdapter.h"
#include "Charts/OverviewSeries.h"
#include "Charts/TimeChart.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CodeText.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/TableHeight.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

constexpr std::chrono::seconds codeAutoRefresh { 60 };

// Swaps each value that is not finite for an empty one instead of dropping it, so the list keeps
// its length and each value stays with its date: 1, NaN, 3 becomes 1, none, 3.
QList<std::optional<double>> codeGaps(const QList<double> &values)
{
    QList<std::optional<double>> out;
    for (double value : values)
        out.append(std::isfinite(value) ? std::optional(value) : std::nullopt);
    return out;
}

} // namespace

CodeView::CodeView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new CodeModel(app, this))
{
    m_model->reload().follow(this);
    CodeStore &store = m_model->store();
    // The segment's index is used as a position in allCases<InsightRange>(), and sync does the
    // reverse lookup, so rangeOptions must list the ranges in that same order. An index outside
    // the list falls back to Month.
    m_range = cloudRangeControl(InsightsText::rangeOptions(), [model = m_model](int index) {
        model->store().setRange(allCases<InsightRange>().value(index, InsightRange::Month));
    });
    m_refresh = new RefreshButton;
    m_refresh->setLive(true);
    connect(m_refresh, &QToolButton::clicked, m_model, [this] { m_model->reload().refresh(); });
    QToolButton *browser = cloudToolButton(tr("Open in Browser"), QStringLiteral("safari"));
    connect(browser, &QToolButton::clicked, this, [this] { m_app.openInBrowser(CodeText::webUrl()); });
    m_frame = new PageFrame(ShownText::ours(tr("Code")), { m_range, m_refresh, browser });

    m_body = cloudPageBody(ShownText::ours(tr("Couldn't load code activity")),
        QStringLiteral("Cloud/CodeView.cpp"), [model = m_model] { model->reload().refresh(); });
    m_connect = new CloudUnavailable(
        ShownText::ours(tr("Connect GitHub")), QStringLiteral("point.3.connected.trianglepath.dotted"));
    m_connect->setMessage(ShownText::ours(
        tr("Install the Pelorin GitHub App on your account or organization to chart commits, lines "
           "added and removed, and contributors across your repos. It only asks for read access, "
           "and you choose which repos it can see.")));
    m_connect->setAction(tr("Connect in Browser"), [this] { m_app.openInBrowser(CodeText::webUrl()); });
    m_connect->actionButton()->setDefault(true);
    // An extra page in the body's stack, which sync switches to itself when the stats say that
    // nothing is connected.
    m_body.states->addWidget(m_connect);
    m_frame->setBody(m_body.states);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    installAutoRefresh(
        this, codeAutoRefresh, [store = &store] { return store->isLoading(); },
        [model = m_model] { model->reload().refresh(); });

    // These signals leave the rows as they are, so sync is enough. Only dataChanged needs new
    // rows, and rebuild calls sync itself.
    for (auto changed : std::initializer_list<void (CodeStore::*)()> {
             &CodeStore::rangeChanged, &CodeStore::errorChanged, &CodeStore::isLoadingChanged })
        connect(&store, changed, this, &CodeView::sync);
    connect(&store, &CodeStore::dataChanged, this, &CodeView::rebuild);
    // This is how a typed filter reaches the table's height and hint. No rebuild runs for it, so
    // the filter field being typed in stays the same widget and keeps its focus and cursor.
    connect(&m_model->repos(), &QAbstractItemModel::modelReset, this, &CodeView::syncTable);
    sync();
}

void CodeView::sync()
{
    const CodeStore &store = m_model->store();
    m_frame->setSubtitle(CodeText::subtitle(store.range()));
    m_range->setCurrentIndex(int(allCases<InsightRange>().indexOf(store.range())));
    m_refresh->setLoading(store.isLoading());
    const auto &stats = store.stats();
    m_body.show(stats.has_value(), store.error());
    // Has to follow show, which picks a page from the data and the error alone: stats that arrived
    // without a connection count as data there, and the prompt must replace the content.
    if (stats && !stats->connected)
        m_body.states->setCurrentWidget(m_connect);
}

// Runs on each data change, also when the stats are gone or nothing is connected; the old rows are
// then removed and none are added.
void CodeView::rebuild()
{
    // The rows leave the layout at once but are deleted later, from the event loop, so a widget
    // whose own signal is still being handled is not destroyed under it.
    for (QWidget *row : std::as_const(m_rows)) {
        m_body.column->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    // The table, filter field and hint live inside the repository card just given up for deletion.
    // Cleared here, they cannot be reached through the accessors or syncTable when no new card is
    // made.
    m_table = nullptr;
    m_filter = nullptr;
    m_hint = nullptr;
    const auto &stats = m_model->store().stats();
    if (stats && stats->connected) {
        m_rows.append(cloudTiles(CodeText::kpis(*stats)));
        m_rows.append(charts(*stats));
        m_rows.append(reposCard(*stats));
        QLabel *footnote = cloudCaption(CodeText::footnote(stats->installations));
        footnote->setObjectName(QStringLiteral("footnote"));
        m_rows.append(footnote);
        // Counting from 1 leaves whatever stands first in the column in its place: the four rows
        // land at positions 1 to 4.
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_body.column->insertWidget(int(i) + 1, m_rows.at(i));
        // The model filled its rows before this slot ran, so its reset came too early for the new
        // table, which has to be fitted by hand.
        syncTable();
    }
    sync();
}

QWidget *CodeView::charts(const CodeStats &stats)
{
    const QList<QDateTime> dates = stats.chartDates();
    // Width of a bucket in seconds: a day is 86400, a week 7 × 86400 = 604800. Both charts use the
    // same dates and width, so their time axes agree.
    const qint64 bucket = stats.isWeekly() ? 604800 : 86400;
    QList<ChartSeriesData> commits = InsightChartSeries::stackByApp(stats.chartCommitsByRepo());
    // The series here stand for repositories although the helper stacks by app, so an appId left
    // in one would not name an app.
    for (ChartSeriesData &series : commits)
        series.appId.reset();
    TimeChartInputs commitInputs { .buckets = dates,
        .bucketSeconds = bucket,
        .series = commits,
        .kind = ChartKind::StackedBar,
        .emptyLabel = tr("No commits in this range"),
        .height = 200 };
    // Both lines pass through codeGaps, so a bucket without a finite value has no point instead of
    // a false number.
    TimeChartInputs lineInputs { .buckets = dates,
        .bucketSeconds = bucket,
        .series = { { .key = QStringLiteral("additions"),
                        .label = ShownText::ours(tr("Added")),
                        .color = Theme::color(NamedColor::Green),
                        .values = codeGaps(stats.chartAdditions()) },
            { .key = QStringLiteral("deletions"),
                .label = ShownText::ours(tr("Removed")),
                .color = Theme::color(NamedColor::Red),
                .values = codeGaps(stats.chartDeletions()) } },
        .kind = ChartKind::Line,
        .emptyLabel = tr("No commits in this range"),
        .height = 200 };
    auto *row = new QWidget;
    auto *adaptive = new AdaptiveRowLayout(760, 16, row);
    adaptive->setContentsMargins(0, 0, 0, 0);
    adaptive->addWidget(cloudChartCard(tr("Commits by repo"), tr("Default branch, per ") + stats.bucketName(),
        nullptr, cloudTimeChart(std::move(commitInputs))));
    adaptive->addWidget(cloudChartCard(tr("Lines written"),
        tr("Added and removed per ") + stats.bucketName()
            + tr(", merge commits and generated files excluded"),
        nullptr, cloudTimeChart(std::move(lineInputs))));
    return row;
}

QWidget *CodeView::reposCard(const CodeStats &stats)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QWidget *trailing = nullptr;
    // Without repositories there is no table, filter field or hint; their pointers stay null,
    // which syncTable checks for.
    if (stats.repos.isEmpty()) {
        QLabel *none = cloudCallout(
            ShownText::ours(tr("The GitHub App can’t see any repos yet. Change its repo access on GitHub.")));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 16, 0, 16);
        layout->addWidget(none);
    } else {
        // The same limit as in CodeText::matching, which ignores the filter for five or fewer.
        // Change both together, or the field would show and do nothing, or a filter would apply
        // with no field to clear it.
        if (stats.repos.size() >= 6) {
            // Each reload makes a new field, so it starts with the text the model kept. The text
            // is set before the signal is connected and so does not count as typing.
            m_filter = new QLineEdit(m_model->filter());
            markNotAnEdit(m_filter); // what is shown, not what is saved
            m_filter->setPlaceholderText(tr("Filter repos…"));
            m_filter->setFixedWidth(180);
            connect(m_filter, &QLineEdit::textChanged, m_model, &CodeModel::setFilter);
            trailing = m_filter;
        }
        m_table = cloudTable(&m_model->repos(), true);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        m_table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            // The ids are copied before the menu opens, because exec runs its own event loop, in
            // which a reload can replace the table and its rows. A chosen action looks its id up
            // again in the stats of that moment. A click below the last row leaves the list empty,
            // and then no menu opens.
            QStringList ids;
            const QModelIndex at = m_table->indexAt(pos);
            if (at.isValid())
                ids.append(m_model->repos().shown().at(at.row()).id.wire());
            QMenu *menu = reposMenu(ids, this);
            if (!menu->isEmpty())
                menu->exec(m_table->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        });
        // The row number counts rows as sorted and filtered, so the id is read from shown(). The
        // same number in the stats' list, which keeps the reply's order, could be another
        // repository.
        connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
            if (index.isValid())
                openRepo({ m_model->repos().shown().at(index.row()).id.wire() });
        });
        layout->addWidget(m_table);
        // Left empty here; rebuild calls syncTable once the card is in place, and that sets the
        // text.
        m_hint = cloudCaption(ShownText());
        layout->addWidget(m_hint);
    }
    return cloudChartCard(tr("Repos"),
        tr("Tie a repo to the app it builds on the web to give it that app’s color"), trailing, body);
}

// Gives back an empty menu when no id leads to an address that may open, so callers test isEmpty
// before showing it. The menu belongs to `parent` until it is deleted.
QMenu *CodeView::reposMenu(const QStringList &ids, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    if (m_model->repoToOpen(ids))
        menu->addAction(tr("Open on GitHub"), this, [this, ids] { openRepo(ids); });
    return menu;
}

void CodeView::openRepo(const QStringList &ids)
{
    // Looked up anew and not passed in, so a repository that has left the stats since the click
    // opens nothing.
    if (const auto url = m_model->repoToOpen(ids))
        m_app.openInBrowser(*url);
}

void CodeView::syncTable()
{
    // The model can reset before the first rebuild, or while the page has no repository table.
    if (!m_table || !m_hint)
        return;
    const qsizetype rows = m_model->repos().rowCount();
    setTableHeight(m_table, InsightsText::appsTableHeight(rows), InsightsText::appsTableScrolls(rows));
    // No rows can only mean that the filter matched nothing, since the table is made only for a
    // list that is not empty and an empty filter keeps all of it. Both branches set alignment and
    // margins, because the same label switches back and forth as the filter changes.
    if (rows > 0) {
        m_hint->setText(tr("Double-click a row to open the repo on GitHub."));
        m_hint->setAlignment(Qt::AlignLeft);
        m_hint->setContentsMargins(0, 0, 0, 0);
    } else {
        m_hint->setText(CodeText::noMatchText(m_model->filter()));
        m_hint->setAlignment(Qt::AlignCenter);
        m_hint->setContentsMargins(0, 8, 0, 8);
    }
}

} // namespace Pelorin

#include "moc_CodeView.cpp"
