/*
 * Drives the editor sheet through its widgets, with key strokes and clicks, and checks both what
 * the widgets show and the JSON that finally leaves. Each slot makes a fixture ready, opens a
 * sheet for a target and saves it; the sheets live on the heap and are watched through a QPointer.
 * A successful save or Cancel closes and destroys the sheet, so the pointer turning null is how
 * the slots detect closing. A refused save must keep the sheet open. The recorded callbacks go to
 * a shared list that can be read after the sheet is gone.
 */
#include "Commands/CommandEditorSheet.h"
#include "CommandsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

RunnerCommand sheetCommand(const QByteArray &json)
{
    // Fixtures name only what a test looks at.
    return *JSONDecoder::decode<RunnerCommand>(*JSONValue::parse(json), JSONDecoder::Mode::Lenient);
}

// The list is taken by value as a shared pointer, so the coroutine's own frame keeps it alive for
// as long as the coroutine runs.
QCoro::Task<> sheetRecord(std::shared_ptr<QStringList> log, std::optional<QString> id)
{
    log->append(u"onSave "_s + id.value_or(u"(none)"_s));
    co_return;
}

CommandEditorModel::OnSave sheetRecorder(std::shared_ptr<QStringList> log)
{
    // This lambda is deliberately not a coroutine itself: a coroutine lambda reaches its captures
    // through the closure, which may be destroyed along with its owner. Forwarding copies the
    // pointer into sheetRecord's frame instead.
    return [log](std::optional<QString> id) { return sheetRecord(log, std::move(id)); };
}

} // namespace

