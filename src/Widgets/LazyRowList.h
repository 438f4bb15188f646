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
#include <QAbstractScrollArea>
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

protected:
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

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
    void scrollPlacedRows(const QList<int> &tops, int top, Reach near, int x, int width);
    void scheduleLayout();
    void relayout();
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
};

} // namespace Pelorin
