#include "Widgets/LazyRowList.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace Pelorin {

namespace {

// How far beyond the viewport built rows are kept, in viewport heights.
constexpr double lazyRowsReach = 1.0;
constexpr int lazyRowsEndSlack = 4;

} // namespace

LazyRowList::LazyRowList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
}

LazyRowList::~LazyRowList() = default;

void LazyRowList::setModel(QAbstractItemModel *model, Make make, Update update)
{
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    m_make = std::move(make);
    m_update = std::move(update);
    rebuildAll();
    if (!m_model)
        return;
    connect(
        m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row)
                m_slots.insert(row, Slot {});
            scheduleLayout();
        });
    connect(
        m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            for (int row = last; row >= first; --row) {
                drop(m_slots[row]);
                m_slots.removeAt(row);
            }
            scheduleLayout();
        });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                Slot &slot = m_slots[row];
                if (slot.widget && !(m_update && m_update(slot.widget, row)))
                    drop(slot);
                slot.dirty = true;
            }
            scheduleLayout();
        });
    connect(m_model, &QAbstractItemModel::modelReset, this, &LazyRowList::rebuildAll);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &LazyRowList::rebuildAll);
}

void LazyRowList::rebuildAll()
{
    for (Slot &slot : m_slots)
        drop(slot);
    m_slots.clear();
    if (m_model)
        m_slots.resize(m_model->rowCount());
    scheduleLayout();
}

QWidget *LazyRowList::widgetAt(int row) const
{
    return row >= 0 && row < m_slots.size() ? m_slots[row].widget.data() : nullptr;
}

int LazyRowList::builtCount() const
{
    return int(std::count_if(m_slots.cbegin(), m_slots.cend(), [](const Slot &slot) { return slot.widget; }));
}

void LazyRowList::setFollowsEnd(bool follows)
{
    m_followsEnd = follows;
    m_atEnd = follows;
    scheduleLayout();
}

void LazyRowList::scrollToEnd()
{
    m_atEnd = true;
    scheduleLayout();
}

void LazyRowList::layoutNow()
{
    do
        relayout();
    while (m_scheduled);
}

void LazyRowList::drop(Slot &slot)
{
    if (QWidget *widget = slot.widget) {
        widget->hide();
        // Later: the widget may be the one whose click brought us here.
        widget->deleteLater();
    }
    slot.widget = nullptr;
}

void LazyRowList::scheduleLayout()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] { relayout(); });
}

int LazyRowList::contentWidth() const
{
    return std::max(1, std::min(viewport()->width() - 2 * m_margin, m_maxWidth));
}

int LazyRowList::measure(QWidget *widget, int width) const
{
    if (widget->hasHeightForWidth())
        return std::max(0, widget->heightForWidth(width));
    return std::max(0, widget->sizeHint().height());
}

int LazyRowList::estimate() const
{
    qint64 total = 0;
    int count = 0;
    for (const Slot &slot : m_slots) {
        if (slot.height > 0) {
            total += slot.height;
            ++count;
        }
    }
    return count ? int(total / count) : 60;
}

