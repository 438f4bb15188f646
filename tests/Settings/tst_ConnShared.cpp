// The connect widgets: raw GETs of runner bytes, the password-checked request, masked field text,
// the show-once sheet, the status pill and numbered rows.
#include "Runner/RunnerAuth.h"
#include "Settings/Connect/ConnHTTP.h"
#include "Settings/Connect/ConnMask.h"
#include "Settings/Connect/ConnReveal.h"
#include "Settings/Connect/ConnRevealSheet.h"
#include "Settings/Connect/ConnStatusPill.h"
#include "SettingsFixture.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// Starts with tok-1 in the token box, the value the Bearer header is checked against below. A test
// can set the box to nullopt afterwards to send requests without a session.
struct ConnHarness
{
    SettingsFixture f;

    ConnHarness() { f.model->auth().tokenBox()->setValue(u"tok-1"_s); }
    RunnerClient client() { return f.model->auth().client(f.supervisor().endpoint()); }
    // Blocks until the coroutine has finished, so a test reads the reply as a plain value. Paths
    // are given without the /api prefix that the routes carry: /x here reaches the route /api/x.
    std::expected<QByteArray, RunnerError> raw(const QString &path, QMap<QString, QString> query = {})
    {
        return QCoro::waitFor(ConnHTTP::raw(*f.model, UrlPath(path), std::move(query)));
    }
};

