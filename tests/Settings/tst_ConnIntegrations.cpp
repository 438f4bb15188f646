// The Integrations pane and its service form against the fake runner: the catalog's checks, the
// form's problems and save bodies, save, test and disconnect, the pane's reading of the runner's
// integrations object and the removal of an OAuth app by position.
#include "PageWidths.h"
#include "Panes/PaneTestResultLabel.h"
#include "Settings/Connect/ConnOAuthAppModel.h"
#include "Settings/Connect/ConnServiceSheet.h"
#include "Settings/Connect/ConnServiceSheetModel.h"
#include "Settings/Connect/ConnServiceSpec.h"
#include "Settings/Connect/IntegrationsModel.h"
#include "Settings/Connect/IntegrationsPane.h"
#include "SettingsFixture.h"
#include "Shared/Log.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// Bundles what a test here needs: a SettingsFixture with its fake runner, factories for sheet
// models, a count of reloads and a filter over the requests the runner received. Models made by
// sheet() hold a pointer to this harness through their reload callback, so the harness has to
// outlive them; tests declare it first for that reason.
struct IntegrationsHarness
{
    std::unique_ptr<SettingsFixture> f = std::make_unique<SettingsFixture>();
    // Goes up by one when a model awaits its reload callback, so a test can tell a save that
    // refreshed the pane (1 more) from one that failed before that (unchanged).
    int reloads = 0;

    // Signed in at once; a view test leaves that to SettingsFixture::makeReady().
    explicit IntegrationsHarness(bool signIn = true)
    {
        // With false the fixture stays signed out, and the view tests then start the supervisor
        // and call makeReady() themselves, after they have set their routes.
        if (!signIn)
            return;
        f->model->auth().tokenBox()->setValue(u"tok"_s);
        f->model->auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
    }
    AppModel &app() { return *f->model; }
    // The section is the JSON the runner would hold for this service; the default "null" stands
    // for a service with nothing stored. Both the key and the JSON must be good, since the results
    // are unwrapped with value() and not checked.
    std::shared_ptr<ConnServiceSheetModel> sheet(const QString &key, QByteArray section = "null")
    {
        // The lambda is no coroutine itself: it calls countReload(), which is one and takes the
        // harness as a parameter. A coroutine copies its parameters into its frame, while a lambda
        // coroutine would read its captures through the lambda object, which may be gone when the
        // body resumes.
        return std::make_shared<ConnServiceSheetModel>(app(), ConnServiceSpec::find(key).value(),
            JSONValue::parse(section).value(), [this]() -> QCoro::Task<> { return countReload(this); });
    }
    static QCoro::Task<> countReload(IntegrationsHarness *h)
    {
        ++h->reloads;
        co_return;
    }
    // Picks the requests that match both method and exact path, in the order the runner lists
    // them. Tests read the first with value(0), which gives an empty request and a failed
    // comparison when nothing was sent, where last() needs at least one entry.
    QList<FakeRequest> sent(const QByteArray &method, const QString &path) const
    {
        QList<FakeRequest> out;
        for (const auto &request : f->runner.requests())
            if (request.method == method && request.path == path)
                out.append(request);
        return out;
    }
};

} // namespace

