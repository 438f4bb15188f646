/*
 * Builds the terminal page and the status banner above its terminal, both as views over state held
 * in TerminalPageModel and TerminalLaunch. Clicks and the shortcut call the model. Changes return
 * as signals that run the sync functions, which read the state afresh instead of tracking
 * differences. A tab list change rebuilds the chips and then syncs the current tab; a selection
 * change needs only the sync. The page and the banner each listen to the current session and must
 * drop the old one's connections when it changes.
 */
#include "Terminal/TerminalPageView.h"

#include "AppModel/AppModel.h"
#include "Shared/OutsideText.h"
#include "Terminal/TerminalEnvInfo.h"
#include "Terminal/TerminalHost.h"
#include "Terminal/TerminalLaunch.h"
#include "Terminal/TerminalPageModel.h"
#include "Terminal/TerminalSession.h"
#include "Terminal/TerminalTabButton.h"
#include "Terminal/TerminalView.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

QToolButton *pageToolButton(const QString &text, const QString &symbol)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    setPointer(button);
    return button;
}

// Takes the caller's button into its layout, which makes the button a child of the returned
// widget. The caller can still connect to it.
QWidget *pageEmptyState(QPushButton *action)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    // Equal stretches here and at the end keep the group vertically centred at any height.
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("terminal"), 40, Theme::secondaryLabel(), w->devicePixelRatioF()));
    auto *heading = new QLabel(QObject::tr("No Terminal Open"));
    QFont font = heading->font();
    // Scales from the inherited size, so a 10 pt font gives a 13 pt heading.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(action, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return w;
}

} // namespace

// --- banner -------------------------------------------------------------------------------------

namespace {
// The room the banner leaves between its box and the area's edges, inside its own rect.
constexpr int gap = 10;
} // namespace

TerminalStatusBanner::TerminalStatusBanner(TerminalPageModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_busy(new BusyIndicator(14))
    , m_icon(new QLabel)
    , m_text(new QLabel)
    , m_primary(new QToolButton)
    , m_close(new QToolButton)
{
    setFont(Theme::callout(font()));
    m_text->setFont(font());
    // The text can come from the runner, so markup in it must show as typed and not be rendered.
    m_text->setTextFormat(Qt::PlainText);
    // Wrapped, so a narrow page shows the whole notice on more lines.
    m_text->setWordWrap(true);
    for (QToolButton *button : { m_primary, m_close }) {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        setPointer(button);
    }
    m_close->setText(tr("Close Tab"));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(10);
    row->addWidget(m_busy);
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    row->addWidget(m_primary);
    row->addWidget(m_close);

    // Both handlers read m_session at the time of the click, so they are connected once here and
    // follow whatever setSession last stored.
    connect(m_primary, &QToolButton::clicked, this, [this] { m_model.reconnect(m_session); });
    connect(m_close, &QToolButton::clicked, this, [this] { m_model.close(m_session); });
    // Whether Reconnect is enabled depends on the runner, which can change while the session's
    // phase does not.
    connect(&model, &TerminalPageModel::runnerChanged, this, &TerminalStatusBanner::sync);
    // Without a session there is nothing to say; sync shows the banner once a session needs it.
    hide();
}

// Safe to repeat with the same session: the old connections go first, so phaseChanged never runs
// sync twice. Null clears the banner.
void TerminalStatusBanner::setSession(TerminalSession *session)
{
    // Removes only connections whose receiver is this banner; other listeners to the session keep
    // theirs.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (session)
        connect(session, &TerminalSession::phaseChanged, this, &TerminalStatusBanner::sync);
    sync();
}

QString TerminalStatusBanner::text() const
{
    // Asks whether the banner would show if its parent did, so the notice is still reported while
    // the whole page is hidden. After hide() the label keeps its last text, which must not be
    // returned.
    return isVisibleTo(parentWidget()) ? m_text->text() : QString();
}

// Sets every part for the present phase, since the same widgets serve all phases and still hold
// what the previous one left.
void TerminalStatusBanner::sync()
{
    using K = TerminalSession::Phase::Kind;
    // m_session turns null by itself when the session is destroyed, so that case lands here too.
    if (!m_session || m_session->phase().kind() == K::Ready) {
        hide();
        return;
    }
    const TerminalSession::Phase &phase = m_session->phase();
    m_capsule = phase.kind() == K::Connecting;
    m_busy->setVisible(m_capsule);
    m_icon->setVisible(!m_capsule);
    m_primary->setVisible(!m_capsule);
    m_close->setVisible(phase.kind() == K::Exited);
    // Undoes the disabling done for a disconnected session, or Restart Shell could stay greyed out
    // after a later exit.
    m_primary->setEnabled(true);
    switch (phase.kind()) {
    case K::Connecting:
        m_text->setText(tr("Starting shell\u2026"));
        // The margins count from the widget's edge, but the box is painted gap inside it at the
        // left, top and right. Left is thus 10 + 12 = 22, which leaves about 12 of padding inside
        // the box. The bottom has no gap, so its 5 matches the 10 + 5 at the top.
        layout()->setContentsMargins(gap + 12, gap + 5, gap + 14, 5);
        break;
    case K::Exited:
        m_icon->setPixmap(
            Icons::pixmap(QStringLiteral("stop.circle"), 16, Theme::secondaryLabel(), devicePixelRatioF()));
        m_text->setText(tr("The shell exited with code %1.").arg(phase.code()));
        m_primary->setText(tr("Restart Shell"));
        layout()->setContentsMargins(gap + 12, gap + 8, gap + 12, 8);
        break;
    case K::Disconnected:
        m_icon->setPixmap(Icons::pixmap(QStringLiteral("bolt.horizontal.circle"), 16,
            Theme::color(NamedColor::Orange), devicePixelRatioF()));
        // The runner's error may be a log without a space: its start, wrapping.
        m_text->setText(OutsideText::shownWrapped(m_model.disconnectText(phase)));
        m_primary->setText(tr("Reconnect"));
        m_primary->setEnabled(m_model.runnerRunning());
        layout()->setContentsMargins(gap + 12, gap + 8, gap + 12, 8);
        break;
    case K::Ready:
        break;
    }
    // A capsule as wide as its text, a card across the area.
    if (QWidget *area = parentWidget(); area && area->layout())
        area->layout()->setAlignment(this, m_capsule ? Qt::AlignHCenter : Qt::Alignment());
    show();
}

void TerminalStatusBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves the gap on three sides and none below. The extra half pixel keeps the outline inside
    // the widget and off the pixel edges.
    const QRectF box = QRectF(rect()).adjusted(gap + 0.5, gap + 0.5, -gap - 0.5, -0.5);
    QPainterPath path;
    // Half the height gives the capsule fully round ends: a banner 40 high has a box of 40 - 10.5
    // - 0.5 = 29 and a radius of 14.5.
    const qreal radius = m_capsule ? box.height() / 2 : 10;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, Theme::withAlpha(palette().color(QPalette::Window), 0.96));
    painter.setPen(QPen(Theme::separator(), 0.5));
    painter.drawPath(path);
}

