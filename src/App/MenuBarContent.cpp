/*
 * Builds the tray panel once, in the constructor, and from then on refresh() reads the model again
 * whenever one of the connected signals fires, setting texts, counts and visibility. The update
 * row is the exception: it follows the updater through a connection of its own. A click or a
 * shortcut first emits commandTriggered(), then runs the action. Job and command rows are looked
 * up by object name, "job." or "command." plus an id, so changing those names breaks the lookups.
 */
#include "App/MenuBarContent.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerStatusColor.h"
#include "Shared/TaskRunner.h"
#include "Update/AppUpdater.h"
#include "Widgets/Badges.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QAction>
#include <QBoxLayout>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

namespace {

// The placeholder role serves as the muted text colour. It is read at each call, so a changed
// palette shows at the next paint.
QColor secondary(const QWidget *widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Scales the widget's own font, so 10 pt becomes 9.3 pt. It counts on a font sized in points.
QFont calloutFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.93);
    return font;
}

// QString::number adds no group separators in any locale: 8080 stays "8080".
QString portText(int port)
{
    return QString::number(port);
}

} // namespace

MenuRowButton::MenuRowButton(const QString &title, const QString &symbol, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setIcon(Icons::get(symbol));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Clicking a row leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MenuRowButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Across: 8 of inset on both sides, a 16 icon and a gap of 6. Down: the taller of icon and
    // text, plus 5 above and below. A title 100 wide and 17 high gives 138 by 27. These numbers
    // have to match the ones in paintEvent().
    return QSize(16 + 16 + 6 + metrics.horizontalAdvance(text()), qMax(16, metrics.height()) + 10);
}

void MenuRowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled row gets no highlight, even with the pointer over it.
    if ((m_hovering || isDown()) && isEnabled()) {
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(0.18);
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 5, 5);
        p.fillPath(background, accent);
    }
    const QRect content = rect().adjusted(8, 5, -8, -5);
    int x = content.left();
    if (!icon().isNull()) {
        const QRect iconRect(x, content.center().y() - 8, 16, 16);
        icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    // The icon's 16 plus the gap of 6: the title starts at 30 with an icon and at 8 without one.
    if (!icon().isNull())
        x += 22;
    // The active group is named outright, so an enabled row keeps its full text colour while the
    // window is inactive.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(QRect(x, content.top(), content.right() - x, content.height()),
        Qt::AlignVCenter | Qt::AlignLeft, text());
}

void MenuRowButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuRowButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

JobRowButton::JobRowButton(const QString &title, const QString &symbol, bool boldCount, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_boldCount(boldCount)
{
    setText(title);
    // Without a symbol the icon stays null, and paintEvent() starts the title at the left edge.
    if (!symbol.isEmpty())
        setIcon(Icons::get(symbol));
    setFont(calloutFont(this));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPointer(this);
}

void JobRowButton::setCount(qint64 count)
{
    // refresh() sets every count on every signal; an unchanged one costs no repaint.
    if (m_count == count)
        return;
    m_count = count;
    update();
}

QSize JobRowButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 60 is a fixed allowance for the gap and the count, which isn't measured: a title 80 wide
    // asks for 140. A longer count doesn't change the hint.
    return QSize(metrics.horizontalAdvance(text()) + 60, metrics.height() + 2);
}

void JobRowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect area = rect();
    if (!icon().isNull()) {
        // The icon shrinks with a low row but never exceeds 14. In a row 18 high it is 14 wide,
        // and the title starts at 18 after the gap of 4.
        const int side = qMin(area.height(), 14);
        icon().paint(&p, QRect(area.left(), area.center().y() - side / 2, side, side));
        area.setLeft(area.left() + side + 4);
    }
    p.setPen(secondary(this));
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, text());

    QFont countFont = font();
    countFont.setStyleHint(QFont::Monospace);
    countFont.setFamilies({ QStringLiteral("monospace") });
    if (m_boldCount)
        countFont.setWeight(QFont::DemiBold);
    p.setFont(countFont);
    // In a plain row 0 is muted and 3 is in the primary colour; a row with a bold count uses the
    // primary colour even at 0.
    p.setPen(countIsPrimary() ? palette().color(QPalette::WindowText) : secondary(this));
    // Title and count share one rectangle, aligned to opposite edges, so nothing here keeps a very
    // long title from reaching the count.
    p.drawText(area, Qt::AlignVCenter | Qt::AlignRight, QString::number(m_count));
}

