/*
 * Shows a pane's error and notice, each in a tinted box with its own fade. A change in the state
 * reaches refresh(), which updates the texts, starts the fades and calls settle(); a fade calls
 * settle() again when it ends, so room is made as an error starts to appear and given back only
 * once it has faded out. The error box sits in this widget's layout, while the notice box is
 * reparented to the pane and placed by hand. An event filter on the pane and this widget's own
 * events keep that place current.
 */
#include "Panes/PaneBanners.h"

#include "Panes/PaneState.h"
#include "Panes/PaneStyle.h"
#include "Shared/Clock.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace Pelorin {

using namespace Layouting;

// Fades a banner in when it appears and out before it hides, frame by frame on the clock.
class PaneBanners::Fade
{
public:
    Fade(QWidget *box, Clock &clock, std::function<void()> settled)
        : m_box(box)
        , m_clock(clock)
        , m_settled(std::move(settled))
    {
        m_box->hide();
    }

    void setShown(bool shown)
    {
        // refresh() sets both fades on each change, so an unchanged target must not restart a
        // running one.
        if (shown == m_target)
            return;
        m_target = shown;
        if (shown && m_box->isHidden()) {
            setOpacity(0);
            m_box->show();
        }
        // Starts from the opacity reached so far, so a banner turned round halfway does not jump.
        // The way back still takes the full duration.
        m_from = m_opacity;
        m_start = m_clock.monotonicMs();
        step();
    }

private:
    static constexpr std::chrono::milliseconds frame { 16 };

    void step()
    {
        const double t
            = std::clamp(double(m_clock.monotonicMs() - m_start) / double(fadeDuration.count()), 0.0, 1.0);
        // Smoothstep: slow at both ends. With a fade of 250 ms, 50 ms gives t = 0.2 and 0.04 * 2.6
        // = 0.104, and 125 ms gives exactly 0.5.
        const double eased = t * t * (3 - 2 * t);
        setOpacity(m_from + ((m_target ? 1.0 : 0.0) - m_from) * eased);
        if (t < 1) {
            m_frame = m_clock.startTimer(frame, [this] { step(); });
            return;
        }
        if (!m_target)
            m_box->hide();
        // After the hide, because settle() decides by isHidden() whether the error still takes
        // room.
        m_settled();
    }

    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        if (opacity >= 1) { // no effect once opaque: the text renders as everywhere else
            m_box->setGraphicsEffect(nullptr);
            return;
        }
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_box->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect;
            m_box->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }

    QWidget *m_box;
    Clock &m_clock;
    std::function<void()> m_settled;
    bool m_target = false;
    double m_opacity = 0;
    double m_from = 0;
    qint64 m_start = 0;
    std::unique_ptr<Clock::Timer> m_frame;
};

PaneBanners::PaneBanners(PaneState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_errorBox(new PaneStyle::TintedBox(NamedColor::Orange, 0.12, this))
    , m_errorText(PaneStyle::plainLabel(ShownText(), m_errorBox))
    , m_retry(new QPushButton(tr("Retry"), m_errorBox))
    , m_dismiss(new QToolButton(m_errorBox))
    , m_noticeBox(new PaneStyle::TintedBox(NamedColor::Green, 0.10, this, true))
    , m_noticeText(PaneStyle::plainLabel(ShownText(), m_noticeBox))
    , m_errorFade(std::make_unique<Fade>(m_errorBox, state.clock(), [this] { settle(); }))
    , m_noticeFade(std::make_unique<Fade>(m_noticeBox, state.clock(), [this] { settle(); }))
{
    m_errorText->setObjectName(QStringLiteral("paneError"));
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PaneStyle::limitLines(m_errorText, 4);
    m_dismiss->setIcon(Icons::get(QStringLiteral("xmark")));
    m_dismiss->setToolTip(tr("Dismiss"));
    makePlainPointerButton(m_dismiss);
    // Dismissing goes through the state, whose errorChanged then starts the fade; hiding the box
    // here would leave the error set.
    connect(m_dismiss, &QToolButton::clicked, this, [this] { m_state.setError(std::nullopt); });
    setPointer(m_retry);
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, [this] { m_state.retry(); });
    // The text takes the free width, which puts the dismiss button at the end.
    Row { spacing(8), margins(10),
        PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange),
        Item(m_errorText), m_retry, m_dismiss }
        .attachTo(m_errorBox);
    m_errorText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_noticeText->setObjectName(QStringLiteral("paneNotice"));
    m_noticeText->setWordWrap(true);
    const auto tint = [this] {
        QPalette green = m_noticeText->palette();
        green.setColor(QPalette::WindowText, Theme::color(NamedColor::Green));
        m_noticeText->setPalette(green);
    };
    // The palette holds a fixed colour, so it is set again whenever the colour scheme changes.
    tint();
    connect(&Theme::instance(), &Theme::schemeChanged, this, tint);
    Row { spacing(8), margins(10),
        PaneStyle::symbolLabel(QStringLiteral("checkmark.circle.fill"), NamedColor::Green),
        Item(m_noticeText) }
        .attachTo(m_noticeBox);
    m_noticeText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Only the error box goes into the layout. This must come before refresh(), since settle()
    // uses layout() and the fades it starts call settle().
    Column { m_errorBox }.attachTo(this);
    connect(&state, &PaneState::errorChanged, this, &PaneBanners::refresh);
    connect(&state, &PaneState::noticeChanged, this, &PaneBanners::refresh);
    floatOver(parentWidget());
    refresh();
}

