/*
 * Shows the workflow schedules as a table and passes what the user does there to the model. The
 * refresh button, the switches and the row menu start the model's tasks detached; the rows are
 * refilled when the model emits changed, which runs sync(). sync() takes the rows from the model,
 * in the model's order. The cells in column 1 carry the workflow id, by which a double click or
 * the menu finds its way back from a row to a schedule.
 */
#include "WorkflowSchedulesView.h"

#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SheetPresenter.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

WorkflowSchedulesView::WorkflowSchedulesView(WorkflowLibrary &library, WFRunnerLink runner,
    std::function<void(const QString &)> onOpen, SheetPresenter &sheets, QWidget *parent)
    : QWidget(parent)
    , m_model(new WorkflowSchedulesModel(library, runner, this))
    , m_sheets(&sheets)
    , m_onOpen(std::move(onOpen))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(14, 10, 14, 10);
    auto *header = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Schedules"), this);
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    m_subtitle = new QLabel(this);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    header->addWidget(title);
    header->addWidget(m_subtitle);
    headerRow->addLayout(header, 1);
    // Ctrl+R presses it, as on the sibling pages.
    m_refresh = new RefreshButton(this);
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_model->reload()); });
    headerRow->addWidget(m_refresh, 0, Qt::AlignTop);
    column->addLayout(headerRow);
    m_error = new ErrorBanner(QStringLiteral("WorkflowEditor/WorkflowEditorView.cpp"), this);
    m_error->setRetry([this] {
        m_model->clearError();
        detach(m_model->reload());
    });
    m_error->hide();
    column->addWidget(m_error);
    m_table = new QTableWidget(0, 5, this);
    m_table->setHorizontalHeaderLabels({ QStringLiteral("On"), QStringLiteral("Workflow"),
        QStringLiteral("Cron"), QStringLiteral("Time zone"), QStringLiteral("Last run") });
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setColumnWidth(0, 44);
    m_table->setColumnWidth(1, 220);
    m_table->setColumnWidth(3, 130);
    m_table->setColumnWidth(4, 150);
    // The cron text with its preset's name is the longest: it takes the room the others leave.
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Only the arrow is shown; the table's own sorting stays off, because it would move the items
    // without regard to the model's order. The model sorts, and sync() fills the rows in that
    // order.
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    // Set before sortIndicatorChanged is connected, so this first arrow doesn't call setSort().
    m_table->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_table, 1);
    m_empty = new EmptyLine(
        ShownText::ours(QStringLiteral(
            "No Schedules\n\nOpen a workflow and use its Schedule tab to run it on a cron schedule.")),
        1.0, m_table);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));

    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
        [this](int section, Qt::SortOrder order) {
            // The switch column has no sort of its own, so the arrow goes back to where the
            // model's sort is. That emits this signal again with a section of 1 or more, and the
            // nested call hands the model the sort it already has.
            if (section == 0) {
                m_table->horizontalHeader()->setSortIndicator(
                    int(m_model->sortColumn()) + 1, m_model->sortOrder());
                return;
            }
            // The model's columns leave out the switch, so they lie one below the header's:
            // section 2, Cron, becomes column 1.
            m_model->setSort(WorkflowSchedulesModel::Column(section - 1), order);
        });
    // The id is read from column 1 whichever column was clicked, as only its items hold it.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QString id
            = m_table->item(row, 1) ? m_table->item(row, 1)->data(Qt::UserRole).toString() : QString();
        if (!id.isEmpty() && m_onOpen)
            m_onOpen(id);
    });
    connect(m_table, &QTableWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QStringList ids;
        for (const QModelIndex &index : m_table->selectionModel()->selectedRows(1))
            ids.append(index.data(Qt::UserRole).toString());
        // Without a selection the menu takes the row under the pointer. itemAt() is null below the
        // last row and over a switch cell, which has no item, and then ids stays empty.
        if (ids.isEmpty() && m_table->itemAt(pos))
            ids.append(m_table->item(m_table->rowAt(pos.y()), 1)->data(Qt::UserRole).toString());
        const std::optional<WFSchedule> target = m_model->target(ids);
        if (!target)
            return;
        // The actions keep their own copy, since a reload may refill the table while the menu is
        // open.
        const WFSchedule schedule = *target;
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Edit Schedule"), this, [this, schedule] {
            if (m_onOpen)
                m_onOpen(schedule.workflowId.wire());
        });
        menu->addAction(schedule.enabled ? QStringLiteral("Pause") : QStringLiteral("Resume"), this,
            [this, schedule] { detach(m_model->toggle(schedule, !schedule.enabled)); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Delete Schedule…"), this, [this, schedule] {
            // The question can be answered after this view and its model are gone. The closures
            // handed to the sheet therefore hold a guarded pointer and a copy of the schedule, not
            // `this`; with the model gone, confirming does nothing.
            QPointer<WorkflowSchedulesModel> model(m_model);
            m_sheets.ask(QStringLiteral("deleteSchedule"), [model, schedule] {
                return wfDeleteScheduleQuestion(schedule.workflowName, [model, schedule] {
                    if (model)
                        detach(model->remove(schedule));
                });
            });
        });
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });
    connect(m_model, &WorkflowSchedulesModel::changed, this, &WorkflowSchedulesView::sync);
    // Fills the view once from the model's present state, before any change is signalled.
    sync();
}