// --- page ---------------------------------------------------------------------------------------

TerminalPageView::TerminalPageView(AppModel &app, TerminalLaunch &launch, QWidget *parent)
    : QWidget(parent)
    , m_model(new TerminalPageModel(app, launch, this))
{
    // The page's header: its title over the folder, the coding CLI and New Tab on the right.
    m_claude = pageToolButton(QString(), QStringLiteral("sparkles"));
    // Stays hidden until the environment is known; syncClaude shows it.
    m_claude->hide();
    m_newTab = pageToolButton(tr("New Tab"), QStringLiteral("plus"));
    m_newTab->setToolTip(tr("New terminal tab (Ctrl+Shift+T)"));
    m_newTabAction = new QAction(tr("New Tab"), this);
    m_newTabAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    // Works while the focus is on the page or anything inside it, such as the terminal, and not
    // from other pages. It needs the addAction below to belong to this widget.
    m_newTabAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_newTabAction);
    QHBoxLayout *toolbar = pageHeader(ShownText::ours(tr("Terminal")), m_subtitle, { m_claude, m_newTab });

    // The tab strip.
    auto *stripContent = new QWidget;
    m_strip = new QHBoxLayout(stripContent);
    m_strip->setContentsMargins(8, 5, 8, 5);
    m_strip->setSpacing(2);
    m_plus = new QToolButton;
    m_plus->setIcon(Icons::get(QStringLiteral("plus")));
    m_plus->setAutoRaise(true);
    m_plus->setFixedSize(22, 22);
    m_plus->setToolTip(tr("New tab"));
    setPointer(m_plus);
    // Chips are inserted before this button, so with three tabs they hold indexes 0 to 2, the
    // button 3 and the stretch 4. rebuildChips relies on that order.
    m_strip->addWidget(m_plus);
    m_strip->addStretch(1);
    auto *strip = new QScrollArea;
    strip->setWidget(stripContent);
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured while the strip holds only the plus button: 5 + 22 + 5 = 32, plus 4 makes 36. Chips
    // added later do not change it.
    strip->setFixedHeight(stripContent->sizeHint().height() + 4);
    strip->setBackgroundRole(QPalette::Window);
    stripContent->setBackgroundRole(QPalette::Window);

    QFrame *divider = separatorLine();

    // The terminal area, or the empty state.
    m_area = new QWidget;
    m_area->setAutoFillBackground(true);
    m_area->setBackgroundRole(QPalette::Base);
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    // Above the terminal, not over it: the first line stays in sight while the banner shows.
    m_banner = new TerminalStatusBanner(*m_model, m_area);
    areaLayout->addWidget(m_banner);
    m_host = new TerminalHost;
    areaLayout->addWidget(m_host, 1);
    auto *newTerminal = new QPushButton(tr("New Terminal"));
    setPointer(newTerminal);
    m_empty = pageEmptyState(newTerminal);
    m_stack = new QStackedWidget;
    m_stack->addWidget(m_area);
    m_stack->addWidget(m_empty);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addWidget(strip);
    layout->addWidget(divider);
    m_envError = new ErrorBanner(QStringLiteral("Terminal/TerminalPageView.cpp"));
    m_envError->setRetry([this] { m_model->retryEnv(); });
    m_envError->hide();
    layout->addWidget(m_envError);
    layout->addWidget(m_stack, 1);

    const auto newTab = [this] { m_model->newTab(); };
    connect(m_newTab, &QToolButton::clicked, this, newTab);
    connect(m_newTabAction, &QAction::triggered, this, newTab);
    connect(m_plus, &QToolButton::clicked, this, newTab);
    connect(newTerminal, &QPushButton::clicked, this, newTab);
    connect(m_claude, &QToolButton::clicked, this, [this] {
        if (m_model->env() && m_model->env()->claudeInstalled)
            m_model->launchClaude();
    });
    // rebuildChips only renews chips and drops closed views; syncCurrent then points the host,
    // banner and connections at the tab that is current now.
    connect(&launch, &TerminalLaunch::tabsChanged, this, [this] {
        rebuildChips();
        syncCurrent();
    });
    connect(&launch, &TerminalLaunch::selectedChanged, this, &TerminalPageView::syncCurrent);
    connect(m_model, &TerminalPageModel::envChanged, this, &TerminalPageView::syncClaude);
    // Tabs that were already open send no signal to a new page, so both run once by hand.
    rebuildChips();
    syncCurrent();
}

