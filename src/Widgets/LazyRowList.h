#pragma once
// A scrolling column of row widgets over an item model that builds widgets only for the rows in
// the viewport, as a list view paints only those, keeps each row's measured height, and drops the
// widgets that scroll more than a view's height away, so a transcript of thousands of rows costs
// what the screen shows. Rows take the column's width (up to a maximum, centred) and their height
// for that width; an empty row takes no space and no spacing.
//
// The column opens at its end and keeps its bottom in view while the user is at the end; scrolled
// away, the first row in view stays put when rows above it change. A column that does not follow
// its end (a report) opens at its start and always holds its first row in view. Main thread.
//
// The keyboard reaches every row, built or not: Tab and Shift+Tab go through the focusable widgets
// of one row, then on to the next row's, building it; a row with none takes focus itself. Home and
// End go to the first and the last row, Page Up and Page Down a view's height, and a row that takes
// focus (by key, click or program) is built and scrolled into view. The row holding the focus is
// framed in the style's focus look and stays built while it holds it. Tabbing into the list lands on the
// first row in view (Shift+Tab: the last), and out of the first or last row leaves the list. An accessible
// client sees a list of one item per row of the model, built or not.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <functional>

class QAbstractItemModel;

namespace Pelorin {

class LazyRowList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Builds the widget of a row, parented to `parent`.
    using Make = std::function<QWidget *(int row, QWidget *parent)>;
    // Brings a built widget up to date after its row changed; false: build it anew.
    using Update = std::function<bool(QWidget *widget, int row)>;

    explicit LazyRowList(QWidget *parent = nullptr);
    ~LazyRowList() override;

    void setModel(QAbstractItemModel *model, Make make, Update update = {});
    void setContentMargins(int margin) { m_margin = margin; }
    void setSpacing(int spacing) { m_spacing = spacing; }
    void setMaximumContentWidth(int width) { m_maxWidth = width; }
    void setFollowsEnd(bool follows);

    // The built widget of a row; null when the row is out of reach.
    QWidget *widgetAt(int row) const;
    int builtCount() const;
    bool isAtEnd() const { return m_atEnd; }
    void scrollToEnd();
    // Builds and places the rows in view now rather than on the next turn of the event loop.
    void layoutNow();

    int rowCount() const { return int(m_slots.size()); }
    // The row whose widget holds the keyboard focus or contains the widget that does; -1: none.
    int focusedRow() const;
    // The row `widget` is or lies in; -1 when it is not in a row.
    int rowOf(const QWidget *widget) const;
    // Builds the row, scrolls it into view and gives focus to its first focusable widget (its last
    // for Qt::BacktabFocusReason), or to the row itself when it has none.
    void focusRow(int row, Qt::FocusReason reason = Qt::OtherFocusReason);
    // Builds the row and scrolls the view as little as shows it whole, or as much of it as fits
    // from `part` (in the row's coordinates) when it is taller than the view.
    void scrollToRow(int row, const QRect &part = {});
    // The row's accessible name: its widget's when it has one, else the model's accessible text or
    // display text.
    QString rowText(int row) const;
    // The row's rectangle in the viewport, estimated for a row not built.
    QRect rowRect(int row) const;
    // The accessible item of a row; null out of range. Kept until the rows change.
    QAccessibleInterface *accessibleRow(int row) const;

protected:
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Slot
    {
        QPointer<QWidget> widget;
        int height = -1; // -1: never measured
        // The height is an estimate until the built widget is measured again: a row that grows
        // keeps its old height meanwhile, so the rows around it are not placed by a guess.
        bool dirty = true;
    };
    // The rows kept built around a view whose top is at `top`.
    struct Reach
    {
        int top = 0;
        int bottom = 0;
    };
    Reach reachAt(int top, int viewHeight) const;
    QList<int> rowTops(int guess) const;
    QWidget *build(int row);
    void placeInTabOrder(int row);
    bool holdsFocus(const Slot &slot) const;
    void setViewTop(int top);
    // Home, End, Page Up and Page Down; false for other keys.
    bool moveByKey(int key);
    void pageBy(int direction);
    // Focus to the widget before (or after) the list in the tab order, outside it.
    bool leave(bool next);
    void focusRowInView(Qt::FocusReason reason);
    void focusChanged(QWidget *old, QWidget *now);
    void rowsChanged();
    void clearAccessibleRows();
    void updateFrame();
    void scrollPlacedRows(const QList<int> &tops, int top, Reach near, int x, int width);
    void scheduleLayout();
    // Builds, measures and places the rows in reach of the view, holding its end or its top row.
    void relayout();
    // The row at the top of the view as last placed and how far into it the view starts.
    struct Anchor
    {
        int row = -1; // none: at the end, or no rows
        int delta = 0;
    };
    Anchor anchorInView() const;
    // Sets the bar's range from the estimated heights and shows or hides it now; the view's height.
    int showBarForEstimate();
    void forgetHeights(int width);
    int viewTopFor(const QList<int> &tops, Anchor anchor, int viewHeight) const;
    // Builds the rows in view and measures those in reach until their heights settle; their tops.
    QList<int> measureInView(Anchor anchor, int viewHeight, int width);
    // Scrolls to the anchor and places the rows in reach, dropping the others; true when one was shown.
    bool placeRows(const QList<int> &tops, Anchor anchor, int viewHeight, int width);
    int contentWidth() const;
    int measure(QWidget *widget, int width) const;
    int estimate() const;
    void drop(Slot &slot);
    void rebuildAll();

    QAbstractItemModel *m_model = nullptr;
    Make m_make;
    Update m_update;
    QList<Slot> m_slots;
    int m_margin = 16;
    int m_spacing = 12;
    int m_maxWidth = QWIDGETSIZE_MAX;
    int m_lastWidth = -1;
    // The height the last layout gave rows never measured.
    int m_lastGuess = 60;
    bool m_atEnd = true;
    bool m_followsEnd = true;
    bool m_scheduled = false;
    bool m_inLayout = false;
    bool m_remeasure = false;
    // The row framed as focused, and its rectangle as framed.
    QPointer<QWidget> m_framed;
    QRect m_framedRect;
    // Where the focus was before its last move, as far as this list heard.
    QPointer<QWidget> m_lastFocus;
    mutable QHash<int, QAccessible::Id> m_accessibleRows;
};

} // namespace Pelorin
