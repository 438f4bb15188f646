/*
 * Builds and restyles labels by copying a label's font or palette, changing one property and
 * setting the copy back, so its other looks stay.
 */
#include "Settings/AI/AISafetyStyle.h"

#include "Panes/PaneStyle.h"
#include "Widgets/Theme.h"

#include <QLabel>

namespace Pelorin::AISafetyStyle {

QLabel *tintedLabel(const ShownText &text, NamedColor tint, double scale)
{
    QLabel *label = PaneStyle::plainLabel(text);
    label->setWordWrap(true);
    if (scale != 1.0) {
        QFont font = label->font();
        // Relative to the label's own size: 10 points at a scale of 1.2 give 12.
        font.setPointSizeF(font.pointSizeF() * scale);
        label->setFont(font);
    }
    setTint(label, tint);
    return label;
}

void setTint(QLabel *label, NamedColor tint)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(tint));
    label->setPalette(palette);
}

void setMedium(QLabel *label)
{
    QFont font = label->font();
    font.setWeight(QFont::Medium);
    label->setFont(font);
}

} // namespace Pelorin::AISafetyStyle
