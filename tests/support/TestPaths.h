#pragma once
// Paths of helper programs and fixtures, handed to the tests by CTest's environment rather than compiled
// in, so a test's object code is the same in every checkout and build folder (and the compiler cache
// serves them all).
#include <QString>
#include <QtGlobal>

namespace Pelorin::Test {

inline QString testPath(const char *variable)
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        qFatal("%s is not set: run the tests through ctest", variable);
    return path;
}

} // namespace Pelorin::Test
