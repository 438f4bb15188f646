#pragma once
// A count with its noun, singular for one: counted(1, u"step", u"steps") is "1 step", and 0 or 3
// take the plural ("0 steps", "3 steps"). The count is grouped as the locale writes it ("3,000 steps").
#include <QLocale>
#include <QString>
#include <QStringView>

namespace Pelorin {

inline QString counted(qint64 count, QStringView one, QStringView many)
{
    QString text = QLocale().toString(count);
    text += u' ';
    text += count == 1 ? one : many;
    return text;
}

} // namespace Pelorin
