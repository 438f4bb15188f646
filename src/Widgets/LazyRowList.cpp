#include "Widgets/LazyRowList.h"

#include "Widgets/SliderScrollBar.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace Pelorin {

namespace {

// How far beyond the viewport rows are kept built, in viewport heights: behind the way the user
// scrolls, and ahead of it, where the next rows are built before they come into view.
constexpr double lazyRowsBehind = 1.0;
constexpr double lazyRowsAhead = 2.0;
constexpr int lazyRowsEndSlack = 4;
// What one step may spend building rows that are not in view yet; the rest waits for the next turn
// of the event loop, so no single step freezes the window for long.
constexpr qint64 lazyRowsBudgetNs = 2'500'000;
// Widgets kept aside for other rows: about what a few viewports hold.
constexpr qsizetype lazyRowsSpares = 32;

} // namespace

LazyRowList::LazyRowList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bar = new SliderScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(m_bar);
    m_bar->setSingleStep(24);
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
    // They showed rows of a model that is gone.
    clearSpares();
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

void LazyRowList::drop(Slot &slot, bool keep)
{
    if (QWidget *widget = slot.widget) {
        widget->hide();
        if (keep && m_keep && m_keep(widget)) {
            // The oldest goes first: the rows out of reach the longest are the least likely back.
            if (m_spares.size() >= lazyRowsSpares) {
                if (QWidget *oldest = m_spares.takeFirst())
                    oldest->deleteLater();
            }
            m_spares.append(widget);
        } else {
            // Later: the widget may be the one whose click brought us here.
            widget->deleteLater();
        }
    }
    slot.widget = nullptr;
}

QWidget *LazyRowList::takeSpare(int row)
{
    for (qsizetype index = m_spares.size() - 1; index >= 0; --index) {
        QWidget *widget = m_spares[index];
        if (!widget) {
            m_spares.removeAt(index);
            continue;
        }
        if (m_recycle(widget, row)) {
            m_spares.removeAt(index);
            return widget;
        }
    }
    return nullptr;
}

void LazyRowList::clearSpares()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_spares)) {
        if (widget)
            widget->deleteLater();
    }
    m_spares.clear();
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
    QElapsedTimer started;
    started.start();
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
    const int viewHeight = viewport()->height();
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
    // Rows in view are built now; those only in reach nearest first, the way the user scrolls before
    // the other, while the step's budget lasts.
    bool deferred = false;
    bool builtAhead = false;
    bool builtInView = false;
    const auto build = [&](Slot &slot, int row) {
        QWidget *spare = m_recycle ? takeSpare(row) : nullptr;
        slot.widget = spare ? spare : m_make(row, viewport());
        slot.dirty = true;
    };
    // Measure what is in reach, twice at most: new heights move the window.
    for (int pass = 0; pass < 3; ++pass) {
        const int total = tops.last();
        int top = m_atEnd ? std::max(0, total - viewHeight) : bar->value();
        if (anchorRow >= 0)
            top = tops[anchorRow] + anchorDelta;
        const Reach near = reachAt(top, viewHeight);
        bool measured = false;
        const auto measureSlot = [&](Slot &slot) {
            if (slot.dirty || slot.height < 0) {
                const int height = measure(slot.widget, width);
                measured = measured || height != slot.height;
                slot.height = height;
                slot.dirty = false;
            }
        };
        QList<std::pair<qint64, int>> waiting; // (distance from the view, row)
        for (qsizetype row = 0; row < m_slots.size(); ++row) {
            Slot &slot = m_slots[row];
            if (tops[row + 1] < near.top || tops[row] > near.bottom)
                continue;
            if (!slot.widget) {
                const bool above = tops[row + 1] < top;
                const bool below = tops[row] > top + viewHeight;
                if (above || below) {
                    const qint64 distance = above ? top - tops[row + 1] : tops[row] - (top + viewHeight);
                    const bool ahead = above == (m_direction < 0);
                    waiting.append({ ahead ? distance : distance * 4 + viewHeight, int(row) });
                    continue;
                }
                build(slot, int(row));
                builtInView = true;
            }
            measureSlot(slot);
        }
        std::sort(waiting.begin(), waiting.end());
        for (const auto &[distance, row] : std::as_const(waiting)) {
            // None in a turn that built rows in view: those are what it owes the user. Else one
            // at least, so every turn gets on.
            if (builtInView || (builtAhead && started.nsecsElapsed() > lazyRowsBudgetNs)) {
                deferred = true;
                break;
            }
            build(m_slots[row], row);
            measureSlot(m_slots[row]);
            builtAhead = true;
        }
        if (!measured)
            break;
        tops = offsets(guess);
    }

    const int total = tops.last();
    const int maximum = std::max(0, total - viewHeight);
    m_bar->place(maximum, viewHeight,
        m_atEnd              ? std::optional(maximum)
            : anchorRow >= 0 ? std::optional(tops[anchorRow] + anchorDelta)
                             : std::nullopt);
    const int top = bar->value();
    const Reach near = reachAt(top, viewHeight);
    const int x = (viewport()->width() - width) / 2;
    scrollPlacedRows(tops, top, near, x, width);
    for (qsizetype row = 0; row < m_slots.size(); ++row) {
        Slot &slot = m_slots[row];
        if (tops[row + 1] < near.top || tops[row] > near.bottom) {
            drop(slot, true);
            continue;
        }
        if (!slot.widget)
            continue;
        slot.widget->setGeometry(x, tops[row] - top, width, slot.height);
        if (slot.widget->isHidden())
            slot.widget->show();
    }
    m_lastValue = top;
    m_inLayout = false;
    if (deferred)
        scheduleLayout();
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
    const int ahead = int(viewHeight * lazyRowsAhead);
    const int behind = int(viewHeight * lazyRowsBehind);
    const bool up = m_direction < 0;
    return { top - (up ? ahead : behind), top + viewHeight + (up ? behind : ahead) };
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
    if (value != m_lastValue)
        m_direction = value < m_lastValue ? -1 : 1;
    m_lastValue = value;
    m_atEnd = value >= verticalScrollBar()->maximum() - lazyRowsEndSlack;
    relayout();
}

} // namespace Pelorin

#include "moc_LazyRowList.cpp"
