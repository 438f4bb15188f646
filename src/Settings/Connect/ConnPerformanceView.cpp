/*
 * Shows the performance model in a sortable table with a picker for the time window. The table
 * reads through a proxy that sorts on the model's raw numbers and adds text colours, while the
 * cells display the formatted strings. Picking a window calls setDays; daysChanged brings the
 * picker back when the model returns to the window of its rows. Each model reset decides whether
 * the table or the empty message is visible.
 */
#include "Settings/Connect/ConnPerformanceView.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/Connect/ConnPerformanceModel.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Layout.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

namespace {

// Tints the success cell by its raw percentage.
class ConnPerfSorted : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole && index.column() == ConnPerformanceModel::Success) {
            // The index belongs to the proxy, so the base class is asked, which maps it to the
            // source row. The sort role gives the number itself, where the display role would give
            // formatted text.
            const double success
                = QSortFilterProxyModel::data(index, ConnPerformanceModel::sortRole).toDouble();
            switch (ConnPerformanceModel::tint(success)) {
            case ConnPerformanceModel::Tint::Green:
                return Theme::color(NamedColor::Green);
            case ConnPerformanceModel::Tint::Orange:
                return Theme::color(NamedColor::Orange);
            case ConnPerformanceModel::Tint::Red:
                return Theme::color(NamedColor::Red);
            }
        }
        if (role == Qt::ForegroundRole && index.column() == ConnPerformanceModel::Range)
            return Theme::color(NamedColor::Secondary);
        return QSortFilterProxyModel::data(index, role);
    }
};

} // namespace

const QList<int> &ConnPerformanceView::windows()
{
    // The picker's labels in the constructor follow this order, since a segment's index is looked
    // up here.
    static const QList<int> days { 7, 30, 90 };
    return days;
}

ConnPerformanceView::ConnPerformanceView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new ConnPerformanceModel(app, this))
    , m_window(new SegmentedControl)
    , m_table(new QTableView)
    , m_sorted(new ConnPerfSorted(this))
{
    ConnPerformanceModel *model = m_model;
    m_window->setOptions({ tr("7 days"), tr("30 days"), tr("90 days") });
    // The model starts at 30 days, which is index 1 and selects the second segment.
    m_window->setCurrentIndex(int(windows().indexOf(model->days())));
    m_window->setFixedWidth(240);
    m_window->setCursor(Qt::PointingHandCursor);
    m_window->setAccessibleName(tr("Window"));
    connect(m_window, &ChoiceButtons::activated, model,
        [model](int index) { model->setDays(windows().value(index, 30)); });
    // Runs after a window change that brought no rows. The model has already set its days back, so
    // even if this selection led to setDays again, the equal value would end it there.
    connect(model, &ConnPerformanceModel::daysChanged, this,
        [this] { m_window->setCurrentIndex(int(windows().indexOf(m_model->days()))); });

    m_sorted->setSourceModel(model);
    m_sorted->setSortRole(ConnPerformanceModel::sortRole);
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    // Comes after setSortingEnabled, which itself sorts by the header's current column. Ascending
    // order puts the shortest p90 first, preceded by rows without one, whose sort key is -1.
    m_table->sortByColumn(ConnPerformanceModel::P90, Qt::AscendingOrder);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(ConnPerformanceModel::Workflow, QHeaderView::Stretch);
    // One entry per column, in enum order. The first is a placeholder, because Workflow stretches
    // and the loop starts at 1; the p50 column, for example, becomes 60 + 16 = 76 px wide.
    const int widths[] = { 0, 50, 60, 60, 60, 60, 110 };
    for (int c = 1; c < ConnPerformanceModel::ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c] + 16);

    m_empty = new EmptyState({}, ShownText::ours(tr("No completed runs")),
        ShownText::ours(tr("Percentiles appear once workflows have run in this window.")));

    QLabel *title = PaneStyle::plainLabel(ShownText::ours(tr("Duration percentiles per workflow")));
    title->setWordWrap(true); // beside the window picker in a narrow pane
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    auto *content = new QWidget;
    Column { Row { title, Stretch {}, m_window }, m_table, m_empty, spacing(10), margins(20) }.attachTo(
        content);
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    auto showEmpty = [this] {
        // Reads the source model's rows. The proxy sets no filter, so it is empty in the same
        // cases.
        const bool empty = m_model->rows().isEmpty();
        m_empty->setVisible(empty);
        m_table->setVisible(!empty);
    };
    connect(model, &QAbstractItemModel::modelReset, this, showEmpty);
    // No reset has happened yet, so the first state is set by hand; without rows this shows the
    // message and hides the table.
    showEmpty();
}

} // namespace Pelorin

#include "moc_ConnPerformanceView.cpp"
