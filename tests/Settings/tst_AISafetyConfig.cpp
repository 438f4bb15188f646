/*
 * Checks the AI safety configuration from the JSON the runner sends to the JSON a save puts back.
 * The first tests drive AISafetyConfigModel directly: apply() takes a reply, setters change it,
 * and body() builds just the section of the model's Part. The later ones show an AISafetyConfigTab
 * against a fake runner, wait for its content, work the widgets and compare the last PUT. The
 * choice of tab and its stored name are tested on AISafetyPane.
 */
#include "Panes/PaneActions.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AISafetyConfigModel.h"
#include "Settings/AI/AISafetyConfigTab.h"
#include "Settings/AI/AISafetyPane.h"
#include "Settings/AI/AIShared.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "StoredStart.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"
#include "Widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;
using Part = AISafetyConfigModel::Part;

namespace {

// A ready runner that serves the given configuration and accepts saves. Both routes are set in the
// constructor, so a tab made afterwards finds them; a test can route the PUT again to make a save
// fail.
struct AISafetyConfigFixture
{
    Test::SettingsFixture f;

    explicit AISafetyConfigFixture(const QByteArray &config)
    {
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
        f.runner.route("GET", u"/api/ai-safety/config"_s, FakeResponse::json(config));
        f.runner.route("PUT", u"/api/ai-safety/config"_s, FakeResponse::json("{}"));
    }

    // Goes through all requests and keeps overwriting, so the latest PUT wins and an earlier
    // failed one doesn't matter. Empty when nothing was saved.
    QByteArray lastPut() const
    {
        QByteArray body;
        for (const auto &request : f.runner.requests()) {
            if (request.method == "PUT")
                body = request.body;
        }
        return body;
    }
};

} // namespace

