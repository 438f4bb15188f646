#pragma once
// Keeps a scrolling log at its end while the user leaves it there. Views lay their content out
// later than it arrives (a list's wrapped rows, a text's wrapped lines, a scroll bar that comes in
// and narrows them), so a scroll to the end made when a line arrives falls short once the layout
// catches up, and the next line finds the view no longer at its end. The follower moves with the
// scroll bar's range instead: while the view is at its end, every growth of the range takes it to
// the new end; scrolled elsewhere, the view stays where the user put it, and scrolling back to the
// end follows again. Owned by the area; main thread.
#include <QObject>

class QAbstractScrollArea;
class QScrollBar;

namespace Pelorin {

class EndFollower : public QObject
{
public:
    explicit EndFollower(QAbstractScrollArea *area);

    bool isAtEnd() const { return m_atEnd; }
    // Back to the end and following (a restart, a view shown anew).
    void toEnd();

    // Around a change that replaces the whole content: whatever the view passes through meanwhile,
    // it ends at the end when it was there before, and otherwise where the change left it.
    class Rewrite
    {
    public:
        explicit Rewrite(EndFollower &follower);
        ~Rewrite();
        Rewrite(const Rewrite &) = delete;
        Rewrite &operator=(const Rewrite &) = delete;

    private:
        EndFollower &m_follower;
        bool m_wasAtEnd;
    };

private:
    QScrollBar *m_bar;
    bool m_atEnd = true;
    bool m_held = false;
    bool m_moving = false;
};

} // namespace Pelorin
