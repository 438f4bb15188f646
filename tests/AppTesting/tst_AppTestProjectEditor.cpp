/*
 * Drives the project editor and the start-run sheet, mostly through their models and in a few
 * tests through the real widgets, against a runner whose replies are scripted. Each test builds
 * its own fixture, and those that expect traffic register replies under a "METHOD path" key and
 * call makeReady() before acting. Model coroutines are awaited with QCoro::waitFor, while work
 * started by a click or by retry() is polled with the QTRY macros. The checks then read the
 * requests the runner received, in order, with their JSON bodies, and the model's error, state and
 * signals. Registering a key a second time replaces its reply, which is how a failure is followed
 * by a successful retry.
 */
#include "AppTesting/AppTestProjectEditor.h"
#include "AppTesting/AppTestProjectEditorModel.h"
#include "AppTesting/StartAppTestModel.h"
#include "AppTesting/StartAppTestSheet.h"
#include "AppTestingFixture.h"
#include "JsonFixture.h"
#include "SettleRequests.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/SegmentedControl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

using Form = AppTestProjectEditorModel::Form;

// Each row gets a new UUID, so two rows with the same name and URL are still different rows; the
// uniqueness check below is about names.
AppTestProjectEditorModel::EnvRow env(const QString &name, const QString &url)
{
    return { QUuid::createUuid(), name, url };
}

// The smallest form that passes validation. Tests spoil one field of it, so the message they get
// belongs to that field. The schedule, alerts, variables and token keep their defaults, and a test
// below relies on that to see a save of one request.
Form goodForm()
{
    Form f;
    f.name = u"Shop"_s;
    f.repo = u"acme/shop"_s;
    f.environments = { env(u"production"_s, u"https://shop.example"_s) };
    return f;
}

// Tests declare the fixture before the model or sheet that gets this link, so the model or sheet
// is destroyed first.
WFRunnerLink linkOf(Test::AppTestingFixture &f)
{
    return { f.model->supervisor(), f.model->auth() };
}

