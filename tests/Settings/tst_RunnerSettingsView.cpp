/*
 * Drives the runner settings pane as a user would, by clicking buttons and typing, and compares
 * its labels with the supervisor's state and the stored settings. A pane test first builds a
 * fixture of a given runner kind and then a pane over the fixture's model; as locals die in
 * reverse order, the pane goes before the model it refers to. The kind sets the scene: a process
 * the supervisor launches, a runner that is already listening, or none. Phase and stream changes
 * arrive later and are awaited, while the effects of a key press or a stored choice are checked at
 * once.
 */
#include "AppModel/Notifier.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerHealth.h"
#include "Runner/RunnerLocator.h"
#include "Settings/RunnerSettingsText.h"
#include "Settings/RunnerSettingsView.h"
#include "SettingsFixture.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Pelorin;
using Runner = Test::SettingsFixture::Runner;
using Kind = RunnerSupervisor::Phase::Kind;

namespace {

// Initialised with the other namespace-scope objects, normally before main, so testPath can't
// count on a QApplication here.
const QString fakeRunner = Test::testPath("PELORIN_FAKE_RUNNER");

// Owns the view and looks its parts up by object name or caption. The lookups are dereferenced
// directly, so a name passed to text or shown must belong to a QLabel inside the view.
struct ViewPane
{
    RunnerSettingsView view;
    explicit ViewPane(AppModel &model)
        : view(model)
    {
        view.resize(720, 900);
        view.show();
    }
    // Reads the label even when its row is hidden, so a text check says nothing about visibility;
    // shown answers that.
    QString text(const QString &name) { return view.findChild<QLabel *>(name)->text(); }
    // Whether the labelled row holding `name` is shown.
    bool shown(const QString &name) { return view.findChild<QLabel *>(name)->isVisibleTo(&view); }
    // Compares the whole caption and returns the first match, or null when no button has it.
    // Changing a caption in the view, even its ellipsis, means changing the tests that pass it.
    QPushButton *button(const QString &text)
    {
        for (QPushButton *button : view.findChildren<QPushButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    QLineEdit *overridePath() { return view.findChild<QLineEdit *>(QStringLiteral("overridePath")); }
};

} // namespace

class tst_RunnerSettingsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test, also after one that returned early from a failed check,
    // so an override set in the environment can't leak into the next test.
    void cleanup() { qunsetenv("PELORIN_RUNNER_PATH"); }

