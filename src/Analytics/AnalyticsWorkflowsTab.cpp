/*
 * Shows a sortable workflow table above a block of smaller lists and a chart. The table and its
 * model live as long as the tab, while the block below is discarded and built again whenever the
 * page's data or the colour scheme changes. The values come from the AnalyticsWorkflowsText
 * functions applied to the page's data, and the code here places them in widgets. Double click,
 * context menu and the failure buttons all end in the callback handed to the constructor.
 */
#include "Analytics/AnalyticsWorkflowsTab.h"

#include "Analytics/AnalyticsViewKit.h"
#include "Analytics/RunnerAnalyticsModel.h"
#include "AppModel/AppModel.h"
#include "Charts/StatsCharts.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using AnalyticsWorkflowsText::Entry;

// The health dot before the name, and the orange success share below 80%.
class WorkflowsTabDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The base paint() fills its own copy of the option from the model again. The model
        // returns nothing for the foreground and font roles, so the orange set here and the weight
        // set below survive that.
        if (index.data(AnalyticsWorkflowTableModel::WarnRole).toBool())
            opt.palette.setColor(QPalette::Text, Theme::color(NamedColor::Orange));
        if (index.column() != 0) {
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        // Makes room for the dot, which spans 4 to 11 pixels from the cell's left edge; the text
        // rectangle begins at 13. The dot itself is placed by the unshifted option.rect.
        opt.rect.adjust(13, 0, 0, 0);
        opt.font.setWeight(QFont::Medium);
        QStyledItemDelegate::paint(painter, opt, index);
        // The painter is shared with the other cells, so pen, brush and antialiasing must be put
        // back afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(
            Theme::color(NamedColor(index.data(AnalyticsWorkflowTableModel::HealthColorRole).toInt())));
        painter->drawEllipse(QRectF(option.rect.left() + 4, option.rect.center().y() - 3.5, 7, 7));
        painter->restore();
    }
};

// With bars, an entry's tint colours its bar and the figures stay secondary; without them the tint
// goes to the figures. The returned widget has no parent, so the caller must place it in a layout
// or card that takes it over.
QWidget *workflowsList(const QList<Entry> &entries, const ShownText &empty, bool bars)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    if (entries.isEmpty() && !empty.isEmpty())
        column->addWidget(new EmptyLine(empty));
    for (const Entry &entry : entries) {
        QProgressBar *bar = nullptr;
        if (bars) {
            bar = new QProgressBar;
            bar->setRange(0, 100);
            // The bar takes whole percents and the fraction is cut off: 12.7 fills 12 of 100.
            bar->setValue(int(entry.bar));
            bar->setTextVisible(false);
            bar->setFixedSize(90, 6);
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Highlight, Theme::color(entry.tint));
            bar->setPalette(palette);
        }
        QWidget *line = AnalyticsViewKit::entryLine(
            entry.text, entry.figures, bars ? NamedColor::Secondary : entry.tint, bar);
        line->setToolTip(entry.toolTip);
        column->addWidget(line);
    }
    return box;
}

} // namespace

AnalyticsWorkflowsTab::AnalyticsWorkflowsTab(RunnerAnalyticsModel &page, OnOpen onOpen, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_onOpen(std::move(onOpen))
    , m_rows(new AnalyticsWorkflowTableModel(this))
    , m_table(new QTableView)
    , m_empty(new EmptyLine(ShownText::ours(tr("No workflow runs in this period."))))
{
    // The model must be set before sorting is switched on, because switching it on sorts at once.
    m_table->setModel(m_rows);
    m_table->setItemDelegate(new WorkflowsTabDelegate(m_table));
    m_table->setSortingEnabled(true);
    // Comes after sorting is enabled, so the indicator's change reaches the model's sort() and
    // puts runs descending first, whatever criterion enabling it has added.
    m_table->horizontalHeader()->setSortIndicator(
        int(AnalyticsWorkflowsText::Column::Runs), Qt::DescendingOrder);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The leading 0 only keeps array index and column number equal; column 0 stretches and its
    // entry is not read.
    const int widths[] = { 0, 60, 70, 90, 100 };
    for (int column = 1; column < 5; ++column)
        m_table->setColumnWidth(column, widths[column]);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(26);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setMouseTracking(true);
    connect(m_table, &QTableView::doubleClicked, this, &AnalyticsWorkflowsTab::open);
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &point) {
        // Over empty space indexAt() gives an invalid index, no row is found, and the empty menu
        // is not shown.
        const std::optional<Row> row = m_rows->rowToOpen({ m_table->indexAt(point) });
        QMenu menu;
        if (row)
            menu.addAction(
                tr("Open Workflow Analytics"), this, [this, row] { m_onOpen(row->id, row->name); });
        if (!menu.isEmpty())
            menu.exec(m_table->viewport()->mapToGlobal(point));
    });

    auto *tableBox = new QWidget;
    auto *tableColumn = new QVBoxLayout(tableBox);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->addWidget(m_table);
    m_empty->setAlignment(Qt::AlignCenter);
    // A layout on the viewport puts the message over the table's empty area and keeps it centred
    // when the table is resized.
    auto *overlay = new QVBoxLayout(m_table->viewport());
    overlay->addWidget(m_empty, 0, Qt::AlignCenter);
    tableColumn->addWidget(
        AnalyticsViewKit::secondaryText(ShownText::ours(tr("Double-click a workflow for its step breakdown, "
                                                           "duration distribution and failure correlation.")),
            true));

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(18);
    m_column->addWidget(new SectionCard(ShownText::ours(tr("Workflows")), tableBox));
    connect(&page, &RunnerAnalyticsModel::dataChanged, this, &AnalyticsWorkflowsTab::rebuild);
    // Colours are resolved when the sections are built.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &AnalyticsWorkflowsTab::rebuild);
    // Needs the table, its model and m_column in place. It also fills the list and chart pointers,
    // which are null until then.
    rebuild();
}

