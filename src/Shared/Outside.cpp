#include "Shared/Outside.h"

namespace Pelorin::OutsideText::Internal {

QString sentenceValue(const Outside &text)
{
    return sentenceValue(QStringView(text.wire()));
}

} // namespace Pelorin::OutsideText::Internal
