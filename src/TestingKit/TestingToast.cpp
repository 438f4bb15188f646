/*
 * Shows a TestingToastText's current text as a capsule over the host and fades it in and out. A
 * change of the text runs follow(), which fills the label, places the widget and starts a fade.
 * One animation on one opacity effect serves both directions, and the widget hides itself only
 * when a fade ends at 0. Resizes of the host arrive through an event filter and place the toast
 * again.
 */
#include "TestingKit/TestingToast.h"

#include "TestingKit/TestingToastText.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <algorithm>

namespace Pelorin {

TestingToast::TestingToast(TestingToastText &text, QWidget *host)
    : QWidget(host)
    , m_text(text)
    , m_icon(new QLabel)
    , m_label(new ElidedLabel)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(6);
    m_icon->setPixmap(
        Icons::get(QStringLiteral("checkmark.circle.fill"), Theme::primaryLabel()).pixmap(14, 14));
    m_label->setTextFormat(Qt::PlainText);
    QFont medium = m_label->font();
    medium.setWeight(QFont::Medium);
    m_label->setFont(medium);
    row->addWidget(m_icon);
    row->addWidget(m_label);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(250);
    // Both fades end here, and the opacity tells them apart: 0 after a fade-out, 1 after a
    // fade-in.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_opacity->opacity() == 0)
            hide();
    });
    host->installEventFilter(this);
    connect(&m_text, &TestingToastText::textChanged, this, &TestingToast::follow);
    hide();
    // Picks up a text that was already set before the toast was created.
    follow();
}

QString TestingToast::shownText() const
{
    return isVisible() ? m_label->text() : QString();
}

void TestingToast::follow()
{
    // stop() does not emit finished(), so an interrupted fade-out cannot hide the toast under a
    // new text.
    m_fade->stop();
    if (const std::optional<ShownText> &text = m_text.text()) {
        m_label->setText(*text);
        place();
        show();
        raise();
        // A text replaced at full opacity runs from 1 to 1, so the toast does not blink.
        m_fade->setStartValue(m_opacity->opacity() == 1 && isVisible() ? 1.0 : 0.0);
        m_fade->setEndValue(1.0);
    } else {
        if (!isVisible())
            return;
        // Starts from the present opacity: a text cleared at 0.5 during its fade-in goes from 0.5
        // to 0 without a jump.
        m_fade->setStartValue(m_opacity->opacity());
        m_fade->setEndValue(0.0);
    }
    m_fade->start();
}

void TestingToast::place()
{
    // The label's natural size comes first, then the limit: a host 400 wide cuts a wider toast to
    // 368, which centres with 16 on either side.
    adjustSize();
    const QWidget *host = parentWidget();
    // A long name in the toast ends in an ellipsis rather than reaching past the window.
    if (width() > host->width() - 32)
        resize(std::max(host->width() - 32, minimumSizeHint().width()), height());
    move((host->width() - width()) / 2, host->height() - height() - 18);
}

bool TestingToast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void TestingToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::separator(), 0.5));
    painter.setBrush(Theme::secondaryBackground());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

} // namespace Pelorin

#include "moc_TestingToast.cpp"