class tst_AISafetyConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fixes the locale so that texts such as "70%" don't vary with the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void storedTabNamesOnlyExactRawValues()
    {
        using namespace AISafetyTabs;
        // Names match by exact case: "PII" isn't "pii" and gives the fallback, Confidence, as an
        // empty string does.
        const QList<std::pair<QString, Tab>> cases { { u"confidence"_s, Tab::Confidence },
            { u"pii"_s, Tab::PII }, { u"filters"_s, Tab::Filters }, { u"review"_s, Tab::Review },
            { u"Confidence"_s, Tab::Confidence }, { u"PII"_s, Tab::Confidence },
            { QString(), Tab::Confidence } };
        for (const auto &[raw, tab] : cases)
            QVERIFY2(fromRaw(raw) == tab, qPrintable(raw));

        Test::SettingsFixture f;
        // Stored before the pane is built, since the pane picks its tab from it at the start.
        // "Review" with a capital matches no tab.
        f.defaults->set(aiSafetyTab, u"Review"_s);
        AISafetyPane pane(*f.model);
        QCOMPARE(pane.tab(), Tab::Confidence);
        QVERIFY(qobject_cast<AISafetyConfigTab *>(pane.tabView()));
        QCOMPARE(pane.tabBar()->control()->currentIndex(), 0);
        QCOMPARE(f.defaults->get(aiSafetyTab), u"Review"_s); // kept until the user picks
        // Stands in for the user's pick. Index 3 is the review tab, and the pick replaces the
        // stored "Review" with the exact name "review".
        Q_EMIT pane.tabBar()->control()->activated(3);
        QCOMPARE(f.defaults->get(aiSafetyTab), u"review"_s);
        QCOMPARE(pane.tab(), Tab::Review);
    }

    void readingIsStrict()
    {
        Test::SettingsFixture f;
        AISafetyConfigModel pii(*f.model, Part::PII);
        // The action "2" is unknown but kept as it is, and the empty phone entry gets the
        // defaults. The schema has its keys out of order on purpose, for the sorting checks below.
        QVERIFY(pii.apply(*JSONValue::parse(R"({"confidenceThreshold":0.85,"piiCategories":{
            "email":{"enabled":true,"action":"2"},"passport":{"enabled":true,"action":"block"},"phone":{}},
            "outputValidation":{"enabled":true,"schema":{"b":[1],"a":{"d":1,"c":2}}}})")));
        QCOMPARE(pii.threshold(), 0.85);
        QCOMPARE(pii.choice(u"email"_s), (AIPIIChoice { true, u"2"_s }));
        QCOMPARE(pii.choice(u"phone"_s), AIPIIChoice());
        // A category that isn't listed reads as the default too, but unlike phone it stays out of
        // the body.
        QCOMPARE(pii.choice(u"ssn"_s), AIPIIChoice());
        QVERIFY(pii.validationEnabled());
        const QString text = pii.schemaText();
        QVERIFY(text.indexOf(u"\"a\""_s) < text.indexOf(u"\"b\""_s));
        QVERIFY(text.indexOf(u"\"c\""_s) < text.indexOf(u"\"d\""_s));
        QVERIFY(text.contains(u'\n'));
        // Every listed key goes back as it came, also those the pane does not show.
        QCOMPARE(*pii.body().serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted),
            QByteArray(
                R"({"piiCategories":{"email":{"action":"2","enabled":true},"passport":{"action":"block","enabled":true},"phone":{"action":"warn","enabled":false}}})"));

        // A new reply replaces the former state whole: the missing threshold becomes 0.7 instead
        // of staying 0.85, and a null schema leaves the text empty.
        QVERIFY(pii.apply(*JSONValue::parse(R"({"piiCategories":{},"outputValidation":{"schema":null}})")));
        QCOMPARE(pii.threshold(), 0.7);
        QVERIFY(pii.schemaText().isEmpty());
        QCOMPARE(*pii.body().serialize(), QByteArray(R"({"piiCategories":{}})"));
        // A category enters the body once it is set, as a full pair of switch and action.
        pii.setChoice(u"ssn"_s, { true, u"warn"_s });
        QCOMPARE(*pii.body().serialize(),
            QByteArray(R"({"piiCategories":{"ssn":{"enabled":true,"action":"warn"}}})"));

        // A reply that isn't the configuration object, holds none of the section's keys or holds
        // one of the wrong type is unreadable and changes nothing.
        pii.setChoice(u"ssn"_s, { true, u"warn"_s });
        // The third body is valid configuration but has no PII key, so this part can't read it.
        // The last two have a member of the wrong type.
        for (const char *bad :
            { "[1]", "{}", R"({"confidenceThreshold":0.5})", R"({"piiCategories":{"phone":"on"}})",
                R"({"piiCategories":[],"confidenceThreshold":"0.85"})" })
            QVERIFY2(!pii.apply(*JSONValue::parse(bad)), bad);
        QCOMPARE(pii.threshold(), 0.7);
        // The ssn choice set above is still there, so a bad reply doesn't wipe an edit.
        QCOMPARE(pii.pii().size(), 1);
        // A switch as the runner may write it reads as that switch.
        QVERIFY(pii.apply(
            *JSONValue::parse(R"({"piiCategories":{"email":{"enabled":"YES","action":"block"}}})")));
        QCOMPARE(pii.choice(u"email"_s), (AIPIIChoice { true, u"block"_s }));
    }

    void thresholdRoundsHalvesAwayFromZero()
    {
        // 0.125 is exact in binary, so it is a true half: 12.5 hundredths go to 13, where rounding
        // to even would give 12. The results are compared with ==, so they must be the very double
        // of the two-digit number.
        const QList<std::pair<double, double>> cases { { 0.734, 0.73 }, { 0.125, 0.13 }, { 0.7, 0.7 },
            { 0.005, 0.01 }, { 1.0, 1.0 }, { 0.35000000000000003, 0.35 } };
        for (const auto &[threshold, sent] : cases)
            QVERIFY2(AISafetyConfigModel::roundedThreshold(threshold) == sent,
                qPrintable(QString::number(threshold)));
    }

    // The confidence section's body: the check and what goes out as the schema.
    void schemaCheckAndBody_data()
    {
        QTest::addColumn<bool>("validation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QByteArray>("schema");
        QTest::newRow("blank is null") << true << u"  \n\t "_s << false << QByteArray("null");
        QTest::newRow("empty object") << true << u" {} "_s << false << QByteArray("{}");
        // Valid JSON isn't enough: with validation on, whatever is neither blank nor an object
        // blocks the save.
        QTest::newRow("array blocks") << true << u"[]"_s << true << QByteArray("[]");
        QTest::newRow("number blocks") << true << u"42"_s << true << QByteArray("42");
        QTest::newRow("null blocks") << true << u"null"_s << true << QByteArray("null");
        QTest::newRow("off: array sent") << false << u"[]"_s << false << QByteArray("[]");
        // Not JSON while off: the schema as last loaded, never a null over it.
        QTest::newRow("off: broken keeps loaded")
            << false << u"{"_s << false << QByteArray(R"({"type":"object"})");
    }
    void schemaCheckAndBody()
    {
        QFETCH(bool, validation);
        QFETCH(QString, text);
        QFETCH(bool, blocked);
        QFETCH(QByteArray, schema);
        Test::SettingsFixture f;
        AISafetyConfigModel model(*f.model, Part::Confidence);
        // Loads a schema first, so that the row with broken text has something to fall back on.
        model.apply(*JSONValue::parse(
            R"({"confidenceThreshold":0.125,"outputValidation":{"schema":{"type":"object"}}})"));
        model.setValidationEnabled(validation);
        model.setSchemaText(text);
        QCOMPARE(model.saveBlocked(), blocked);
        // The error depends on the text alone, while blocking also needs validation to be on: "[]"
        // with validation off has an error but can still be saved.
        QCOMPARE(model.schemaError().has_value(),
            text == u"[]" || text == u"42" || text == u"null" || text == u"{");
        const JSONValue body = model.body();
        // No piiCategories here: a save from this part doesn't write the other part's settings.
        QCOMPARE(body.keys(), QStringList({ u"confidenceThreshold"_s, u"outputValidation"_s }));
        QCOMPARE(body["confidenceThreshold"].doubleValue(), 0.13);
        QCOMPARE(*body["outputValidation"]["schema"].serialize(), schema);
        QCOMPARE(body["outputValidation"]["enabled"].boolValue(), validation);
    }

    void confidenceTabShowsAndSaves()
    {
        AISafetyConfigFixture a(R"({"confidenceThreshold":0.7})");
        AISafetyConfigTab tab(*a.f.model, Part::Confidence);
        tab.resize(640, 600);
        // A child's isVisible() is true only when its window is shown, so the visibility checks
        // below need this.
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QCOMPARE(tab.percentLabel()->text(), u"70%"_s);
        // The slider counts in steps of five percent: 14 stands for 70% and 17, set further down,
        // for 85%.
        QCOMPARE(tab.slider()->value(), 14);
        QVERIFY(!tab.schemaEditor()->isVisible());
        tab.validationSwitch()->click();
        QVERIFY(tab.schemaEditor()->isVisible());
        tab.schemaEditor()->setPlainText(u"[]"_s);
        QVERIFY(tab.schemaErrorLabel()->isVisible());
        QCOMPARE(tab.schemaErrorLabel()->text(), u"The schema must be a JSON object."_s);
        QVERIFY(!tab.actions()->saveButton()->isEnabled());
        tab.schemaEditor()->setPlainText(u"{\"type\": \"object\"}"_s);
        tab.slider()->setValue(17);
        QCOMPARE(tab.percentLabel()->text(), u"85%"_s);
        Test::saveShotBothSchemes(tab, u"ai-safety-confidence"_s);

        // The first save fails. The edited values must survive and Save must stay on, so that the
        // same click works again once the route is good.
        a.f.runner.route(
            "PUT", u"/api/ai-safety/config"_s, FakeResponse::json(R"({"error":"Read-only"})", 500));
        tab.actions()->saveButton()->click();
        QTRY_COMPARE(tab.model().state().error(), std::optional(u"Read-only"_s));
        QVERIFY(tab.actions()->saveButton()->isEnabled());
        QCOMPARE(tab.model().threshold(), 0.85);
        a.f.runner.route("PUT", u"/api/ai-safety/config"_s, FakeResponse::json("{}"));
        tab.actions()->saveButton()->click();
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"AI safety settings saved."_s));
        QCOMPARE(a.lastPut(),
            QByteArray(
                R"({"confidenceThreshold":0.85,"outputValidation":{"enabled":true,"schema":{"type":"object"}}})"));
    }

    // A schema stored with a megabyte value opens its start, read-only; a change to the threshold
    // leaves it so, and Save sends the schema as stored.
    void aLongStoredSchemaOpensItsStartAndSavesWhole()
    {
        // 1 << 20 is 1,048,576 characters.
        const QString description(1 << 20, u'd');
        AISafetyConfigFixture a(
            R"({"confidenceThreshold":0.7,"outputValidation":{"enabled":true,"schema":{"type":"object","description":")"
            + description.toLatin1() + R"("}}})");
        AISafetyConfigTab tab(*a.f.model, Part::Confidence);
        tab.resize(640, 600);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QPlainTextEdit *editor = tab.schemaEditor();
        QVERIFY(editor);
        // notItsStart() returns a text that is empty when all is well, so it serves as both the
        // check and the message.
        QVERIFY2(Test::notItsStart(editor).isEmpty(), qPrintable(Test::notItsStart(editor)));
        tab.slider()->setValue(17);
        // Checked again because a change elsewhere in the tab could refill the editor.
        QVERIFY2(Test::notItsStart(editor).isEmpty(), qPrintable(Test::notItsStart(editor)));
        tab.actions()->saveButton()->click();
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"AI safety settings saved."_s));
        const JSONValue sent = *JSONValue::parse(a.lastPut());
        // Compares the full value, so a schema cut to what the editor shows would fail.
        QCOMPARE(sent["outputValidation"]["schema"]["description"].string(), std::optional(description));
    }

    void piiTabWritesWholePairs()
    {
        AISafetyConfigFixture a(
            R"({"piiCategories":{"email":{"enabled":true,"action":"2"},"passport":{"enabled":true}}})");
        AISafetyConfigTab tab(*a.f.model, Part::PII);
        tab.resize(640, 600);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // An index of -1 means nothing is selected. The menu stays enabled, so the user can still
        // choose a known action.
        QCOMPARE(tab.actionMenu(2)->currentIndex(), -1); // "2" is none of the four
        QVERIFY(tab.actionMenu(2)->isEnabled());
        QVERIFY(!tab.actionMenu(0)->isEnabled());
        QCOMPARE(tab.actionMenu(0)->currentText(), u"Warn only"_s);
        tab.categorySwitch(0)->click();
        QVERIFY(tab.actionMenu(0)->isEnabled());
        tab.actionMenu(0)->setCurrentIndex(0);
        // setCurrentIndex() doesn't emit activated(), which QComboBox keeps for the user's choice,
        // so the test emits it itself.
        Q_EMIT tab.actionMenu(0)->activated(0);
        Test::saveShotBothSchemes(tab, u"ai-safety-pii"_s);
        tab.actions()->saveButton()->click();
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"AI safety settings saved."_s));
        const JSONValue sent = *JSONValue::parse(a.lastPut());
        QCOMPARE(sent.keys(), QStringList({ u"piiCategories"_s }));
        // Email keeps its unknown "2", passport gets the default "warn" for the action it lacked,
        // and ssn has the switch and the "blur" chosen above.
        QCOMPARE(*sent["piiCategories"].serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted),
            QByteArray(
                R"({"email":{"action":"2","enabled":true},"passport":{"action":"warn","enabled":true},"ssn":{"action":"blur","enabled":true}})"));
    }
};

PELORIN_TEST(tst_AISafetyConfig)
#include "tst_AISafetyConfig.moc"