MenuBarContent::MenuBarContent(AppModel &model, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(std::move(actions))
{
    setFixedWidth(280);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    // A starting colour only: refresh() sets the one for the phase before the constructor ends. It
    // is given as a function, so it can be worked out again when the theme changes.
    m_dot = new StatusDot([] { return Theme::color(NamedColor::Secondary); }, 10, this);
    header->addWidget(m_dot, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new QLabel(this);
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    m_title->setFont(headline);
    m_address = new QLabel(this);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_address->setFont(caption);
    // A role, not a colour taken now: the panel is built before the appearance is applied.
    m_address->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_title);
    texts->addWidget(m_address);
    header->addLayout(texts);
    header->addStretch();
    column->addLayout(header);
    column->addWidget(divider(this));

    auto *jobs = new QVBoxLayout;
    jobs->setSpacing(4);
    auto *heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("Running jobs"), this));
    heading->addStretch();
    m_total = new QLabel(this);
    QFont total = font();
    total.setWeight(QFont::DemiBold);
    total.setFamilies({ QStringLiteral("monospace") });
    m_total->setFont(total);
    heading->addWidget(m_total);
    jobs->addLayout(heading);
    // Makes a row that leads to its page and names it so that jobRow() can find it. The click
    // handler copies the page, because it runs long after this call has returned.
    auto jobRow = [&](const QString &title, SidebarItem page) {
        auto *row = new JobRowButton(title, QString(), false, this);
        row->setObjectName(u"job." % SidebarItems::rawValue(page));
        connect(row, &QAbstractButton::clicked, this, [this, page] {
            Q_EMIT commandTriggered();
            m_actions.goTo(page);
        });
        jobs->addWidget(row);
        return row;
    };
    m_workflows = jobRow(QStringLiteral("Workflows"), SidebarItem::Workflows);
    m_appTests = jobRow(QStringLiteral("App tests"), SidebarItem::AppTesting);
    m_betaTests = jobRow(QStringLiteral("Beta tests"), SidebarItem::BetaTesting);
    // The extra gap above the unread row is a widget because it has to disappear together with
    // that row; spacing in a layout can't be hidden.
    m_unreadSpace = new QWidget(this);
    m_unreadSpace->setFixedHeight(2);
    jobs->addWidget(m_unreadSpace);
    // This row gets no object name, so it is reached through unreadRow(), not jobRow().
    m_unread
        = new JobRowButton(QStringLiteral("Unread notifications"), QStringLiteral("bell.badge"), true, this);
    connect(m_unread, &QAbstractButton::clicked, this, [this] {
        Q_EMIT commandTriggered();
        m_actions.goTo(SidebarItem::Notifications);
    });
    jobs->addWidget(m_unread);
    m_hint = new QLabel(QStringLiteral("Sign in to the runner to see job details."), this);
    m_hint->setFont(caption);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    m_hint->setWordWrap(true);
    jobs->addWidget(m_hint);
    column->addLayout(jobs);
    column->addWidget(divider(this));

    // This container and its layout must exist before the first addCommand(), which appends to
    // them. The order of the calls is the order on screen.
    m_commands = new QWidget(this);
    auto *commands = new QVBoxLayout(m_commands);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->setSpacing(2);
    column->addWidget(m_commands);
    addCommand(QStringLiteral("Open"), QStringLiteral("Open Pelorin"), QStringLiteral("macwindow"),
        QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
            // openMain is the one action that may be empty. The others are called unchecked, and
            // calling an empty std::function throws, so the creator of the panel has to set them.
            if (m_actions.openMain)
                m_actions.openMain();
            else
                m_actions.goTo(SidebarItem::Overview);
        });
    addCommand(QStringLiteral("AskAgent"), QStringLiteral("Ask Pelorin…"), QStringLiteral("sparkles"),
        QKeySequence(Qt::CTRL | Qt::Key_J), [this] { m_actions.askAgent(); });
    addCommand(QStringLiteral("RestartRunner"), QStringLiteral("Restart Runner"),
        QStringLiteral("arrow.triangle.2.circlepath"), QKeySequence(Qt::CTRL | Qt::Key_R),
        [this] { m_model.restartRunner(); });
    // Asked once, while building: with a disabled updater the panel has neither the row nor its
    // shortcut, and commandRow() returns null for it.
    if (m_model.updater().isEnabled()) {
        auto *update = addCommand(QStringLiteral("CheckForUpdates"), QStringLiteral("Check for Updates…"),
            QStringLiteral("arrow.down.circle"), QKeySequence(Qt::CTRL | Qt::Key_U),
            [this] { m_model.updater().checkForUpdates(); });
        connect(&m_model.updater(), &AppUpdater::canCheckChanged, update,
            [this, update] { update->setEnabled(m_model.updater().canCheck()); });
        // The signal reports later changes only, so the state at the start is set by hand.
        update->setEnabled(m_model.updater().canCheck());
    }
    addCommand(QStringLiteral("Settings"), QStringLiteral("Settings…"), QStringLiteral("gearshape"),
        QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { m_actions.openSettings(); });
    commands->addSpacing(4);
    commands->addWidget(divider(m_commands));
    commands->addSpacing(4);
    addCommand(QStringLiteral("Quit"), QStringLiteral("Quit Pelorin"), QStringLiteral("power"),
        QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { m_actions.quit(); });

    // Each of these signals leads to the same full refresh, so their order and number don't
    // matter.
    connect(&m_model.supervisor(), &RunnerSupervisor::phaseChanged, this, &MenuBarContent::refresh);
    connect(&m_model.supervisor(), &RunnerSupervisor::changed, this, &MenuBarContent::refresh);
    connect(&m_model, &AppModel::activeRunsChanged, this, &MenuBarContent::refresh);
    connect(&m_model, &AppModel::unreadNotificationsChanged, this, &MenuBarContent::refresh);
    connect(&m_model.auth(), &RunnerAuth::stateChanged, this, &MenuBarContent::refresh);
    // Fills the labels, which are empty until now, and hides the rows that don't apply.
    refresh();
}

