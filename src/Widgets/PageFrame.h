#pragma once
// A page's frame: the header row of `pageHeader` (an optional back button, the title over the
// subtitle, the page's toolbar controls on the right) over the page's body. The body is either a
// scrolling column (`column()`, for dashboards) or one widget that fills the rest (`setBody`). The
// pages of a NavStack each have their own frame; a pushed one shows the back button.
#include "Shared/ShownText.h"

#include <QScrollArea>
#include <QWidget>
#include <initializer_list>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

// A page's scroll area, which keeps the user's place when the focused control goes away. A plain
// QScrollArea scrolls to whichever control takes the focus next, also when the focus moves only
// because its holder was disabled or hidden ("Create" turning into "Creating…", a button whose
// row is rebuilt after an action): the page then jumps toward its top under the user's hand. The
// focus moved by Tab still scrolls into view.
class PageScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override;
};

// A scrolling column (a PageScrollArea): margins 20, `spacing` between items; `column` is its layout.
QScrollArea *scrollingColumn(QVBoxLayout *&column, int spacing = 18);

// A column (a PageScrollArea, no margins or spacing) that scrolls only when it is shorter than its
// pieces need: each keeps at least its least height (one that wraps, its height at the column's
// width; any other, its minimum), and what the window has beyond goes to the pieces that stretch.
// A plain scroll area asks for the pieces' preferred heights, so a page scrolled whenever a table
// in it could show more rows; and a page outside one had its cards cut to slivers when short.
QScrollArea *leastHeightColumn(QVBoxLayout *&column);

class PageFrame : public QWidget
{
    Q_OBJECT
public:
    PageFrame(const ShownText &title, std::initializer_list<QWidget *> controls, QWidget *parent = nullptr);

    void setTitle(const ShownText &title);
    void setSubtitle(const ShownText &subtitle);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

    // Shows the back button before the title; it emits backRequested, once the unsaved edits of
    // the page the frame heads (its parent) are let go (EditGuard).
    void setBackVisible(bool visible);
    QToolButton *backButton() const { return m_back; }

    // The scrolling column of the body (margins 20, spacing 18), made on first use.
    QVBoxLayout *column();
    QScrollArea *scrollArea() const { return m_scroll; }
    // One widget that fills the body instead of the column; the frame takes ownership.
    void setBody(QWidget *body);

Q_SIGNALS:
    void backRequested();

private:
    QVBoxLayout *m_layout;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_back;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace Pelorin
