// The outside-text walk's part 2 of four (tst_OutsideTextWalk).
#include "OutsideTextWalk.h"
#include "TestRegistry.h"

#include <QTest>

class tst_OutsideTextWalkMore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsOutsideTextAsText()
    {
        // Index 1 is the second part. Passing the shared parts count keeps this share in step with
        // how the other walks divide the places.
        const QStringList faults = OutsideTextWalkTest::walkPart(1, OutsideTextWalkTest::parts);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

PELORIN_TEST(tst_OutsideTextWalkMore)

#include "tst_OutsideTextWalkMore.moc"
