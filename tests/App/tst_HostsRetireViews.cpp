#include "AppFixture.h"
#include "Cloud/CloudGate.h"
#include "FakeCloud.h"
#include "Panes/PaneBanners.h"
#include "Panes/PaneState.h"
#include "PelorinKit/CloudSession.h"
#include "RunnerAccount/RunnerGate.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "RunnerAccount/SetupWizardModel.h"
#include "RunnerAccount/SetupWizardSheet.h"
#include "Settings/SettingsView.h"
#include "Shared/InMemoryKeychain.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

enum class Host { RunnerGate, CloudGate, SettingsWindow, PaneBanners, SetupWizard };

// A call from inside `view`, as a page's load that the runner refused or a step's own button makes
// it: `change` moves the view's host on, then the call goes on with its own control. True when
// the control, and so the view, was still there when the call went on.
bool callFromInside(QWidget *view, const std::function<void()> &change)
{
    auto *control = new QPushButton(view);
    bool lived = false;
    QObject::connect(control, &QPushButton::clicked, control, [control, &change, &lived] {
        const QPointer<QPushButton> self(control);
        change();
        lived = bool(self);
        if (self)
            self->setText(u"carried on"_s);
    });
    control->click();
    return lived;
}

const DiagnosticsExporter noExport = [](QWidget *) -> QCoro::Task<> { co_return; };

} // namespace

Q_DECLARE_METATYPE(Host)

class tst_HostsRetireViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every host that swaps one view for another, moved on from inside the view it shows: the view
    // (with what goes with it) lives through the call that moved its host on, is out of sight at
    // once, and is gone once the event loop turns.
    void aViewLivesThroughTheCallThatRetiresIt_data()
    {
        QTest::addColumn<Host>("host");
        QTest::newRow("runner gate: the page's call brings in another account") << Host::RunnerGate;
        QTest::newRow("cloud gate: the page's call signs out") << Host::CloudGate;
        QTest::newRow("settings window: a pane opens another") << Host::SettingsWindow;
        QTest::newRow("pane banners: an action's notice, then another pane") << Host::PaneBanners;
        QTest::newRow("setup wizard: a step's button moves on") << Host::SetupWizard;
    }
    void aViewLivesThroughTheCallThatRetiresIt()
    {
        QFETCH(Host, host);
        Test::FakeCloud cloud;
        QVERIFY(cloud.listen());
        auto keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        Test::AppFixture f([&](AppModel::Dependencies &deps) {
            deps.cloudBaseURL = cloud.baseUrl();
            deps.cloudKeychain = keychain;
        });
        f.runner.route("GET", u"/api/auth/status"_s, Test::FakeResponse::json("{\"hasUser\":true}"));

        QWidget window;
        std::unique_ptr<QWidget> shell;
        QPointer<QWidget> view;
        QList<QPointer<QObject>> goesWith; // parts of the view that go with it
        std::function<void()> change;
        std::function<bool()> movedOn;
        switch (host) {
        case Host::RunnerGate: {
            f.signInConnected();
            auto *gate = new RunnerGate(*f.model, [](QWidget *parent) { return new QWidget(parent); });
            shell.reset(gate);
            view = gate->shown();
            // A 401 only hides the page (it waits for its account): another account's drops it.
            change = [&] { f.auth().setState(RunnerAuth::State::signedIn(u"Bob"_s)); };
            const QPointer<QWidget> before = view;
            movedOn = [gate, before] { return gate->shown() && gate->shown() != before; };
            break;
        }
        case Host::CloudGate: {
            const CloudUser user = Test::FakeCloud::sampleMe().user;
            QCoro::waitFor(keychain->write(u"pl_pat_secret"_s, CloudSession::tokenAccount));
            QCoro::waitFor(
                keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
            QCoro::waitFor(f.model->cloud().restore());
            QVERIFY(f.model->cloud().user());
            auto *gate = new CloudGate(*f.model, [](QWidget *parent) { return new QWidget(parent); });
            shell.reset(gate);
            view = gate->content();
            // A 401 only hides the page (it waits for its user): the user's own sign-out drops it.
            change = [&] { f.model->signOutCloud(); };
            movedOn = [gate] { return !gate->content() && gate->prompt()->isVisible(); };
            break;
        }
        case Host::SettingsWindow:
        case Host::PaneBanners: {
            const bool banners = host == Host::PaneBanners;
            f.defaults->set(AppSettings::settingsTab, banners ? u"aiProviders"_s : u"general"_s);
            auto *settings = new SettingsView(*f.model, noExport);
            shell.reset(settings);
            view = settings->currentPaneView();
            const SettingsPane next = banners ? SettingsPane::General : SettingsPane::MCP;
            PaneState *state = nullptr;
            if (banners) {
                auto *bar = view->findChild<PaneBanners *>();
                QVERIFY(bar);
                state = view->findChild<PaneState *>();
                QVERIFY(state);
                goesWith = { bar, bar->noticeBanner(), state };
            }
            change = [&f, state, next] {
                if (state)
                    state->flash(ShownText::ours(u"Saved"_s));
                f.defaults->set(AppSettings::settingsTab, SettingsCatalog::rawValue(next));
            };
            const QPointer<QWidget> before = view;
            movedOn = [settings, next, before] {
                return settings->shownPane() == next && settings->currentPaneView() != before;
            };
            break;
        }
        case Host::SetupWizard: {
            f.auth().setPendingRecoveryKey(u"RK-1"_s);
            SetupWizardModel &wizard = SetupWizardModel::of(*f.model);
            auto *sheet = new SetupWizardSheet(&window, wizard);
            shell.reset(sheet);
            view = sheet->stepView();
            QCOMPARE(wizard.step(), SetupWizardModel::Step::RecoveryKey);
            change = [&wizard] { wizard.advance(); };
            const QPointer<QWidget> before = view;
            movedOn = [sheet, &wizard, before] {
                return wizard.step() == SetupWizardModel::Step::AIProvider && sheet->stepView() != before;
            };
            break;
        }
        }
        shell->resize(900, 640);
        shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        QVERIFY(view && view->isVisible());

        QVERIFY2(callFromInside(view, change), "the view was deleted under its own call");
        for (const QPointer<QObject> &part : std::as_const(goesWith))
            QVERIFY2(part, "a part of the view was deleted under the view's call");
        QTRY_VERIFY(movedOn()); // a sign-out ends the session once its task is through
        QVERIFY(!view || view->isHidden());
        QTRY_VERIFY(!view);
        for (const QPointer<QObject> &part : std::as_const(goesWith))
            QVERIFY(!part);
    }
};

PELORIN_TEST(tst_HostsRetireViews)

#include "tst_HostsRetireViews.moc"
