/*
 * Exercises template decoding, variable names, the editor sheet, the delete question and the sub
 * tabs without a runner. The sheet tests give the editor a save that records the template it gets
 * and then waits, so the sheet can be examined while the save is pending. Their usual order is to
 * click the confirm button, read the recorded template, emit released() and wait for the sheet to
 * be destroyed. The decoding tests need no widgets: they feed JSON literals to
 * RunnerClient::decode and to AITemplateVars.
 */
#include "Runner/RunnerClient.h"
#include "Settings/AI/AIPromptTemplate.h"
#include "Settings/AI/AIShared.h"
#include "Settings/AI/AITemplateEditor.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

// A save the test answers when it chooses.
class AIHeldSave : public QObject
{
    Q_OBJECT
public:
    // What the save returns once released: a text appears as the sheet's error and keeps it open,
    // no value lets it close.
    std::optional<ShownText> answer;
    // Filled before the wait, so a test can read it while the save is still pending.
    QList<AIPromptTemplate> received;
    // Set only after the release, so it shows that the coroutine ran on to its end, even with the
    // sheet gone.
    bool finished = false;

Q_SIGNALS:
    // Wakes the waiting save. A signal is not remembered, so emitting it before the save waits has
    // no effect on that save.
    void released();
};

namespace {

QCoro::Task<std::optional<ShownText>> aiHeld(AIHeldSave *held, AIPromptTemplate item)
{
    // The held object lives on a test's stack and may be gone when the coroutine resumes, so it is
    // checked before its members are touched again.
    QPointer guard(held);
    held->received.append(item);
    co_await qCoro(held, &AIHeldSave::released);
    if (!guard)
        co_return std::nullopt;
    held->finished = true;
    co_return held->answer;
}

// The returned function keeps only the pointer, so held must outlive the last save the sheet can
// start.
AITemplateEditorModel::Save aiSaveInto(AIHeldSave *held)
{
    return [held](AIPromptTemplate item) { return aiHeld(held, std::move(item)); };
}

// Dereferences the parse result unchecked, so the text must be well-formed JSON. The refused
// inputs below are well-formed too: it is decode that turns them down.
JSONValue aiSharedJson(const char *text)
{
    return *JSONValue::parse(text);
}

} // namespace

