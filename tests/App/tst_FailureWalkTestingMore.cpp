// The failure walk over the other half of the testing families: see FailureWalk.h.
#include "FailureWalk.h"
#include "TestRegistry.h"

#include <QObject>

using namespace Pelorin;

class tst_FailureWalkTestingMore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsEveryFailure()
    {
        Test::walkFailures([](const QString &root) {
            return Test::failureWalkPart(root) == Test::FailureWalkPart::TestingMore;
        });
    }
};

PELORIN_TEST(tst_FailureWalkTestingMore)

#include "tst_FailureWalkTestingMore.moc"
