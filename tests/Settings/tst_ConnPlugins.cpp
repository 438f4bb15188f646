// The Plugins pane and the plugin configuration sheet against the fake runner: the rows drawn
// from the runner's objects, the two lists' load, a skill's workflow export, and the
// configuration's load, check and save.
#include "PageWidths.h"
#include "Panes/PaneList.h"
#include "Settings/Connect/ConnPluginConfigModel.h"
#include "Settings/Connect/ConnPluginConfigSheet.h"
#include "Settings/Connect/PluginsModel.h"
#include "Settings/Connect/PluginsPane.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Labels.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// Each test that needs an app builds its own harness, so routes and recorded requests start
// afresh. It is declared before the models and panes made from app(), so locals among them are
// destroyed first, while the fixture still exists.
struct PluginsHarness
{
    std::unique_ptr<SettingsFixture> f = std::make_unique<SettingsFixture>();

    // Signed in at once; a view test leaves that to SettingsFixture::makeReady().
    explicit PluginsHarness(bool signIn = true)
    {
        // Token and state are set directly, which lets a model test load at once without starting
        // the supervisor. With false the harness stays signed out until the test starts the
        // supervisor and calls makeReady().
        if (!signIn)
            return;
        f->model->auth().tokenBox()->setValue(u"tok"_s);
        f->model->auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
    }
    AppModel &app() { return *f->model; }
    // Requests in the order they are recorded. The path is compared as it was sent, still
    // percent-encoded, so a caller passes "a%2Fb" and not "a/b". No match gives an empty list;
    // callers read it with value(0), which then yields a default request instead of asserting.
    QList<FakeRequest> sent(const QByteArray &method, const QString &path) const
    {
        QList<FakeRequest> out;
        for (const auto &request : f->runner.requests())
            if (request.method == method && QString::fromLatin1(request.rawPath) == path)
                out.append(request);
        return out;
    }
};

// Text that is not JSON throws at value(), while JSON of the wrong shape quietly becomes a default
// plugin. A shape that must be refused is therefore checked on the decoder itself, not through
// this helper.
ConnPlugin pluginsJSON(const char *text)
{
    return JSONDecoder::decode<ConnPlugin>(JSONValue::parse(QByteArray(text)).value()).value_or(ConnPlugin());
}

} // namespace

