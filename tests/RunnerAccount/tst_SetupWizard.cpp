#include "AppFixture.h"
#include "JsonFixture.h"
#include "Panes/PaneTestResultLabel.h"
#include "Panes/SaveWithPanel.h"
#include "RunnerAccount/AccountSheets.h"
#include "RunnerAccount/RecoveryKeyPanelModel.h"
#include "RunnerAccount/SetupAIProviderStep.h"
#include "RunnerAccount/SetupGitHubStep.h"
#include "RunnerAccount/SetupWizardModel.h"
#include "RunnerAccount/SetupWizardSheet.h"
#include "TestRegistry.h"
#include "Widgets/SheetPresenter.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Step = SetupWizardModel::Step;

namespace {
using Test::json;

// A shown main window with its one sheet presenter, as the root view has it.
struct SheetWindow
{
    QWidget window;
    SheetPresenter *presenter = new SheetPresenter(&window);
    SheetWindow()
    {
        window.resize(900, 700);
        window.show();
    }
};

// An approval arriving over whatever shows: a plain dialog at the approvals' rank.
void presentApproval(SheetPresenter &presenter, const QString &id)
{
    SheetPresenter::Sheet sheet;
    sheet.id = id;
    sheet.rank = SheetPresenter::DesktopApproval;
    sheet.make = [](QWidget *window) -> QDialog * { return new QDialog(window); };
    presenter.present(std::move(sheet));
}

QPushButton *button(QWidget *in, const QString &text)
{
    for (auto *candidate : in->findChildren<QPushButton *>())
        if (candidate->text() == text && candidate->isVisible())
            return candidate;
    return nullptr;
}
} // namespace

