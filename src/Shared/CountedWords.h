#pragma once
// A count with its noun, singular for one: counted(1, u"step", u"steps") is "1 step", and 0 or 3
// take the plural ("0 steps", "3 steps").
#include <QString>
#include <QStringView>

namespace Pelorin {

inline QString counted(qint64 count, QStringView one, QStringView many)
{
    QString text = QString::number(count);
    text += u' ';
    text += count == 1 ? one : many;
    return text;
}

} // namespace Pelorin
