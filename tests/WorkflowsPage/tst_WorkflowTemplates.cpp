/*
 * Checks the template gallery, a template's preview and the generation of workflows, first as
 * models and then as widgets in a window. Apart from the decoding test, which needs no server, a
 * test sets a route with a prepared reply, starts a load or a click, and waits with the QTRY
 * macros, because replies arrive through the event loop. Setting a route again for the same path
 * changes the reply for the next request. A held reply keeps its request open, which lets a test
 * cancel or act while it is under way.
 */
#include "PageFixture.h"
#include "PageWidths.h"
#include "TestRegistry.h"
#include "WorkflowsPage/WFTemplatePreviewModel.h"
#include "WorkflowsPage/WorkflowGenerateModel.h"
#include "WorkflowsPage/WorkflowGenerateSheet.h"
#include "WorkflowsPage/WorkflowTemplatesView.h"

#include "Runner/RunnerAuth.h"
#include "Shared/OutsideText.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/SheetPresenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Pelorin;
using Test::FakeResponse;

namespace {

// wire() gives the text as the runner sent it, not a version cut for display, so names are
// compared whole.
QStringList names(const QList<WFTemplate> &templates)
{
    QStringList out;
    for (const WFTemplate &t : templates)
        out.append(t.name.wire());
    return out;
}

// The categories are out of alphabetical order and t4 has none, so the gallery test can see both
// the sorting and the default "Other". "smoke" occurs in t2's tags alone, which makes it a search
// that must go through tags.
const QByteArray Catalogue = R"({"templates":[
    {"id":"t1","name":"Daily report","description":"Mails a summary","category":"Reports","tags":["mail","daily"],"stepCount":3},
    {"id":"t2","name":"Login check","category":"Testing","tags":["smoke"],"inputCount":2,"hasSchedule":true},
    {"id":"t3","name":"Backup","category":"Ops","tags":["a","b","c","d","e","f","g"]},
    {"id":"t4","name":"Loose"}
]})";

} // namespace

