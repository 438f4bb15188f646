#pragma once
// The text of a menu entry or button made from data or a title: an "&" in it shows as itself and
// never makes the next letter a mnemonic ("Users & revenue", an app named "R&D").
#include "Shared/ShownText.h"

namespace Pelorin {

inline ShownText actionText(const ShownText &text)
{
    return text.action();
}

} // namespace Pelorin