class tst_SetupWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stepsDependOnThePendingKey()
    {
        Test::AppFixture f;
        auto &wizard = SetupWizardModel::of(*f.model);
        f.auth().setPendingRecoveryKey(QStringLiteral("RK-1"));
        wizard.appeared();
        QCOMPARE(wizard.positionText(), u"Step 1 of 4 \u00B7 Recovery key"_s);
        wizard.advance();
        QCOMPARE(wizard.positionText(), u"Step 2 of 4 \u00B7 AI provider"_s);
        wizard.reset();
        f.auth().setPendingRecoveryKey(std::nullopt);
        wizard.appeared();
        QCOMPARE(wizard.positionText(), u"Step 1 of 3 \u00B7 AI provider"_s);
        wizard.advance();
        wizard.advance();
        QCOMPARE(wizard.step(), Step::Done);
        QCOMPARE(
            wizard.checklist().at(1).text, u"AI provider: add one later in Settings \u203A AI Providers"_s);
    }

    void openPermissionsFinishesAndShowsSettings()
    {
        Test::AppFixture f;
        auto &wizard = SetupWizardModel::of(*f.model);
        f.auth().setOnboardingActive(true);
        f.auth().setPendingRecoveryKey(QStringLiteral("RK"));
        wizard.appeared();
        wizard.openPermissions();
        QVERIFY(!f.auth().onboardingActive());
        QCOMPARE(f.auth().pendingRecoveryKey(), std::nullopt);
        QCOMPARE(f.defaults->get(AppSettings::settingsTab), QStringLiteral("permissions"));
        QCOMPARE(f.model->selection(), SidebarItem::Settings);
    }

    // A session that ends mid-wizard hides it; the only copy of the key must come back with it.
    void wizardHiddenByASessionEndComesBackWhereItWas()
    {
        Test::AppFixture f;
        SheetWindow w;
        AccountSheets sheets(*f.model, *w.presenter, &w.window);
        f.auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        f.auth().setPendingRecoveryKey(QStringLiteral("RK-only-copy"));
        f.auth().setOnboardingActive(true);
        QVERIFY(sheets.wizard());
        QVERIFY(!sheets.recoveryKeySheet()); // the wizard shows the key itself
        Test::saveShot(*sheets.wizard(), QStringLiteral("wizard-recovery-key"));
        SetupWizardModel::of(*f.model).advance();

        f.auth().handle(RunnerError::unauthorized(f.auth().tokenBox()->serial()));
        QTRY_VERIFY(!sheets.wizard());
        QVERIFY(f.auth().onboardingActive());
        QCOMPARE(f.auth().pendingRecoveryKey(), QStringLiteral("RK-only-copy"));
        f.auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QVERIFY(sheets.wizard());
        QCOMPARE(SetupWizardModel::of(*f.model).step(), Step::AIProvider);
        QCOMPARE(SetupWizardModel::of(*f.model).recoveryKey(), QStringLiteral("RK-only-copy"));
        Test::saveShot(*sheets.wizard(), QStringLiteral("wizard-ai-provider"));
        SetupWizardModel::of(*f.model).advance();
        Test::saveShot(*sheets.wizard(), QStringLiteral("wizard-github"));
        SetupWizardModel::of(*f.model).advance();
        Test::saveShot(*sheets.wizard(), QStringLiteral("wizard-done"));
        QTest::keyClick(sheets.wizard(), Qt::Key_Escape);
        sheets.wizard()->close();
        QVERIFY(sheets.wizard()->isVisible());
        QTest::keyClick(sheets.wizard(), Qt::Key_Return); // "Start Using Pelorin"
        QVERIFY(!f.auth().onboardingActive());
        QTRY_VERIFY(!sheets.wizard());
        QVERIFY(!sheets.recoveryKeySheet());
        QVERIFY(!SetupWizardModel::of(*f.model).started());
    }

    void recoverySheetStaysOpenUntilDone()
    {
        Test::AppFixture f;
        SheetWindow w;
        AccountSheets sheets(*f.model, *w.presenter, &w.window);
        f.auth().setPendingRecoveryKey(QStringLiteral("RK-2"));
        auto *sheet = sheets.recoveryKeySheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        Test::saveShot(*sheet, QStringLiteral("recovery-key-sheet"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        sheet->close();
        QTest::keyClick(sheet, Qt::Key_Return); // not saved yet: the default button is off
        QVERIFY(sheet->isVisible());
        QCOMPARE(f.auth().pendingRecoveryKey(), QStringLiteral("RK-2"));
        sheet->findChild<QCheckBox *>()->setChecked(true);
        QTest::keyClick(sheet, Qt::Key_Return);
        QCOMPARE(f.auth().pendingRecoveryKey(), std::nullopt);
        QTRY_VERIFY(!sheets.recoveryKeySheet());
    }

    // An approval is reachable over the wizard; the wizard returns afterwards where the user was,
    // with what was typed, and finishing it never flashes the recovery key's own sheet.
    void approvalOverTheWizardPutsItAsideUntilAnswered()
    {
        Test::AppFixture f;
        f.runner.route("GET", "/api/config/ai", Test::FakeResponse::json("{}", 404));
        SheetWindow w;
        QStringList shown;
        connect(w.presenter, &SheetPresenter::currentChanged, this, [&] {
            for (const QString &id : { AccountSheets::wizardID, AccountSheets::recoveryKeyID, u"approval"_s })
                if (w.presenter->isShowing(id) && (shown.isEmpty() || shown.last() != id))
                    shown.append(id);
        });
        AccountSheets sheets(*f.model, *w.presenter, &w.window);
        // The account is created: the key arrives before onboarding starts.
        f.runner.route("POST", "/api/auth/setup",
            Test::FakeResponse::json(R"({"token":"s1","deviceToken":"d1","recoveryKey":"RK-3"})"));
        f.auth().setState(RunnerAuth::State::needsSetup());
        QCoro::waitFor(f.auth().setup(QStringLiteral("Ada"), QStringLiteral("pw"), f.endpoint()));
        QVERIFY(f.auth().onboardingActive());
        SetupWizardModel::of(*f.model).advance();
        QPointer<AccountSheet> first = sheets.wizard();
        QVERIFY(first);
        QTest::keyClicks(first->findChild<QLineEdit *>(), QStringLiteral("sk-typed"));

        presentApproval(*w.presenter, u"approval"_s);
        QVERIFY(!sheets.wizard());
        QVERIFY(w.presenter->isQueued(AccountSheets::wizardID));
        QVERIFY(first.isNull() || !first->isVisible()); // hidden, not closed
        QVERIFY(f.auth().onboardingActive());
        QCOMPARE(f.auth().pendingRecoveryKey(), QStringLiteral("RK-3"));

        w.presenter->current()->accept();
        QTRY_VERIFY(sheets.wizard());
        QVERIFY(sheets.wizard()->isVisible());
        QCOMPARE(SetupWizardModel::of(*f.model).step(), Step::AIProvider);
        QCOMPARE(sheets.wizard()->findChild<QLineEdit *>()->text(), QStringLiteral("sk-typed"));
        QCOMPARE(
            sheets.wizard()->findChild<QLabel *>(u"position"_s)->text(), u"Step 2 of 4 \u00B7 AI provider"_s);
        Test::saveShot(*sheets.wizard(), QStringLiteral("wizard-back-after-approval"));

        SetupWizardModel::of(*f.model).finish();
        QVERIFY(!sheets.wizard() && !sheets.recoveryKeySheet());
        QTRY_VERIFY(!w.presenter->current());
        QCOMPARE(shown, QStringList({ AccountSheets::wizardID, u"approval"_s, AccountSheets::wizardID }));
    }

    // The sheet built again after an approval keeps the user's tick, so Done stays reachable.
    void recoverySheetPutAsideKeepsItsTick()
    {
        Test::AppFixture f;
        SheetWindow w;
        AccountSheets sheets(*f.model, *w.presenter, &w.window);
        f.auth().setPendingRecoveryKey(QStringLiteral("RK-4"));
        sheets.recoveryKeySheet()->findChild<QCheckBox *>()->setChecked(true);
        presentApproval(*w.presenter, u"approval"_s);
        QVERIFY(!sheets.recoveryKeySheet());
        w.presenter->current()->reject();
        QTRY_VERIFY(sheets.recoveryKeySheet());
        auto *sheet = sheets.recoveryKeySheet();
        QVERIFY(sheet->findChild<QCheckBox *>()->isChecked());
        QVERIFY(sheet->findChild<QPushButton *>(u"continue"_s)->isEnabled());
        QTest::keyClick(sheet, Qt::Key_Return);
        QCOMPARE(f.auth().pendingRecoveryKey(), std::nullopt);
        QVERIFY(!sheets.recoveryKeySheet());
    }

    // Cancel ends the sign-in at once (no later poll, no message) and forgets the password to set;
    // Skip does that and moves on.
    void gitHubStepCancelAndSkip_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("nexts");
        QTest::newRow("Cancel stays on the step") << u"Cancel"_s << 0;
        QTest::newRow("Skip for Now moves on") << u"Skip for Now"_s << 1;
    }
    void gitHubStepCancelAndSkip()
    {
        QFETCH(QString, click);
        QFETCH(int, nexts);
        Test::AppFixture f;
        f.runner.route("GET", "/api/auth/github",
            Test::FakeResponse::json("{\"state\":\"st\",\"authUrl\":\"https://github.com/login\"}"));
        f.runner.route("GET", "/api/auth/github/poll", Test::FakeResponse::json("{\"token\":\"s\"}"));
        int next = 0;
        SetupGitHubStep step(f.auth(), f.model->supervisor(), [&] { ++next; });
        step.show();
        auto *continueButton = step.findChild<QPushButton *>(u"continue"_s);
        QVERIFY(!continueButton->isEnabled()); // not linked yet
        f.auth().setPendingSetPassword(QStringLiteral("pw"));
        f.auth().signInWithGitHub(f.endpoint());
        QTRY_COMPARE(f.runner.requestCount(), 1); // the link was fetched; the poll waits 2 s
        QVERIFY(button(&step, u"Cancel"_s));
        QVERIFY(!button(&step, u"\u2197 Connect with GitHub"_s)); // the waiting row replaces it

        QTest::mouseClick(button(&step, click), Qt::LeftButton);
        QVERIFY(!f.auth().githubPending());
        QCOMPARE(f.auth().pendingSetPassword(), std::nullopt);
        QCOMPARE(next, nexts);
        QVERIFY(!button(&step, u"Cancel"_s));
        f.clock.advance(5000);
        QTest::qWait(50); // no request comes meanwhile
        QCOMPARE(f.runner.requestCount(), 1);
        QVERIFY(!f.auth().githubLinked() && !f.auth().lastError());
    }

    // The test button sends what is typed (trimmed) and shows the answer beside it.
    void aiStepTestButtonShowsTheResult_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("latency") << 200 << QByteArray("{\"latencyMs\":42}") << u"Connected \u00B7 42 ms"_s;
        QTest::newRow("no latency") << 200 << QByteArray("{}") << u"Connected"_s;
        // An answer that is no object is a connection all the same.
        QTest::newRow("empty answer") << 200 << QByteArray() << u"Connected"_s;
        QTest::newRow("not an object") << 200 << QByteArray("[42]") << u"Connected"_s;
        QTest::newRow("rejected key")
            << 400 << QByteArray("{\"error\":\"Invalid API key\"}") << u"Invalid API key"_s;
    }
    void aiStepTestButtonShowsTheResult()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        Test::AppFixture f;
        f.auth().tokenBox()->setValue(QStringLiteral("t"));
        f.runner.route("GET", "/api/config/ai", Test::FakeResponse::json("{}", 404));
        f.runner.route("POST", "/api/config/ai/test", Test::FakeResponse::json(reply, status));
        SetupAIProviderModel model(f.auth(), f.model->supervisor());
        SetupAIProviderStep step(model, [] {});
        step.show();
        auto *test = button(&step, u"Test"_s);
        auto *result = step.findChild<PaneTestResultLabel *>(u"testResult"_s);
        QVERIFY(test && result);
        QVERIFY(!test->isEnabled()); // nothing typed
        QTest::keyClicks(step.findChild<QLineEdit *>(), QStringLiteral(" sk-ant-1 "));
        QVERIFY(test->isEnabled());
        QTest::mouseClick(test, Qt::LeftButton);
        QVERIFY(result->isVisible());
        QCOMPARE(result->result(), PaneTestResult::testing());
        QTRY_VERIFY(result->result() && result->result()->kind != PaneTestResult::Kind::Testing);
        QCOMPARE(
            result->result()->kind, status == 200 ? PaneTestResult::Kind::Ok : PaneTestResult::Kind::Failed);
        QCOMPARE(result->text()->text(), shown);
        Test::saveShot(step, u"ai-step-test-"_s + QString::number(status));
        const auto body = JSONValue::parse(f.runner.lastRequest().body).value();
        QCOMPARE(
            body, json("{\"provider\":\"claude\",\"model\":\"claude-sonnet-4-6\",\"apiKey\":\"sk-ant-1\"}"));
        // Editing the key clears the old verdict.
        QTest::keyClick(step.findChild<QLineEdit *>(), Qt::Key_Backspace);
        QVERIFY(!result->isVisible());
    }

    void gitHubStepNeedsTheDefaultPort()
    {
        QCOMPARE(SetupGitHubStep::portCaption(3847), std::nullopt);
        QCOMPARE(SetupGitHubStep::portCaption(3848),
            u"GitHub sign-in needs the runner on port 3847 (it's on 3848). You can add a personal access "
            u"token "
            u"later in Settings \u203A Integrations."_s);
    }

    void recoveryFileHasFiveLines()
    {
        const QByteArray text = RecoveryKeyPanelModel::fileText(QStringLiteral("AAAA-BBBB"));
        QCOMPARE(text,
            QByteArray(
                "Pelorin recovery key\n\nAAAA-BBBB\n\nKeep this somewhere safe. It resets the password of "
                "the local Pelorin account on this computer.\n"));
        QCOMPARE(RecoveryKeyPanelModel::suggestedFileName(), QStringLiteral("Pelorin Recovery Key.txt"));
    }

    // The key's file is readable by its owner only, also where it replaces a file others could read.
    void recoveryFileIsPrivate_data()
    {
        QTest::addColumn<int>("existingMode"); // -1: no file there yet
        QTest::newRow("new file") << -1;
        QTest::newRow("replaces a world-readable file") << 0644;
        QTest::newRow("replaces a read-only file") << 0444;
    }
    void recoveryFileIsPrivate()
    {
        QFETCH(int, existingMode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pelorin Recovery Key.txt"));
        if (existingMode >= 0) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)), 0);
        }
        const QByteArray text = RecoveryKeyPanelModel::fileText(QStringLiteral("AAAA-BBBB"));
        QVERIFY(writeAtomically(path, text, FileAccess::OwnerOnly).has_value());
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), text);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QFileInfo(path).fileName() });
    }

    void recoveryFileWriteFailureIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/key.txt"));
        const auto written = writeAtomically(path, "secret", FileAccess::OwnerOnly);
        QVERIFY(!written && !written.error().isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void aiSaveBodies_data()
    {
        QTest::addColumn<JSONValue>("existing");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<JSONValue>("expected");
        QTest::newRow("nothing stored, OpenAI primary: Claude backup")
            << JSONValue() << "openai"
            << json(
                   "{\"enabled\":true,\"primary\":{\"provider\":\"openai\",\"model\":\"m\",\"apiKey\":\"k\"},"
                   "\"fallback\":{\"provider\":\"claude\",\"model\":\"claude-sonnet-4-6\",\"apiKey\":\"\"}}");
        QTest::newRow("stored backup and third tier go back as read, options kept")
            << json("{\"fallback\":{\"provider\":\"gemini\",\"baseUrl\":\"u\",\"apiKeySet\":true},"
                    "\"tertiary\":{\"provider\":\"ollama\",\"model\":\"phi3\"},\"options\":{\"maxRetries\":2}"
                    "}")
            << "claude"
            << json(
                   "{\"enabled\":true,\"primary\":{\"provider\":\"claude\",\"model\":\"m\",\"apiKey\":\"k\"},"
                   "\"fallback\":{\"provider\":\"gemini\",\"model\":null,\"baseUrl\":\"u\",\"apiKey\":\"\"},"
                   "\"tertiary\":{\"provider\":\"ollama\",\"model\":\"phi3\",\"apiKey\":\"\"},"
                   "\"options\":{\"maxRetries\":2}}");
        QTest::newRow("null options are not sent; Ollama keeps its address")
            << json("{\"options\":null}") << "ollama"
            << json("{\"enabled\":true,\"primary\":{\"provider\":\"ollama\",\"model\":\"m\",\"apiKey\":\"\","
                    "\"baseUrl\":\"http:\\/\\/127.0.0.1:11434\"},"
                    "\"fallback\":{\"provider\":\"openai\",\"model\":\"gpt-4o\",\"apiKey\":\"\"}}");
    }
    void aiSaveBodies()
    {
        QFETCH(JSONValue, existing);
        QFETCH(QString, provider);
        QFETCH(JSONValue, expected);
        const auto body = SetupAIProviderModel::saveBody(existing, provider, QStringLiteral("m"),
            QStringLiteral("k"), QStringLiteral("http://127.0.0.1:11434"));
        QCOMPARE(body, expected);
    }

    // A configuration that cannot be read is never overwritten with defaults.
    void aiSaveAfterAFailedLoadPostsNothing()
    {
        Test::AppFixture f;
        f.runner.route("GET", "/api/config/ai", Test::FakeResponse::json("{\"error\":\"db locked\"}", 500));
        f.auth().tokenBox()->setValue(QStringLiteral("t"));
        SetupAIProviderModel ai(f.auth(), f.model->supervisor());
        ai.appeared();
        QTRY_COMPARE(f.runner.requestCount(), 1);
        ai.setApiKey(QStringLiteral("  sk-1 "));
        QCoro::waitFor(ai.save());
        QCOMPARE(ai.error(), QStringLiteral("db locked"));
        QVERIFY(!ai.saving());
        int posts = 0;
        for (const auto &request : f.runner.requests())
            posts += request.method == "POST" ? 1 : 0;
        QCOMPARE(posts, 0);
        QCOMPARE(f.runner.requestCount(), 2); // read once more before giving up

        f.runner.route("GET", "/api/config/ai", Test::FakeResponse::json("{}", 404));
        f.runner.route("POST", "/api/config/ai", Test::FakeResponse::json("{}"));
        int saved = 0;
        connect(&ai, &SetupAIProviderModel::saved, this, [&] { ++saved; });
        QCoro::waitFor(ai.save());
        QCOMPARE(saved, 1);
        const auto body = JSONValue::parse(f.runner.lastRequest().body).value();
        QCOMPARE(body["primary"]["apiKey"].string(), QStringLiteral("sk-1"));
        QCOMPARE(body["fallback"]["provider"].string(), QStringLiteral("openai"));
    }

    // A configuration of another shape is no configuration: Save sends nothing over it.
    void aiSaveAfterAnUnreadableLoadPostsNothing_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a list") << QByteArray("[1,\"two\",null]");
        QTest::newRow("none of its members") << QByteArray("{}");
        QTest::newRow("a tier of no object") << QByteArray(R"({"fallback":"openai"})");
    }
    void aiSaveAfterAnUnreadableLoadPostsNothing()
    {
        QFETCH(QByteArray, config);
        Test::AppFixture f;
        f.runner.route("GET", "/api/config/ai", Test::FakeResponse::json(config));
        f.runner.route("POST", "/api/config/ai", Test::FakeResponse::json("{}"));
        f.auth().tokenBox()->setValue(QStringLiteral("t"));
        SetupAIProviderModel ai(f.auth(), f.model->supervisor());
        ai.appeared();
        QTRY_COMPARE(f.runner.requestCount(), 1);
        ai.setApiKey(QStringLiteral("sk-1"));
        QCoro::waitFor(ai.save());
        QCOMPARE(ai.error(), QStringLiteral("The runner's reply couldn't be read."));
        for (const auto &request : f.runner.requests())
            QCOMPARE(request.method, QByteArray("GET"));
    }

    // A configuration in the runner's forms is one: a flag as a word, a provider as a number; a
    // fallback without a provider is no tier, and the default one is sent.
    void aiSaveAfterALoadInTheRunnersForms_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("fallback");
        const QByteArray openai = R"({"provider":"openai","model":"gpt-4o","apiKey":""})";
        QTest::newRow("enabled a text") << QByteArray(R"({"enabled":"yes"})") << openai;
        QTest::newRow("a backup of no provider")
            << QByteArray(R"({"enabled":true,"fallback":{"model":"gpt-4o"}})") << openai;
        QTest::newRow("a provider of 5") << QByteArray(R"({"tertiary":{"provider":5}})") << openai;
        QTest::newRow("a model of false") << QByteArray(R"({"fallback":{"provider":"gemini","model":false}})")
                                          << QByteArray(R"({"provider":"gemini","model":false,"apiKey":""})");
        QTest::newRow("a fallback without a model")
            << QByteArray(R"({"fallback":{"provider":"gemini"}})")
            << QByteArray(R"({"provider":"gemini","model":null,"apiKey":""})");
    }
    void aiSaveAfterALoadInTheRunnersForms()
    {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, fallback);
        Test::AppFixture f;
        f.runner.route("GET", "/api/config/ai", Test::FakeResponse::json(config));
        f.runner.route("POST", "/api/config/ai", Test::FakeResponse::json("{}"));
        f.auth().tokenBox()->setValue(QStringLiteral("t"));
        SetupAIProviderModel ai(f.auth(), f.model->supervisor());
        ai.appeared();
        QTRY_COMPARE(f.runner.requestCount(), 1);
        ai.setApiKey(QStringLiteral("sk-1"));
        QCoro::waitFor(ai.save());
        QCOMPARE(ai.error(), std::nullopt);
        QCOMPARE(f.runner.lastRequest().method, QByteArray("POST"));
        const auto body = JSONValue::parse(f.runner.lastRequest().body).value();
        QCOMPARE(body["fallback"], JSONValue::parse(fallback).value());
    }

    void aiProviderChoices()
    {
        Test::AppFixture f;
        SetupAIProviderModel ai(f.auth(), f.model->supervisor());
        QCOMPARE(ai.keyPrompt(), u"sk-ant-\u2026"_s);
        QVERIFY(!ai.testEnabled() && !ai.saveEnabled());
        ai.setApiKey(QStringLiteral("   "));
        QVERIFY(ai.testEnabled() && !ai.saveEnabled());
        ai.setProviderIndex(2);
        QCOMPARE(ai.modelName(), QStringLiteral("gemini-2.0-flash"));
        QCOMPARE(ai.keyPrompt(), QStringLiteral("Paste your API key"));
        ai.setProviderIndex(3);
        QVERIFY(ai.isOllama() && ai.saveEnabled() && !ai.testEnabled());
    }
};

PELORIN_TEST(tst_SetupWizard)
#include "tst_SetupWizard.moc"
