// The failure walk over the other half of the settings panes: see FailureWalk.h.
#include "FailureWalk.h"
#include "TestRegistry.h"

#include <QObject>

using namespace Pelorin;

class tst_FailureWalkSettingsMore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsEveryFailure()
    {
        Test::walkFailures([](const QString &root) {
            return Test::failureWalkPart(root) == Test::FailureWalkPart::SettingsMore;
        });
    }
};

PELORIN_TEST(tst_FailureWalkSettingsMore)

#include "tst_FailureWalkSettingsMore.moc"
