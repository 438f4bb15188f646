#pragma once
// A row of children side by side while they get their size hints, one above the other in a
// narrower column (a page beside the agent and the sidebar), so the row never holds its page wider
// than the window: its minimum width is always its widest child's, as stacked, whichever way it
// shows now; a minimum of the children side by side held a page as wide as it was. Main thread.
#include <QWidget>

class QBoxLayout;

namespace Pelorin {

class StackingRow : public QWidget
{
    Q_OBJECT
public:
    explicit StackingRow(int spacing, QWidget *parent = nullptr);

    // The children go in here, with their stretch and alignment as in any box.
    QBoxLayout *box() const { return m_box; }
    bool stacked() const;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int sideBySide() const;

    QBoxLayout *m_box;
};

} // namespace Pelorin
