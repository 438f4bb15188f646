// The leave walk (LeaveWalk.h) over the settings catalog's panes and all under them.
#include "LeaveWalk.h"
#include "TestRegistry.h"

class tst_LeaveWalkSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyWayOutOfEveryEditAsks()
    {
        Pelorin::Test::LeaveWalking::walkLeaving(
            [](const QString &root) { return root.startsWith(QLatin1String("settings:")); });
    }
};

PELORIN_TEST(tst_LeaveWalkSettings)
#include "tst_LeaveWalkSettings.moc"
