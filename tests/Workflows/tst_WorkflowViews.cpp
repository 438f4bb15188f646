/*
 * Drives the workflow widgets with real Qt key, mouse and focus events and compares what they
 * show, emit and copy with expected values. The layout, tag and JSON tests work on widgets alone.
 * The two sheet tests put a fake runner, a WorkflowLibrary and user defaults in a temporary file
 * behind the import sheet, then wait on middleDisplay(), because scanning and importing finish
 * later on the event loop. Steps inside a test build on the state left by the ones before, so tag
 * lists, signal counts and pick counts hold only in the written order.
 */
#include "PageWidths.h"
#include "RunOrder.h"
#include "RunnerFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/FlowLayout.h"
#include "Workflows/TauriImportSheet.h"
#include "Workflows/WFJSONBlock.h"
#include "Workflows/WFTagViews.h"
#include "Workflows/WorkflowLibrary.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoroTask>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Pelorin;
using Test::FakeResponse;

namespace {

// Grabs a view for a look when PELORIN_GRAB names a folder.
void grab(QWidget &widget, const QString &name)
{
    // Events are processed even when no folder is named, so a test passes through the same steps
    // with or without pictures.
    const QString folder = qEnvironmentVariable("PELORIN_GRAB");
    QCoreApplication::processEvents(); // layouts and children shown by the last change
    if (!folder.isEmpty())
        widget.grab().save(QDir(folder).filePath(name + ".png"));
}

// Texts in menu order. The button must already have a menu, since the pointer is used unchecked.
QStringList menuTexts(QToolButton *button)
{
    QStringList out;
    for (QAction *action : button->menu()->actions())
        out.append(action->text());
    return out;
}

// Replaces the whole draft in one go, then lets the field handle Return itself. setText() emits
// textChanged but not textEdited; typeAndLeave below sends single keys instead.
void submit(WFTagEditor &editor, const QString &text)
{
    editor.field()->setText(text);
    QTest::keyClick(editor.field(), Qt::Key_Return);
}

} // namespace

class tst_WorkflowViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void flowLayoutWrapsAt105SharesAt106();
    void tagEditorScript();
    void longTagsKeepTheEditorInsideItsWindow();
    void jsonBlockCopiesWhatItShows();
    void importSheetScript();
    void emptySheetPicksFiles();
};

void tst_WorkflowViews::flowLayoutWrapsAt105SharesAt106()
{
    // Two children 50 wide and a gap of 6 need 50 + 6 + 50 = 106, so 105 is one short. Wrapped,
    // the second child starts at y = 20 + 6 = 26 and the height is 26 + 20 = 46; on one row it
    // starts at x = 56 and the height stays 20.
    for (const auto &[width, wraps] : { std::pair { 105, true }, std::pair { 106, false } }) {
        QWidget host;
        auto *flow = new FlowLayout(&host, WFTagEditor::PillFlow);
        QWidget *a = new QWidget, *b = new QWidget;
        for (QWidget *child : { a, b }) {
            child->setFixedSize(50, 20);
            flow->addWidget(child);
        }
        // Setting the geometry directly lays the children out at once, so the host need not be
        // shown.
        flow->setGeometry(QRect(0, 0, width, 200));
        QCOMPARE(b->geometry().topLeft(), wraps ? QPoint(0, 26) : QPoint(56, 0));
        QCOMPARE(flow->heightForWidth(width), wraps ? 46 : 20);
    }
}