    void managedRunnerStartsAndStopsFromThePane()
    {
        Test::SettingsFixture f(Runner::Managed);
        ViewPane pane(*f.model);
        QCOMPARE(pane.text(QStringLiteral("mode")), QStringLiteral("Not connected"));
        QVERIFY(!pane.button(QStringLiteral("Stop"))->isEnabled());
        QVERIFY(pane.button(QStringLiteral("Start"))->isEnabled());
        // Nothing runs yet, so this row is a preview of what Start would launch, prefixed with
        // where the path came from.
        QCOMPARE(pane.text(QStringLiteral("executable")), QStringLiteral("Settings override: ") + fakeRunner);

        // The application boots the supervisor (its health monitor included) at launch.
        f.supervisor().boot();
        // The phase alone isn't enough: the health and last check rows need a first health result,
        // which is a condition of its own.
        const auto running = [&] { return f.phase() == Kind::Running && f.supervisor().health(); };
        // On a timeout the supervisor's log becomes the failure message, which helps to tell why
        // the runner didn't come up.
        QVERIFY2(f.runUntil(running), qPrintable(f.supervisor().logs().exportText()));
        QCOMPARE(pane.text(QStringLiteral("phase")), QStringLiteral("Running"));
        QCOMPARE(pane.text(QStringLiteral("mode")), QStringLiteral("Managed by this app"));
        // Dereferencing pid is fine only because the check above has already returned from the
        // test if the runner isn't running.
        QCOMPARE(pane.text(QStringLiteral("process")), QStringLiteral("pid %1").arg(*f.supervisor().pid()));
        QVERIFY(pane.shown(QStringLiteral("process")));
        QVERIFY(pane.shown(QStringLiteral("launched")));
        QVERIFY(pane.shown(QStringLiteral("lastCheck")));
        // Only the ending is compared, since the words before it come from the runner;
        // healthLineIsolatesTheRunnersWords pins a complete line.
        QVERIFY(pane.text(QStringLiteral("health")).endsWith(QStringLiteral(" active runs")));
        QCOMPARE(pane.text(QStringLiteral("executable")), *f.supervisor().executableDescription());
        QVERIFY(!pane.button(QStringLiteral("Start"))->isEnabled());
        QVERIFY(pane.button(QStringLiteral("Stop"))->isEnabled());
        QVERIFY(pane.button(QStringLiteral("Restart"))->isEnabled());
        Test::saveShotBothSchemes(pane.view, QStringLiteral("runner-pane-managed"));

        pane.button(QStringLiteral("Stop"))->click();
        // Stopping finishes after the click returns, so the labels mean something only once the
        // phase has changed.
        QVERIFY(f.runUntil([&] { return f.phase() == Kind::Stopped; }));
        QCOMPARE(pane.text(QStringLiteral("mode")), QStringLiteral("Not connected"));
        // The endpoint row keeps naming the fixture's port after the stop, while the process and
        // health rows disappear.
        QCOMPARE(pane.text(QStringLiteral("endpoint")), QStringLiteral("http://127.0.0.1:%1").arg(f.port));
        QVERIFY(!pane.button(QStringLiteral("Stop"))->isEnabled());
        QVERIFY(pane.button(QStringLiteral("Start"))->isEnabled());
        QVERIFY(!pane.shown(QStringLiteral("process")));
        QVERIFY(!pane.shown(QStringLiteral("health")));

        // Start launches it again; the relaunch is what the supervisor describes now.
        pane.button(QStringLiteral("Start"))->click();
        QVERIFY2(f.runUntil(running), qPrintable(f.supervisor().logs().exportText()));
        QCOMPARE(pane.text(QStringLiteral("mode")), QStringLiteral("Managed by this app"));
    }

    void attachedRunnerHasNoProcessOrLaunchRow()
    {
        Test::SettingsFixture f(Runner::Attached);
        ViewPane pane(*f.model);
        // With a runner already listening, the same Start button attaches to it and launches
        // nothing, hence no pid or launch time to show.
        pane.button(QStringLiteral("Start"))->click();
        QVERIFY(f.runUntil([&] { return f.phase() == Kind::Running; }));
        QCOMPARE(pane.text(QStringLiteral("mode")), QStringLiteral("Attached to an existing runner"));
        QCOMPARE(pane.text(QStringLiteral("endpoint")),
            QStringLiteral("http://127.0.0.1:%1").arg(f.runner.port()));
        QVERIFY(!pane.shown(QStringLiteral("process")));
        QVERIFY(!pane.shown(QStringLiteral("launched")));
        // Stop is offered for an attached runner too, not just for one this app launched.
        QVERIFY(pane.button(QStringLiteral("Stop"))->isEnabled());
        QCOMPARE(pane.text(QStringLiteral("executable")), *f.supervisor().executableDescription());
        // The stream connects on its own once the runner is healthy, which may already have
        // happened; a disconnected stream reads as such.
        f.model->events().disconnect();
        QTRY_COMPARE(pane.text(QStringLiteral("liveEvents")), QStringLiteral("Disconnected"));
        // Reconnecting by hand gives a known starting point: the count reads 0 before the one
        // event is sent.
        f.model->events().connect(f.supervisor().endpoint());
        QTRY_COMPARE(pane.text(QStringLiteral("liveEvents")), QStringLiteral("Connected (0 received)"));
        // A frame from the client shows the stream works in both directions before the event goes
        // out, so the step from 0 to 1 belongs to that event.
        QTRY_VERIFY(!f.runner.receivedTextFrames().isEmpty()); // subscribed
        f.runner.sendText(QStringLiteral("{\"type\":\"event\",\"event\":{\"type\":\"run_started\"}}"));
        QTRY_COMPARE(pane.text(QStringLiteral("liveEvents")), QStringLiteral("Connected (1 received)"));
        // Ends the stream while the fixture's runner still exists.
        f.model->events().disconnect();
    }

