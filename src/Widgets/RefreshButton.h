#pragma once
// "Refresh" with a turning arrow while a load runs. It stays enabled while loading: a page that must
// not start a second load guards that itself. Ctrl+R is the window's, which presses the current
// page's button: a key of each button's own would be ambiguous wherever two show.
#include <QToolButton>

namespace Pelorin {

class RefreshButton : public QToolButton
{
    Q_OBJECT
public:
    explicit RefreshButton(QWidget *parent = nullptr);
    void setLoading(bool loading);
    void setLive(bool live);
    bool isLoading() const { return m_loading; }

protected:
    void timerEvent(QTimerEvent *) override;

private:
    void refreshLook();

    bool m_loading = false;
    bool m_live = false;
    int m_timer = 0;
    int m_angle = 0;
};

} // namespace Pelorin
