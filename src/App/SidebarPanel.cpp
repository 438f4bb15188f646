/*
 * Draws and drives the navigation column beside the page: app switcher on top, rows in the middle,
 * account and runner status below. Model and session signals lead to refresh(), which reads the
 * current state again and rebuilds the rows from nothing, so no signal carries data. Each row
 * stores its kind and values under item roles; the delegate paints from those roles and
 * activateRow() acts on them. A click changes only the selection in RootModel or AppModel, or
 * opens the browser, and the highlight follows at the next rebuild. Row numbers and item pointers
 * are therefore good only until the next refresh.
 */
#include "App/SidebarPanel.h"

#include "App/OpaqueOver.h"
#include "App/RootModel.h"
#include "App/SidebarText.h"
#include "AppModel/AppModel.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/RunnerStatusColor.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/OutsideText.h"
#include "Widgets/ActionText.h"
#include "Widgets/Badges.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A colour string that SidebarText::swatch() cannot read falls back to the accent colour, so an
// app row is never left without a swatch.
QColor swatchColor(const QString &color)
{
    if (const auto rgb = SidebarText::swatch(color))
        return QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue));
    return Theme::accent();
}

// Works on a copy, so the caller's font stays as it was. The font must be sized in points, because
// pointSizeF() returns -1 for one sized in pixels. A 13 pt font with factor 0.85 becomes 11.05 pt.
QFont scaled(QFont f, double factor, QFont::Weight weight)
{
    f.setPointSizeF(f.pointSizeF() * factor);
    f.setWeight(weight);
    return f;
}

// Changes one role in a copy of the label's palette, which keeps its other colours.
void setColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// Draws the panel's rows: section headers, page rows with icon and count badge, app rows with
// swatch and live dot, and the plain action rows.
class RowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height follows the font with a floor for ordinary rows. A 14 px font gives 28 for both
    // kinds; a 17 px font gives a header 31 and other rows max(28, 29) = 29. paint() takes its
    // width from option.rect, not from the 100 here.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto kind = SidebarPanel::RowKind(index.data(SidebarPanel::KindRole).toInt());
        const int h = QFontMetrics(option.font).height();
        return { 100, kind == SidebarPanel::RowKind::Header ? h + 14 : std::max(28, h + 12) };
    }

    // Lays a row out from both ends: the icon or swatch moves the left edge of content inwards,
    // then badge, live dot and arrow move right inwards, and the text gets what remains. The
    // painter is shared between rows, so both exits must undo save().
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        using K = SidebarPanel::RowKind;
        const auto kind = K(index.data(SidebarPanel::KindRole).toInt());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The highlight stands 8 px in from each side and the content another 8, so a 200 px row
        // has a 184 px highlight and 168 px of content.
        const QRect r = option.rect.adjusted(8, 1, -8, -1);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (kind == K::Header) {
            p->setFont(scaled(option.font, 0.85, QFont::DemiBold));
            p->setPen(Theme::secondaryLabel());
            p->drawText(r.adjusted(8, 0, 0, -3), Qt::AlignLeft | Qt::AlignBottom, text);
            p->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        // Selection wins over hover, so a selected row looks the same under the pointer.
        if (selected || hovered) {
            p->setPen(Qt::NoPen);
            p->setBrush(selected ? Theme::withAlpha(Theme::accent(), Theme::isDark() ? 0.35 : 0.18)
                                 : Theme::quaternaryFill());
            p->drawRoundedRect(r, 6, 6);
        }
        QRect content = r.adjusted(8, 0, -8, 0);
        const QColor primary = Theme::primaryLabel();
        const QColor secondary = Theme::secondaryLabel();
        if (kind == K::Page || kind == K::ApiDocs) {
            const QRect icon(content.left(), content.center().y() - 8, 16, 16);
            p->drawPixmap(icon,
                Icons::pixmap(index.data(SidebarPanel::SymbolRole).toString(), 16,
                    selected ? Theme::accent() : Theme::accent(), p->device()->devicePixelRatioF()));
            // QRect::right() is left + width - 1, so with a 16 px icon the text starts 24 px from
            // the content's left edge, leaving a gap of 8.
            content.setLeft(icon.right() + 9);
        } else if (kind == K::App) {
            const QRectF swatch(content.left() + 4, content.center().y() - 5, 10, 10);
            p->setPen(Qt::NoPen);
            p->setBrush(swatchColor(index.data(SidebarPanel::SwatchRole).toString()));
            p->drawRoundedRect(swatch, 3, 3);
            // The swatch covers 4 to 14 px from the left edge and the name starts at 26, slightly
            // further in than a page title.
            content.setLeft(content.left() + 18 + 8);
        }
        // Marks the free right edge; whatever is drawn there must lower it, or the text would run
        // underneath.
        int right = content.right();
        // A row without BadgeRole yields an invalid variant that reads as 0, so it gets no pill.
        const qint64 badge = index.data(SidebarPanel::BadgeRole).toLongLong();
        if (badge > 0) {
            QFont f = scaled(option.font, 0.8, QFont::DemiBold);
            const QString t = QString::number(badge);
            // The minimum of 18 keeps a single digit from making a pill narrower than it is high.
            // Text 6 px wide gives max(18, 16) = 18, and text 14 px wide gives 24.
            const int w = std::max(18, QFontMetrics(f).horizontalAdvance(t) + 10);
            const QRectF pill(right - w, content.center().y() - 8, w, 16);
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::quaternaryFill());
            p->drawRoundedRect(pill, 8, 8);
            p->setFont(f);
            p->setPen(secondary);
            p->drawText(pill, Qt::AlignCenter, t);
            right = int(pill.left()) - 4;
        }
        if (kind == K::App && index.data(SidebarPanel::LiveRole).toBool()) {
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::color(NamedColor::Green));
            p->drawEllipse(QRectF(right - 6, content.center().y() - 3, 6, 6));
            // Takes the 6 px dot plus a gap of 4.
            right -= 10;
        }
        if (kind == K::ApiDocs) {
            p->drawPixmap(QRect(right - 10, content.center().y() - 5, 10, 10),
                Icons::pixmap(QStringLiteral("arrow.up.right"), 10, Theme::tertiaryLabel(),
                    p->device()->devicePixelRatioF()));
            right -= 14;
        }
        p->setFont(option.font);
        p->setPen(kind == K::AllApps ? secondary : primary);
        // In a very narrow panel right can fall left of the content, so the width is held at zero
        // or more.
        const QRect textRect(
            content.left(), content.top(), std::max(0, right - content.left()), content.height());
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(option.font).elidedText(text, Qt::ElideRight, textRect.width()));
        p->restore();
    }
};

} // namespace

