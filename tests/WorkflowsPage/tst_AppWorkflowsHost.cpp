/*
 * Runs the workflows page against a real AppModel and checks both directions: active runs and a
 * deep link set on the application reach the page's model, and the page's request to show runs
 * changes the sidebar selection and leaves a pending request for Runs.
 */
#include "TestRegistry.h"
#include "WorkflowsPage/AppWorkflowsHost.h"
#include "WorkflowsPage/WorkflowsView.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AppModel/RunsNavigation.h"
#include "ManualClock.h"
#include "Runner/RunnerAuth.h"
#include "Widgets/NavStack.h"
#include "Widgets/SheetPresenter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;

class tst_AppWorkflowsHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The page in the application: the run deep link opens the run, Show Runs asks the Runs page.
    void thePageFollowsTheApplication()
    {
        QTemporaryDir dir;
        const QByteArray savedHome = qgetenv("PELORIN_HOME");
        // Set before AppModel is built, so the application starts with a home inside the temporary
        // folder.
        qputenv("PELORIN_HOME", dir.filePath("home").toUtf8());
        Test::ManualClock clock;
        UserDefaults defaults(dir.filePath("defaults.json"), clock);
        AppModel::Dependencies deps;
        deps.defaults = &defaults;
        deps.clock = &clock;
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        {
            // The inner scope destroys the window, with the view as its child, and then the
            // application, while defaults and clock still exist and before PELORIN_HOME is put
            // back.
            AppModel app(std::move(deps));
            QWidget window;
            SheetPresenter sheets(&window);
            WorkflowsView *view = WorkflowsView::create(app, sheets, {});
            view->setParent(&window);
            window.show();
            QVERIFY(view->model().isOnScreen());

            app.auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada"))); // runs are an account's
            app.setActiveWorkflowRuns({ "r1", "r2" });
            QCOMPARE(view->model().subtitle(), QStringLiteral("0 workflows · 2 running"));

            app.deepLinks().setId(DeepLinks::Target::WorkflowRun, QStringLiteral("r9"));
            QCOMPARE(view->model().path().routes().size(), 1);
            QCOMPARE(view->model().path().top().value<WorkflowRoute>(), WorkflowRoute::run("r9"));
            // The page has consumed the link: one route was pushed and the id is cleared, so it
            // cannot open twice.
            QVERIFY(!app.deepLinks().id(DeepLinks::Target::WorkflowRun));
            QCOMPARE(view->stack()->depth(), 1);

            WorkflowItem item;
            item.id = "w1";
            item.name = Outside(QStringLiteral("Nightly"));
            view->model().showRuns(item);
            QCOMPARE(app.selection(), std::optional(SidebarItem::Runs));
            QCOMPARE(RunsNavigation::of(app.auth()).pending()->workflowId, std::optional<QString>("w1"));
            QCOMPARE(RunsNavigation::of(app.auth()).pending()->workflowName,
                std::optional(Outside(QStringLiteral("Nightly"))));
            // No Runs page is here to take the request, so the test clears it.
            RunsNavigation::of(app.auth()).setPending(std::nullopt);
        }
        qputenv("PELORIN_HOME", savedHome);
    }
};

PELORIN_TEST(tst_AppWorkflowsHost)
#include "tst_AppWorkflowsHost.moc"