// A stored project with something in each area the editor compares or offers to remove. The slash
// in the id is deliberate: request paths must carry it as p%2F1. The variables are listed B before
// A so that populate() can be seen to order them.
AppTestProject storedProject()
{
    return Test::decoded<AppTestProject>(
        json("{\"id\":\"p/1\",\"name\":\"Shop\",\"githubRepo\":\"acme/shop\", "
             "\"environments\":[{\"name\":\"production\",\"url\":\"https://shop.example\"}], "
             "\"scheduleEnabled\":true,\"scheduleCron\":\"0 9 * * 1\",\"notifyOnFailure\":true, "
             "\"slackWebhook\":\"https://hooks.slack.example/T/1\",\"notifyEmails\":[\"qa@example.com\"], "
             "\"hasWebhookSecret\":true,\"webhookSecretKey\":\"k\",\"githubTokenKey\":\"t\",\"envVars\":{"
             "\"B\":\"2\",\"A\":\"1\"}}"));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot of the same name without that ending.
class tst_AppTestProjectEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row names the field to overwrite in goodForm(), the value to put there and the message
    // expected. An empty message means the form must still be valid.
    void validationNamesTheFirstProblem_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        // Two spaces count as no name, so the name is trimmed before it is tested for emptiness.
        QTest::newRow("no name") << u"name"_s << u"  "_s << u"Name is required."_s;
        QTest::newRow("no repository")
            << u"repo"_s << QString() << u"Repository must look like owner/repo."_s;
        QTest::newRow("three parts") << u"repo"_s << u"a/b/c"_s << u"Repository must look like owner/repo."_s;
        // Empty parts are dropped after trimming: " /a//b/ " leaves a and b, which is a valid
        // owner and repository. "a/b/c" above leaves three parts and is refused.
        QTest::newRow("padded, doubled and outer slashes") << u"repo"_s << u" /a//b/ "_s << QString();
        // The environment's name stands between U+2068 and U+2069, a directional isolate, so a
        // name written right to left can't reorder the words around it.
        QTest::newRow("bare host") << u"url"_s << u"shop.example"_s
                                   << u"“\u2068production\u2069” needs a valid URL."_s;
        // This is the text a blank environment row starts with, so a row nobody has filled in must
        // count as having no valid URL.
        QTest::newRow("default url") << u"url"_s << u"https://"_s
                                     << u"“\u2068production\u2069” needs a valid URL."_s;
        QTest::newRow("no env name") << u"envName"_s << QString() << u"Every environment needs a name."_s;
        QTest::newRow("bad variable")
            << u"var"_s << u"1X"_s
            << u"“\u20681X\u2069” isn't a valid variable name. Use letters, digits and underscores, not starting with a digit."_s;
        // Three fields where a cron expression of this kind has five.
        QTest::newRow("bad cron") << u"cron"_s << u"0 9 *"_s
                                  << u"The schedule isn't a valid cron expression."_s;
        // A lone space is not treated as an empty field. An empty webhook passes, as goodForm()
        // shows, but this one is refused.
        QTest::newRow("slack space") << u"slack"_s << u" "_s << u"Slack webhook must be an https URL."_s;
        QTest::newRow("slack http") << u"slack"_s << u"http://hooks.example/x"_s
                                    << u"Slack webhook must be an https URL."_s;
        // The scheme is matched by case, so an upper-case HTTPS is refused although the URL is
        // otherwise well formed.
        QTest::newRow("slack upper-case scheme")
            << u"slack"_s << u"HTTPS://hooks.example/x"_s << u"Slack webhook must be an https URL."_s;
        QTest::newRow("teams bad") << u"teams"_s << u"ftp://x"_s << u"Teams webhook must be an https URL."_s;
        // The newline separates two recipients. The first is fine, and the message quotes the
        // second, whose domain has no dot.
        QTest::newRow("recipient without dot")
            << u"emails"_s << u"a@b.co\nqa@local"_s << u"“\u2068qa@local\u2069” isn't an email address."_s;
        QTest::newRow("tab is not a cut") << u"emails"_s << u"a@b.co\tc@d.co"_s << QString();
    }
    void validationNamesTheFirstProblem()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        Test::AppTestingFixture f;
        AppTestProjectEditorModel model(linkOf(f), std::nullopt);
        model.form() = goodForm();
        // This refers to the model's own form, so the assignments below are what validationIssue()
        // reads. It is taken after goodForm() has been assigned.
        Form &form = model.form();
        if (field == u"name")
            form.name = value;
        else if (field == u"repo")
            form.repo = value;
        else if (field == u"url")
            form.environments[0].url = value;
        else if (field == u"envName")
            form.environments[0].name = value;
        else if (field == u"var")
            form.envVars = { EnvVarRow { QUuid::createUuid(), value, u"v"_s } };
        else if (field == u"cron") {
            form.cron = value;
            QCOMPARE(model.validationIssue(), std::nullopt); // ignored while the schedule is off
            // The same three-field text becomes an error once the schedule is on, which the final
            // comparison expects.
            form.scheduleEnabled = true;
        } else if (field == u"slack")
            form.slack = value;
        else if (field == u"teams") {
            // A valid Slack address beside it shows that the message comes from the Teams field.
            form.slack = u"https://ok.example"_s;
            form.teams = value;
        } else if (field == u"emails")
            form.emails = value;
        // No issue turns into an empty string here, matching the rows whose expected problem is
        // empty.
        QCOMPARE(model.validationIssue().value_or(QString()), problem);
    }

    // When several things are wrong, the message follows a fixed order, and the limits are tested
    // at the last value allowed and one past it.
    void validationOrderAndLimits()
    {
        Test::AppTestingFixture f;
        AppTestProjectEditorModel fresh(linkOf(f), std::nullopt);
        // A new form already holds an environment called production without a usable URL, yet the
        // name is asked for first. The environment's turn comes once the name and the repository
        // are filled in.
        QCOMPARE(fresh.validationIssue(), u"Name is required."_s);
        fresh.form().name = u"x"_s;
        fresh.form().repo = u"o/r"_s;
        QCOMPARE(fresh.validationIssue(), u"“\u2068production\u2069” needs a valid URL."_s);

        AppTestProjectEditorModel model(linkOf(f), std::nullopt);
        model.form() = goodForm();
        // Uniqueness is by exact case: Production beside production passes, and the second
        // production added next fails.
        model.form().environments.append(env(u"Production"_s, u"https://b.example"_s));
        QCOMPARE(model.validationIssue(), std::nullopt);
        model.form().environments.append(env(u"production"_s, u"https://c.example"_s));
        QCOMPARE(model.validationIssue(), u"Environment names must be unique."_s);
        model.form().environments.removeLast();
        QStringList emails;
        // Twenty recipients, u0 to u19, are the most allowed. Joined by spaces they pass; the one
        // appended after a comma makes 21 and fails, which also shows that both characters
        // separate addresses.
        for (int i = 0; i < 20; ++i)
            emails.append(u"u%1@example.com"_s.arg(i));
        model.form().emails = emails.join(u' ');
        QCOMPARE(model.validationIssue(), std::nullopt);
        model.form().emails += u",x@y.z"_s;
        QCOMPARE(model.validationIssue(), u"At most 20 email recipients."_s);
        // Three things are now wrong at once: the name is empty, the Slack address is bad and
        // there are 21 recipients. The name wins.
        model.form().name.clear();
        model.form().slack = u"bad"_s;
        QCOMPARE(model.validationIssue(), u"Name is required."_s);
    }

    // populate() copies the stored project into the form the first time. A later call must leave
    // the form alone, or it would wipe out what the user has typed since.
    void populateFillsOnce()
    {
        Test::AppTestingFixture f;
        AppTestProjectEditorModel model(linkOf(f), storedProject());
        model.populate();
        QCOMPARE(model.form().name, u"Shop"_s);
        QCOMPARE(model.form().cron, u"0 9 * * 1"_s);
        QCOMPARE(model.form().emails, u"qa@example.com"_s);
        QCOMPARE(model.form().envVars.size(), 2);
        // The project stored B before A; the form lists them by key.
        QCOMPARE(model.form().envVars[0].key, u"A"_s);
        // The token's text isn't put in the form. A stored token shows up as an offer to remove it
        // instead.
        QVERIFY(model.form().token.isEmpty());
        QVERIFY(model.offersTokenRemoval());
        QCOMPARE(model.tabs().size(), 5);
        QCOMPARE(model.title(), u"Edit \u2068Shop\u2069"_s);
        // The title keeps the stored name after this edit, since it follows the project and not
        // the form.
        model.form().name = u"Edited"_s;
        model.populate();
        QCOMPARE(model.form().name, u"Edited"_s);
        QCOMPARE(model.title(), u"Edit \u2068Shop\u2069"_s);

        // A project stored with nothing but an id still gets one environment row to fill in and a
        // default schedule, 09:00 from Monday to Friday.
        AppTestProjectEditorModel bare(linkOf(f), Test::decoded<AppTestProject>(json(R"({"id":"b"})")));
        bare.populate();
        QCOMPARE(bare.form().environments.size(), 1);
        QCOMPARE(bare.form().environments[0].url, u"https://"_s);
        QCOMPARE(bare.form().cron, u"0 9 * * 1-5"_s);
        AppTestProjectEditorModel fresh(linkOf(f), std::nullopt);
        QCOMPARE(fresh.tabs().size(), 4);
        QCOMPARE(fresh.primaryTitle(), u"Create"_s);
    }

    // Not everything is trimmed. The name, repository and environment URL lose their outer spaces,
    // while the description, environment name and token are sent exactly as typed.
    void projectBodyKeepsWhatIsTyped()
    {
        Test::AppTestingFixture f;
        AppTestProjectEditorModel model(linkOf(f), std::nullopt);
        model.form() = goodForm();
        Form &form = model.form();
        form.name = u" Shop\t"_s;
        form.description = u" d "_s;
        form.repo = u" acme/shop "_s;
        // An empty branch is sent as main. Two spaces, tried further down, are not empty and go
        // out as they are.
        form.branch = QString();
        // The second row is blank and would fail validation, but projectBody() doesn't filter: it
        // goes out with an empty name and URL.
        form.environments = { env(u" prod "_s, u" https://a.example "_s), env(QString(), QString()) };
        form.token = u" tok "_s;
        QCOMPARE(model.projectBody(),
            json("{\"name\":\"Shop\",\"description\":\" d \",\"githubRepo\":\"acme/shop\", "
                 "\"defaultBranch\":\"main\",\"environments\":[{\"name\":\" prod "
                 "\",\"url\":\"https://a.example\"},{\"name\":\"\",\"url\":\"\"}], "
                 "\"notifyPrComment\":false,\"envVars\":{},\"githubToken\":\" tok \"}"));
        form.branch = u"  "_s;
        // Removal wins over typing. The form still holds " tok ", yet the body carries an empty
        // githubToken. With no removal and nothing typed, the key is left out altogether, so there
        // are three outcomes to keep apart.
        form.clearToken = true;
        // The two presets are the desktop and mobile sizes. The mobile one carries isMobile and
        // hasTouch; the desktop one omits both keys instead of sending false.
        form.viewports = { TestingViewport::presets()[0], TestingViewport::presets()[3] };
        const JSONValue body = model.projectBody();
        QCOMPARE(body["defaultBranch"].string(), u"  "_s);
        QCOMPARE(body["githubToken"].string(), QString());
        QCOMPARE(body["defaultViewports"], json(R"([{"name":"desktop","width":1280,"height":720},
            {"name":"mobile","width":375,"height":667,"isMobile":true,"hasTouch":true}])"));
        form.clearToken = false;
        form.token.clear();
        QVERIFY(!model.projectBody().contains(u"githubToken"));
    }

    // With the schedule and alerts at their defaults, saving a new project skips both follow-up
    // requests. No replies are registered for them, and the request list would show them.
    void aNewProjectWithDefaultsSendsOnlyTheCreate()
    {
        Test::AppTestingFixture f;
        // The id arrives as a number and must reach the saved signal as the text 42.
        f.reply(u"POST /api/app-testing/projects"_s, R"({"projectId":42})");
        f.makeReady();
        AppTestProjectEditorModel model(linkOf(f), std::nullopt);
        model.form() = goodForm();
        QSignalSpy saved(&model, &AppTestProjectEditorModel::saved);
        QCoro::waitFor(model.save());
        QCOMPARE(f.sent(), QStringList { u"POST /api/app-testing/projects"_s });
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0][0].toString(), u"42"_s);
        QVERIFY(!model.saving());
    }

    // Saving a new project here takes three requests in order: create, enable the schedule, store
    // the alerts. If a later one fails, the project already exists, so the model must remember its
    // id and not create it again.
    void aFailedAlertStepIsRetriedAgainstTheCreatedProject()
    {
        Test::AppTestingFixture f;
        // The slash in n/1 must be escaped in each later path, as n%2F1.
        f.reply(u"POST /api/app-testing/projects"_s, R"({"projectId":"n/1"})");
        f.reply(u"POST /api/app-testing/projects/n%2F1/schedule/enable"_s, "{}");
        // The error text in the body of a failed reply is what the model shows, not the status
        // code.
        f.reply(u"PUT /api/app-testing/projects/n%2F1/notifications"_s, R"({"error":"Slack is down"})", 502);
        // Nothing asks for this route during the first save; it serves the retry, which updates
        // the project instead of creating it.
        f.reply(u"PUT /api/app-testing/projects/n%2F1"_s, "{}");
        f.makeReady();
        AppTestProjectEditorModel model(linkOf(f), std::nullopt);
        model.form() = goodForm();
        model.form().scheduleEnabled = true;
        // The trailing space here and the spaces around the webhook are trimmed in the request
        // bodies checked below.
        model.form().cron = u"0 9 * * 1 "_s;
        model.form().slack = u"  https://hooks.slack.example/x  "_s;
        QSignalSpy saved(&model, &AppTestProjectEditorModel::saved);
        QCoro::waitFor(model.save());
        QCOMPARE(model.error(), u"Slack is down"_s);
        QCOMPARE(saved.size(), 0);
        QCOMPARE(f.lastBody(u"POST /api/app-testing/projects/n%2F1/schedule/enable"_s),
            json(R"({"cronExpression":"0 9 * * 1"})"));
        // Alert destinations left empty are sent as null, not omitted or sent as empty strings.
        QCOMPARE(f.lastBody(u"PUT /api/app-testing/projects/n%2F1/notifications"_s),
            json("{\"slackWebhook\":\"https://hooks.slack.example/"
                 "x\",\"discordWebhook\":null,\"teamsWebhook\":null, "
                 "\"notifyEmails\":null,\"notifyOnFailure\":true}"));
        // The banner's Retry saves again, against the project made the first time.
        f.reply(u"PUT /api/app-testing/projects/n%2F1/notifications"_s, "{}");
        // retry() isn't awaited, so the next line runs the event loop until the saved signal
        // arrives.
        model.retry();
        QTRY_COMPARE(saved.size(), 1);
        // The list covers both attempts. The first three requests are the failed save, the last
        // three the retry: a PUT stands where the create was, and the schedule is enabled again
        // although that step had succeeded.
        QCOMPARE(f.sent(),
            QStringList({ u"POST /api/app-testing/projects"_s,
                u"POST /api/app-testing/projects/n%2F1/schedule/enable"_s,
                u"PUT /api/app-testing/projects/n%2F1/notifications"_s,
                u"PUT /api/app-testing/projects/n%2F1"_s,
                u"POST /api/app-testing/projects/n%2F1/schedule/enable"_s,
                u"PUT /api/app-testing/projects/n%2F1/notifications"_s }));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(model.error(), std::nullopt);
    }

    // Replies that succeed but carry no usable id. A number is accepted elsewhere, as with 42
    // above, but null, an array and an object are not.
    void createReplyWithoutAnIdFails_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("missing") << QByteArray("{}");
        QTest::newRow("null") << QByteArray(R"({"projectId":null})");
        QTest::newRow("array") << QByteArray(R"({"projectId":[1]})");
        QTest::newRow("object") << QByteArray(R"({"projectId":{}})");
    }
    void createReplyWithoutAnIdFails()
    {
        QFETCH(QByteArray, reply);
        Test::AppTestingFixture f;
        f.reply(u"POST /api/app-testing/projects"_s, reply);
        f.makeReady();
        AppTestProjectEditorModel model(linkOf(f), std::nullopt);
        model.form() = goodForm();
        // The schedule is on so that a model carrying on without an id would send a second
        // request. The count of one shows that it stops.
        model.form().scheduleEnabled = true;
        QCoro::waitFor(model.save());
        QCOMPARE(model.error(), u"The runner didn't return a project ID."_s);
        QCOMPARE(f.sent().size(), 1);
        QVERIFY(!model.saving());
        // The runner may have made it: Retry makes no second project.
        model.retry();
        // Retry clears the error but sends nothing. The requests are settled before counting, so
        // that a late one would still be noticed.
        QVERIFY(!model.error());
        QVERIFY(Test::settleRequests({ &f.runner }));
        QCOMPARE(f.sent().size(), 1);
    }

    // Each row lists the exact requests expected, in order. The project's PUT comes first in all
    // of them, and the schedule or alert request follows when that part of the form differs from
    // the stored project.
    void editingComparesScheduleAndAlerts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("requests");
        const QString put = u"PUT /api/app-testing/projects/p%2F1"_s;
        QTest::newRow("name only") << u"name"_s << QStringList { put };
        // The schedule is compared as typed: "0 9 * * 1 " differs from the stored text by its last
        // space, and that is enough to enable it again.
        QTest::newRow("same cron, trailing space")
            << u"cron"_s << QStringList { put, u"POST /api/app-testing/projects/p%2F1/schedule/enable"_s };
        QTest::newRow("schedule off")
            << u"off"_s << QStringList { put, u"POST /api/app-testing/projects/p%2F1/schedule/disable"_s };
        QTest::newRow("recipients") << u"emails"_s
                                    << QStringList { put,
                                           u"PUT /api/app-testing/projects/p%2F1/notifications"_s };
    }
    void editingComparesScheduleAndAlerts()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, requests);
        Test::AppTestingFixture f;
        for (const QString &key : requests)
            f.reply(key, "{}");
        f.makeReady();
        AppTestProjectEditorModel model(linkOf(f), storedProject());
        // Without this the form wouldn't hold the stored values, and unchanged parts would look
        // edited.
        model.populate();
        if (change == u"name")
            model.form().name = u"Renamed"_s;
        else if (change == u"cron")
            model.form().cron += u' ';
        else if (change == u"off")
            model.form().scheduleEnabled = false;
        else
            model.form().emails = u"qa@example.com, dev@example.com"_s;
        QCoro::waitFor(model.save());
        QCOMPARE(model.error(), std::nullopt);
        QCOMPARE(f.sent(), requests);
        // Disabling needs no data, but the request still carries an empty JSON object.
        if (change == u"off")
            QCOMPARE(f.lastBody(requests.last()), json("{}"));
    }

    void theRunnerGoneMidSaveKeepsTheSheet()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        AppTestProjectEditorModel model(linkOf(f), storedProject());
        model.populate();
        // The runner closes after the fixture was made ready, so the save begins normally and
        // fails on the way. The user gets a plain message, and canSave() must be true again so the
        // form can be sent once more.
        f.runner.close();
        QCoro::waitFor(model.save());
        QCOMPARE(
            model.error(), u"The runner isn't responding. It may be restarting; try again in a moment."_s);
        QVERIFY(model.canSave());
    }

    // Walks through generating a secret, revoking it and loading the workflow, all on one model,
    // so each step starts from the state the last one left.
    void webhookSecretAndWorkflow()
    {
        Test::AppTestingFixture f;
        f.reply(u"POST /api/app-testing/projects/p%2F1/webhook-secret"_s,
            "{\"secret\":\"s3\",\"webhookUrl\":\"http://h\"}");
        f.reply(u"DELETE /api/app-testing/projects/p%2F1/webhook-secret"_s, "{}");
        // This reply is plain text and not JSON, so it goes into the reply table directly as a
        // text response.
        f.replies.insert(u"GET /api/app-testing/projects/p%2F1/github-actions-yaml"_s,
            Test::FakeResponse::text("on: push\n"));
        f.makeReady();
        AppTestProjectEditorModel model(linkOf(f), storedProject());
        model.populate();
        QCoro::waitFor(model.generateWebhook());
        // The new secret and its URL are kept in newSecret() until the webhook is revoked, which
        // empties it.
        QCOMPARE(model.newSecret()->secret.wire(), u"s3"_s);
        QCOMPARE(model.newSecret()->url.wire(), u"http://h"_s);
        QVERIFY(model.hasWebhook());
        QCOMPARE(f.lastBody(u"POST /api/app-testing/projects/p%2F1/webhook-secret"_s), json("{}"));
        QCoro::waitFor(model.revokeWebhook());
        // The stored project already had a secret, so hasWebhook() was true from the start;
        // turning false here is the change that matters.
        QVERIFY(!model.hasWebhook());
        QCOMPARE(model.newSecret().has_value(), false);
        QSignalSpy yaml(&model, &AppTestProjectEditorModel::yamlLoaded);
        QCoro::waitFor(model.loadYAML());
        QCOMPARE(yaml.size(), 1);
        // The signal's argument comes back as a QVariant. If the type didn't match, value() would
        // give a default-built item and the comparisons below would fail.
        const auto item = yaml[0][0].value<AppTestProjectEditorModel::TextItem>();
        QCOMPARE(item.text, Outside(u"on: push\n"_s));
        QCOMPARE(item.title, u"GitHub Actions workflow"_s);
        QCOMPARE(item.filename, u"pelorin-testing.yml"_s);
    }

    // A reply with a URL but no secret counts as a failure, and must leave the webhook state as it
    // was before the request.
    void aGenerateReplyWithoutASecretFails()
    {
        Test::AppTestingFixture f;
        f.reply(u"POST /api/app-testing/projects/p%2F1/webhook-secret"_s, "{\"webhookUrl\":\"http://h\"}");
        f.makeReady();
        AppTestProjectEditorModel model(linkOf(f), storedProject());
        model.populate();
        const bool had = model.hasWebhook();
        QCoro::waitFor(model.generateWebhook());
        QCOMPARE(model.error(), u"The runner didn't return a webhook secret."_s);
        QCOMPARE(model.hasWebhook(), had);
        QVERIFY(!model.newSecret());

        // A project not yet created has no id to put in a path, so both actions must do nothing.
        AppTestProjectEditorModel fresh(linkOf(f), std::nullopt);
        // Empties the log of the POST made above, so the final check sees just what the new model
        // sends.
        f.runner.clearRequests();
        QCoro::waitFor(fresh.generateWebhook());
        QCoro::waitFor(fresh.loadYAML());
        QVERIFY(f.sent().isEmpty());
    }

    // Text is typed into the real fields, so this covers the whole way from a widget through the
    // form to the issue label and the Create button. The label shows one problem at a time, in the
    // order validation finds them.
    void editorSheetFollowsTheForm()
    {
        Test::AppTestingFixture f;
        // The host is declared before the editor it parents, so the editor is destroyed first and
        // takes itself off the host's list of children.
        QWidget host;
        AppTestProjectEditor editor(linkOf(f), std::nullopt, {}, &host);
        QCOMPARE(editor.tabs()->options().size(), 4);
        QCOMPARE(editor.primaryButton()->text(), u"Create"_s);
        QVERIFY(!editor.primaryButton()->isEnabled());
        QCOMPARE(editor.issueLabel()->text(), u"Name is required."_s);
        QTest::keyClicks(editor.field(u"Name"_s), u"Shop"_s);
        QCOMPARE(editor.issueLabel()->text(), u"Repository must look like owner/repo."_s);
        QTest::keyClicks(editor.field(u"GitHub repository"_s), u"acme/shop"_s);
        QCOMPARE(editor.issueLabel()->text(), u"“\u2068production\u2069” needs a valid URL."_s);
        QLineEdit *url = editor.field(u"Environment URL"_s);
        QTest::keyClicks(url, u"shop.example"_s);
        QCOMPARE(editor.issueLabel()->text(), QString());
        QVERIFY(editor.primaryButton()->isEnabled());
        Test::saveShot(editor, u"app-testing-editor"_s);
    }

    // The environment's name is the runner's: inside our note under the schedule it stands in its
    // own isolate, so a name starting right to left cannot carry the closing words before it.
    void theScheduleNoteIsolatesTheEnvironment()
    {
        Test::AppTestingFixture f;
        QWidget host;
        AppTestProject project = storedProject();
        QVERIFY(!project.environments.isEmpty());
        project.environments[0].name = Outside(u"\u05D9\u05E9\u05E8\u05D0\u05DC"_s);
        AppTestProjectEditor editor(linkOf(f), project, {}, &host);
        QVERIFY(editor.cronNote());
        QCOMPARE(editor.cronNote()->text(),
            u"Scheduled runs use the first environment (\u2068\u05D9\u05E9\u05E8\u05D0\u05DC\u2069)."_s);
    }

    // A project stored with a megabyte name, description and environment name opens each field's
    // start, read-only, and what Save sends holds them whole.
    void longStoredTextsOpenTheirStartAndSaveWhole()
    {
        Test::AppTestingFixture f;
        QWidget host;
        AppTestProject project = storedProject();
        // 1 << 20 is 1,048,576 characters.
        const QString mega(1 << 20, u'm');
        project.name = Outside(mega);
        project.description = Outside(mega);
        project.environments[0].name = Outside(mega);
        AppTestProjectEditor editor(linkOf(f), project, {}, &host);
        int longOnes = 0;
        for (QLineEdit *field : editor.findChildren<QLineEdit *>()) {
            // Each line edit may hold the shown limit plus one character, far less than the stored
            // text.
            QVERIFY(field->text().size() <= OutsideText::shownLimit + 1);
            if (field->text().startsWith(u"mmm"_s)) {
                // A field that shows just the start of a text must not be edited, since the typed
                // change would apply to a text the user sees in part.
                QVERIFY2(field->isReadOnly(), qPrintable(field->accessibleName()));
                ++longOnes;
            }
        }
        // The two are the project's name and the environment's name. The description lives in a
        // plain text edit and is checked separately against its own, different limit constant.
        QCOMPARE(longOnes, 2);
        auto *description = editor.findChild<QPlainTextEdit *>();
        QVERIFY(description);
        QVERIFY(description->isReadOnly());
        QVERIFY(description->toPlainText().size() <= OutsideText::detailLimit + 1);
        // The body is built from the model's form and not from the widgets, so the shortened
        // display mustn't reach it.
        const JSONValue body = editor.model().projectBody();
        QCOMPARE(body["name"].string(), std::optional(mega));
        QCOMPARE(body["description"].string(), std::optional(mega));
        QCOMPARE(body["environments"].at(0)["name"].string(), std::optional(mega));
    }

    // Rows that may not start leave the body empty, because it isn't compared for them.
    void startBodies_data()
    {
        QTest::addColumn<QString>("pr");
        QTest::addColumn<bool>("dry");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("plain") << QString() << false << true
                               << QByteArray(R"({"environment":"prod","generationMode":"repo"})");
        QTest::newRow("pr 42") << u"42"_s << false << true
                               << QByteArray(
                                      R"({"environment":"prod","generationMode":"repo","prNumber":42})");
        // The text is read as a number, so "+42" is sent as 42. A trailing space or a decimal
        // point makes it unreadable and blocks the start.
        QTest::newRow("pr +42") << u"+42"_s << false << true
                                << QByteArray(
                                       R"({"environment":"prod","generationMode":"repo","prNumber":42})");
        QTest::newRow("pr with space") << u"42 "_s << false << false << QByteArray();
        QTest::newRow("pr 4.2") << u"4.2"_s << false << false << QByteArray();
        // A dry run leaves generationMode out of the body.
        QTest::newRow("dry run") << QString() << true << true << QByteArray(R"({"environment":"prod"})");
    }
    void startBodies()
    {
        QFETCH(QString, pr);
        QFETCH(bool, dry);
        QFETCH(bool, allowed);
        QFETCH(QByteArray, body);
        Test::AppTestingFixture f;
        StartAppTestModel model(linkOf(f),
            Test::decoded<AppTestProject>(
                json("{\"id\":\"p\",\"environments\":[{\"name\":\"prod\",\"url\":\"https://a\"}]}")));
        model.form().prNumber = pr;
        model.form().dryRun = dry;
        QCOMPARE(model.canStart(), allowed);
        if (allowed)
            QCOMPARE(model.runBody(), json(body));
    }

    // The environment picker and the pull request field sit in two forms, in one column.
    void startSheetFieldsLineUp()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        StartAppTestSheet sheet(linkOf(f),
            Test::decoded<AppTestProject>(
                json("{\"id\":\"p\",\"environments\":[{\"name\":\"prod\",\"url\":\"https://a\"}]}")),
            {});
        // The layout places the fields once the sheet is on screen, so it has to be shown and
        // exposed before positions are read.
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(sheet.prField()->isVisible());
        // The two fields have different parents, so both left edges are mapped to the sheet before
        // they are compared.
        QCOMPARE(sheet.prField()->mapTo(&sheet, QPoint(0, 0)).x(),
            sheet.environmentPicker()->mapTo(&sheet, QPoint(0, 0)).x());
    }

    // The names offered come from two places: the saved scenarios, then the results of the last
    // run. A scenario without isEnabled counts as enabled, Off is dropped, and Login, present in
    // both, is listed once, giving Login, Yes, Cart.
    void startSheetOffersEnabledScenariosOnceAndFilters()
    {
        Test::AppTestingFixture f;
        f.reply(u"GET /api/app-testing/projects/p/scenarios"_s, R"({"scenarios":[
            {"name":"Login"},{"name":"Off","isEnabled":false},{"name":"Yes","isEnabled":true}]})");
        f.reply(u"GET /api/app-testing/projects/p/runs"_s, R"({"runs":[{"id":"r/1","status":"completed"}]})");
        f.reply(u"GET /api/app-testing/runs/r%2F1/results"_s,
            R"({"results":[{"scenarioName":"Cart","status":"passed"},{"scenarioName":"Login","status":"failed"}]})");
        f.reply(u"POST /api/app-testing/projects/p/runs"_s, R"({"runId":"new"})");
        f.makeReady();
        StartAppTestModel model(linkOf(f),
            Test::decoded<AppTestProject>(
                json("{\"id\":\"p\", "
                     "\"environments\":[{\"name\":\"prod\",\"url\":\"https://"
                     "a\"}],\"defaultViewports\":[{\"name\":\"mobile\",\"width\":375,"
                     "\"height\":667,\"isMobile\":true}]}")));
        QCoro::waitFor(model.loadScenarioNames());
        QCOMPARE(model.knownScenarios(), QStringList({ u"Login"_s, u"Yes"_s, u"Cart"_s }));
        QCOMPARE(model.chosen().size(), 3);
        // The runs request is the last but one, since the results of the run it returns are read
        // after it. One run is all that is needed.
        QCOMPARE(f.runner.requests()[f.runner.requests().size() - 2].rawQuery, QByteArray("limit=1"));
        model.form().filterOn = true;
        // With all names still chosen the filter would exclude nothing, so it is left out of the
        // body. With none chosen there is nothing to run, and starting is blocked.
        QVERIFY(!model.runBody().contains(u"scenarioFilter"));
        model.chooseAll(false);
        QVERIFY(!model.canStart());
        // Cart is chosen before Login, but the filter follows the order of the offered names, not
        // the order of choosing.
        model.setChosen(u"Cart"_s, true);
        model.setChosen(u"Login"_s, true);
        QCOMPARE(model.runBody()["scenarioFilter"], json(R"(["Login","Cart"])"));
        // The stored viewport has isMobile but no hasTouch, and the run must still be sent with
        // touch on. The second argument prints the whole body if this fails.
        QVERIFY2(model.runBody()["viewports"].at(0)["hasTouch"].boolValue() == true,
            model.runBody().serialize()->constData());
        QSignalSpy started(&model, &StartAppTestModel::started);
        QCoro::waitFor(model.start());
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0][0].toString(), u"new"_s);
    }

    // Replies with a success status that name no run. An empty string counts as missing, just like
    // null, and so does a reply that isn't an object at all.
    void aStartReplyNamingNoRunKeepsTheSheetOpen_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no run id") << QByteArray(R"({"ok":true})");
        QTest::newRow("an empty run id") << QByteArray(R"({"runId":""})");
        QTest::newRow("a run id of null") << QByteArray(R"({"runId":null})");
        QTest::newRow("not an object") << QByteArray(R"(["new"])");
    }

    void aStartReplyNamingNoRunKeepsTheSheetOpen()
    {
        QFETCH(QByteArray, reply);
        Test::AppTestingFixture f;
        f.reply(u"POST /api/app-testing/projects/p/runs"_s, reply);
        f.makeReady();
        StartAppTestModel model(linkOf(f),
            Test::decoded<AppTestProject>(
                json("{\"id\":\"p\",\"environments\":[{\"name\":\"prod\",\"url\":\"https://a\"}]}")));
        QSignalSpy started(&model, &StartAppTestModel::started);
        QCoro::waitFor(model.start());
        // The request went out once, yet no run is reported as started; the error is set and the
        // form can be started again.
        QCOMPARE(f.count(u"POST /api/app-testing/projects/p/runs"_s), 1);
        QCOMPARE(started.size(), 0);
        QCOMPARE(model.error(), std::optional(u"The runner didn't return a run ID."_s));
        QVERIFY(model.canStart());
    }

    // A read of the names that fails says which and why, where it named only the part.
    void startNamesSayWhatFailedAndWhy_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("saved scenarios, 500")
            << u"GET /api/app-testing/projects/p/scenarios"_s << 500 << QByteArray(R"({"error":"busy"})")
            << u"Couldn't load: saved scenarios.\nbusy"_s;
        QTest::newRow("the last run, a bare string")
            << u"GET /api/app-testing/projects/p/runs"_s << 200 << QByteArray(R"("walk")")
            << u"Couldn't load: the last run.\nThe runner's reply couldn't be read."_s;
        // A list of unreadable items is a failure, not an empty list, even though the status is
        // 200.
        QTest::newRow("saved scenarios of the wrong items")
            << u"GET /api/app-testing/projects/p/scenarios"_s << 200
            << QByteArray(R"({"scenarios":[1,"two",null]})")
            << u"Couldn't load: saved scenarios.\nThe runner's reply couldn't be read."_s;
        QTest::newRow("results of the wrong items")
            << u"GET /api/app-testing/runs/r1/results"_s << 200 << QByteArray(R"({"results":[1,"two"]})")
            << u"Couldn't load: the last run's results.\nThe runner's reply couldn't be read."_s;
        // A missing results key is a failure too. An empty list is not: the last test replies with
        // no runs and gets no complaint about them.
        QTest::newRow("its results, {}")
            << u"GET /api/app-testing/runs/r1/results"_s << 200 << QByteArray("{}")
            << u"Couldn't load: the last run's results.\nThe runner's reply couldn't be read."_s;
    }
    void startNamesSayWhatFailedAndWhy()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Test::AppTestingFixture f;
        f.reply(u"GET /api/app-testing/projects/p/scenarios"_s, R"({"scenarios":[{"name":"Login"}]})");
        f.reply(u"GET /api/app-testing/projects/p/runs"_s, R"({"runs":[{"id":"r1","status":"completed"}]})");
        f.reply(u"GET /api/app-testing/runs/r1/results"_s,
            R"({"results":[{"scenarioName":"Cart","status":"passed"}]})");
        // This has to come after the good replies, because it overrides the one for the row's
        // route.
        f.reply(route, body, status);
        f.makeReady();
        StartAppTestModel model(linkOf(f), Test::decoded<AppTestProject>(json(R"({"id":"p"})")));
        QCoro::waitFor(model.loadScenarioNames());
        // The expected text goes through the same shown() conversion as text from outside, so both
        // sides have the same form.
        QCOMPARE(model.namesState(), LoadState::failed(Outside(message).shown()));
    }

    // A result without its scenario's name offers none; a name of a number offers its text.
    void aResultWithoutItsScenarioOffersNoName()
    {
        Test::AppTestingFixture f;
        f.reply(u"GET /api/app-testing/projects/p/scenarios"_s, R"({"scenarios":[{"name":"Login"}]})");
        // The numeric id 7 must turn into the path segment in runs/7.
        f.reply(u"GET /api/app-testing/projects/p/runs"_s, R"({"runs":[{"id":7,"status":"completed"}]})");
        f.reply(u"GET /api/app-testing/runs/7/results"_s,
            R"({"results":[{"status":"passed"},{"scenarioName":42},{"scenarioName":"Login"}]})");
        f.makeReady();
        StartAppTestModel model(linkOf(f), Test::decoded<AppTestProject>(json(R"({"id":"p"})")));
        QCoro::waitFor(model.loadScenarioNames());
        // A result with no name is skipped without making the whole read a failure.
        QCOMPARE(model.namesState(), LoadState::loaded());
        QCOMPARE(model.knownScenarios(), (QStringList { u"Login"_s, u"42"_s }));
    }

    // The sheet's Retry starts the run again (it never only hides the banner), and names that
    // couldn't be read are said, with a Retry that reads them again.
    void startSheetRetriesWhatFailed()
    {
        Test::AppTestingFixture f;
        const QString start = u"POST /api/app-testing/projects/p/runs"_s;
        const QString scenarios = u"GET /api/app-testing/projects/p/scenarios"_s;
        f.reply(start, R"({"error":"busy"})", 500);
        // An object where a list belongs makes this read fail. The empty list of runs below is
        // valid, so the message names the saved scenarios alone.
        f.reply(scenarios, R"({"scenarios":{}})");
        f.reply(u"GET /api/app-testing/projects/p/runs"_s, R"({"runs":[]})");
        f.makeReady();
        // The callback captures this list by reference, so it is declared before the sheet and
        // outlives it.
        QStringList opened;
        StartAppTestSheet sheet(linkOf(f),
            Test::decoded<AppTestProject>(
                json("{\"id\":\"p\",\"environments\":[{\"name\":\"prod\",\"url\":\"https://a\"}]}")),
            [&opened](const QString &id) { opened.append(id); });
        sheet.show();
        // Nothing here asks for the names; the sheet loads them by itself, so the failure appears
        // after a turn of the event loop.
        QTRY_VERIFY(sheet.namesError()->isVisible());
        QCOMPARE(sheet.namesError()->message(),
            u"Couldn't load: saved scenarios.\nThe runner's reply couldn't be read."_s);
        // The good reply must be in place before the click, because the click sends the request
        // again.
        f.reply(scenarios, R"({"scenarios":[{"name":"Login"}]})");
        sheet.namesError()->retryButton()->click();
        QTRY_COMPARE(sheet.model().knownScenarios(), QStringList({ u"Login"_s }));
        QVERIFY(!sheet.namesError()->isVisible());

        // The start still has its failing reply, so this brings up the banner. The reply is then
        // replaced, and the banner's Retry must send a new POST that hands the run's id to the
        // callback.
        QCoro::waitFor(sheet.model().start());
        QTRY_VERIFY(sheet.banner()->isVisible());
        f.reply(start, R"({"runId":"new"})");
        sheet.banner()->retryButton()->click();
        QTRY_COMPARE(opened, QStringList({ u"new"_s }));
        // One failed start and one from Retry: neither a click that sent nothing nor a doubled
        // request would give two.
        QCOMPARE(f.count(start), 2);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included after it;
// otherwise its meta-object code would be missing when linking.
PELORIN_TEST(tst_AppTestProjectEditor)
#include "tst_AppTestProjectEditor.moc"
