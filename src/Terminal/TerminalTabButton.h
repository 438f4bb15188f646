#pragma once
// One chip of the Terminal page's tab strip: a dot coloured by the tab's phase, its title (one
// line, at most 160 px) and a close button that is invisible (but still takes clicks) unless the
// chip is selected or hovered. A click selects, the context menu offers "Restart Shell" and
// "Close Tab". Main thread; follows its session until the session goes.
#include "Terminal/TerminalSession.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace Pelorin {

class TerminalTabButton : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalTabButton(TerminalSession &session, QWidget *parent = nullptr);

    TerminalSession *session() const { return m_session; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    QToolButton *closeButton() const { return m_close; }
    QLabel *titleLabel() const { return m_title; }
    // The dot's colour for the session's phase now.
    QColor dotColor() const;

Q_SIGNALS:
    void selectRequested();
    void closeRequested();
    void restartRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void sync();
    void syncCloseVisibility();

    QPointer<TerminalSession> m_session;
    QWidget *m_dot;
    QLabel *m_title;
    QToolButton *m_close;
    bool m_selected = false;
    bool m_hovering = false;
};

} // namespace Pelorin
