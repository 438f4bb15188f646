/*
 * Merges two sources into one table of variables: the extracted values, which m_loader stores in
 * m_extracted when a reply is read, and the snapshot computed from the page's events. The loader's
 * changes and an events reset call sync() directly, while appended events go through m_syncPacer.
 * sync() recomputes the merged rows, refills the table only when they differ, then decides whether
 * the overlay or the banner tells of the loader's state. The table's row numbers are indexes into
 * m_rows, which is what the two copy methods rely on.
 */
#include "RunDetail/RunVariablesPane.h"

#include "RunDetail/RunDetailKit.h"
#include "RunDetail/RunDetailModel.h"
#include "Shared/OutsideText.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Workflows/WorkflowJSON.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace Pelorin {

RunVariablesPane::RunVariablesPane(
    RunDetailModel &page, std::function<void(const QString &)> copyText, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_copy(std::move(copyText))
    , m_loader(page.dependencies().runner, page.runId(), QStringLiteral("variables"),
          RunTabLoader::reading<RunVariables::Extracted>(
              [this](const RunVariables::Extracted &read) { m_extracted = read.rows; }))
    , m_items(new QStandardItemModel(0, 4, this))
    , m_table(new QTableView)
    , m_banner(new ErrorBanner(QStringLiteral("RunDetail/RunVariablesPane.cpp")))
{
    // The column order here must match the items passed to appendRow() in sync() and the section
    // numbers sized below.
    m_items->setHorizontalHeaderLabels({ tr("Variable"), tr("Value"), tr("Step"), tr("Source") });
    m_table->setModel(m_items);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = m_table->horizontalHeader();
    header->resizeSection(0, 180);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->resizeSection(2, 44);
    header->resizeSection(3, 80);
    // The snapshot's rows show whatever the extracted values' load did; its failure is said above them.
    m_banner->setRetry([this] { m_loader.load(); });
    // Hidden until sync() finds a failed load with rows to show; a hidden widget takes no room in
    // the layout.
    m_banner->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_banner);
    layout->addWidget(m_table);
    // The overlay is a child of the pane but not in the layout, so it can cover the table;
    // resizeEvent() has to keep its size in step.
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_loader.load(); },
        RunDetailKit::unavailable(QStringLiteral("x.squareroot"), ShownText::ours(tr("No Variables")),
            ShownText::ours(
                tr("Values from AI Extract, Browser Extract, Transform and inputs appear here."))),
        this);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_table->indexAt(pos);
        // A click below the last row hits no index and opens no menu.
        if (!index.isValid())
            return;
        QMenu menu(this);
        const int row = index.row();
        menu.addAction(tr("Copy Value"), this, [this, row] { copyValue(row); });
        menu.addAction(tr("Copy Name"), this, [this, row] { copyName(row); });
        menu.exec(m_table->viewport()->mapToGlobal(pos));
    });
    connect(&m_loader, &RunTabLoader::changed, this, &RunVariablesPane::sync);
    connect(&page, &RunDetailModel::eventsAppended, this, [this] { m_syncPacer.request(); });
    connect(&page, &RunDetailModel::eventsReset, this, &RunVariablesPane::sync);
    m_loader.load();
    // Shows the rows the page's present events already give, without waiting for the extracted
    // values.
    sync();
}

void RunVariablesPane::sync()
{
    // The snapshot is read from all the page's events each time, so appended and reset events need
    // no separate handling.
    QList<RunVariableRow> rows = RunVariables::rows(m_extracted, RunVariables::snapshot(m_page.events()));
    if (rows != m_rows) {
        m_rows = std::move(rows);
        // Removes the rows but keeps the header labels, which clear() would drop along with the
        // columns.
        m_items->setRowCount(0);
        const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        for (const RunVariableRow &row : std::as_const(m_rows)) {
            auto *name = new QStandardItem(row.key.row());
            name->setToolTip(row.key.toolTip());
            QFont bold = mono;
            bold.setWeight(QFont::Medium);
            name->setFont(bold);
            // The cell holds the inline form of the value; the tooltip carries the pretty-printed
            // one.
            auto *value = new QStandardItem(wfInline(row.value));
            value->setFont(mono);
            value->setToolTip(OutsideText::toolTip(wfPrettyText(row.value)));
            auto *step = new QStandardItem(RunVariables::stepText(row.step));
            auto *source = new QStandardItem(row.source);
            source->setForeground(palette().color(QPalette::PlaceholderText));
            m_items->appendRow({ name, value, step, source });
        }
    }
    // Done even when the rows are unchanged, since the loader's state can change by itself, for
    // example from loading to failed.
    m_overlay->setState(m_loader.state(), m_rows.isEmpty());
    // A failed load with three snapshot rows shows the banner above them; with no rows the banner
    // stays hidden and the overlay gets the failed state.
    const bool failedUnderRows = m_loader.state().isFailed() && !m_rows.isEmpty();
    if (failedUnderRows)
        m_banner->setMessage(OutsideText::sentence(
            QStringLiteral("Couldn't load the extracted variables: %1"), m_loader.state().message));
    m_banner->setVisible(failedUnderRows);
}

void RunVariablesPane::copyValue(int row)
{
    // The row is checked again because menu.exec() runs an event loop, in which a sync can shorten
    // m_rows before the entry is chosen.
    if (row >= 0 && row < m_rows.size() && m_copy)
        m_copy(wfInline(m_rows.at(row).value));
}

void RunVariablesPane::copyName(int row)
{
    // Copies the key's wire() form, not the row() text shown in the cell.
    if (row >= 0 && row < m_rows.size() && m_copy)
        m_copy(m_rows.at(row).key.wire());
}

void RunVariablesPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

} // namespace Pelorin

#include "moc_RunVariablesPane.cpp"