void tst_WorkflowViews::tagEditorScript()
{
    WFTagEditor editor;
    editor.resize(420, 120);
    editor.setTags({ "ops" });
    editor.setSuggestions({ "ops", "Shop", "beta" });
    editor.show();
    // Created after setTags(), so the counts below cover only what the steps themselves change.
    QSignalSpy changes(&editor, &WFTagEditor::tagsChanged);
    // Checks tags and draft together, since each step has an expected effect on both. QFAIL
    // returns from this lambda only; the failure is recorded and the calling test goes on to its
    // next line.
    const auto step = [&](const char *name, const QStringList &tags, const QString &field) {
        if (editor.tags() != tags || editor.field()->text() != field)
            QFAIL(qPrintable(QString("step \"%1\": tags %2, field \"%3\"")
                                 .arg(name, editor.tags().join(','), editor.field()->text())));
    };
    submit(editor, "  nightly  ");
    step("trimmed draft added", { "ops", "nightly" }, "");
    submit(editor, "ops");
    step("existing tag: nothing added, field emptied", { "ops", "nightly" }, "");
    submit(editor, QString(101, u'x'));
    step("101 letters discarded", { "ops", "nightly" }, "");
    // Of three submits only the first changed the tags; the duplicate and the overlong draft emit
    // nothing.
    QCOMPARE(changes.size(), 1);
    // Leaving the field adds what was typed there; a draft that adds nothing stays as typed.
    const auto typeAndLeave = [&](const QString &text) {
        editor.field()->clear();
        QTest::keyClicks(editor.field(), text);
        // The event is sent straight to the field, so the test needs neither an active window nor
        // a second widget to take the focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(editor.field(), &out);
    };
    typeAndLeave("release");
    step("typed and left: added", { "ops", "nightly", "release" }, "");
    typeAndLeave("ops");
    step("existing tag left: kept as typed", { "ops", "nightly", "release" }, "ops");
    // "release" gave the second signal; leaving with "ops" in the field gave none.
    QCOMPARE(changes.size(), 2);

    // Matching ignores case and looks inside words: "OP" is found in both "ops" and "Shop", but
    // "ops" is already a tag and is left out.
    editor.field()->setText("OP");
    QCOMPARE(menuTexts(editor.suggestionsButton()), QStringList { "Shop" });
    // With nothing to offer, the button itself is hidden. isHidden() looks at the button's own
    // flag, whatever its parents show.
    editor.field()->setText("zz");
    QVERIFY(editor.suggestionsButton()->isHidden());
    editor.field()->setText("be");
    editor.suggestionsButton()->menu()->actions().first()->trigger();
    step("picked suggestion appended, draft emptied", { "ops", "nightly", "release", "beta" }, "");

    // The picked suggestion left the draft empty and none of these names is a tag yet, so neither
    // filter shortens the list: 40 offered, 30 listed.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many.append(QString("tag%1").arg(i));
    editor.setSuggestions(many);
    QCOMPARE(menuTexts(editor.suggestionsButton()).size(), 30);

    // setTags() keeps duplicates, so there are three pills for "a", "b", "a". Removing goes by
    // name: one click on the first pill takes out both "a" entries and leaves "b".
    editor.setTags({ "a", "b", "a" });
    grab(editor, "tag-editor");
    // The search covers the whole child tree, so a count of 3 also shows that no pill of the
    // former tags remains. These are raw pointers and are not used again after the click.
    const QList<WFTagPill *> pills = editor.findChildren<WFTagPill *>();
    QCOMPARE(pills.size(), 3);
    // U+2068 and U+2069 isolate the tag's text direction from the word before it.
    QCOMPARE(pills[0]->removeButton()->toolTip(), OutsideText::toolTip(u"Remove \u2068a\u2069"));
    QTest::mouseClick(pills[0]->removeButton(), Qt::LeftButton);
    QTRY_COMPARE(editor.tags(), QStringList { "b" });
    QCOMPARE(changes.last().first().toStringList(), QStringList { "b" });

    // Built with a name and a colour only, a pill has no remove button and returns null for it.
    WFTagPill plain(Outside(QStringLiteral("plain")), Qt::red);
    QVERIFY(!plain.removeButton());
}

// Tags as a workflow file named them: a megabyte, 300 unbroken letters, one that starts with a
// Hebrew letter. Each pill holds a bounded start (the whole as its tooltip when cut), its remove
// button's words stay before the isolated name, and a page holding the editor keeps its width.
void tst_WorkflowViews::longTagsKeepTheEditorInsideItsWindow()
{
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD ops");
    // The order matters: the loop below pairs tags and pills by index.
    const QStringList tags { QString(1 << 20, u'm'), QString(300, u'w'), hebrew };
    QWidget window;
    auto *editor = new WFTagEditor;
    (new QVBoxLayout(&window))->addWidget(editor);
    editor->setTags(tags);
    window.show();
    const QList<WFTagPill *> pills = editor->findChildren<WFTagPill *>();
    QCOMPARE(pills.size(), 3);
    for (qsizetype i = 0; i < pills.size(); ++i) {
        WFTagPill *pill = pills.at(i);
        // The first two tags, 1,048,576 and 300 letters, are cut; the third has 8 characters and
        // stays whole. A shown name may reach 41, the 40 kept and one more.
        const bool cut = tags.at(i).size() > 40;
        QVERIFY2(pill->name().size() <= 41, qPrintable(QString::number(pill->name().size())));
        QVERIFY(pill->name().startsWith(tags.at(i).left(8)));
        QCOMPARE(pill->toolTip(), cut ? Outside(tags.at(i)).toolTip() : QString());
        QVERIFY(pill->removeButton());
        QVERIFY(pill->removeButton()->accessibleName().startsWith(u"Remove \u2068"));
        // "Remove " takes 7 characters and the two isolates 2, so 10 leaves one to spare beyond
        // the shown name.
        QVERIFY(pill->removeButton()->accessibleName().size() <= OutsideText::shownLimit + 10);
    }
    QCOMPARE(pills.at(2)->name(), hebrew);
    // The helper returns a text that is empty when the window fits, and otherwise serves as the
    // failure message.
    const QString wide = Test::tooWideAtEitherSize(window);
    QVERIFY2(wide.isEmpty(), qPrintable(wide));
}

