/*
 * Checks the advanced AI settings from two sides: the options record alone, decoded from JSON and
 * written back by body(), and the tab that loads, edits and saves that record. The tab tests keep
 * one order: start the supervisor, let makeReady() sign the account in, set the GET route, then
 * build the tab and wait until its gate shows Content. The route comes before the tab so that the
 * first load already finds it. What a save sent is read from the fake runner's list of requests.
 */
#include "Panes/PaneActions.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Panes/SecretField.h"
#include "Settings/AI/AIAdvancedModel.h"
#include "Settings/AI/AIAdvancedTab.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "StoredStart.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"
#include "Widgets/SegmentedControl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

// Qt Test calls the private slots in the order they are declared, and keyRule() once for each row
// of keyRule_data(). Each tab test builds its own fixture, so it starts with a fresh home,
// defaults file and fake runner.
class tst_AIAdvanced : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void membersLeftOutTakeTheLoadDefaults()
    {
        const auto options = RunnerClient::decode<AIAdvancedOptions>(*JSONValue::parse("{}"));
        QVERIFY(options);
        AIAdvancedOptions expected;
        expected.embedModel = Outside(); // a load without a model leaves it empty
        QCOMPARE(*options, expected);
        QCOMPARE(options->splitText(), u"50% A / 50% B"_s);
        // Fractions are cut, not rounded: 1500.7 becomes 1500 and 33.3 becomes 33, which leaves
        // 100 - 33 = 67 for B. body() then sends the whole 33, not the 33.3 that was read.
        const auto read = RunnerClient::decode<AIAdvancedOptions>(*JSONValue::parse(
            R"({"contextWindowBudget":1500.7,"abRouting":{"splitPercent":33.3},"embeddingModel":{"apiKey":"__masked__"}})"));
        QVERIFY(read);
        const AIAdvancedOptions &odd = *read;
        QCOMPARE(odd.contextBudget, 1500);
        QCOMPARE(odd.splitText(), u"33% A / 67% B"_s);
        QCOMPARE(odd.body()["abRouting"]["splitPercent"].doubleValue(), 33.0);
        // A masked key only sets the flag that a key is stored. The editable key stays empty, so
        // the mask can't pass for something the user typed.
        QVERIFY(odd.embedKeySet);
        QVERIFY(odd.embedKey.isEmpty());
    }

    // An empty optional in "sent" means that body() has no apiKey member at all, which is
    // different from sending an empty one.
    void keyRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::newRow("nothing") << QString() << std::optional<QString>();
        QTest::newRow("blanks") << u"   "_s << std::optional<QString>();
        QTest::newRow("sentinel") << u"__ZKCZFYB_JYPJJA__"_s << std::optional<QString>();
        // The blanks around the mask are dropped before it is recognised; compared as typed, it
        // would go out as a new key.
        QTest::newRow("masked") << u" __masked__\n"_s << std::optional<QString>();
        QTest::newRow("trimmed") << u"  sk-emb \n"_s << std::optional(u"sk-emb"_s);
    }
    void keyRule()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, sent);
        AIAdvancedOptions options;
        options.embedKey = typed;
        const JSONValue embed = options.body()["embeddingModel"];
        // Presence is checked apart from the text, so an apiKey sent as null would still fail the
        // rows that expect none.
        QCOMPARE(embed.contains(u"apiKey"), sent.has_value());
        QCOMPARE(embed["apiKey"].string(), sent);
    }

    void tabShowsAndSavesTheRecord()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // The record is awkward on purpose: the reasoning picker has no segment for its effort,
        // and both sides of the A/B split name the same provider, which blocks Save while routing
        // is on.
        f.runner.route("GET", u"/api/ai-models/advanced"_s,
            FakeResponse::json(
                R"({"reasoningEffort":"extreme","embeddingModel":{"provider":"voyage","model":"v2"},
                "abRouting":{"enabled":true,"providerA":"primary","providerB":"primary"}})"));
        f.runner.route(
            "PUT", u"/api/ai-models/advanced"_s, FakeResponse::json(R"({"error":"Read-only"})", 500));
        AIAdvancedTab tab(*f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QCOMPARE(tab.reasoningPicker()->currentIndex(), -1); // kept as loaded
        QCOMPARE(tab.embedProviderBox()->count(), 4);
        QCOMPARE(tab.embedProviderBox()->currentText(), u"voyage"_s);
        QVERIFY(tab.keyField()->isVisible());
        QCOMPARE(tab.problemLabel()->text(), u"Pick two different providers."_s);
        QVERIFY(!tab.actions()->saveButton()->isEnabled());

        // Ollama hides the key field; a key typed before still goes out.
        QTest::keyClicks(tab.keyField()->field(), u"k1"_s);
        tab.embedProviderBox()->setCurrentIndex(2);
        // QComboBox sends activated() only for a user's choice, not for setCurrentIndex(), so the
        // test emits it to make the tab take the new provider.
        Q_EMIT tab.embedProviderBox()->activated(2);
        QVERIFY(!tab.keyField()->isVisible());
        // The options are copied after the key and the provider were changed. setOptions()
        // replaces the whole record, so an older copy would undo both edits.
        AIAdvancedOptions off = tab.model().options();
        off.abEnabled = false;
        tab.model().setOptions(off);
        QVERIFY(tab.actions()->saveButton()->isEnabled());
        tab.actions()->saveButton()->click();
        QTRY_COMPARE(tab.model().state().error(), std::optional(u"Read-only"_s));
        QVERIFY(!tab.model().state().notice());
        QCOMPARE(tab.model().options().embedKey, u"k1"_s); // edits stay after a failure
        // last() has to be the failed PUT, which holds as long as a failed save is not followed by
        // a reload.
        const JSONValue body = *JSONValue::parse(f.runner.requests().last().body);
        QCOMPARE(body["reasoningEffort"].string(), u"extreme"_s);
        QCOMPARE(body["embeddingModel"]["apiKey"].string(), u"k1"_s);
        QCOMPARE(body["abRouting"]["enabled"].boolValue(), false);
        // Turning routing off keeps the chosen providers in the body, so the choice is still there
        // when it is turned on again.
        QCOMPARE(body["abRouting"]["providerB"].string(), u"primary"_s);

        // The GET route still answers with the first record, which has no key. The empty key field
        // after this save therefore comes from the reload.
        f.runner.route("PUT", u"/api/ai-models/advanced"_s, FakeResponse::json("{}"));
        tab.actions()->saveButton()->click();
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"Advanced settings saved."_s));
        QTRY_VERIFY(tab.model().options().embedKey.isEmpty()); // reloaded
    }

    // An embedding provider of the runner's own, a megabyte long, is the picker's entry as its
    // bounded start, and stays picked as the runner named it.
    void anUnknownProviderShowsItsStart()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        const QString provider(1 << 20, u'v');
        f.runner.route("GET", u"/api/ai-models/advanced"_s,
            FakeResponse::json(*JSONValue::object(
                { { u"embeddingModel"_s, JSONValue::object({ { u"provider"_s, provider } }) } })
                                    .serialize()));
        AIAdvancedTab tab(*f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QComboBox *box = tab.embedProviderBox();
        QVERIFY(box);
        QVERIFY2(box->currentText().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(box->currentText().size())));
        QVERIFY(box->currentText().startsWith(u"vvv"));
        // The item's data carries the full name while its text is cut. Taking the text as the
        // value would save a shortened provider.
        QCOMPARE(box->currentData().toString(), provider);
        QCOMPARE(tab.model().options().embedProvider, provider);
    }

    // A system prompt stored with a megabyte on one line opens its start, read-only; another edit
    // leaves it so, and Save sends the prompt as stored.
    void aLongStoredPromptOpensItsStartAndSavesWhole()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        const QString prompt(1 << 20, u'p');
        f.runner.route("GET", u"/api/ai-models/advanced"_s,
            FakeResponse::json(*JSONValue::object({ { u"systemPrompt"_s, prompt } }).serialize()));
        f.runner.route("PUT", u"/api/ai-models/advanced"_s, FakeResponse::json("{}"));
        AIAdvancedTab tab(*f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        auto *editor = tab.findChild<QPlainTextEdit *>(u"systemPrompt"_s);
        QVERIFY(editor);
        // notItsStart() gives an empty text when the editor is as expected, and otherwise the text
        // printed with the failure.
        QVERIFY2(Test::notItsStart(editor).isEmpty(), qPrintable(Test::notItsStart(editor)));
        // Typing a key changes the options while the editor holds only part of the prompt. Reading
        // the prompt back from the editor at this point would lose the rest of it.
        QTest::keyClicks(tab.keyField()->field(), u"k1"_s);
        QVERIFY2(Test::notItsStart(editor).isEmpty(), qPrintable(Test::notItsStart(editor)));
        QCOMPARE(tab.model().options().systemPrompt, prompt);
        tab.actions()->saveButton()->click();
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"Advanced settings saved."_s));
        // The body is picked by method because other requests, such as the reload after the save,
        // may follow the PUT.
        QByteArray put;
        for (const auto &request : f.runner.requests())
            if (request.method == "PUT")
                put = request.body;
        QCOMPARE(JSONValue::parse(put).value_or(JSONValue())["systemPrompt"].string(), std::optional(prompt));
    }
};

// Q_OBJECT in a .cpp file needs its .moc file included, and that include must come after the class
// it describes.
PELORIN_TEST(tst_AIAdvanced)
#include "tst_AIAdvanced.moc"
