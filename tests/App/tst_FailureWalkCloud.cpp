// The failure walk over the cloud's pages and pinned details: see FailureWalk.h.
#include "FailureWalk.h"
#include "TestRegistry.h"

#include <QObject>

using namespace Pelorin;

class tst_FailureWalkCloud : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsEveryFailure()
    {
        Test::walkFailures(
            [](const QString &root) { return Test::failureWalkPart(root) == Test::FailureWalkPart::Cloud; });
    }
};

PELORIN_TEST(tst_FailureWalkCloud)

#include "tst_FailureWalkCloud.moc"