void tst_WorkflowViews::jsonBlockCopiesWhatItShows()
{
    // A bare string is shown as JSON, with its quotes.
    WFJSONBlock text(JSONValue("hi"));
    QCOMPARE(text.text(), "\"hi\"");
    WFJSONBlock block(JSONValue::parse(R"({"b":[1,2],"a":"x/y"})").value(), 120);
    block.resize(320, 140);
    block.show();
    grab(block, "json-block");
    QCOMPARE(block.copyButton()->toolTip(), "Copy JSON");
    // A known text goes in first, so the comparison cannot pass on something already in the
    // clipboard.
    QGuiApplication::clipboard()->setText("before");
    QTest::mouseClick(block.copyButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), block.text());
    // Keys come out sorted, "a" first although the input began with "b", and the slash is written
    // as \/.
    QVERIFY(block.text().startsWith("{\n  \"a\" : \"x\\/y\""));

    // Characters a text view shows its own way: the clipboard still parses back to the value.
    const JSONValue tricky = JSONValue::parse(
        R"({"space":"no\u00a0break","lines":"line\u2028para\u2029end","feed":"two\nlines"})")
                                 .value();
    // QPlainTextEdit's plain text turns a no-break space into a space and U+2028 and U+2029 into
    // newlines, so a copy taken from the view would not parse back to this value.
    block.setValue(tricky);
    QTest::mouseClick(block.copyButton(), Qt::LeftButton);
    QCOMPARE(JSONValue::parse(QGuiApplication::clipboard()->text().toUtf8()), tricky);

    // A megabyte's value on one unwrapped line: its start is laid out, Copy takes the whole.
    const JSONValue huge(QString(1 << 20, u'j'));
    block.setValue(huge);
    auto *view = block.findChild<QPlainTextEdit *>();
    QVERIFY(view);
    // One character beyond the limit is allowed. Measured without the run order additions, the
    // view holds only the start, while the clipboard below must still parse to the full value.
    QVERIFY2(TestSupport::withoutRunOrder(view->toPlainText()).size() <= OutsideText::detailLimit + 1,
        qPrintable(QString::number(view->toPlainText().size())));
    QTest::mouseClick(block.copyButton(), Qt::LeftButton);
    QCOMPARE(JSONValue::parse(QGuiApplication::clipboard()->text().toUtf8()), huge);
}

