/*
 * Draws the group buttons and the account menu, and turns clicks into signals or model calls. A
 * click on a RailButton leaves as NavRail::groupClicked() and changes no selection here; the
 * highlight moves when setGroups() is called. That call and the model's activeRunsChanged both
 * lead to refreshBadges(), which pushes the active, shown and badge values into every button. The
 * account button works apart from this and rebuilds its menu, icon and texts when the cloud
 * session's state changes.
 */
#include "App/NavRail.h"

#include "App/OpaqueOver.h"
#include "AppModel/AppModel.h"
#include "Charts/DashboardComponents.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ActionText.h"
#include "Widgets/Avatar.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Pelorin {

RailButton::RailButton(NavGroup group, QWidget *parent)
    : QWidget(parent)
    , m_group(group)
{
    // The same numbers are repeated in sizeHint(), and the rail's width is built on them; change
    // them together.
    setFixedSize(72, 54);
    setPointer(this);
    setToolTip(NavGroups::title(group));
    setAccessibleName(NavGroups::title(group));
}

void RailButton::setState(bool isActive, bool isShown, qint64 badge)
{
    m_active = isActive;
    m_shown = isShown;
    m_badge = badge;
    // Gives assistive tools the active state that is otherwise shown only by colour; the empty
    // string clears it again.
    setAccessibleDescription(isActive ? QStringLiteral("Current section") : QString());
    update();
}

QColor RailButton::tileColor() const
{
    // Tested first, so pointing at the active tile does not change its fill.
    if (m_active)
        return Theme::withAlpha(Theme::accent(), 0.15);
    if (m_shown || m_hovering)
        return Theme::quaternaryFill();
    return Qt::transparent;
}

void RailButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont base = font();
    QFont titleFont = base;
    titleFont.setPixelSize(10);
    titleFont.setWeight(m_shown ? QFont::DemiBold : QFont::Medium);
    const int titleHeight = QFontMetrics(titleFont).height();
    // Centres the tile, a gap of 4 and the title as one block: a title 12 high gives (54 - 48) / 2
    // = 3.
    const int top = (height() - (32 + 4 + titleHeight)) / 2;
    const QRectF tile((width() - 38) / 2.0, top, 38, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(tileColor());
    p.drawRoundedRect(tile, 9, 9);
    const QColor iconColor
        = m_active ? Theme::accent() : (m_shown ? Theme::primaryLabel() : Theme::secondaryLabel());
    const QRect iconRect(int(tile.center().x()) - 9, int(tile.center().y()) - 9, 18, 18);
    p.drawPixmap(iconRect, Icons::pixmap(NavGroups::symbol(m_group), 18, iconColor, devicePixelRatioF()));
    p.setFont(titleFont);
    p.setPen(m_shown ? Theme::primaryLabel() : Theme::secondaryLabel());
    p.drawText(QRect(0, int(tile.bottom()) + 4, width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop,
        NavGroups::title(m_group));
    if (m_badge > 0) {
        QFont badgeFont = base;
        badgeFont.setPixelSize(9);
        badgeFont.setWeight(QFont::Bold);
        const QString text = QString::number(m_badge);
        // The minimum width equals the badge's height of 14, so with a corner radius of 7 a short
        // number sits in a circle; text 15 wide gives a pill of 23.
        const int w = std::max(14, QFontMetrics(badgeFont).horizontalAdvance(text) + 8);
        const QRectF badge = badgeRect(tile, w);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accent());
        p.drawRoundedRect(badge, 7, 7);
        p.setFont(badgeFont);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, text);
    }
}

// Over the tile's top-right corner, yet whole inside the button: the tile sits near its top edge.
QRectF RailButton::badgeRect(const QRectF &tile, int width) const
{
    // With the tile's top at 3 the badge would start at -4 and is held at 1. The tile's right edge
    // is at 55: a badge 14 wide starts at 52, while one 30 wide would start at 44 and is pulled
    // back to 41 to keep one pixel free.
    const qreal top = std::max(1.0, tile.top() - 7);
    return QRectF(std::min(tile.right() - width / 2.0 + 4, this->width() - 1.0 - width), top, width, 14);
}

void RailButton::enterEvent(QEnterEvent *)
{
    m_hovering = true;
    update();
}

void RailButton::leaveEvent(QEvent *)
{
    m_hovering = false;
    update();
}

void RailButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release and only with the pointer still inside, so a press can be called off by
    // dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

RailAccountButton::RailAccountButton(AppModel &app, QWidget *parent)
    : QToolButton(parent)
    , m_app(app)
    , m_menu(new QMenu(this))
{
    setFixedSize(38, 38);
    setIconSize(QSize(30, 30));
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    // Removes the frame and the menu arrow that a tool button with a menu would otherwise draw
    // beside the avatar.
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                 "QToolButton::menu-indicator { image: none; width: 0; }"));
    setPointer(this);
    connect(&app.cloud(), &CloudSession::stateChanged, this, &RailAccountButton::refresh);
    refresh();
}

