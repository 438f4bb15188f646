#include "Charts/StaleFigures.h"

#include <QObject>

namespace Pelorin::StaleFigures {

QString all()
{
    return QObject::tr("The figures shown are from an earlier load.");
}

QString afterError(const QString &error)
{
    return error + u'\n' + all();
}

QString text(const QStringList &stale, qsizetype shown)
{
    if (stale.isEmpty())
        return {};
    if (stale.size() >= shown)
        return all();
    QString names = stale.last();
    if (stale.size() > 1)
        names = QStringList(stale.cbegin(), stale.cend() - 1).join(QStringLiteral(", "))
            + QObject::tr(" and ") + names;
    return QObject::tr("Not refreshed: %1. These show figures from an earlier load.").arg(names);
}

} // namespace Pelorin::StaleFigures