// Qt Test runs each private slot as a test of its own, with a "_data" slot supplying the rows for
// the one it is named after. No state passes between slots; the row and file name tests call
// static functions and need no harness.
class tst_ConnPlugins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pluginRows()
    {
        // With nothing but an id, the title falls back to the id and a missing status reads
        // "Unknown" in red. The reference's display name falls back to "Plugin" instead, not to
        // the id.
        auto onlyId = PluginsModel::pluginRow(pluginsJSON(R"({"id":"p1"})"));
        QCOMPARE(onlyId.title, u"p1"_s);
        QCOMPARE(onlyId.status, u"Unknown"_s);
        QCOMPARE(onlyId.tint, NamedColor::Red);
        QVERIFY(onlyId.detail.isEmpty());
        QCOMPARE(onlyId.ref, std::optional(ConnPluginRef { u"p1"_s, Outside(u"Plugin"_s) }));

        // Without an id there is no reference, hence nothing to configure, and the title reaches
        // its last fallback.
        auto none = PluginsModel::pluginRow(pluginsJSON("{}"));
        QCOMPARE(none.title, u"Plugin"_s);
        QVERIFY(!none.ref);
        // Valid JSON throughout, so it is the decoder that refuses: one field of the wrong type,
        // or an empty id, rejects the whole plugin. A version may be a number, as the next case
        // shows, but a status may not.
        for (const char *bad : { "[1]", R"({"id":true})", R"({"id":""})", R"({"status":5})",
                 R"({"version":[2]})", R"({"stepTypes":"click"})", R"({"channels":[1]})" })
            QVERIFY2(!JSONDecoder::decode<ConnPlugin>(*JSONValue::parse(QByteArray(bad))), bad);

        auto full = PluginsModel::pluginRow(pluginsJSON(R"({"id":"x","name":"Mailer","version":2,
            "status":"LOADED","description":"","statusReason":"needs key","stepTypes":["click","type"],
            "channels":[]})"));
        // U+2068 and U+2069 open and close a directional isolate. Only the runner's text goes
        // inside; the "v" is ours and stays out.
        QCOMPARE(full.version, u"v\u20682\u2069"_s);
        QCOMPARE(full.status, u"Loaded"_s);
        QCOMPARE(full.tint, NamedColor::Red); // only "loaded" exactly is green
        // An empty description and an empty channel list give no line at all, so the status reason
        // comes first. Each step type is isolated separately, which keeps the commas between them
        // in our own direction.
        QCOMPARE(OutsideText::lines(full.detail),
            u"\u2068needs key\u2069\nSteps: \u2068click\u2069, \u2068type\u2069"_s);
        // A line that starts right to left keeps to itself: the break and our lines after it stay ours.
        QCOMPARE(OutsideText::lines(PluginsModel::pluginRow(
                     pluginsJSON(R"({"description":"\u05d0\u05d1","channels":["c"]})"))
                                        .detail),
            u"\u2068\u05d0\u05d1\u2069\nChannels: \u2068c\u2069"_s);
        QCOMPARE(PluginsModel::pluginRow(pluginsJSON(R"({"status":"loaded"})")).tint, NamedColor::Green);
        // Together with the cases above: "loaded" is green, "gated" is orange, and a missing or
        // differently written status is red.
        QCOMPARE(PluginsModel::pluginRow(pluginsJSON(R"({"status":"gated"})")).tint, NamedColor::Orange);
        // The first letter of a word is raised and the rest lowered, so "API" becomes "Api". The
        // double space survives, which a split and join on single spaces would lose.
        QCOMPARE(PluginsModel::titleCase(u"needs API  key"_s), u"Needs Api  Key"_s);

        // An unnamed plugin's megabyte id and a status of the runner's own show their bounded
        // start, where the row held both whole; the reference keeps the whole id.
        const QString id(1 << 20, u'i');
        const QString status(1 << 20, u's');
        ConnPlugin huge;
        huge.id = Outside(id);
        huge.status = Outside(status);
        // Both fields hold 1,048,576 characters. The status must come out as "Sss…", so the title
        // casing still applies to the part that is shown.
        const auto row = PluginsModel::pluginRow(huge);
        for (const auto &[shown, start] :
            { std::pair { row.title.text(), u"iii"_s }, { row.status.text(), u"Sss"_s } })
            QVERIFY2(shown.startsWith(start) && shown.size() <= OutsideText::rowLimit + 1,
                qPrintable(QString::number(shown.size())));
        QVERIFY(row.ref);
        // The id addresses the plugin's configuration request, so a shortened one would name a
        // different plugin.
        QCOMPARE(row.ref->id, id);
        // So does an unnamed skill's id; the export still asks for the whole id.
        ConnSkill skill;
        skill.id = Outside(id);
        // A row's id is what marks the skill as exportable, so the skill gets a workflow as well
        // as an id.
        skill.hasWorkflow = true;
        const auto skillRow = PluginsModel::skillRow(skill);
        QVERIFY2(skillRow.title.text().startsWith(u"iii")
                && skillRow.title.text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(skillRow.title.text().size())));
        QCOMPARE(skillRow.id, std::optional(id));
    }

    void skillRows_data()
    {
        // The column names must match the strings given to QFETCH and QTEST below. "exportable" is
        // compared with whether the row holds an id.
        QTest::addColumn<QByteArray>("skill");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("exportable");
        QTest::newRow("with id") << QByteArray(R"({"id":"s","hasWorkflow":true})") << u"s"_s << QString()
                                 << true;
        // A workflow alone is not enough: the export request is addressed by id, so a skill
        // without one has nothing to ask for.
        QTest::newRow("no id") << QByteArray(R"({"name":"N","hasWorkflow":true})") << u"N"_s << QString()
                               << false;
        QTest::newRow("empty description") << QByteArray(R"({"description":"","pluginId":"p"})") << u"Skill"_s
                                           << u" · from \u2068p\u2069"_s << false;
        // The Hebrew letter is closed in its own isolate, otherwise it could reorder the " · from
        // " that follows it.
        QTest::newRow("right to left description")
            << QByteArray(R"({"description":"\u05d0","pluginId":"p"})") << u"Skill"_s
            << u"\u2068\u05d0\u2069 · from \u2068p\u2069"_s << false;
    }
    void skillRows()
    {
        QFETCH(QByteArray, skill);
        const auto read = JSONDecoder::decode<ConnSkill>(JSONValue::parse(skill).value());
        // Stops the test here on a failed decode, before the value is dereferenced.
        QVERIFY(read);
        const auto row = PluginsModel::skillRow(*read);
        QTEST(row.title.text(), "title");
        QTEST(row.subtitle.text(), "subtitle");
        QTEST(row.id.has_value(), "exportable");
    }

    void workflowFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << u"x"_s << u"x.workflow.yaml"_s;
        // The slashes become "-" and the leading ".." is dropped, so the name neither climbs a
        // folder nor starts with a dot. The later ".." stays, harmless between dashes.
        QTest::newRow("path") << u"../../etc/cron"_s << u"-..-etc-cron.workflow.yaml"_s;
        // Nothing is left of a name made only of dots, so "skill" stands in for it.
        QTest::newRow("dots") << u".."_s << u"skill.workflow.yaml"_s;
    }
    void workflowFileNames()
    {
        QFETCH(QString, name);
        QTEST(PluginsModel::workflowFileName(name), "file");
        // Checked apart from the table, so a wrong expected value there could not let a path
        // separator through.
        QVERIFY(!PluginsModel::workflowFileName(name).contains(u'/'));
    }

    // One model goes through a series of loads, and the order matters: the two plugins read by the
    // first load must survive the failed reads after it, until an empty list is really read.
    // Routing the same method and path again changes the answer for the next load.
    void loadAndExport()
    {
        PluginsHarness h;
        h.f->runner.route(
            "GET", u"/api/plugins"_s, FakeResponse::json(R"({"plugins":[{"id":"a"},{"id":"b"}]})"));
        h.f->runner.route("GET", u"/api/plugins/skills"_s, FakeResponse::json("{}", 500));
        PluginsModel model(h.app());
        // waitFor() spins the event loop until the coroutine ends, so the results can be checked
        // on the next line.
        QCoro::waitFor(model.load());
        QCOMPARE(model.plugins().size(), 2);
        QVERIFY(model.skills().isEmpty());
        // Tells a list that was never read from one that was read and is empty; the size alone
        // cannot.
        QVERIFY(!model.skillsRead());
        // One list failing names that list and gives the reason below it. The 500 carries no
        // "error" text, so the status phrase is used.
        QCOMPARE(model.state().error(), u"Couldn't load: skills.\nInternal Server Error"_s);

        // Plugins of the wrong shape are named; the rows read stay and the skills read show.
        h.f->runner.route("GET", u"/api/plugins"_s, FakeResponse::json(R"({"plugins":{}})"));
        h.f->runner.route("GET", u"/api/plugins/skills"_s, FakeResponse::json(R"({"skills":[{"id":"s"}]})"));
        // Both shapes are arrays, so it is the elements that are refused: values that are no
        // objects in the first, an id of the wrong type in the second.
        for (const char *shape : { R"({"plugins":[1,"two",null]})", R"({"plugins":[{"id":true}]})" }) {
            h.f->runner.route("GET", u"/api/plugins"_s, FakeResponse::json(shape));
            QCoro::waitFor(model.load());
            QCOMPARE(model.state().error(),
                u"Couldn't load: plugins.\n"_s + RunnerError::unreadable().errorDescription().text());
            QCOMPARE(model.plugins().size(), 2);
        }
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(),
            u"Couldn't load: plugins.\n"_s + RunnerError::unreadable().errorDescription().text());
        QCOMPARE(model.plugins().size(), 2);
        QCOMPARE(model.skills().size(), 1);
        // Neither read fails the load.
        h.f->runner.route("GET", u"/api/plugins/skills"_s, FakeResponse::json("{}", 500));
        QCoro::waitFor(model.load());
        // With both lists failing the message is the plugins' error alone, without the "Couldn't
        // load" line and without the skills' own error.
        QCOMPARE(model.state().error(), RunnerError::unreadable().errorDescription().text());
        QCOMPARE(model.skills().size(), 1);
        // Plugins never read are no "No plugins installed".
        PluginsModel fresh(h.app());
        h.f->runner.route("GET", u"/api/plugins/skills"_s, FakeResponse::json(R"({"skills":[{"id":"s"}]})"));
        QCoro::waitFor(fresh.load());
        // One list read is enough for the phase to be Loaded. The pane has to ask pluginsRead()
        // before it may call the plugins empty.
        QCOMPARE(fresh.state().phase().kind, LoadState::Kind::Loaded);
        QVERIFY(!fresh.pluginsRead());
        QCOMPARE(fresh.skills().size(), 1);
        h.f->runner.route("GET", u"/api/plugins"_s, FakeResponse::json(R"({"plugins":[]})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        // An empty list that was read does replace the two old rows, unlike the failed reads
        // before it, and the old error is cleared.
        QVERIFY(model.plugins().isEmpty());
        QCOMPARE(model.skills().size(), 1);

        // The id goes in as one segment.
        h.f->runner.route(
            "POST", u"/api/plugins/skills/a%2Fb/import"_s, FakeResponse::json(R"({"rawYaml":"name: x\n"})"));
        QCOMPARE(QCoro::waitFor(model.fetchWorkflow(u"a/b"_s)), std::optional(u"name: x\n"_s));
        QCOMPARE(h.sent("POST", u"/api/plugins/skills/a%2Fb/import"_s).value(0).body, QByteArray("{}"));
        // The workflow's text form; an answer without one gives nothing and says nothing; one that is
        // no object is said.
        h.f->runner.route(
            "POST", u"/api/plugins/skills/n/import"_s, FakeResponse::json(R"({"rawYaml":3.5})"));
        QCOMPARE(QCoro::waitFor(model.fetchWorkflow(u"n"_s)), std::optional(u"3.5"_s));
        h.f->runner.route(
            "POST", u"/api/plugins/skills/n/import"_s, FakeResponse::json(R"({"rawYaml":[1]})"));
        QCOMPARE(QCoro::waitFor(model.fetchWorkflow(u"n"_s)), std::nullopt);
        QCOMPARE(model.state().error(), std::nullopt);
        h.f->runner.route("POST", u"/api/plugins/skills/n/import"_s, FakeResponse::json("[]"));
        QCOMPARE(QCoro::waitFor(model.fetchWorkflow(u"n"_s)), std::nullopt);
        QCOMPARE(model.state().error(), RunnerError::unreadable().errorDescription().text());
        h.f->runner.route(
            "POST", u"/api/plugins/skills/e/import"_s, FakeResponse::json(R"({"error":"gone"})", 500));
        QCOMPARE(QCoro::waitFor(model.fetchWorkflow(u"e"_s)), std::nullopt);
        // The text under "error" in the reply is preferred to the status phrase seen for the bare
        // 500 above.
        QCOMPARE(model.state().error(), std::optional(u"gone"_s));
    }

    // The plugins list failing first leaves the skills request to finish: the pane shows the
    // skills whichever answer comes first.
    void aFailedPluginsListLeavesTheSkillsRequestRunning()
    {
        PluginsHarness h;
        h.f->runner.route("GET", u"/api/plugins"_s, FakeResponse::json("{}", 500));
        // A held request stays unanswered until release(), which fixes the order: the plugins'
        // failure can arrive while the skills are still pending.
        h.f->runner.route("GET", u"/api/plugins/skills"_s, FakeResponse::held());
        PluginsModel model(h.app());
        bool done = false;
        // The load cannot be awaited with waitFor(), as it ends only after the release below. The
        // lambda takes its references as parameters because those live in the coroutine's frame;
        // captures would belong to the temporary lambda, gone after this statement.
        auto load = [](PluginsModel &m, bool &out) -> QCoro::Task<> {
            co_await m.load();
            out = true;
        }(model, done);
        // Both requests must have reached the runner first, since release(0) needs a held request
        // to answer.
        QTRY_COMPARE(h.f->runner.heldCount(), 1);
        QTRY_COMPARE(h.sent("GET", u"/api/plugins"_s).size(), 1);
        QVERIFY(h.f->runner.release(0, FakeResponse::json(R"({"skills":[{"id":"s"}]})")));
        // Had the plugins' failure ended the load or dropped the other request, the skills checked
        // next would be missing.
        QTRY_VERIFY(done);
        QCOMPARE(model.skills().size(), 1);
        QVERIFY(model.skillsRead());
        QVERIFY(!model.pluginsRead());
    }

    void configParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // a prefix; empty: no message
        // Blank text is no error because it is saved as "{}", as configLoadAndSave() shows.
        QTest::newRow("blank") << u" \n\t"_s << QString();
        QTest::newRow("object") << u"{\"a\":1}"_s << QString();
        // An array and a scalar are valid JSON, so they get a message of their own and not a parse
        // error.
        QTest::newRow("array") << u"[1]"_s << u"The config must be a JSON object."_s;
        QTest::newRow("scalar") << u"\"x\""_s << u"The config must be a JSON object."_s;
        QTest::newRow("unterminated") << u"{\n  \"a\": 1,\n"_s << u"Invalid JSON: line 3"_s;
        // JSON has no comments, so anything after the closing brace is an error. Only the start of
        // the message is expected here; the position is left open.
        QTest::newRow("comment") << u"{} // no"_s << u"Invalid JSON: "_s;
    }
    void configParse()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        PluginsHarness h;
        ConnPluginConfigModel model(h.app(), ConnPluginRef { u"p"_s, Outside(u"P"_s) });
        // No load is needed: setting the text is enough for the check to give its result.
        model.setText(text);
        if (message.isEmpty())
            QVERIFY(!model.parseError());
        else
            QVERIFY2(model.parseError() && model.parseError()->text().startsWith(message),
                qPrintable(model.parseError() ? model.parseError()->text() : u"none"_s));
    }

    // One model is taken through a load, a save, a reload, a refused save and failed loads, so
    // each step starts from what the one before it left.
    void configLoadAndSave()
    {
        PluginsHarness h;
        // The id "p/../x" must travel as the single segment "p%2F..%2Fx". With bare slashes the
        // path could resolve to a different plugin.
        h.f->runner.route("GET", u"/api/plugins/p%2F..%2Fx/config"_s,
            FakeResponse::json(R"({"config":{"b":1,"a":[true]},"configSchema":{"type":"object"}})"));
        h.f->runner.route("PUT", u"/api/plugins/p%2F..%2Fx/config"_s, FakeResponse::json("{}"));
        auto model = std::make_shared<ConnPluginConfigModel>(
            h.app(), ConnPluginRef { u"p/../x"_s, Outside(u"P"_s) });
        QVERIFY(!model->canSave()); // still loading
        QCoro::waitFor(model->load());
        QCOMPARE(model->phase(), LoadState::loaded());
        // The reply has "b" before "a", but the editor's text has its keys in order. Only
        // positions are compared, leaving the indentation free.
        QVERIFY(model->text().indexOf(u"\"a\""_s) < model->text().indexOf(u"\"b\""_s));
        QCOMPARE(model->schema()["type"].string(), std::optional(u"object"_s));
        QVERIFY(model->canSave());
        bool finished = false;
        QObject::connect(model.get(), &ConnPluginConfigModel::finished, [&] { finished = true; });
        model->setText(u"  \n"_s);
        QCoro::waitFor(model->save());
        // Blank text goes out as an empty object, not as an empty body, and finished() follows the
        // accepted save.
        QCOMPARE(h.sent("PUT", u"/api/plugins/p%2F..%2Fx/config"_s).value(0).body, QByteArray("{}"));
        QVERIFY(finished);

        // A stored scalar shows as such, and cannot be saved.
        h.f->runner.route(
            "GET", u"/api/plugins/p%2F..%2Fx/config"_s, FakeResponse::json(R"({"config":"s"})"));
        QCoro::waitFor(model->load());
        // The scalar keeps its JSON quotes, so the text is still what was stored. Saving is barred
        // because it is no object. A reply without a schema is accepted and gives a null one.
        QCOMPARE(model->text(), u"\"s\""_s);
        QVERIFY(model->schema().isNull());
        QVERIFY(!model->canSave());

        h.f->runner.route(
            "PUT", u"/api/plugins/p%2F..%2Fx/config"_s, FakeResponse::json(R"({"error":"bad"})", 400));
        model->setText(u"{\"k\":2}"_s);
        QCoro::waitFor(model->save());
        // A refused save shows the runner's reason and leaves the typed text in place, so the edit
        // is not lost.
        QCOMPARE(model->message(), std::optional(u"bad"_s));
        QCOMPARE(model->text(), u"{\"k\":2}"_s);

        h.f->runner.route(
            "GET", u"/api/plugins/p%2F..%2Fx/config"_s, FakeResponse::json(R"({"error":"nope"})", 500));
        QCoro::waitFor(model->load());
        QCOMPARE(model->phase(), LoadState::failed(Outside(u"nope"_s).wrapped()));
        // The last text set was a valid object, so here it is the failed load that bars saving.
        QVERIFY(!model->canSave());
        // A reply without its configuration is unreadable, never "{}" to save over the plugin's.
        for (const char *shape :
            { "{}", R"({"configSchema":{}})", R"({"config":{},"configSchema":[1]})", "[]" }) {
            // In turn: nothing at all, a schema without a configuration, a good configuration with
            // a schema of the wrong type, and a reply that is no object. A missing schema is fine,
            // as the scalar case shows, but a wrong one fails the whole load.
            h.f->runner.route("GET", u"/api/plugins/p%2F..%2Fx/config"_s, FakeResponse::json(shape));
            QCoro::waitFor(model->load());
            QCOMPARE(model->phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
            QVERIFY(!model->canSave());
        }
    }

    // 300 characters without a space in every text of a plugin and a skill (an unnamed one's id
    // too): the pane stays inside
    // the 600 of the smallest settings window, each row holding a bounded start.
    void longNamesKeepThePaneInsideTheWindow()
    {
        // With no space there is nowhere to wrap between words, so a label that neither shortens
        // nor breaks its text would push the pane wider.
        const QString m(300, u'm');
        PluginsHarness h(false);
        h.f->runner.route("GET", u"/api/plugins"_s,
            FakeResponse::json(QJsonDocument(
                QJsonObject { { u"plugins"_s,
                    QJsonArray {
                        QJsonObject { { u"id"_s, u"p"_s }, { u"name"_s, m }, { u"version"_s, m },
                            { u"status"_s, m }, { u"description"_s, m }, { u"statusReason"_s, m },
                            { u"stepTypes"_s, QJsonArray { m, m } }, { u"channels"_s, QJsonArray { m } } },
                        QJsonObject { { u"id"_s, m } } } } })
                                   .toJson()));
        h.f->runner.route("GET", u"/api/plugins/skills"_s,
            FakeResponse::json(QJsonDocument(
                QJsonObject { { u"skills"_s,
                    QJsonArray { QJsonObject { { u"id"_s, u"s"_s }, { u"name"_s, m }, { u"description"_s, m },
                                     { u"pluginId"_s, m }, { u"hasWorkflow"_s, true } },
                        QJsonObject { { u"id"_s, m } } } } })
                                   .toJson()));
        // The supervisor has to be started before makeReady() can bring the app to the state the
        // pane loads in.
        QCoro::waitFor(h.f->supervisor().start());
        QVERIFY(h.f->makeReady());
        PluginsPane pane(h.app());
        pane.resize(600, 700);
        pane.show();
        // The list may not exist yet when the pane is first shown, so the pointer is tested on
        // each retry before it is used.
        QTRY_VERIFY(pane.plugins() && pane.plugins()->isVisible());
        // Waits for the skills too; measuring earlier would miss their rows.
        QTRY_COMPARE(pane.model().skills().size(), 2);
        // An empty result means nothing was too wide; otherwise the text becomes the failure
        // message.
        const QString wide = Test::tooWide(&pane, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // A configuration stored with a megabyte value, and a schema as long, open the editor's start
    // read-only and the schema's start; Save sends the configuration as stored.
    void aLongStoredConfigOpensItsStartAndSavesWhole()
    {
        PluginsHarness h(false);
        // Plain letters need no escaping, so the reply can be put together as bytes.
        const QByteArray value(1 << 20, 'v');
        h.f->runner.route("GET", u"/api/plugins/p/config"_s,
            FakeResponse::json("{\"config\":{\"to\":\"" + value + "\"},\"configSchema\":{\"description\":\""
                + value + "\"}}"));
        h.f->runner.route("PUT", u"/api/plugins/p/config"_s, FakeResponse::json("{}"));
        QCoro::waitFor(h.f->supervisor().start());
        QVERIFY(h.f->makeReady());
        auto *sheet = new ConnPluginConfigSheet(h.app(), ConnPluginRef { u"p"_s, Outside(u"Mailer"_s) });
        // The sheet has no parent and may be deleted when it closes. The guard turns null in that
        // case, which keeps both the wait below and the final delete valid.
        QPointer guard(sheet);
        sheet->resize(760, 600);
        sheet->show();
        QTRY_COMPARE(sheet->model().phase(), LoadState::loaded());
        // The editor holds only the start of the text, so an edit there would have cut the
        // configuration short on saving.
        QVERIFY(sheet->editor()->isReadOnly());
        QVERIFY2(sheet->editor()->toPlainText().size() <= OutsideText::detailLimit + 1,
            qPrintable(QString::number(sheet->editor()->toPlainText().size())));
        QVERIFY2(sheet->schemaText()->text().size() <= 2 * OutsideText::detailLimit,
            qPrintable(QString::number(sheet->schemaText()->text().size())));
        // The shown start breaks off inside a string and would not parse, so Save has to go by the
        // stored configuration and not by the editor's text.
        QVERIFY(sheet->saveButton()->isEnabled());
        sheet->saveButton()->click();
        // The sheet closes once the save is accepted, so the request has been recorded by then.
        // From here on the sheet may be gone and is not touched directly.
        QTRY_VERIFY(!guard || !guard->isVisible());
        QByteArray put;
        for (const auto &request : h.f->runner.requests())
            if (request.method == "PUT")
                put = request.body;
        const std::optional<JSONValue> sent = JSONValue::parse(put);
        QVERIFY(sent);
        // The body is parsed and its value compared, so the save is free to lay out the JSON
        // differently.
        QCOMPARE((*sent)["to"].string(), std::optional(QString::fromLatin1(value)));
        delete guard;
    }

    // Follows the user's path: the pane loads its rows, a click on Configure opens the sheet, the
    // sheet loads, and an edit turns Save off and on again.
    void paneAndSheet()
    {
        PluginsHarness h(false);
        h.f->runner.route("GET", u"/api/plugins"_s,
            FakeResponse::json(
                R"({"plugins":[{"id":"p","name":"Mailer","status":"loaded","description":"Sends mail",
                "stepTypes":["mail.send"],"channels":["email"]},{"name":"NoId"}]})"));
        h.f->runner.route("GET", u"/api/plugins/skills"_s, FakeResponse::json(R"({"skills":[]})"));
        h.f->runner.route("GET", u"/api/plugins/p/config"_s,
            FakeResponse::json(
                R"({"config":{"to":"a@b.c"},"configSchema":{"properties":{"to":{"type":"string"}}}})"));
        QCoro::waitFor(h.f->supervisor().start());
        QVERIFY(h.f->makeReady());
        PluginsPane pane(h.app());
        pane.resize(760, 700);
        pane.show();
        QTRY_COMPARE(pane.model().plugins().size(), 2);
        QTRY_VERIFY(pane.plugins() && pane.plugins()->isVisible());
        QCOMPARE(pane.plugins()->rows().size(), 2);
        QCOMPARE(pane.plugins()->rows().at(0).status, u"Loaded"_s);
        QVERIFY(!pane.plugins()->rows().at(1).actionEnabled); // no id: nothing to configure
        // Configure… sits in the middle of a row of three detail lines, as a row's controls do.
        const QRect first = pane.plugins()->visualRect(pane.plugins()->model()->index(0, 0));
        // The description, the step types and the channels give one line each.
        QCOMPARE(pane.plugins()->rows().at(0).lines.size(), 3);
        QVERIFY2(std::abs(pane.plugins()->actionRect(0).center().y() - first.center().y()) <= 2,
            qPrintable(QString::number(pane.plugins()->actionRect(0).center().y() - first.center().y())));
        QVERIFY(pane.restartButton()->isEnabled());
        // A click on a disabled Configure, or beside an enabled one, opens nothing.
        QTest::mouseClick(
            pane.plugins()->viewport(), Qt::LeftButton, {}, pane.plugins()->actionRect(1).center());
        // One full button width left of the centre is half a width outside the button's edge, yet
        // still in the same row.
        QTest::mouseClick(pane.plugins()->viewport(), Qt::LeftButton, {},
            pane.plugins()->actionRect(0).center() - QPoint(pane.plugins()->actionRect(0).width(), 0));
        QVERIFY(!pane.configSheet());
        QTest::mouseClick(
            pane.plugins()->viewport(), Qt::LeftButton, {}, pane.plugins()->actionRect(0).center());
        // The click is handled before mouseClick() returns, so the sheet is there at once. Its
        // configuration arrives later, hence the retry on the phase.
        QVERIFY(pane.configSheet());
        ConnPluginConfigSheet *sheet = pane.configSheet();
        QTRY_COMPARE(sheet->model().phase(), LoadState::loaded());
        QVERIFY(sheet->schemaText()->text().contains(u"properties"_s));
        QVERIFY(sheet->saveButton()->isEnabled());
        // The check runs as the text changes: the message and the state of Save must be right
        // without a turn of the event loop.
        sheet->editor()->setPlainText(u"[1]"_s);
        QCOMPARE(sheet->messageLabel()->text(), u"The config must be a JSON object."_s);
        QVERIFY(!sheet->saveButton()->isEnabled());
        // A valid object again, so the sheet is not left showing the error in the shots taken
        // next.
        sheet->editor()->setPlainText(u"{\"to\": \"x@y.z\"}"_s);
        saveShotBothSchemes(*sheet, u"plugin-config"_s);
        saveShotBothSchemes(pane, u"plugins"_s);
        // Closes the sheet without saving; this test routes no PUT.
        sheet->reject();
    }
};

PELORIN_TEST(tst_ConnPlugins)

#include "tst_ConnPlugins.moc"
