/*
 * Drives the two tabs of the developer settings pane, the API document browser and the webhook
 * log, from plain parsing up to shown widgets. Parsing and formatting rules are checked by handing
 * parsed JSON straight to the models. View tests set routes on a fake runner before building the
 * view, then use the QTRY_ macros to wait for the asynchronous reply before reading widgets. Held
 * replies let a test look at the state while a request is pending and choose the order in which
 * answers arrive. Copy tests read the application-wide clipboard, so its content carries over from
 * one step to the next.
 */
#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Panes/PaneTestResultLabel.h"
#include "Settings/Connect/ConnOpenAPIModel.h"
#include "Settings/Connect/ConnOpenAPIView.h"
#include "Settings/Connect/ConnWebhookLogModel.h"
#include "Settings/Connect/ConnWebhookLogView.h"
#include "Settings/Connect/DeveloperPane.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Labels.h"
#include "Widgets/SegmentedControl.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Settings fixture whose runner is already started and ready, for tests that need requests
// answered. Tests without it build the fixture with no runner.
struct DevTabsRunner
{
    Test::SettingsFixture f;
    DevTabsRunner()
    {
        // The start must finish before readiness is asked for. A QVERIFY here would merely leave
        // the constructor and let the test go on without a ready runner, so a failure ends the
        // process instead.
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
    }
    // Counts the requests recorded so far whose method and path match exactly; the comparison adds
    // 0 or 1 per request. Views load on their own, so a test that expects one more request takes
    // the count first and compares with that count plus one.
    int count(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const auto &request : f.runner.requests())
            n += request.method == method && request.path == path;
        return n;
    }
};

// Every case of the walk: unknown keys and upper-case methods, operations that are not objects,
// tags missing, empty or several, a numeric summary, and an order that differs from the document's.
const QByteArray devTabsSpec = R"({
  "openapi": "3.1.0",
  "info": {"title": "Runner", "version": "1.4.0"},
  "paths": {
    "/workflows": {"get": {"summary": "List workflows", "tags": ["workflows"]},
                   "post": {"summary": 42, "tags": ["workflows"]},
                   "parameters": [], "head": {}, "options": {}, "GET": {}, "x-note": {}},
    "/runs/{id}": {"get": {"summary": "One run", "tags": ["Runs", "Admin"]}},
    "/runs": {"post": {"summary": "Start a run", "tags": ["Runs"]}, "get": {"tags": ["Runs"]},
              "delete": "not an object", "patch": {"tags": []}, "put": {"tags": [{}]}},
    "/health": 7
  }
})";

// Flattens operations to plain strings so that one comparison covers content and order together,
// and a mismatch prints as readable text. An empty summary leaves the separator at the end, as in
// "Other | DELETE /runs | ".
QStringList devTabsRows(const QList<ConnOpenAPIOp> &ops)
{
    QStringList out;
    for (const ConnOpenAPIOp &op : ops)
        out.append(
            op.tag.wire() + u" | "_s + op.method + u' ' + op.path.wire() + u" | "_s + op.summary.wire());
    return out;
}

} // namespace