class tst_WorkflowTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A missing optional field gets a default or stays unset, but a field that is present with the
    // wrong type refuses the whole template: a step count as the text "7.9", a schedule flag of 1,
    // or one number among the tags. The id has no default, so a missing, empty or numeric one
    // fails too.
    void templatesDecodeStrictly()
    {
        const auto bare = JSONDecoder::decode<WFTemplate>(Test::json(R"({"id":"t","name":"T"})"));
        QVERIFY(bare);
        QCOMPARE(bare->category.wire(), QStringLiteral("Other"));
        QCOMPARE(bare->stepCount, std::nullopt); // shown as no count, not "0 steps"
        QVERIFY(!bare->hasSchedule);
        // Without a name it is "Template".
        const auto unnamed
            = JSONDecoder::decode<WFTemplate>(Test::json(R"({"id":"t"})"), JSONDecoder::Mode::Runner);
        // This decode uses Runner mode, so the default name is checked for that mode.
        QVERIFY(unnamed);
        QCOMPARE(unnamed->name.wire(), QStringLiteral("Template"));
        // A template names its id: the preview asks for it by that id.
        for (const char *body : { "[]", "{}", R"({"id":42,"name":"T"})", R"({"id":"","name":"T"})",
                 R"({"id":"t","name":"T","stepCount":"7.9"})", R"({"id":"t","name":"T","hasSchedule":1})",
                 R"({"id":"t","name":"T","tags":["a",1]})" })
            QVERIFY2(!JSONDecoder::decode<WFTemplate>(Test::json(body)), body);
    }

    void galleryFiltersByCategoryAndSearch()
    {
        Test::PageFixture host;
        host.server().route("GET", "/api/workflow-templates", FakeResponse::json(Catalogue));
        WorkflowTemplatesModel model(host);
        model.load();
        QTRY_COMPARE(model.state().kind, LoadState::Kind::Loaded);
        QCOMPARE(model.templates().size(), 4);
        QCOMPARE(model.categories(),
            (QList<Outside> { Outside("Ops"), Outside("Other"), Outside("Reports"), Outside("Testing") }));
        QCOMPARE(model.subtitle(), QStringLiteral("4 templates"));
        model.setSearch("SMOKE"); // a tag
        QCOMPARE(names(model.visible()), QStringList { "Login check" });
        // t2 is in this category, but neither its name nor its tags hold the word, so nothing is
        // left.
        model.setSearch("Testing"); // only a category: not searched
        QCOMPARE(names(model.visible()), QStringList {});
        // "a" alone matches at least "Daily report" and "Backup". The category then cuts that down
        // to one, which shows that both filters apply together.
        model.setSearch("a");
        model.setCategory(Outside("Reports"));
        QCOMPARE(names(model.visible()), QStringList { "Daily report" });
        // The categories come from all templates, not from the visible ones. Otherwise choosing
        // one would take the others out of the picker and leave no way to switch.
        QCOMPARE(model.categories().size(), 4);
    }

    void galleryReplyShapesAndFailures()
    {
        Test::PageFixture host;
        // A list of another shape, or of the wrong items, is no gallery.
        WorkflowTemplatesModel model(host);
        // In turn: a list that is an object, items that aren't objects, an id that isn't text, and
        // no list at all. One bad item fails the whole reply instead of being dropped.
        for (const QByteArray &body : QList<QByteArray> { R"({"templates":{}})",
                 R"({"templates":[1,"two",null]})", R"({"templates":[{"id":true,"name":"T"}]})", "{}" }) {
            host.server().route("GET", "/api/workflow-templates", FakeResponse::json(body));
            model.load();
            QTRY_COMPARE(model.state().kind, LoadState::Kind::Failed);
            QCOMPARE(model.state().message, QStringLiteral("The runner's reply couldn't be read."));
            QVERIFY(model.templates().isEmpty());
        }
        // An empty list is a valid gallery and ends in Loaded, unlike the reply without the
        // "templates" key above.
        host.server().route("GET", "/api/workflow-templates", FakeResponse::json(R"({"templates":[]})"));
        model.load();
        QTRY_COMPARE(model.state().kind, LoadState::Kind::Loaded);
        // When the runner sends an error text, that text becomes the message in place of the
        // general one.
        host.server().route("GET", "/api/workflow-templates", FakeResponse::json(R"({"error":"nope"})", 500));
        model.load();
        QTRY_COMPARE(model.state().kind, LoadState::Kind::Failed);
        QCOMPARE(model.state().message, QStringLiteral("nope"));
        // step: leaving cancels the request and sets no error
        host.server().route("GET", "/api/workflow-templates", FakeResponse::held());
        model.load();
        // Waits until the server holds the request, so that cancel() meets one that is really
        // under way and not one still to be sent.
        QTRY_COMPARE(host.server().heldCount(), 1);
        model.cancel();
        QTest::qWait(20); // the cancelled load changes nothing meanwhile
        // The state stays at Loading: cancelling neither reports a failure nor brings back the
        // earlier one.
        QCOMPARE(model.state().kind, LoadState::Kind::Loading);
    }

    // The document is chosen to be untidy: a number among the inputs, a step type nobody knows,
    // nested conditions and a step without a type. The preview must show what it can of it.
    void previewReadsTheTemplatesDocument()
    {
        Test::PageFixture host;
        // The id "a/b" has to travel as one path segment, so its slash is encoded as %2F. Sent
        // plain, it would name another path and miss this route.
        host.server().route("GET", "/api/workflow-templates/a%2Fb",
            FakeResponse::json(
                R"({"template":{"id":"a/b","workflow":{"inputs":[{"name":"email","required":true},
                {"name":"env","description":"Where"},7],
                "steps":[{"type":"no_such_kind"},{"type":"ifCondition","thenSteps":[{"type":"ifCondition","thenSteps":[{}]}]}]}}})"));
        // The gallery's record supplies just the id and the name here; the inputs and steps arrive
        // with fetch().
        WFTemplatePreviewModel model(
            host, WFTemplate { .id = Outside(QStringLiteral("a/b")), .name = Outside(QStringLiteral("A")) });
        model.fetch();
        QTRY_VERIFY(model.workflow().has_value());
        QVERIFY(model.hasInputs());
        const QList<WorkflowInput> inputs = model.inputs();
        // The stray 7 is dropped and the two objects stay. Inputs are read more leniently than the
        // gallery's list, where one bad item fails everything.
        QCOMPARE(inputs.size(), 2);
        // The mark stays after the name whichever way the name reads.
        QCOMPARE(WFTemplatePreviewModel::inputLabel(inputs.at(0)), QStringLiteral("\u2068email\u2069 *"));
        // The first input has neither a description nor a type, so "string" is shown. The second
        // shows its description.
        QCOMPARE(WFTemplatePreviewModel::inputValue(inputs.at(0)), QStringLiteral("string"));
        QCOMPARE(WFTemplatePreviewModel::inputValue(inputs.at(1)), QStringLiteral("Where"));
        // A type of the runner's own stands in for no description as its bounded start.
        WorkflowInput odd = inputs.at(1);
        odd.description.reset();
        odd.type = Outside(QString(1 << 20, u't'));
        const QString shown = WFTemplatePreviewModel::inputValue(odd);
        // The extra one leaves room for the ellipsis after a cut text. A type of 1,048,576 letters
        // must not reach a label whole.
        QVERIFY2(shown.size() <= OutsideText::shownLimit + 1, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.startsWith(u"ttt"));
        const QList<WFStepRow> steps = model.steps();
        // Nested steps are flattened in reading order: the unknown step, the outer condition, the
        // inner condition, the empty step. That gives four rows, and the last is two levels down,
        // so its depth is 2.
        QCOMPARE(steps.size(), 4);
        // An unknown type isn't an error: it gets the question mark symbol and its own name as
        // title. A step without a type has nothing to show but "?".
        QCOMPARE(steps.at(0).symbol, QStringLiteral("questionmark"));
        QCOMPARE(steps.at(0).title, QStringLiteral("no_such_kind"));
        QCOMPARE(steps.at(3).title, QStringLiteral("?"));
        QCOMPARE(steps.at(3).depth, 2);

        // step: a reply without the template's record, or its workflow, is no template of no steps
        // nor one of another template
        for (const QByteArray &reply : { QByteArray("{}"), QByteArray(R"({"template":{"id":"t9"}})"),
                 QByteArray(R"({"template":{"workflow":{"steps":[]}}})"),
                 QByteArray(R"({"template":{"id":"t8","workflow":{"steps":[]}}})"),
                 QByteArray(R"({"template":{"id":"t9","workflow":[]}})") }) {
            host.server().route("GET", "/api/workflow-templates/t9", FakeResponse::json(reply));
            // A new model for each reply, so the error of the reply before can't satisfy the wait
            // below.
            WFTemplatePreviewModel bare(host,
                WFTemplate { .id = Outside(QStringLiteral("t9")), .name = Outside(QStringLiteral("T")) });
            bare.fetch();
            QTRY_VERIFY(bare.error());
            QCOMPARE(*bare.error(), QStringLiteral("The runner's reply couldn't be read."));
            QVERIFY(!bare.workflow());
        }
    }

    // Each row gives a reply, the document that must come out of it and whether it is flagged as
    // dangerous. The prompt in the test is "do it", which is where the added descriptions come
    // from.
    void generatedDocuments_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("dangerous");
        QTest::newRow("description added") << QByteArray(R"({"workflow":{"name":"A"}})")
                                           << QByteArray(R"({"name":"A","description":"do it"})") << false;
        // A null description counts as missing and is filled in. The flag is read loosely: the
        // text "YES" is true, and the 0 in the next row is false.
        QTest::newRow("null description replaced")
            << QByteArray(R"({"workflow":{"description":null},"hasDangerousSteps":"YES"})")
            << QByteArray(R"({"description":"do it"})") << true;
        // An empty text is a description the reply did give, so the prompt must not overwrite it.
        QTest::newRow("empty description kept")
            << QByteArray(R"({"workflow":{"description":""},"hasDangerousSteps":0})")
            << QByteArray(R"({"description":""})") << false;
        // A workflow that isn't an object is treated as an empty one, which then gets the prompt
        // as its description. The generation counts as done, not as failed; the last row does the
        // same for a reply that isn't an object.
        QTest::newRow("no workflow") << QByteArray(R"({"workflow":[1]})")
                                     << QByteArray(R"({"description":"do it"})") << false;
        QTest::newRow("not an object")
            << QByteArray(R"([true])") << QByteArray(R"({"description":"do it"})") << false;
    }
    void generatedDocuments()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, document);
        QFETCH(bool, dangerous);
        Test::PageFixture host;
        host.server().route("POST", "/api/workflows/generate", FakeResponse::json(reply));
        WorkflowGenerateModel model(host);
        QVERIFY(!model.canGenerate());
        // The blanks around the prompt are cut before sending, as the request body compared at the
        // end shows.
        model.setPrompt(" \n do it \t\n");
        QVERIFY(model.canGenerate());
        model.generate();
        // generating() is already true when generate() returns. Without that, the wait for it to
        // turn false could pass before the request was made.
        QVERIFY(model.generating());
        QTRY_VERIFY(!model.generating());
        QCOMPARE(*model.result(), Test::json(document));
        QCOMPARE(model.dangerous(), dangerous);
        // Both sides are parsed, so key order and spacing don't matter, but one key too many in
        // the request would fail.
        QCOMPARE(Test::json(host.last("POST", "/api/workflows/generate")->body),
            Test::json(R"({"prompt":"do it"})"));
    }

    void generationCountsNestedStepsAndKeepsTheOldDocument()
    {
        Test::PageFixture host;
        host.server().route("POST", "/api/workflows/generate",
            FakeResponse::json(R"({"workflow":{"name":"Five","steps":[{"type":"wait"},
                {"type":"ifCondition","thenSteps":[{"type":"wait"},{"type":"wait"},{"type":"wait"}]}]}})"));
        WorkflowGenerateModel model(host);
        model.setPrompt("five");
        model.generate();
        QTRY_VERIFY(model.result().has_value());
        // The two outer steps and the three inside the condition make five. Counting the outer
        // list alone would give "2 steps".
        QCOMPARE(model.resultStepCount(), QStringLiteral("5 steps"));
        QCOMPARE(model.resultName().wire(), QStringLiteral("Five"));
        // step: a failure keeps the document and says why
        host.server().route(
            "POST", "/api/workflows/generate", FakeResponse::json(R"({"error":"No AI provider"})", 503));
        model.generate();
        // Waits on generating() and not on result(), which still holds the first document and
        // would end the wait at once.
        QTRY_VERIFY(!model.generating());
        QCOMPARE(model.error(), std::optional<QString>("No AI provider"));
        QCOMPARE(model.resultName().wire(), QStringLiteral("Five"));
        // step: a cancelled generation shows no error
        host.server().route("POST", "/api/workflows/generate", FakeResponse::held());
        model.generate();
        // Starting again clears the error of the last attempt before the new reply is known.
        QVERIFY(!model.error());
        QTRY_COMPARE(host.server().heldCount(), 1);
        model.cancel();
        // cancel() ends the generating state within the call, without waiting for the network.
        QVERIFY(!model.generating());
        QTest::qWait(20); // the cancelled request changes nothing meanwhile
        QVERIFY(!model.error());
    }

    // Regenerating must not take away what the user already has: while the second request runs,
    // the first document can still be opened.
    void sheetOpensThePreviousDocumentDuringARegeneration()
    {
        Test::PageFixture host;
        host.server().route(
            "POST", "/api/workflows/generate", FakeResponse::json(R"({"workflow":{"id":"g1"}})"));
        QWidget window;
        // Filled by the sheet's callback, which is how the sheet hands a document over. It stays
        // empty until Open is clicked.
        std::optional<JSONValue> opened;
        auto *sheet = new WorkflowGenerateSheet(
            host, [&](const JSONValue &doc) { opened = doc; }, &window);
        QVERIFY(!sheet->generateButton()->isEnabled());
        // An example button puts its text into the prompt, and that in turn enables Generate,
        // which was off for the empty prompt.
        sheet->exampleButtons().at(1)->click();
        QCOMPARE(sheet->promptEditor()->toPlainText(),
            QStringLiteral("Log in to my staging app with {{email}} and check the dashboard loads"));
        QVERIFY(sheet->generateButton()->isEnabled());
        sheet->generateButton()->click();
        QTRY_VERIFY(sheet->model().result().has_value());
        // The window isn't shown in this test, so isVisible() would be false for both buttons.
        // isVisibleTo() asks whether a button would show if the sheet did.
        QVERIFY(sheet->regenerateButton()->isVisibleTo(sheet));
        QVERIFY(!sheet->generateButton()->isVisibleTo(sheet));
        host.server().route("POST", "/api/workflows/generate", FakeResponse::held());
        sheet->regenerateButton()->click();
        QTRY_COMPARE(host.server().heldCount(), 1);
        // The second request is still held, so the document can only be the first one, g1. Opening
        // it also ends the generation under way.
        sheet->openButton()->click();
        QCOMPARE((*opened)["id"], JSONValue("g1"));
        QVERIFY(!sheet->model().generating());
    }

    // A generated workflow's name as the reply has it: a 300-letter word and a megabyte end in "…"
    // within the sheet, whole (bounded) in the tooltip, and the sheet stays its own width.
    void aLongGeneratedNameEndsWithinTheSheet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("300 letters") << QString(300, u'N');
        QTest::newRow("a megabyte") << QString(1 << 20, u'M');
        // The ampersand tests the escaping in the tooltip, and the line break tests that the label
        // takes no second line.
        QTest::newRow("R&D with lines") << QStringLiteral("R&D nightly\nsecond line");
    }

    void aLongGeneratedNameEndsWithinTheSheet()
    {
        QFETCH(QString, name);
        Test::PageFixture host;
        // The body is built as a JSON value and then serialised, so that the line break in a name
        // is escaped properly. Pasted into a JSON text it would make the reply unreadable.
        host.server().route("POST", "/api/workflows/generate",
            FakeResponse::json(
                *JSONValue::object({ { QStringLiteral("workflow"),
                                       JSONValue::object({ { QStringLiteral("name"), JSONValue(name) } }) } })
                     .serialize()));
        QWidget window;
        window.resize(960, 619);
        auto *sheet = new WorkflowGenerateSheet(
            host, [](const JSONValue &) {}, &window);
        // The window is really shown, because the widths measured below come from a finished
        // layout.
        window.show();
        sheet->show();
        sheet->exampleButtons().at(0)->click();
        sheet->generateButton()->click();
        QTRY_VERIFY(sheet->model().result().has_value());
        QTRY_VERIFY(sheet->resultName()->isVisible());
        // tooWide() returns a description of what doesn't fit, or an empty text when everything
        // does. It goes into the failure message.
        const QString wide = Test::tooWide(sheet, sheet->width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        QVERIFY(sheet->width() <= window.width());
        QLabel *label = sheet->resultName();
        // The added one is the ellipsis of a cut name.
        QVERIFY(label->text().size() <= OutsideText::rowLimit + 1);
        QVERIFY(!label->text().contains(u'\n'));
        // Without its ellipsis, if it has one, the label must be a plain start of the name:
        // nothing replaced, reordered or added.
        QVERIFY(name.startsWith(label->text().chopped(label->text().endsWith(u'\u2026') ? 1 : 0)));
        // Looks for the name's first line, at most 200 letters of it, in its escaped form, since a
        // tooltip may be read as rich text. The ampersand in "R&D nightly" must therefore appear
        // as an entity.
        QVERIFY(label->toolTip().contains(name.section(u'\n', 0, 0).left(200).toHtmlEscaped()));
    }

    // A template whose category is a 300-character word: the gallery stays inside its window at both
    // sizes, the card and the preview's heading end the category in an ellipsis inside their width,
    // and the picker filters by the category as the runner named it.
    void longCategoryKeepsTheGalleryInsideItsWindow()
    {
        const QString word(300, u'C');
        Test::PageFixture host;
        host.server().route("GET", "/api/workflow-templates",
            FakeResponse::json(QStringLiteral(
                R"({"templates":[{"id":"t1","name":"Daily","category":"%1"},{"id":"t2","name":"Loose"}]})")
                                   .arg(word)
                                   .toUtf8()));
        host.server().route("GET", "/api/workflow-templates/t1",
            FakeResponse::json(R"({"template":{"id":"t1","workflow":{"id":"t1wf","steps":[]}}})"));
        QWidget window;
        SheetPresenter sheets(&window);
        auto *view = new WorkflowTemplatesView(host, sheets, [](const JSONValue &) {});
        (new QVBoxLayout(&window))->addWidget(view);
        window.show();
        // The cards are built from the reply, so nothing can be measured before they exist.
        QTRY_COMPARE(view->cards().size(), 2);
        const QString wide = Test::tooWideAtEitherSize(window);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        WFTemplateCard *card = nullptr;
        // The card is found by its id, so the test doesn't depend on the order in which the
        // gallery lays them out.
        for (WFTemplateCard *each : view->cards())
            if (each->templ().id == u"t1")
                card = each;
        QVERIFY(card);
        const QString cardWide = Test::tooWide(card, card->width());
        QVERIFY2(cardWide.isEmpty(), qPrintable(cardWide));
        // The picker's segment holds a bounded start; choosing it filters by the whole category.
        const QStringList options = view->categoryPicker()->options();
        // "All", the long category, and "Other" for the template without one. The categories are
        // sorted, so the long one, starting with C, is at index 1.
        QCOMPARE(options.size(), 3);
        QVERIFY(options.at(1).size() <= OutsideText::rowLimit + 1);
        // Emits the picker's signal as a choice by the user would. The view filters within the
        // call, so the cards are counted without a wait.
        Q_EMIT view->categoryPicker()->activated(1);
        QCOMPARE(view->cards().size(), 1);
        // The option's text is cut, so filtering by that text would match nothing. The choice has
        // to be mapped back to the full 300 letters.
        QCOMPARE(view->model().category().wire(), word);

        QTest::mouseClick(view->cards().value(0), Qt::LeftButton);
        // The sheet may appear after the click has returned, so this waits for it. The cast is
        // repeated below because the macro yields no value.
        QTRY_VERIFY(qobject_cast<WFTemplatePreview *>(sheets.current()));
        auto *preview = qobject_cast<WFTemplatePreview *>(sheets.current());
        const QString sheetWide = Test::tooWide(preview, preview->width());
        QVERIFY2(sheetWide.isEmpty(), qPrintable(sheetWide));
    }

    // A template's steps read from its file: an unknown type of 300 unbroken letters, one that starts
    // with a Hebrew letter, a megabyte selector and a loop over a Hebrew name. Each row holds a bounded
    // start of what it shows, our words keep their place around the name, and the preview stays inside
    // its window at both sizes.
    void longStepTextsKeepThePreviewInsideItsWindow()
    {
        const QString word(300, u'T');
        const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD_step");
        Test::PageFixture host;
        host.server().route("GET", "/api/workflow-templates",
            FakeResponse::json(R"({"templates":[{"id":"t1","name":"Daily"}]})"));
        // The Hebrew name goes in twice, as a step type and as the loop's variable, so it is seen
        // both alone and among our words. The megabyte text sits in a selector, which feeds the
        // summary and not the title.
        host.server().route("GET", "/api/workflow-templates/t1",
            FakeResponse::json(QStringLiteral(R"({"template":{"id":"t1","workflow":{"id":"w","steps":[
                {"type":"%1"},{"type":"%2"},{"type":"no_such_kind","selector":"%3"},
                {"type":"forEach","itemVar":"%2","arrayVar":"rows"}]}}})")
                                   .arg(word, hebrew, QString(1 << 20, u's'))
                                   .toUtf8()));
        QWidget window;
        SheetPresenter sheets(&window);
        auto *view = new WorkflowTemplatesView(host, sheets, [](const JSONValue &) {});
        (new QVBoxLayout(&window))->addWidget(view);
        window.show();
        QTRY_COMPARE(view->cards().size(), 1);
        QTest::mouseClick(view->cards().value(0), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<WFTemplatePreview *>(sheets.current()));
        auto *preview = qobject_cast<WFTemplatePreview *>(sheets.current());
        // steps() reads the fetched document, so the sheet being open isn't enough; the reply has
        // to be in.
        QTRY_VERIFY(preview->model().workflow().has_value());

        const QList<WFStepRow> steps = preview->model().steps();
        QCOMPARE(steps.size(), 4);
        for (const WFStepRow &row : steps) {
            QVERIFY2(row.title.text().size() <= 41, qPrintable(row.title.text().left(20)));
            QVERIFY2(row.summary.text().size() <= OutsideText::rowLimit + 1,
                qPrintable(row.summary.text().left(20)));
        }
        QVERIFY(steps.at(0).title.text().startsWith(u"TTT"));
        // Alone in its field, the name needs no marks around it.
        QCOMPARE(steps.at(1).title, hebrew);
        QVERIFY(steps.at(2).summary.text().startsWith(u"sss"));
        // Both names are wrapped in isolation marks. Without them the Hebrew letters could pull
        // "in" and "rows" out of their places on screen.
        QCOMPARE(steps.at(3).summary, QStringLiteral("\u2068%1\u2069 in \u2068rows\u2069").arg(hebrew));

        const QString sheetWide = Test::tooWide(preview, preview->width());
        QVERIFY2(sheetWide.isEmpty(), qPrintable(sheetWide));
        const QString wide = Test::tooWideAtEitherSize(window);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // Goes through the gallery as a user would: choose a category, search in vain, open a card,
    // use the template. The steps share one view, so each has to undo its filter before the next.
    void galleryScript()
    {
        Test::PageFixture host;
        host.server().route("GET", "/api/workflow-templates", FakeResponse::json(Catalogue));
        host.server().route("GET", "/api/workflow-templates/t1",
            FakeResponse::json(R"({"template":{"id":"t1","workflow":{"id":"t1wf","steps":[]}}})"));
        QWidget window;
        SheetPresenter sheets(&window);
        QList<JSONValue> used;
        auto *view = new WorkflowTemplatesView(host, sheets, [&](const JSONValue &doc) { used.append(doc); });
        (new QVBoxLayout(&window))->addWidget(view);
        window.resize(1000, 700);
        window.show();
        QTRY_COMPARE(view->cards().size(), 4);
        // step: the picker reads All, then the categories
        QCOMPARE(
            view->categoryPicker()->options(), (QStringList { "All", "Ops", "Other", "Reports", "Testing" }));
        // Index 3 is "Reports", counted with "All" at 0, and Catalogue has one template there.
        // Index 0 below lifts the filter again, so that the search runs over all four.
        Q_EMIT view->categoryPicker()->activated(3);
        QCOMPARE(view->cards().size(), 1);
        Q_EMIT view->categoryPicker()->activated(0);
        // step: a search without matches
        view->searchField()->setText(QStringLiteral("\u05D0\u05D1 zzz"));
        QCOMPARE(view->overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(view->emptyTitle(), QStringLiteral("No Matches"));
        // A right-to-left search stays inside its quotes, after our words.
        bool isolated = false;
        // Searches all labels under the view for the whole sentence, marks included, so one
        // matching label is enough.
        for (const QLabel *label : view->findChildren<QLabel *>())
            isolated = isolated
                || label->text() == QStringLiteral("No template matches “\u2068\u05D0\u05D1 zzz\u2069”.");
        QVERIFY(isolated);
        // The subtitle counts the whole gallery, even while the search shows nothing.
        QCOMPARE(view->subtitle()->text(), QStringLiteral("4 templates"));
        // Without this the cards would stay filtered away, and the loop below would find no card
        // to click.
        view->searchField()->clear();
        // step: a card opens its preview; Use Template closes it before the page gets the document
        WFTemplateCard *daily = nullptr;
        for (WFTemplateCard *card : view->cards()) {
            if (card->templ().id == u"t1")
                daily = card;
        }
        QTest::mouseClick(daily, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<WFTemplatePreview *>(sheets.current()));
        auto *preview = qobject_cast<WFTemplatePreview *>(sheets.current());
        // The button is enabled some time after the sheet opens, once the template's document has
        // arrived. A click before that would do nothing.
        QTRY_VERIFY(preview->useButton()->isEnabled());
        preview->useButton()->click();
        QCOMPARE(used.size(), 1);
        // The page gets the workflow inside the template, with its own id "t1wf", and not the
        // template's record "t1".
        QCOMPARE(used.first()["id"], JSONValue("t1wf"));
        // The model drops the preview within the click, while the sheet may take a moment longer
        // to leave the window, hence the wait on the next line.
        QVERIFY(!view->model().preview());
        QTRY_VERIFY(!sheets.current());
    }
};

PELORIN_TEST(tst_WorkflowTemplates)
#include "tst_WorkflowTemplates.moc"
