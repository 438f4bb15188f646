/*
 * Exercises the settings code for stored secrets at three levels: decoding and text helpers called
 * directly, models and the pane run against a fake HTTP runner, and the editor and import sheet,
 * whose send step is replaced by a coroutine that records what it was given. Tests with a runner
 * keep one order: build the fixture, start its supervisor, make it ready, register routes, then
 * load. A route can be replaced in mid-test, so a later load or click meets a new answer while the
 * model still holds earlier rows. What went over the wire is proved by counting and parsing the
 * requests the runner recorded.
 */
#include "PageWidths.h"
#include "Panes/PaneBanners.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Panes/SecretField.h"
#include "SecretSinks.h"
#include "Settings/Connect/ConnAuditModel.h"
#include "Settings/Connect/ConnEnvImport.h"
#include "Settings/Connect/ConnEnvImportSheet.h"
#include "Settings/Connect/ConnSecret.h"
#include "Settings/Connect/ConnSecretEditor.h"
#include "Settings/Connect/SecretsModel.h"
#include "Settings/Connect/SecretsPane.h"
#include "SettingsFixture.h"
#include "Shared/Log.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Text that does not parse becomes a default JSONValue and reports nothing here. A literal meant
// to be refused by a decoder must therefore be valid JSON itself, or the check proves nothing
// about the decoder.
JSONValue secretsJSON(const char *text)
{
    return JSONValue::parse(text).value_or(JSONValue());
}

// Gives the newest request with exactly this method and path by walking the record backwards. With
// no match it returns a default request, whose empty body the callers turn into a default
// JSONValue, so a request that was never sent fails at the comparison of its members.
Test::FakeRequest secretsLast(const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    // Held in a local so that rbegin() and rend() belong to the same container; two calls to
    // requests() could hand out two separate copies.
    const auto requests = runner.requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->method == method && it->path == path)
            return *it;
    }
    return {};
}

// Adds each comparison as 0 or 1. The path must match in full, so a count for /api/secrets leaves
// out /api/secrets/usage and /api/secrets/import-env.
int secretsCount(const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    int n = 0;
    for (const auto &request : runner.requests())
        n += request.method == method && request.path == path;
    return n;
}

// Tests address these rows by position, so their order matters: 0 is OPENAI_API_KEY, 1 is
// DB_PASSWORD, 2 is ODD. "api" occurs in the name of the first and in the description of the
// second, and the slash and dots in the third id make path encoding necessary.
const char secretsList[] = R"({"secrets":[
    {"id":"s1","name":"OPENAI_API_KEY","scope":"personal","updated_at":"2026-01-02T03:04:05Z"},
    {"id":"s2","name":"DB_PASSWORD","description":"Main Api database","scope":"shared"},
    {"id":"a/..","name":"ODD","scope":"personal"}]})";

// The list with one secret whose expiry has passed.
const char secretsWithExpired[] = R"({"secrets":[
    {"id":"s1","name":"OPENAI_API_KEY","scope":"personal","updated_at":"2026-01-02T03:04:05Z"},
    {"id":"s2","name":"DB_PASSWORD","description":"Main Api database","scope":"shared"},
    {"id":"a/..","name":"ODD","scope":"personal"},
    {"id":"s4","name":"OLD_TOKEN","scope":"personal","expires_at":"2001-02-03T04:05:06Z"}]})";

// Stands in for the import request. The answer and the text are taken by value and so live in the
// coroutine frame; the list behind the pointer has to outlive the sheet that calls this.
QCoro::Task<std::optional<JSONValue>> secretsReply(
    std::optional<JSONValue> answer, QStringList *sent, QString text)
{
    sent->append(text);
    co_return answer;
}

