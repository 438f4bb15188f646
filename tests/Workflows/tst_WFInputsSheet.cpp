/*
 * Checks the sheet that asks for a workflow's inputs before a run, first its model alone and then
 * the widgets. inputsOf() turns JSON into inputs, text is set by position, and the model decides
 * whether Run is allowed and which JSON values are sent. The widget tests press keys and buttons
 * and catch the values in a callback, which returns the task from started() so that the run counts
 * as begun.
 */
#include "JsonFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Workflows/WFInputsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;

namespace {

using InputsTyped = QList<std::pair<int, QString>>;

// Elements that WorkflowInput does not accept are dropped, so positions used in the tests count
// the accepted inputs. The text must be a valid JSON array, as the parse result is used unchecked.
QList<WorkflowInput> inputsOf(const char *json)
{
    QList<WorkflowInput> out;
    for (const JSONValue &element : JSONValue::parse(QByteArray(json))->elements()) {
        if (auto input = WorkflowInput::fromJSON(element))
            out.append(*input);
    }
    return out;
}

// A start that ends at once with nothing to show. The sheet is expected to close after it.
QCoro::Task<std::optional<ShownText>> started()
{
    co_return std::nullopt;
}

} // namespace

class tst_WFInputsSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runEnablingAndValues_data();
    void runEnablingAndValues();
    void controlsFollowTheInputs();
    void runHandsOverTheValuesThenCloses();
    void longDefaultShowsItsStartAndRunsWhole();
    void cancelSendsNothing();
};

// Each row types texts by input position and gives both the Run state and the values. The values
// are compared even when Run is blocked, so they show what the model holds at that moment.
void tst_WFInputsSheet::runEnablingAndValues_data()
{
    QTest::addColumn<QByteArray>("inputs");
    QTest::addColumn<InputsTyped>("typed");
    QTest::addColumn<bool>("canRun");
    QTest::addColumn<QByteArray>("values");

    using Typed = InputsTyped;
    QTest::newRow("required text without default blocks Run")
        << QByteArray(R"([{"name":"who","required":true}])") << Typed {} << false << QByteArray("{}");
    QTest::newRow("a single space counts as filled")
        << QByteArray(R"([{"name":"who","required":true}])") << Typed { { 0, " " } } << true
        << QByteArray(R"({"who":" "})");
    // Text that is not a number stays in the values as a string, while "2.5" further down becomes
    // a real number.
    QTest::newRow("number text that is no number blocks Run")
        << QByteArray(R"([{"name":"n","type":"number"}])") << Typed { { 0, "abc" } } << false
        << QByteArray(R"({"n":"abc"})");
    QTest::newRow("surrounding spaces make a number invalid")
        << QByteArray(R"([{"name":"n","type":"number"}])") << Typed { { 0, " 2" } } << false
        << QByteArray(R"({"n":" 2"})");
    QTest::newRow("number text is sent as a number")
        << QByteArray(R"([{"name":"n","type":"number"}])") << Typed { { 0, "2.5" } } << true
        << QByteArray(R"({"n":2.5})");
    // Neither input was filled in, so both are left out instead of being sent as empty text.
    QTest::newRow("empty optional number is left out")
        << QByteArray(R"([{"name":"n","type":"number"},{"name":"t"}])") << Typed {} << true
        << QByteArray("{}");
    QTest::newRow("boolean default Yes sends true")
        << QByteArray(R"([{"name":"b","type":"boolean","default":"Yes"}])") << Typed {} << true
        << QByteArray(R"({"b":true})");
    // "false" is an answer: a required switch has to be set once, not switched on.
    QTest::newRow("required boolean needs one switch")
        << QByteArray(R"([{"name":"b","type":"boolean","required":true}])") << Typed { { 0, "false" } }
        << true << QByteArray(R"({"b":false})");
    // The allowed values are strings, but the input's type decides what is sent, so "2" goes out
    // as 2.
    QTest::newRow("numeric enum sends a number")
        << QByteArray(R"([{"name":"e","type":"number","constraints":{"enumValues":["1","2"]}}])")
        << Typed { { 0, "2" } } << true << QByteArray(R"({"e":2})");
    QTest::newRow("enum default outside its values is sent")
        << QByteArray(R"([{"name":"e","default":"z","constraints":{"enumValues":["a"]}}])") << Typed {}
        << true << QByteArray(R"({"e":"z"})");
    // The text is typed into the first input only. It is stored by name, so the second one sees it
    // too, and that one's number type turns "7" into 7.
    QTest::newRow("repeated names share one text; the later input types it")
        << QByteArray(R"([{"name":"x"},{"name":"x","type":"number"}])") << Typed { { 0, "7" } } << true
        << QByteArray(R"({"x":7})");
}

void tst_WFInputsSheet::runEnablingAndValues()
{
    QFETCH(QByteArray, inputs);
    QFETCH(InputsTyped, typed);
    QFETCH(bool, canRun);
    QFETCH(QByteArray, values);

    WFInputsSheetModel model(Outside(QStringLiteral("W")), inputsOf(inputs));
    QCOMPARE(model.title(), QStringLiteral("Run \u2068W\u2069")); // the name isolated from our words
    // The defaults were already applied when the model was built; typed text goes on top of them.
    for (const auto &[index, text] : typed)
        model.setText(index, Outside(text));
    QCOMPARE(model.canRun(), canRun);
    QCOMPARE(model.values(), *JSONValue::parse(values));
}