// The menu belongs to the button and exists before refresh() runs, since refresh() fills it
// through menu().
SidebarAppSwitcher::SidebarAppSwitcher(AppModel &app, QWidget *parent)
    : QToolButton(parent)
    , m_app(app)
{
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPointer(this);
    refresh();
}

// Rebuilds title, swatch and menu from the model. It listens to no signal itself:
// SidebarPanel::refresh() calls it while the switcher is shown.
void SidebarAppSwitcher::refresh()
{
    const auto &pinned = m_app.pinnedDetail();
    std::optional<QString> pinnedId;
    if (pinned) {
        // The pinned detail can hold something other than an app; then pinnedId stays empty, as it
        // does with nothing pinned.
        if (const auto *a = std::get_if<PinnedApp>(&*pinned))
            pinnedId = a->id;
    }
    const auto current = SidebarText::currentApp(m_app.navApps(), pinnedId);
    m_title = SidebarText::switcherTitle(current);
    // An invalid colour stands for no current app, and paintEvent() then uses the accent colour.
    m_swatch = current ? swatchColor(current->color) : QColor();
    setToolTip(OutsideText::toolTip(SidebarText::switcherTooltip(current)));
    setAccessibleName(current ? OutsideText::sentence(QStringLiteral("App: %1"), current->name)
                              : QStringLiteral("App: All apps"));
    QMenu *m = menu();
    // Clearing also deletes the actions the menu owns, so repeated refreshes do not pile up
    // entries or connections.
    m->clear();
    AppModel *app = &m_app;
    m->addAction(tr("All apps"), this, [app] { app->setSelection(SidebarItem::CloudApps); });
    if (!m_app.navApps().isEmpty())
        m->addSeparator();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const MonitoredApp &entry : m_app.navApps()) {
        // The id is captured by value because entry refers into the model's list, which may have
        // changed by the time the action is chosen. Pinning is passed to setSelection() as a
        // callback, not done here.
        m->addAction(actionText(SidebarText::switcherEntry(entry, now)), this, [app, id = entry.id.wire()] {
            app->setSelection(SidebarItem::CloudApps, [app, id] { app->setPinnedDetail(PinnedApp { id }); });
        });
    }
    m->addSeparator();
    m->addAction(tr("Manage Apps…"), this, [app] { app->setSelection(SidebarItem::CloudApps); });
    // The title is painted by hand and never set as the button's text, so a repaint has to be
    // requested.
    update();
}

