// The outside-text walk's part 4 of four (tst_OutsideTextWalk).
#include "OutsideTextWalk.h"
#include "TestRegistry.h"

#include <QTest>

class tst_OutsideTextWalkLast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsOutsideTextAsText()
    {
        // Parts count from zero, so 3 is the fourth; the four walks must pass 0 to 3 between them,
        // or some places go unvisited.
        const QStringList faults = OutsideTextWalkTest::walkPart(3, OutsideTextWalkTest::parts);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

PELORIN_TEST(tst_OutsideTextWalkLast)

#include "tst_OutsideTextWalkLast.moc"