// Stands in for the model's save and records the whole draft. An answer of nullopt means the save
// succeeded; a text is the failure the editor is to show.
QCoro::Task<std::optional<ShownText>> secretsSaved(
    std::optional<ShownText> answer, QList<ConnSecretDraft> *sent, ConnSecretDraft draft)
{
    sent->append(draft);
    co_return answer;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once for
// each row of it. There are no fields, so nothing carries over from one test to the next.
class tst_ConnSecrets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Without a mode argument the decoder refuses what JSONDecoder::Mode::Runner forgives: a
    // numeric id or a missing scope fails here, while membersLeftOutTakeTheirDefaults reads both.
    void recordsReadStrictly()
    {
        const auto full = JSONDecoder::decode<ConnSecret>(secretsJSON(
            R"({"id":"7","name":"K","description":"d","scope":"team","expires_at":1767225600,
                "created_at":"2026-01-01T00:00:00.250Z"})"));
        QVERIFY(full);
        QCOMPARE(full->id, RowId::given(u"7"_s));
        QCOMPARE(full->scope, u"team"_s);
        QCOMPARE(full->description, std::optional(Outside(u"d"_s)));
        QCOMPARE(full->expiresAt->toSecsSinceEpoch(), 1767225600);
        // The record has created_at and no updated_at, so updatedAt falls back to the creation
        // time. Comparing milliseconds shows that the .250 survives.
        QCOMPARE(full->updatedAt->toMSecsSinceEpoch(),
            QDateTime::fromString(u"2026-01-01T00:00:00.250Z"_s, Qt::ISODateWithMs).toMSecsSinceEpoch());
        // Seconds and milliseconds name the same moment.
        QCOMPARE(JSONDecoder::decode<ConnSecret>(
                     secretsJSON(R"({"name":"K","scope":"team","expires_at":1767225600000})"))
                     ->expiresAt,
            full->expiresAt);

        // One the runner gave no id shows under an id of ours, which no request names.
        const auto bare = JSONDecoder::decode<ConnSecret>(secretsJSON(R"({"name":"K","scope":"personal"})"));
        QVERIFY(bare);
        QVERIFY(bare->id.isMade());
        // An empty id is not the same as no id. The empty string marks a listed secret that cannot
        // be addressed, while an unset id marks a new one, so a draft of this record must not turn
        // into a create.
        QCOMPARE(ConnSecretDraft::of(*bare).id, std::optional(QString()));
        QCOMPARE(ConnAuditTarget::of(*bare).id, std::optional(QString()));

        // Each text breaks one rule: not an object, a numeric id, an empty id, no name, no scope,
        // a numeric scope, an unreadable date. The last fails although the date may be left out
        // altogether, as the record above shows.
        for (const char *bad : { "[1]", R"({"id":7,"name":"K","scope":"team"})",
                 R"({"id":"","name":"K","scope":"team"})", R"({"id":"s","scope":"team"})",
                 R"({"id":"s","name":"K"})", R"({"id":"s","name":"K","scope":5})",
                 R"({"id":"s","name":"K","scope":"team","updated_at":"bad"})" })
            QVERIFY2(!JSONDecoder::decode<ConnSecret>(secretsJSON(bad)), bad);
    }

    // The rows pin which members are left out. An empty value is not sent, so an update cannot
    // blank the stored one by accident. A switched-off expiry is omitted for a new secret but sent
    // as null for an update, which is what removes a date set earlier.
    void draftsAndSaveBodies_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("expires");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new, no expiry, no value")
            << false << false << QString() << uR"({"name":"KEY","description":" d ","scope":"shared"})"_s;
        QTest::newRow("update, expiry switched off")
            << true << false << QString()
            << uR"({"name":"KEY","description":" d ","scope":"shared","expiresAt":null})"_s;
        // Three spaces are a real value and go out untrimmed. The expiry goes out in milliseconds:
        // 1767225600 seconds become 1767225600000.
        QTest::newRow("update, spaces as value, expiry on")
            << true << true << u"   "_s
            << uR"({"name":"KEY","description":" d ","scope":"shared","value":"   ","expiresAt":1767225600000})"_s;
    }
    void draftsAndSaveBodies()
    {
        QFETCH(bool, existing);
        QFETCH(bool, expires);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        ConnSecretDraft draft = ConnSecretDraft::fresh();
        if (existing)
            draft.id = u"s1"_s;
        // The non-breaking space and the tab must be gone from the body's name, while the blanks
        // round the description stay.
        draft.name = u"\u00a0KEY\t"_s;
        draft.description = u" d "_s;
        draft.scope = u"shared"_s;
        draft.value = value;
        draft.expires = expires;
        // Set in every row, even where expires is false, so the rows show that the switch decides
        // whether a date is sent and not the presence of one.
        draft.expiresAt = QDateTime::fromSecsSinceEpoch(1767225600);
        // Compared as text, so the order of the members counts too: name, description, scope,
        // value, expiresAt.
        QCOMPARE(QString::fromUtf8(*draft.saveBody().serialize()), expected);
    }

    void draftOfASecretNeverHoldsItsValue()
    {
        // A fixed moment is passed in so the proposed expiry can be compared exactly instead of
        // racing the real clock.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600);
        ConnSecret secret
            = *JSONDecoder::decode<ConnSecret>(secretsJSON(R"({"id":"s1","name":"A","scope":"personal"})"));
        ConnSecretDraft draft = ConnSecretDraft::of(secret, now);
        QCOMPARE(draft.id, std::optional<QString>(u"s1"_s));
        QVERIFY(draft.value.isEmpty());
        QVERIFY(!draft.expires);
        // A date 90 days ahead is proposed even while the switch is off. Converting to local time
        // before adding days keeps the hour of the day across a daylight saving change; adding
        // days in UTC could land an hour away.
        QCOMPARE(draft.expiresAt, now.toLocalTime().addDays(90));
        // The switch follows the presence of a date and not whether it lies ahead: an expiry equal
        // to now still turns it on.
        secret.expiresAt = now;
        QVERIFY(ConnSecretDraft::of(secret, now).expires);
        QCOMPARE(ConnSecretDraft::fresh(now).expiresAt, now.toLocalTime().addDays(90));
        draft.name = u"KEY\n"_s; // "$" alone would match before the line break
        QVERIFY(!draft.nameValid());
    }

    void textsOfTheTable()
    {
        QCOMPARE(SecretsModel::usageText(0), u"—"_s);
        QCOMPARE(SecretsModel::usageText(1), u"1 workflow"_s);
        QCOMPARE(SecretsModel::usageText(2), u"2 workflows"_s);
        // Each word gets a capital first letter and the rest in lower case, whatever case the
        // runner used: "sHARED team" becomes "Shared Team".
        QCOMPARE(SecretsModel::scopeText(Outside(u"sHARED team"_s)), u"Shared Team"_s);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600);
        ConnSecret secret;
        QCOMPARE(SecretsModel::expiry(secret, now), SecretsModel::Expiry::Never);
        // The sample dates sit well apart, with one day ago Expired, three days ahead Soon and
        // thirty days ahead Later. The exact border between Soon and Later is not pinned by them.
        secret.expiresAt = now.addDays(-1);
        QCOMPARE(SecretsModel::expiry(secret, now), SecretsModel::Expiry::Expired);
        secret.expiresAt = now.addDays(3);
        QCOMPARE(SecretsModel::expiry(secret, now), SecretsModel::Expiry::Soon);
        secret.expiresAt = now.addDays(30);
        QCOMPARE(SecretsModel::expiry(secret, now), SecretsModel::Expiry::Later);
        // With no secret to name, the title falls back to a general question;
        // paneShowsTheListAndDeletesTheSelection has the form with a name.
        QCOMPARE(SecretsModel::deleteTitle(std::nullopt), u"Delete secret?"_s);
    }

    // The list and usage load together; the filter, the counts and a delete work on them. Usage
    // elements without a name are left out.
    void loadFilterAndDelete()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsList));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"usage":[
            {"workflowIds":["w9"]}, {"secretName":null,"workflowIds":["w8"]},
            {"secretName":"DB_PASSWORD","workflowIds":["w1","2"]}]})"));
        // The id "a/.." has to travel as one path segment. Left as it is, its slash would split
        // the path and its dots would mean the parent, and the request would not match this route.
        f.runner.route("DELETE", u"/api/secrets/a%2F.."_s, FakeResponse::json("{}"));
        SecretsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.secrets().size(), 3);
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // comma inside the braces.
        QCOMPARE(model.workflows(u"DB_PASSWORD"_s), (QList { Outside(u"w1"_s), Outside(u"2"_s) }));
        QCOMPARE(model.usage().size(), 1);
        QCOMPARE(model.deleteMessage(model.secrets()[1]),
            u"2 workflows reference this secret and will fail until it's added again."_s);
        // OPENAI_API_KEY has no entry in the usage reply, so the message gives a general warning
        // without a number.
        QCOMPARE(model.deleteMessage(model.secrets()[0]),
            u"Workflows that reference it will fail. This can't be undone."_s);

        model.setFilter(u"api"_s);
        QCOMPARE(model.shown().size(), 2);
        // The filter is not trimmed. If it were, a single space would count as no filter and all
        // three rows would show.
        model.setFilter(u" "_s);
        QCOMPARE(model.shown().size(), 1); // only the description has a space
        model.setFilter(QString());

        // remove() is not awaited, so the check after it has to run the event loop until the row
        // is gone.
        model.remove(*model.secret(u"a/.."_s));
        QTRY_COMPARE(model.secrets().size(), 2);
        // U+2068 and U+2069 are Unicode's isolate marks. They surround a name that came from the
        // runner so that its writing direction cannot reorder the sentence.
        QCOMPARE(model.state().notice(), std::optional<QString>(u"Deleted \u2068ODD\u2069."_s));
        // Still one GET: a delete takes the row out of the list already held and does not reload,
        // unlike a save. The usage read earlier stays as well.
        QCOMPARE(secretsCount(f.runner, "GET", u"/api/secrets"_s), 1);
        QCOMPARE(model.usage().size(), 1);
    }

    // A failed usage read is named over the list: never known, the "Used by" cells stay blank
    // rather than "—"; known once, it is kept by a reload that cannot read it ("unused" is never a
    // guess). The banner goes with a reload that reads it.
    void usageFailureIsNamedOverTheList()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsList));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        SecretsPane pane(*f.model);
        pane.resize(900, 600);
        pane.show();
        SecretsModel &model = pane.model();
        // No load() is called in this test before this point; the pane starts its first load
        // itself, so the test waits for rows to appear.
        QTRY_COMPARE(pane.table()->topLevelItemCount(), 3);
        // The two requests are judged apart. The list arrived, so the phase is loaded, and the
        // failed usage read shows only as an error beside it.
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.state().error(), u"Couldn't load: workflow usage.\nboom"_s);
        QVERIFY(!model.usageKnown());
        QCOMPARE(pane.table()->topLevelItem(1)->text(2), QString());
        // Moves the fixture's clock beyond the banner's fade so that the picture does not catch it
        // halfway.
        f.clock.advance(PaneBanners::fadeDuration.count() + 50);
        Test::saveShotBothSchemes(pane, u"secrets-usage-unread"_s);

        f.runner.route("GET", u"/api/secrets/usage"_s,
            FakeResponse::json(R"({"usage":[{"secretName":"DB_PASSWORD","workflowIds":["w1"]}]})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.usage().size(), 1);
        QCOMPARE(model.state().error(), std::nullopt);
        // Usage is now known, so a secret that nothing uses shows the dash where the cell was
        // blank before.
        QCOMPARE(pane.table()->topLevelItem(0)->text(2), u"—"_s);
        // Three ways for the usage read to fail: an object in place of the list, a list with no
        // readable element, and an error status, chosen when the body contains "error". The second
        // differs from loadFilterAndDelete, where bad elements sit beside a good one and are just
        // left out.
        for (const QByteArray &failure : { QByteArray(R"({"usage":{}})"),
                 QByteArray(R"({"usage":[1,"two",null]})"), QByteArray(R"({"error":"boom"})") }) {
            f.runner.route("GET", u"/api/secrets/usage"_s,
                FakeResponse::json(failure, failure.contains("error") ? 500 : 200));
            QCoro::waitFor(model.load());
            QCOMPARE(model.usage().size(), 1);
            QCOMPARE(pane.table()->topLevelItem(1)->text(2), u"1 workflow"_s);
            QVERIFY2(model.state()
                         .error()
                         .value_or(ShownText())
                         .text()
                         .startsWith(u"Couldn't load: workflow usage."_s),
                failure.constData());
        }
        // One failed read, one good one and three in the loop make five, so no load asked for
        // usage twice or skipped it.
        QCOMPARE(secretsCount(f.runner, "GET", u"/api/secrets/usage"_s), 5);
    }

    // A secret the runner gave no id shows, but deleting or editing it sends nothing.
    void aSecretWithoutAnIdSendsNothing()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route(
            "GET", u"/api/secrets"_s, FakeResponse::json(R"({"secrets":[{"name":"K","scope":"shared"}]})"));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"usage":[]})"));
        SecretsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.secrets().size(), 1);
        // The refusal comes back through the model's error and not from remove() itself, which is
        // why the test waits for the text.
        model.remove(model.secrets().first());
        QTRY_COMPARE(
            model.state().error(), std::optional(u"This item has no ID, so the request wasn't sent."_s));
        ConnSecretDraft draft = ConnSecretDraft::of(model.secrets().first());
        // Gives the draft something worth sending, so that the missing id is what stops the save.
        draft.value = u"v"_s;
        QCoro::waitFor(model.save(draft));
        // Checks the method of every request and not just for DELETE or PUT: a POST would be wrong
        // too, since it would create a second secret instead of changing this one.
        for (const auto &request : f.runner.requests())
            QVERIFY2(request.method == "GET", request.method.constData());
        QCOMPARE(model.secrets().size(), 1);
    }

    // A list reply of the wrong shape fails the pane as unreadable, never "No secrets yet"; over
    // rows already shown it keeps them under the banner.
    void wrongShapeOfTheListIsAFailure_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("bare string") << QByteArray(R"("walk")");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("list as an object") << QByteArray(R"({"secrets":{}})");
        QTest::newRow("wrong items") << QByteArray(R"({"secrets":[1,"two",null]})");
        // A number can be read as an id in Runner mode, as the next test shows, but true cannot,
        // and as the only record it makes the list unreadable.
        QTest::newRow("an id of true")
            << QByteArray(R"({"secrets":[{"id":true,"name":"K","scope":"shared"}]})");
    }
    // A secret the runner sent without a name or a scope lists as "?" and as personal.
    void membersLeftOutTakeTheirDefaults()
    {
        // Runner mode reads plain values as text: id 7 becomes "7", name 5 becomes "5" and scope
        // true becomes "true". The third record has no id, so it gets a made one and still takes
        // its place in the list.
        const auto list = JSONDecoder::decode<QList<ConnSecret>>(
            *JSONValue::parse(R"([{"id":"s","scope":"shared"},{"id":7,"name":"K"},{"name":5,"scope":true}])"),
            JSONDecoder::Mode::Runner);
        QVERIFY(list);
        QCOMPARE(list->size(), 3);
        QCOMPARE(list->at(0).name.wire(), u"?"_s);
        QCOMPARE(list->at(0).scope.wire(), u"shared"_s);
        QCOMPARE(list->at(1).scope.wire(), u"personal"_s);
        QCOMPARE(list->at(1).id.wire(), u"7"_s);
        QCOMPARE(list->at(2).name.wire(), u"5"_s);
        QCOMPARE(list->at(2).scope.wire(), u"true"_s);
        QVERIFY(list->at(2).id.isMade());
        // The default scope carries over into the draft, so editing such a secret starts from
        // "personal" and not from an empty scope.
        QCOMPARE(ConnSecretDraft::of(list->at(1)).scope, u"personal"_s);
    }

    void wrongShapeOfTheListIsAFailure()
    {
        QFETCH(QByteArray, reply);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(reply));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"usage":[]})"));
        SecretsPane pane(*f.model);
        pane.resize(900, 600);
        pane.show();
        // Taken from RunnerError instead of written out, so the test checks which failure is shown
        // and does not depend on its wording.
        const QString unreadable = RunnerError::unreadable().errorDescription();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::LoadFailed);
        QCOMPARE(pane.gate()->failureText()->text(), unreadable);

        // The second half needs rows on screen first, so a good list is loaded through the pane's
        // own retry button. The bad reply is then served again, this time over three rows, and has
        // to leave them visible.
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsList));
        pane.gate()->tryAgainButton()->click();
        QTRY_COMPARE(pane.table()->topLevelItemCount(), 3);
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(reply));
        QCoro::waitFor(pane.model().load());
        QCOMPARE(pane.model().state().error(), unreadable);
        QCOMPARE(pane.table()->topLevelItemCount(), 3);
        QVERIFY(pane.table()->isVisible());
    }

    // Saves send the draft's body, reload, and give a failure's text to the editor, not the banner.
    void saveCreatesUpdatesAndReportsFailures()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsList));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"usage":[]})"));
        f.runner.route("POST", u"/api/secrets"_s, FakeResponse::json("{}", 201));
        // Only s1 has a PUT route, and it refuses with 409. Creating goes by POST to the
        // collection, so one test covers both a success and a failure.
        f.runner.route("PUT", u"/api/secrets/s1"_s, FakeResponse::json(R"({"error":"Name taken"})", 409));
        SecretsModel model(*f.model);
        QCoro::waitFor(model.load());
        // Made before the marker value enters a draft, so that the check at the end covers both
        // saves.
        Test::SecretSinks sinks;

        ConnSecretDraft draft = ConnSecretDraft::fresh();
        draft.name = u" NEW "_s;
        draft.value = u"marker-value"_s;
        // nullopt is success. The notice then shows the trimmed name: " NEW " was typed and NEW is
        // announced.
        QCOMPARE(QCoro::waitFor(model.save(draft)), std::nullopt);
        QCOMPARE(model.state().notice(), std::optional<QString>(u"Saved \u2068NEW\u2069."_s));
        // Two GETs: the first load and the reload that follows a successful save.
        QCOMPARE(secretsCount(f.runner, "GET", u"/api/secrets"_s), 2);
        const JSONValue sent
            = JSONValue::parse(secretsLast(f.runner, "POST", u"/api/secrets"_s).body).value_or(JSONValue());
        QCOMPARE(sent["value"].string(), u"marker-value"_s);

        ConnSecretDraft edit = ConnSecretDraft::of(model.secrets()[0]);
        const std::optional<QString> failed = QCoro::waitFor(model.save(edit));
        // The failure is returned to the caller, which is how it reaches the editor; the model's
        // own error stays unset, so no banner appears behind the sheet.
        QVERIFY(failed && failed->contains(u"Name taken"_s));
        QVERIFY(!model.state().error());
        // Still two, so a refused save does not reload the list.
        QCOMPARE(secretsCount(f.runner, "GET", u"/api/secrets"_s), 2);
        // The texts the user can see are handed over as well, so the marker must be missing from
        // the failure and the notice too. Any finding is printed through the message of the check
        // below.
        const QStringList leaks = sinks.leaks(
            u"marker-value"_s, { *failed, model.state().notice().value_or(ShownText()).text() });
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
    }

    // The table shows the list; an empty vault shows its empty state; Delete with nothing selected
    // asks nothing, and a selection hidden by the filter still names its secret.
    // A megabyte secret name: its cell holds a bounded start, made when the list is set, while
    // the filter still searches the whole name; the cell held the name whole and the tree laid it
    // out at every paint. So is a scope of the runner's own.
    void aLongNameIsBoundedInItsCell()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // TAIL comes after a million characters, far past the cut in the cell, so the filter can
        // find it only by searching the full name.
        const QString name = QString(1'000'000, u'K') + u"TAIL"_s;
        const QString scope = QString(1'000'000, u'p'); // a scope of the runner's own, shown as it is
        f.runner.route("GET", u"/api/secrets"_s,
            FakeResponse::json("{\"secrets\":[{\"id\":\"1\",\"name\":\"" + name.toUtf8() + "\",\"scope\":\""
                + scope.toUtf8() + "\"}]}"));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"usage":[]})"));
        SecretsPane pane(*f.model);
        pane.resize(900, 600);
        pane.show();
        QTRY_COMPARE(pane.table()->topLevelItemCount(), 1);
        const QString cell = pane.table()->topLevelItem(0)->text(0);
        // The bound differs by column: shownLimit for the name here, rowLimit for the scope below.
        QVERIFY2(cell.size() <= OutsideText::shownLimit + 1, qPrintable(QString::number(cell.size())));
        QVERIFY(cell.startsWith(u"KKK"_s));
        const QString scopeCell = pane.table()->topLevelItem(0)->text(1);
        QVERIFY2(
            scopeCell.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(scopeCell.size())));
        // A scope of the runner's own gets its capital first letter like the known ones, even when
        // it is cut.
        QVERIFY(scopeCell.startsWith(u"Ppp"_s));
        pane.model().setFilter(u"TAIL"_s);
        QCOMPARE(pane.model().shown().size(), 1);
    }

    void paneShowsTheListAndDeletesTheSelection()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsWithExpired));
        f.runner.route("GET", u"/api/secrets/usage"_s,
            FakeResponse::json(R"({"usage":[{"secretName":"DB_PASSWORD","workflowIds":["א-1","w2"]}]})"));
        SecretsPane pane(*f.model);
        pane.resize(900, 600);
        pane.show();
        QTRY_COMPARE(pane.table()->topLevelItemCount(), 4);
        QCOMPARE(pane.table()->topLevelItem(1)->text(2), u"2 workflows"_s);
        // Each id isolated: a Hebrew one does not carry the comma and the next id with it.
        QCOMPARE(pane.table()->topLevelItem(1)->toolTip(2),
            OutsideText::toolTip(
                QString(OutsideText::isolated(u"\u05d0-1") + u", "_s + OutsideText::isolated(u"w2"))));
        QCOMPARE(pane.table()->topLevelItem(0)->text(3), u"Never"_s);
        QCOMPARE(pane.table()->findItems(u"OLD_TOKEN"_s, Qt::MatchExactly).value(0)->text(3), u"Expired"_s);
        Test::saveShotBothSchemes(pane, u"secrets-pane"_s);

        pane.table()->setFocus();
        QTest::keyClick(pane.table(), Qt::Key_Delete);
        QVERIFY(!pane.openSheet());
        // Selects DB_PASSWORD and then filters it out of sight, leaving OPENAI_API_KEY as the only
        // row. The question must still name DB_PASSWORD; taking the target from the visible rows
        // would offer the wrong secret for deletion.
        pane.table()->topLevelItem(1)->setSelected(true);
        pane.filterField()->setText(u"OPENAI"_s);
        QCOMPARE(pane.table()->topLevelItemCount(), 1);
        QTest::keyClick(pane.table(), Qt::Key_Delete);
        QVERIFY(pane.openSheet());
        QCOMPARE(pane.openSheet()->windowTitle(), u"Delete \u2068DB_PASSWORD\u2069?"_s);
        // Return in the question keeps the secret, as in every other delete question.
        auto *question = qobject_cast<QMessageBox *>(pane.openSheet());
        QVERIFY(question);
        QCOMPARE(question->defaultButton(), question->button(QMessageBox::Cancel));
        pane.openSheet()->close();

        // The search isolated: a right-to-left one leaves our words and quotes in their places.
        pane.filterField()->setText(u"\u05d6zz"_s);
        QVERIFY(pane.emptyText()->isVisible());
        QCOMPARE(pane.emptyText()->text(), u"No Results for \u201c\u2068\u05d6zz\u2069\u201d"_s);
    }

    void importHandsBackTheAnswerOrTheError()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets"_s, FakeResponse::json(secretsList));
        f.runner.route("GET", u"/api/secrets/usage"_s, FakeResponse::json(R"({"usage":[]})"));
        f.runner.route(
            "POST", u"/api/secrets/import-env"_s, FakeResponse::json(R"({"imported":2,"skipped":1})"));
        SecretsModel model(*f.model);
        const JSONValue answer = QCoro::waitFor(model.importEnv(u"A=1\r\nB=2\n"_s));
        // The runner's answer comes back as it was sent, here with counts. ConnEnvImport::Outcome
        // also reads lists of names, as the sheet tests show.
        QCOMPARE(answer["imported"].intValue(), 2);
        const JSONValue sent
            = JSONValue::parse(secretsLast(f.runner, "POST", u"/api/secrets/import-env"_s).body)
                  .value_or(JSONValue());
        // The text goes out untouched: the CR LF of the first line and the bare LF of the second
        // both survive.
        QCOMPARE(sent["envContent"].string(), u"A=1\r\nB=2\n"_s);
        // The model was never loaded before the import, so the three rows prove that a successful
        // import reloads the list.
        QCOMPARE(model.secrets().size(), 3);

        f.runner.route(
            "POST", u"/api/secrets/import-env"_s, FakeResponse::json(R"({"error":"Bad line"})", 400));
        const JSONValue failed = QCoro::waitFor(model.importEnv(u"x"_s));
        // A failed import is reported twice, as an "error" member in the returned value and as the
        // model's own error. A failed save sets only the returned text.
        QVERIFY(failed["error"].string()->contains(u"Bad line"_s));
        QVERIFY(model.state().error());

        // A failing import (a 500 is also reported) keeps the file's text to itself.
        Test::SecretSinks sinks;
        f.runner.route("POST", u"/api/secrets/import-env"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        const JSONValue broken = QCoro::waitFor(model.importEnv(u"TOKEN=marker-env\n"_s));
        const QStringList leaks = sinks.leaks(u"marker-env"_s,
            { broken["error"].string().value_or(QString()),
                model.state().error().value_or(ShownText()).text() });
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
    }

    void envEntryCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("comments and blanks") << u"# A=1\n\n  \t# B=2\n\n"_s << 0;
        // Every line with an equals sign outside a comment counts, even with an empty key or
        // value: export A, the empty key, B, C and D make five.
        QTest::newRow("export, empty key, empty value, spaces, comment")
            << u"export A=1\n=x\nB=\nC = 3\nD=4 # note\n"_s << 5;
        QTest::newRow("no equals") << u"JUSTTEXT\n"_s << 0;
        // The middle line holds nothing but a carriage return and must count as blank, which
        // leaves two.
        QTest::newRow("CRLF") << u"A=1\r\n\r\nB=2\r\n"_s << 2;
    }
    void envEntryCount()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(ConnEnvImport::keyCount(text), count);
    }

    void envCaptionsOutcomesAndFiles()
    {
        QCOMPARE(ConnEnvImport::entryCaption(0), QString());
        QCOMPARE(ConnEnvImport::entryCaption(1), u"1 entry"_s);
        QCOMPARE(ConnEnvImport::entryCaption(2), u"2 entries"_s);
        const auto outcome
            = ConnEnvImport::Outcome::of(secretsJSON(R"({"skipped":["A"],"errors":["line 3"]})"));
        // The reply has no "imported" member, which reads as zero. Its "errors" list names entries
        // that failed and is separate from "error", which is about the whole import and stays
        // unset here.
        QCOMPARE(outcome.imported, 0);
        QCOMPARE(outcome.skipped, QList<Outside> { Outside(u"A"_s) });
        QVERIFY(!outcome.error);
        // An "error" that is not text gives no message to show, yet it still keeps the editor's
        // content. A null one counts as absent and lets the content go, and no answer at all keeps
        // it.
        QVERIFY(!ConnEnvImport::Outcome::of(secretsJSON(R"({"error":[1]})")).error);
        QVERIFY(!ConnEnvImport::clearsContent(secretsJSON(R"({"error":[1]})")));
        QVERIFY(ConnEnvImport::clearsContent(secretsJSON(R"({"error":null})")));
        QVERIFY(!ConnEnvImport::clearsContent(std::nullopt));

        QTemporaryDir dir;
        // QVERIFY leaves only the lambda when it fails, not the test; the failure is recorded and
        // the code after it still runs.
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // The same letter in two encodings: c3 a9 is UTF-8 for U+00E9, while a lone e9 is Latin-1
        // and not valid UTF-8, so that file is refused instead of being read with a replacement
        // character.
        write(u".env"_s, "A=\xc3\xa9\n");
        write(u"latin1.env"_s, "A=\xe9\n");
        // One byte over the limit, the smallest size that has to be refused.
        write(u"big.env"_s, QByteArray(ConnEnvImport::maxFileBytes + 1, 'a'));
        QCOMPARE(ConnEnvImport::readFile(dir.filePath(u".env"_s)), std::optional<QString>(u"A=\u00e9\n"_s));
        QVERIFY(!ConnEnvImport::readFile(dir.filePath(u"latin1.env"_s)));
        QVERIFY(!ConnEnvImport::readFile(dir.filePath(u"big.env"_s)));
        QVERIFY(!ConnEnvImport::readFile(dir.filePath(u"missing.env"_s)));
    }

    // A file of one long line opens its start, read-only, and the import sends the file as read;
    // once imported, the emptied editor takes typing again.
    void importSheetSendsALongFileWhole()
    {
        // Declared before the sheet because its callback holds both by reference; they have to
        // outlive it.
        QStringList sent;
        std::optional<JSONValue> answer = secretsJSON(R"({"imported":["A"],"skipped":[]})");
        ConnEnvImportSheet sheet([&](QString text) { return secretsReply(answer, &sent, std::move(text)); });
        sheet.show();
        QTemporaryDir dir;
        QFile big(dir.filePath(u"long.env"_s));
        QVERIFY(big.open(QIODevice::WriteOnly));
        const QByteArray content = "A=" + QByteArray(1'000'000, 'v') + "\n";
        big.write(content);
        // Closing writes out what is buffered, so the sheet reads the complete file.
        big.close();
        sheet.load(big.fileName());
        QVERIFY(sheet.editor()->isReadOnly());
        QVERIFY2(sheet.editor()->toPlainText().size() <= OutsideText::detailLimit + 1,
            qPrintable(QString::number(sheet.editor()->toPlainText().size())));
        // The caption counts entries in the file and not in the shortened text on screen.
        QCOMPARE(sheet.caption()->text(), u"1 entry"_s);
        sheet.importButton()->click();
        QTRY_VERIFY(sheet.result().has_value());
        // The sent text is the full 1,000,003 characters: "A=", a million v's and the line break.
        // Sending the editor's text instead would lose nearly all of it. The content is plain
        // ASCII, so fromLatin1 gives the same string.
        QCOMPARE(sent, QStringList { QString::fromLatin1(content) });
        QVERIFY(sheet.editor()->toPlainText().isEmpty());
        QVERIFY(!sheet.editor()->isReadOnly());
    }

    // Success empties the editor and lists the outcome; a failure keeps the text; loading a file
    // clears the outcome, an unreadable one changes nothing.
    void importSheetFlow()
    {
        QStringList sent;
        // Each name the runner lists isolated: a right-to-left one moves neither our words nor the next.
        std::optional<JSONValue> answer
            = secretsJSON(R"({"imported":["A","B"],"skipped":["\u05d0\u05d1","C"],"errors":["D"]})");
        ConnEnvImportSheet sheet([&](QString text) { return secretsReply(answer, &sent, std::move(text)); });
        sheet.show();
        QVERIFY(!sheet.importButton()->isEnabled());
        QTemporaryDir dir;
        QFile crlf(dir.filePath(u"crlf.env"_s));
        QVERIFY(crlf.open(QIODevice::WriteOnly));
        crlf.write("# c\nA=1\r\nB=2\n");
        crlf.close();
        sheet.load(crlf.fileName()); // sent as read, CR LF included
        QCOMPARE(sheet.caption()->text(), u"2 entries"_s);
        // Return and a click follow each other with no wait between them, and the list of sent
        // texts below still holds one entry, so the pair makes a single import.
        QTest::keyClick(sheet.importButton(), Qt::Key_Return);
        sheet.importButton()->click();
        QTRY_VERIFY(sheet.result().has_value());
        QCOMPARE(sent, QStringList { u"# c\nA=1\r\nB=2\n"_s });
        QVERIFY(sheet.editor()->toPlainText().isEmpty());
        QCOMPARE(sheet.outcomeText()->text(),
            u"Imported 2\nSkipped (exists or empty): \u2068\u05d0\u05d1\u2069, \u2068C\u2069\nFailed: \u2068D\u2069"_s);
        QCOMPARE(sheet.dismissButton()->text(), u"Done"_s);

        // The callback reads this variable when it is called, so changing it here changes the
        // reply to the next click.
        answer = secretsJSON(R"({"error":"Runner said no"})");
        sheet.editor()->setPlainText(u"X=1"_s);
        sheet.importButton()->click();
        QTRY_COMPARE(sheet.outcomeText()->text(), u"Runner said no"_s);
        QCOMPARE(sheet.editor()->toPlainText(), u"X=1"_s);
        // The button stays enabled after a failure so that the kept text can be sent again.
        QVERIFY(sheet.importButton()->isEnabled());

        QFile bad(dir.filePath(u"bad.env"_s));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The byte ff never occurs in UTF-8, so the file is refused. Both the text and the failed
        // outcome then have to stay as they were.
        bad.write("A=\xff\n");
        bad.close();
        sheet.load(bad.fileName());
        QCOMPARE(sheet.editor()->toPlainText(), u"X=1"_s);
        QVERIFY(sheet.result());
        QFile good(dir.filePath(u".env"_s));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write("Y=2\n");
        good.close();
        sheet.load(good.fileName());
        QCOMPARE(sheet.editor()->toPlainText(), u"Y=2\n"_s);
        QVERIFY(!sheet.result());
        // The button's label follows the outcome: Done once an import has finished well, Cancel
        // again when loading a file clears the result.
        QCOMPARE(sheet.dismissButton()->text(), u"Cancel"_s);
    }

    // A name of one long word in the outcome wraps inside the sheet, and its tooltip holds it whole.
    void importOutcomeOfALongNameFitsTheSheet()
    {
        // A run of 300 letters has no place to break, so without help the label would ask for its
        // full width and stretch the sheet.
        const QString skipped(300, u'S');
        const QString failed = u"\u05d0"_s + QString(300, u'F');
        const QByteArray reply = "{\"imported\":[\"A\"],\"skipped\":[\"" + skipped.toUtf8()
            + "\"],\"errors\":[\"" + failed.toUtf8() + "\"]}";
        std::optional<JSONValue> answer = secretsJSON(reply.constData());
        QStringList sent;
        ConnEnvImportSheet sheet([&](QString text) { return secretsReply(answer, &sent, std::move(text)); });
        sheet.show();
        sheet.editor()->setPlainText(u"A=1"_s);
        sheet.importButton()->click();
        QTRY_VERIFY(sheet.outcomeText()->isVisible());
        const QString shown = sheet.outcomeText()->text();
        QVERIFY2(
            shown.startsWith(u"Imported 1\nSkipped (exists or empty): \u2068"), qPrintable(shown.left(40)));
        // Zero-width spaces (U+200B) may stand inside the shown name as places to wrap, so they
        // are taken out before looking for the name.
        QVERIFY(QString(shown).remove(QChar(0x200B)).contains(skipped));
        const QString wide = Test::tooWide(&sheet, sheet.width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        QVERIFY2(sheet.width() <= 960, qPrintable(QString::number(sheet.width())));
        // The tooltip is HTML. Reading it back through a document compares what the user would
        // see, without its tags and escapes.
        QTextDocument tip;
        tip.setHtml(sheet.outcomeText()->toolTip());
        QVERIFY2(tip.toPlainText().contains(skipped) && tip.toPlainText().contains(failed),
            qPrintable(tip.toPlainText().left(40)));
    }

    // A name starts with an ASCII letter or underscore and may go on with dots and dashes; blanks
    // round it are ignored. valid and hint are not opposites: an empty name cannot be saved, but
    // it shows no hint, since nothing wrong has been typed yet.
    void editorNameRuleAndSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("hint");
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("digit first") << u"1KEY"_s << false << true;
        QTest::newRow("dash first") << u"-KEY"_s << false << true;
        QTest::newRow("inner space") << u"A B"_s << false << true;
        QTest::newRow("non-ASCII") << u"K\u00c9Y"_s << false << true;
        QTest::newRow("spaces only") << u"   "_s << false << true;
        QTest::newRow("underscore, dashes and dots") << u"_a-b.c"_s << true << false;
        QTest::newRow("blanks around") << u" \u00a0KEY  "_s << true << false;
    }
    void editorNameRuleAndSave()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QFETCH(bool, hint);
        QList<ConnSecretDraft> sent;
        ConnSecret listed;
        listed.id = RowId::given(u"s1"_s);
        listed.name = Outside(u"OLD"_s);
        ConnSecretEditor editor(ConnSecretDraft::of(listed),
            [&](ConnSecretDraft draft) { return secretsSaved(std::nullopt, &sent, std::move(draft)); });
        editor.show();
        QCOMPARE(editor.header()->text(), u"Edit "_s + OutsideText::isolated(u"OLD"));
        // Emptying the field by keyboard sends the edits through the same path as typing, so the
        // header, the hint and the button update as they would for a user.
        editor.nameField()->selectAll();
        QTest::keyClick(editor.nameField(), Qt::Key_Backspace);
        QTest::keyClicks(editor.nameField(), name);
        QCOMPARE(editor.nameHint()->isVisible(), hint);
        QCOMPARE(editor.saveButton()->isEnabled(), valid); // an update may keep the stored value
        QCOMPARE(editor.header()->text(), u"Edit "_s + OutsideText::isolated(name));
        // Clicking a disabled button does nothing, so the rows with a bad name expect no draft at
        // all.
        editor.saveButton()->click();
        QTRY_COMPARE(sent.size(), valid ? 1 : 0);
        if (valid) {
            QTRY_VERIFY(!editor.isVisible());
            // The editor passes the name on as typed, blanks included; the trimming happens in
            // saveBody().
            QCOMPARE(sent.first().name, name);
        }
    }

    // A stored name or description past the field's limit is shown by its start and not edited
    // into a cut: an edit elsewhere saves the stored text whole.
    void editorKeepsALongStoredTextWhole()
    {
        QList<ConnSecretDraft> sent;
        ConnSecret listed;
        listed.id = RowId::given(u"s1"_s);
        // 40,001 characters exceed the 32,767 that a QLineEdit holds by default, so a plain field
        // would silently cut the name and a save would store the cut one.
        listed.name = Outside(u"K"_s + QString(40'000, u'K'));
        listed.description = Outside(QString(1'000'000, u'd'));
        listed.scope = Outside(QString(1'000'000, u's')); // a scope of the runner's own
        ConnSecretEditor editor(ConnSecretDraft::of(listed),
            [&](ConnSecretDraft draft) { return secretsSaved(std::nullopt, &sent, std::move(draft)); });
        editor.show();
        auto *scope = editor.findChild<QComboBox *>();
        QVERIFY(scope);
        QVERIFY2(scope->currentText().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(scope->currentText().size())));
        for (QLineEdit *field : { editor.nameField(), editor.descriptionField() }) {
            QVERIFY(field->isReadOnly());
            QVERIFY2(field->text().size() < 2'000, qPrintable(QString::number(field->text().size())));
            // Tries to edit the shortened text at its end. Had the field accepted it, the save
            // below would send the shown start in place of the stored text.
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_Backspace);
        }
        editor.saveButton()->click();
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent.first().name, listed.name.wire());
        QCOMPARE(sent.first().description, listed.description->wire());
        QCOMPARE(sent.first().scope, listed.scope.wire());
    }

    void newSecretNeedsAValueAndKeepsItOnFailure()
    {
        QList<ConnSecretDraft> sent;
        ConnSecretEditor editor(ConnSecretDraft::fresh(), [&](ConnSecretDraft draft) {
            return secretsSaved(ShownText::ours(u"Name taken"_s), &sent, std::move(draft));
        });
        editor.show();
        QCOMPARE(editor.header()->text(), u"New secret"_s);
        QTest::keyClicks(editor.nameField(), u"KEY"_s);
        // A new secret has no stored value to keep, so a name alone is not enough to save it. A
        // single space is, because values are not trimmed.
        QVERIFY(!editor.saveButton()->isEnabled());
        QTest::keyClicks(editor.valueField()->field(), u" "_s);
        QVERIFY(editor.saveButton()->isEnabled());
        // Return in the value field saves, just as the button does.
        QTest::keyClick(editor.valueField()->field(), Qt::Key_Return);
        QTRY_COMPARE(editor.errorText()->text(), u"Name taken"_s);
        QVERIFY(editor.isVisible());
        // A refused save leaves the editor open with the value in it. The value cannot be read
        // back from the runner's list, so losing it would mean typing it again.
        QCOMPARE(editor.draft().value, u" "_s);
        QCOMPARE(sent.size(), 1);
        // Escape asks before the typed secret goes; Cancel keeps it.
        QTest::keyClick(&editor, Qt::Key_Escape);
        QTRY_VERIFY(editor.question());
        QCOMPARE(editor.question()->text(), u"Discard unsaved changes?"_s);
        editor.question()->reject();
        QTRY_VERIFY(!editor.question());
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.draft().value, u" "_s);
    }

    // The value's caption and field line up with the form's other labels and fields.
    void editorValueLinesUpWithTheForm()
    {
        QList<ConnSecretDraft> sent;
        ConnSecretEditor editor(ConnSecretDraft::fresh(),
            [&](ConnSecretDraft draft) { return secretsSaved(std::nullopt, &sent, std::move(draft)); });
        editor.show();
        // Positions are settled only once the window has been laid out and shown; measured
        // earlier, they could agree or differ by chance.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        Test::saveShotBothSchemes(editor, u"secret-editor"_s);
        // The widgets may have different parents, so their own x values cannot be compared.
        // Mapping to the editor puts them in one coordinate system.
        const auto leftOf = [&](QWidget *widget) { return widget->mapTo(&editor, QPoint(0, 0)).x(); };
        QLabel *nameCaption = nullptr;
        QLabel *valueCaption = nullptr;
        // The captions are found by their text. Hidden labels are passed over, since one with the
        // same text would give a position nobody sees.
        for (QLabel *label : editor.findChildren<QLabel *>()) {
            if (!label->isVisible())
                continue;
            if (label->text() == u"Name"_s)
                nameCaption = label;
            if (label->text() == u"Value"_s)
                valueCaption = label;
        }
        QVERIFY(nameCaption && valueCaption);
        QCOMPARE(leftOf(editor.valueField()->field()), leftOf(editor.nameField()));
        QCOMPARE(leftOf(valueCaption), leftOf(nameCaption));
    }

    void auditCells()
    {
        const auto entry = [](const char *text) {
            return JSONDecoder::decode<ConnAuditEntry>(secretsJSON(text), JSONDecoder::Mode::Runner);
        };
        // Every member of an entry may be missing: an empty object is a valid entry and gives a
        // dash in each of the five cells.
        QCOMPARE(ConnAuditModel::cells(*entry("{}")), QStringList(5, u"—"_s));
        const QStringList cells = ConnAuditModel::cells(
            *entry(R"({"secret_name":"K","action":"ROTATED value","workflow_id":42})"));
        QCOMPARE(cells, (QStringList { u"—"_s, u"K"_s, u"Rotated Value"_s, u"—"_s, u"42"_s }));
        // Epoch seconds and ISO text for the same moment have to give the same cell. Comparing the
        // two avoids fixing a format that depends on the time zone.
        QCOMPARE(ConnAuditModel::cells(*entry(R"({"created_at":1767225600})"))[0],
            ConnAuditModel::cells(*entry(R"({"created_at":"2026-01-01T00:00:00Z"})"))[0]);
        QVERIFY(!entry("[1]"));
        // The runner's other forms: a date that is none, an action of a number, a list for an id.
        QCOMPARE(ConnAuditModel::cells(*entry(R"({"created_at":"soon","action":5})"))[2], u"5"_s);
        QCOMPARE(ConnAuditModel::cells(*entry(R"({"created_at":"soon"})"))[0], u"—"_s);
        // A megabyte workflow id: its cell holds the id's bounded start, where it held it whole.
        const QByteArray id(1 << 20, 'w');
        const auto huge = entry(QByteArray("{\"workflow_id\":\"" + id + "\"}").constData());
        QVERIFY(huge);
        // value(4) gives an empty string if the list is too short, so the check below fails
        // cleanly instead of reading past the end.
        const QString cell = ConnAuditModel::cells(*huge).value(4);
        QVERIFY2(cell.startsWith(u"www") && cell.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(cell.size())));
    }

    // The log of all secrets or of one (its id as one path segment); odd shapes are an empty log.
    void auditLoadsByTarget()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/secrets/audit"_s,
            FakeResponse::json(R"({"auditLog":[{"action":"b"},{"action":"a"}]})"));
        // The id "a/../x" contains slashes and a parent step; encoded as a%2F..%2Fx it stays one
        // segment between "secrets" and "audit".
        f.runner.route("GET", u"/api/secrets/a%2F..%2Fx/audit"_s, FakeResponse::json(R"({"auditLog":{}})"));
        ConnAuditModel all(*f.model, ConnAuditTarget::all());
        QCOMPARE(all.title(), u"Audit log · \u2068All secrets\u2069"_s);
        QCoro::waitFor(all.load());
        QCOMPARE(all.rows().size(), 2);
        // The entries keep the runner's order, "b" before "a"; they are not sorted by action.
        QCOMPARE(all.rows()[0].action, Outside(u"b"_s));

        ConnSecret odd;
        odd.id = RowId::given(u"a/../x"_s);
        odd.name = Outside(u"ODD"_s);
        ConnAuditModel one(*f.model, ConnAuditTarget::of(odd));
        QCoro::waitFor(one.load());
        // An object where the list should be counts as an unreadable reply, so the phase is failed
        // and there are no rows, instead of a log that merely looks empty.
        QCOMPARE(one.phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        QVERIFY(one.rows().isEmpty());

        f.runner.route("GET", u"/api/secrets/audit"_s, FakeResponse::json(R"({"error":"broken"})", 500));
        QCoro::waitFor(all.load());
        // The phase and the rows are separate: a failed reload marks the log as failed but leaves
        // the two entries read before.
        QVERIFY(all.phase().isFailed());
        QCOMPARE(all.rows().size(), 2);
        // A list with no readable entry is a failure as well, and it must not replace the rows
        // with an empty log.
        f.runner.route("GET", u"/api/secrets/audit"_s, FakeResponse::json(R"({"auditLog":[1,"two",null]})"));
        QCoro::waitFor(all.load());
        QCOMPARE(all.phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        QCOMPARE(all.rows().size(), 2);
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is defined in a .cpp, and it
// has to follow the class, whose full definition the generated code uses.
PELORIN_TEST(tst_ConnSecrets)
#include "tst_ConnSecrets.moc"
