#include "Widgets/LoadingOverlay.h"

#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace Pelorin {

LoadingOverlay::LoadingOverlay(Mode mode, std::function<void()> retry, QWidget *empty, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_stack(new QStackedLayout(this))
    , m_spinner(new BusyIndicator(32))
    , m_failure(new QWidget)
    , m_message(new QLabel)
    , m_tryAgain(new QPushButton(tr("Try Again")))
    , m_empty(empty ? empty : new QWidget)
{
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);

    auto *failure = new QVBoxLayout(m_failure);
    failure->setSpacing(8);
    failure->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(
        QStringLiteral("exclamationmark.triangle"), 40, Theme::secondaryLabel(), devicePixelRatioF()));
    auto *title = new QLabel(tr("Couldn't load"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setForegroundRole(QPalette::PlaceholderText);
    failure->addWidget(icon, 0, Qt::AlignHCenter);
    failure->addWidget(title, 0, Qt::AlignHCenter);
    // Across the overlay's width: a wrapping label placed by its alignment is sized for its own
    // width hint and cuts the lines it then wraps.
    failure->addWidget(m_message);
    failure->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    failure->addStretch(1);
    connect(m_tryAgain, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });

    m_stack->addWidget(new QWidget); // nothing
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    setState(LoadState::idle(), true);
}

void LoadingOverlay::setState(const LoadState &state, bool isEmpty)
{
    using K = LoadState::Kind;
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
    m_message->setText(state.kind == K::Failed ? state.message : QString());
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
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(Theme::quaternaryFill(), 3));
    p.drawEllipse(r);
    p.setPen(QPen(Theme::secondaryLabel(), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

void BusyIndicator::timerEvent(QTimerEvent *)
{
    m_angle = (m_angle + 12) % 360;
    update();
}

void BusyIndicator::showEvent(QShowEvent *)
{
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
    grid->addWidget(overlay, 0, 0);
    return area;
}

} // namespace Pelorin

#include "moc_LoadingOverlay.cpp"
