#include "AlertScript.h"
#include "Logs/RunnerLogsView.h"
#include "LogsFixture.h"
#include "RunnerAccount/RunnerGate.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "TestRegistry.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/RefreshButton.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// How the Logs page comes to load its first page again.
enum class Reload { Open, Refresh, TryAgain, FilterChange, ClearThenReload };

} // namespace

Q_DECLARE_METATYPE(Reload)

class tst_LogsSignOut : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The runner no longer accepts the session when the Logs page loads its first page, however it
    // came to load it: the sign-out swaps the page for the sign-in form, and the page, whose load
    // was still running when it was swapped out, lives on hidden for its account's return.
    void aRefusedFirstPageShowsTheSignInForm_data()
    {
        QTest::addColumn<Reload>("reload");
        QTest::newRow("opening the page") << Reload::Open;
        QTest::newRow("Refresh") << Reload::Refresh;
        QTest::newRow("Try Again after a failure") << Reload::TryAgain;
        QTest::newRow("a filter change") << Reload::FilterChange;
        QTest::newRow("the reload after a clear") << Reload::ClearThenReload;
    }
    void aRefusedFirstPageShowsTheSignInForm()
    {
        QFETCH(Reload, reload);
        Test::LogsFixture f;
        f.page = [](const Test::FakeRequest &) {
            return Test::LogsFixture::reply(Test::LogsFixture::entries(3), 3);
        };
        f.pageStatus = reload == Reload::Open ? 401 : reload == Reload::TryAgain ? 500 : 200;
        f.makeReady();
        // The page over its gate, as the shell builds it.
        RunnerGate gate(*f.model, [&f](QWidget *parent) { return new RunnerLogsView(*f.model, parent); });
        gate.resize(1100, 720);
        gate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gate));

        QPointer<RunnerLogsView> logs = qobject_cast<RunnerLogsView *>(gate.shown());
        QVERIFY(logs);
        if (reload != Reload::Open) {
            if (reload == Reload::TryAgain)
                QTRY_COMPARE(logs->overlay()->showing(), LoadingOverlay::Showing::Failure);
            else
                QTRY_COMPARE(logs->table()->model()->rowCount(), 3);
            f.pageStatus = 401;
        }
        switch (reload) {
        case Reload::Open:
            break;
        case Reload::Refresh:
            logs->findChild<RefreshButton *>()->click();
            break;
        case Reload::TryAgain:
            logs->overlay()->tryAgainButton()->click();
            break;
        case Reload::FilterChange:
            Q_EMIT logs->levelPicker()->activated(logs->levelPicker()->findData(u"error"_s));
            QCOMPARE(logs->model().level(), u"error"_s);
            break;
        case Reload::ClearThenReload: {
            Test::AlertScript clear(u"Clear"_s);
            logs->clearAction()->trigger();
            QTRY_VERIFY(clear.answered());
            break;
        }
        }

        QTRY_COMPARE(f.auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
        QTRY_VERIFY(qobject_cast<RunnerSignInView *>(gate.shown()) && gate.shown()->isVisible());
        // The page waits, hidden, for its account to sign in again.
        QVERIFY(logs && logs->isHidden());
    }
};

PELORIN_TEST(tst_LogsSignOut)

#include "tst_LogsSignOut.moc"
