/*
 * Covers the integrations of a stored webapp: its webhook secret and its GitHub Actions workflow
 * text. The fixture populates an editor with or without a configured secret, and the tests call
 * the editor directly or click the buttons of its sheet. A generated secret lives in newSecret
 * until it is replaced or revoked, while hasWebhook tells only whether one is configured. Workflow
 * text is delivered through the yamlLoaded signal, and failures end up in error.
 */
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaWebappEditor.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"
#include "TestingKit/TestingFields.h"
#include "Widgets/SegmentedControl.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The webapp's id is w/1, so the paths hold it as the single segment w%2F1.
const QString secretKey = u"POST /api/beta-testing/projects/w%2F1/webhook-secret"_s;
const QString revokeKey = u"DELETE /api/beta-testing/projects/w%2F1/webhook-secret"_s;
const QString yamlKey = u"GET /api/beta-testing/projects/w%2F1/github-actions-yaml"_s;

struct IntegrationsReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaWebappEditorModel> editor;
    // The stored project never holds the secret itself; webhookSecretKey only marks that there is
    // one.
    explicit IntegrationsReady(bool hasSecret)
    {
        makeReady();
        const QByteArray project = hasSecret ? R"({"id":"w/1","name":"Shop","webhookSecretKey":"k"})"
                                             : R"({"id":"w/1","name":"Shop"})";
        editor = std::make_unique<BetaWebappEditorModel>(
            *model, Test::decoded<BetaProject>(Test::json(project)), [](const QString &) {});
        editor->populate();
    }
};

} // namespace

class tst_BetaWebappIntegrations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void webhookSecretIsSeenOnceAndRevoked()
    {
        IntegrationsReady f(true);
        QVERIFY(f.editor->hasWebhook());
        // A configured webhook gives no secret to show, because the text is known only from the
        // reply that created it.
        QVERIFY(!f.editor->newSecret());

        f.actions.insert(secretKey, FakeResponse::json(R"({"secret":"s3cret"})"));
        QCoro::waitFor(f.editor->generateWebhook());
        QCOMPARE(f.editor->newSecret()->secret.wire(), u"s3cret"_s);
        QCOMPARE(f.editor->newSecret()->url.wire(), QString()); // no URL in the reply
        QCOMPARE(f.runner.requests().last().body, QByteArray("{}"));

        // A reply without a secret is a failure, not an empty secret to copy.
        f.actions.insert(secretKey, FakeResponse::json(R"({"webhookUrl":"u"})"));
        QCoro::waitFor(f.editor->generateWebhook());
        QCOMPARE(f.editor->error(), u"The runner didn't return a webhook secret."_s);
        // The failed request leaves the secret from the earlier reply in place, so it can still be
        // copied.
        QCOMPARE(f.editor->newSecret()->secret.wire(), u"s3cret"_s);

        f.actions.insert(revokeKey, FakeResponse::json(R"({"error":"busy"})", 409));
        QCoro::waitFor(f.editor->revokeWebhook());
        QCOMPARE(f.editor->error(), u"busy"_s);
        // The runner refused, so the secret is still valid there, and the editor must keep showing
        // it as configured.
        QVERIFY(f.editor->hasWebhook() && f.editor->newSecret());
        // Without a registered reply the fixture answers with success, so this second attempt goes
        // through.
        f.actions.remove(revokeKey);
        QCoro::waitFor(f.editor->revokeWebhook());
        QVERIFY(!f.editor->hasWebhook() && !f.editor->newSecret());
    }

    void webhookButtonsWaitForTheirRequest()
    {
        IntegrationsReady f(false);
        BetaWebappEditor sheet(*f.editor);
        sheet.show();
        auto *generate = sheet.findChild<QPushButton *>(u"generateSecret"_s);
        auto *revoke = sheet.findChild<QPushButton *>(u"revokeSecret"_s);
        QCOMPARE(generate->text(), u"Generate Secret"_s);
        // isHidden reads the button's own flag, so the check holds even if its tab isn't the one
        // in front.
        QVERIFY(revoke->isHidden());
        QCOMPARE(sheet.findChild<QLabel *>(u"webhookStatus"_s)->text(), u"Not configured"_s);

        // Holding the reply keeps the request open, so the disabled state can be seen.
        f.held.insert(secretKey);
        generate->click();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QVERIFY(!generate->isEnabled());
        // A click on a disabled button does nothing; the single POST counted below proves it.
        generate->click();
        QCOMPARE(f.editor->webhookBusy(), true);
        f.runner.release(
            0, FakeResponse::json(R"({"secret":"abc","webhookUrl":"http:\/\/127.0.0.1\/hook"})"));
        QTRY_VERIFY(generate->isEnabled());
        QCOMPARE(f.count("POST", "/api/beta-testing/projects/w%2F1/webhook-secret"), 1);
        // The same button now replaces the secret instead of creating the first one, and revoking
        // becomes possible.
        QCOMPARE(generate->text(), u"Rotate Secret"_s);
        QVERIFY(!revoke->isHidden());
        QCOMPARE(sheet.findChild<QLabel *>(u"webhookStatus"_s)->text(), u"Secret configured"_s);
        QVERIFY(sheet.findChild<TestingWebhookSecretView *>());
        // Runs only with BETA_SHOTS set, to save a picture of the tab at index 5. No check depends
        // on it.
        if (qEnvironmentVariableIsSet("BETA_SHOTS")) {
            sheet.tabs()->setCurrentIndex(5);
            Q_EMIT sheet.tabs()->activated(5);
            sheet.resize(640, 820);
            sheet.grab().save(u"/tmp/beta-integrations.png"_s);
        }

        // A new webapp has no webhook section.
        BetaWebappEditorModel adding(*f.model, std::nullopt, [](const QString &) {});
        BetaWebappEditor fresh(adding);
        QVERIFY(!fresh.findChild<QPushButton *>(u"generateSecret"_s));
    }

    void workflowTextComesFreshEachTime()
    {
        IntegrationsReady f(false);
        f.actions.insert(yamlKey, FakeResponse::text("name: Beta\non: push\n"));
        // The spy has to be connected before the first load, as the text is handed over only by
        // the signal.
        QSignalSpy loaded(f.editor.get(), &BetaWebappEditorModel::yamlLoaded);
        QCoro::waitFor(f.editor->loadYAML());
        QCoro::waitFor(f.editor->loadYAML());
        QCOMPARE(loaded.size(), 2);
        const auto first = loaded[0][0].value<TestingTextItem>();
        const auto second = loaded[1][0].value<TestingTextItem>();
        QCOMPARE(first.title, u"GitHub Actions workflow"_s);
        QCOMPARE(first.filename, u"pelorin-beta-testing.yml"_s);
        QCOMPARE(first.text, Outside(u"name: Beta\non: push\n"_s));
        // Both loads bring the same text, yet each item has its own id, so the second counts as a
        // new item.
        QVERIFY(first.id != second.id);

        // A failed load emits nothing, so the count stays at two and the error is the only sign of
        // it.
        f.actions.insert(yamlKey, FakeResponse::json(R"({"error":"no repo"})", 404));
        QCoro::waitFor(f.editor->loadYAML());
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(f.editor->error(), u"no repo"_s);
    }
};

PELORIN_TEST(tst_BetaWebappIntegrations)
#include "tst_BetaWebappIntegrations.moc"
