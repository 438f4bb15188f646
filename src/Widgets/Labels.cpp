#include "Widgets/Labels.h"

#include "Widgets/Theme.h"

#include <algorithm>

#include <QFrame>
#include <QPainter>
#include <QStyle>

namespace Pelorin {

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

QSize WrappingLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    int line = 0;
    for (const QString &part : text().split(u'\n'))
        line = std::max(line, metrics.horizontalAdvance(part));
    const QMargins margins = contentsMargins();
    const int width = std::min(line, metrics.averageCharWidth() * 80) + margins.left() + margins.right();
    return { width, heightForWidth(width) };
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *textLabel(const QString &text, double scale, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    label->setFont(font);
    // One of the scheme's label colours is read again at each change of scheme; any other colour
    // stays as given.
    QColor (*const scheme)() = color == Theme::secondaryLabel() ? &Theme::secondaryLabel
        : color == Theme::tertiaryLabel()                       ? &Theme::tertiaryLabel
        : color == Theme::primaryLabel()                        ? &Theme::primaryLabel
                                                                : nullptr;
    const auto paint = [color, scheme](QLabel *label) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, scheme ? scheme() : color);
        label->setPalette(palette);
    };
    if (scheme)
        inScheme(label, paint);
    else if (color.isValid())
        paint(label);
    return label;
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { 0, QLabel::minimumSizeHint().height() };
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(
        &painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}

QFrame *separatorLine()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace Pelorin
