/*
 * Sizes a table view to its row count, up to a cap. The row count and the view's own metrics
 * become a pixel height, kept as a property on the view and fixed there with the sideways scroll
 * bar's height added. Row changes in the model repeat the whole calculation, while a new scroll
 * bar range only adds or drops the bar's share of the stored height.
 */
#include "Widgets/TableHeight.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace Pelorin {

int cappedTableHeight(int rows, int cap, int rowHeight, int headerHeight, int frame)
{
    // The inner max keeps std::clamp's upper bound from falling below its lower one, which would
    // be undefined. Ten rows of 20 capped at 4, with a header of 24 and a frame of 1, give 24 + 80
    // + 2 = 106.
    return headerHeight + std::clamp(rows, 0, std::max(cap, 0)) * rowHeight + 2 * frame;
}

int fittedTableHeight(const QTableView *view, int rows, int cap)
{
    // A header given a fixed height says so through its minimum.
    const QHeaderView *top = view->horizontalHeader();
    const int header = top->isHidden() ? 0 : std::max(top->sizeHint().height(), top->minimumHeight());
    return cappedTableHeight(
        rows, cap, view->verticalHeader()->defaultSectionSize(), header, view->frameWidth());
}

void setTableHeight(QTableView *view, int height, bool scrolls)
{
    static constexpr char rowsHeight[] = "pelorinTableHeight";
    QScrollBar *sideways = view->horizontalScrollBar();
    const auto fit = [view, sideways] {
        const int rows = view->property(rowsHeight).toInt();
        const bool shown = view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
            || (view->horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded
                && sideways->maximum() > sideways->minimum());
        view->setFixedHeight(rows + (shown ? sideways->sizeHint().height() : 0));
    };
    // The property doubles as the mark that the signal is connected, so this test must come before
    // setProperty; later calls then add no second connection.
    if (!view->property(rowsHeight).isValid())
        QObject::connect(sideways, &QScrollBar::rangeChanged, view, fit);
    view->setProperty(rowsHeight, height);
    fit();
    view->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

namespace {

void fitTable(QTableView *view, int cap)
{
    const int rows = view->model() ? view->model()->rowCount() : 0;
    setTableHeight(view, fittedTableHeight(view, rows, cap), rows > cap);
}

void followModel(QTableView *view, int cap)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const auto fit = [view = QPointer(view), cap] {
        if (view)
            fitTable(view, cap);
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, fit);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, fit);
}

} // namespace

void keepTableHeight(QTableView *view, int cap)
{
    // Fixed sections keep the rows at the default size that the height is calculated from.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    followModel(view, cap);
    fitTable(view, cap);
}

} // namespace Pelorin
