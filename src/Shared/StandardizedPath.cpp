#include "Shared/StandardizedPath.h"

#include <QDir>
#include <QLocale>
#include <QStringList>

namespace Pelorin {

QString standardizedPath(const QString &path, const QString &home)
{
    QString text = path;
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
        QString base = home.isEmpty() ? QDir::homePath() : home;
        while (base.size() > 1 && base.endsWith(u'/'))
            base.chop(1);
        text = base + text.mid(1);
    }
    if (text.isEmpty())
        return text;
    const bool absolute = text.startsWith(u'/');
    QStringList kept;
    for (const QString &part : text.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (absolute && part == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    const QString joined = kept.join(u'/');
    if (absolute)
        return u'/' + joined;
    return joined;
}

namespace Fmt {
QString byteCount(qint64 bytes)
{
    return QLocale().formattedDataSize(std::max<qint64>(bytes, 0), 1, QLocale::DataSizeSIFormat);
}
} // namespace Fmt

} // namespace Pelorin