// QTest runs the private slots one by one; a slot named with _data fills the table for the slot of
// the same name without it, which then runs once per row. Tests that talk to the runner build
// their own harness, so routes, reload counts and requests don't carry over from one to the next.
class tst_ConnIntegrations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogIsWellFormed()
    {
        // The counts guard against a service added or dropped unnoticed. Later tests also index
        // these tables: services()[0] has to be slack and storage()[0] has to be s3 for their
        // expectations to hold.
        QCOMPARE(ConnServiceSpec::services().size(), 5);
        QCOMPARE(ConnServiceSpec::storage().size(), 3);
        for (const auto *table : { &ConnServiceSpec::services(), &ConnServiceSpec::storage() }) {
            for (const ConnServiceSpec &spec : *table) {
                // A fresh set for each spec: a field key must be unique within its service, while
                // two services may share one, as gitlab and jira both do with baseUrl. Models look
                // fields up by key, so a duplicate would make two inputs share one value.
                QSet<QString> keys;
                for (const ConnFieldSpec &field : spec.fields) {
                    QVERIFY2(!keys.contains(field.key), qPrintable(spec.key + u'.' + field.key));
                    keys.insert(field.key);
                    QVERIFY(!(field.kind == ConnFieldSpec::Kind::Toggle && field.required));
                }
                // A storage target's state is its own switch.
                QCOMPARE(spec.isStorage(), keys.contains(u"enabled"_s));
            }
        }
        using V = ConnFieldSpec::Validation;
        // Equality has to take the argument of httpsHost into account and not just the kind of
        // check, so two hosts give two different validations.
        QVERIFY(V::httpsHost(u"a"_s) != V::httpsHost(u"b"_s));
        QVERIFY(V::url() != V::email());
        QVERIFY(V::none() == V::none());
    }

    // Each row takes a stored section, sets one field on top of it and lists the complete problems
    // expected, in order. The field set need not be the one at fault: "slack empty" leaves
    // workspaceName blank and gets the complaint about the webhook.
    void problems_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("problems");
        const QString hook = u"https://hooks.slack.com/services/x"_s;
        QTest::newRow("slack empty") << u"slack"_s << QByteArray("null") << u"workspaceName"_s << QString()
                                     << QStringList { u"Incoming webhook URL is required."_s };
        // A masked secret in the stored section counts as filled in, so a required secret needn't
        // be typed again before a save.
        QTest::newRow("slack stored webhook") << u"slack"_s << QByteArray(R"({"webhookUrl":"__masked__"})")
                                              << u"workspaceName"_s << QString() << QStringList();
        QTest::newRow("slack http") << u"slack"_s << QByteArray("null") << u"webhookUrl"_s
                                    << u"http://hooks.slack.com/services/x"_s
                                    << QStringList {
                                           u"Incoming webhook URL must start with https://hooks.slack.com/."_s
                                       };
        QTest::newRow("slack other host")
            << u"slack"_s << QByteArray("null") << u"webhookUrl"_s << u"https://evil.example/services/x"_s
            << QStringList { u"Incoming webhook URL must start with https://hooks.slack.com/."_s };
        // The check runs on the trimmed value: two leading spaces and a trailing newline, as a
        // paste may bring along, don't break the prefix test.
        QTest::newRow("slack ok, trimmed") << u"slack"_s << QByteArray("null") << u"webhookUrl"_s
                                           << (u"  "_s + hook + u"\n"_s) << QStringList();
        // An optional field may be empty but not malformed: "gitlab.com" lacks a scheme and is
        // refused, while in the next row three blanks trim to nothing and pass.
        QTest::newRow("gitlab bad optional url")
            << u"gitlab"_s << QByteArray(R"({"token":"__masked__"})") << u"baseUrl"_s << u"gitlab.com"_s
            << QStringList { u"Instance URL must be an http(s) URL."_s };
        QTest::newRow("gitlab spaces only") << u"gitlab"_s << QByteArray(R"({"token":"__masked__"})")
                                            << u"baseUrl"_s << u"   "_s << QStringList();
        QTest::newRow("jira email without dot")
            << u"jira"_s << QByteArray(R"({"baseUrl":"https:\/\/a.atlassian.net","apiToken":"x"})")
            << u"email"_s << u"a@b"_s << QStringList { u"Account email must be an email address."_s };
        QTest::newRow("jira short email")
            << u"jira"_s << QByteArray(R"({"baseUrl":"https:\/\/a.atlassian.net","apiToken":"x"})")
            << u"email"_s << u"a@b.c"_s << QStringList();
        // Switching a target off waives its required fields but not the format of what is filled
        // in, so a bad proxy URL is still reported here although the section has no enabled flag.
        QTest::newRow("gateway off, bad url")
            << u"apiGateway"_s << QByteArray("{}") << u"proxyUrl"_s << u"ftp://x"_s
            << QStringList { u"Proxy URL must be an http(s) URL."_s };
        QTest::newRow("s3 off, empty")
            << u"s3"_s << QByteArray("{}") << u"bucket"_s << QString() << QStringList();
        // "YES" in capitals as text counts as on, which makes the required fields due. The four
        // problems come in a fixed order, and the list comparison fails if that order changes.
        QTest::newRow("s3 on, empty")
            << u"s3"_s << QByteArray(R"({"enabled":"YES"})") << u"bucket"_s << QString()
            << QStringList { u"Bucket is required."_s, u"Region is required."_s,
                   u"Access key ID is required."_s, u"Secret access key is required."_s };
    }
    void problems()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, section);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, problems);
        IntegrationsHarness h;
        auto model = h.sheet(key, section);
        const auto spec = model->spec();
        // Rows name a field by key alone, so its kind is looked up in the spec to choose the
        // setter: secrets such as slack's webhookUrl are kept apart from plain texts and go
        // through setSecret().
        const bool secret = std::ranges::any_of(spec.fields,
            [&](const ConnFieldSpec &f) { return f.key == field && f.kind == ConnFieldSpec::Kind::Secret; });
        if (secret)
            model->setSecret(field, value);
        else
            model->setText(field, value);
        QCOMPARE(model->problems(), problems);
        // Saving is allowed exactly when the list of problems is empty; the form has no further
        // hidden condition in these rows.
        QCOMPARE(model->canSave(), problems.isEmpty());
    }

    // Secrets: kept when untouched, "" when cleared, the new value when typed after clearing.
    void payloads()
    {
        IntegrationsHarness h;
        // The masked secret was not touched, so secretAccessKey is missing from the expected body:
        // leaving it out keeps the stored value, where sending the mask would overwrite it. The
        // prefix stored as the number 7 goes back as the text "7".
        auto s3 = h.sheet(u"s3"_s,
            R"({"enabled":true,"bucket":"b","region":"eu","accessKeyId":"AK","secretAccessKey":"__masked__","prefix":7})");
        QVERIFY(s3->isActive());
        // Storage has no connected flag to send; its enabled field already carries the state, so
        // the payload gets no "connected" entry.
        QCOMPARE(s3->connectedFlag(), std::nullopt);
        QCOMPARE(s3->payload(s3->connectedFlag()).serialize().value(),
            QByteArray(R"({"enabled":true,"bucket":"b","region":"eu","accessKeyId":"AK","prefix":"7"})"));

        // Notion's form is complete and it has no test to prove the connection, so the save itself
        // declares connected true. Blanks around the secret and the tab after the database id are
        // trimmed away.
        auto notion = h.sheet(u"notion"_s);
        notion->setSecret(u"integrationToken"_s, u" secret_1 "_s);
        notion->setText(u"databaseId"_s, u"db\t"_s);
        QCOMPARE(notion->payload(notion->connectedFlag()).serialize().value(),
            QByteArray(R"({"integrationToken":"secret_1","databaseId":"db","connected":true})"));

        // Both secrets are stored. Clearing botToken sends it as "" while the untouched webhookUrl
        // stays out of the body. The plain text workspaceName is sent even when it is empty, so a
        // text can be blanked by a save.
        auto slack = h.sheet(u"slack"_s, R"({"webhookUrl":"__masked__","botToken":"__masked__"})");
        QCOMPARE(slack->connectedFlag(), std::nullopt); // complete, with a test
        slack->clearSecret(u"botToken"_s);
        QVERIFY(!slack->stored(u"botToken"_s));
        QCOMPARE(slack->payload().serialize().value(), QByteArray(R"({"botToken":"","workspaceName":""})"));
        // Typing after a clear must undo the clear: the body now carries "xoxb-2" in place of the
        // empty string.
        slack->setSecret(u"botToken"_s, u"xoxb-2"_s);
        QCOMPARE(
            slack->payload().serialize().value(), QByteArray(R"({"botToken":"xoxb-2","workspaceName":""})"));

        // An empty form yields an explicit false, which differs from std::nullopt: false is
        // written into the body, nullopt leaves the flag out.
        auto linear = h.sheet(u"linear"_s);
        QCOMPARE(linear->connectedFlag(), std::optional(false));
    }

    // Covers the loose forms a flag may take: "Yes" and 1 read as connected, 0 and the text "on"
    // don't. A section that is an array reads as nothing stored.
    void connectedAndDisconnectOffer_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("offers");
        QTest::newRow("yes") << u"slack"_s << QByteArray(R"({"connected":"Yes"})") << true << true;
        QTest::newRow("one") << u"slack"_s << QByteArray(R"({"connected":1})") << true << true;
        QTest::newRow("zero") << u"slack"_s << QByteArray(R"({"connected":0})") << false << false;
        QTest::newRow("other text") << u"slack"_s << QByteArray(R"({"connected":"on"})") << false << false;
        // Disconnect is offered for a stored secret even without the connected flag, as there is
        // still something to remove.
        QTest::newRow("stored only") << u"jira"_s << QByteArray(R"({"apiToken":"__masked__"})") << false
                                     << true;
        QTest::newRow("not an object") << u"slack"_s << QByteArray("[1]") << false << false;
        // Storage that is on counts as connected but has no disconnect; its enabled switch is the
        // way to turn it off.
        QTest::newRow("storage on") << u"s3"_s << QByteArray(R"({"enabled":true,"bucket":"b"})") << true
                                    << false;
    }
    void connectedAndDisconnectOffer()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, section);
        IntegrationsHarness h;
        auto model = h.sheet(key, section);
        QTEST(model->connected(), "connected");
        QTEST(model->offersDisconnect(), "offers");
    }

    // Follows three saves on one model. A save sends the PUT, then the test's POST if asked for,
    // and reloads; the test's outcome affects neither the save nor the reload.
    void saveTestsAndReloads()
    {
        IntegrationsHarness h;
        h.f->runner.route("PUT", u"/api/integrations/slack"_s, FakeResponse::json("{}"));
        h.f->runner.route("POST", u"/api/integrations/slack/test"_s,
            FakeResponse::json(R"({"viewer":{"name":"Ada"},"displayName":7})"));
        auto model = h.sheet(u"slack"_s);
        model->setSecret(u"webhookUrl"_s, u"https://hooks.slack.com/services/T"_s);
        bool finished = false;
        // The receiver is left out, so the lambda lives as long as the model does; it writes to a
        // local, which is fine here because the signal comes while waitFor() is still running in
        // this test.
        QObject::connect(model.get(), &ConnServiceSheetModel::finished, [&] { finished = true; });
        QCoro::waitFor(model->save(true));
        // The untouched botToken is absent and so is "connected", because slack leaves that to its
        // test.
        QCOMPARE(h.sent("PUT", u"/api/integrations/slack"_s).value(0).body,
            QByteArray("{\"webhookUrl\":\"https://hooks.slack.com/services/T\",\"workspaceName\":\"\"}"));
        // The test's body is an empty object: the runner tests what it has just stored, so the PUT
        // has to come first and the secret isn't sent a second time.
        QCOMPARE(h.sent("POST", u"/api/integrations/slack/test"_s).value(0).body, QByteArray("{}"));
        // displayName is taken over the viewer's name, and its number 7 is read as text. The marks
        // U+2068 and U+2069 isolate the runner's text so that its writing direction can't reorder
        // our words.
        QCOMPARE(model->test(),
            std::optional(PaneTestResult::ok(ShownText::ours(u"Connected as \u20687\u2069"_s))));
        QCOMPARE(h.reloads, 1);
        QVERIFY(!finished); // stays open with the result
        QVERIFY(!model->busy());

        // A failed test keeps the saved settings and shows as the test result.
        h.f->runner.route("POST", u"/api/integrations/slack/test"_s,
            FakeResponse::json(R"({"error":"channel_not_found"})", 400));
        // Routing the same method and path again replaces the earlier reply. The 400 lands in
        // test() and not in error(), which stays for failures of the save.
        QCoro::waitFor(model->save(true));
        QCOMPARE(
            model->test(), std::optional(PaneTestResult::failed(ShownText::ours(u"channel_not_found"_s))));
        QVERIFY(!model->error());

        // Save without a test closes the sheet after the reload.
        QCoro::waitFor(model->save(false));
        QVERIFY(finished);
        // One reload for each of the three saves, the one with the failed test included, since its
        // settings were stored all the same.
        QCOMPARE(h.reloads, 3);
    }

    // The order of preference for the success line: the runner's own message first and unwrapped,
    // then a name such as login after "Connected as", then the fixed sentence when the reply names
    // nobody or is no object.
    void testTexts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("message wins") << QByteArray(R"({"message":"Posted","login":"ada"})") << u"Posted"_s;
        QTest::newRow("login") << QByteArray(R"({"login":"ada"})") << u"Connected as \u2068ada\u2069"_s;
        QTest::newRow("nothing") << QByteArray(R"({"viewer":{}})") << u"Connection works"_s;
        QTest::newRow("not an object") << QByteArray("[]") << u"Connection works"_s;
    }
    void testTexts()
    {
        QFETCH(QByteArray, reply);
        QTEST(ConnServiceSheetModel::testText(JSONValue::parse(reply).value()).text(), "text");
    }
    // A message of the runner's own shows its start, where a megabyte went whole to the result label.
    void longTestMessageShowsItsStart()
    {
        const QString big(1'000'000, u'm');
        const QString text
            = ConnServiceSheetModel::testText(JSONValue::object({ { u"message"_s, JSONValue(big) } }));
        // The length may pass shownLimit by one character and no more. Checking the start as well
        // rules out a text that was dropped or replaced altogether.
        QVERIFY2(text.startsWith(u"mmm"_s) && text.size() <= OutsideText::shownLimit + 1,
            qPrintable(QString::number(text.size())));
    }

    // The runner echoes the submitted key in its error, so the marker must be gone both from the
    // message shown and from the log. A failed save keeps the input and doesn't reload.
    void failedSaveAndDisconnect()
    {
        const QString marker = u"MARKER-l1near"_s;
        IntegrationsHarness h;
        // Earlier entries are counted first, so the loop below reads just those the failed save
        // added and isn't disturbed by the log of other tests.
        const qsizetype before = Log::recentEntries().size();
        h.f->runner.route("PUT", u"/api/integrations/linear"_s,
            FakeResponse::json(QByteArray(R"({"error":"invalid key )") + marker.toUtf8() + "\"}", 500));
        auto model = h.sheet(u"linear"_s, R"({"connected":true,"teamId":"T"})");
        model->setSecret(u"apiKey"_s, marker);
        QCoro::waitFor(model->save(false));
        QVERIFY(model->error());
        QVERIFY2(!model->error()->text().contains(marker), qPrintable(model->error()->text()));
        QCOMPARE(model->secret(u"apiKey"_s), marker); // the input stays for another try
        QCOMPARE(h.reloads, 0);
        const auto entries = Log::recentEntries();
        for (qsizetype i = std::min(before, entries.size()); i < entries.size(); ++i)
            QVERIFY2(!entries.at(i).message.contains(marker), qPrintable(entries.at(i).message));

        h.f->runner.route("PUT", u"/api/integrations/linear"_s, FakeResponse::json("{}"));
        bool finished = false;
        QObject::connect(model.get(), &ConnServiceSheetModel::finished, [&] { finished = true; });
        // Disconnect sends the flag as false and the secret as "", which clears it. The typed
        // marker is ignored, teamId is not mentioned and so not changed, and the error of the
        // failed save is taken back on success.
        QCoro::waitFor(model->disconnect());
        QCOMPARE(h.sent("PUT", u"/api/integrations/linear"_s).last().body,
            QByteArray(R"({"connected":false,"apiKey":""})"));
        QVERIFY(finished);
        QVERIFY(!model->error());
    }

    // Notion has no test, so its sheet gives a null testButton(); callers must check before using
    // it. Save follows the form as fields are filled through the model, without any reload.
    void sheetButtonsFollowTheForm()
    {
        IntegrationsHarness h;
        ConnServiceSheet notion(h.app(), ConnServiceSpec::find(u"notion"_s).value(), JSONValue(), {});
        QVERIFY(!notion.testButton());
        QVERIFY(!notion.saveButton()->isEnabled());
        // The sheet is never shown, so isVisible() would be false for each of its children.
        // isHidden() tells whether the button itself was hidden, which is what matters here.
        QVERIFY(notion.disconnectButton()->isHidden());
        notion.model().setSecret(u"integrationToken"_s, u"secret_x"_s);
        notion.model().setText(u"databaseId"_s, u"d"_s);
        QVERIFY(notion.saveButton()->isEnabled());
        // A new section may arrive while the sheet is open, as after a reload, and the disconnect
        // button has to follow it.
        notion.setSection(JSONValue::parse(R"({"connected":true})").value());
        QVERIFY(!notion.disconnectButton()->isHidden());
        ConnServiceSheet slack(h.app(), ConnServiceSpec::find(u"slack"_s).value(), JSONValue(), {});
        QVERIFY(slack.testButton());
        QVERIFY(slack.problemsLabel()->text().contains(u"Incoming webhook URL is required."_s));
    }

    // A service stored with a megabyte database id opens the field's start, read-only, and what a
    // save sends holds it whole.
    void aLongStoredTextOpensItsStartAndSavesWhole()
    {
        IntegrationsHarness h;
        // 1 << 20 is 1,048,576 characters, far over the display limit.
        const QString mega(1 << 20, u'd');
        ConnServiceSheet notion(h.app(), ConnServiceSpec::find(u"notion"_s).value(),
            JSONValue::object({ { u"connected"_s, JSONValue(true) }, { u"databaseId"_s, JSONValue(mega) } }),
            {});
        auto *field = notion.findChild<QLineEdit *>(u"databaseId"_s);
        QVERIFY(field);
        // Since the field holds a shortened text, an edit in it would replace the whole value with
        // the shortened one. Being read-only prevents that, and the payload takes the value from
        // the model and not from the field.
        QVERIFY(field->isReadOnly());
        QVERIFY(field->text().size() <= OutsideText::shownLimit + 1);
        QCOMPARE(notion.model().payload()["databaseId"].string(), std::optional(mega));
    }

    // A test result, however long, takes lines of its own and the sheet grows to hold it: no field
    // row gives way and nothing is cut.
    void theSheetGrowsWithItsTestResult()
    {
        IntegrationsHarness h;
        // Saving and testing are two requests, so both get a route; without the PUT the sheet
        // would show an error of the save in place of the long test result.
        h.f->runner.route("PUT", u"/api/integrations/slack"_s, FakeResponse::json("{}"));
        const QByteArray failure
            = "The webhook answered 404: no channel of that name exists in the workspace, "
              "or the app that owns the webhook was removed from it. Create a new webhook.";
        h.f->runner.route("POST", u"/api/integrations/slack/test"_s,
            FakeResponse::json("{\"error\":\"" + failure + "\"}", 400));
        ConnServiceSheet slack(h.app(), ConnServiceSpec::find(u"slack"_s).value(), JSONValue(), {});
        slack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slack));
        slack.model().setSecret(u"webhookUrl"_s, u"https://hooks.slack.com/services/T"_s);
        slack.testButton()->click();
        // The click starts a coroutine and returns at once. Waiting for a result as well as for
        // the end of busy keeps the geometry checks from running on a half-updated sheet.
        QTRY_VERIFY(slack.model().test() && !slack.model().busy());
        // A widget fits if it is as tall as its content needs at its present width. Where it
        // wraps, heightForWidth() gives that need, otherwise the minimum hint does. A maximum
        // height caps the demand: a need of 90 under a maximum of 60 is met at 60. Hidden widgets
        // pass.
        const auto fits = [](QWidget *widget) {
            if (!widget->isVisible())
                return true;
            const int needed = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width())
                                                           : widget->minimumSizeHint().height();
            return widget->height()
                >= std::min(needed, widget->maximumHeight()); // the result keeps to its lines
        };
        QTRY_VERIFY(fits(slack.testResultLabel()->text()));
        // The line edits are the rows that a layout short of height would squeeze first, so each
        // visible one is measured and named by its objectName on failure.
        for (QWidget *field : slack.findChildren<QWidget *>()) {
            if (field->parentWidget() && qobject_cast<QLineEdit *>(field))
                QVERIFY2(fits(field), qPrintable(field->objectName()));
        }
        // geometry() is relative to the label's parent, so it is shifted by that parent's place in
        // the sheet; otherwise rect() would be compared in the wrong coordinates.
        const QRect shown = slack.testResultLabel()->text()->geometry().translated(
            slack.testResultLabel()->text()->parentWidget()->mapTo(&slack, QPoint(0, 0)));
        QVERIFY(slack.rect().contains(shown));
    }

    // Beside a stretch a short result stays on one line while the row has room for it.
    void aShortTestResultStaysOnOneLine()
    {
        QWidget row;
        // Created without a parent: the layout belongs to the row, so addWidget() hands the label
        // to it and the row deletes it.
        auto *result = new PaneTestResultLabel;
        auto *layout = new QHBoxLayout(&row);
        layout->addWidget(result);
        layout->addStretch(1);
        layout->addWidget(new QPushButton(u"Save"_s));
        result->setResult(PaneTestResult::ok(ShownText::ours(u"Connected as octo-tester"_s)));
        const QFontMetrics metrics(result->text()->font());
        // Three times the width of the text plus 200 leaves ample room beside the button, so a
        // wrapped line can't be blamed on a narrow row; the stretch is what might take the space.
        row.resize(metrics.horizontalAdvance(result->text()->text()) * 3 + 200, 100);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QTRY_VERIFY(result->text()->width() >= metrics.horizontalAdvance(result->text()->text()));
        // Less than two line spacings at the actual width means one line, with some slack for
        // margins.
        QVERIFY(result->text()->heightForWidth(result->text()->width()) < 2 * metrics.lineSpacing());
    }

    // Validity and the problem line are separate: an empty URL is not valid, yet shows no line, so
    // a form just opened doesn't complain. Blanks are input and do get the line. Plain http passes
    // for the loopback host and for localhost but not elsewhere.
    void oauthTokenUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("lineShown");
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("https, trimmed") << u" \thttps://auth.example.com/oauth/token\t"_s << true << false;
        QTest::newRow("blanks only") << u"   "_s << false << true;
        QTest::newRow("ftp") << u"ftp://auth.example.com/t"_s << false << true;
        // With a single slash the URL parses as a path without a host, so checking the scheme
        // alone would let it through.
        QTest::newRow("no host") << u"https:/oauth/token"_s << false << true;
        QTest::newRow("http elsewhere") << u"http://auth.example.com/t"_s << false << true;
        QTest::newRow("http loopback") << u"http://127.0.0.1:9000/t"_s << true << false;
        QTest::newRow("http localhost") << u"http://localhost/t"_s << true << false;
    }
    void oauthTokenUrl()
    {
        QFETCH(QString, url);
        QTEST(ConnOAuthAppModel::urlValid(url), "valid");
        QTEST(ConnOAuthAppModel::urlProblem(url).has_value(), "lineShown");
    }

    // Walks the form through the save gate, a failed save and a successful one. The secret is
    // optional for saving, a name of blanks is not enough, and a failure leaves the form exactly
    // as typed.
    void oauthAppSave()
    {
        const QString marker = u"MARKER-cl1ent"_s;
        IntegrationsHarness h;
        auto model = std::make_shared<ConnOAuthAppModel>(
            h.app(), [&h]() -> QCoro::Task<> { return IntegrationsHarness::countReload(&h); });
        // The fields are, in order: name, clientId, clientSecret, tokenUrl, scopes and
        // description. The blanks around name and client id are there to show what a save trims.
        ConnOAuthAppModel::Form form { u" CI "_s, u"\tc1"_s, QString(), u"https://a.example/oauth/token"_s,
            u"read, write"_s, QString() };
        model->setForm(form);
        QVERIFY(model->canSave());
        form.name = u"  "_s;
        model->setForm(form);
        QVERIFY(!model->canSave());
        form.name = u" CI "_s;
        form.clientSecret = u" "_s + marker + u" "_s;
        model->setForm(form);

        h.f->runner.route("POST", u"/api/integrations/oauth-apps"_s,
            FakeResponse::json(QByteArray(R"({"error":"bad secret )") + marker.toUtf8() + "\"}", 500));
        QCoro::waitFor(model->save());
        QVERIFY(model->error());
        QVERIFY2(!model->error()->text().contains(marker), qPrintable(model->error()->text()));
        QCOMPARE(h.reloads, 0);
        // The form is compared whole, blanks included, so trimming must happen on the way into the
        // request and not in the form itself.
        QCOMPARE(model->form(), form);

        h.f->runner.route("POST", u"/api/integrations/oauth-apps"_s, FakeResponse::json("{}"));
        bool finished = false;
        QObject::connect(model.get(), &ConnOAuthAppModel::finished, [&] { finished = true; });
        QCoro::waitFor(model->save());
        // Name and client id are trimmed, but the secret keeps its blanks on both sides, as they
        // may be part of it. The scopes go as the one text typed, and an empty description is
        // still sent.
        QCOMPARE(h.sent("POST", u"/api/integrations/oauth-apps"_s).last().body,
            QByteArray(R"({"name":"CI","clientId":"c1","clientSecret":" )") + marker.toUtf8()
                + " \",\"tokenUrl\":\"https://a.example/oauth/token\",\"scopes\":\"read, "
                  "write\",\"description\":\"\"}");
        QVERIFY(finished);
        QCOMPARE(h.reloads, 1);
        QVERIFY(!model->error());
    }

    // One model is loaded again and again while the routes change, so the checks also cover what a
    // later load keeps from or clears after an earlier one. Their order matters: the unreadable
    // shapes need the three apps of the first load.
    void paneReadsTheIntegrationsObject()
    {
        IntegrationsHarness h;
        h.f->runner.route("GET", u"/api/integrations"_s, FakeResponse::json(R"({
            "github":{"connected":true,"connectionMethod":"github-app","oauthUser":"__masked__"},
            "slack":{"connected":true}, "s3":{"enabled":true},
            "oauthApps":[{"tokenUrl":"https:\/\/t.example\/token"},
                         {"name":"CI","clientId":"c1","scopes":["a","b"]},{"scopes":[]}]})"));
        h.f->runner.route("GET", u"/api/integrations/zapier/webhook-url"_s, FakeResponse::json(R"({
            "urlTemplate":"http:\/\/localhost:3847\/api\/hooks?a=localhost:3847",
            "instructions":["Open Security settings","Copy it"]})"));
        IntegrationsModel model(h.app());
        QCoro::waitFor(model.load());
        // The masked oauthUser is not a name to show, so the sentence ends after the method; the
        // method's id is shown as "GitHub App".
        QCOMPARE(model.githubDetail(), u"Connected with GitHub App."_s);
        const auto &services = ConnServiceSpec::services();
        QVERIFY(model.isOn(services[0]));
        QVERIFY(!model.isOn(services[1]));
        // A service missing from the reply gives a null section and reads as off, without making
        // the reply unreadable.
        QCOMPARE(model.section(services[1]), JSONValue());
        QVERIFY(model.isOn(ConnServiceSpec::storage()[0]));
        QVERIFY(!model.isOn(ConnServiceSpec::storage()[1]));
        // The template names a fixed port, while the expected address carries the fixture's port
        // in both places, host and query. arg() fills both %1 with the one value, so with port
        // 5000 the text ends in "?a=localhost:5000".
        const QString port = QString::number(h.f->port);
        QCOMPARE(model.webhookAddress().value().wire(),
            u"http://localhost:%1/api/hooks?a=localhost:%1"_s.arg(port));
        QCOMPARE(OutsideText::lines(model.setupSteps()),
            u"1. \u2068Open Developer settings\u2069\n2. \u2068Copy it\u2069"_s);
        const auto apps = model.oauthApps();
        QCOMPARE(apps.size(), 3);
        // The fallbacks for a row: no name gives the title "OAuth app", no client id gives the
        // token URL as detail, and neither one nor any scope gives an empty detail.
        QCOMPARE(apps[0].title, u"OAuth app"_s);
        QCOMPARE(apps[0].detail, u"\u2068https://t.example/token\u2069"_s);
        QCOMPARE(apps[1].detail, u"Client \u2068c1\u2069 · \u2068a\u2069 \u2068b\u2069"_s);
        QCOMPARE(apps[2].detail, QString());

        // Custom OAuth apps missing or of the wrong shape are unreadable, never "No custom OAuth
        // apps"; a webhook address that fails otherwise than 404 is named over the rest.
        for (const char *shape : { R"({"oauthApps":{}})", "{}", R"({"github":{"connected":true}})",
                 R"({"oauthApps":[1,"two",null]})", R"({"oauthApps":[],"jira":"odd"})" }) {
            h.f->runner.route("GET", u"/api/integrations"_s, FakeResponse::json(shape));
            QCoro::waitFor(model.load());
            // A wrongly shaped reply is rejected as a whole, even when just one section is odd,
            // and the three apps loaded before stay in place rather than vanish.
            QCOMPARE(model.state().error(), RunnerError::unreadable().errorDescription().text());
            QCOMPARE(model.oauthApps().size(), 3);
        }
        // The runner's other forms: a flag as a word or a number, a name of a number as its text.
        {
            h.f->runner.route("GET", u"/api/integrations"_s,
                FakeResponse::json(R"({"oauthApps":[{"name":5}],"github":{"connected":"TRUE"},
                    "slack":{"connected":1},"s3":{"enabled":"no"}})"));
            // A fresh model, so that the values read below can't be left over from the loads
            // above.
            IntegrationsModel reading(h.app());
            QCoro::waitFor(reading.load());
            QVERIFY(!reading.state().error());
            QCOMPARE(reading.oauthApps().at(0).title, Outside(u"5"_s).shown());
            QVERIFY(reading.githubConnected());
            QVERIFY(reading.isOn(services[0]));
            QVERIFY(!reading.isOn(ConnServiceSpec::storage()[0]));
        }
        h.f->runner.route("GET", u"/api/integrations"_s, FakeResponse::json(R"({"oauthApps":[]})"));
        h.f->runner.route("GET", u"/api/integrations/zapier/webhook-url"_s,
            FakeResponse::json(R"({"error":"Templates offline"})", 500));
        QCoro::waitFor(model.load());
        // The error names the part that failed on its first line and gives the runner's reason on
        // the second; the integrations themselves loaded well.
        QCOMPARE(model.state().error(), u"Couldn't load: Zapier webhook address.\nTemplates offline"_s);
        QVERIFY(model.zapierFailed());
        // A reply that is no object is named too, never "Unavailable on this runner."
        for (const char *shape : { "[]", R"("x")" }) {
            h.f->runner.route("GET", u"/api/integrations/zapier/webhook-url"_s, FakeResponse::json(shape));
            QCoro::waitFor(model.load());
            QCOMPARE(model.state().error(),
                u"Couldn't load: Zapier webhook address.\n"_s
                    + RunnerError::unreadable().errorDescription().text());
            QVERIFY(model.zapierFailed());
            // The address from the first load must not linger once a later reply can't be read.
            QVERIFY(!model.webhookAddress());
        }
        // One without an address is unavailable, unsaid; the runner's other forms read as text.
        h.f->runner.route("GET", u"/api/integrations/zapier/webhook-url"_s, FakeResponse::json("{}"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        QVERIFY(!model.zapierFailed());
        QVERIFY(!model.webhookAddress());
        h.f->runner.route("GET", u"/api/integrations/zapier/webhook-url"_s,
            FakeResponse::json(R"({"urlTemplate":5,"instructions":[2,"Copy it"]})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        // A number for the address is taken as its text and passed on as it is; it is not checked
        // to be a URL here.
        QCOMPARE(model.webhookAddress(), std::optional(Outside(u"5"_s)));
        QCOMPARE(OutsideText::lines(model.setupSteps()), u"1. \u20682\u2069\n2. \u2068Copy it\u2069"_s);

        // A runner without the webhook address (a 404 says nothing), without OAuth apps and GitHub.
        h.f->runner.route("GET", u"/api/integrations/zapier/webhook-url"_s, FakeResponse::empty(404));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        QVERIFY(!model.webhookAddress());
        QVERIFY(model.oauthApps().isEmpty());
        QCOMPARE(
            model.githubDetail(), u"Repository analysis, PR comments and push/PR-triggered test runs."_s);
        // This reply has no github entry, so the GitHub line falls back to what the connection is
        // for.
        QVERIFY(!model.github());
        QVERIFY(!model.zapierFailed());
    }

    // The runner removes by position, which may have shifted since the list was loaded. The model
    // therefore fetches the list again before it sends the DELETE and compares what stands at that
    // position with what it showed.
    void removeOAuthAppChecksThePosition()
    {
        IntegrationsHarness h;
        QByteArray list = R"({"oauthApps":[{"name":"A"},{"name":"B"},{"name":"C"}]})";
        // The handler reads the list by reference at each request, so assigning to it later
        // changes what the runner answers without a new route.
        h.f->runner.route(
            "GET", u"/api/integrations"_s, [&](const FakeRequest &) { return FakeResponse::json(list); });
        h.f->runner.route("DELETE", u"/api/integrations/oauth-apps/2"_s, FakeResponse::json("{}"));
        IntegrationsModel model(h.app());
        QCoro::waitFor(model.load());
        QVERIFY(QCoro::waitFor(model.removeOAuthAppNow(2)));
        QCOMPARE(h.sent("DELETE", u"/api/integrations/oauth-apps/2"_s).size(), 1);
        QCOMPARE(model.state().notice(), std::optional(u"OAuth app removed."_s));

        // Another client removed "A" meanwhile: position 1 now names "C", so nothing is sent.
        list = R"({"oauthApps":[{"name":"B"},{"name":"C"}]})";
        // The model still has "B" at position 1 from the list A, B, C, while the runner's list B,
        // C has "C" there. The names differ, so the removal is refused with an error that says the
        // list changed.
        QVERIFY(!QCoro::waitFor(model.removeOAuthAppNow(1)));
        QVERIFY(h.sent("DELETE", u"/api/integrations/oauth-apps/1"_s).isEmpty());
        QVERIFY(model.state().error()->text().contains(u"changed"_s));

        // A failed removal leaves the list as it was.
        QCoro::waitFor(model.load());
        h.f->runner.route(
            "DELETE", u"/api/integrations/oauth-apps/0"_s, FakeResponse::json(R"({"error":"nope"})", 500));
        QVERIFY(!QCoro::waitFor(model.removeOAuthAppNow(0)));
        QCOMPARE(model.state().error(), std::optional(u"nope"_s));
        QCOMPARE(model.oauthApps().size(), 2);
    }

    // 300 characters without a space in an OAuth app's texts, GitHub's method and user, and the
    // Zapier steps: the pane stays inside the 600 of the smallest settings window, and the
    // GitHub line keeps our words in their order around the user.
    void longNamesKeepThePaneInsideTheWindow()
    {
        const QString m(300, u'm');
        IntegrationsHarness h(false);
        h.f->runner.route("GET", u"/api/integrations"_s,
            FakeResponse::json(QJsonDocument(
                QJsonObject { { u"oauthApps"_s,
                                  QJsonArray { QJsonObject { { u"name"_s, m }, { u"clientId"_s, m },
                                      { u"tokenUrl"_s, m }, { u"scopes"_s, QJsonArray { m, m } } } } },
                    { u"github"_s,
                        QJsonObject { { u"connected"_s, true }, { u"connectionMethod"_s, m },
                            { u"oauthUser"_s, u"\u202Eada"_s } } } })
                                   .toJson()));
        h.f->runner.route("GET", u"/api/integrations/zapier/webhook-url"_s,
            FakeResponse::json(QJsonDocument(QJsonObject { { u"urlTemplate"_s, u"http://localhost:3001/z"_s },
                                                 { u"instructions"_s, QJsonArray { m, m } } })
                                   .toJson()));
        // The routes are set before the supervisor starts and the pane is made, so the pane's own
        // first load already gets the long texts.
        QCoro::waitFor(h.f->supervisor().start());
        QVERIFY(h.f->makeReady());
        IntegrationsPane pane(h.app());
        pane.resize(600, 900);
        pane.show();
        // The pane loads asynchronously; the steps label and the app's row both have to be there
        // before widths are measured, or an empty pane would pass.
        QTRY_VERIFY(pane.findChild<QLabel *>(u"setupSteps"_s));
        QTRY_COMPARE(pane.model().oauthApps().size(), 1);
        // The user's override is dropped at the isolate's end: ours reads on.
        QCOMPARE(
            pane.model().githubDetail(), u"Connected with \u2068"_s + m + u"\u2069 as \u2068ada\u2069."_s);
        // The helper returns a description of what exceeds 600, empty when all fits, and that text
        // becomes the failure message.
        const QString wide = Test::tooWide(&pane, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void paneShowsRowsAndOpensSheets()
    {
        IntegrationsHarness h(false);
        h.f->runner.route("GET", u"/api/integrations"_s,
            FakeResponse::json(R"({"slack":{"connected":true,"workspaceName":"acme"},"oauthApps":[]})"));
        // A 500 without a body makes the webhook address fail while the integrations still load,
        // so the pane has to show its services next to the "webhookUnavailable" label.
        h.f->runner.route("GET", u"/api/integrations/zapier/webhook-url"_s, FakeResponse::empty(500));
        QCoro::waitFor(h.f->supervisor().start());
        QVERIFY(h.f->makeReady());
        IntegrationsPane pane(h.app());
        pane.resize(760, 900);
        pane.show();
        QTRY_VERIFY(pane.findChild<QLabel *>(u"webhookUnavailable"_s));
        // The section must have arrived before the click: the sheet opened from the row is
        // expected to hold the stored workspace name and the connected state.
        QTRY_VERIFY(pane.model().isOn(ConnServiceSpec::services()[0]));
        auto *configure = pane.findChild<QPushButton *>(u"configure-slack"_s);
        QVERIFY(configure);
        configure->click();
        QVERIFY(pane.serviceSheet());
        QCOMPARE(pane.serviceSheet()->model().text(u"workspaceName"_s), u"acme"_s);
        QVERIFY(pane.serviceSheet()->model().connected());
        // The shot is taken while the sheet is open; reject() then closes it before the pane goes
        // out of scope.
        saveShotBothSchemes(pane, u"integrations"_s);
        pane.serviceSheet()->reject();
    }

    // In a window shorter than the groups, each service row keeps its lines and the pane scrolls.
    void aShortWindowScrollsInsteadOfSqueezingTheRows()
    {
        IntegrationsHarness h(false);
        h.f->runner.route("GET", u"/api/integrations"_s, FakeResponse::json(R"({"oauthApps":[]})"));
        QCoro::waitFor(h.f->supervisor().start());
        QVERIFY(h.f->makeReady());
        // A child as the settings window holds it: a top-level window would grow to the layout's minimum.
        QWidget window;
        window.resize(760, 420);
        IntegrationsPane pane(h.app(), &window);
        pane.setGeometry(0, 0, 760, 420);
        window.show();
        QTRY_VERIFY(pane.findChild<QWidget *>(ConnServiceSpec::services()[0].key)
            && pane.findChild<QWidget *>(ConnServiceSpec::services()[0].key)->isVisible());
        // Lets pending layout and paint events run, so the heights below are those of the settled
        // layout.
        QCoreApplication::processEvents();
        // Rows are found by the service's key as object name, and each holds a label named
        // "detail". Its height is held against what its text needs at the given width; a smaller
        // height would mean lines cut off by squeezing.
        for (const ConnServiceSpec &spec : ConnServiceSpec::services() + ConnServiceSpec::storage()) {
            auto *row = pane.findChild<QWidget *>(spec.key);
            QVERIFY(row);
            auto *detail = row->findChild<QLabel *>(u"detail"_s);
            QVERIFY2(detail->height() >= detail->heightForWidth(detail->width()),
                qPrintable(spec.key + u": "_s + QString::number(detail->height())));
        }
    }
};

// The class is declared in a .cpp file, so moc's output has to be included here after it; without
// that include the meta-object that Q_OBJECT declares would have no definition and the program
// wouldn't link.
PELORIN_TEST(tst_ConnIntegrations)

#include "tst_ConnIntegrations.moc"
