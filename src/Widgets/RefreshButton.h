#pragma once
// "Refresh" with a turning arrow while a load runs. It stays enabled while loading: a page that must
// not start a second load guards that itself. Ctrl+R is the window's, which presses the current
// page's button (keyTarget() of its key area): a key of each button's own would be ambiguous
// wherever two show. Only that button's tooltip names the key; a section's or a sheet's does not.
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

    // The area whose page Ctrl+R refreshes; its key target is the visible button highest up in it
    // (the page's header; a section's comes lower). None when nothing there shows one.
    static void setKeyArea(QWidget *area);
    static RefreshButton *keyTarget(QWidget *area);
    // Whether Ctrl+R presses this button now.
    bool isKeyTarget() const;

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *) override;

private:
    void refreshLook();
    void refreshIcon();
    void refreshTexts();

    bool m_loading = false;
    bool m_live = false;
    int m_timer = 0;
    int m_angle = 0;
};

} // namespace Pelorin
