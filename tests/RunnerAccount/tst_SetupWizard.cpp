#include "AppFixture.h"
#include "RunnerAccount/AccountSheets.h"
#include "RunnerAccount/RecoveryKeyPanelModel.h"
#include "RunnerAccount/SetupGitHubStep.h"
#include "RunnerAccount/SetupWizardModel.h"
#include "RunnerAccount/SetupWizardSheet.h"
#include "TestRegistry.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Step = SetupWizardModel::Step;

Q_DECLARE_METATYPE(Pelorin::JSONValue)

namespace {
JSONValue json(const char *text)
{
    return JSONValue::parse(text).value();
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
        QWidget window;
        window.resize(900, 700);
        window.show();
        AccountSheets sheets(*f.model, &window);
        f.auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        f.auth().setPendingRecoveryKey(QStringLiteral("RK-only-copy"));
        f.auth().setOnboardingActive(true);
        QVERIFY(sheets.wizard());
        QVERIFY(!sheets.recoveryKeySheet()); // the wizard shows the key itself
        Test::saveShot(*sheets.wizard(), QStringLiteral("wizard-recovery-key"));
        SetupWizardModel::of(*f.model).advance();

        f.auth().handle(RunnerError::unauthorized());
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
        QWidget window;
        window.resize(900, 700);
        window.show();
        AccountSheets sheets(*f.model, &window);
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
        QCOMPARE(SetupAIProviderModel::trimmedHorizontally(u"\t a b \n"_s), u"a b \n"_s);
        QCOMPARE(SetupAIProviderModel::trimmedHorizontally(u"\u00A0 k \u2003"_s), u"k"_s);
    }
};

PELORIN_TEST(tst_SetupWizard)
#include "tst_SetupWizard.moc"