QSize SidebarAppSwitcher::sizeHint() const
{
    return { 160, std::max(28, fontMetrics().height() + 10) };
}

// Paints the whole control without calling the base class, so the style's own button frame and
// menu arrow do not appear.
void SidebarAppSwitcher::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The factor is 0.7 at rest and 0.7 × 1.4 = 0.98 under the pointer, still below 1.
    p.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.7 * (underMouse() ? 1.4 : 1.0)));
    p.drawRoundedRect(rect(), 8, 8);
    QRect content = rect().adjusted(10, 0, -10, 0);
    p.setBrush(m_swatch.isValid() ? m_swatch : Theme::accent());
    p.drawRoundedRect(QRectF(content.left(), content.center().y() - 5, 10, 10), 3, 3);
    content.setLeft(content.left() + 18);
    const QRect chevron(content.right() - 10, content.center().y() - 5, 10, 10);
    p.drawPixmap(chevron,
        Icons::pixmap(
            QStringLiteral("chevron.up.chevron.down"), 10, Theme::secondaryLabel(), devicePixelRatioF()));
    content.setRight(chevron.left() - 6);
    QFont f = font();
    f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(Theme::primaryLabel());
    p.drawText(content, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(f).elidedText(m_title, Qt::ElideRight, content.width()));
}

