/*
 * Checks the alert that guards unsaved workflow edits when the application quits. One test feeds
 * titles to QuitPrompt::build() and compares its wording, buttons and outcomes. The other opens
 * real editors over the shell's model, scripts the user's answer, calls requestQuit() and follows
 * the result to an exit or to a kept session. Both are table driven: each _data slot supplies the
 * rows, and the slot of the same name runs once for each row.
 */
#include "AlertScript.h"
#include "App/MainWindow.h"
#include "AppModel/QuitPrompt.h"
#include "ShellHarness.h"
#include "TestRegistry.h"
#include "WorkflowEditor/WFEditorDrafts.h"
#include "WorkflowEditor/WorkflowEditorModel.h"
#include "Workflows/WorkflowJSON.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Pelorin;
using Outcome = QuitPrompt::Outcome;

namespace {

// Editors over the shell's runner and one library, as the workflow pages would open them.
struct QuitEditors
{
    WorkflowLibrary library;
    WFRunnerLink link;
    // Declared after the library and the link that each editor is constructed with, so it is also
    // destroyed before them. The unique_ptrs keep the references returned by open() valid when the
    // vector grows.
    std::vector<std::unique_ptr<WorkflowEditorModel>> editors;

    // Takes the supervisor and auth of the application's model, so the AppModel has to outlive
    // this object. The test declares it after the harness for that reason.
    explicit QuitEditors(AppModel &model)
        : link { model.supervisor(), model.auth() }
    { }
    // Clearing here ends the editors while library and link are still whole, whatever order the
    // members are declared in.
    ~QuitEditors() { editors.clear(); }

    // Finds the drafts through the auth object shared with the application's model instead of
    // creating a separate store, so the test reads the same drafts that the editors and the quit
    // work on.
    WFEditorDrafts &drafts() const { return *WFEditorDrafts::of(link.auth); }

    // A never-saved workflow, so dirty from the start.
    WorkflowEditorModel &open(const QString &id, const QString &name)
    {
        const JSONValue doc = JSONValue::object({ { "id", id }, { "name", name },
            { "steps", JSONValue::array({ JSONValue::object({ { "type", "wait" }, { "ms", 1 } }) }) } });
        editors.push_back(std::make_unique<WorkflowEditorModel>(
            library, link, WFEditorSeed { id, doc, true, std::nullopt }, WorkflowEditorModel::Callbacks {}));
        WorkflowEditorModel &editor = *editors.back();
        editor.appear();
        // Loading finishes in the event loop after appear(). A timeout only warns, because QVERIFY
        // returns without a value and cannot be used in a function that returns a reference.
        if (!QTest::qWaitFor([&] { return editor.loaded(); }))
            qWarning("editor did not load");
        return editor;
    }
};

// Looks only for a file named after the id, such as "Deploy.json"; the contents are not read.
bool quitLibraryHas(const QString &id)
{
    return QFile::exists(QDir(WorkflowLibrary::folder()).filePath(id + QStringLiteral(".json")));
}

} // namespace