// Qt Test runs a slot named x_data before slot x and then calls x once per row, so the pairs must
// keep matching names. Because the class is declared in a source file, the moc output has to be
// included at the end of that file.
class tst_ConnDeveloperTabs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openAPIWalkAndOrder()
    {
        // Dereferencing the parse result without a check holds because the spec is a literal of
        // valid JSON; what varies is the shape of the document, not its syntax.
        const QList<ConnOpenAPIOp> ops = ConnOpenAPIModel::operations(*JSONValue::parse(devTabsSpec));
        // Rows sort by tag, then path, then method: "Other" before "Runs" before "workflows",
        // "/runs" before "/runs/{id}", GET before POST. The first tag decides, so ["Runs",
        // "Admin"] lands in Runs. Missing, empty or non-text tags fall to Other, which is where
        // "delete": "not an object" also ends up, still listed. The numeric summary becomes "42".
        // The path "/health": 7 gives no row, and neither do parameters, head, options, GET or
        // x-note.
        QCOMPARE(devTabsRows(ops),
            (QStringList {
                u"Other | DELETE /runs | "_s,
                u"Other | PATCH /runs | "_s,
                u"Other | PUT /runs | "_s,
                u"Runs | GET /runs | "_s,
                u"Runs | POST /runs | Start a run"_s,
                u"Runs | GET /runs/{id} | One run"_s,
                u"workflows | GET /workflows | List workflows"_s,
                u"workflows | POST /workflows | 42"_s,
            }));
        // The id is the lower-case method, a space and the path, while the shown method is upper
        // case. Index 4 is the second row of the Runs section.
        QCOMPARE(ops.at(4).id, u"post /runs"_s);
        // All of these parse as JSON but hold no usable paths object, and the answer is an empty
        // list rather than an error.
        for (const char *reply : { "[]", "null", R"({"paths":[]})", R"({"info":{}})" })
            QVERIFY(ConnOpenAPIModel::operations(*JSONValue::parse(reply)).isEmpty());
        // Code point order: upper case first, and characters beyond the basic plane last.
        QVERIFY(ConnOpenAPIModel::codePointLess(u"Z", u"a"));
        // In UTF-16 the emoji starts with the surrogate 0xD83D, which is below 0xFFFD, so
        // comparing code units would put it first. Comparing code points, 0xFFFD against 0x1F600,
        // gives the order wanted here.
        QVERIFY(ConnOpenAPIModel::codePointLess(u"\uFFFD", u"\U0001F600"));
        // A text that is a prefix of another sorts before it, so "ab" is not less than "a".
        QVERIFY(!ConnOpenAPIModel::codePointLess(u"ab", u"a"));
    }

    // U+2068 and U+2069 are directional isolates: they wrap the values taken from the document so
    // that right-to-left text in them can't reorder the rest of the line. The path count is the
    // number of keys under "paths", so the full spec gives 4 with "/health" included, although
    // that path yields no operation.
    void openAPIHeaderTexts_data()
    {
        QTest::addColumn<QByteArray>("spec");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("full") << devTabsSpec << u"Runner"_s
                              << u"OpenAPI \u20683.1.0\u2069 · v\u20681.4.0\u2069 · 4 paths documented"_s;
        // With nothing to read, the header falls back to a fixed title, "3" for the OpenAPI
        // version, "?" for the document's version and a count of 0. A document that isn't an
        // object gets the same texts.
        QTest::newRow("bare") << QByteArray("{}") << u"Runner API"_s
                              << u"OpenAPI \u20683\u2069 · v\u2068?\u2069 · 0 paths documented"_s;
        QTest::newRow("not an object") << QByteArray("[1]") << u"Runner API"_s
                                       << u"OpenAPI \u20683\u2069 · v\u2068?\u2069 · 0 paths documented"_s;
        // Numbers are shown as their text, and the count has no singular form: one path reads "1
        // paths".
        QTest::newRow("numbers") << QByteArray(
            R"({"openapi":3,"info":{"title":7,"version":2},"paths":{"/a":1}})")
                                 << u"7"_s
                                 << u"OpenAPI \u20683\u2069 · v\u20682\u2069 · 1 paths documented"_s;
    }
    void openAPIHeaderTexts()
    {
        QFETCH(QByteArray, spec);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const JSONValue value = *JSONValue::parse(spec);
        QCOMPARE(ConnOpenAPIModel::title(value), title);
        QCOMPARE(ConnOpenAPIModel::subtitle(value), subtitle);
    }

    // The query is matched against path and summary without regard to case, and the result keeps
    // the sorted order of the operations. Expected values are ids, so a row moved or lost shows up
    // at once.
    void openAPIFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty keeps all")
            << QString()
            << QStringList { u"delete /runs"_s, u"patch /runs"_s, u"put /runs"_s, u"get /runs"_s,
                   u"post /runs"_s, u"get /runs/{id}"_s, u"get /workflows"_s, u"post /workflows"_s };
        QTest::newRow("any case") << u"WORK"_s << QStringList { u"get /workflows"_s, u"post /workflows"_s };
        // "start a" occurs in no path, so the one match has to come from the summary "Start a
        // run".
        QTest::newRow("summary only") << u"start a"_s << QStringList { u"post /runs"_s };
        // Three operations are GET, yet none has "get" in its path or summary, so searching the
        // method as well would break this row.
        QTest::newRow("method not searched") << u"get"_s << QStringList {};
        QTest::newRow("tag not searched")
            << u"Runs"_s
            << QStringList { u"delete /runs"_s, u"patch /runs"_s, u"put /runs"_s, u"get /runs"_s,
                   u"post /runs"_s, u"get /runs/{id}"_s };
        // Trimming would turn this into "run", which six operations match. Kept whole it finds
        // nothing, since no path or summary has a space after "run".
        QTest::newRow("space kept") << u"run "_s << QStringList {};
        QTest::newRow("inner space") << u"one r"_s << QStringList { u"get /runs/{id}"_s };
    }
    void openAPIFilter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const auto ops
            = ConnOpenAPIModel::filtered(ConnOpenAPIModel::operations(*JSONValue::parse(devTabsSpec)), query);
        QStringList got;
        for (const ConnOpenAPIOp &op : ops)
            got.append(op.id);
        QCOMPARE(got, ids);
    }

    // The output has to be the same for the same document whatever its key order, so the input
    // deliberately lists "/b" before "/a" and "z" before "m".
    void openAPIJSONIsIndentedSortedAndEscaped()
    {
        const QString text = QString::fromUtf8(
            ConnOpenAPIModel::json(*JSONValue::parse(R"({"paths":{"/b":1,"/a":{"z":1,"m":"x/y"}}})")));
        // Slashes are written as \/ in keys as well as in values, so the path "/a" appears in the
        // text as "\/a" between its quotes.
        QVERIFY2(text.contains(u"\"\\/a\""_s), qPrintable(text));
        QVERIFY(text.contains(u"x\\/y"_s));
        QVERIFY(text.indexOf(u"\\/a"_s) < text.indexOf(u"\\/b"_s));
        QVERIFY(text.indexOf(u"\"m\""_s) < text.indexOf(u"\"z\""_s));
        QVERIFY(text.contains(u"\n    "_s)); // one member per line, indented
        QCOMPARE(ConnOpenAPIModel::json(JSONValue(true)), QByteArray("true")); // a fragment is fine
        // Infinity has no JSON form. The result is then empty bytes, never a text that isn't JSON.
        QVERIFY(ConnOpenAPIModel::json(JSONValue::number(qInf())).isEmpty());
    }

    // A document of the runner's own whose title, path, summary and tag are a megabyte each: the
    // header and the rows show their bounded starts, made once, and the page keeps its width; Copy
    // URL still gives the whole path.
    void openAPILongTextsShowTheirStart()
    {
        // The same megabyte serves as title, path, summary and tag, so a place that forgets to
        // shorten its text shows up in one of the checks below.
        const QByteArray big(1'000'000, 'x');
        DevTabsRunner r;
        r.f.runner.route("GET", u"/api/developer/openapi"_s,
            FakeResponse::json("{\"info\":{\"title\":\"" + big + "\"},\"paths\":{\"/" + big
                + "\":{\"get\":{\"summary\":\"" + big + "\",\"tags\":[\"" + big + "\"]}}}}"));
        ConnOpenAPIView view(*r.f.model);
        view.resize(900, 600);
        view.show();
        // One section header and one operation: row 0 is the tag, row 1 the GET.
        QTRY_COMPARE(view.model().rowCount(), 2);
        // Both roles are read on both rows because the tag in the header comes from the document
        // just as the path and summary do.
        for (const int role : { int(Qt::DisplayRole), int(ConnOpenAPIModel::SummaryRole) })
            for (const int row : { 0, 1 }) {
                const QString text = view.model().index(row).data(role).toString();
                QVERIFY2(text.size() <= OutsideText::rowLimit + 1,
                    qPrintable(u"row %1 role %2: %3"_s.arg(row).arg(role).arg(text.size())));
            }
        QVERIFY2(view.titleLabel()->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(view.titleLabel()->text().size())));
        // The helper returns an empty string when no text is wider than the view; otherwise its
        // result serves as the failure message.
        const QString wide = Test::widestText(&view, view.width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // Row 1 is the operation. The address has to be built from the full path and not from the
        // shortened display text, hence the comparison with all million characters.
        view.copyURL(1);
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(u'/' + QString::fromLatin1(big)));
    }

    void openAPIViewListsFiltersAndCopies()
    {
        DevTabsRunner r;
        r.f.runner.route("GET", u"/api/developer/openapi"_s, FakeResponse::json(devTabsSpec));
        ConnOpenAPIView view(*r.f.model);
        view.resize(900, 600);
        view.show();
        // The title appears once the document has loaded, so waiting for it lets the following
        // checks read the view without waiting again.
        QTRY_COMPARE(view.titleLabel()->text(), u"Runner"_s);
        QCOMPARE(view.subtitleLabel()->text(),
            u"OpenAPI \u20683.1.0\u2069 · v\u20681.4.0\u2069 · 4 paths documented"_s);
        // Three sections, each header above its rows.
        QCOMPARE(view.model().rowCount(), 3 + 8);
        QCOMPARE(view.model().index(0).data().toString(), u"Other"_s);
        QVERIFY(view.model().index(0).data(ConnOpenAPIModel::IsSectionRole).toBool());
        QCOMPARE(view.model().index(4).data().toString(), u"Runs"_s);
        QCOMPARE(view.model().index(8).data().toString(), u"workflows"_s);
        QVERIFY(view.list()->isVisible());
        Test::saveShotBothSchemes(view, u"developer-api-reference"_s);

        // The query begins with a Hebrew letter, so the message has to keep it inside directional
        // isolates for the closing quotation mark to stay in place.
        view.filterField()->setText(u"\u05d0 nothing like it"_s);
        QCOMPARE(view.model().rowCount(), 0);
        QVERIFY(view.noResults()->isVisible());
        QVERIFY(!view.list()->isVisible());
        QCOMPARE(view.noResultsTitle()->text(), u"No Results for “\u2068\u05d0 nothing like it\u2069”"_s);
        view.filterField()->setText(u"{id}"_s);
        // The one match brings its section header along: Runs and GET /runs/{id}. Sections without
        // a match lose their header too.
        QCOMPARE(view.model().rowCount(), 2);
        view.filterField()->clear();
        QCOMPARE(view.model().rowCount(), 11);
        QVERIFY(view.list()->isVisible());

        // The address is the runner's own endpoint, then "/api", then the path as the document
        // writes it, with the braces not percent-encoded. The port is read from the supervisor
        // because it isn't fixed.
        view.copyURL(7); // GET /runs/{id}
        QCOMPARE(QGuiApplication::clipboard()->text(),
            u"http://127.0.0.1:%1/api/runs/{id}"_s.arg(r.f.model->supervisor().endpoint().port()));
        view.copyURL(4); // a header copies nothing
        // The clipboard still holds the address from the copy before, which shows that the header
        // row left it alone rather than clearing it.
        QCOMPARE(QGuiApplication::clipboard()->text(),
            u"http://127.0.0.1:%1/api/runs/{id}"_s.arg(r.f.model->supervisor().endpoint().port()));
        view.copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), ConnOpenAPIModel::json(view.model().spec()));

        // Save… offers the file name and JSON only; cancelling writes nothing.
        QStringList offered;
        QString name;
        // Queued before the click because the dialog runs its own event loop inside it: the timer
        // fires there, reads the dialog and rejects it, and only then does click() return. If no
        // file dialog is open, both variables stay empty and the checks below fail.
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                offered = dialog->nameFilters();
                name = dialog->selectedFiles().value(0);
                dialog->reject();
            }
        });
        view.saveButton()->click();
        QCOMPARE(offered, QStringList { u"JSON (*.json)"_s });
        QVERIFY2(name.endsWith(u"/pelorin-runner-openapi.json"_s), qPrintable(name));
        QVERIFY(!QFile::exists(name));
        // Cancelling is not a failure, so no error may be left on the page.
        QCOMPARE(view.model().state().error(), std::nullopt);

        // A reload replaces the document; the filter stays.
        r.f.runner.route(
            "GET", u"/api/developer/openapi"_s, FakeResponse::json(R"({"paths":{"/runs":{"get":{}}}})"));
        // The filter is set before the reload so that the checks after it can tell a kept query
        // from a cleared one.
        view.filterField()->setText(u"run"_s);
        // Waiting on the load itself means the model is already up to date on the next line. The
        // new document has no info, so the title falls back, and its single GET /runs gives a
        // header and one row.
        QCoro::waitFor(view.model().load());
        QCOMPARE(view.titleLabel()->text(), u"Runner API"_s);
        QCOMPARE(view.model().query(), u"run"_s);
        QCOMPARE(view.model().rowCount(), 2);
    }

    // An address needs an http or https scheme and a host. Blanks around it are forgiven, blanks
    // inside it are not.
    void webhookAddressRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("valid");
        QTest::newRow("spaces and tabs around") << u" \thttps://hooks.example.com/in \t"_s << true;
        QTest::newRow("http to loopback") << u"http://127.0.0.1:9000/x"_s << true;
        QTest::newRow("no scheme") << u"example.com/hooks/pelorin"_s << false;
        QTest::newRow("other scheme") << u"ftp://example.com/x"_s << false;
        // This has a valid scheme and the path "/x" but an empty host, so checking the scheme
        // alone would accept it.
        QTest::newRow("no host") << u"https:///x"_s << false;
        QTest::newRow("scheme only") << u"https://"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("space inside") << u"https://exa mple.com"_s << false;
    }
    void webhookAddressRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, valid);
        QCOMPARE(ConnWebhookLogModel::urlValid(url), valid);
    }

    // Statuses 200, 201 and 204 count as success and show the latency, in milliseconds for 250 and
    // in seconds for 1500. A failure shows the status alone: 500 with a latency of 3 reads "HTTP
    // 500". An object without a status is read as 0 and fails.
    void webhookTestResults_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("fast") << QByteArray(R"({"status":200,"latency":250})") << true
                              << u"HTTP 200 in 250ms"_s;
        QTest::newRow("slow") << QByteArray(R"({"status":200,"latency":1500})") << true
                              << u"HTTP 200 in 1.5s"_s;
        QTest::newRow("no latency") << QByteArray(R"({"status":204})") << true << u"HTTP 204 in —"_s;
        QTest::newRow("server error")
            << QByteArray(R"({"status":500,"latency":3})") << false << u"HTTP 500"_s;
        QTest::newRow("empty") << QByteArray("{}") << false << u"HTTP 0"_s;
        // A reply of the wrong shape is said, never read as a status of 0.
        QTest::newRow("not an object")
            << QByteArray("[200]") << false << RunnerError::unreadable().errorDescription().text();
        // The runner's other forms: a status as text is that status, one that isn't a number is 0.
        QTest::newRow("status as text")
            << QByteArray(R"({"status":"201","latency":"3"})") << true << u"HTTP 201 in 3ms"_s;
        QTest::newRow("text status") << QByteArray(R"({"status":"ok"})") << false << u"HTTP 0"_s;
    }
    void webhookTestResults()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        // The flag chooses which kind of result is expected, so a right text under the wrong kind
        // doesn't pass.
        QCOMPARE(ConnWebhookLogModel::testResult(*JSONValue::parse(reply)),
            ok ? PaneTestResult::ok(ShownText::ours(text)) : PaneTestResult::failed(ShownText::ours(text)));
    }

    // A string is shown bare, without its quotes, and null becomes a dash. An object is indented
    // by two spaces with its keys sorted, " : " between key and value and slashes escaped.
    void webhookPretty_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << QByteArray(R"("abc")") << u"abc"_s;
        QTest::newRow("null") << QByteArray("null") << u"—"_s;
        QTest::newRow("bool") << QByteArray("true") << u"true"_s;
        QTest::newRow("number") << QByteArray("42") << u"42"_s;
        QTest::newRow("object") << QByteArray(R"({"b":"a/b","a":1})")
                                << u"{\n  \"a\" : 1,\n  \"b\" : \"a\\/b\"\n}"_s;
    }
    void webhookPretty()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(ConnWebhookLogModel::pretty(*JSONValue::parse(value)).wire(), text);
        // Looking up a key in a value that has none gives a value shown like null, so a record
        // without a payload needs no special case. This doesn't depend on the data row.
        QCOMPARE(ConnWebhookLogModel::pretty(JSONValue()["missing"]).wire(), u"—"_s);
    }

    // Feeds replies to the model directly, so no runner is needed. The second argument of apply is
    // the number of the load that the reply answers; with 0 the reply is taken as current here.
    void webhookCells()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnWebhookLogModel model(*f.model);
        model.apply(*JSONValue::parse(R"({"events":[
            {},
            {"direction":"inbound","response_status":204,"latency_ms":1500,"endpoint":"/hooks/x",
             "created_at":"2026-12-15T18:04:05Z","method":"PUT"},
            {"direction":"outbound","response_status":302},
            {"response_status":null}]})"),
            0);
        // Builds a new index on each call, so it stays usable after the second apply has replaced
        // the rows.
        auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
            return model.index(row, column).data(role);
        };
        using M = ConnWebhookLogModel;
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(cell(0, M::When).toString(), u"—"_s);
        QCOMPARE(cell(0, M::Endpoint).toString(), u"—"_s);
        // A missing status reads "error" in red, and so does the explicit null in row 3.
        QCOMPARE(cell(0, M::Status).toString(), u"error"_s);
        QCOMPARE(cell(0, M::Status, M::ToneRole).toInt(), int(M::Tone::Red));
        QCOMPARE(cell(0, M::Latency).toString(), u"—"_s);
        // Without a direction the outgoing arrow is drawn, but the tooltip stays empty, as there
        // is no text from the record to show.
        QCOMPARE(cell(0, M::Direction, M::SymbolRole).toString(), u"arrow.up.right"_s);
        QCOMPARE(cell(0, M::Direction, Qt::ToolTipRole).toString(), QString());
        // Only the year is checked, since the rest of the text can depend on locale and time zone;
        // a time in mid-December stays in 2026 in every zone.
        QVERIFY(cell(1, M::When).toString().contains(u"2026"_s));
        QCOMPARE(cell(1, M::Direction, M::SymbolRole).toString(), u"arrow.down.left"_s);
        QCOMPARE(cell(1, M::Direction, Qt::ToolTipRole).toString(), OutsideText::toolTip(u"inbound"_s));
        QCOMPARE(cell(1, M::Status).toString(), u"204"_s);
        QCOMPARE(cell(1, M::Status, M::ToneRole).toInt(), int(M::Tone::Green));
        QCOMPARE(cell(1, M::Latency).toString(), u"1.5s"_s);
        // A redirect such as 302 counts as a failure: the webhook wasn't answered with success.
        QCOMPARE(cell(2, M::Status, M::ToneRole).toInt(), int(M::Tone::Red));
        QCOMPARE(cell(2, M::Direction, Qt::ToolTipRole).toString(), OutsideText::toolTip(u"outbound"_s));
        QCOMPARE(cell(3, M::Status).toString(), u"error"_s);
        QCOMPARE(M::requestLine(model.events().at(1)), u"\u2068PUT\u2069 \u2068/hooks/x\u2069"_s);
        // A missing method is shown as POST. A missing endpoint leaves its isolates empty here,
        // while the table cell shows a dash.
        QCOMPARE(M::requestLine(model.events().at(0)), u"\u2068POST\u2069 \u2068\u2069"_s);
        // A reply without its list is unreadable and changes nothing: never an empty log.
        for (const char *reply : { "[]", R"({"events":{}})", "null", R"({"events":[1,"two",null]})" }) {
            // The refusal is reported by the return value, and the four earlier rows must survive.
            // A list holding no object at all, [1,"two",null], is refused like a missing list.
            QVERIFY2(!model.apply(*JSONValue::parse(reply), 0), reply);
            QCOMPARE(model.rowCount(), 4);
        }
        // The runner's other forms: a status of no number is an error, a date that isn't one none,
        // a number endpoint its text, a status as text that status.
        QVERIFY(model.apply(*JSONValue::parse(R"({"events":[
            {"response_status":"abc","created_at":"soon","endpoint":5},{"response_status":"204"}]})"),
            0));
        // An accepted reply replaces the rows instead of adding to them: four become two.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(cell(0, M::Status).toString(), u"error"_s);
        QCOMPARE(cell(0, M::When).toString(), u"—"_s);
        QCOMPARE(cell(0, M::Endpoint).toString(), u"5"_s);
        QCOMPARE(cell(1, M::Status).toString(), u"204"_s);
        QCOMPARE(cell(1, M::Status, M::ToneRole).toInt(), int(M::Tone::Green));
    }

    // A 300-character endpoint, payload and response: neither its cell nor the selected record's detail
    // widens the tab past the 600 of the smallest settings window.
    void webhookLongEndpointKeepsTheTabInsideTheWindow()
    {
        // An unbroken run of letters offers no place to wrap, which makes it the hardest text to
        // keep inside the width.
        const QByteArray m(300, 'm');
        DevTabsRunner r;
        r.f.runner.route("GET", u"/api/developer/webhook-log"_s,
            FakeResponse::json("{\"events\":[{\"method\":\"POST\",\"endpoint\":\"/" + m + "\",\"payload\":\""
                + m + "\",\"response_body\":{\"" + m + "\":1}}]}"));
        ConnWebhookLogView view(*r.f.model);
        view.resize(600, 700);
        view.show();
        QTRY_COMPARE(view.model().rowCount(), 1);
        view.table()->selectRow(0);
        // The detail is laid out after the selection, so the width is measured once the request
        // line is visible.
        QTRY_VERIFY(view.requestLine()->isVisible());
        // Makes sure the long endpoint really is in the label; an empty label would fit any width.
        QVERIFY(view.requestLine()->text().contains(u"mmmm"_s));
        const QString wide = Test::tooWide(&view, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // Short of room the table scrolls sideways, and the endpoint keeps the width it paints in
    // rather than going down to a sliver of an ellipsis.
    void webhookEndpointKeepsItsWidthWhenTheTableScrolls()
    {
        DevTabsRunner r;
        r.f.runner.route("GET", u"/api/developer/webhook-log"_s,
            FakeResponse::json(
                "{\"events\":[{\"endpoint\":\"https:\\/\\/hooks.example.org/deliveries/incoming\"}]}"));
        ConnWebhookLogView view(*r.f.model);
        view.resize(600, 700);
        view.show();
        QTRY_COMPARE(view.model().rowCount(), 1);
        QTableView *table = view.table();
        const QModelIndex endpoint = table->model()->index(0, ConnWebhookLogModel::Endpoint);
        QStyleOptionViewItem option;
        // Takes the font and other style settings from the table, so the size hint measures the
        // text as the table paints it.
        option.initFrom(table);
        const int wanted = table->itemDelegateForIndex(endpoint)->sizeHint(option, endpoint).width();
        // A scroll range above 0 shows that the columns really are wider than the viewport. In a
        // table with room to spare the width check would say nothing.
        QTRY_VERIFY(table->horizontalScrollBar()->maximum() > 0);
        QVERIFY2(table->columnWidth(ConnWebhookLogModel::Endpoint) >= wanted,
            qPrintable(QString::number(table->columnWidth(ConnWebhookLogModel::Endpoint))));
    }

    // A megabyte payload on one line and a response of thousands of lines show their start in the
    // detail; Copy gives each whole, as it came.
    void webhookDetailShowsALongPayloadsStartAndCopiesItWhole()
    {
        // One line of 4 + 1,048,576 characters, so a limit on lines alone wouldn't shorten it.
        const QString payload = u"sig="_s + QString(1 << 20, u'p');
        QList<JSONValue::Member> keys;
        // Zero-padded to five digits, key00000 to key29999, so sorting by text gives the numeric
        // order too.
        for (int i = 0; i < 30'000; ++i)
            keys.append({ u"key%1"_s.arg(i, 5, 10, QChar(u'0')), JSONValue(i) });
        const JSONValue response = JSONValue::object(std::move(keys));
        DevTabsRunner r;
        r.f.runner.route("GET", u"/api/developer/webhook-log"_s,
            FakeResponse::json(*JSONValue::object(
                { { u"events"_s,
                    JSONValue::array({ JSONValue::object({ { u"endpoint"_s, u"/a"_s },
                        { u"payload"_s, payload }, { u"response_body"_s, response } }) }) } })
                                    .serialize()));
        ConnWebhookLogView view(*r.f.model);
        view.resize(1000, 700);
        view.show();
        QTRY_COMPARE(view.model().rowCount(), 1);
        view.table()->selectRow(0);
        QTRY_VERIFY(view.payloadText()->isVisible());
        // Pairs each label with the text that Copy must give: the payload as received, and the
        // response as the complete indented, sorted document, which takes 30,000 lines for its
        // members alone.
        const std::pair<QLabel *, QString> details[] = { { view.payloadText(), payload },
            { view.responseText(),
                QString::fromUtf8(*response.serialize(
                    JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document)) } };
        for (const auto &[label, whole] : details) {
            const QString shown = label->text();
            // Both limits are checked on both labels: the payload is long in characters, the
            // response in lines. The ellipsis at the end tells the reader that the text was cut.
            QVERIFY2(shown.size() <= 2 * OutsideText::detailLimit, qPrintable(QString::number(shown.size())));
            QVERIFY2(shown.count(u'\n') < OutsideText::detailLines,
                qPrintable(QString::number(shown.count(u'\n'))));
            QVERIFY(shown.endsWith(u'\u2026'));
            // Cleared for each label so that what is read afterwards can only come from this key
            // press.
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            // Sizes are compared first because they give a short failure message. The full
            // comparison then uses QVERIFY, which keeps the long texts out of the output.
            QCOMPARE(QGuiApplication::clipboard()->text().size(), whole.size());
            QVERIFY(QGuiApplication::clipboard()->text() == whole);
        }
    }

    // The log is answered at once while the test request is held, so the page can be examined
    // between the click and the answer.
    void webhookSendDisablesThenReloads()
    {
        DevTabsRunner r;
        r.f.runner.route("GET", u"/api/developer/webhook-log"_s, FakeResponse::json(R"({"events":[]})"));
        r.f.runner.route("POST", u"/api/developer/test-webhook"_s, FakeResponse::held());
        ConnWebhookLogView view(*r.f.model);
        view.resize(1000, 700);
        view.show();
        QTRY_COMPARE(view.model().state().phase().kind, LoadState::Kind::Loaded);
        QVERIFY(view.emptyView()->isVisible());
        // Both buttons start disabled for different reasons: there is no event to clear, and the
        // address field is empty.
        QVERIFY(!view.clearButton()->isEnabled());
        QVERIFY(!view.sendButton()->isEnabled());
        view.urlField()->setText(u"example.com/hooks"_s);
        QVERIFY(!view.sendButton()->isEnabled());
        view.urlField()->setText(u"  https://hooks.example.com/in\t"_s);
        QVERIFY(view.sendButton()->isEnabled());
        // The blanks are deliberate: the request body below shows the address trimmed but the
        // secret sent exactly as typed.
        view.secretField()->setText(u" s3cr3t "_s);
        // The view has already loaded the log, so the reload after sending is measured against
        // this count.
        const int loads = r.count("GET", u"/api/developer/webhook-log"_s);
        view.sendButton()->click();
        // Released requests stay in this count, so the three sends of this test reach 1, 2 and 3,
        // and release takes 0, 1 and 2.
        QTRY_COMPARE(r.f.runner.heldCount(), 1);
        QVERIFY(!view.sendButton()->isEnabled()); // testing
        QCOMPARE(view.resultLabel()->result(), std::optional(PaneTestResult::testing()));
        QCOMPARE(r.f.runner.heldRequest(0).body,
            QByteArray("{\"url\":\"https://hooks.example.com/in\",\"secret\":\" s3cr3t \"}"));
        r.f.runner.release(0, FakeResponse::json(R"({"status":200,"latency":250})"));
        QTRY_COMPARE(view.resultLabel()->result(),
            std::optional(PaneTestResult::ok(ShownText::ours(u"HTTP 200 in 250ms"_s))));
        // The reload follows the answer to the test request, so that the new delivery can appear
        // in the log without a manual refresh.
        QTRY_COMPARE(r.count("GET", u"/api/developer/webhook-log"_s), loads + 1);
        QVERIFY(view.sendButton()->isEnabled());

        // Without a secret the body holds only the address; a failed request shows its message,
        // never the secret the runner echoed, and the log still reloads.
        view.secretField()->clear();
        view.sendButton()->click();
        QTRY_COMPARE(r.f.runner.heldCount(), 2);
        QCOMPARE(r.f.runner.heldRequest(1).body, QByteArray("{\"url\":\"https://hooks.example.com/in\"}"));
        r.f.runner.release(1, FakeResponse::json(R"({"error":"boom"})", 500));
        QTRY_COMPARE(view.resultLabel()->result()->kind, PaneTestResult::Kind::Failed);
        QVERIFY2(view.resultLabel()->result()->text.text().contains(u"boom"_s),
            qPrintable(view.resultLabel()->result()->text));
        QTRY_COMPARE(r.count("GET", u"/api/developer/webhook-log"_s), loads + 2);

        // The runner's message is shown to the user, and a runner may repeat the key in it, so the
        // secret has to be removed from the text before it is displayed.
        view.secretField()->setText(u"s3cr3t"_s);
        view.sendButton()->click();
        QTRY_COMPARE(r.f.runner.heldCount(), 3);
        r.f.runner.release(2, FakeResponse::json(R"({"error":"bad key s3cr3t"})", 400));
        QTRY_COMPARE(view.resultLabel()->result()->kind, PaneTestResult::Kind::Failed);
        QVERIFY(!view.resultLabel()->result()->text.text().contains(u"s3cr3t"_s));
    }

    // Walks one view through filter, late answer, reload and unreadable answer in sequence. Every
    // log request is held, and each step relies on the rows and direction left by the step before.
    void webhookFilterClearsSelectionAndNewestWins()
    {
        DevTabsRunner r;
        r.f.runner.route("GET", u"/api/developer/webhook-log"_s, FakeResponse::held());
        ConnWebhookLogView view(*r.f.model);
        view.resize(1000, 700);
        view.show();
        QTRY_COMPARE(r.f.runner.heldCount(), 1);
        QVERIFY(r.f.runner.heldRequest(0).query.isEmpty()); // "all" sends no query item
        r.f.runner.release(0, FakeResponse::json(R"({"events":[
            {"endpoint":"/a","payload":{"b":1,"a":"x/y"},"response_body":"fine"},{"endpoint":"/b"}]})"));
        QTRY_COMPARE(view.model().rowCount(), 2);
        QVERIFY(view.table()->isVisible());
        // Gives the text of the detail area when it shows a plain label, and an empty string when
        // it shows a record. Empty therefore means that the placeholder has been replaced.
        auto detailText = [&] {
            auto *label = qobject_cast<QLabel *>(view.detailShown());
            return label ? label->text() : QString();
        };
        QCOMPARE(detailText(), u"Select an event"_s);
        view.table()->selectRow(0);
        QCOMPARE(view.model().selected(), std::optional(0));
        // The record has no method, so the line shows the default, POST.
        QCOMPARE(view.requestLine()->text(), u"\u2068POST\u2069 \u2068/a\u2069"_s);
        QCOMPARE(view.payloadText()->text(), u"{\n  \"a\" : \"x\\/y\",\n  \"b\" : 1\n}"_s);
        QCOMPARE(view.responseText()->text(), u"fine"_s);
        QCOMPARE(detailText(), QString());

        // A new filter clears the selection at once and asks with the filter.
        view.directionPicker()->setCurrentIndex(1);
        // Changing the index in code doesn't stand for a user's click, so the signal is emitted by
        // hand to start the filter.
        Q_EMIT view.directionPicker()->activated(1);
        QCOMPARE(view.model().selected(), std::nullopt);
        // The selection is held in the model and in the table, and both must be cleared; otherwise
        // a highlighted row would have no detail.
        QVERIFY(view.table()->selectionModel()->selectedRows().isEmpty());
        QTRY_COMPARE(r.f.runner.heldCount(), 2);
        QCOMPARE(r.f.runner.heldRequest(1).queryValue(u"direction"_s), u"inbound"_s);
        // The previous records stay until the answer; a later filter's answer wins over it.
        QCOMPARE(view.model().rowCount(), 2);
        view.model().setDirection(u"outbound"_s);
        QTRY_COMPARE(r.f.runner.heldCount(), 3);
        r.f.runner.release(2, FakeResponse::json(R"({"events":[{"endpoint":"/out"}]})"));
        QTRY_COMPARE(view.model().rowCount(), 1);
        view.table()->selectRow(0);
        // The inbound filter's answer comes late: it is not the newest and changes nothing.
        view.model().apply(*JSONValue::parse(R"({"events":[{"endpoint":"/in"},{"endpoint":"/in2"}]})"), 2);
        // The direct apply above carries load number 2, and the outbound load is number 3, so it
        // is dropped at once without any waiting. The held request itself is then released to send
        // the same late answer by the real route.
        r.f.runner.release(1, FakeResponse::json(R"({"events":[{"endpoint":"/in"},{"endpoint":"/in2"}]})"));
        QCOMPARE(view.model().rowCount(), 1);
        QCOMPARE(view.model().events().first().endpoint, Outside(u"/out"_s));
        // A dropped answer must leave the user's selection alone as well as the rows.
        QCOMPARE(view.model().selected(), std::optional(0));

        // A reload clears the selection.
        view.refreshButton()->click();
        QTRY_COMPARE(r.f.runner.heldCount(), 4);
        r.f.runner.release(3, FakeResponse::json(R"({"events":[{"endpoint":"/out"}]})"));
        // The reloaded log again has one row, so the row count can't show that the reload has
        // landed; the selection can.
        QTRY_COMPARE(view.model().selected(), std::nullopt);
        QVERIFY(view.table()->selectionModel()->selectedRows().isEmpty());

        // A direction whose log doesn't read keeps the events under the direction they are for.
        view.model().setDirection(u"all"_s);
        QTRY_COMPARE(r.f.runner.heldCount(), 5);
        r.f.runner.release(4, FakeResponse::json(R"({"events":{}})"));
        QTRY_COMPARE(view.model().state().error(), RunnerError::unreadable().errorDescription().text());
        // The direction goes back from "all" to "outbound", the last one whose log was read, so
        // the filter shown matches the events still listed.
        QTRY_COMPARE(view.model().direction(), u"outbound"_s);
        // Outbound is the third segment. It was set through the model and not the picker, so this
        // also shows that the picker follows the model.
        QCOMPARE(view.directionPicker()->currentIndex(), 2);
        QCOMPARE(view.model().rowCount(), 1);
    }

    // The log may be emptied only once the runner has confirmed it. The delete route fails at
    // first and is replaced later, so the same view goes through cancel, failure and success.
    void webhookClearEmptiesOnlyOnSuccess()
    {
        DevTabsRunner r;
        r.f.runner.route("GET", u"/api/developer/webhook-log"_s,
            FakeResponse::json(R"({"events":[{"endpoint":"/a","direction":"inbound","response_status":200,
                "latency_ms":12,"created_at":1765821845}]})"));
        r.f.runner.route(
            "DELETE", u"/api/developer/webhook-log"_s, FakeResponse::json(R"({"error":"busy"})", 500));
        ConnWebhookLogView view(*r.f.model);
        view.resize(1000, 700);
        view.show();
        QTRY_COMPARE(view.model().rowCount(), 1);
        view.table()->selectRow(0);
        Test::saveShotBothSchemes(view, u"developer-webhooks"_s);

        // Opens the confirmation and presses the button with the given text. The click returns
        // while the box is still open, so it can be found as a child of the view. A failed check
        // in here leaves just the lambda, not the test.
        auto confirm = [&](const QString &button) {
            view.clearButton()->click();
            auto *box = view.findChild<QMessageBox *>();
            QVERIFY(box);
            QCOMPARE(box->text(), u"Clear the webhook log?"_s);
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == button)
                    b->click();
            }
        };
        confirm(u"Cancel"_s);
        // Gives a request started by the dialog the chance to go out, so that the count of 0 means
        // something.
        QCoreApplication::processEvents();
        QCOMPARE(r.count("DELETE", u"/api/developer/webhook-log"_s), 0);

        confirm(u"Clear"_s);
        QTRY_VERIFY(view.model().state().error());
        // After the refusal the event and its selection are still there, because the runner still
        // has the log.
        QCOMPARE(view.model().rowCount(), 1);
        QCOMPARE(view.model().selected(), std::optional(0));

        // Routing the same method and path again replaces the failing answer.
        r.f.runner.route("DELETE", u"/api/developer/webhook-log"_s, FakeResponse::json("{}"));
        confirm(u"Clear"_s);
        QTRY_COMPARE(view.model().rowCount(), 0);
        QCOMPARE(view.model().selected(), std::nullopt);
        QCOMPARE(view.model().state().notice(), std::optional(u"Webhook log cleared."_s));
        QVERIFY(view.emptyView()->isVisible());
        QVERIFY(!view.clearButton()->isEnabled());
    }

    // The pane chooses its tab from the stored setting when it is built, so the key has to be
    // written before each pane is constructed. The inner block destroys the first pane before the
    // setting changes.
    void paneBuildsBothTabs()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        f.defaults->set(DeveloperPane::tabKey, u"API Reference"_s);
        {
            DeveloperPane pane(*f.model);
            QVERIFY(qobject_cast<ConnOpenAPIView *>(pane.tabView()));
        }
        f.defaults->set(DeveloperPane::tabKey, u"Webhooks"_s);
        DeveloperPane pane(*f.model);
        QVERIFY(qobject_cast<ConnWebhookLogView *>(pane.tabView()));
    }
};

PELORIN_TEST(tst_ConnDeveloperTabs)
#include "tst_ConnDeveloperTabs.moc"