void AnalyticsWorkflowsTab::open(const QModelIndex &index)
{
    if (const std::optional<Row> row = m_rows->rowToOpen({ index }))
        m_onOpen(row->id, row->name);
}

void AnalyticsWorkflowsTab::rebuild()
{
    using namespace AnalyticsWorkflowsText;
    const AnalyticsData &data = m_page.data();
    // Equal rows are ignored by the model, so a mere change of colour scheme does not reset the
    // table; its delegate looks colours up at each paint.
    m_rows->setRows(rows(data));
    m_table->setFixedHeight(tableHeight(m_rows->rowCount()));
    m_empty->setVisible(m_rows->rowCount() == 0);

    if (m_lists) {
        m_column->removeWidget(m_lists);
        m_lists->hide();
        // Deletion waits for the event loop, so an old button still handling its click is not
        // destroyed under it. Hiding the block keeps it out of sight until then.
        m_lists->deleteLater();
    }
    m_lists = new QWidget;
    auto *lists = new QVBoxLayout(m_lists);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(18);

    // This widget and the chart below belong to m_lists, so pointers taken from the accessors hold
    // only until the next rebuild.
    m_mostFailures = new QWidget;
    auto *failures = new QVBoxLayout(m_mostFailures);
    failures->setContentsMargins(0, 0, 0, 0);
    const QList<Entry> failing = AnalyticsWorkflowsText::mostFailures(data.topFailed);
    if (failing.isEmpty())
        failures->addWidget(new EmptyLine(ShownText::ours(tr("No failures."))));
    for (const Entry &entry : failing) {
        auto *button = new QPushButton;
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
        auto *inner = new QVBoxLayout(button);
        inner->setContentsMargins(0, 0, 0, 0);
        QWidget *line = AnalyticsViewKit::entryLine(entry.text, entry.figures, NamedColor::Red);
        // Lets clicks and hover pass through the labels to the button beneath, which would
        // otherwise not receive them.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(line);
        // A push button takes its size hint from its own text and icon, not from a layout inside
        // it, so without this the line could be clipped.
        button->setMinimumHeight(line->sizeHint().height());
        // Id and name are captured by value, because the entries are gone when rebuild() returns.
        connect(button, &QPushButton::clicked, this,
            [this, id = entry.openId, name = entry.openName] { m_onOpen(id, name); });
        failures->addWidget(button);
    }
    lists->addWidget(
        AnalyticsViewKit::adaptiveRow(new SectionCard(ShownText::ours(tr("Most failures")), m_mostFailures),
            new SectionCard(ShownText::ours(tr("Flakiness by step type")),
                workflowsList(flakiness(data.flakiness), ShownText::ours(tr("No step data.")), true))));

    m_stepTime = new StatsChart;
    QStringList labels;
    QList<double> seconds;
    for (const auto &[label, value] : stepTime(data.stepBreakdown)) {
        labels.append(label);
        seconds.append(value);
    }
    m_stepTime->setBars(labels, seconds, Theme::accent(), tr("Step"), tr("Time (s)"), Qt::Horizontal);
    // 24 pixels a bar plus 30: three bars give 102. An empty chart keeps the height of one bar,
    // 54.
    m_stepTime->setFixedHeight(24 * int(std::max<qsizetype>(labels.size(), 1)) + 30);
    auto *side = new QWidget;
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(16);
    sideColumn->addWidget(new SectionCard(ShownText::ours(tr("Failing together")),
        workflowsList(failingTogether(data.correlated),
            ShownText::ours(tr("No workflows fail in the same windows.")), false)));
    // Ages are measured against the application's clock at the time of the rebuild; they do not
    // advance until the next one.
    sideColumn->addWidget(new SectionCard(ShownText::ours(tr("Dormant (30+ days)")),
        workflowsList(dormant(data.dormant, m_page.app().clock().now()),
            ShownText::ours(tr("Every workflow ran recently.")), false)));
    lists->addWidget(AnalyticsViewKit::adaptiveRow(
        new SectionCard(ShownText::ours(tr("Time by step type")), m_stepTime), side));
    m_column->addWidget(m_lists);
}

} // namespace Pelorin

#include "moc_AnalyticsWorkflowsTab.cpp"