class tst_AIShared : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void templateReading()
    {
        // Both spellings of the update time carry different values, so the result shows which one
        // wins: 1700000000 from updated_at. The variables are a JSON text that itself holds a
        // list, hence the doubled escapes.
        const auto both = RunnerClient::decode<AIPromptTemplate>(
            aiSharedJson("{\"id\":\"7\",\"name\":\"Greeting\",\"version\":3,\"updated_at\":1700000000,"
                         "\"updatedAt\":1600000000,\"variables\":\"[\\\"a\\\",\\\"2\\\"]\"}"));
        QVERIFY(both);
        QCOMPARE(both->runnerId, std::optional(u"7"_s));
        QCOMPARE(both->id, u"7"_s);
        QCOMPARE(both->version, 3);
        QCOMPARE(both->updatedAt, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        QCOMPARE(both->variables, QList<Outside>({ Outside(u"a"_s), Outside(u"2"_s) }));
        // With updated_at absent the other spelling is read. The missing version and name fall
        // back to 1 and "Untitled".
        const auto camel
            = RunnerClient::decode<AIPromptTemplate>(aiSharedJson(R"({"updatedAt":1600000000})"));
        QVERIFY(camel);
        QCOMPARE(camel->updatedAt, QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC));
        QCOMPARE(camel->version, 1);
        QCOMPARE(camel->name.wire(), u"Untitled"_s);

        // No id: a fresh upper-case UUID at each reading for the row, none for the runner.
        const JSONValue anonymous = aiSharedJson(R"({"name":"n"})");
        const auto first = RunnerClient::decode<AIPromptTemplate>(anonymous);
        QVERIFY(first);
        // 32 hexadecimal digits and 4 hyphens: the UUID is written without braces.
        QCOMPARE(first->id.wire().size(), 36);
        QCOMPARE(first->id.wire(), first->id.wire().toUpper());
        QVERIFY(!first->runnerId);
        QVERIFY(*first != *RunnerClient::decode<AIPromptTemplate>(anonymous));
        // An array in place of an object, or a boolean id, fails the whole decode; a generated id
        // stands in only where the id is missing.
        for (const char *bad : { "[1]", R"({"id":true})", R"({"id":""})" })
            QVERIFY2(!RunnerClient::decode<AIPromptTemplate>(aiSharedJson(bad)), bad);
        // The runner's other forms read: a number id as its digits, a version as text, a number for
        // a text, a date that is none.
        for (const char *other : { R"({"id":7})", R"({"version":"3"})", R"({"name":null,"content":5})",
                 R"({"updatedAt":"soon"})" })
            QVERIFY2(RunnerClient::decode<AIPromptTemplate>(aiSharedJson(other)), other);
        QCOMPARE(RunnerClient::decode<AIPromptTemplate>(aiSharedJson(R"({"id":7})"))->runnerId,
            std::optional(Outside(u"7"_s)));
    }

    // A list of names, or a text holding one, its numbers and booleans as their text and other
    // elements left out; anything else is no names, and the template still reads.
    void parseVariables_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("names");
        // Repeats in a stored list are kept, whereas detect() below lists a repeated name once.
        QTest::newRow("array") << QByteArray(R"(["a","b","a"])") << QStringList({ u"a"_s, u"b"_s, u"a"_s });
        QTest::newRow("mixed array") << QByteArray(R"(["a",1,true,null,[2]])")
                                     << QStringList({ u"a"_s, u"1"_s, u"true"_s });
        // After the C++ escapes the value is the JSON text "[\"x\",3]". It is read twice, once as
        // a text and once as the list inside it, which gives x and 3.
        QTest::newRow("encoded array") << QByteArray("\"[\\\"x\\\",3]\"") << QStringList({ u"x"_s, u"3"_s });
        QTest::newRow("encoded object") << QByteArray("\"{\\\"x\\\":1}\"") << QStringList();
        QTest::newRow("plain text") << QByteArray(R"("customer, order")") << QStringList();
        QTest::newRow("number") << QByteArray("4") << QStringList();
        QTest::newRow("boolean") << QByteArray("true") << QStringList();
        QTest::newRow("object") << QByteArray(R"({"a":"b"})") << QStringList();
        QTest::newRow("null") << QByteArray("null") << QStringList();
    }
    void parseVariables()
    {
        QFETCH(QByteArray, value);
        QFETCH(QStringList, names);
        QCOMPARE(AITemplateVars::parse(*JSONValue::parse(value)), names);
        // The value is pasted in as raw JSON: 4 gives {"id":"t","variables":4}. The joined byte
        // array is a temporary that lives to the end of this statement, so constData() stays valid
        // during the parse.
        const auto read = RunnerClient::decode<AIPromptTemplate>(
            aiSharedJson(QByteArray(R"({"id":"t","variables":)" + value + "}").constData()));
        QVERIFY(read);
        QCOMPARE(AITemplateVars::wires(read->variables), names);
    }

    void detectPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("blanks, order, once")
            << u"{{ a }} and {{b}} then {{a}}"_s << QStringList({ u"a"_s, u"b"_s });
        QTest::newRow("line breaks inside") << u"{{\n name \t}}"_s << QStringList({ u"name"_s });
        QTest::newRow("accented") << u"{{café}} {{naïve_x}}"_s << QStringList({ u"café"_s, u"naïve_x"_s });
        // The e and its combining accent come back as two characters: names are not normalized to
        // the composed form.
        QTest::newRow("combining mark") << u"{{cafe\u0301}}"_s << QStringList({ u"cafe\u0301"_s });
        QTest::newRow("non-Latin") << u"{{имя}} {{名前}} {{٣}}"_s
                                   << QStringList({ u"имя"_s, u"名前"_s, u"٣"_s });
        QTest::newRow("connector punctuation") << u"{{a\u203Fb}}"_s << QStringList({ u"a\u203Fb"_s });
        // A character outside the name rules voids the whole placeholder; it does not yield the
        // part before it, "first".
        QTest::newRow("hyphen") << u"{{first-name}}"_s << QStringList();
        QTest::newRow("two words") << u"{{first name}}"_s << QStringList();
        QTest::newRow("split braces") << u"{ {a}}"_s << QStringList();
        // Names differing only in case are two variables.
        QTest::newRow("case") << u"{{Name}} {{name}}"_s << QStringList({ u"Name"_s, u"name"_s });
        QTest::newRow("none") << u"plain"_s << QStringList();
    }
    void detectPlaceholders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(AITemplateVars::detect(text), names);
    }

    void editorEnablesAndSavesTheDetectedVariables()
    {
        AIHeldSave held;
        AIPromptTemplate draft;
        // A variable the prompt never mentions. The save below must receive only "who", which
        // shows that the stored list is replaced by the detected one.
        draft.variables = { Outside(u"stale"_s) };
        auto *sheet = new AITemplateEditor(draft, true, aiSaveInto(&held));
        // The sheet destroys itself after a successful save or a cancel, so the pointer turning
        // null is the sign that it has closed.
        QPointer guard(sheet);
        sheet->show();
        QCOMPARE(sheet->confirmButton()->text(), u"Create"_s);
        QCOMPARE(sheet->footerLabel()->text(), u"Use {{variable}} for values filled in at run time."_s);
        QTest::keyClicks(sheet->nameField(), u"  "_s);
        // The unclosed braces name no variable yet, so the footer keeps its hint.
        sheet->contentField()->setPlainText(u"Hi {{who"_s);
        QVERIFY(!sheet->confirmButton()->isEnabled()); // a name of blanks
        QCOMPARE(sheet->footerLabel()->text(), u"Use {{variable}} for values filled in at run time."_s);
        QTest::keyClicks(sheet->nameField(), u"Greet"_s);
        sheet->contentField()->setPlainText(u"\n\n"_s);
        QVERIFY(!sheet->confirmButton()->isEnabled()); // a prompt of line breaks
        sheet->contentField()->setPlainText(u"Hi {{who}}"_s);
        QCOMPARE(sheet->footerLabel()->text(), u"Variables: \u2068who\u2069"_s);
        // Each name isolated: two right-to-left ones keep their order after our words.
        sheet->contentField()->setPlainText(u"{{\u05d0}} {{\u05d1}} {{who}}"_s);
        QCOMPARE(sheet->footerLabel()->text(),
            u"Variables: \u2068\u05d0\u2069, \u2068\u05d1\u2069, \u2068who\u2069"_s);
        sheet->contentField()->setPlainText(u"Hi {{who}}"_s);
        QVERIFY(sheet->confirmButton()->isEnabled());

        held.answer = ShownText::ours(u"Name taken"_s);
        // The button goes dead while the save waits, so a second click cannot start another one.
        // The template is recorded by the time click() returns, which is why its count is compared
        // without waiting.
        sheet->confirmButton()->click();
        QVERIFY(!sheet->confirmButton()->isEnabled());
        QCOMPARE(held.received.size(), 1);
        QCOMPARE(held.received.first().variables, QList<Outside>({ Outside(u"who"_s) }));
        QCOMPARE(held.received.first().name.wire(), u"  Greet"_s); // handed on untrimmed
        Q_EMIT held.released();
        QTRY_VERIFY(sheet->errorLabel()->isVisible());
        QCOMPARE(sheet->errorLabel()->text(), u"Name taken"_s);
        QVERIFY(sheet->confirmButton()->isEnabled());

        // The same sheet saves again after the failure, this time with no error to return, and
        // closes.
        held.answer.reset();
        sheet->confirmButton()->click();
        Q_EMIT held.released();
        QTRY_VERIFY(!guard);
    }

    // Cancel during a save closes the sheet; the caller's save still ends.
    void cancelDuringASaveLetsItFinish()
    {
        AIHeldSave held;
        AIPromptTemplate draft;
        draft.name = Outside(u"n"_s);
        draft.content = Outside(u"c"_s);
        auto *sheet = new AITemplateEditor(draft, false, aiSaveInto(&held));
        QPointer guard(sheet);
        sheet->show();
        QCOMPARE(sheet->confirmButton()->text(), u"Save"_s);
        sheet->confirmButton()->click();
        sheet->cancelButton()->click();
        QTRY_VERIFY(!guard);
        // Released only once the sheet is gone, so finished can turn true only if the save does
        // not depend on the sheet's lifetime.
        Q_EMIT held.released();
        QTRY_VERIFY(held.finished);
    }

    // A template stored with a megabyte on one line opens its start, read-only, and Save sends the
    // content as stored; a shorter one with a long token stays editable whole.
    void aLongStoredTemplateOpensItsStartAndSavesWhole()
    {
        for (const QString &content :
            QStringList { QString(1 << 20, u'c'), u"Say "_s + QString(50'000, u't') }) {
            AIHeldSave held;
            AIPromptTemplate draft;
            draft.name = Outside(u"n"_s);
            draft.content = Outside(content);
            auto *sheet = new AITemplateEditor(draft, false, aiSaveInto(&held));
            QPointer guard(sheet);
            sheet->show();
            // Both contents are a single line, so their size is also their line length: 1,048,576
            // characters in one and 4 + 50,000 in the other.
            const bool whole = content.size() < StoredText::editableLineLimit;
            QCOMPARE(!sheet->contentField()->isReadOnly(), whole);
            if (whole)
                QCOMPARE(sheet->contentField()->toPlainText(), content);
            else
                QVERIFY2(sheet->contentField()->toPlainText().size() <= OutsideText::detailLimit + 1,
                    qPrintable(QString::number(sheet->contentField()->toPlainText().size())));
            // Typed after the stored "n", giving "new". Editing another field must not make the
            // sheet save the shortened prompt it displays in place of the stored one.
            QTest::keyClicks(sheet->nameField(), u"ew"_s);
            sheet->confirmButton()->click();
            QTRY_COMPARE(held.received.size(), 1);
            QCOMPARE(held.received.at(0).name.wire(), u"new"_s);
            QCOMPARE(held.received.at(0).content.wire(), content);
            Q_EMIT held.released();
            QTRY_VERIFY(!guard);
        }
    }

    // Content edited in the sheet keeps each character the user left: a no-break space and a line
    // separator stay as stored, where the editor's plain text turned them into a space and a break.
    void anEditedTemplateKeepsTheCharactersLeftAlone()
    {
        AIHeldSave held;
        AIPromptTemplate draft;
        draft.name = Outside(u"n"_s);
        // Holds a no-break space, a line separator, a CR LF pair and a paragraph separator. The
        // first two must survive the save; the last two both come back as "\n".
        draft.content = Outside(u"a\u00a0b\u2028c\r\nd\u2029e"_s);
        auto *sheet = new AITemplateEditor(draft, false, aiSaveInto(&held));
        QPointer guard(sheet);
        sheet->show();
        QPlainTextEdit *content = sheet->contentField();
        QVERIFY(content);
        // Puts the "!" behind the last character, where the expected text has it. Typing it makes
        // this an edited prompt, unlike the untouched ones in the test above.
        content->moveCursor(QTextCursor::End);
        QTest::keyClicks(content, u"!"_s);
        sheet->confirmButton()->click();
        QTRY_COMPARE(held.received.size(), 1);
        // Only a paragraph break reads back as "\n": the editor keeps no other kind.
        QCOMPARE(held.received.at(0).content.wire(), u"a\u00a0b\u2028c\nd\ne!"_s);
        Q_EMIT held.released();
        QTRY_VERIFY(!guard);
    }

    // A template stored with a megabyte name and description opens with each field's start,
    // read-only, and Save sends both as stored.
    void aLongStoredNameAndDescriptionSaveWhole()
    {
        AIHeldSave held;
        AIPromptTemplate draft;
        draft.name = Outside(QString(1 << 20, u'n'));
        draft.description = Outside(QString(1 << 20, u'd'));
        draft.content = Outside(u"c"_s);
        auto *sheet = new AITemplateEditor(draft, false, aiSaveInto(&held));
        QPointer guard(sheet);
        sheet->show();
        for (QLineEdit *field : { sheet->nameField(), sheet->descriptionField() }) {
            QVERIFY(field->isReadOnly());
            QVERIFY2(field->text().size() <= OutsideText::detailLimit + 1,
                qPrintable(QString::number(field->text().size())));
        }
        sheet->confirmButton()->click();
        QTRY_COMPARE(held.received.size(), 1);
        // Compared with the full draft and not with the fields, which hold only the start of each
        // text.
        QCOMPARE(held.received.at(0).name, draft.name);
        QCOMPARE(held.received.at(0).description, draft.description);
        Q_EMIT held.released();
        QTRY_VERIFY(!guard);
    }

    void confirmDeleteDefaultsToCancel()
    {
        QWidget parent;
        parent.show();
        int deleted = 0;
        // The call returns while the box is still open. The callback refers to the local counter,
        // so each box must be gone before the test returns, which the waits on the pointer ensure.
        QPointer box = aiConfirmDelete(&parent, ShownText::ours(u"Delete “A”?"_s),
            ShownText::ours(u"This can't be undone."_s), [&] { ++deleted; });
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        // Return presses the default button, so this would delete if the default were anything but
        // Cancel.
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!box);
        QCOMPARE(deleted, 0);
        box = aiConfirmDelete(&parent, ShownText::ours(u"t"_s), ShownText::ours(u"m"_s), [&] { ++deleted; });
        // Found by its object name, so the test does not depend on the button's label.
        box->findChild<QPushButton *>(u"delete"_s)->click();
        QTRY_VERIFY(!box);
        QCOMPARE(deleted, 1);
    }

    void subTabsWithEqualLabels()
    {
        int selected = 0;
        QObject notifier;
        // A selection made of a getter, a setter and a way to subscribe to changes. The last
        // returns an empty connection, so the tabs get no change notices here and only the
        // setter's effect is tested.
        const PaneValue<int> selection([&] { return selected; }, [&](const int &value) { selected = value; },
            [](QObject *, std::function<void()>) { return QMetaObject::Connection(); });
        EditGuard guard;
        AISubTabs tabs({ u"Same"_s, u"Same"_s }, selection, guard);
        QCOMPARE(tabs.control()->options().size(), 2);
        // Tabs are told apart by position: index 1 must select 1 although its label equals that of
        // index 0.
        Q_EMIT tabs.control()->activated(1);
        QCOMPARE(selected, 1);
    }
};

// The .moc file has to be included here because the classes with Q_OBJECT are declared in this
// source file and not in a header.
PELORIN_TEST(tst_AIShared)
#include "tst_AIShared.moc"
