// The leave walk (LeaveWalk.h) over the pages of the rail, their deep links, the pinned cloud
// details and all under them; tst_LeaveWalkSettings walks the settings panes.
#include "LeaveWalk.h"
#include "TestRegistry.h"

class tst_LeaveWalkPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyWayOutOfEveryEditAsks()
    {
        Pelorin::Test::LeaveWalking::walkLeaving(
            [](const QString &root) { return !root.startsWith(QLatin1String("settings:")); });
    }
};

PELORIN_TEST(tst_LeaveWalkPages)
#include "tst_LeaveWalkPages.moc"
