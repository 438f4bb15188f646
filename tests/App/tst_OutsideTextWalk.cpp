// Every place of the program over fakes that serve hostile text in every string: nothing shows as
// markup, reorders our words, widens the window or holds the main thread up. The places are walked
// in four parts (this and tst_OutsideTextWalkMore, …Rest, …Last), so each runs in
// parallel with the others.
#include "OutsideTextWalk.h"
#include "TestRegistry.h"

#include <QTest>

class tst_OutsideTextWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlaceShowsOutsideTextAsText()
    {
        const QStringList faults = OutsideTextWalkTest::walkPart(0, OutsideTextWalkTest::parts);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

PELORIN_TEST(tst_OutsideTextWalk)

#include "tst_OutsideTextWalk.moc"
