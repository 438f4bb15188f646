#pragma once
// The name the user gave this computer, as devices and sign-ins are labelled with it: the pretty
// name of /etc/machine-info, else the host name, else "computer". Any thread.
#include <QByteArrayView>
#include <QString>

namespace Pelorin {

QString machineName();
// The rule over a machine-info file's contents and a host name.
QString machineNameFrom(QByteArrayView machineInfo, const QString &hostName);

} // namespace Pelorin