    // The runner's own words in the health line keep ours in order: a right-to-left database
    // state would otherwise carry " · database " and the run count with it.
    void healthLineIsolatesTheRunnersWords()
    {
        const RunnerHealth health = RunnerHealth::fromJSON(*JSONValue::parse(QByteArrayLiteral(
            R"({"status":"ok","activeRuns":2,"database":{"status":"\u05de\u05d7\u05d5\u05d1\u05e8"}})")));
        // Each word from the runner sits between U+2068 and U+2069, which confine its direction to
        // itself; the separators, the database label and the run count stay outside.
        QCOMPARE(RunnerSettingsText::health(health),
            QStringLiteral(
                "\u2068ok\u2069 \u00b7 database \u2068\u05de\u05d7\u05d5\u05d1\u05e8\u2069 \u00b7 2 active "
                "runs"));
    }

    void failedStartShowsTheMessageAsPlainText()
    {
        Test::SettingsFixture f(Runner::None); // attach only, nothing listening
        ViewPane pane(*f.model);
        pane.button(QStringLiteral("Start"))->click();
        QVERIFY(f.runUntil([&] { return f.phase() == Kind::Failed; }));
        QCOMPARE(pane.text(QStringLiteral("phase")), QStringLiteral("Failed"));
        auto *failure = pane.view.findChild<QLabel *>(QStringLiteral("failure"));
        QVERIFY(failure->isVisibleTo(&pane.view));
        QCOMPARE(failure->text(), f.supervisor().phase().message());
        // The message must name the port that was tried.
        QVERIFY(failure->text().contains(QString::number(f.port)));
        // With QLabel's default format, text that looks like markup would be rendered as rich
        // text; plain text shows the message literally.
        QCOMPARE(failure->textFormat(), Qt::PlainText);
        QCOMPARE(failure->palette().color(QPalette::WindowText), Theme::color(NamedColor::Red));
        // A failed start leaves Start enabled, so the user can try again.
        QVERIFY(pane.button(QStringLiteral("Start"))->isEnabled());
        Test::saveShotBothSchemes(pane.view, QStringLiteral("runner-pane-failed"));
    }

    void overridePreviewFollowsTheTextAndTheEnvironment()
    {
        Test::SettingsFixture f(Runner::None);
        ViewPane pane(*f.model);
        QLineEdit *field = pane.overridePath();
        QCOMPARE(field->placeholderText(), QStringLiteral("Use bundled sidecar"));
        QVERIFY(!pane.button(QStringLiteral("Clear"))->isVisibleTo(&pane.view));
        QCOMPARE(pane.text(QStringLiteral("executable")), QStringLiteral("Not found"));

        // A path that names no file is kept as typed; the preview shows the locator's fallback.
        QTest::keyClicks(field, QStringLiteral("/nowhere/runner"));
        // The setting follows each keystroke, with no Return or loss of focus needed.
        QCOMPARE(f.defaults->get(RunnerLocator::runnerPathOverride), QStringLiteral("/nowhere/runner"));
        QVERIFY(pane.button(QStringLiteral("Clear"))->isVisibleTo(&pane.view));
        QCOMPARE(pane.text(QStringLiteral("executable")), QStringLiteral("Not found"));

        field->clear();
        // keyClicks adds to what the field holds, so the old path has to be cleared first.
        QTest::keyClicks(field, fakeRunner);
        QCOMPARE(pane.text(QStringLiteral("executable")), QStringLiteral("Settings override: ") + fakeRunner);

        // The environment variable wins over the setting.
        qputenv("PELORIN_RUNNER_PATH", fakeRunner.toUtf8());
        // Changing the environment notifies nobody; typing a character makes the pane work out its
        // preview again. The setting now ends in a stray x, yet the row shows the variable's path.
        QTest::keyClicks(field, QStringLiteral("x"));
        QCOMPARE(
            pane.text(QStringLiteral("executable")), QStringLiteral("$PELORIN_RUNNER_PATH: ") + fakeRunner);
        qunsetenv("PELORIN_RUNNER_PATH");

        pane.button(QStringLiteral("Clear"))->click();
        QCOMPARE(field->text(), QString());
        QCOMPARE(f.defaults->get(RunnerLocator::runnerPathOverride), QString());
        QVERIFY(!pane.button(QStringLiteral("Clear"))->isVisibleTo(&pane.view));
        QCOMPARE(f.phase(), Kind::Idle); // nothing was started
    }

