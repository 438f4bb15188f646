// The failure walk over the other half of the runner's pages that are no testing family's: see FailureWalk.h.
#include "FailureWalk.h"
#include "TestRegistry.h"

#include <QObject>

using namespace Pelorin;

class tst_FailureWalkMore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsEveryFailure()
    {
        Test::walkFailures([](const QString &root) {
            return Test::failureWalkPart(root) == Test::FailureWalkPart::PagesMore;
        });
    }
};

PELORIN_TEST(tst_FailureWalkMore)

#include "tst_FailureWalkMore.moc"
