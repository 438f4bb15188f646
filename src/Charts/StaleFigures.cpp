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

namespace {

QString listed(const QStringList &names)
{
    QString last = names.last();
    if (names.size() == 1)
        return last;
    return QStringList(names.cbegin(), names.cend() - 1).join(QStringLiteral(", ")) + QObject::tr(" and ")
        + last;
}

} // namespace

QString text(const QStringList &stale, qsizetype shown)
{
    if (stale.isEmpty())
        return {};
    if (stale.size() >= shown)
        return all();
    return QObject::tr("Not refreshed: %1. These show figures from an earlier load.").arg(listed(stale));
}

QString unread(const QStringList &figures)
{
    return figures.isEmpty() ? QString() : QObject::tr("Couldn't load: %1.").arg(listed(figures));
}

} // namespace Pelorin::StaleFigures
