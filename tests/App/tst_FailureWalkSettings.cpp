// The failure walk over half the settings panes: see FailureWalk.h.
#include "FailureWalk.h"
#include "TestRegistry.h"

#include <QObject>

using namespace Pelorin;

class tst_FailureWalkSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsEveryFailure()
    {
        Test::walkFailures([](const QString &root) {
            return Test::failureWalkPart(root) == Test::FailureWalkPart::Settings;
        });
    }
};

PELORIN_TEST(tst_FailureWalkSettings)

#include "tst_FailureWalkSettings.moc"
