#include "Terminal/TerminalTabButton.h"

#include "Shared/OutsideText.h"
#include "Terminal/TerminalSession.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace Pelorin {

namespace {

// A 6 px disc in the colour its chip gives it.
class TabDot : public QWidget
{
public:
    explicit TabDot(const TerminalTabButton *chip)
        : m_chip(chip)
    {
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_chip->dotColor());
        painter.drawEllipse(rect());
    }

private:
    const TerminalTabButton *m_chip;
};

} // namespace

TerminalTabButton::TerminalTabButton(TerminalSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(&session)
    , m_dot(new TabDot(this))
    , m_title(new QLabel)
    , m_close(new QToolButton)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(Theme::callout(font()));
    m_title->setFont(font());
    m_title->setMaximumWidth(160);
    m_title->setTextFormat(Qt::PlainText);
    m_close->setAutoRaise(true);
    m_close->setIcon(Icons::get(QStringLiteral("xmark")));
    m_close->setIconSize(QSize(9, 9));
    m_close->setFixedSize(16, 16);
    m_close->setToolTip(tr("Close tab"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setGraphicsEffect(new QGraphicsOpacityEffect(m_close));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_title);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    connect(m_close, &QToolButton::clicked, this, &TerminalTabButton::closeRequested);
    connect(&session, &TerminalSession::phaseChanged, this, &TerminalTabButton::sync);
    connect(&session, &TerminalSession::titleChanged, this, &TerminalTabButton::sync);
    sync();
    syncCloseVisibility();
}

QColor TerminalTabButton::dotColor() const
{
    if (!m_session)
        return Theme::secondaryLabel();
    switch (m_session->phase().kind()) {
    case TerminalSession::Phase::Kind::Ready:
        return Theme::color(NamedColor::Green);
    case TerminalSession::Phase::Kind::Connecting:
        return Theme::color(NamedColor::Orange);
    case TerminalSession::Phase::Kind::Disconnected:
        return Theme::color(NamedColor::Red);
    case TerminalSession::Phase::Kind::Exited:
        break;
    }
    return Theme::secondaryLabel();
}

void TerminalTabButton::sync()
{
    if (!m_session)
        return;
    const QString title = m_session->title();
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, 160));
    m_title->setToolTip(OutsideText::toolTip(title));
    m_dot->update();
}

void TerminalTabButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    syncCloseVisibility();
    update();
}

void TerminalTabButton::syncCloseVisibility()
{
    static_cast<QGraphicsOpacityEffect *>(m_close->graphicsEffect())
        ->setOpacity(m_selected || m_hovering ? 1.0 : 0.0);
}

void TerminalTabButton::paintEvent(QPaintEvent *)
{
    QColor fill;
    if (m_selected)
        fill = Theme::withAlpha(palette().color(QPalette::Highlight), 0.35);
    else if (m_hovering)
        fill = Theme::quaternaryFill();
    if (!fill.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, fill);
}

void TerminalTabButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT selectRequested();
    QWidget::mousePressEvent(event);
}

void TerminalTabButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    syncCloseVisibility();
    update();
    QWidget::enterEvent(event);
}

void TerminalTabButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    syncCloseVisibility();
    update();
    QWidget::leaveEvent(event);
}

void TerminalTabButton::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QPointer self(this);
    menu.addAction(tr("Restart Shell"), this, [self] {
        if (self)
            Q_EMIT self->restartRequested();
    });
    menu.addAction(tr("Close Tab"), this, [self] {
        if (self)
            Q_EMIT self->closeRequested();
    });
    menu.exec(event->globalPos());
}

} // namespace Pelorin

#include "moc_TerminalTabButton.cpp"
