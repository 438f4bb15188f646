#include "Widgets/LazyRowList.h"

#include "Widgets/LazyRowListAccessible.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace Pelorin {

namespace {

// How far beyond the viewport built rows are kept, in viewport heights.
constexpr double lazyRowsReach = 1.0;
constexpr int lazyRowsEndSlack = 4;
// How far outside a focused row its frame is drawn, in the margin or spacing around it.
constexpr int lazyRowsFrameGap = 3;

// A widget Tab stops at, as Qt's own tab chain decides.
bool takesTabFocus(const QWidget *widget, const QWidget *within)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled()
        && !widget->focusProxy() && widget->isVisibleTo(within);
}

// The widgets of a row Tab stops at, in the order the row made them (as Qt's tab chain has them);
// the row itself when it has none. Read from the row's own tree: the window's chain is long.
QList<QWidget *> rowTargets(QWidget *row)
{
    QList<QWidget *> targets;
    for (QWidget *widget : row->findChildren<QWidget *>()) {
        if (takesTabFocus(widget, row))
            targets.append(widget);
    }
    if (targets.isEmpty())
        targets.append(row);
    return targets;
}

} // namespace

LazyRowList::LazyRowList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(24);
    Internal::installLazyRowListAccessible();
    // A text row takes Home and End for itself though it has no cursor to move; a shortcut comes
    // before it, and a row that does edit text claims its keys first.
    for (const int key : { Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown }) {
        auto *shortcut = new QShortcut(
            QKeySequence(key), this, this, [this, key] { moveByKey(key); }, Qt::WidgetWithChildrenShortcut);
        Q_UNUSED(shortcut);
    }
    connect(qApp, &QApplication::focusChanged, this, &LazyRowList::focusChanged);
}

LazyRowList::~LazyRowList()
{
    // The rows go after the members: the focus leaving one must not reach this list.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    clearAccessibleRows();
}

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
            rowsChanged();
            scheduleLayout();
        });
    connect(
        m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            for (int row = last; row >= first; --row) {
                drop(m_slots[row]);
                m_slots.removeAt(row);
            }
            rowsChanged();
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
    rowsChanged();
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
        // Hidden with the focus, a widget would hand it on along the tab chain, to a row this list
        // would build and scroll to: the list keeps it instead.
        if (holdsFocus(slot))
            setFocus(Qt::OtherFocusReason);
        widget->hide();
        // Out of the viewport at once, so scrolling and painting it never look at the rows gone;
        // deleted later: the widget may be the one whose click brought us here.
        widget->setParent(nullptr);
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
    const int hint
        = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    // Placed at another height, the widget would take its bounds anyway and overlap its neighbours.
    return std::clamp(
        hint, widget->minimumHeight(), std::max(widget->minimumHeight(), widget->maximumHeight()));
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

QList<int> LazyRowList::rowTops(int guess) const
{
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
}

QWidget *LazyRowList::build(int row)
{
    Slot &slot = m_slots[row];
    slot.widget = m_make(row, viewport());
    slot.dirty = true;
    placeInTabOrder(row);
    return slot.widget;
}

void LazyRowList::placeInTabOrder(int row)
{
    // A widget joins the end of its window's tab chain when it is made; rows are made in any order
    // and long after what follows the list. Put the row's stops after those of the built row above
    // it (or the list), so Tab from what follows the list does not land in a row, nor a row's Tab
    // out of the list on another row.
    QWidget *before = this;
    for (int above = row - 1; above >= 0; --above) {
        if (QWidget *widget = m_slots[above].widget) {
            before = rowTargets(widget).last();
            break;
        }
    }
    QWidget *widget = m_slots[row].widget;
    const QList<QWidget *> targets = rowTargets(widget);
    if (targets.first() == widget)
        return; // a row with no stop of its own: the list gives it the focus, Qt's tab chain never
    for (QWidget *target : targets) {
        QWidget::setTabOrder(before, target);
        before = target;
    }
}

bool LazyRowList::holdsFocus(const Slot &slot) const
{
    const QWidget *focus = QApplication::focusWidget();
    return slot.widget && focus && (focus == slot.widget || slot.widget->isAncestorOf(focus));
}

void LazyRowList::relayout()
{
    m_scheduled = false;
    if (m_inLayout)
        return;
    m_inLayout = true;
    const Anchor anchor = anchorInView();
    const int viewHeight = showBarForEstimate();
    const int width = contentWidth();
    if (width != m_lastWidth || m_remeasure)
        forgetHeights(width);
    m_lastGuess = estimate();
    const QList<int> tops = measureInView(anchor, viewHeight, width);
    const bool shownAny = placeRows(tops, anchor, viewHeight, width);
    m_inLayout = false;
    updateFrame();
    // A widget shown asks for its paint by a posted event, which would come after the paint already
    // due and paint every row just shown a second time: ask now, for the paint that is due.
    if (shownAny)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

LazyRowList::Anchor LazyRowList::anchorInView() const
{
    if (m_atEnd)
        return {};
    // Rows never measured at the estimate of the last layout, as they were placed.
    const QList<int> placed = rowTops(m_lastGuess);
    const int value = verticalScrollBar()->value();
    for (qsizetype row = 0; row < m_slots.size(); ++row) {
        if (placed[row + 1] > value)
            return { int(row), value - placed[row] };
    }
    return {};
}

int LazyRowList::showBarForEstimate()
{
    // The scroll area shows or hides its bar a turn after the range changes: rows built before would
    // be measured and painted at a width they lose at once. Set the range from the estimate and
    // apply the bar now, so the rows are built at the width they keep.
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, std::max(0, rowTops(estimate()).last() - viewport()->height()));
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && isVisible()
        && bar->isVisibleTo(this) != (bar->maximum() > 0))
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); // lays the bar and viewport out now
    return viewport()->height();
}

