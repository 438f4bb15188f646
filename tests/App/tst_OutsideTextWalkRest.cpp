// The outside-text walk's part 3 of four (tst_OutsideTextWalk).
#include "OutsideTextWalk.h"
#include "TestRegistry.h"

#include <QTest>

class tst_OutsideTextWalkRest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsOutsideTextAsText()
    {
        const QStringList faults = OutsideTextWalkTest::walkPart(2, OutsideTextWalkTest::parts);
        // The walk returns its faults as a list instead of stopping at the first, so one failure
        // message names them all, one per line.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

PELORIN_TEST(tst_OutsideTextWalkRest)

#include "tst_OutsideTextWalkRest.moc"
