#pragma once
// The runner's status and severity words as the pages show them: symbol, colour, severity rank and
// whether a run is still going. Words are compared exactly (case-sensitive, untrimmed); an unlisted
// word gets the neutral defaults. Pure functions; any thread.
#include "Shared/NamedColor.h"

#include <QString>

namespace Pelorin::RunStatus {

QString symbol(QStringView status);
NamedColor color(QStringView statusOrSeverity);
int severityRank(QStringView severity); // 0 critical … 4 info, 5 anything else
bool isActive(QStringView status); // false only for the eight finished words

} // namespace Pelorin::RunStatus