void LazyRowList::relayout()
{
    m_scheduled = false;
    if (m_inLayout)
        return;
    m_inLayout = true;
    const auto offsets = [&](int guess) {
        QList<int> tops(m_slots.size() + 1);
        int y = m_margin;
        bool first = true;
        for (qsizetype row = 0; row < m_slots.size(); ++row) {
            const int h = m_slots[row].height < 0 ? guess : m_slots[row].height;
            if (h > 0 && !first)
                y += m_spacing;
            tops[row] = y;
            y += h;
            first = first && h == 0;
        }
        tops[m_slots.size()] = y + m_margin;
        return tops;
    };

    QScrollBar *bar = verticalScrollBar();
    int viewHeight = viewport()->height();
    // The row at the top of the view as last placed (rows never measured at the estimate of then)
    // and how far into it the view starts, to hold it in place.
    int anchorRow = -1;
    int anchorDelta = 0;
    if (!m_atEnd) {
        const QList<int> placed = offsets(m_lastGuess);
        for (qsizetype row = 0; row < m_slots.size(); ++row) {
            if (placed[row + 1] > bar->value()) {
                anchorRow = int(row);
                anchorDelta = bar->value() - placed[row];
                break;
            }
        }
    }
    // The scroll area shows or hides its bar a turn after the range changes: rows built before would
    // be measured and painted at a width they lose at once. Set the range from the estimate and
    // apply the bar now, so the rows are built at the width they keep.
    bar->setRange(0, std::max(0, offsets(estimate()).last() - viewHeight));
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && isVisible()
        && bar->isVisibleTo(this) != (bar->maximum() > 0)) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); // lays the bar and viewport out now
        viewHeight = viewport()->height();
    }
    const int width = contentWidth();
    if (width != m_lastWidth || m_remeasure) {
        // Heights at another width are no estimate: rows out of reach take the average again.
        for (Slot &slot : m_slots) {
            slot.dirty = true;
            if (!slot.widget)
                slot.height = -1;
        }
        m_lastWidth = width;
        m_remeasure = false;
    }
    const int guess = estimate();
    m_lastGuess = guess;
    QList<int> tops = offsets(guess);
    // Rows in view are built, as a list view paints what it shows; those near it stay built while
    // they are, so a short scroll back finds them.
    // Measure what is in view, twice at most: new heights move the window.
    for (int pass = 0; pass < 3; ++pass) {
        const int total = tops.last();
        int top = m_atEnd ? std::max(0, total - viewHeight) : bar->value();
        if (anchorRow >= 0)
            top = tops[anchorRow] + anchorDelta;
        const Reach near = reachAt(top, viewHeight);
        bool measured = false;
        for (qsizetype row = 0; row < m_slots.size(); ++row) {
            Slot &slot = m_slots[row];
            if (tops[row + 1] < near.top || tops[row] > near.bottom)
                continue;
            if (!slot.widget) {
                if (tops[row + 1] < top || tops[row] > top + viewHeight)
                    continue;
                slot.widget = m_make(int(row), viewport());
                slot.dirty = true;
            }
            if (slot.dirty || slot.height < 0) {
                const int height = measure(slot.widget, width);
                measured = measured || height != slot.height;
                slot.height = height;
                slot.dirty = false;
            }
        }
        if (!measured)
            break;
        tops = offsets(guess);
    }

    const int total = tops.last();
    const int maximum = std::max(0, total - viewHeight);
    bar->setRange(0, maximum);
    bar->setPageStep(viewHeight);
    if (m_atEnd)
        bar->setValue(maximum);
    else if (anchorRow >= 0)
        bar->setValue(tops[anchorRow] + anchorDelta);
    const int top = bar->value();
    const Reach near = reachAt(top, viewHeight);
    const int x = (viewport()->width() - width) / 2;
    scrollPlacedRows(tops, top, near, x, width);
    bool shownAny = false;
    for (qsizetype row = 0; row < m_slots.size(); ++row) {
        Slot &slot = m_slots[row];
        if (tops[row + 1] < near.top || tops[row] > near.bottom) {
            drop(slot);
            continue;
        }
        if (!slot.widget)
            continue;
        slot.widget->setGeometry(x, tops[row] - top, width, slot.height);
        if (slot.widget->isHidden()) {
            slot.widget->show();
            shownAny = true;
        }
    }
    m_inLayout = false;
    // A widget shown asks for its paint by a posted event, which would come after the paint already
    // due and paint every row just shown a second time: ask now, for the paint that is due.
    if (shownAny)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void LazyRowList::scrollPlacedRows(const QList<int> &tops, int top, Reach near, int x, int width)
{
    // When every row on screen moves by the same distance (a row at the end grew while the end is
    // held), the viewport's pixels are moved rather than every row painted again: only the strip
    // that comes into view and what changed in a row are painted. A row that goes out of reach is
    // hidden where it lands, out of view.
    std::optional<int> dy;
    for (qsizetype row = 0; row < m_slots.size(); ++row) {
        const Slot &slot = m_slots[row];
        if (!slot.widget || slot.widget->isHidden())
            continue;
        if (tops[row + 1] < near.top || tops[row] > near.bottom)
            continue;
        const QRect was = slot.widget->geometry();
        if (was.x() != x || was.width() != width)
            return;
        const int move = tops[row] - top - was.y();
        if (dy && *dy != move)
            return;
        dy = move;
    }
    if (dy && *dy != 0)
        viewport()->scroll(0, *dy);
}

LazyRowList::Reach LazyRowList::reachAt(int top, int viewHeight) const
{
    const int margin = int(viewHeight * lazyRowsReach);
    return { top - margin, top + viewHeight + margin };
}

bool LazyRowList::viewportEvent(QEvent *event)
{
    // A row's layout changed (a card opened, text grew): measure again.
    if (event->type() == QEvent::LayoutRequest) {
        for (Slot &slot : m_slots) {
            if (slot.widget)
                slot.dirty = true;
        }
        // Now rather than on a timer: the rows are placed before the paint that is already due.
        relayout();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void LazyRowList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    scheduleLayout();
}

void LazyRowList::scrollContentsBy(int, int)
{
    // The user scrolled: at the end the bottom is held from now on, elsewhere the top row.
    if (m_inLayout)
        return;
    const int value = verticalScrollBar()->value();
    m_atEnd = m_followsEnd && value >= verticalScrollBar()->maximum() - lazyRowsEndSlack;
    relayout();
}

} // namespace Pelorin

#include "moc_LazyRowList.cpp"