QString WorkflowSchedulesView::subtitle() const
{
    return m_model->subtitle();
}

// Each show reads the schedules again, so that edits made in a workflow's Schedule tab are seen on
// coming back.
void WorkflowSchedulesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    detach(m_model->reload());
}

void WorkflowSchedulesView::sync()
{
    const QList<WFSchedule> rows = m_model->rows();
    // Surplus rows go, and the rows kept get new items and switches below; the table deletes those
    // they replace.
    m_table->setRowCount(int(rows.size()));
    const QColor secondary = Theme::secondaryLabel();
    for (int i = 0; i < rows.size(); ++i) {
        const WFSchedule &s = rows.at(i);
        auto *toggle = new QCheckBox;
        // Set before the connection, or filling in an enabled schedule would itself call toggle().
        toggle->setChecked(s.enabled);
        // `s` is captured by value, because `rows` ends with this function while the switch lives
        // on.
        connect(toggle, &QCheckBox::toggled, this, [this, s](bool on) { detach(m_model->toggle(s, on)); });
        // A cell widget is stretched over its whole cell, so the wrapper's layout gives the switch
        // its left margin.
        auto *cell = new QWidget;
        auto *cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(8, 0, 0, 0);
        cellRow->addWidget(toggle);
        m_table->setCellWidget(i, 0, cell);
        auto *name = new QTableWidgetItem(s.workflowName.row());
        name->setToolTip(s.workflowName.toolTip());
        name->setData(Qt::UserRole, s.workflowId.wire());
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        m_table->setItem(i, 1, name);
        const auto preset = WFCronPresets::matching(s.cronExpr.wire());
        auto *cron = new QTableWidgetItem(preset ? OutsideText::sentence(QStringLiteral("%1  ·  %2"),
                                              s.cronExpr, WFCronPresets::label(*preset))
                                                 : s.cronExpr.row());
        cron->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_table->setItem(i, 2, cron);
        auto *zone = new QTableWidgetItem(s.timezone.row());
        zone->setForeground(secondary);
        m_table->setItem(i, 3, zone);
        const QString last = s.lastRunAt
            ? QLocale().toString(s.lastRunAt->toLocalTime(), QLocale::ShortFormat)
            : QStringLiteral("—");
        auto *lastRun = new QTableWidgetItem(last);
        lastRun->setForeground(secondary);
        m_table->setItem(i, 4, lastRun);
    }
    m_table->setAlternatingRowColors(!rows.isEmpty());
    // A list that couldn't be read is no list of none.
    m_empty->setVisible(rows.isEmpty() && !m_model->error());
    m_refresh->setLoading(m_model->loading());
    m_empty->setGeometry(m_table->viewport()->geometry());
    m_subtitle->setText(m_model->subtitle());
    m_error->setVisible(m_model->error().has_value());
    if (m_model->error())
        m_error->setMessage(*m_model->error());
}

} // namespace Pelorin

#include "moc_WorkflowSchedulesView.cpp"
