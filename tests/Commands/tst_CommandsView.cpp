/*
 * Drives the commands page as a user would, with clicks, typing and menus, against the same fake
 * runner the model's tests use. Each test sets the replies, shows a CommandsView, waits until the
 * loaded rows appear and then checks the widgets, the model behind them and the requests sent.
 * Some tests measure painting and width with very long texts. Two place the page inside a
 * RunnerGate to check that it outlives an ended session. Replies and polls arrive through the
 * event loop, so results of a request are awaited with the QTRY macros.
 */
#include "Commands/CommandDetail.h"
#include "Commands/CommandEditorSheet.h"
#include "Commands/CommandListModel.h"
#include "Commands/CommandsModel.h"
#include "Commands/CommandsView.h"
#include "CommandsFixture.h"
#include "PageWidths.h"
#include "Runner/RunnerAuth.h"
#include "RunnerAccount/RunnerGate.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// c1 has every part the detail can show: tags, a parameter, a loop and an instruction with a
// placeholder. The others are sparse, and c4 is both built in and disabled, which changes its
// menu.
const QByteArray viewLibrary = R"({"commands":[
  {"id":"c1","name":"Lint sources","slug":"lint","category":"security","tags":["ci","fast"],"description":"Runs the linters over the changed files and fixes what they can.","instruction":"Run the linters on {{path}} and fix every warning.","parameters":[{"name":"path","type":"string","required":true,"description":"Folder to lint","default":"src"}],"loopConfig":{"maxIterations":3,"completionCondition":"no warnings left"}},
  {"id":"c2","name":"Audit dependencies","slug":"audit","category":"security"},
  {"id":"c3","name":"Unit tests","slug":"unit","category":"testing"},
  {"id":"c4","name":"Contrast check","slug":"contrast","category":"a11y","builtin":true,"enabled":false}
]})";

// One of the three is running, so the subtitle says "1 running". e1 has a full log and a result to
// unfold in the detail, and e3 carries an error.
const QByteArray viewExecutions = R"({"executions":[
  {"id":"e1","commandId":"c1","status":"completed","iterations":2,"maxIterations":3,"startedAt":"2025-12-31T23:58:00Z","completedAt":"2025-12-31T23:59:12Z","parameters":{"path":"src"},"iterationLog":[{"iteration":1,"result":"4 warnings fixed"},{"iteration":2,"result":"no warnings left","conditionMet":true}],"result":"Clean"},
  {"id":"e2","commandId":"c1","status":"running","iterations":1,"maxIterations":3,"startedAt":"2025-12-31T23:59:40Z"},
  {"id":"e3","commandId":"c3","status":"failed","error":"boom"}
]})";

// Reads the two levels of the list through the plain model interface: the top rows are sections
// and their children are commands. A section comes out as "Testing: Unit tests".
QStringList viewRows(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int s = 0; s < model.rowCount(); ++s) {
        const QModelIndex section = model.index(s, 0);
        QStringList names;
        for (int r = 0; r < model.rowCount(section); ++r)
            names.append(model.index(r, 0, section).data().toString());
        rows.append(section.data().toString() + u": " + names.join(u','));
    }
    return rows;
}