ShownText RailAccountButton::displayEmailFirst(
    const std::optional<Outside> &email, const std::optional<Outside> &name)
{
    if (email)
        return email->shown();
    if (name)
        return name->shown();
    return ShownText::ours(QStringLiteral("Account"));
}

void RailAccountButton::refresh()
{
    // Every refresh starts from an empty menu; without this the entries of the previous state
    // would pile up above the new ones.
    m_menu->clear();
    const auto user = m_app.cloud().user();
    // The menu entries capture this pointer by value, so the model must outlive the button.
    AppModel *app = &m_app;
    if (user) {
        const ShownText emailFirst = displayEmailFirst(user->email, user->name);
        // The same helper with its arguments swapped, so here the name wins and the e-mail is the
        // fallback, despite the parameter names. With only one of the two present both results are
        // equal; with neither, both read "Account".
        const ShownText nameFirst = displayEmailFirst(user->name, user->email);
        setIcon(QIcon(initialsAvatar(nameFirst, 30, devicePixelRatioF())));
        setToolTip(
            OutsideText::toolTip(OutsideText::sentence(QStringLiteral("Signed in as %1"), emailFirst)));
        setAccessibleName(OutsideText::sentence(QStringLiteral("Account, %1"), nameFirst));
        // A disabled entry serves as the menu's heading: visible, but not selectable.
        m_menu->addAction(actionText(emailFirst))->setEnabled(false);
        m_menu->addSeparator();
        m_menu->addAction(tr("Profile"), this, [app] { app->setSelection(SidebarItem::Profile); });
        m_menu->addAction(tr("Billing"), this, [app] { app->setSelection(SidebarItem::CloudBilling); });
        m_menu->addAction(tr("Settings"), this, [app] { app->setSelection(SidebarItem::Settings); });
        m_menu->addSeparator();
        m_menu->addAction(tr("Sign Out of Pelorin Cloud"), this, [app] { app->signOutCloud(); });
    } else {
        setIcon(Icons::get(QStringLiteral("person.crop.circle"), Theme::secondaryLabel()));
        setIconSize(QSize(24, 24));
        setToolTip(QStringLiteral("Not signed in to Pelorin Cloud"));
        setAccessibleName(QStringLiteral("Account, signed out"));
        m_menu->addAction(
            tr("Sign In to Pelorin Cloud…"), this, [app] { detach(CloudSignIn::run(app->cloud())); });
        m_menu->addAction(tr("Profile"), this, [app] { app->setSelection(SidebarItem::Profile); });
        m_menu->addAction(tr("Settings"), this, [app] { app->setSelection(SidebarItem::Settings); });
    }
    // A signed-out pass leaves the icon size at 24, so it is put back here; otherwise the 30-pixel
    // avatar would be scaled down after signing in.
    if (user)
        setIconSize(QSize(30, 30));
}

NavRail::NavRail(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_account(new RailAccountButton(app))
{
    setFixedWidth(84);
    setAccessibleName(QStringLiteral("Sections"));
    auto *layout = new QVBoxLayout(this);
    // The side margins of 6 and the 72-wide buttons add up to the fixed width of 84.
    layout->setContentsMargins(6, 50, 6, 14);
    layout->setSpacing(4);
    auto *mark = new BrandMark(28);
    mark->setToolTip(QStringLiteral("Pelorin"));
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    for (NavGroup group : NavGroups::all()) {
        auto *button = new RailButton(group);
        // Stored by enum value, as button() and refreshBadges() read it. Every slot must be filled
        // before refreshBadges() runs at the end of the constructor, since it uses the pointers
        // unchecked.
        m_buttons[int(group)] = button;
        connect(button, &RailButton::clicked, this, [this, group] { Q_EMIT groupClicked(group); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    layout->addSpacing(8);
    // The account button was created without a parent; adding it to the layout makes the rail its
    // parent and owner.
    layout->addWidget(m_account, 0, Qt::AlignHCenter);
    connect(&app, &AppModel::activeRunsChanged, this, &NavRail::refreshBadges);
    refreshBadges();
}

// The two groups may differ: one button can be tinted as active while another is marked as shown.
// Until the first call both are Runner.
void NavRail::setGroups(NavGroup active, NavGroup shown)
{
    m_active = active;
    m_shown = shown;
    refreshBadges();
}

void NavRail::refreshBadges()
{
    for (NavGroup group : NavGroups::all()) {
        // Only Runner carries a count; the 0 given to the others makes their paintEvent() leave
        // the badge out.
        const qint64 badge = group == NavGroup::Runner ? m_app.runningJobs() : 0;
        m_buttons[int(group)]->setState(group == m_active, group == m_shown, badge);
    }
}

void NavRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor background = Theme::windowBackground();
    p.fillRect(rect(), background);
    // The mixed colour is right only over the colour just filled in, so both must use the same
    // `background`.
    p.setPen(opaqueOver(Theme::withAlpha(Theme::separator(), 0.6), background));
    p.drawLine(width() - 1, 0, width() - 1, height());
}

} // namespace Pelorin

#include "moc_NavRail.cpp"
