// The approvals the runner pushes as events, over hostile text in every string they serve: what
// the user approves shows every character in its order, and nothing shows as markup, reorders our
// words, widens the window or holds the main thread up (tst_OutsideTextWalk walks the places).
#include "OutsideTextWalk.h"
#include "TestRegistry.h"

#include <QTest>

class tst_OutsideTextWalkApprovals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyApprovalShowsWhatItApprovesExactly()
    {
        const QStringList faults = OutsideTextWalkTest::walkApprovals();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

PELORIN_TEST(tst_OutsideTextWalkApprovals)

#include "tst_OutsideTextWalkApprovals.moc"
