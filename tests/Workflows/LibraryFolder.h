#pragma once
// Files in the workflow library's folder, which lies in the runner home a RunnerFixture sets.
#include "Workflows/WorkflowLibrary.h"

#include <QDir>
#include <QFile>

namespace Pelorin::Test {

// Library files as (name, bytes) pairs, the rows of the load and save tables.
using Files = QList<std::pair<QString, QByteArray>>;

// Writes `bytes` as `name` in the library folder, making the folder first.
inline void putLibraryFile(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(WorkflowLibrary::folder());
    QFile file(QDir(WorkflowLibrary::folder()).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

} // namespace Pelorin::Test

Q_DECLARE_METATYPE(Pelorin::Test::Files)
