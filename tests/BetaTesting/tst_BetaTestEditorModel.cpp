/*
 * Tests the editor for a stored or new test: its validation, its AI scenario suggestions, what it
 * saves, and how its sheet copes with long or unusual text. Model tests edit through edit(),
 * setScenarioText(), setInclude() and setExclude(), then run generate() or save() against the
 * fixture's fake runner and read the error, the text or the request body. Sheet tests put a
 * BetaTestEditor on the same model and check that widgets and model agree. Scenarios live both as
 * text with one entry per line and as a list, and several tests turn on when the one is turned
 * into the other.
 */
#include "BetaTesting/BetaTestEditor.h"
#include "BetaTesting/BetaTestEditorModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "PageWidths.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TestingKit/TestingFields.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

const QString testsPath = u"/api/beta-testing/projects/w%2F1/tests"_s;
// Generating goes to a path that names no project, unlike saving, so one key serves all the tests.
const QString generateKey = u"POST /api/beta-testing/generate-scenarios"_s;

// saved counts the calls of the model's callback. The editor is declared last and so destroyed
// first, before the counter and the fixture's model that it uses.
struct EditorReady : Test::BetaTestingFixture
{
    int saved = 0;
    std::unique_ptr<BetaTestEditorModel> editor;
    // Without a stored test the editor starts from a blank one, which saves as a new test. A
    // stored one brings its ID, and saving replaces it.
    explicit EditorReady(
        const QByteArray &project = R"({"id":"w/1","name":"Shop","url":"https:\/\/shop.example.com"})",
        std::optional<BetaTest> test = std::nullopt)
    {
        makeReady();
        editor
            = std::make_unique<BetaTestEditorModel>(*model, Test::decoded<BetaProject>(Test::json(project)),
                test.value_or(BetaTest::blank(u"w/1"_s)), [this] { ++saved; });
    }
    // Returns the body of the first listed request with this method, or an empty array when there
    // is none. Where requests of the same method go to different paths, as with generate and save,
    // the path has to be compared as well.
    QByteArray sentBody(const QByteArray &method) const
    {
        for (const Test::FakeRequest &request : runner.requests())
            if (request.method == method)
                return request.body;
        return {};
    }
};

// Builds "step 1" up to "step count", joined by the given separator. A separator with extra line
// breaks puts blank lines between the entries.
QString numbered(int count, const QString &between = u"\n"_s)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(u"step "_s + QString::number(i));
    return lines.join(between);
}

} // namespace