void tst_WFInputsSheet::controlsFollowTheInputs()
{
    WFInputsSheet sheet(Outside(QStringLiteral("Deploy")),
        inputsOf(R"([{"name":"on","type":"boolean","default":"on"},
                     {"name":"env","constraints":{"enumValues":["dev","prod"]},"default":"qa"},
                     {"name":"note","default":"hi"}])"),
        {});
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Run \u2068Deploy\u2069"));
    // The cast gives null for any other kind of widget, so the check below also proves that each
    // input got the right control.
    auto *toggle = qobject_cast<QCheckBox *>(sheet.control(0));
    auto *picker = qobject_cast<QComboBox *>(sheet.control(1));
    auto *field = qobject_cast<QLineEdit *>(sheet.control(2));
    QVERIFY(toggle && picker && field);
    QVERIFY(toggle->isChecked());
    QCOMPARE(picker->currentIndex(), -1); // "qa" is not among the values
    QCOMPARE(field->text(), QStringLiteral("hi"));
    // Sends the signal that a user's choice would send. Setting the current index from code does
    // not emit it, so the model would not hear of the change.
    picker->activated(1);
    QCOMPARE(sheet.model().text(1).wire(), QStringLiteral("prod"));

    // A long choice shows its start; picked, it goes whole, and the picker shows it picked.
    const QString choice(2000, u'c');
    const QByteArray inputs
        = R"([{"name":"env","constraints":{"enumValues":[")" + choice.toUtf8() + R"("]}}])";
    WFInputsSheet longer(Outside(QStringLiteral("Deploy")), inputsOf(inputs.constData()), {});
    auto *choices = qobject_cast<QComboBox *>(longer.control(0));
    QVERIFY(choices);
    // Only the label is shortened. The model has to receive all 2000 characters, so the choice
    // cannot be read back from the label.
    QVERIFY(choices->itemText(0).size() < choice.size());
    choices->activated(0);
    QCOMPARE(longer.model().text(0).wire(), choice);
    QCOMPARE(choices->currentIndex(), 0);
}

void tst_WFInputsSheet::runHandsOverTheValuesThenCloses()
{
    std::optional<JSONValue> received;
    bool visibleWhenCalled = false;
    // Declared before the sheet is created so that the callback can ask for the sheet's state when
    // it runs.
    QPointer<WFInputsSheet> sheet;
    sheet = new WFInputsSheet(
        Outside(QStringLiteral("W")), inputsOf(R"([{"name":"who","required":true}])"), [&](JSONValue values) {
            received = values;
            visibleWhenCalled = sheet && sheet->isVisible();
            return started();
        });
    // Makes closing delete the sheet, which is how the test notices the close: the guard turns
    // null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer guard(sheet);
    sheet->show();
    QVERIFY(!sheet->runButton()->isEnabled());
    auto *field = qobject_cast<QLineEdit *>(sheet->control(0));
    QTest::keyClicks(field, "ada");
    QVERIFY(sheet->runButton()->isEnabled());
    // Return in the field must start the run just as the button does.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(received);
    QVERIFY(visibleWhenCalled); // open while the run starts
    QCOMPARE(*received, *JSONValue::parse(R"({"who":"ada"})"));
    // Deletion on close happens later in the event loop, so the check is repeated until the guard
    // is null.
    QTRY_VERIFY(!guard);
}

// A default past what a field holds shows its start, read-only, instead of being laid out whole
// (and cut at the field's length, which an edit then sent); Run sends the whole default.
void tst_WFInputsSheet::longDefaultShowsItsStartAndRunsWhole()
{
    // More than the 32,767 characters a QLineEdit accepts by default.
    const QString whole(40'000, u'd');
    std::optional<JSONValue> received;
    const QByteArray inputs = R"([{"name":"note","default":")" + whole.toUtf8() + R"("}])";
    WFInputsSheet sheet(Outside(QStringLiteral("W")), inputsOf(inputs.constData()), [&](JSONValue values) {
        received = values;
        return started();
    });
    sheet.show();
    auto *field = qobject_cast<QLineEdit *>(sheet.control(0));
    QVERIFY(field);
    QVERIFY(field->isReadOnly());
    // One character more than the limit is allowed for the shortened text.
    QVERIFY(field->text().size() <= OutsideText::shownLimit + 1);
    // The field is read-only, so this key must change nothing; the comparison at the end would
    // show an extra "x" or a cut default.
    QTest::keyClicks(field, "x");
    QVERIFY(sheet.runButton()->isEnabled());
    sheet.runButton()->click();
    QVERIFY(received);
    QCOMPARE((*received)["note"].string(), std::optional(whole));
}

void tst_WFInputsSheet::cancelSendsNothing()
{
    bool called = false;
    WFInputsSheet sheet(Outside(QStringLiteral("W")), inputsOf(R"([{"name":"a"}])"), [&](JSONValue) {
        called = true;
        return started();
    });
    sheet.show();
    // Escape goes to the sheet itself, not to a field. It has to close the sheet without calling
    // the callback, although Run was possible with the optional input left empty.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    QVERIFY(!sheet.isVisible());
    QVERIFY(!called);
}

PELORIN_TEST(tst_WFInputsSheet)
#include "tst_WFInputsSheet.moc"