void LazyRowList::forgetHeights(int width)
{
    // Heights at another width are no estimate: rows out of reach take the average again.
    for (Slot &slot : m_slots) {
        slot.dirty = true;
        if (!slot.widget)
            slot.height = -1;
    }
    m_lastWidth = width;
    m_remeasure = false;
}

int LazyRowList::viewTopFor(const QList<int> &tops, Anchor anchor, int viewHeight) const
{
    if (m_atEnd)
        return std::max(0, tops.last() - viewHeight);
    if (anchor.row >= 0)
        return tops[anchor.row] + anchor.delta;
    return verticalScrollBar()->value();
}

QList<int> LazyRowList::measureInView(Anchor anchor, int viewHeight, int width)
{
    QList<int> tops = rowTops(m_lastGuess);
    // Rows in view are built, as a list view paints what it shows; those near it stay built while
    // they are, so a short scroll back finds them.
    // Measure what is in view, twice at most: new heights move the window.
    for (int pass = 0; pass < 3; ++pass) {
        const int top = viewTopFor(tops, anchor, viewHeight);
        const Reach near = reachAt(top, viewHeight);
        bool measured = false;
        for (qsizetype row = 0; row < m_slots.size(); ++row) {
            Slot &slot = m_slots[row];
            if (tops[row + 1] < near.top || tops[row] > near.bottom)
                continue;
            if (!slot.widget) {
                if (tops[row + 1] < top || tops[row] > top + viewHeight)
                    continue;
                build(int(row));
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
        tops = rowTops(m_lastGuess);
    }
    return tops;
}

bool LazyRowList::placeRows(const QList<int> &tops, Anchor anchor, int viewHeight, int width)
{
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, std::max(0, tops.last() - viewHeight));
    bar->setPageStep(viewHeight);
    bar->setValue(viewTopFor(tops, anchor, viewHeight));
    const int top = bar->value();
    const Reach near = reachAt(top, viewHeight);
    const int x = (viewport()->width() - width) / 2;
    scrollPlacedRows(tops, top, near, x, width);
    bool shownAny = false;
    for (qsizetype row = 0; row < m_slots.size(); ++row) {
        Slot &slot = m_slots[row];
        if ((tops[row + 1] < near.top || tops[row] > near.bottom) && !holdsFocus(slot)) {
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
    return shownAny;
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
    if (dy && *dy != 0) {
        viewport()->scroll(0, *dy);
        // The focus frame went with the pixels.
        m_framedRect.translate(0, *dy);
    }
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

// ---- keyboard ----

int LazyRowList::rowOf(const QWidget *widget) const
{
    while (widget && widget->parentWidget() != viewport())
        widget = widget->parentWidget();
    if (!widget)
        return -1;
    for (qsizetype row = 0; row < m_slots.size(); ++row) {
        if (m_slots[row].widget == widget)
            return int(row);
    }
    return -1;
}

int LazyRowList::focusedRow() const
{
    return rowOf(QApplication::focusWidget());
}

void LazyRowList::setViewTop(int top)
{
    QScrollBar *bar = verticalScrollBar();
    top = std::clamp(top, 0, bar->maximum());
    m_atEnd = m_followsEnd && top >= bar->maximum() - lazyRowsEndSlack;
    if (top != bar->value())
        bar->setValue(top); // lays out through scrollContentsBy
    layoutNow();
}

void LazyRowList::scrollToRow(int row, const QRect &part)
{
    if (row < 0 || row >= m_slots.size())
        return;
    layoutNow();
    if (!m_slots[row].widget) {
        // Placed at the top of the view it is built there and measured; the rows around it after.
        if (m_followsEnd && row == m_slots.size() - 1)
            scrollToEnd();
        setViewTop(m_atEnd ? verticalScrollBar()->maximum() : rowTops(m_lastGuess)[row]);
    }
    // New heights move the rows: look again until the row stays in view.
    for (int pass = 0; pass < 3; ++pass) {
        QWidget *widget = m_slots[row].widget;
        if (!widget)
            return;
        const int viewHeight = viewport()->height();
        QRect wanted = widget->geometry();
        if (wanted.height() > viewHeight && part.isValid())
            wanted = part.translated(wanted.topLeft());
        int move = 0;
        if (wanted.top() < 0)
            move = wanted.top();
        else if (wanted.bottom() >= viewHeight)
            move = std::min(wanted.top(), wanted.bottom() + 1 - viewHeight);
        if (move == 0)
            return;
        const int before = verticalScrollBar()->value();
        setViewTop(before + move);
        if (verticalScrollBar()->value() == before)
            return;
    }
}

void LazyRowList::focusRow(int row, Qt::FocusReason reason)
{
    if (row < 0 || row >= m_slots.size())
        return;
    scrollToRow(row);
    QWidget *widget = m_slots[row].widget;
    if (!widget)
        return;
    const QList<QWidget *> targets = rowTargets(widget);
    QWidget *target = reason == Qt::BacktabFocusReason ? targets.last() : targets.first();
    // A widget deeper in a row taller than the view is brought to where it shows.
    if (target != widget)
        scrollToRow(row, QRect(target->mapTo(widget, QPoint(0, 0)), target->size()));
    target->setFocus(reason);
}

bool LazyRowList::leave(bool next)
{
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    for (QWidget *widget = next ? nextInFocusChain() : previousInFocusChain(); widget && widget != this;
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        if (isAncestorOf(widget) || widget->window() != window() || !takesTabFocus(widget, window()))
            continue;
        widget->setFocus(reason);
        return true;
    }
    return false;
}

bool LazyRowList::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (focus == this)
        return next && !m_slots.isEmpty() ? (focusRowInView(reason), true) : leave(next);
    const int row = rowOf(focus);
    if (row < 0)
        return QAbstractScrollArea::focusNextPrevChild(next);
    // The stop of the row that holds the focus; a widget that is none sits before the first.
    const QList<QWidget *> targets = rowTargets(m_slots[row].widget);
    qsizetype at = -1;
    for (QWidget *widget = focus; widget && at < 0; widget = widget->parentWidget())
        at = targets.indexOf(widget);
    const qsizetype to = next ? at + 1 : (at < 0 ? -1 : at - 1);
    if (to >= 0 && to < targets.size()) {
        targets[to]->setFocus(reason);
        return true;
    }
    const int toRow = next ? row + 1 : row - 1;
    if (toRow < 0 || toRow >= m_slots.size())
        return leave(next);
    focusRow(toRow, reason);
    return true;
}

void LazyRowList::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The list is a stop on the way in only: the row in view on the side Tab comes from takes it.
    // A window that opens gives its first stop the focus the same way; then the list keeps it, and
    // the rows stay as they are until a key moves into them.
    const Qt::FocusReason reason = event->reason();
    const bool tabbed = m_lastFocus && m_lastFocus->window() == window();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && tabbed && !m_slots.isEmpty())
        focusRowInView(reason);
}

void LazyRowList::focusRowInView(Qt::FocusReason reason)
{
    layoutNow();
    const QRect view = viewport()->rect();
    int first = -1, last = -1;
    for (qsizetype row = 0; row < m_slots.size(); ++row) {
        if (QWidget *widget = m_slots[row].widget; widget && widget->geometry().intersects(view)) {
            first = first < 0 ? int(row) : first;
            last = int(row);
        }
    }
    if (first < 0)
        first = last = 0;
    focusRow(reason == Qt::BacktabFocusReason ? last : first, reason);
}

bool LazyRowList::moveByKey(int key)
{
    if (m_slots.isEmpty())
        return false;
    switch (key) {
    case Qt::Key_Home:
        setViewTop(0);
        focusRow(0);
        return true;
    case Qt::Key_End:
        if (m_followsEnd)
            scrollToEnd();
        setViewTop(verticalScrollBar()->maximum());
        focusRow(int(m_slots.size()) - 1);
        return true;
    case Qt::Key_PageUp:
        pageBy(-1);
        return true;
    case Qt::Key_PageDown:
        pageBy(1);
        return true;
    default:
        return false;
    }
}

void LazyRowList::pageBy(int direction)
{
    layoutNow();
    QScrollBar *bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    int row = focusedRow();
    if (row < 0) {
        // From the list itself: from the first row in view.
        row = 0;
        while (row + 1 < m_slots.size() && rowRect(row).bottom() < 0)
            ++row;
    }
    const QRect at = rowRect(row);
    // A row taller than the view keeps the focus while the view pages through it.
    if (at.height() > viewHeight && (direction > 0 ? at.bottom() >= viewHeight : at.top() < 0)) {
        const int page = direction > 0 ? std::min(bar->pageStep(), at.bottom() + 1 - viewHeight)
                                       : std::max(-bar->pageStep(), at.top());
        setViewTop(bar->value() + page);
        if (focusedRow() != row)
            focusRow(row);
        return;
    }
    // As a list view moves its current item: to the row a view's height from this one's top.
    const QList<int> tops = rowTops(m_lastGuess);
    const int y = tops[row] + direction * viewHeight;
    const auto after = std::upper_bound(tops.cbegin(), tops.cend() - 1, y);
    int target = std::clamp(int(after - tops.cbegin()) - 1, 0, int(m_slots.size()) - 1);
    if (direction > 0)
        target = std::max(target, std::min(row + 1, int(m_slots.size()) - 1));
    else
        target = std::min(target, std::max(row - 1, 0));
    focusRow(target);
}

void LazyRowList::keyPressEvent(QKeyEvent *event)
{
    // Keys that reach the list itself (the list holds the focus, or a row passed them on).
    if (event->modifiers() == Qt::NoModifier && moveByKey(event->key())) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void LazyRowList::focusChanged(QWidget *old, QWidget *now)
{
    m_lastFocus = now;
    const int row = rowOf(now);
    // A window that opens focuses its first stop: that moves nothing.
    if (row >= 0 && old && !m_inLayout) {
        QWidget *widget = m_slots[row].widget;
        scrollToRow(row, now == widget ? QRect() : QRect(now->mapTo(widget, QPoint(0, 0)), now->size()));
    }
    updateFrame();
}

QRect LazyRowList::rowRect(int row) const
{
    if (row < 0 || row >= m_slots.size())
        return {};
    if (QWidget *widget = m_slots[row].widget)
        return widget->geometry();
    const QList<int> tops = rowTops(m_lastGuess);
    const int width = contentWidth();
    return { (viewport()->width() - width) / 2, tops[row] - verticalScrollBar()->value(), width,
        tops[row + 1] - tops[row] };
}

void LazyRowList::updateFrame()
{
    const int row = focusedRow();
    QWidget *framed = row >= 0 ? m_slots[row].widget.data() : nullptr;
    const int gap = lazyRowsFrameGap;
    const QRect rect = framed ? framed->geometry().adjusted(-gap, -gap, gap, gap) : QRect();
    if (framed == m_framed && rect == m_framedRect)
        return;
    // Only the frame's strips around the rows: the rows inside need no paint for it.
    const auto strips = [](const QRect &outer) {
        const int gap = lazyRowsFrameGap;
        return QRegion(outer).subtracted(QRegion(outer.adjusted(gap, gap, -gap, -gap)));
    };
    viewport()->update(strips(m_framedRect) + strips(rect));
    m_framed = framed;
    m_framedRect = rect;
}

void LazyRowList::paintEvent(QPaintEvent *event)
{
    QAbstractScrollArea::paintEvent(event);
    if (!m_framed || !m_framedRect.intersects(event->rect()))
        return;
    // The row holding the focus, framed in the style's focus look around it.
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(viewport());
    option.rect = m_framedRect;
    option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    option.backgroundColor = viewport()->palette().color(viewport()->backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, viewport());
}

// ---- accessibility ----

QString LazyRowList::rowText(int row) const
{
    if (row < 0 || row >= m_slots.size())
        return {};
    if (QWidget *widget = m_slots[row].widget; widget && !widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (!m_model)
        return {};
    const QModelIndex index = m_model->index(row, 0);
    const QString text = index.data(Qt::AccessibleTextRole).toString();
    return text.isEmpty() ? index.data(Qt::DisplayRole).toString() : text;
}

QAccessibleInterface *LazyRowList::accessibleRow(int row) const
{
    if (row < 0 || row >= m_slots.size())
        return nullptr;
    if (const auto found = m_accessibleRows.constFind(row); found != m_accessibleRows.cend())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface *item = Internal::newLazyRowAccessible(const_cast<LazyRowList *>(this), row);
    m_accessibleRows.insert(row, QAccessible::registerAccessibleInterface(item));
    return item;
}

void LazyRowList::clearAccessibleRows()
{
    for (const QAccessible::Id id : std::as_const(m_accessibleRows))
        QAccessible::deleteAccessibleInterface(id);
    m_accessibleRows.clear();
}

void LazyRowList::rowsChanged()
{
    // The items name rows by their number, which the change moved.
    clearAccessibleRows();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace Pelorin

#include "moc_LazyRowList.cpp"
