#pragma once
// The icon rail at the window's left edge: the brand mark, one button per group, and the account
// menu at the foot. A click on a group's button only reports the group; the root view decides.
#include "App/NavGroup.h"
#include "Shared/Outside.h"

#include <QToolButton>
#include <QWidget>

class QMenu;

namespace Pelorin {

class AppModel;
class Capsule;

class RailButton : public QWidget
{
    Q_OBJECT
public:
    RailButton(NavGroup group, QWidget *parent = nullptr);
    void setState(bool isActive, bool isShown, qint64 badge);
    NavGroup group() const { return m_group; }
    bool isActive() const { return m_active; }
    bool isShown() const { return m_shown; }
    bool isHovering() const { return m_hovering; }
    qint64 badge() const { return m_badge; }
    // The tile's fill: accent at 15 % when active, quaternary when shown or pointed at, else clear.
    QColor tileColor() const;
    QSize sizeHint() const override { return { 72, 54 }; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QRectF badgeRect(const QRectF &tile, int width) const;
    NavGroup m_group;
    bool m_active = false;
    bool m_shown = false;
    bool m_hovering = false;
    qint64 m_badge = 0;
};

class RailAccountButton : public QToolButton
{
    Q_OBJECT
public:
    RailAccountButton(AppModel &app, QWidget *parent = nullptr);
    QMenu *accountMenu() const { return m_menu; }
    // The user's e-mail, else name, else "Account"; for the menu header and tooltip.
    static ShownText displayEmailFirst(
        const std::optional<Outside> &email, const std::optional<Outside> &name);

private:
    void refresh();

    AppModel &m_app;
    QMenu *m_menu;
};

class NavRail : public QWidget
{
    Q_OBJECT
public:
    NavRail(AppModel &app, QWidget *parent = nullptr);
    void setGroups(NavGroup active, NavGroup shown);
    RailButton *button(NavGroup group) const { return m_buttons[int(group)]; }
    RailAccountButton *accountButton() const { return m_account; }

Q_SIGNALS:
    void groupClicked(Pelorin::NavGroup group);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refreshBadges();

    AppModel &m_app;
    RailButton *m_buttons[5] {};
    RailAccountButton *m_account;
    NavGroup m_active = NavGroup::Runner;
    NavGroup m_shown = NavGroup::Runner;
};

} // namespace Pelorin
