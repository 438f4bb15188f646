#pragma once
// The place of the current tab's terminal view in the page. The view is handed in, never made
// here: the page keeps one view per tab and moves it in and out of the host, so every tab keeps
// its scroll position and selection. A view put in takes the keyboard on the next turn of the
// event loop, once it is in its window. Main thread.
#include <QPointer>
#include <QWidget>

namespace Pelorin {

class TerminalView;

class TerminalHost : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalHost(QWidget *parent = nullptr);

    TerminalView *view() const;
    // Takes `view` from wherever it is (the previous one is hidden and given back to `keeper`);
    // none empties the host.
    void setView(TerminalView *view, QWidget *keeper);

private:
    QPointer<TerminalView> m_view;
};

} // namespace Pelorin
