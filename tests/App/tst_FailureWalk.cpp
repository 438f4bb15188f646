// The failure walk over half the runner's pages that are no testing family's: see FailureWalk.h.
#include "FailureWalk.h"
#include "TestRegistry.h"

#include <QObject>

using namespace Pelorin;

class tst_FailureWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsEveryFailure()
    {
        Test::walkFailures(
            [](const QString &root) { return Test::failureWalkPart(root) == Test::FailureWalkPart::Pages; });
    }
};

PELORIN_TEST(tst_FailureWalk)

#include "tst_FailureWalk.moc"