void tst_WorkflowViews::importSheetScript()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/workflow-definitions", FakeResponse::json(R"({"definitions":[]})"));
    runner.server.route("GET", "/api/projects", FakeResponse::json("{}"));
    runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json("{}"));
    runner.server.routePrefix("PUT", "/api/workflows/", FakeResponse::json(R"({"version":2})"));
    QDir().mkpath(WorkflowLibrary::folder());
    // Gives the library an "x" before the import, so the incoming "x" conflicts and the picker
    // appears. The file is closed before load() reads it.
    QFile existing(QDir(WorkflowLibrary::folder()).filePath("x.json"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write(R"({"id":"x","name":"Old","steps":[]})");
    existing.close();
    QTemporaryDir config;
    UserDefaults defaults(config.filePath("defaults.json"));
    WorkflowLibrary library;
    // Runs an event loop until the load is done; the sheet needs a filled library to find
    // conflicts.
    QCoro::waitFor(library.load(runner.link()));
    // -1 is no possible count, so the wait on 3 below cannot pass before the callback has run.
    int doneWith = -1;
    const auto preset = JSONValue::parse(R"([{"id":"x","name":"Report","steps":[{"type":"wait"}]},
        {"id":"x","steps":[]},{"name":"No id","steps":[]},{"id":"wf_quick_test","name":"Quick test","steps":[]}])")
                            .value()
                            .elements();
    TauriImportSheet sheet(library, runner.link(), defaults,
        { preset, QString("export.zip"), [&](int n) { doneWith = n; } }, nullptr,
        [](QWidget *) { return QStringList(); });
    // The event loop has not run since the sheet was built, so the scan is still open and nothing
    // can be imported.
    QCOMPARE(sheet.middleDisplay(), "scanning");
    QCOMPARE(sheet.importButton()->text(), "Import 0");
    QVERIFY(!sheet.importButton()->isEnabled());
    sheet.show();
    QTRY_COMPARE(sheet.middleDisplay(), "choosing");
    grab(sheet, "import-sheet-choosing");
    // All four entries get a row, but only three count towards the import.
    QCOMPARE(sheet.list()->count(), 4);
    QCOMPARE(sheet.importButton()->text(), "Import 3");
    QVERIFY(sheet.conflictPicker()->isVisible());
    QCOMPARE(sheet.conflictPicker()->currentText(), "Skip");
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
    // signal is sent by hand.
    sheet.conflictPicker()->setCurrentIndex(1);
    Q_EMIT sheet.conflictPicker()->activated(1);
    QCOMPARE(sheet.model().conflict(), TauriImportSheetModel::Conflict::Replace);

    QTest::mouseClick(sheet.importButton(), Qt::LeftButton);
    // Checked straight after the click, while the import is still under way: neither a second
    // import nor another choice of files can start.
    QVERIFY(!sheet.importButton()->isEnabled());
    QVERIFY(!sheet.chooseButton()->isEnabled());
    QTRY_COMPARE(sheet.middleDisplay(), "results");
    QTRY_COMPARE(doneWith, 3);
    QVERIFY(sheet.doneButton()->isVisible());
    QVERIFY(!sheet.importButton()->isVisible());
    QVERIFY(!sheet.conflictPicker()->isVisible());
    QCOMPARE(sheet.list()->count(), 4);
    grab(sheet, "import-sheet-results");
    QTest::keyClick(&sheet, Qt::Key_Return);
    QTRY_VERIFY(!sheet.isVisible());
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
}

void tst_WorkflowViews::emptySheetPicksFiles()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    QTemporaryDir data, config, picked;
    // The environment belongs to the whole process, so the value is put back in the last line.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path())); // no previous app here
    QFile file(picked.filePath("flows.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"id":"p1","name":"Picked","steps":[]})");
    file.close();
    UserDefaults defaults(config.filePath("defaults.json"));
    WorkflowLibrary library;
    int picks = 0;
    // The first call answers like a cancelled dialog, the second with the file written above.
    TauriImportSheet sheet(library, runner.link(), defaults, {}, nullptr, [&](QWidget *) {
        ++picks;
        return picks == 1 ? QStringList() : QStringList { file.fileName() };
    });
    sheet.show();
    QTRY_COMPARE(sheet.middleDisplay(), "empty");
    grab(sheet, "import-sheet-empty");
    QVERIFY(!sheet.conflictPicker()->isVisible());
    // Two buttons carry this label; the one wanted is in the empty display, so the sheet's own
    // chooseButton() is passed over.
    QPushButton *emptyChoose = nullptr;
    for (QPushButton *button : sheet.findChildren<QPushButton *>()) {
        if (button->text() == "Choose ZIP\u2026" && button != sheet.chooseButton())
            emptyChoose = button;
    }
    QVERIFY(emptyChoose && emptyChoose->isVisible());
    QTest::mouseClick(emptyChoose, Qt::LeftButton); // cancelled: nothing changes
    QCOMPARE(picks, 1);
    QCOMPARE(sheet.middleDisplay(), "empty");
    QTest::mouseClick(sheet.chooseButton(), Qt::LeftButton);
    QTRY_COMPARE(sheet.middleDisplay(), "choosing");
    QCOMPARE(sheet.importButton()->text(), "Import 1");
    qputenv("XDG_DATA_HOME", savedData);
}

PELORIN_TEST(tst_WorkflowViews)
#include "tst_WorkflowViews.moc"
