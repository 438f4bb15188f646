/*
 * Covers the editor of a webapp: its text helpers, its validation rules, the JSON it sends and its
 * saving. An editor built with std::nullopt adds a webapp; one built with a stored project edits
 * it and needs populate first, to copy that project into the form. Tests change the form through
 * edit, and validationIssue, body and boardBody are then worked out from the form as it stands.
 * save sends the project and, where the board settings differ from the stored ones, a second
 * request for those; it reports success through a callback and closeRequested.
 */
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;
using Test::json;
using Form = BetaWebappForm;

namespace {

// A form that passes every rule.
void valid(Form &f)
{
    // A fresh form fails on exactly these two fields. The rows below fill them first and then
    // break one other thing, so the reported issue can come only from that.
    f.name = u"Shop"_s;
    f.url = u"https://shop.example.com"_s;
}

// The extra fields are pasted in before the closing brace, so a non-empty value must begin with a
// comma. The id holds a slash, which has to appear as w%2F1 in request paths.
BetaProject stored(const QByteArray &extra = {})
{
    return Test::decoded<BetaProject>(
        json(R"({"id":"w/1","name":"Shop","url":"https:\/\/shop.example.com")" + extra + "}"));
}

} // namespace

class tst_BetaWebappEditorModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linesSplitTrimAndKeepOrder()
    {
        using BetaWebappEditing::lines;
        // Line feed, CR LF, U+2028 and U+0085 all end a line. Each line is trimmed and blank ones
        // are dropped, but the second "Buy" stays: repeats are kept, in order.
        QCOMPARE(lines(u"  Buy \t\n\n\tSell\r\nBuy\u2028x\u0085 y "_s),
            (QStringList { u"Buy"_s, u"Sell"_s, u"Buy"_s, u"x"_s, u"y"_s }));
        QVERIFY(lines(u" \n\t\n"_s).isEmpty());
        QCOMPARE(BetaWebappEditing::wholeNumber(u"-12"_s), -12);
        // The whole text must be a number: blanks are not trimmed, a lone minus is refused, and
        // the twenty nines don't fit into 64 bits and are refused rather than cut.
        for (const QString &bad : { u"1.5"_s, u"#12"_s, u" 12"_s, u"-"_s, u"99999999999999999999"_s })
            QVERIFY2(!BetaWebappEditing::wholeNumber(bad), qPrintable(bad));
    }

    // Each row changes a new form and names the first rule it then breaks; an empty text means
    // that the form passes.
    void rulesInOrder_data()
    {
        QTest::addColumn<std::function<void(Form &)>>("change");
        QTest::addColumn<QString>("issue");
        using F = std::function<void(Form &)>;
        // Both the name and the URL are missing, and only the name is reported, since its rule
        // comes first.
        QTest::newRow("fresh") << F([](Form &) {}) << u"Name is required."_s;
        QTest::newRow("spaces") << F([](Form &f) { f.name = u"  "_s; }) << u"Name is required."_s;
        QTest::newRow("no host") << F([](Form &f) { f.name = u"a"_s; }) << u"Enter the webapp's full URL."_s;
        QTest::newRow("bare host") << F([](Form &f) { valid(f), f.url = u"shop.example.com"_s; })
                                   << u"Enter the webapp's full URL."_s;
        QTest::newRow("ftp") << F([](Form &f) { valid(f), f.url = u"ftp://shop"_s; })
                             << u"Enter the webapp's full URL."_s;
        QTest::newRow("bare name passes")
            << F([](Form &f) { valid(f), f.url = u"http://intranet"_s; }) << QString();
        // SSO details go together: an email without a password fails, while the next row, with
        // neither, passes.
        QTest::newRow("sso half") << F([](Form &f) {
            valid(f), f.authType = BetaAuthType::Sso, f.providerEmail = u"a@b"_s;
        }) << u"SSO needs both an email and a password."_s;
        QTest::newRow("sso none") << F([](Form &f) { valid(f), f.authType = BetaAuthType::Sso; })
                                  << QString();
        // The email is missing too, but the URL is checked before it. The next row gives a full
        // URL and so gets as far as the email rule.
        QTest::newRow("test url") << F([](Form &f) {
            valid(f), f.authType = BetaAuthType::TestMode, f.testLoginUrl = u"/test-login"_s;
        }) << u"The test login URL isn't valid."_s;
        QTest::newRow("test email") << F([](Form &f) {
            valid(f), f.authType = BetaAuthType::TestMode, f.testLoginUrl = u"https://shop/test-login"_s;
        }) << u"Test-mode login needs an email."_s;
        QTest::newRow("storage new") << F([](Form &f) { valid(f), f.authType = BetaAuthType::StorageState; })
                                     << QString();
        // The same form as the row before, plus changeLogin: a login that is to be replaced must
        // have a file, while without that flag none is asked for.
        QTest::newRow("storage replacing")
            << F([](Form &f) { valid(f), f.authType = BetaAuthType::StorageState, f.changeLogin = true; })
            << u"Choose a storage state file."_s;
        // Both fields hold a broken pattern and the include field is reported. Its first line is
        // valid, so the message names the second one, trimmed from "  [  " to "[".
        QTest::newRow("include first")
            << F([](Form &f) { valid(f), f.include = u"^/app/\n  [  \n"_s, f.exclude = u"("_s; })
            << u"“\u2068[\u2069” isn't a valid regular expression."_s;
        QTest::newRow("exclude") << F([](Form &f) { valid(f), f.exclude = u"\n(\n"_s; })
                                 << u"“\u2068(\u2069” isn't a valid regular expression."_s;
        // The blank lines between the entries don't count: 201 lines hold 101 scenarios, one over
        // the limit. The row after it has exactly 100 and passes.
        QTest::newRow("101 scenarios")
            << F([](Form &f) { valid(f), f.scenarios = QStringList(101, u"x"_s).join(u"\n\n"_s); })
            << u"At most 100 scenarios."_s;
        QTest::newRow("100 scenarios")
            << F([](Form &f) { valid(f), f.scenarios = QStringList(100, u"x"_s).join(u'\n'); }) << QString();
        QTest::newRow("cron off") << F([](Form &f) { valid(f), f.cron = u"* *"_s; }) << QString();
        // Four fields where cron needs five. In the row above the schedule is off, and there even
        // "* *" passes unchecked.
        QTest::newRow("cron on") << F([](Form &f) {
            valid(f), f.cron = u"0 9 * *"_s, f.scheduleEnabled = true;
        }) << u"The schedule isn't a valid cron expression."_s;
        // Asking to clear the webhook doesn't switch off the check of the typed address.
        QTest::newRow("slack http") << F([](Form &f) {
            valid(f), f.slack = u"http://hooks.example.com/x"_s, f.clearSlack = true;
        }) << u"The Slack webhook must be an https URL."_s;
        // Slashes at the ends are tolerated, but a full URL, as in the next row, is not.
        QTest::newRow("repo slashes")
            << F([](Form &f) { valid(f), f.githubRepo = u"/owner/repo/"_s; }) << QString();
        QTest::newRow("repo url") << F([](Form &f) { valid(f), f.githubRepo = u"https://github.com/o/r"_s; })
                                  << u"Repository must look like owner/repo."_s;
        QTest::newRow("board") << F([](Form &f) { valid(f), f.ghProjectNumber = u"#3"_s; })
                               << u"The GitHub project number must be a number."_s;
        QTest::newRow("variables") << F([](Form &f) {
            valid(f), f.envVars = { EnvVarRow { {}, u"1A"_s, u"v"_s } };
        }) << u"missing"_s; // the kit's message, whatever it says
    }
    void rulesInOrder()
    {
        QFETCH(std::function<void(Form &)>, change);
        QFETCH(QString, issue);
        Test::BetaTestingFixture f;
        // The callback can be empty because this test never saves.
        BetaWebappEditorModel editor(*f.model, std::nullopt, {});
        editor.edit(change);
        const std::optional<QString> got = editor.validationIssue();
        // "missing" is a marker from the last row, not a message: any non-empty issue will do
        // there.
        if (issue == u"missing")
            QVERIFY(got && !got->isEmpty());
        else
            QCOMPARE(got.value_or(QString()), issue);
    }

    void savedLoginIsSentOnlyWhileReplaced()
    {
        Test::BetaTestingFixture f;
        // The stored project has a credentialKey and so already has a login, which the form leaves
        // alone until changeLogin is set.
        BetaWebappEditorModel editor(
            *f.model, stored(R"(,"credentialKey":"k","authType":"storage_state")"), {});
        editor.populate();
        QCOMPARE(editor.form().authType, BetaAuthType::StorageState);
        // The file path is empty and a password is typed, yet neither causes an issue nor puts an
        // authType into the body.
        editor.edit([](Form &form) { form.storageStatePath.clear(), form.password = u"x"_s; });
        QVERIFY(!editor.validationIssue()); // hidden fields are not checked
        QVERIFY(!editor.body().contains(u"authType"));
        // Nothing but the flag changes, and the missing file is now reported: the login fields
        // count again.
        editor.edit([](Form &form) { form.changeLogin = true; });
        QCOMPARE(editor.validationIssue(), u"Choose a storage state file."_s);
    }

    void bodiesPerMethod()
    {
        Test::BetaTestingFixture f;
        BetaWebappEditorModel editor(*f.model, std::nullopt, {});
        // The edits in this test add up, so each later body also holds what the earlier steps set.
        editor.edit([](Form &form) {
            valid(form);
            form.name = u"  Shop\t"_s;
            form.username = u"u"_s;
            form.scenarios = u"  Buy  \n\nSell"_s;
            form.cron = u" 0 9 * * 1 "_s;
        });
        JSONValue body = editor.body();
        QCOMPARE(body["name"], JSONValue(u"Shop"_s));
        QCOMPARE(body["authType"], JSONValue(u"password"_s));
        // A user name without a password is half a login, so neither field is sent, though the
        // method still is.
        QVERIFY(!body.contains(u"username") && !body.contains(u"password"));
        QCOMPARE(body["testScenarios"], JSONValue::strings({ u"Buy"_s, u"Sell"_s }));
        // The cron text is filled in but the schedule is off, so it is left out. For a new webapp
        // the empty webhook and repository are left out too.
        QVERIFY(!body.contains(u"scheduleCron") && !body.contains(u"slackWebhook")
            && !body.contains(u"githubRepo"));
        QCOMPARE(body["envVars"], json("{}"));

        editor.edit([](Form &form) {
            form.authType = BetaAuthType::Sso;
            form.providerPassword = u"p"_s;
            form.scheduleEnabled = true;
            form.slack = u"https://hooks.example.com/x"_s;
            form.clearSlack = true;
        });
        body = editor.body();
        QCOMPARE(body["authType"], JSONValue(u"password"_s)); // no account e-mail: no login
        QCOMPARE(body["providerPassword"], JSONValue(u"p"_s));
        // The provider fields are sent without an account email, with providerEmail included; only
        // the hint is omitted.
        QVERIFY(
            body.contains(u"provider") && body.contains(u"providerEmail") && !body.contains(u"providerHint"));
        QCOMPARE(body["scheduleCron"], JSONValue(u"0 9 * * 1"_s));
        // Clearing wins over the address typed in the same edit: an empty string is sent, which
        // differs from leaving the field out.
        QCOMPARE(body["slackWebhook"], JSONValue(QString()));

        editor.edit([](Form &form) { form.authType = BetaAuthType::Descope, form.sessionToken = u"s"_s; });
        body = editor.body();
        QCOMPARE(body["authType"], JSONValue(u"descope"_s));
        QCOMPARE(body["descopeSessionToken"], JSONValue(u"s"_s));
        // Only the session token was typed, so the body has no field for the refresh token rather
        // than an empty one.
        QVERIFY(!body.contains(u"descopeRefreshToken"));
    }

    void populateFillsOnceAndTheBoardIsComparedWithTheStoredOne()
    {
        Test::BetaTestingFixture f;
        BetaWebappEditorModel editor(*f.model,
            stored(R"(,"githubRepo":"o/r","githubProjectOwner":"acme","githubProjectNumber":7,)"
                   R"("includePatterns":["^/a","^/b"],"envVars":{"B":"2","A":"1"})"),
            {});
        editor.populate();
        QCOMPARE(editor.title(), u"Edit \u2068Shop\u2069"_s);
        // A stored list becomes one pattern per line, the reverse of how the fields are split for
        // sending.
        QCOMPARE(editor.form().include, u"^/a\n^/b"_s);
        QCOMPARE(editor.form().cron, u"0 9 * * 1-5"_s); // none stored: kept
        QCOMPARE(editor.form().ghProjectNumber, u"7"_s);
        QCOMPARE(editor.form().envVars.size(), 2);
        editor.edit([](Form &form) { form.name = u"Typed"_s, form.githubRepo.clear(); });
        // The second call must not overwrite "Typed" with the stored name; populate fills the form
        // only once.
        editor.populate();
        QCOMPARE(editor.form().name, u"Typed"_s);
        // The title follows the stored project, so it doesn't change while the name is being
        // typed.
        QCOMPARE(editor.title(), u"Edit \u2068Shop\u2069"_s);
        QCOMPARE(editor.body()["githubRepo"], JSONValue(QString())); // emptied: removed
        // The form's board still equals the stored owner "acme" and number 7, so there is no board
        // body and nothing to send.
        QVERIFY(!editor.boardBody());
        editor.edit([](Form &form) { form.ghProjectNumber = u"8"_s; });
        // Only the number changed, from 7 to 8, but the owner is sent along with it.
        QCOMPARE(editor.boardBody()->operator[]("githubProjectOwner"), JSONValue(u"acme"_s));
        // The number is back at the stored 7, so the blanked owner is the only difference. Blanks
        // count as no owner, which is sent as null.
        editor.edit([](Form &form) { form.ghProjectNumber = u"7"_s, form.ghProjectOwner = u"   "_s; });
        QVERIFY(editor.boardBody()->operator[]("githubProjectOwner").isNull());
    }

    void saveCreatesThenEditsWithItsBoard()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        // Starts with a text no reply gives, so a callback with an empty id can be told from a
        // callback that never ran.
        QString saved = u"unset"_s;
        int closes = 0;
        BetaWebappEditorModel add(*f.model, std::nullopt, [&](const QString &id) { saved = id; });
        connect(&add, &BetaWebappEditorModel::closeRequested, [&] { ++closes; });
        add.edit(valid);
        f.actions.insert(u"POST /api/beta-testing/projects"_s, FakeResponse::json(R"({"ok":true})"));
        QCoro::waitFor(add.save());
        QCOMPARE(saved, QString()); // no id in the reply
        QCOMPARE(closes, 1);
        QVERIFY(!add.isSaving());

        BetaWebappEditorModel edit(
            *f.model, stored(R"(,"githubProjectNumber":7)"), [&](const QString &id) { saved = id; });
        edit.populate();
        edit.edit([](Form &form) { form.ghProjectNumber = u"8"_s; });
        // Drops the requests made while adding, so the counts below belong to the edit alone.
        f.runner.clearRequests();
        QCoro::waitFor(edit.save());
        // The callback gets the plain id, while the request paths below carry it encoded.
        QCOMPARE(saved, u"w/1"_s);
        QCOMPARE(f.count("PUT", "/api/beta-testing/projects/w%2F1"), 1);
        // The board has its own request, sent because 8 differs from the stored 7.
        QCOMPARE(f.count("PUT", "/api/beta-testing/projects/w%2F1/github-project-config"), 1);
    }

    void failedSavesKeepTheSheetOpen()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        bool called = false;
        BetaWebappEditorModel edit(*f.model, stored(), [&](const QString &) { called = true; });
        edit.populate();
        // The stored project has no owner, so this makes the board differ and its request
        // necessary.
        edit.edit([](Form &form) { form.ghProjectOwner = u"acme"_s; });
        // Only the board request is refused; the project itself is accepted. The save as a whole
        // must still count as failed and not call back.
        f.actions.insert(u"PUT /api/beta-testing/projects/w%2F1/github-project-config"_s,
            FakeResponse::json(R"({"error":"Board not found"})", 404));
        QCoro::waitFor(edit.save());
        QCOMPARE(edit.error(), u"Board not found"_s);
        QVERIFY(!called && !edit.isSaving());
        // Retry saves again; the board still refuses.
        edit.retry();
        // retry clears the old error at once and saves in the background, so the new error further
        // down has to be waited for.
        QVERIFY(!edit.error());
        QTRY_COMPARE(edit.error(), u"Board not found"_s);
        // One request from the first save and one from the retry.
        QCOMPARE(f.count("PUT", "/api/beta-testing/projects/w%2F1/github-project-config"), 2);

        // With the runner closed there is no reply to take a message from, so the editor shows its
        // fixed text and keeps what was typed.
        f.runner.close();
        QCoro::waitFor(edit.save());
        QCOMPARE(edit.error(), BetaTesting::unreachableText);
        QCOMPARE(edit.form().ghProjectOwner, u"acme"_s);
    }
};

PELORIN_TEST(tst_BetaWebappEditorModel)
#include "tst_BetaWebappEditorModel.moc"
