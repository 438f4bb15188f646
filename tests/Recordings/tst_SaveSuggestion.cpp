/*
 * Tests how a recorded suggestion becomes a saved workflow, from the id and document helpers
 * through SaveWorkflowModel to the sheet and card widgets. A save posts the document for
 * validation, writes a file to the workflow folder, registers it with a PUT and calls the mark
 * callback; a rejected validation ends it before the file. The fixture's fake runner answers both
 * requests with replies a test can swap between saves. Results are checked from three sides: the
 * requests sent, the files on disk and the state of the model or widgets.
 */
#include "Recordings/SaveWorkflowModel.h"
#include "Recordings/SaveWorkflowSheet.h"
#include "Recordings/SuggestionCard.h"
#include "RecordingsFixture.h"
#include "Shared/Graphemes.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"
#include "Workflows/WorkflowLibrary.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Text that fails to parse becomes an empty JSONValue and still goes through the lenient decoder,
// so a typo in a fixture may show up only as missing fields.
RecordingSuggestion savedSuggestion(const char *json)
{
    // Fixtures name only what a test looks at.
    return JSONDecoder::decode<RecordingSuggestion>(
        JSONValue::parse(json).value_or(JSONValue()), JSONDecoder::Mode::Lenient)
        .value();
}

// The fake runner's workflow routes: validation answered `validation`, registration `registration`.
struct SaveFixture : Test::RecordingsFixture
{
    // The routes read these members when a request arrives, so a test may assign a new reply at
    // any time before the save that should get it. This default has no "workflow" object, so the
    // model saves the document it built itself.
    Test::FakeResponse validation = Test::FakeResponse::json(R"({"valid":true})");
    Test::FakeResponse registration = Test::FakeResponse::json(R"({"ok":true})");

    SaveFixture()
    {
        // The handlers capture `this`, so the fixture must stay at one address for as long as the
        // runner can be asked.
        runner.route(
            "POST", u"/api/workflows/validate"_s, [this](const Test::FakeRequest &) { return validation; });
        // Matched by prefix because the path ends in the workflow id, which differs from save to
        // save.
        runner.routePrefix(
            "PUT", u"/api/workflows/"_s, [this](const Test::FakeRequest &) { return registration; });
    }
    // Keeps the order of arrival, which is what lets tests use first() and last(). The validation
    // POST matches the path prefix too.
    QList<Test::FakeRequest> sent(const QByteArray &method) const
    {
        QList<Test::FakeRequest> found;
        for (const Test::FakeRequest &request : runner.requests())
            if (request.method == method && request.rawPath.startsWith("/api/workflows"))
                found.append(request);
        return found;
    }
    // A missing file and an unreadable one both give an empty JSONValue, so comparing a field is
    // what proves the file was written.
    static JSONValue file(const QString &id)
    {
        QFile f(QDir(WorkflowLibrary::folder()).filePath(id + u".json"_s));
        return f.open(QIODevice::ReadOnly) ? JSONValue::parse(f.readAll()).value_or(JSONValue())
                                           : JSONValue();
    }
};

const char *const twoSteps
    = R"({"id":"s1","title":"Open Mail & Send Report","description":"Weekly","detectedSteps":[{"type":"click"},{"type":"wait","ms":500}]})";

} // namespace

