/*
 * Lays out an icon, a wrapped message and a dismiss button in one row, and paints the background
 * and lower edge itself. The button only runs the callback given at construction; the bar does not
 * hide itself.
 */
#include "App/NavigationNoticeBar.h"

#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace Pelorin {

NavigationNoticeBar::NavigationNoticeBar(std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel)
    , m_dismiss(new QToolButton)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(
        QStringLiteral("info.circle.fill"), 16, Theme::secondaryLabel(), icon->devicePixelRatioF()));
    // Markup in a message is shown as typed instead of being rendered.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // Caps the label at two lines: a line spacing of 17 gives 34.
    m_text->setMaximumHeight(QFontMetrics(m_text->font()).lineSpacing() * 2);
    m_dismiss->setIcon(Icons::get(QStringLiteral("xmark")));
    m_dismiss->setAutoRaise(true);
    m_dismiss->setToolTip(tr("Dismiss"));
    setPointer(m_dismiss);
    // The callback must not be empty, since calling an empty std::function throws.
    connect(m_dismiss, &QToolButton::clicked, this, [dismiss = std::move(dismiss)] { dismiss(); });
    row->addWidget(icon);
    row->addWidget(m_text, 1);
    row->addWidget(m_dismiss);
}

void NavigationNoticeBar::setMessage(const QString &message)
{
    m_text->setText(message);
}

QString NavigationNoticeBar::message() const
{
    return m_text->text();
}

void NavigationNoticeBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::sidebarBackground());
    p.setPen(Theme::separator());
    p.drawLine(0, height() - 1, width(), height() - 1);
}

} // namespace Pelorin

#include "moc_NavigationNoticeBar.cpp"