// Takes the error by value so the coroutine frame owns it; a reference parameter could dangle once
// the caller's argument is gone.
QCoro::Task<std::expected<JSONValue, RunnerError>> connFailWith(RunnerError error)
{
    co_return std::unexpected(std::move(error));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name, which then runs once per row. Tests that talk to the fake runner
// build their own ConnHarness, so routes and recorded requests don't carry over from row to row.
class tst_ConnShared : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawSendsSortedQueryAndTheToken()
    {
        ConnHarness h;
        // The length 4 is needed because the second byte is NUL; without it QByteArray would stop
        // there and hold just "a". The 0xFF byte is not valid UTF-8, so a detour through QString
        // would change the body.
        h.f.runner.route(
            "GET", u"/api/analytics/logs/export"_s, FakeResponse::text(QByteArray("a\x00\xffz", 4), 200));
        auto body = h.raw(u"/analytics/logs/export"_s, { { u"to"_s, u"2"_s }, { u"from"_s, u"1 &x"_s } });
        QVERIFY(body);
        QCOMPARE(*body, QByteArray("a\x00\xffz", 4));
        const FakeRequest sent = h.f.runner.lastRequest();
        // The pairs were passed as to, from, but QMap orders them by key, so from comes first. In
        // the value "1 &x" the blank becomes %20 and the ampersand %26; left bare, the ampersand
        // would start a new parameter.
        QCOMPARE(sent.rawQuery, QByteArray("from=1%20%26x&to=2"));
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer tok-1"));

        body = h.raw(u"/analytics/logs/export"_s);
        QVERIFY(body);
        // An empty map must leave the query out altogether, which is checked through hasQuery
        // because an empty rawQuery could also mean a lone question mark.
        QVERIFY(!h.f.runner.lastRequest().hasQuery);

        // Without a session the request still goes, without Authorization.
        h.f.model->auth().tokenBox()->setValue(std::nullopt);
        QVERIFY(h.raw(u"/analytics/logs/export"_s));
        QVERIFY(!h.f.runner.lastRequest().hasHeader("authorization"));
    }

    void rawMapsFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unauthorized");
        QTest::addColumn<QString>("message");
        QTest::newRow("error text") << 404 << QByteArray(R"({"error":"no logs"})") << false << u"no logs"_s;
        QTest::newRow("numeric error") << 400 << QByteArray(R"({"error":12})") << false << u"12"_s;
        // The body is not JSON, so its text is dropped and the message falls back to the standard
        // phrase for status 500.
        QTest::newRow("plain text body") << 500 << QByteArray("boom") << false << u"Internal Server Error"_s;
        // A 401 becomes the unauthorized error whatever its body says. The message column stays
        // empty because the test does not compare it for this row.
        QTest::newRow("401 with an error text") << 401 << QByteArray(R"({"error":"x"})") << true << QString();
    }
    void rawMapsFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unauthorized);
        QFETCH(QString, message);
        ConnHarness h;
        h.f.runner.route("GET", u"/api/x"_s, FakeResponse::json(body, status));
        const auto reply = h.raw(u"/x"_s);
        QVERIFY(!reply);
        QCOMPARE(reply.error().isUnauthorized(), unauthorized);
        if (!unauthorized) {
            QCOMPARE(reply.error().status(), status);
            QCOMPARE(reply.error().message(), message);
        }
    }

    // An empty body counts as success, both for a 204 and for a 200 without content. The fallback
    // "x" makes a failed request differ from the expected empty bytes, so an error can't pass as
    // an empty answer.
    void rawEmptyAnswersAreEmptyBytes()
    {
        ConnHarness h;
        h.f.runner.route("GET", u"/api/a"_s, FakeResponse::empty(204));
        h.f.runner.route("GET", u"/api/b"_s, FakeResponse::text(QByteArray(), 200));
        QCOMPARE(h.raw(u"/a"_s).value_or("x"), QByteArray());
        QCOMPARE(h.raw(u"/b"_s).value_or("x"), QByteArray());
    }

    // A 401 can mean a wrong password or an ended session, so passwordChecked asks /auth/validate
    // which one it is. If the session is still valid, the password was wrong and the caller's text
    // comes back with status 401; otherwise the error stays unauthorized. Other failures are
    // settled without that extra request, which the last column counts.
    void passwordCheckedTellsAWrongPasswordFromAnEndedSession_data()
    {
        QTest::addColumn<int>("opStatus"); // 0: unauthorized, -1: unreachable
        QTest::addColumn<QByteArray>("validate"); // empty: the check fails with 500
        QTest::addColumn<int>("status"); // 0: unauthorized, -1: unreachable
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("validateCalls");
        const QString wrong = u"That password is incorrect."_s;
        // A 403 already means a wrong password here, so the server's "bad" is replaced by the
        // caller's text and no validate request is sent.
        QTest::newRow("403 -> caller's text") << 403 << QByteArray() << 403 << wrong << 0;
        QTest::newRow("400 unchanged") << 400 << QByteArray() << 400 << u"bad"_s << 0;
        QTest::newRow("unreachable unchanged") << -1 << QByteArray() << -1 << QString() << 0;
        QTest::newRow("401, valid true") << 0 << QByteArray(R"({"valid":true})") << 401 << wrong << 1;
        // The flag is read leniently: the string "YES" counts as true, and the number 0 two rows
        // below counts as false.
        QTest::newRow("401, valid YES") << 0 << QByteArray(R"({"valid":"YES"})") << 401 << wrong << 1;
        QTest::newRow("401, valid false") << 0 << QByteArray(R"({"valid":false})") << 0 << QString() << 1;
        QTest::newRow("401, valid 0") << 0 << QByteArray(R"({"valid":0})") << 0 << QString() << 1;
        QTest::newRow("401, no valid") << 0 << QByteArray(R"({})") << 0 << QString() << 1;
        // When the check itself fails, nothing shows that the session is alive, so the first
        // unauthorized error stands.
        QTest::newRow("401, check fails") << 0 << QByteArray() << 0 << QString() << 1;
    }
    void passwordCheckedTellsAWrongPasswordFromAnEndedSession()
    {
        QFETCH(int, opStatus);
        QFETCH(QByteArray, validate);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, validateCalls);
        ConnHarness h;
        h.f.runner.route("GET", u"/api/auth/validate"_s,
            validate.isEmpty() ? FakeResponse::json("{}", 500) : FakeResponse::json(validate));
        // 0 and -1 can't clash with a real HTTP status, so one int column selects among three
        // kinds of error.
        const RunnerError thrown = opStatus == 0 ? RunnerError::unauthorized()
            : opStatus < 0                       ? RunnerError::unreachable(u"down"_s)
                                                 : RunnerError::server(opStatus, u"bad"_s);
        // The operation ignores its client and sends nothing, so a validate request can only come
        // from passwordChecked. The lambda returns a task from a separate function instead of
        // being a coroutine itself, whose captures would live in the lambda object and not in the
        // coroutine frame.
        ConnHTTP::Operation op = [thrown](RunnerClient) { return connFailWith(thrown); };
        const auto result
            = QCoro::waitFor(ConnHTTP::passwordChecked(h.client(), u"That password is incorrect."_s, op));
        QVERIFY(!result);
        if (status == 0)
            QVERIFY(result.error().isUnauthorized());
        else if (status < 0)
            QCOMPARE(result.error(), thrown);
        else {
            QCOMPARE(result.error().status(), status);
            QCOMPARE(result.error().message(), message);
            // An error rewritten with the caller's text must not keep a server code, so either no
            // detail or a detail without a code passes. The 400 row is left out because that error
            // is handed on unchanged.
            if (status != 400)
                QVERIFY(!result.error().detail() || !result.error().detail()->code);
        }
        int calls = 0;
        for (const auto &request : h.f.runner.requests())
            calls += request.path == u"/api/auth/validate"_s;
        QCOMPARE(calls, validateCalls);
    }

    void maskTextTable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        // The inner quotes belong to the JSON, so these rows parse to strings, while true and 8080
        // further down parse to a boolean and a number.
        QTest::newRow("long sentinel") << QByteArray(R"("__ZKCZFYB_JYPJJA__")") << QString();
        QTest::newRow("short sentinel") << QByteArray(R"("__masked__")") << QString();
        // The sentinel has to match exactly. Another case or a leading blank makes it ordinary
        // text, shown as it is and not trimmed.
        QTest::newRow("sentinel in capitals") << QByteArray(R"("__MASKED__")") << u"__MASKED__"_s;
        QTest::newRow("sentinel after a blank") << QByteArray(R"(" __masked__")") << u" __masked__"_s;
        QTest::newRow("true") << QByteArray("true") << u"true"_s;
        QTest::newRow("8080") << QByteArray("8080") << u"8080"_s;
        // A whole number loses its fraction, so 3.0 reads "3", while 2.5 keeps it.
        QTest::newRow("3.0") << QByteArray("3.0") << u"3"_s;
        QTest::newRow("2.5") << QByteArray("2.5") << u"2.5"_s;
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("empty array") << QByteArray("[]") << QString();
        QTest::newRow("empty object") << QByteArray("{}") << QString();
    }
    void maskTextTable()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(ConnMask::text(JSONValue::parse(json).value()), text);
    }

    void revealTextsAndRows()
    {
        ConnReveal token { .title = u"T"_s, .values = { Outside(u"tok"_s) }, .fileName = u"t.txt"_s };
        QCOMPARE(token.copyText(), u"tok"_s);
        // The file ends with a newline and the copied text does not: "tok" against "tok\n". With
        // no values the copy is empty, but the file still holds that one newline.
        QCOMPARE(token.fileBytes(), QByteArray("tok\n"));
        ConnReveal none;
        QCOMPARE(none.copyText(), QString());
        QCOMPARE(none.fileBytes(), QByteArray("\n"));
        // Each reveal gets an id of its own, so two with equal content still count as different.
        QVERIFY(ConnReveal().id != none.id);

        const auto rows = ConnRow::rows({ JSONValue(u"a"_s), JSONValue(u"b"_s), JSONValue(u"c"_s) });
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rows.at(i).id, i);
        QCOMPARE(rows.at(2).json.string(), u"c"_s);
        QVERIFY(ConnRow::rows({}).isEmpty());
    }

    void revealSheetCopiesSavesAndClosesOnlyThroughDone()
    {
        QList<Outside> codes;
        QStringList lines;
        for (int i = 1; i <= 10; ++i) {
            codes.append(Outside(u"code-%1"_s.arg(i)));
            lines.append(u"code-%1"_s.arg(i));
        }
        int doneCalls = 0;
        ConnRevealSheet sheet({ .title = u"Backup codes"_s,
                                  .message = ShownText::ours(u"Keep them."_s),
                                  .values = codes,
                                  .fileName = u"codes.txt"_s },
            [&] { ++doneCalls; });
        QByteArray saved;
        QString savedName;
        // The three results of a save: a path means written, an empty optional means cancelled,
        // and an unexpected string carries the reason for a failure. The saver captures this by
        // reference, so assigning a new value decides the next click.
        std::expected<std::optional<QString>, QString> outcome = std::optional(u"/tmp/codes.txt"_s);
        sheet.setSaver([&](QWidget *, const QByteArray &bytes, const QString &name) {
            saved = bytes;
            savedName = name;
            return outcome;
        });
        sheet.show();
        // Two columns, filled row by row.
        QCOMPARE(sheet.valueLabels().size(), 10);
        // With two columns, label 1 sits to the right of label 0 and label 2 starts the next row.
        // The positions are meaningful only once show() has run the layout.
        QVERIFY(sheet.valueLabels().at(1)->x() > sheet.valueLabels().at(0)->x());
        QVERIFY(sheet.valueLabels().at(2)->y() > sheet.valueLabels().at(0)->y());

        sheet.copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(u'\n'));
        QCOMPARE(sheet.copyButton()->text(), u"Copied"_s);
        sheet.saveButton()->click();
        QCOMPARE(saved, (lines.join(u'\n') + u'\n').toUtf8());
        QCOMPARE(savedName, u"codes.txt"_s);
        QVERIFY(sheet.isVisible());
        // isVisible() is false for any child of a hidden window, so the checks on this label count
        // only while the sheet itself is shown.
        QVERIFY(!sheet.saveErrorLabel()->isVisible());

        // A failed write says so and keeps the codes on screen; cancelling keeps the word; a
        // write that works clears it.
        outcome = std::unexpected(u"No space left on device"_s);
        sheet.saveButton()->click();
        QVERIFY(sheet.isVisible());
        QVERIFY(sheet.saveErrorLabel()->isVisible());
        QCOMPARE(sheet.saveErrorLabel()->text(), u"Couldn't save the file: No space left on device"_s);
        // In the error colour, in either scheme.
        const bool dark = Theme::isDark();
        // Reads the palette anew on each call, so it also sees the colour after the scheme has
        // changed. The theme belongs to the whole process, which is why the first scheme is
        // applied again afterwards.
        const auto drawnIn = [&] {
            const QLabel *label = sheet.saveErrorLabel();
            return label->palette().color(label->foregroundRole());
        };
        QCOMPARE(drawnIn(), Theme::color(NamedColor::Red));
        Theme::apply(!dark);
        QCOMPARE(drawnIn(), Theme::color(NamedColor::Red));
        Theme::apply(dark);
        // Neither copying nor saving, whether it worked or failed, may count as being done.
        QCOMPARE(doneCalls, 0);
        outcome = std::optional<QString>();
        sheet.saveButton()->click();
        QVERIFY(sheet.saveErrorLabel()->isVisible());
        outcome = std::optional(u"/tmp/codes.txt"_s);
        sheet.saveButton()->click();
        QVERIFY(!sheet.saveErrorLabel()->isVisible());

        // This sheet lives on the stack and outlasts both keys, so each key press runs the
        // callback again and the count goes from 1 to 2.
        QTest::keyClick(&sheet, Qt::Key_Return);
        QCOMPARE(doneCalls, 1);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(doneCalls, 2);
    }

    // A presented sheet closes, and says so once, however the user ends it.
    void presentedRevealSheetClosesOnDoneReturnAndEscape_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Done") << u"done"_s;
        QTest::newRow("Return") << u"return"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("closed by its presenter") << u"close"_s;
    }

    void presentedRevealSheetClosesOnDoneReturnAndEscape()
    {
        QFETCH(QString, how);
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int doneCalls = 0;
        // The sheet is destroyed after it closes, and QPointer turns null at that moment where a
        // plain pointer would dangle.
        QPointer<ConnRevealSheet> sheet = ConnRevealSheet::present(&window,
            { .title = u"New API token"_s,
                .message = ShownText::ours(u"Copy it now."_s),
                .values = { Outside(u"tok"_s) } },
            [&] { ++doneCalls; });
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // Three ways use the sheet's own button and keys, the fourth is a plain close() from
        // outside. All of them must end in a single callback.
        if (how == u"done")
            sheet->doneButton()->click();
        else if (how == u"return")
            QTest::keyClick(sheet, Qt::Key_Return);
        else if (how == u"escape")
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            sheet->close();
        // Runs the event loop until the sheet is gone or the wait times out. The count is read
        // after that, so a second callback made while closing would show.
        QTRY_VERIFY(!sheet);
        QCOMPARE(doneCalls, 1);
    }

    void statusPillWordsAndSymbols()
    {
        ConnStatusPill off;
        QCOMPARE(off.text(), u"Not connected"_s);
        QCOMPARE(off.symbol(), u"circle.dashed"_s);
        off.setOn(true);
        QCOMPARE(off.text(), u"Connected"_s);
        QCOMPARE(off.symbol(), u"checkmark.circle.fill"_s);
        // The words for on and off can be replaced; once switched off, this pill reads "Off" and
        // not the default "Not connected".
        ConnStatusPill enabled(true, u"Enabled"_s, u"Off"_s);
        QCOMPARE(enabled.text(), u"Enabled"_s);
        enabled.setOn(false);
        QCOMPARE(enabled.text(), u"Off"_s);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated .moc has to be included
// here, after the class.
PELORIN_TEST(tst_ConnShared)
#include "tst_ConnShared.moc"