QStringList viewMenuTexts(QMenu *menu)
{
    QStringList texts;
    // A separator has no text of its own, so it is written as "-" to stay visible in a comparison.
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

// Returns null when no entry has exactly this text. The "…" in a label is a single character, so
// three full stops wouldn't match it.
QAction *viewAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// The view in each test is declared after the fixture whose model it uses, so it is destroyed
// first. The tests have their own fixtures and can run in any order.
class tst_CommandsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A category of several lines or too long for the list paints inside its header row, on one
    // line (a caption, lower than a line of the list's font): no line of it runs into the rows.
    void aCategoryHeaderStaysInItsRow()
    {
        Test::CommandsFixture f;
        // The first category holds line breaks and the second is one long line: two different ways
        // for a header to outgrow its row.
        f.commands = R"({"commands":[
          {"id":"a","name":"One","slug":"one","category":"release\nchecks\nand more"},
          {"id":"b","name":"Two","slug":"two","category":"quality assurance of every storefront and checkout flow"}]})";
        f.executions = R"({"executions":[]})";
        f.makeReady();
        CommandsView view(*f.model);
        view.resize(1100, 720);
        view.show();
        // The top level counts sections, not commands, so the two categories give 2.
        QTRY_COMPARE(view.list().rowCount(), 2);
        Test::saveShots(view, u"commands-categories"_s);
        QTreeView *tree = view.tree();
        QVERIFY(tree);
        for (int section = 0; section < view.list().rowCount(); ++section) {
            const QModelIndex header = view.list().index(section, 0);
            QVERIFY(header.data(CommandListModel::IsSectionRole).toBool());
            const QRect row = tree->visualRect(header);
            QVERIFY(row.isValid());
            // As large as the whole viewport and not just the row, so that anything painted above,
            // below or beside the row lands in the image and can be measured.
            QImage image(tree->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            // Starting from full transparency, any pixel with some alpha afterwards is one the
            // delegate painted.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            // initFrom also sets the rectangle to that of the whole tree, so the row's own has to
            // be assigned after it. The font and the widget aren't set by initFrom and are filled
            // in by hand.
            option.initFrom(tree);
            option.widget = tree;
            option.rect = row;
            option.font = tree->font();
            tree->itemDelegateForIndex(header)->paint(&painter, option, header);
            painter.end();
            // Grows into the bounding box of all painted pixels. A null rectangle united with a
            // pixel is just that pixel, so the first one needs no special case.
            QRect painted;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)))
                        painted |= QRect(x, y, 1, 1);
            // Checked first, since a header that painted nothing would have no extent to hold
            // against the row.
            QVERIFY2(!painted.isEmpty(), qPrintable(header.data().toString()));
            QVERIFY2(row.contains(painted),
                qPrintable(header.data().toString() + u" paints over "_s + QString::number(painted.top())
                    + u".."_s + QString::number(painted.bottom()) + u", "_s + QString::number(painted.left())
                    + u".."_s + QString::number(painted.right()) + u" of its row "_s
                    + QString::number(row.top()) + u".."_s + QString::number(row.bottom()) + u", "_s
                    + QString::number(row.left()) + u".."_s + QString::number(row.right())));
            // Staying inside the row isn't enough if the row itself is tall: a second line of text
            // would make the painted box higher than one line of the tree's font.
            QVERIFY2(painted.height() <= tree->fontMetrics().height(),
                qPrintable(header.data().toString() + u" paints "_s + QString::number(painted.height())
                    + u" high"_s));
        }
    }

    // A row paints at every hover: what it draws of a long name, slug or category is bounded when
    // the list is set, while the command keeps the whole.
    void rowsHoldTheStartOfALongText()
    {
        // Far beyond anything a row can display, and without a space, so only a cut by length can
        // shorten it.
        const QString huge(200'000, u'n');
        Test::CommandsFixture f;
        f.commands = QJsonDocument(QJsonObject { { u"commands"_s,
                                       QJsonArray { QJsonObject { { u"id"_s, u"a"_s }, { u"name"_s, huge },
                                           { u"slug"_s, huge }, { u"category"_s, huge } } } } })
                         .toJson();
        f.executions = R"({"executions":[]})";
        f.makeReady();
        CommandsView view(*f.model);
        view.resize(1100, 720);
        view.show();
        QTRY_COMPARE(view.list().rowCount(), 1);
        const QModelIndex header = view.list().index(0, 0);
        const QModelIndex row = view.list().index(0, 0, header);
        QVERIFY(row.isValid());
        // The expected starts show how each text is made: the category label gets a capital,
        // "Nnn", the name stays as it is, and the slug gets a slash in front.
        const QList<std::tuple<const char *, QString, QString>> shown {
            { "header", header.data().toString(), u"Nnn"_s }, { "name", row.data().toString(), u"nnn"_s },
            { "slug", row.data(CommandListModel::SlugRole).toString(), u"/nnn"_s }
        };
        for (const auto &[what, text, start] : shown) {
            // The one character above the limit is the ellipsis that marks the cut. The slug's
            // slash has to fit within the same bound.
            QVERIFY2(text.size() <= OutsideText::rowLimit + 1, what);
            QVERIFY2(text.endsWith(u'…') && text.startsWith(start), qPrintable(text.left(10)));
        }
        // Only the rows hold shortened texts; the command in the model still has the 200,000
        // characters.
        QCOMPARE(view.model().commands().value(0).name.wire(), huge);
    }

    // Every text of a command and its run 300 characters without a space: the page with the command
    // open fits the smallest window.
    void longNamesKeepThePageInsideTheWindow()
    {
        // A word without spaces can't be wrapped at a word boundary, so a label that only wraps
        // there would force the page wider than its window.
        const QString m(300, u'm');
        const QJsonObject command { { u"id"_s, u"c"_s }, { u"name"_s, m }, { u"slug"_s, m },
            { u"category"_s, m }, { u"tags"_s, QJsonArray { m, m } }, { u"description"_s, m },
            { u"instruction"_s, m },
            { u"parameters"_s,
                QJsonArray { QJsonObject { { u"name"_s, m }, { u"type"_s, m }, { u"required"_s, true },
                    { u"description"_s, m }, { u"default"_s, m } } } },
            { u"loopConfig"_s, QJsonObject { { u"maxIterations"_s, 3 }, { u"completionCondition"_s, m } } } };
        const QJsonObject execution { { u"id"_s, u"e"_s }, { u"commandId"_s, u"c"_s },
            { u"status"_s, u"failed"_s }, { u"error"_s, m }, { u"result"_s, m },
            { u"parameters"_s, QJsonObject { { m, m } } },
            { u"iterationLog"_s, QJsonArray { QJsonObject { { u"iteration"_s, 1 }, { u"result"_s, m } } } } };
        Test::CommandsFixture f;
        f.commands = QJsonDocument(QJsonObject { { u"commands"_s, QJsonArray { command } } }).toJson();
        f.executions = QJsonDocument(QJsonObject { { u"executions"_s, QJsonArray { execution } } }).toJson();
        f.makeReady();
        CommandsView view(*f.model);
        view.resize(960, 619);
        view.show();
        QTRY_COMPARE(view.list().rowCount(), 1);
        // Makes the first row of the first section current, as a click would, so that the detail
        // with all its long texts is laid out.
        view.tree()->setCurrentIndex(view.list().index(0, 0, view.list().index(0, 0)));
        QTRY_VERIFY(view.findChild<CommandDetail *>() && view.findChild<CommandDetail *>()->isVisible());
        // Unfolds each execution, because its error, result, parameters and log count towards the
        // width only when they are shown.
        for (QAbstractButton *header : view.findChild<CommandDetail *>()->executionHeaders())
            header->click();
        // Empty when everything fits into 960 pixels; otherwise the text is used as the failure
        // message.
        const QString wide = Test::tooWide(&view, 960);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // One long session in which each step starts from the state the previous one left, such as the
    // selection, the deleted command or the refused requests. Moving or removing a step can change
    // what the later ones find.
    void clickScript()
    {
        Test::CommandsFixture f;
        f.commands = viewLibrary;
        f.executions = viewExecutions;
        f.clock.advance(0);
        f.makeReady();
        CommandsView view(*f.model);
        // Attached before the page is shown and loaded, so it checks the list's structure through
        // the resets and changes of every step, and reports a violation as a test failure.
        QAbstractItemModelTester tester(&view.list(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.resize(1100, 720);
        view.show();
        // The commands and the executions are separate requests, so both are awaited before
        // anything that depends on the counts is checked.
        QTRY_COMPARE(view.model().commands().size(), 4);
        QTRY_COMPARE(view.model().executions().size(), 3);

        // Step: sections in label order, the counts, the first command of the reply selected.
        QCOMPARE(viewRows(view.list()),
            (QStringList { u"Accessibility: Contrast check"_s, u"Security: Audit dependencies,Lint sources"_s,
                u"Testing: Unit tests"_s }));
        QCOMPARE(view.subtitle()->text(), u"4 commands · 1 running"_s);
        // The page shows either the detail or a placeholder; this is the detail because a command
        // is selected.
        QCOMPARE(view.shownDetail(), view.detail());
        QCOMPARE(view.tree()->currentIndex().data(CommandListModel::IdRole).toString(), u"c1"_s);
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Nothing);
        view.detail()->toggle(u"e1"_s);
        Test::saveShots(view, u"commands"_s);

        // Step: clicking a row selects it.
        const QModelIndex unit = view.list().indexOf(u"c3"_s);
        // The click goes to the viewport, since that is the widget that receives a tree's mouse
        // events and whose coordinates visualRect() uses.
        QTest::mouseClick(
            view.tree()->viewport(), Qt::LeftButton, {}, view.tree()->visualRect(unit).center());
        QCOMPARE(view.model().selection(), u"c3"_s);

        // Step: a search that hides everything shows "No Matches" without a button; the selection stays.
        QTest::keyClicks(view.searchField(), u"zzz"_s);
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(view.emptyTitle()->text(), u"No Matches"_s);
        // isVisibleTo asks whether the button would show if the overlay did, so the result doesn't
        // depend on whether the window itself is visible.
        QVERIFY(!view.emptyButton()->isVisibleTo(view.overlay()));
        QCOMPARE(view.shownDetail(), view.detail());
        view.searchField()->clear();

        // Step: the category picker.
        view.categoryPicker()->setCurrentIndex(2);
        // Setting the index from code doesn't emit activated, which QComboBox sends only for a
        // user's choice, so the signal is emitted by hand.
        Q_EMIT view.categoryPicker()->activated(2);
        QCOMPARE(view.model().category(), u"security"_s);
        QCOMPARE(viewRows(view.list()), (QStringList { u"Security: Audit dependencies,Lint sources"_s }));
        view.categoryPicker()->setCurrentIndex(0);
        Q_EMIT view.categoryPicker()->activated(0);

        // Step: a built-in command's menu has no Delete…; another's does, behind a confirmation.
        const RunnerCommand builtin = view.model().commands().at(3);
        // The unique_ptr owns the menu although it also has the view as its parent. Being declared
        // after the view, it is destroyed before it, so the view doesn't delete the menu a second
        // time.
        std::unique_ptr<QMenu> menu(view.buildMenu(builtin, &view));
        QCOMPARE(viewMenuTexts(menu.get()),
            (QStringList { u"Edit…"_s, u"Duplicate…"_s, u"Enable"_s, u"Copy Slug"_s }));
        menu.reset(view.buildMenu(view.model().commands().at(1), &view));
        viewAction(menu.get(), u"Delete…"_s)->trigger();
        QTRY_VERIFY(view.deleteDialog());
        // The name stands between the Unicode marks U+2068 and U+2069, which isolate its writing
        // direction, so a name in a right-to-left script can't rearrange the rest of the question.
        QCOMPARE(view.deleteDialog()->text(), u"Delete “\u2068Audit dependencies\u2069”?"_s);
        QAbstractButton *confirm = nullptr;
        for (QAbstractButton *button : view.deleteDialog()->buttons())
            if (button->text() == u"Delete")
                confirm = button;
        confirm->click();
        // The request goes out only after the confirmation. The row leaves the list once the
        // runner has answered, so both are awaited.
        QTRY_VERIFY(f.sent().contains(u"DELETE /api/commands/c2"_s));
        QTRY_COMPARE(view.model().commands().size(), 3);
        QVERIFY(!view.model().deleting());

        // Step: the detail's switch asks the runner and shows its answer.
        view.model().setSelection(u"c1"_s);
        QVERIFY(view.detail()->enabledSwitch()->isChecked());
        view.detail()->enabledSwitch()->click();
        // The state of the switch is awaited, because it follows the runner's answer to the PUT.
        QTRY_VERIFY(!view.detail()->enabledSwitch()->isChecked());
        QCOMPARE(f.last("PUT").rawPath, QByteArray("/api/commands/c1"));

        // Step: a refused switch shows the alert.
        f.failing.insert(u"PUT /api/commands/c1"_s);
        view.detail()->enabledSwitch()->click();
        QTRY_VERIFY(view.findChild<QMessageBox *>());
        QMessageBox *alert = view.findChild<QMessageBox *>();
        QCOMPARE(alert->text(), u"Couldn't update the command"_s);
        QCOMPARE(alert->informativeText(), u"Refused"_s);
        // Dismissing the alert also has to clear the model's error.
        alert->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!view.model().actionError().value());
        f.failing.clear();

        // Step: New Command opens the sheet; Cancel closes it.
        QTest::mouseClick(view.newButton(), Qt::LeftButton);
        QTRY_VERIFY(view.editor());
        QCOMPARE(view.editor()->model().target().kind, CommandEditorTarget::Kind::Create);
        view.editor()->cancelButton()->click();
        // Closing the sheet must also clear the model's editing target, checked below.
        QTRY_VERIFY(!view.editor());
        QVERIFY(!view.model().editing());

        // Step: Edit… from the detail; the save reloads and selects the saved id.
        view.detail()->editButton()->click();
        QTRY_VERIFY(view.editor());
        QCOMPARE(view.editor()->windowTitle(), u"Edit Command"_s);
        // The answer names c3 although c1 is being edited. The selection moving to c3 therefore
        // proves that the id comes from the runner's answer and not from the command that was
        // opened.
        f.switchReply = R"({"id":"c3"})";
        f.runner.clearRequests();
        QTest::keyClicks(view.editor()->instructionField(), u"run"_s); // the switch's answer had none
        QVERIFY(view.editor()->saveButton()->isEnabled());
        view.editor()->saveButton()->click();
        QTRY_VERIFY(!view.editor());
        // The save comes first and the reload after it. Only the first two requests are compared,
        // as the executions may be read after them.
        QCOMPARE(f.sent().mid(0, 2), (QStringList { u"PUT /api/commands/c1"_s, u"GET /api/commands"_s }));
        QTRY_COMPARE(view.model().selection(), u"c3"_s);
        QVERIFY(!view.model().editing());
    }

    // The New Command sheet, typed into, waits with its page while a 401 from the page's own
    // executions poll ends the session, and shows again as it was when the same user signs in.
    void theNewCommandSheetWaitsThroughA401OfItsPagesPoll()
    {
        Test::CommandsFixture f;
        f.commands = viewLibrary;
        f.executions = viewExecutions;
        f.makeReady();
        // The gate makes the page through this function and decides whether the page or the
        // sign-in is shown.
        RunnerGate gate(*f.model, [&f](QWidget *parent) { return new CommandsView(*f.model, parent); });
        gate.resize(1100, 720);
        gate.show();
        // A QPointer becomes null when its object is destroyed, so later checks can tell a page
        // that was kept from a new one in its place. The sheet is held the same way below.
        QPointer<CommandsView> view = qobject_cast<CommandsView *>(gate.shown());
        QVERIFY(view);
        QTRY_COMPARE(view->model().executions().size(), 3);
        QTest::mouseClick(view->newButton(), Qt::LeftButton);
        QTRY_VERIFY(view->editor());
        QPointer<CommandEditorSheet> sheet = view->editor();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTest::keyClicks(sheet->nameField(), u"EDITED-NAME"_s);
        // Leaves the focus on the instruction, so that the end of the test can check that it comes
        // back to the same field and not to the first one.
        sheet->instructionField()->setFocus();
        QTest::keyClicks(sheet->instructionField(), u"EDITED-INSTRUCTION"_s);

        // Answers just the executions with a 401 and lets everything else through, so it is the
        // page's poll that ends the session and not something the sheet did.
        f.runner.setAnswerFilter([](const Test::FakeRequest &request, Test::FakeResponse response) {
            if (request.rawPath.startsWith("/api/commands/executions"))
                return Test::FakeResponse::json(R"({"error":"expired"})", 401);
            return response;
        });
        // Moves the clock on until the session has ended, for at most 60 seconds of its time,
        // which leaves room for several ten-second polls.
        QVERIFY(f.clock.runUntil(
            [&] { return f.auth().state().kind == RunnerAuth::State::Kind::NeedsLogin; }, 60'000));
        QTRY_VERIFY(qobject_cast<RunnerSignInView *>(gate.shown()));
        // Two conditions: the sheet still exists, with what was typed into it, and it is hidden
        // while the sign-in is shown.
        QVERIFY(sheet && !sheet->isVisible());
        // Lifted before signing in; otherwise the next poll would be answered with a 401 again and
        // end the new session too.
        f.runner.setAnswerFilter({});

        // The token is put in place before the state changes, so requests started by the change
        // already find the new one.
        f.auth().tokenBox()->setValue(u"second"_s);
        f.auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        QTRY_COMPARE(gate.shown(), view.data());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(view->editor(), sheet.data());
        QCOMPARE(sheet->nameField()->text(), u"EDITED-NAME"_s);
        QCOMPARE(sheet->instructionField()->toPlainText(), u"EDITED-INSTRUCTION"_s);
        QCOMPARE(sheet->focusWidget(), sheet->instructionField());
    }

    // The library the runner refused with the 401 that ended the session is read again when the
    // same user signs in: the page, kept through the sign-in, no longer says the session expired.
    // The page reads again once, by its failure's Try Again, as a user would press it.
    void aLibraryRefusedByTheEndedSessionIsReadAgain()
    {
        Test::CommandsFixture f;
        f.commands = viewLibrary;
        f.executions = viewExecutions;
        f.makeReady();
        f.runner.setAnswerFilter([](const Test::FakeRequest &request, Test::FakeResponse response) {
            // Compares the whole path, so the executions, whose path merely starts the same way,
            // are still answered normally.
            if (request.method == "GET" && request.rawPath == "/api/commands")
                return Test::FakeResponse::json(R"({"error":"expired"})", 401);
            return response;
        });
        RunnerGate gate(*f.model, [&f](QWidget *parent) { return new CommandsView(*f.model, parent); });
        gate.resize(1100, 720);
        gate.show();
        QPointer<CommandsView> view = qobject_cast<CommandsView *>(gate.shown());
        QVERIFY(view);
        QTRY_VERIFY(qobject_cast<RunnerSignInView *>(gate.shown()));
        const QString expired = RunnerError::unauthorized().errorDescription();
        // The page is hidden behind the sign-in by now but still exists, and its overlay holds the
        // failure of the refused load.
        QTRY_COMPARE(view->overlay()->failureMessage(), expired);
        f.runner.setAnswerFilter({});
        // Counted before signing in, so the check at the end can require exactly one more read:
        // none would leave the old failure, and two would be a needless request.
        const int asked = f.count(u"GET /api/commands"_s);

        f.auth().tokenBox()->setValue(u"second"_s);
        f.auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        QTRY_COMPARE(gate.shown(), view.data());
        QTRY_COMPARE(view->overlay()->showing(), LoadingOverlay::Showing::Nothing);
        QVERIFY(!view->model().commands().isEmpty());
        QCOMPARE(f.count(u"GET /api/commands"_s), asked + 1);
    }

    void anEmptyLibrary()
    {
        Test::CommandsFixture f;
        // No replies are set, so the fixture's own library, which is empty, is used.
        f.makeReady();
        CommandsView view(*f.model);
        view.resize(900, 600);
        view.show();
        QTRY_COMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(view.emptyTitle()->text(), u"No Commands"_s);
        // An empty library offers a button for creating a command, while a search without matches
        // doesn't.
        QVERIFY(view.emptyButton()->isVisibleTo(view.overlay()));
        QCOMPARE(view.subtitle()->text(), u"0 commands · 0 running"_s);
        QVERIFY(view.shownDetail() != view.detail()); // "Select a Command"
        view.emptyButton()->click();
        QTRY_VERIFY(view.editor());
        // Closed as a window this time, not by its Cancel button; the editing target must be
        // cleared all the same.
        view.editor()->close();
        QTRY_VERIFY(!view.model().editing());
    }

    void aFailedLoadShowsOnlyWhenNoRowIsShown()
    {
        Test::CommandsFixture f;
        f.commands = viewLibrary;
        f.makeReady();
        CommandsView view(*f.model);
        view.show();
        QTRY_COMPARE(view.model().commands().size(), 4);
        f.failing.insert(u"GET /api/commands"_s);
        // Called on the model directly and waited for, so the failure is in place when the overlay
        // is checked.
        QCoro::waitFor(view.model().load());
        QCOMPARE(view.model().loadState(), LoadState::failed(Outside(u"Refused"_s).wrapped()));
        // The four rows of the earlier load are still there and stay usable, so the failure
        // doesn't cover them.
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Nothing);
        // Hides all rows. The overlay now has two things it could say, and the failure takes
        // precedence over "No Matches".
        view.searchField()->setText(u"zzz"_s);
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Failure);
        QCOMPARE(view.overlay()->failureMessage(), u"Refused"_s);
        f.failing.clear();
        view.overlay()->tryAgainButton()->click();
        QTRY_COMPARE(view.model().loadState(), LoadState::loaded());
        // The search is still "zzz", so after the successful load the overlay changes from the
        // failure to the empty state instead of disappearing.
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Empty);
    }
};

// As the class with Q_OBJECT is defined here and not in a header, its moc output is included at
// the end, after the class.
PELORIN_TEST(tst_CommandsView)
#include "tst_CommandsView.moc"