class tst_QuitPrompt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void alertMatchesTheUnsavedEditors_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QStringList>("buttons");

        const QString lost = QStringLiteral("Unsaved edits are lost when Pelorin quits.");
        // The order build() returns. The lists are compared in order, and the outcomes have to
        // line up with it.
        const QStringList all { QStringLiteral("Save"), QStringLiteral("Cancel"),
            QStringLiteral("Quit Without Saving") };
        const QStringList noSave { QStringLiteral("Cancel"), QStringLiteral("Quit Without Saving") };
        QTest::newRow("one editor that can save: no list, no note")
            << QStringList { QStringLiteral("Deploy") } << true
            << QStringLiteral("Save changes to “\u2068Deploy\u2069” before quitting?") << lost << all;
        QTest::newRow("three editors, none open: titles listed, no Save")
            << QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") } << false
            << QStringLiteral("You have unsaved changes in 3 workflows.")
            << lost + QStringLiteral(" “\u2068A\u2069”, “\u2068B\u2069”, “\u2068C\u2069”") << noSave;
        // With seven titles, the first five are listed and "…" follows the last closing quote
        // directly, without a comma. The count in the message is still 7.
        QTest::newRow("seven editors: five titles then an ellipsis")
            << QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                   QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7") }
            << false << QStringLiteral("You have unsaved changes in 7 workflows.")
            << lost
                + QStringLiteral(
                    " “\u20681\u2069”, “\u20682\u2069”, “\u20683\u2069”, “\u20684\u2069”, “\u20685\u2069”…")
            << noSave;
        // The note needs both conditions, several titles and a possible Save. The first row has
        // only the Save and the second only the several titles, and neither shows it.
        QTest::newRow("two editors with Save: the note about the open one")
            << QStringList { QStringLiteral("A"), QStringLiteral("B") } << true
            << QStringLiteral("You have unsaved changes in 2 workflows.")
            << lost
                + QStringLiteral(" “\u2068A\u2069”, “\u2068B\u2069”\n\nSave saves the workflow that's open; "
                                 "open the others from the "
                                 "library to save them.")
            << all;
    }
    void alertMatchesTheUnsavedEditors()
    {
        QFETCH(QStringList, titles);
        QFETCH(bool, canSave);
        const auto prompt = QuitPrompt::build(titles, canSave);
        // QTEST compares with the column of that name in the current row, so the expected texts
        // need no QFETCH of their own.
        QTEST(prompt.message.text(), "message");
        QTEST(prompt.informative.text(), "informative");
        QTEST(prompt.buttons, "buttons");
        // The buttons map to their outcomes in order; the destructive one is last.
        QCOMPARE(prompt.outcomes.size(), prompt.buttons.size());
        // Without Save, Cancel moves to the front, so an outcome's index depends on canSave.
        // Neither list is empty here: the buttons have already matched the row and the sizes are
        // equal.
        QCOMPARE(prompt.outcomes.first(), canSave ? Outcome::Save : Outcome::Cancel);
        QCOMPARE(prompt.outcomes.last(), Outcome::Quit);
    }

    // The shell's quit over real editors and their drafts, the alert answered as a user would.
    void quitOverEditorDrafts_data()
    {
        // setup: editors by "<id>:<open|left|json|clean>", comma-separated; "<id>" is also the name
        // shown, and a file named "taken" is in the library before.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("answer"); // empty: no alert expected
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<QString>("written"); // a library file the answer wrote, or empty
        // The order in which AlertScript reports the buttons on screen, which differs from the
        // order build() lists them in.
        const QStringList all { "Cancel", "Quit Without Saving", "Save" };
        const QStringList noSave { "Cancel", "Quit Without Saving" };
        QTest::newRow("nothing unsaved: no alert")
            << "Clean:clean" << QString() << QString() << QStringList() << true << QString();
        QTest::newRow("the open editor, Save: written, then quits")
            << "Deploy:open"
            << "Save"
            << "Save changes to “\u2068Deploy\u2069” before quitting?" << all << true << "Deploy";
        // The new editor's id is already used by a file in the library, so its save is refused and
        // the quit is given up.
        QTest::newRow("the open editor's save refused: stays")
            << "taken:open"
            << "Save"
            << "Save changes to “\u2068taken\u2069” before quitting?" << all << false << QString();
        QTest::newRow("a left editor and the open one, Cancel: stays, drafts kept")
            << "Alpha:left,Beta:open"
            << "Cancel"
            << "You have unsaved changes in 2 workflows." << all << false << QString();
        QTest::newRow("a left editor only: no Save; Quit Without Saving quits")
            << "Alpha:left"
            << "Quit Without Saving"
            << "Save changes to “\u2068Alpha\u2069” before quitting?" << noSave << true << QString();
        // Gamma's document itself is saved; the JSON text alone makes it count. Clean is still
        // open but has nothing unsaved, so no Save is offered.
        QTest::newRow("unapplied JSON of a left editor counts")
            << "Gamma:json,Clean:clean"
            << "Cancel"
            << "Save changes to “\u2068Gamma\u2069” before quitting?" << noSave << false << QString();
    }
    void quitOverEditorDrafts()
    {
        QFETCH(QString, setup);
        QFETCH(QString, answer);
        QFETCH(QStringList, buttons);
        QFETCH(bool, quits);
        QFETCH(QString, written);
        Test::ShellHarness h;
        // Answers every workflow PUT, whatever the id, so the saves below get a reply from the
        // runner.
        h.runner.routePrefix(
            "PUT", QStringLiteral("/api/workflows/"), Test::FakeResponse::json(R"({"version":4})"));
        auto &app = h.running();
        QuitEditors editors(app.model());
        QDir().mkpath(WorkflowLibrary::folder());
        // The file is named "other" but holds the id "taken": the clash with the "taken:open" row
        // comes from the id inside, not from the file name.
        QFile taken(QDir(WorkflowLibrary::folder()).filePath(QStringLiteral("other.json")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write(R"({"id":"taken","name":"Taken","version":1,"steps":[]})");
        // Closing flushes the buffered text, which readFiles() needs to find on disk.
        taken.close();
        editors.library.setItems(WorkflowLibrary::readFiles());
        // "Alpha:left,Beta:open" opens Alpha and leaves it, then opens Beta and stays on it.
        for (const QString &entry : setup.split(u',')) {
            const QString id = entry.section(u':', 0, 0);
            const QString kind = entry.section(u':', 1, 1);
            WorkflowEditorModel &editor = editors.open(id, id);
            if (kind == u"json" || kind == u"clean") {
                // The save makes the editor clean. For "json" the unparsable draft is added
                // afterwards, so it is the only thing unsaved.
                QVERIFY(QCoro::waitFor(editor.save(false)));
                if (kind == u"json")
                    editor.setJsonDraft(QStringLiteral("{ unapplied"));
            }
            if (kind == u"left" || kind == u"json")
                editor.disappear();
        }
        const QStringList before = editors.drafts().unsavedTitles();

        // In place before requestQuit(), since the alert is shown and answered inside that call;
        // answered() is read right after it.
        Test::AlertScript script(answer);
        const auto reply = app.requestQuit(PelorinApp::QuitSource::User);
        QCOMPARE(script.answered(), !answer.isEmpty());
        if (!answer.isEmpty()) {
            QTEST(script.seen().text, "message");
            QCOMPARE(script.seen().buttons, buttons);
            QVERIFY(script.seen().informative.startsWith(u"Unsaved edits are lost when Pelorin quits."));
            // A single title appears in the message and not in the informative text, so the check
            // is waived when only one is unsaved.
            for (const QString &title : before)
                QVERIFY2(script.seen().informative.contains(title) || before.size() == 1, qPrintable(title));
        }
        // Only the Cancel button gives Cancel. The refused save also replies Later, because the
        // save runs after the reply; that the application stays shows only afterwards.
        QCOMPARE(reply, answer == u"Cancel" ? PelorinApp::QuitReply::Cancel : PelorinApp::QuitReply::Later);
        if (quits) {
            QVERIFY(h.runUntil([&] { return h.log.contains(QStringLiteral("exit")); }));
        } else {
            // The condition never holds, so this runs events for the full 500 ms and gives an
            // unwanted exit time to appear in the log.
            h.runUntil([] { return false; }, 500);
            QVERIFY(!h.log.contains(QStringLiteral("exit")));
            QVERIFY(!app.isTerminating());
            QVERIFY(app.mainWindowWidget() && app.mainWindowWidget()->isVisible());
            if (answer == u"Cancel")
                QCOMPARE(app.model().selection(), SidebarItem::Workflows);
            QCOMPARE(editors.drafts().unsavedTitles(), before); // nothing lost
        }
        if (!written.isEmpty()) {
            QVERIFY(quitLibraryHas(written));
            QVERIFY(editors.drafts().unsavedTitles().isEmpty());
        }
        if (setup == u"taken:open")
            QVERIFY(editors.editors.front()->conflict()); // the editor shows why
    }
};

PELORIN_TEST(tst_QuitPrompt)
#include "tst_QuitPrompt.moc"
