/*
 * Builds the small parts the message views have in common. RunnerLinkButton paints itself without
 * its base class, so its size hint and its painting have to agree on the icon gap and the text
 * width.
 */
#include "RunnerAgent/RunnerRowPieces.h"

#include "Widgets/ChatPieces.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace Pelorin {

RunnerLinkButton::RunnerLinkButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

// A text 40 pixels wide in a font 16 high asks for 42 by 18; with a 16 pixel icon it asks for 62
// by 18. paintEvent() starts the text at the same icon width plus 4.
QSize RunnerLinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int icon = this->icon().isNull() ? 0 : iconSize().width() + 4;
    return { icon + metrics.horizontalAdvance(text()) + 2, metrics.height() + 2 };
}

void RunnerLinkButton::paintEvent(QPaintEvent *)
{
    // The link colour is read at paint time, so a change of scheme repaints it.
    QPainter p(this);
    const QColor link = palette().color(QPalette::Link);
    int x = 0;
    if (!icon().isNull()) {
        const QSize size = iconSize();
        icon().paint(&p, QRect(QPoint(0, (height() - size.height()) / 2), size));
        x = size.width() + 4;
    }
    p.setPen(isDown() ? link.darker(130) : link);
    p.drawText(rect().adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    // The base class does not paint here, so the focus mark is drawn by hand. The rectangle is one
    // pixel short each way because drawRect() with a thin pen covers one pixel more than its width
    // and height.
    if (hasFocus()) {
        p.setPen(QPen(Theme::withAlpha(link, 0.5), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

QWidget *RunnerRows::avatar(int size)
{
    return ChatPieces::avatar(size, u"cursorarrow.rays"_s,
        { { 0, Theme::accent().lighter(125) }, { 1, Theme::accent().darker(115) } });
}

QPushButton *RunnerRows::linkButton(const QString &text, QWidget *parent)
{
    return new RunnerLinkButton(text, parent);
}

void RunnerRows::copy(const QString &text)
{
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(text);
}

QLabel *RunnerRows::caption(const ShownText &text, double scale)
{
    QLabel *label = textLabel(text, scale, QFont::Normal, Theme::secondaryLabel());
    // Keeps QLabel from reading markup in the text as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace Pelorin