class tst_BetaTestEditorModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // validationIssue() reports one issue at a time, so these cases fix which rule speaks first as
    // well as what each one says.
    void rulesInOrder()
    {
        struct Case
        {
            const char *name;
            std::function<void(BetaTestEditorModel &)> change;
            std::optional<QString> issue;
        };
        // The name rule comes before the others, so a case about another rule must set a name
        // first. The spaces around it show that the name is trimmed before it is judged.
        const auto named
            = [](BetaTestEditorModel &m) { m.edit([](BetaTest &t) { t.name = Outside(u"  Checkout "_s); }); };
        const QList<Case> cases {
            { "blank name",
                [](BetaTestEditorModel &m) { m.edit([](BetaTest &t) { t.name = Outside(u" \t "_s); }); },
                u"Name is required."_s },
            { "a trimmed name passes", named, std::nullopt },
            { "50 among blank lines",
                [&](BetaTestEditorModel &m) {
                    named(m);
                    // The separator leaves two blank lines between entries, so the text has 50 +
                    // 49 × 2 = 148 lines but still 50 scenarios, which is the most allowed.
                    m.setScenarioText(Outside(numbered(50, u"\n \n\n"_s)));
                },
                std::nullopt },
            { "51 scenarios",
                [&](BetaTestEditorModel &m) {
                    named(m);
                    m.setScenarioText(Outside(numbered(51)));
                },
                u"At most 50 scenarios."_s },
            { "the include pattern first",
                [&](BetaTestEditorModel &m) {
                    named(m);
                    // Both pattern fields are bad, and the include field is reported. Its first
                    // line is valid, so lines are checked one by one, and the message quotes the
                    // failing line without its spaces.
                    m.setInclude(Outside(u"/ok\n  (  "_s));
                    m.setExclude(Outside(u"[bad"_s));
                },
                u"“\u2068(\u2069” isn't a valid regular expression."_s },
            { "a bad cron while off",
                [&](BetaTestEditorModel &m) {
                    named(m);
                    // A schedule that is switched off may hold any text; the next case switches it
                    // on, and the same text becomes an issue.
                    m.edit([](BetaTest &t) { t.scheduleCron = Outside(u"soon"_s); });
                },
                std::nullopt },
            { "a bad cron while on",
                [&](BetaTestEditorModel &m) {
                    named(m);
                    m.edit(
                        [](BetaTest &t) { t.scheduleCron = Outside(u"soon"_s), t.scheduleEnabled = true; });
                },
                u"The schedule isn't a valid cron expression."_s },
            { "an http Slack webhook",
                [&](BetaTestEditorModel &m) {
                    named(m);
                    m.edit([](BetaTest &t) { t.slackWebhook = Outside(u"http://hooks.example.com/x"_s); });
                },
                u"The Slack webhook must be an https URL."_s },
        };
        for (const Case &c : cases) {
            // A new editor for each case, so that no earlier name or pattern hides the rule under
            // test.
            EditorReady f;
            c.change(*f.editor);
            QVERIFY2(f.editor->validationIssue() == c.issue,
                qPrintable(
                    QString::fromLatin1(c.name) + u": "_s + f.editor->validationIssue().value_or(u"none"_s)));
        }
    }

    void suggestionsAreTextsOrNamedScenarios()
    {
        // Spaces in a suggestion are kept at this stage. In an object the description wins over
        // the name, and the name is used when there is no description.
        const JSONValue reply = Test::json(R"({"scenarios":["  Pay  ",
          {"description":"Log in","name":"ignored"},{"name":"Search"}]})");
        QCOMPARE(BetaTesting::wireTexts(BetaTestEditing::suggestions(reply).value_or(QList<Outside>())),
            QStringList({ u"  Pay  "_s, u"Log in"_s, u"Search"_s }));
        // A number or a boolean is its text; what has no text (null, an object of neither) suggests nothing.
        const JSONValue mixed
            = Test::json(R"({"scenarios":["a",3,true,null,[1],{"name":{}},{},{"description":2.5}]})");
        QCOMPARE(BetaTesting::wireTexts(BetaTestEditing::suggestions(mixed).value_or(QList<Outside>())),
            QStringList({ u"a"_s, u"3"_s, u"true"_s, u"2.5"_s }));
        // No list is an unreadable reply, never one without suggestions.
        for (const char *bad : { R"({"scenarios":{}})", R"(["a"])", "{}" })
            QVERIFY2(!BetaTestEditing::suggestions(Test::json(bad)), bad);

        // Existing entries first; a suggestion equal to one is dropped, one differing in case kept.
        const auto merged = [](const QString &existing, const QString &suggested) {
            return BetaTesting::wireTexts(
                BetaTestEditing::merged(BetaTesting::outsideTexts(existing.split(QChar(10))),
                    BetaTesting::outsideTexts(suggested.split(QChar(10)))));
        };
        // Suggestions are compared with the existing entries and not with one another: "Pay" is
        // dropped, while both copies of "New" stay.
        QCOMPARE(merged(u"Pay"_s, u"Pay\npay\nNew\nNew"_s),
            QStringList({ u"Pay"_s, u"pay"_s, u"New"_s, u"New"_s }));
        // mid(50) leaves steps 51 to 60 as suggestions. After the 45 existing entries there is
        // room for five, so the merged list ends at step 55.
        const QStringList fifty = merged(numbered(45), numbered(60).split(QChar(10)).mid(50).join(QChar(10)));
        QCOMPARE(fifty.size(), 50);
        QCOMPARE(fifty.last(), u"step 55"_s);
        // The limit also cuts existing entries: 52 of them come back as 50, and the suggestion
        // finds no room.
        QCOMPARE(merged(numbered(52), u"x"_s).size(), 50);
    }

    // Suggestions that are a 300-character word, right to left, marked up or with a combining mark
    // land in the scenarios editor as lines to edit, wrapped inside the sheet at both window sizes,
    // and Save sends each as the AI wrote it.
    void longAndRightToLeftSuggestionsFitTheEditorAndSaveAsSent()
    {
        // In order: a word with no place to break, Hebrew mixed with Latin, markup with an entity
        // and a right-to-left override (U+202E), and a letter followed by a combining accent.
        const QStringList suggested { QString(300, u'w'), u"\u05D1\u05D3\u05D9\u05E7\u05D4 Pay by card"_s,
            u"<b>Search</b> for &amp; \u202Eshoes"_s, u"Cafe\u0301 menu"_s };
        QJsonArray list;
        for (const QString &suggestion : suggested)
            list.append(suggestion);
        const QByteArray reply = QJsonDocument(QJsonObject { { u"scenarios"_s, list } }).toJson();
        for (const QSize size : { QSize(1280, 820), QSize(960, 619) }) {
            EditorReady f;
            f.editor->edit([](BetaTest &t) { t.name = Outside(u"Checkout"_s); });
            // One scenario is there beforehand, so the test also shows that suggestions are added
            // after it and don't replace it.
            f.editor->setScenarioText(Outside(u"Log in"_s));
            f.actions.insert(generateKey, FakeResponse::json(reply));
            QWidget window;
            window.resize(size);
            window.show();
            BetaTestEditor sheet(*f.editor, &window);
            sheet.show();
            QTRY_VERIFY(sheet.isVisible());
            QVERIFY(sheet.tabs());
            // The scenarios field is on the second tab and must be showing before its wrapping can
            // be measured.
            sheet.tabs()->setCurrentIndex(1);
            Q_EMIT sheet.tabs()->activated(1);
            QCoro::waitFor(f.editor->generate());
            QPlainTextEdit *field = sheet.scenariosField();
            QVERIFY(field);
            QTRY_VERIFY(field->isVisible());
            QVERIFY(!field->isReadOnly());
            // The override shows as its code, so what is typed after it reads in the order typed.
            QCOMPARE(field->toPlainText(),
                (QStringList { u"Log in"_s } + suggested)
                    .join(u'\n')
                    .replace(u'\u202E', OutsideText::codeOf(0x202E)));
            // One existing scenario and four suggestions.
            QCOMPARE(sheet.counterLabel()->text(), u"5/50 scenarios, one per line"_s);
            // A maximum of 0 means there is nothing to scroll sideways to, so even the
            // 300-character word is wrapped. The check is retried because the layout may settle
            // after the text is set.
            QTRY_COMPARE(field->horizontalScrollBar()->maximum(), 0);
            // The sheet must fit whichever is narrower, itself or the window; tooWide() gives an
            // empty text when nothing exceeds that room.
            const int room = qMin(sheet.width(), size.width());
            const QString wide = Test::tooWide(&sheet, room);
            QVERIFY2(wide.isEmpty(), qPrintable(QString::number(size.width()) + u": "_s + wide));

            QCoro::waitFor(f.editor->save());
            QByteArray saved;
            // Generating is a POST too, so the path is compared to pick out the save.
            for (const Test::FakeRequest &request : f.runner.requests())
                if (request.method == "POST" && request.rawPath == testsPath.toUtf8())
                    saved = request.body;
            // The saved text holds the real U+202E, not the code shown in the field, so the
            // display form must never be read back into the scenarios.
            QCOMPARE(
                Test::json(saved)["testScenarios"].stringArray(), QStringList { u"Log in"_s } + suggested);
        }
    }

    void suggestionRequestCarriesTheContext()
    {
        EditorReady bare;
        const JSONValue sent = bare.editor->suggestionBody();
        // The description key is sent as null when neither the project nor the test has anything
        // to say; it isn't left out.
        QCOMPARE(sent.keys().size(), 2);
        QVERIFY(sent.contains(u"description") && sent["description"].isNull());
        QCOMPARE(sent["url"].string(), u"https://shop.example.com"_s);
        BetaTest test = BetaTest::blank(u"w/1"_s);
        test.objective = Outside(u"checkout"_s);
        EditorReady some(R"({"id":"w/1","url":"u","description":"A shop"})", test);
        // The project's description and the test's objective are joined into one text, with a full
        // stop and a space between them.
        QCOMPARE(some.editor->suggestionBody()["description"].string(), u"A shop. checkout"_s);
    }

    // Runs one editor through four replies in turn, so each step also shows what the previous one
    // left in the text and the error.
    void generateMergesOrSaysWhyNot()
    {
        EditorReady f;
        f.editor->setScenarioText(Outside(u"  Pay by card\n\n\tSearch  "_s));
        f.actions.insert(generateKey, FakeResponse::json(R"({"scenarios":[]})"));
        QCoro::waitFor(f.editor->generate());
        QCOMPARE(f.editor->error(),
            u"The AI didn't suggest any scenarios. Check that an AI provider is configured in Settings."_s);
        // An empty list of suggestions leaves the text exactly as typed, spaces and blank lines
        // included.
        QCOMPARE(f.editor->scenarioText().wire(), u"  Pay by card\n\n\tSearch  "_s);

        // Even when nothing new comes, the text is rewritten in its plain form; the error stays.
        f.actions.insert(generateKey, FakeResponse::json(R"({"scenarios":["Search"]})"));
        QCoro::waitFor(f.editor->generate());
        // "Search" was typed with a tab and spaces around it and still counts as equal to the
        // suggestion, since entries are trimmed before the comparison.
        QCOMPARE(f.editor->scenarioText().wire(), u"Pay by card\nSearch"_s);
        QVERIFY(f.editor->error().has_value());

        f.actions.insert(generateKey, FakeResponse::json(R"({"error":"no provider"})", 500));
        QCoro::waitFor(f.editor->generate());
        // When the runner explains its failure, its own words are shown.
        QCOMPARE(f.editor->error(), u"no provider"_s);
        // The generating state has to end on failure too.
        QVERIFY(!f.editor->isGenerating());

        // A reply without its list couldn't be read: no word of a missing AI provider.
        f.actions.insert(generateKey, FakeResponse::json(R"({"scenarios":{}})"));
        QCoro::waitFor(f.editor->generate());
        QCOMPARE(f.editor->error(), u"The runner's reply couldn't be read."_s);
        QCOMPARE(f.editor->scenarioText().wire(), u"Pay by card\nSearch"_s);
    }

    void saveCreatesOrReplaces()
    {
        EditorReady f;
        f.editor->edit([](BetaTest &t) { t.name = Outside(u" Checkout "_s); });
        f.editor->setScenarioText(Outside(u"a\n\n b "_s));
        f.editor->setInclude(Outside(u" /cart "_s));
        // The first save is refused, which lets the test check what the model holds before the
        // retry.
        f.actions.insert(u"POST "_s + testsPath, FakeResponse::json(R"({"error":"full"})", 409));
        QCoro::waitFor(f.editor->save());
        QCOMPARE(f.editor->error(), u"full"_s);
        QCOMPARE(f.saved, 0);
        // The lists were taken from the texts even though the save failed.
        QCOMPARE(BetaTesting::wireTexts(f.editor->test().testScenarios), QStringList({ u"a"_s, u"b"_s }));
        QCOMPARE(BetaTesting::wireTexts(f.editor->test().includePatterns), QStringList({ u"/cart"_s }));

        // Retry saves again: once the runner takes it, the sheet closes.
        f.actions.remove(u"POST "_s + testsPath);
        // The spy is created after the refused save, so its count covers the retry.
        QSignalSpy closed(f.editor.get(), &BetaTestEditorModel::closeRequested);
        f.editor->retry();
        // The old error goes as soon as retry() is called, before the reply arrives.
        QVERIFY(!f.editor->error());
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(f.saved, 1);
        const JSONValue body = Test::json(f.sentBody("POST"));
        QCOMPARE(body["name"].string(), u"Checkout"_s);
        // The new test's body carries neither its own ID nor the project's; the project is named
        // by the path.
        QVERIFY(!body.contains(u"id") && !body.contains(u"webappId"));

        // The stored ID makes save() a PUT to that test's own path, with the slash in the ID
        // escaped as in the project's.
        BetaTest stored = Test::decoded<BetaTest>(Test::json(R"({"id":"t/1","name":"Old"})"));
        EditorReady g(R"({"id":"w/1","name":"Shop"})", stored);
        QCoro::waitFor(g.editor->save());
        QCOMPARE(g.count("PUT", "/api/beta-testing/projects/w%2F1/tests/t%2F1"), 1);
    }

    // A test stored with megabyte texts opens each editor's start, read-only; a budget step or
    // typing then leaves them as stored, and Save sends them whole.
    void sheetOpensLongStoredTextsReadOnlyAndSavesThemWhole()
    {
        // 1 << 20 is 1048576 characters, far above what the fields show.
        const QString mega(1 << 20, u'm');
        BetaTest stored = Test::decoded<BetaTest>(Test::json(R"({"id":"t1","name":"Old"})"));
        stored.name = Outside(mega);
        stored.description = Outside(mega);
        stored.objective = Outside(mega);
        stored.testScenarios = { Outside(mega) };
        // The webhook keeps a valid https start, because a validation issue would stand in the way
        // of the save below.
        const QString webhook = u"https://hooks.example.com/"_s + mega;
        stored.slackWebhook = Outside(webhook);
        EditorReady f(R"({"id":"w/1","name":"Shop"})", stored);
        BetaTestEditor sheet(*f.editor);
        sheet.show();
        // Single-line fields show a shortened text. If they took typing, the shortened text could
        // replace the stored one, so they must be read-only; the key presses check this together
        // with the body compared at the end.
        for (QLineEdit *field : { sheet.nameField(), sheet.slackField() }) {
            QVERIFY(field->isReadOnly());
            QVERIFY(field->text().size() <= OutsideText::shownLimit + 1);
            QTest::keyClicks(field, u"x"_s);
        }
        const QList<QPlainTextEdit *> editors = sheet.findChildren<QPlainTextEdit *>();
        QCOMPARE(editors.size(), 5); // description, objective, scenarios, include, exclude
        for (QPlainTextEdit *editor : editors) {
            QVERIFY(editor->toPlainText().size() <= OutsideText::detailLimit + 1);
            // The description, objective and scenarios hold the long text and are read-only. The
            // two pattern editors are empty and stay editable.
            QCOMPARE(editor->isReadOnly(), editor->toPlainText().startsWith(u"mmm"_s));
        }
        QVERIFY(sheet.scenariosField()->isReadOnly());
        // A budget step changes the model while the sheet is open. The scenarios field must stay
        // read-only through that update and not write its shortened text back.
        sheet.pagesField()->stepUp();
        QVERIFY(sheet.scenariosField()->isReadOnly());
        QCoro::waitFor(f.editor->save());
        const JSONValue body = Test::json(f.sentBody("PUT"));
        for (const char *key : { "name", "description", "objective" })
            QCOMPARE(body[QString::fromLatin1(key)].string(), std::optional(mega));
        QCOMPARE(body["testScenarios"].at(0).string(), std::optional(mega));
        QCOMPARE(body["slackWebhook"].string(), std::optional(webhook));
        // The field showed 20 for the absent limit, and one step adds 5.
        QCOMPARE(body["maxPages"].intValue(), 25);
    }

    void sheetShowsBudgetAbsentUntilPressed()
    {
        BetaTest stored
            = Test::decoded<BetaTest>(Test::json(R"({"id":"t1","name":"Old","testScenarios":["a"]})"));
        EditorReady f(R"({"id":"w/1","name":"Shop"})", stored);
        BetaTestEditor sheet(*f.editor);
        sheet.show();
        // The name is wrapped in isolate marks (U+2068 and U+2069), so a right-to-left name can't
        // reorder the words around it.
        QCOMPARE(sheet.windowTitle(), u"Edit \u2068Old\u2069"_s);
        if (qEnvironmentVariableIsSet("BETA_SHOTS"))
            sheet.grab().save(u"/tmp/beta-test-editor.png"_s);
        QCOMPARE(sheet.saveButton()->text(), u"Save"_s);
        QCOMPARE(sheet.pagesField()->value(), 20);
        QCOMPARE(sheet.interactionsField()->value(), 50);
        QVERIFY(!f.editor->test().maxPages);
        sheet.pagesField()->stepUp();
        // Stepping the pages stores 25 and leaves the interactions absent, so each limit is
        // written on its own.
        QCOMPARE(f.editor->test().maxPages, 25);
        QVERIFY(!f.editor->test().maxInteractions);

        QCOMPARE(sheet.counterLabel()->text(), u"1/50 scenarios, one per line"_s);
        // Setting the text from code goes through the same path as typing: the counter, the issue
        // and the Save button all follow it.
        sheet.scenariosField()->setPlainText(numbered(51));
        QCOMPARE(sheet.counterLabel()->text(), u"51/50 scenarios, one per line"_s);
        QCOMPARE(sheet.issueLabel()->text(), u"At most 50 scenarios."_s);
        QVERIFY(!sheet.saveButton()->isEnabled());

        // isHidden() tells whether the field itself was hidden, whatever the state of its parents,
        // so the answer doesn't depend on which tab is showing.
        QVERIFY(sheet.cronField()->isHidden());
        sheet.scheduleSwitch()->click();
        QVERIFY(!sheet.cronField()->isHidden());

        // The same sheet without a stored test: title and button change, and the missing name is
        // reported before anything is typed.
        EditorReady g;
        BetaTestEditor fresh(*g.editor);
        QCOMPARE(fresh.windowTitle(), u"New Test"_s);
        QCOMPARE(fresh.saveButton()->text(), u"Create"_s);
        QCOMPARE(fresh.issueLabel()->text(), u"Name is required."_s);
    }

    // A web app and a test with a 300-character name: the editor's heading and header end the names
    // in an ellipsis inside the sheet instead of asking for their width, over the window at both
    // sizes.
    void longNamesKeepTheEditorInsideItsSheet()
    {
        const QString word(300, u'w');
        BetaTest stored = Test::decoded<BetaTest>(Test::json(R"({"id":"t1"})"));
        stored.name = Outside(word);
        // The webhook is made long as well, so a field with an unbreakable value is measured along
        // with the headings.
        stored.slackWebhook = Outside(u"https://hooks.example.com/"_s + word);
        // %1 takes the long word as the project's name; the test's name is set directly above.
        EditorReady f(QStringLiteral(R"({"id":"w/1","name":"%1","url":"https:\/\/shop.example.com"})")
                          .arg(word)
                          .toUtf8(),
            stored);
        // Both sheets are built on the same editor model, one after the other, as nothing here
        // edits it.
        for (const QSize size : { QSize(1280, 820), QSize(960, 619) }) {
            QWidget window;
            window.resize(size);
            window.show();
            BetaTestEditor sheet(*f.editor, &window);
            sheet.show();
            QTRY_VERIFY(sheet.isVisible());
            // The names have no place to break, so a label that asked for its full width would
            // push the sheet past this room.
            const int room = qMin(sheet.width(), size.width());
            const QString wide = Test::tooWide(&sheet, room);
            QVERIFY2(wide.isEmpty(), qPrintable(QString::number(size.width()) + u": "_s + wide));
        }
    }
};

PELORIN_TEST(tst_BetaTestEditorModel)
#include "tst_BetaTestEditorModel.moc"