TerminalPageView::~TerminalPageView() = default;

// The layout is the only record of the chips. The plus button fails the cast, and the stretch has
// no widget, which the cast passes on as null.
QList<TerminalTabButton *> TerminalPageView::chips() const
{
    QList<TerminalTabButton *> out;
    for (int i = 0; i < m_strip->count(); ++i) {
        if (auto *chip = qobject_cast<TerminalTabButton *>(m_strip->itemAt(i)->widget()))
            out.append(chip);
    }
    return out;
}

TerminalView *TerminalPageView::currentView() const
{
    return m_host->view();
}

TerminalView *TerminalPageView::viewFor(TerminalSession *session)
{
    // Inserts a null entry for a new tab. The reference stays valid because nothing else is added
    // to the hash before the return.
    QPointer<TerminalView> &view = m_views[session];
    if (!view) {
        view = new TerminalView(session->screen(), this);
        view->hide();
        connect(view, &TerminalView::linkActivated, this,
            [this](const QUrl &url) { m_model->app().openInBrowser(url); });
    }
    return view;
}

void TerminalPageView::rebuildChips()
{
    // Later: a chip's own click or menu may have asked for this.
    for (TerminalTabButton *chip : chips()) {
        // Leaves the layout at once, though deletion waits, so chips() no longer finds it and the
        // new chips' indexes count from 0.
        m_strip->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    const QList<TerminalSession *> &tabs = m_model->launch().tabs();
    // Views of closed tabs go with them.
    for (auto it = m_views.begin(); it != m_views.end();) {
        // The key is only compared, never dereferenced, so this holds even when the closed session
        // no longer exists.
        if (!tabs.contains(it.key())) {
            if (it.value() && m_host->view() == it.value())
                m_host->setView(nullptr, this);
            delete it.value();
            // erase returns the next entry, so the iterator is advanced only in the other branch.
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
    int index = 0;
    for (TerminalSession *session : tabs) {
        auto *chip = new TerminalTabButton(*session);
        m_strip->insertWidget(index++, chip);
        connect(
            chip, &TerminalTabButton::selectRequested, this, [this, session] { m_model->select(session); });
        connect(chip, &TerminalTabButton::closeRequested, this, [this, session] { m_model->close(session); });
        connect(chip, &TerminalTabButton::restartRequested, this,
            [this, session] { m_model->reconnect(session); });
    }
    syncSelection();
}

void TerminalPageView::syncSelection()
{
    // With no current tab this is null and no chip matches, so all are deselected.
    const TerminalSession *current = m_model->launch().current();
    for (TerminalTabButton *chip : chips())
        chip->setSelected(chip->session() == current);
}

void TerminalPageView::syncCurrent()
{
    TerminalSession *current = m_model->launch().current();
    syncSelection();
    // Reconnecting only on a real change keeps repeated calls, one for each tab list change, from
    // stacking up duplicate connections.
    if (m_current != current) {
        if (m_current)
            disconnect(m_current, nullptr, this, nullptr);
        m_current = current;
        if (current) {
            connect(current, &TerminalSession::directoryChanged, this, &TerminalPageView::syncSubtitle);
            connect(current, &TerminalSession::phaseChanged, this, &TerminalPageView::syncClaude);
        }
    }
    m_stack->setCurrentWidget(current ? m_area : m_empty);
    m_host->setView(current ? viewFor(current) : nullptr, this);
    m_banner->setSession(current);
    syncSubtitle();
    syncClaude();
}

void TerminalPageView::syncSubtitle()
{
    setHeaderText(m_subtitle, m_model->subtitle());
}

// Runs when the environment, the current tab or its phase changes. The button has three states:
// hidden while the environment is unknown, a launch button, or a menu of ways to install.
void TerminalPageView::syncClaude()
{
    m_envError->setVisible(m_model->envError().has_value());
    m_envError->setMessage(m_model->envError().value_or(ShownText()));
    const auto &env = m_model->env();
    m_claude->setVisible(env.has_value());
    if (!env)
        return;
    if (env->claudeInstalled) {
        // Clears what the not-found state may have left; with the menu still set to pop up
        // instantly, a click would open it instead of launching.
        m_claude->setMenu(nullptr);
        m_claude->setPopupMode(QToolButton::DelayedPopup);
        m_claude->setText(tr("Launch Claude"));
        m_claude->setIcon(Icons::get(QStringLiteral("sparkles")));
        m_claude->setToolTip(OutsideText::toolTip(TerminalPageModel::launchHelp(*env)));
        m_claude->setEnabled(m_model->canLaunchClaude());
        return;
    }
    // The launch state may have disabled the button, which would keep the menu from opening.
    m_claude->setEnabled(true);
    m_claude->setText(tr("Claude CLI Not Found"));
    m_claude->setIcon(Icons::get(QStringLiteral("exclamationmark.triangle")));
    m_claude->setToolTip(tr("The claude CLI isn't on the runner's PATH"));
    auto *menu = m_claude->menu();
    if (!menu) {
        menu = new QMenu(m_claude);
        m_claude->setMenu(menu);
        m_claude->setPopupMode(QToolButton::InstantPopup);
    }
    // The menu is kept between calls, so old entries must go or each sync would add another set.
    menu->clear();
    if (env->npmInstalled) {
        QAction *install
            = menu->addAction(tr("Install with npm"), this, [this] { m_model->installWithNpm(); });
        install->setEnabled(m_model->canInstallWithNpm());
    } else {
        menu->addAction(tr("Install Node.js first, then npm install -g @anthropic-ai/claude-code"))
            ->setEnabled(false);
    }
    QAction *guide = menu->addAction(tr("Installation Guide"), this, [this] {
        if (const auto url = m_model->installGuide())
            m_model->app().openInBrowser(*url);
    });
    guide->setEnabled(m_model->installGuide().has_value());
}

// Spontaneous events come from the window system, such as minimising and restoring the window, and
// do not count as leaving the page. m_shown pairs the calls, so each appeared is followed by a
// disappeared before the next one.
void TerminalPageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    m_model->appeared();
}

void TerminalPageView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_shown)
        return;
    m_shown = false;
    m_model->disappeared();
}

} // namespace Pelorin

#include "moc_TerminalPageView.cpp"