// The child widgets start without a parent and are adopted once their layouts belong to the
// footer. The dot gets a callback that reads the current phase, so refresh() hands it no colour
// and only asks for a repaint.
SidebarFooter::SidebarFooter(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_account(new QWidget)
    , m_accountTitle(new QLabel)
    , m_accountSubtitle(new QLabel)
    , m_balance(new QToolButton)
    , m_runner(new QWidget)
    , m_dot(new StatusDot([&app] { return Theme::color(statusColor(app.supervisor().phase())); }, 8))
    , m_runnerTitle(new QLabel)
    , m_runnerSubtitle(new QLabel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(10);

    // Shared by the account and runner rows. It scales each label's existing font, so it must run
    // once per label; a second pass would shrink the text again.
    const auto textColumn = [](QLabel *title, QLabel *subtitle) {
        auto *v = new QVBoxLayout;
        v->setSpacing(1);
        title->setFont(scaled(title->font(), 0.85, QFont::Medium));
        subtitle->setFont(scaled(subtitle->font(), 0.78, QFont::Normal));
        inScheme(subtitle, [](QLabel *label) { setColor(label, Theme::secondaryLabel()); });
        v->addWidget(title);
        v->addWidget(subtitle);
        return v;
    };

    auto *account = new QHBoxLayout(m_account);
    account->setContentsMargins(0, 0, 0, 0);
    account->setSpacing(8);
    auto *card = new QLabel;
    card->setFixedWidth(16);
    card->setAlignment(Qt::AlignCenter);
    inScheme(card, [](QLabel *card) {
        card->setPixmap(Icons::pixmap(
            QStringLiteral("creditcard"), 14, Theme::secondaryLabel(), card->devicePixelRatioF()));
    });
    account->addWidget(card);
    account->addLayout(textColumn(m_accountTitle, m_accountSubtitle), 1);
    // The panel's width decides the e-mail's, not the other way round.
    m_accountSubtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The shortened text depends on the label's width, so eventFilter() watches for its resizes.
    m_accountSubtitle->installEventFilter(this);
    m_balance->setToolTip(QStringLiteral("Credit balance · open Billing"));
    makePlainPointerButton(m_balance);
    QFont balanceFont = m_balance->font();
    balanceFont.setWeight(QFont::DemiBold);
    m_balance->setFont(balanceFont);
    account->addWidget(m_balance);
    connect(
        m_balance, &QToolButton::clicked, this, [this] { m_app.setSelection(SidebarItem::CloudBilling); });

    auto *runner = new QHBoxLayout(m_runner);
    runner->setContentsMargins(0, 0, 0, 0);
    runner->setSpacing(8);
    // As wide as the card icon's label above, so the text of both rows starts at the same place.
    auto *dotSlot = new QWidget;
    dotSlot->setFixedWidth(16);
    auto *dotLayout = new QHBoxLayout(dotSlot);
    dotLayout->setContentsMargins(0, 0, 0, 0);
    dotLayout->addWidget(m_dot, 0, Qt::AlignCenter);
    runner->addWidget(dotSlot);
    runner->addLayout(textColumn(m_runnerTitle, m_runnerSubtitle), 1);

    column->addWidget(m_account);
    column->addWidget(m_runner);

    // Several signals can arrive for one change; that is harmless, as refresh() only reads state
    // and sets the widgets again.
    connect(&app.cloud(), &CloudSession::stateChanged, this, &SidebarFooter::refresh);
    connect(&app, &AppModel::navChanged, this, &SidebarFooter::refresh);
    connect(&app, &AppModel::activeRunsChanged, this, &SidebarFooter::refresh);
    connect(&app.supervisor(), &RunnerSupervisor::phaseChanged, this, &SidebarFooter::refresh);
    connect(&app.supervisor(), &RunnerSupervisor::changed, this, &SidebarFooter::refresh);
    refresh();
}

// Only observes the resize and passes the event on, so the label still handles it.
bool SidebarFooter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_accountSubtitle && event->type() == QEvent::Resize)
        elideAccount();
    return QWidget::eventFilter(watched, event);
}

// Shortens from the full m_who, never from the text shown, so widening the panel brings characters
// back. With no width yet, the full text is set and the next resize shortens it. The label's
// ignored horizontal size policy keeps the new text from changing its width in turn.
void SidebarFooter::elideAccount()
{
    const int room = m_accountSubtitle->contentsRect().width();
    m_accountSubtitle->setText(
        room > 0 ? m_accountSubtitle->fontMetrics().elidedText(m_who, Qt::ElideMiddle, room) : m_who);
}

// Signed out, the account row is hidden and its labels keep their old contents unseen; the runner
// row is updated either way.
void SidebarFooter::refresh()
{
    const auto user = m_app.cloud().user();
    m_account->setVisible(user.has_value());
    if (user) {
        const auto &balance = m_app.navBalance();
        // False both when there is no balance and when the balance is not enabled; either case
        // hides the button and selects the other account title.
        const bool credits = balance && balance->enabled;
        m_accountTitle->setText(SidebarText::accountTitle(credits));
        // Must be set before elideAccount(), which reads it.
        m_who = SidebarText::accountSubtitle(user->email, user->name);
        elideAccount();
        m_account->setToolTip(OutsideText::toolTip(m_who));
        m_balance->setVisible(credits);
        if (credits)
            m_balance->setText(SidebarText::balance(balance->balance));
    }
    const RunnerSupervisor &s = m_app.supervisor();
    const int port = s.endpoint().port();
    m_runnerTitle->setText(SidebarText::runnerTitle(s.phase()));
    m_runnerSubtitle->setText(
        SidebarText::runnerSubtitle(s.phase(), s.ownership(), port, m_app.runningJobs()));
    m_runner->setToolTip(OutsideText::toolTip(SidebarText::runnerTooltip(s.executableDescription(), port)));
    m_dot->update();
}

void SidebarFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The panel behind is filled with the sidebar's colour.
    p.setPen(opaqueOver(Theme::separator(), Theme::sidebarBackground()));
    p.drawLine(0, 0, width(), 0);
}