// Appends a row and ties its click and its shortcut to one shared handler. The returned row
// belongs to the panel; the caller may only adjust it.
MenuRowButton *MenuBarContent::addCommand(const QString &id, const QString &title, const QString &symbol,
    QKeySequence key, std::function<void()> action)
{
    auto *row = new MenuRowButton(title, symbol, m_commands);
    row->setObjectName(u"command." % id);
    m_commands->layout()->addWidget(row);
    auto run = [this, row, action = std::move(action)] {
        // A disabled button sends no clicks, but the shortcut is a separate action that stays
        // enabled, so the handler checks the row itself.
        if (!row->isEnabled())
            return;
        // Emitted before the action, so that the popup can close before a window or dialog opens.
        Q_EMIT commandTriggered();
        action();
    };
    connect(row, &QAbstractButton::clicked, this, run);
    // Acts only while the panel is the active window: Ctrl+R elsewhere belongs to the pages.
    auto *shortcut = new QAction(row);
    shortcut->setShortcut(key);
    shortcut->setShortcutContext(Qt::WindowShortcut);
    connect(shortcut, &QAction::triggered, this, run);
    // A shortcut works only once its action is added to a widget; the row merely owns it.
    addAction(shortcut);
    return row;
}

void MenuBarContent::refresh()
{
    const auto &supervisor = m_model.supervisor();
    const auto phase = supervisor.phase();
    m_dot->setColor([color = statusColor(phase)] { return Theme::color(color); });
    // The label is lower-cased to read on after the first word: a label "Stopped" gives "Runner
    // stopped".
    m_title->setText(u"Runner " % phase.label().toLower());
    QString owner;
    switch (supervisor.ownership()) {
    case RunnerSupervisor::Ownership::Managed:
        owner = QStringLiteral("managed");
        break;
    case RunnerSupervisor::Ownership::Attached:
        owner = QStringLiteral("attached");
        break;
    case RunnerSupervisor::Ownership::None:
        owner = QStringLiteral("not connected");
        break;
    }
    m_address->setText(u"127.0.0.1:" % portText(supervisor.endpoint().port()) % u" \u00b7 " % owner);

    // The total is the model's own number, not the sum of the three rows below.
    m_total->setText(QString::number(m_model.runningJobs()));
    m_workflows->setCount(m_model.activeWorkflowRuns().size());
    m_appTests->setCount(m_model.activeAppTestRuns().size());
    m_betaTests->setCount(m_model.activeBetaTestRuns().size());
    const qint64 unread = m_model.unreadNotifications();
    m_unread->setCount(unread);
    m_unread->setVisible(unread > 0);
    m_unreadSpace->setVisible(unread > 0);
    // Signing in makes sense only with a running runner, so in any other phase the hint stays
    // hidden, even when signed out.
    m_hint->setVisible(
        phase.kind() == RunnerSupervisor::Phase::Kind::Running && !m_model.auth().state().isSignedIn());
}

QString MenuBarContent::headerTitle() const
{
    return m_title->text();
}

QString MenuBarContent::headerAddress() const
{
    return m_address->text();
}

QString MenuBarContent::runningTotal() const
{
    return m_total->text();
}

// Returns null for a page without a job row.
JobRowButton *MenuBarContent::jobRow(SidebarItem page) const
{
    return findChild<JobRowButton *>(u"job." % SidebarItems::rawValue(page));
}

bool MenuBarContent::signInHintShown() const
{
    // isVisible() would be false whenever the panel itself is closed; isHidden() tells whether the
    // hint was switched off.
    return !m_hint->isHidden();
}

// Takes the id given to addCommand(), such as "Quit" or "RestartRunner"; an unknown one gives
// null.
MenuRowButton *MenuBarContent::commandRow(const QString &id) const
{
    return findChild<MenuRowButton *>(u"command." % id);
}

} // namespace Pelorin

#include "moc_MenuBarContent.cpp"
