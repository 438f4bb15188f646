/*
 * Builds the labels and the tinted box that the pane banners are made of. The text helpers stack:
 * a caption is a secondary label made smaller, which is a plain label in a dimmer role, so a
 * change to plainLabel() reaches all three.
 */
#include "Settings/PaneStyle.h"

#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace Pelorin::PaneStyle {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // QLabel guesses the format by default; with this, "<b>" appears as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    QLabel *label = secondaryLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel *symbolLabel(const QString &symbol, NamedColor tint, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(symbol, size, Theme::color(tint), label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

void limitLines(QLabel *label, int lines)
{
    label->setWordWrap(true);
    // Measured once from the current font, so set the font first. With a line spacing of 17, four
    // lines give 17 * 4 + 2 = 70 pixels.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

TintedBox::TintedBox(NamedColor tint, double opacity, QWidget *parent)
    : QWidget(parent)
    , m_tint(tint)
    , m_opacity(opacity)
{ }

void TintedBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // Looking the colour up on every paint lets a repaint pick up a changed theme.
    p.fillPath(path, Theme::withAlpha(Theme::color(m_tint), m_opacity));
}

} // namespace Pelorin::PaneStyle