// Builds the fixed frame once; refresh() afterwards replaces only the rows and the switcher's
// contents. The final refresh() fills the list before any signal has arrived.
SidebarPanel::SidebarPanel(RootModel &root, QWidget *parent)
    : QWidget(parent)
    , m_root(root)
    , m_app(root.app())
    , m_switcher(new SidebarAppSwitcher(root.app()))
    , m_switcherBox(new QWidget)
    , m_list(new QListWidget)
    , m_footer(new SidebarFooter(root.app()))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *box = new QHBoxLayout(m_switcherBox);
    box->setContentsMargins(10, 4, 10, 4);
    box->addWidget(m_switcher);
    layout->addWidget(m_switcherBox);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_footer);

    m_list->setFrameShape(QFrame::NoFrame);
    // setItemDelegate() does not take ownership, so the list is given as the delegate's parent to
    // have it deleted.
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setFocusPolicy(Qt::NoFocus);
    // The list stays transparent so that the background filled in by paintEvent() shows through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    navRowPointer(m_list);
    // Queued: a click rebuilds the rows, which must not happen inside the view's own click handling.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The row number is taken at the click and passed on instead of the item, because a
        // refresh before the queued call would delete the item.
        QMetaObject::invokeMethod(
            this, [this, row = m_list->row(item)] { activateRow(row); }, Qt::QueuedConnection);
    });

    connect(&root, &RootModel::navigationChanged, this, &SidebarPanel::refresh);
    connect(&m_app, &AppModel::navChanged, this, &SidebarPanel::refresh);
    connect(&m_app, &AppModel::activeRunsChanged, this, &SidebarPanel::refresh);
    connect(&m_app, &AppModel::unreadNotificationsChanged, this, &SidebarPanel::refresh);
    connect(&m_app.cloud(), &CloudSession::stateChanged, this, &SidebarPanel::refresh);
    refresh();
}

// Pages without a count return 0, which the delegate draws as no pill.
qint64 SidebarPanel::badge(SidebarItem item) const
{
    switch (item) {
    case SidebarItem::AppTesting:
        return m_app.activeAppTestRuns().size();
    case SidebarItem::BetaTesting:
        return m_app.activeBetaTestRuns().size();
    case SidebarItem::Workflows:
        return m_app.activeWorkflowRuns().size();
    case SidebarItem::Notifications:
        return m_app.unreadNotifications();
    default:
        return 0;
    }
}

void SidebarPanel::addHeader(const QString &title)
{
    auto *header = new QListWidgetItem(title, m_list);
    header->setData(KindRole, int(RowKind::Header));
    // Without flags a header can be neither selected nor enabled; activateRow() ignores headers as
    // well.
    header->setFlags(Qt::NoItemFlags);
}