class tst_CommandEditorSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createClickScript()
    {
        Test::CommandsFixture f;
        f.saveReply = R"({"id":"new-1"})";
        f.makeReady();
        auto log = std::make_shared<QStringList>();
        QPointer sheet
            = new CommandEditorSheet(*f.model, CommandEditorSheet::Target::create(), sheetRecorder(log));
        sheet->show();

        // Step: a new command starts empty, General, the loop closed, Save disabled.
        QCOMPARE(sheet->windowTitle(), u"New Command"_s);
        // The slug field exists only when creating; the edit slot below expects a null pointer
        // here.
        QVERIFY(sheet->slugField());
        QCOMPARE(sheet->categoryPicker()->currentText(), u"General"_s);
        // isVisibleTo() asks whether the widget would show if the sheet did, so the answer does
        // not depend on the window really being on screen.
        QVERIFY(!sheet->maxIterationsLabel()->isVisibleTo(sheet));
        QVERIFY(!sheet->conditionField()->isVisibleTo(sheet));
        QVERIFY(!sheet->saveButton()->isEnabled());
        QVERIFY(!sheet->errorLabel()->isVisibleTo(sheet));

        // Step: a name and an instruction enable Save.
        QTest::keyClicks(sheet->nameField(), u" Lint "_s);
        QVERIFY(!sheet->saveButton()->isEnabled());
        QTest::keyClicks(sheet->instructionField(), u"run {{path}}"_s);
        QVERIFY(sheet->saveButton()->isEnabled());

        // Step: a bad slug turns red and disables Save.
        QTest::keyClicks(sheet->slugField(), u"Lint"_s);
        // "Lint" is refused for its capital letter. Name and instruction are already good, so the
        // slug alone switches Save off, and the corrected one switches it on again.
        QVERIFY(!sheet->saveButton()->isEnabled());
        QCOMPARE(sheet->slugField()->palette().color(QPalette::Text), Theme::color(NamedColor::Red));
        sheet->slugField()->clear();
        QTest::keyClicks(sheet->slugField(), u"lint-it"_s);
        QVERIFY(sheet->saveButton()->isEnabled());

        // Step: three parameter rows; an unnamed one disables Save; the middle one goes.
        for (int i = 0; i < 3; ++i)
            sheet->addParameterButton()->click();
        // The row widgets are waited for, as they need not exist yet when click() returns.
        QTRY_COMPARE(sheet->parameterRows().size(), 3);
        QVERIFY(!sheet->saveButton()->isEnabled());
        const QStringList names { u"path"_s, u"gone"_s, u"depth"_s };
        for (int i = 0; i < 3; ++i)
            QTest::keyClicks(sheet->parameterRows().at(i)->findChild<QLineEdit *>(), names.at(i));
        QVERIFY(sheet->saveButton()->isEnabled());
        auto *type = sheet->parameterRows().at(2)->findChild<QComboBox *>();
        type->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated, which Qt reserves for a choice made by the
        // user, so the signal is sent by hand. Index 1 is the type that appears as "number" in the
        // body.
        Q_EMIT type->activated(1);
        sheet->parameterRows().at(1)->findChild<QToolButton *>()->click();
        // With "gone" removed, the former third row moves to index 1. It still has to carry the
        // name "depth" and its chosen type, which the posted parameters confirm.
        QTRY_COMPARE(sheet->parameterRows().size(), 2);
        QTRY_VERIFY(sheet->parameterRows().at(1)->isVisible());

        // Step: the loop needs a condition; the stepper moves the count.
        sheet->loopToggle()->click();
        QVERIFY(sheet->maxIterationsLabel()->isVisibleTo(sheet));
        QCOMPARE(sheet->maxIterationsLabel()->text(), u"5"_s);
        // Opening the loop makes the empty condition count, so a form that could be saved a moment
        // ago no longer can.
        QVERIFY(!sheet->saveButton()->isEnabled());
        sheet->stepUpButton()->click();
        QCOMPARE(sheet->maxIterationsLabel()->text(), u"6"_s);
        QTest::keyClicks(sheet->conditionField(), u"green"_s);
        QTest::keyClicks(sheet->tagsField(), u"a, ,b"_s);
        QVERIFY(sheet->saveButton()->isEnabled());
        Test::saveShot(*sheet, u"command-editor"_s);

        // Step: Save posts the form, hands on the id and closes.
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The save finishes in the event loop and the sheet closes after it, hence the polling
        // before the list and the requests are read.
        QTRY_VERIFY(!sheet);
        QCOMPARE(*log, QStringList { u"onSave new-1"_s });
        QCOMPARE(f.sent(), QStringList { u"POST /api/commands"_s });
        // The body is parsed and written again with sorted keys, so the comparison holds whatever
        // order the keys were sent in.
        QCOMPARE(*JSONValue::parse(f.last("POST").body)
                      ->serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted),
            QByteArray(R"({"category":"general","description":"","instruction":"run {{path}}",)"
                       R"("loopConfig":{"completionCondition":"green","maxIterations":6},"name":"Lint",)"
                       R"("parameters":[{"description":"","name":"path","required":false,"type":"string"},)"
                       R"({"description":"","name":"depth","required":false,"type":"number"}],)"
                       R"("slug":"lint-it","tags":["a","b"]})"));
    }

    void editKeepsALoadedCountAndShowsFailures()
    {
        Test::CommandsFixture f;
        f.failing.insert(u"PUT /api/commands/c1"_s);
        f.makeReady();
        auto log = std::make_shared<QStringList>();
        QPointer sheet = new CommandEditorSheet(*f.model,
            CommandEditorSheet::Target::edit(sheetCommand(
                R"({"id":"c1","name":"Lint","slug":"lint","instruction":"i","category":"review","loopConfig":{"maxIterations":150,"completionCondition":"done"}})")),
            sheetRecorder(log));
        sheet->show();
        QCOMPARE(sheet->windowTitle(), u"Edit Command"_s);
        QVERIFY(!sheet->slugField());
        // "review" has no entry in the picker. Showing no selection, instead of falling back to
        // the first entry, is what lets the body further down still contain "review".
        QCOMPARE(sheet->categoryPicker()->currentIndex(), -1); // a key outside the list stays as it is
        QCOMPARE(sheet->maxIterationsLabel()->text(), u"150"_s);
        // 150 lies above the stepper's limit of 100, so only the way down is open.
        QVERIFY(!sheet->stepUpButton()->isEnabled());
        QVERIFY(sheet->stepDownButton()->isEnabled());

        // Step: a refused save shows the error under the form and keeps the sheet and its fields.
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet->errorLabel()->isVisibleTo(sheet));
        QCOMPARE(sheet->errorLabel()->text(), u"Refused"_s);
        // Save has to come back after the refusal, or the user could not try again.
        QVERIFY(sheet->saveButton()->isEnabled());
        QCOMPARE(sheet->nameField()->text(), u"Lint"_s);
        const JSONValue body = *JSONValue::parse(f.last("PUT").body);
        QCOMPARE(body["loopConfig"]["maxIterations"], JSONValue(qint64(150)));
        QCOMPARE(body["category"], JSONValue(u"review"_s));
        QVERIFY(!body.contains(u"slug"));
        QVERIFY(log->isEmpty());

        // Step: Cancel closes and sends nothing more.
        f.runner.clearRequests();
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        // The refused PUT was cleared before the click, so anything listed here would have been
        // sent by Cancel.
        QVERIFY(f.sent().isEmpty());
    }

    // A command stored with megabyte texts opens each field's start, read-only; an edit of another
    // field, in the same parameter row too, leaves them as stored, and Save sends them whole.
    void longStoredTextsOpenTheirStartAndSaveWhole()
    {
        Test::CommandsFixture f;
        f.makeReady();
        // 1 << 20 is 1,048,576 characters. Both texts repeat one plain letter, which is why they
        // can be pasted into the JSON below without any escaping.
        const QByteArray mega(1 << 20, 'm');
        const QByteArray long200(200'000, 'l');
        QPointer sheet = new CommandEditorSheet(*f.model,
            CommandEditorSheet::Target::edit(sheetCommand("{\"id\":\"c1\",\"name\":\"" + long200
                + "\",\"instruction\":\"" + mega + "\",\"description\":\"" + mega
                + "\",\"loopConfig\":{\"maxIterations\":3,\"completionCondition\":\"" + mega
                + "\"},\"parameters\":[{\"name\":\"p\",\"description\":\"" + long200 + "\"}]}")),
            sheetRecorder(std::make_shared<QStringList>()));
        sheet->show();
        QVERIFY(sheet->nameField()->isReadOnly());
        // Single-line fields are held to shownLimit and the multi-line editors below to
        // detailLimit, each with room for one character more.
        QVERIFY(sheet->nameField()->text().size() <= OutsideText::shownLimit + 1);
        const QList<QPlainTextEdit *> editors = sheet->findChildren<QPlainTextEdit *>();
        QCOMPARE(editors.size(), 3); // the description, the instruction and the condition
        for (QPlainTextEdit *editor : editors) {
            QVERIFY(editor->isReadOnly());
            // The message gives only the length, so a failure does not print the whole text.
            QVERIFY2(editor->toPlainText().size() <= OutsideText::detailLimit + 1,
                qPrintable(QString::number(editor->toPlainText().size())));
        }
        QCOMPARE(sheet->parameterRows().size(), 1);
        const QList<QLineEdit *> row = sheet->parameterRows().at(0)->findChildren<QLineEdit *>();
        QCOMPARE(row.size(), 3);
        // The lock applies to each field and not to the row: the short name can be edited while
        // the long description next to it cannot.
        QVERIFY(!row.at(0)->isReadOnly());
        QVERIFY(row.at(1)->isReadOnly());
        // The keys are added after the stored "p", which makes the name "path". Editing this row
        // is the risky case, because the row is written back while its description field holds
        // just the beginning of the text.
        QTest::keyClicks(row.at(0), u"ath"_s);
        QTest::keyClicks(sheet->tagsField(), u"t"_s);

        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        const JSONValue body = *JSONValue::parse(f.last("PUT").body);
        const QString megaText = QString::fromLatin1(mega);
        // The full stored texts are expected here; a body built from what the fields display would
        // be cut at the limits checked above.
        QCOMPARE(body["name"].string(), std::optional(QString::fromLatin1(long200)));
        QCOMPARE(body["instruction"].string(), std::optional(megaText));
        QCOMPARE(body["description"].string(), std::optional(megaText));
        QCOMPARE(body["loopConfig"]["completionCondition"].string(), std::optional(megaText));
        QCOMPARE(body["parameters"].at(0)["name"].string(), std::optional(u"path"_s));
        QCOMPARE(
            body["parameters"].at(0)["description"].string(), std::optional(QString::fromLatin1(long200)));
        QCOMPARE(body["tags"].at(0).string(), std::optional(u"t"_s));
    }
};

PELORIN_TEST(tst_CommandEditorSheet)
#include "tst_CommandEditorSheet.moc"
