/*
 * Hands the machine-info bytes and the system's host name to a rule that reads no system state
 * itself; a file that cannot be opened counts as empty.
 */
#include "Shared/MachineName.h"

#include <QFile>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace Pelorin {

QString machineNameFrom(QByteArrayView machineInfo, const QString &hostName)
{
    for (const QByteArray &line : machineInfo.toByteArray().split('\n')) {
        if (!line.startsWith("PRETTY_HOSTNAME="))
            continue;
        QString value = QString::fromUtf8(line.mid(16)).trimmed();
        // The size check comes first because front() needs a character; it also keeps a lone quote
        // as the value.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // An empty or blank value does not end the search, so a later line can still give the
        // name.
        if (!value.isEmpty())
            return value;
    }
    return hostName.isEmpty() ? u"computer"_s : hostName;
}

QString machineName()
{
    QFile file(u"/etc/machine-info"_s);
    const QByteArray info = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return machineNameFrom(info, QSysInfo::machineHostName());
}

} // namespace Pelorin