// Replaces all rows for the shown group, remembering the one that matches the current selection,
// and selects it once the list is complete.
void SidebarPanel::refresh()
{
    const NavGroup group = m_root.shownGroup();
    // Governs both the switcher and the "Apps" section, so the two appear and disappear together.
    const bool monitorCloud = group == NavGroup::Monitor && m_app.cloud().user().has_value();
    m_switcherBox->setVisible(monitorCloud);
    if (monitorCloud)
        m_switcher->refresh();

    // Makes activateRow() do nothing while rows are being removed and added.
    m_refreshing = true;
    m_list->clear();
    addHeader(NavGroups::title(group));
    const auto selection = m_root.sidebarSelection();
    QListWidgetItem *selected = nullptr;
    for (SidebarItem item : NavGroups::items(group)) {
        auto *row = new QListWidgetItem(NavGroups::rowTitle(item), m_list);
        row->setData(KindRole, int(RowKind::Page));
        row->setData(PageRole, int(item));
        row->setData(SymbolRole, SidebarItems::symbol(item));
        row->setData(BadgeRole, badge(item));
        row->setToolTip(NavGroups::rowTitle(item));
        if (selection == SidebarSelection::item(item))
            selected = row;
    }
    if (group == NavGroup::Build) {
        auto *docs = new QListWidgetItem(QStringLiteral("API docs"), m_list);
        docs->setData(KindRole, int(RowKind::ApiDocs));
        docs->setData(SymbolRole, QStringLiteral("book"));
        docs->setToolTip(QStringLiteral("Open the API docs in your browser"));
        // Enabled but not selectable: the row takes clicks without ever gaining the highlight,
        // since it stands for no page of the window.
        docs->setFlags(Qt::ItemIsEnabled);
    }
    if (monitorCloud) {
        addHeader(QStringLiteral("Apps"));
        const QList<MonitoredApp> &apps = m_app.navApps();
        // One time for the whole loop, so all apps are judged live against the same moment.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (apps.isEmpty()) {
            auto *add = new QListWidgetItem(QStringLiteral("Add your first app →"), m_list);
            add->setData(KindRole, int(RowKind::AllApps));
            add->setFlags(Qt::ItemIsEnabled);
        }
        // Shows at most appListLimit apps. A list of exactly that length gets no extra row; one
        // app more adds the row leading to them all.
        for (qsizetype i = 0; i < std::min<qsizetype>(apps.size(), SidebarText::appListLimit); ++i) {
            const MonitoredApp &entry = apps[i];
            auto *row = new QListWidgetItem(entry.name.row(), m_list);
            row->setData(KindRole, int(RowKind::App));
            row->setData(AppIdRole, entry.id.wire());
            row->setData(SwatchRole, entry.color);
            row->setData(LiveRole, SidebarText::isLive(entry.lastSeenAt, now));
            row->setToolTip(entry.name.toolTip());
            // A selected app beyond the limit matches no row, and the list then shows no
            // selection.
            if (selection == SidebarSelection::app(entry.id.wire()))
                selected = row;
        }
        if (apps.size() > SidebarText::appListLimit) {
            auto *all = new QListWidgetItem(SidebarText::allAppsTitle(apps.size()), m_list);
            all->setData(KindRole, int(RowKind::AllApps));
            all->setFlags(Qt::ItemIsEnabled);
        }
    }
    if (selected)
        m_list->setCurrentItem(selected);
    else
        m_list->clearSelection();
    m_refreshing = false;
}

// Checks the kind first because rows without PageRole read as 0 and could pass for the page whose
// enum value is 0.
int SidebarPanel::rowOfPage(SidebarItem item) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        const auto *row = m_list->item(i);
        if (RowKind(row->data(KindRole).toInt()) == RowKind::Page && row->data(PageRole).toInt() == int(item))
            return i;
    }
    return -1;
}

// Finds the first exact match, headers included, so of two rows with equal text only the upper one
// is reachable.
int SidebarPanel::rowOfText(const QString &text) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text() == text)
            return i;
    }
    return -1;
}

void SidebarPanel::activateRow(int row)
{
    const QListWidgetItem *item = m_list->item(row);
    // item() returns null for a number outside the list, which can happen when a queued click
    // arrives after the list has become shorter.
    if (!item || m_refreshing)
        return;
    switch (RowKind(item->data(KindRole).toInt())) {
    case RowKind::Header:
        break;
    case RowKind::Page:
        m_root.setSidebarSelection(SidebarSelection::item(SidebarItem(item->data(PageRole).toInt())));
        break;
    case RowKind::App:
        m_root.setSidebarSelection(SidebarSelection::app(item->data(AppIdRole).toString()));
        break;
    // Serves both the row for the full list and "Add your first app →", since both carry this
    // kind.
    case RowKind::AllApps:
        m_root.setSidebarSelection(SidebarSelection::item(SidebarItem::CloudApps));
        break;
    case RowKind::ApiDocs: {
        QUrl url = m_app.cloud().baseURL();
        // Drops one trailing slash before appending, so "/base/" and "/base" both give
        // "/base/docs", and an empty path gives "/docs".
        url.setPath(url.path().chopped(url.path().endsWith(u'/') ? 1 : 0) + u"/docs");
        // A base URL with another scheme, or none, opens nothing.
        if (url.scheme() == u"https" || url.scheme() == u"http")
            QDesktopServices::openUrl(url);
        break;
    }
    }
}

// Fills the ground beneath the transparent list; the footer also blends its separator line against
// this same colour.
void SidebarPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::sidebarBackground());
}

} // namespace Pelorin

#include "moc_SidebarPanel.cpp"
