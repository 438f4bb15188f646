// The failure walk over half the testing families: see FailureWalk.h.
#include "FailureWalk.h"
#include "TestRegistry.h"

#include <QObject>

using namespace Pelorin;

class tst_FailureWalkTesting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsEveryFailure()
    {
        Test::walkFailures([](const QString &root) {
            return Test::failureWalkPart(root) == Test::FailureWalkPart::Testing;
        });
    }
};

PELORIN_TEST(tst_FailureWalkTesting)

#include "tst_FailureWalkTesting.moc"
