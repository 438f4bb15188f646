#pragma once
// Looks the AI safety and agent rules views share.
#include "Shared/NamedColor.h"
#include "Shared/ShownText.h"

#include <QFont>

class QLabel;
class QString;

namespace Pelorin::AISafetyStyle {

// Plain text in `tint`, word-wrapped.
QLabel *tintedLabel(const ShownText &text, NamedColor tint, double scale = 1.0);
void setTint(QLabel *label, NamedColor tint);
void setMedium(QLabel *label);

} // namespace Pelorin::AISafetyStyle
