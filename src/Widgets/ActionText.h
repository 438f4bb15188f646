#pragma once
// The text of a menu entry or button made from data or a title: an "&" in it shows as itself and
// never makes the next letter a mnemonic ("Users & revenue", an app named "R&D").
#include <QString>

namespace Pelorin {

inline QString actionText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace Pelorin
