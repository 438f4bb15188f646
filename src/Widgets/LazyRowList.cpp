#include "Widgets/LazyRowList.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

namespace Pelorin {

namespace {

// How far beyond the viewport rows are kept built, in viewport heights.
constexpr double lazyRowsReach = 1.0;
constexpr int lazyRowsEndSlack = 4;
constexpr int lazyRowsPerStep = 3;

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
        // Later: the widget may be the one whose click brought us here.
        widget->hide();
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
    const auto heightOf = [&](const Slot &slot) { return slot.height < 0 ? guess : slot.height; };
    const auto offsets = [&] {
        QList<int> tops(m_slots.size() + 1);
        int y = m_margin;
        bool first = true;
        for (qsizetype row = 0; row < m_slots.size(); ++row) {
            const int h = heightOf(m_slots[row]);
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
    QList<int> tops = offsets();
    // The row at the top of the view and how far into it the view starts, to hold it in place.
    int anchorRow = -1;
    int anchorDelta = 0;
    if (!m_atEnd) {
        for (qsizetype row = 0; row < m_slots.size(); ++row) {
            if (tops[row + 1] > bar->value()) {
                anchorRow = int(row);
                anchorDelta = bar->value() - tops[row];
                break;
            }
        }
    }
    // Rows in view are built now; those only in reach a few per turn of the event loop, so no
    // single step builds two screens of rows.
    int spare = lazyRowsPerStep;
    bool deferred = false;
    // Measure what is in reach, twice at most: new heights move the window.
    for (int pass = 0; pass < 3; ++pass) {
        const int total = tops.last();
        int top = m_atEnd ? std::max(0, total - viewHeight) : bar->value();
        if (anchorRow >= 0)
            top = tops[anchorRow] + anchorDelta;
        const int reach = int(viewHeight * lazyRowsReach);
        bool measured = false;
        for (qsizetype row = 0; row < m_slots.size(); ++row) {
            Slot &slot = m_slots[row];
            const bool near = tops[row + 1] >= top - reach && tops[row] <= top + viewHeight + reach;
            if (!near)
                continue;
            if (!slot.widget) {
                const bool inView = tops[row + 1] >= top && tops[row] <= top + viewHeight;
                if (!inView && spare <= 0) {
                    deferred = true;
                    continue;
                }
                if (!inView)
                    --spare;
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
        tops = offsets();
    }

    const int total = tops.last();
    bar->setRange(0, std::max(0, total - viewHeight));
    bar->setPageStep(viewHeight);
    if (m_atEnd)
        bar->setValue(bar->maximum());
    else if (anchorRow >= 0)
        bar->setValue(tops[anchorRow] + anchorDelta);
    const int top = bar->value();
    const int reach = int(viewHeight * lazyRowsReach);
    const int x = (viewport()->width() - width) / 2;
    for (qsizetype row = 0; row < m_slots.size(); ++row) {
        Slot &slot = m_slots[row];
        const bool near = tops[row + 1] >= top - reach && tops[row] <= top + viewHeight + reach;
        if (!near) {
            drop(slot);
            continue;
        }
        if (!slot.widget)
            continue;
        slot.widget->setGeometry(x, tops[row] - top, width, slot.height);
        if (slot.widget->isHidden())
            slot.widget->show();
    }
    m_inLayout = false;
    if (deferred)
        scheduleLayout();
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
    m_atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum() - lazyRowsEndSlack;
    relayout();
}

} // namespace Pelorin

#include "moc_LazyRowList.cpp"