    void chooserReplacesTheOverrideAndCancelKeepsIt()
    {
        Test::SettingsFixture f(Runner::None);
        ViewPane pane(*f.model);
        pane.button(QStringLiteral("Choose…"))->click();
        // The dialog can be found right after the click, so the pane must open it without
        // blocking; a nested exec would hang the test here.
        auto *dialog = pane.view.findChild<QFileDialog *>();
        QVERIFY(dialog);
        dialog->reject();
        QCOMPARE(f.defaults->get(RunnerLocator::runnerPathOverride), QString());

        pane.button(QStringLiteral("Choose…"))->click();
        // The assignment is itself the tested expression and is repeated on every try, so dialog
        // ends up as the pointer that passed.
        QTRY_VERIFY((dialog = pane.view.findChild<QFileDialog *>()));
        // Stands in for the user picking a file. The close that follows must not undo the choice,
        // which the two comparisons below confirm.
        Q_EMIT dialog->fileSelected(fakeRunner);
        dialog->close();
        QCOMPARE(pane.overridePath()->text(), fakeRunner);
        QCOMPARE(f.defaults->get(RunnerLocator::runnerPathOverride), fakeRunner);
    }

    void connectionModeAndNotificationSwitchOnlyStore()
    {
        Test::SettingsFixture f(Runner::None);
        ViewPane pane(*f.model);
        QRadioButton *automatic = nullptr;
        for (QRadioButton *button : pane.view.findChildren<QRadioButton *>())
            if (button->text().startsWith(QStringLiteral("Attach if running")))
                automatic = button;
        // The loop leaves the pointer null when no caption matches, so this check must come before
        // the click.
        QVERIFY(automatic && !automatic->isChecked());
        automatic->click();
        // The choice reaches the supervisor and the stored setting at once, but the phase stays
        // Idle: choosing a mode doesn't connect.
        QCOMPARE(f.supervisor().connectionMode(), RunnerSupervisor::ConnectionMode::Automatic);
        QCOMPARE(f.defaults->get(runnerConnectionMode), QStringLiteral("automatic"));
        QCOMPARE(f.phase(), Kind::Idle);

        // Looked up by type alone, which holds only while this is the first check box found in the
        // view.
        auto *notify = pane.view.findChild<QCheckBox *>();
        QVERIFY(notify->isChecked()); // never written: on
        QVERIFY(pane.shown(QStringLiteral("notAuthorized")));
        notify->click();
        QCOMPARE(f.defaults->get(Notifier::notificationsEnabledSetting), false);
        Test::saveShotBothSchemes(pane.view, QStringLiteral("runner-pane-idle"));
    }
};

// The .moc include after this is needed because a Q_OBJECT class is defined in a .cpp file.
PELORIN_TEST(tst_RunnerSettingsView)
#include "tst_RunnerSettingsView.moc"