// The notice is not the banners' child once it floats: it goes with them.
PaneBanners::~PaneBanners()
{
    // The pointer is null when the pane has already deleted the notice as its own child. A notice
    // still parented here is left to Qt's deletion of children.
    if (m_noticeBox && m_noticeBox->parent() != this)
        delete m_noticeBox.data();
}

void PaneBanners::floatOver(QWidget *parent)
{
    if (m_floatsOver)
        m_floatsOver->removeEventFilter(this);
    m_floatsOver = parent;
    // setParent() hides a widget, so the flag is read first and put back afterwards; otherwise a
    // move to another pane would lose a notice that is showing.
    const bool hidden = m_noticeBox->isHidden();
    m_noticeBox->setParent(parent ? parent : this);
    m_noticeBox->setHidden(hidden);
    if (parent)
        parent->installEventFilter(this);
}

void PaneBanners::refresh()
{
    // A banner that goes keeps its text while it fades out.
    if (const auto &error = m_state.error()) {
        m_errorText->setText(*error);
        m_retry->setVisible(m_state.errorIsFromLoad());
    }
    if (const auto &notice = m_state.notice())
        m_noticeText->setText(*notice);
    m_errorFade->setShown(m_state.error().has_value());
    m_noticeFade->setShown(m_state.notice().has_value());
    // A fade that has just started has not reported back yet, so the room for a new error is made
    // here, at the start of its fade.
    settle();
}

void PaneBanners::settle()
{
    // isHidden() reads the box's own flag, not whether its parents show, so this works while the
    // banners themselves are hidden.
    const bool error = !m_errorBox->isHidden();
    layout()->setContentsMargins(20, error ? 12 : 0, 20, 0);
    setVisible(error);
    placeNotice();
}

bool PaneBanners::event(QEvent *event)
{
    switch (event->type()) {
    // The banners were moved to another parent: the notice and the event filter follow them there.
    case QEvent::ParentChange:
        floatOver(parentWidget());
        settle();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        placeNotice();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool PaneBanners::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_floatsOver
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeNotice();
    // The pane's events are only watched, never consumed.
    return QWidget::eventFilter(watched, event);
}

// Across the top of the pane with the error's margins, below the error while one shows.
void PaneBanners::placeNotice()
{
    QWidget *over = m_noticeBox->parentWidget();
    // Without a parent the notice stays inside the banners and there is no pane to place it on.
    if (!over || over == this)
        return;
    // Inside the margins of the pane's layout, as the banners are.
    const QRect area = over->layout() ? over->layout()->contentsRect() : over->contentsRect();
    // QRect::bottom() is the last row inside, hence the 1 before the gap of 6: an error area at 0
    // with height 60 has bottom 59 and puts the notice at 66.
    const int top = !isHidden() ? geometry().bottom() + 1 + 6 : area.top() + 12;
    // 20 on each side, matching the error's side margins: an area 600 wide gives a notice 560
    // wide. A pane narrower than 40 gives 0, not a negative width.
    const int width = std::max(0, area.width() - 40);
    // The notice wraps, so its height follows from the width. heightForWidth() is -1 for a widget
    // whose height does not depend on it, and the size hint is used then.
    const int height = m_noticeBox->heightForWidth(width);
    m_noticeBox->setGeometry(
        area.left() + 20, top, width, height > 0 ? height : m_noticeBox->sizeHint().height());
    // Siblings added to the pane later are stacked above it and would cover the notice.
    m_noticeBox->raise();
}

} // namespace Pelorin

#include "moc_PaneBanners.cpp"