class tst_SaveSuggestion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theDocumentAndItsId()
    {
        // The run " & " collapses into a single hyphen, and the second argument, a time in
        // seconds, ends the id.
        QCOMPARE(SaveWorkflowModel::workflowId(u"Open Mail & Send Report"_s, 1700000000),
            u"wf_open-mail-send-report_1700000000"_s);
        QCOMPARE(SaveWorkflowModel::workflowId(u" \tOpen Mail & Send Report\t "_s, 5),
            u"wf_open-mail-send-report_5"_s);
        // Cyrillic letters add nothing to the slug, so it is empty and the two underscores meet.
        QCOMPARE(SaveWorkflowModel::workflowId(u"Почта отчёт"_s, 5), u"wf__5"_s);
        const QString longName = QString(250, u'a');
        QCOMPARE(SaveWorkflowModel::slug(longName).size(), 40);
        QCOMPARE(SaveWorkflowModel::slug(u"-- a_b --"_s), u"a-b"_s);
        // Characters as users see them: a flag is one.
        QCOMPARE(firstGraphemes(u"🇫🇷🇩🇪x"_s, 1), u"🇫🇷"_s);

        // The name goes in with 253 characters and is cut to 200. The description goes in with
        // 1503 and is cut to 1000, keeping its leading space.
        const JSONValue document = SaveWorkflowModel::document(
            u"wf_x_1"_s, u"  "_s + longName + u" "_s, u" d "_s + QString(1500, u'b'), { JSONValue(1) });
        QCOMPARE(document["name"].string()->size(), 200);
        QCOMPARE(document["description"].string()->size(), 1000);
        QVERIFY(document["description"].string()->startsWith(u" d "_s));
        QCOMPARE(document["version"].intValue(), 1);
        QCOMPARE(document["tags"], JSONValue::array({ JSONValue(u"from-recording"_s) }));
        QCOMPARE(document.keys().size(), 6);

        // The validator's workflow only when it is an object, and then with our id.
        const JSONValue built = JSONValue::object({ { u"id"_s, u"mine"_s } });
        QCOMPARE(SaveWorkflowModel::kept(JSONValue::parse(R"({"workflow":null})").value(), built, u"mine"_s),
            built);
        QCOMPARE(
            SaveWorkflowModel::kept(JSONValue::parse(R"({"workflow":"text"})").value(), built, u"mine"_s),
            built);
        const JSONValue theirs = SaveWorkflowModel::kept(
            JSONValue::parse(R"({"workflow":{"id":"other","name":"R"}})").value(), built, u"mine"_s);
        QCOMPARE(theirs["id"].string(), u"mine"_s);
        QCOMPARE(theirs["name"].string(), u"R"_s);
        // Numbering starts at 2: "a" and "a_2" are taken, so "a_3" is the first free id.
        QCOMPARE(SaveWorkflowModel::freeId(u"a"_s, { u"a"_s, u"a_2"_s }), u"a_3"_s);
    }

    void savingWritesRegistersAndMarks()
    {
        SaveFixture f;
        f.makeReady();
        int marked = 0;
        // The outer lambda is no coroutine, so the count rises on the call itself, whether or not
        // the task is awaited. The inner coroutine captures nothing, so it doesn't matter that its
        // temporary lambda is gone after the return.
        auto mark = [&]() -> QCoro::Task<> {
            ++marked;
            return QCoro::Task<>([]() -> QCoro::Task<> { co_return; }());
        };
        SaveWorkflowModel model(*f.model, savedSuggestion(twoSteps), mark);
        QCOMPARE(model.name(), u"Open Mail & Send Report"_s);
        QCOMPARE(SaveWorkflowModel::savedToText(), QDir::cleanPath(WorkflowLibrary::folder()));
        f.validation
            = Test::FakeResponse::json(R"({"workflow":{"id":"runner-id","name":"From runner","steps":[]}})");
        QCoro::waitFor(model.save());
        // The id takes its seconds from the fixture's clock, so the expected value can be worked
        // out here.
        const QString id = u"wf_open-mail-send-report_"_s + QString::number(f.clock.now().toSecsSinceEpoch());
        QCOMPARE(f.sent("PUT").size(), 1);
        QCOMPARE(f.sent("PUT").first().path, u"/api/workflows/"_s + id);
        QCOMPARE(SaveFixture::file(id)["name"].string(), u"From runner"_s);
        QCOMPARE(SaveFixture::file(id)["id"].string(), id);
        QVERIFY(model.savedPath().has_value());
        QVERIFY(!model.saving());
        QCOMPARE(marked, 1);
        QVERIFY(!model.error() && !model.registerError());

        // The same name within the same second: a second file, not the first replaced.
        SaveWorkflowModel again(*f.model, savedSuggestion(twoSteps), mark);
        // Without a "workflow" in the reply the built document is written, hence the two steps
        // below, where the first reply had an empty list.
        f.validation = Test::FakeResponse::json(R"({"valid":true})");
        f.registration = Test::FakeResponse::json(R"({"error":"Registry down"})", 500);
        QCoro::waitFor(again.save());
        QCOMPARE(f.sent("PUT").last().path, u"/api/workflows/"_s + id + u"_2"_s);
        QCOMPARE(SaveFixture::file(id + u"_2"_s)["steps"].count(), 2);
        QCOMPARE(SaveFixture::file(id)["name"].string(), u"From runner"_s);
        QVERIFY(again.savedPath().has_value()); // still saved
        // A failed registration is reported apart from error(), and the file and the mark both
        // stand.
        QCOMPARE(again.registerError(), u"Registry down"_s);
        QCOMPARE(marked, 2);
    }

    void aRejectedSaveWritesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("400")
            << 400
            << u"The runner rejected these steps (\u2068Unknown step\u2069). Some recorded actions can't be replayed as-is."_s;
        QTest::newRow("500") << 500 << u"Unknown step"_s;
    }
    void aRejectedSaveWritesNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        SaveFixture f;
        f.makeReady();
        f.validation = Test::FakeResponse::json(R"({"error":"Unknown step"})", status);
        bool marked = false;
        SaveWorkflowModel model(*f.model, savedSuggestion(twoSteps), [&] {
            marked = true;
            return QCoro::Task<>([]() -> QCoro::Task<> { co_return; }());
        });
        SaveWorkflowSheet sheet(model, {});
        sheet.show();
        sheet.nameField()->setText(u"  Renamed  "_s);
        sheet.saveButton()->click();
        // The click only starts the save, so the test polls until the error arrives. It must be
        // there before it is dereferenced below.
        QTRY_VERIFY(model.error().has_value());
        QCOMPARE(*model.error(), error);
        QVERIFY(sheet.errorLabel()->isVisible());
        QCOMPARE(sheet.errorLabel()->text(), error);
        QVERIFY(!marked);
        QVERIFY(f.sent("PUT").isEmpty());
        QVERIFY(QDir(WorkflowLibrary::folder()).entryList(QDir::Files).isEmpty());
        QVERIFY(sheet.saveButton()->isEnabled());
        Test::saveShot(sheet, u"save-sheet-"_s + QString::number(status));
        // The edited name reaches the validator trimmed.
        QCOMPARE(JSONValue::parse(f.sent("POST").first().body).value()["name"].string(), u"Renamed"_s);
        sheet.nameField()->setText(u" \t "_s);
        QVERIFY(!sheet.saveButton()->isEnabled());
    }

    // A suggestion with a megabyte title and description opens each field's start, read-only, and
    // the model keeps both whole.
    void aLongSuggestionOpensItsStart()
    {
        SaveFixture f;
        f.makeReady();
        RecordingSuggestion suggestion = savedSuggestion(twoSteps);
        const QString mega(1 << 20, u'm');
        suggestion.title = Outside(mega);
        suggestion.description = Outside(mega);
        SaveWorkflowModel model(
            *f.model, suggestion, [] { return QCoro::Task<>([]() -> QCoro::Task<> { co_return; }()); });
        SaveWorkflowSheet sheet(model, {});
        sheet.show();
        QVERIFY(sheet.nameField()->isReadOnly());
        QVERIFY(sheet.nameField()->text().size() <= OutsideText::shownLimit + 1);
        QVERIFY(sheet.descriptionField()->isReadOnly());
        QVERIFY(sheet.descriptionField()->toPlainText().size() <= OutsideText::detailLimit + 1);
        // Checked after the sheet has opened, to show that filling the fields didn't write the
        // shortened text back.
        QCOMPARE(model.name(), mega);
        QCOMPARE(model.description(), mega);
    }

    void theCardShowsConfidenceStepsAndState()
    {
        // Both lower bounds are inclusive: 0.75 is green and 0.5 orange. NaN gets no colour, like
        // anything below 0.5.
        QCOMPARE(SuggestionCard::confidenceColor(0.75), NamedColor::Green);
        QCOMPARE(SuggestionCard::confidenceColor(1.2), NamedColor::Green);
        QCOMPARE(SuggestionCard::confidenceColor(0.5), NamedColor::Orange);
        QCOMPARE(SuggestionCard::confidenceColor(0.4999), std::nullopt);
        QCOMPARE(SuggestionCard::confidenceColor(std::nan("")), std::nullopt);

        // Two step confidences for three steps: the last row has no percentage, and its wait
        // without "ms" reads "?".
        SuggestionCard card(savedSuggestion(
            R"({"id":"a","confidence":1.2,"reasoning":"Because","stepConfidences":[0.9,0.8],"detectedSteps":[{"type":"click"},{"type":"press","keys":["cmd","c"]},{"type":"wait"}]})"));
        card.show();
        QCOMPARE(card.confidenceLabel()->text(), u"120%"_s);
        QCOMPARE(card.stepsToggle()->text(), u"3 steps"_s);
        QVERIFY(!card.stepRows()->isVisible());
        QVERIFY(!card.reasoningLabel()->isVisible());
        QSignalSpy opened(&card, &SuggestionCard::expandedChanged);
        card.stepsToggle()->click();
        QVERIFY(card.stepRows()->isVisible());
        QVERIFY(card.reasoningLabel()->isVisible());
        QCOMPARE(opened.size(), 1);
        QStringList texts;
        for (QLabel *label : card.stepRows()->findChildren<QLabel *>())
            texts.append(label->text());
        // Each key is isolated on its own and the joined keys once more, which gives the doubled
        // marks.
        QCOMPARE(texts,
            (QStringList { u"1."_s, u"click"_s, u"90%"_s, u"2."_s,
                u"press \u2068\u2068cmd\u2069 + \u2068c\u2069\u2069"_s, u"80%"_s, u"3."_s, u"wait ? ms"_s }));
        QCOMPARE(card.saveButton()->text(), u"Save as Workflow…"_s);
        QVERIFY(!card.savedLabel()->isVisible());
        card.resize(360, card.sizeHint().height());
        Test::saveShot(card, u"suggestion-card"_s);

        // Status "approved" alone turns the card to its saved state. The match is case-sensitive,
        // as "Approved" further down shows.
        SuggestionCard saved(savedSuggestion(R"({"id":"b","status":"approved"})"), true);
        saved.show();
        QCOMPARE(saved.saveButton()->text(), u"Save Again…"_s);
        QVERIFY(saved.savedLabel()->isVisible());
        QVERIFY(!saved.saveButton()->isEnabled()); // no steps
        QVERIFY(saved.dismissButton()->isEnabled());
        QVERIFY(saved.stepRows()->isVisible()); // kept open by the host
        QSignalSpy dismissed(&saved, &SuggestionCard::rejectRequested);
        saved.dismissButton()->click();
        QCOMPARE(dismissed.size(), 1);
        SuggestionCard other(savedSuggestion(R"({"id":"c","status":"Approved","detectedSteps":[{}]})"));
        QCOMPARE(other.saveButton()->text(), u"Save as Workflow…"_s);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
PELORIN_TEST(tst_SaveSuggestion)
#include "tst_SaveSuggestion.moc"
