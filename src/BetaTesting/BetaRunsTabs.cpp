#include "BetaTesting/BetaRunsTabs.h"

#include "BetaTesting/BetaViewPieces.h"

#include <QObject>

namespace Pelorin::BetaRunsTabs {

QWidget *concurrentFlows(AppModel &, const BetaProject &, NavPath &)
{
    return betaMessage(QStringLiteral("person.2"), QObject::tr("Concurrent Flows"),
        QObject::tr("Several users going through the webapp at once."));
}

QWidget *geoRegions(AppModel &, const BetaProject &, NavPath &)
{
    return betaMessage(QStringLiteral("globe"), QObject::tr("Geo Regions"),
        QObject::tr("Runs of the webapp from several regions at once."));
}

} // namespace Pelorin::BetaRunsTabs
