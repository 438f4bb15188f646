#pragma once
// What the tests of the cross-webapp panes share.
#include "BetaTesting/BetaTestingRecords.h"

#include <QStringList>

namespace Pelorin::Test {

inline QStringList findingIds(const QList<BetaFinding> &findings)
{
    QStringList ids;
    for (const BetaFinding &finding : findings)
        ids.append(finding.id.key());
    return ids;
}

} // namespace Pelorin::Test
