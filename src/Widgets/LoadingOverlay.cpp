/*
 * Turns a load state, and whether the page has anything to show, into one page of a stacked
 * layout. setState() makes the choice and setListState() also hides the widget when there is
 * nothing to show. The constructor builds the pages and then calls setState() itself, so one is
 * chosen from the start. The spinner starts and stops on its own show and hide events.
 */
#include "Widgets/LoadingOverlay.h"

#include "Widgets/EmptyState.h"
#include "Widgets/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The failure page is the one empty-state view.
EmptyState *failureView(QWidget *failure)
{
    return static_cast<EmptyState *>(failure);
}

} // namespace

LoadingOverlay::LoadingOverlay(Mode mode, std::function<void()> retry, QWidget *empty, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_stack(new QStackedLayout(this))
    , m_spinner(new BusyIndicator(32))
    , m_failure(
          new EmptyState(QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load"))))
    , m_message(failureView(m_failure)->messageLabel())
    , m_tryAgain(failureView(m_failure)->actionButton())
    , m_empty(empty ? empty : new QWidget)
{
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);

    // Named apart from the page's own empty view beside it.
    failureView(m_failure)->titleLabel()->setObjectName(QStringLiteral("failureTitle"));
    failureView(m_failure)->messageLabel()->setObjectName(QStringLiteral("failureText"));
    failureView(m_failure)->actionButton()->setObjectName(QStringLiteral("failureAction"));
    failureView(m_failure)->setAction(ShownText::ours(tr("Try Again")), [retry = std::move(retry)] {
        if (retry)
            retry();
    });

    // Added in the order of Showing, whose value setState() uses as the index: Nothing 0, Spinner
    // 1, Failure 2, Empty 3. A page added or moved here needs the same change in the enum.
    m_stack->addWidget(new QWidget); // nothing
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    setState(LoadState::idle(), true);
}

void LoadingOverlay::setState(const LoadState &state, bool isEmpty)
{
    using K = LoadState::Kind;
    // In Overlay mode this stays Nothing whenever isEmpty is false, so a failed reload does not
    // cover what the page already has. Detail mode ignores isEmpty.
    Showing showing = Showing::Nothing;
    if (m_mode == Mode::Detail)
        showing = state.kind == K::Failed ? Showing::Failure : Showing::Spinner;
    else if (isEmpty && state.kind == K::Loading)
        showing = Showing::Spinner;
    else if (isEmpty && state.kind == K::Failed)
        showing = Showing::Failure;
    else if (isEmpty && state.kind == K::Loaded)
        showing = Showing::Empty;
    m_showing = showing;
    failureView(m_failure)->setMessage(state.kind == K::Failed ? state.message : ShownText());
    m_stack->setCurrentIndex(int(showing));
    // Showing nothing lets clicks reach the page beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, showing == Showing::Nothing);
}

void LoadingOverlay::setListState(const LoadState &state, bool isEmpty)
{
    setState(state, isEmpty);
    setVisible(m_showing != Showing::Nothing);
}

QString LoadingOverlay::failureMessage() const
{
    return m_message->text();
}

BusyIndicator::BusyIndicator(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline: the inset keeps its outer 1.5 pixels inside the widget.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(Theme::quaternaryFill(), 3));
    p.drawEllipse(r);
    p.setPen(QPen(Theme::secondaryLabel(), 3, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counter-clockwise; the minus sign makes the 100 degree
    // arc turn clockwise.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

void BusyIndicator::timerEvent(QTimerEvent *)
{
    m_angle = (m_angle + 12) % 360;
    update();
}

void BusyIndicator::showEvent(QShowEvent *)
{
    // A repeated show event must not start a second timer: its id would replace the first, which
    // hideEvent() could then no longer stop.
    if (!m_timer)
        m_timer = startTimer(33);
}

void BusyIndicator::hideEvent(QHideEvent *)
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

QWidget *overlaid(QWidget *under, QWidget *overlay)
{
    auto *area = new QWidget;
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(under, 0, 0);
    // Both share one cell and so one rectangle; the overlay, added second, is stacked on top.
    grid->addWidget(overlay, 0, 0);
    return area;
}

} // namespace Pelorin

#include "moc_LoadingOverlay.cpp"
