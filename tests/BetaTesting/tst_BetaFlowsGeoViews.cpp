/*
 * Drives the concurrent flows and geo regions pages, their editors and the page that holds both as
 * tabs against a runner whose replies the tests script. Replies sit in a map keyed by method and
 * path, such as "GET /api/...". They have to be in place before the view or click that asks for
 * them, and a test swaps one mid-way to make the next request end differently. The two ready
 * structs put in the first replies, build the view and wait for its list to load, so a test body
 * starts from a filled page. Requests finish through the event loop, so results are mostly awaited
 * with the QTRY macros or QCoro::waitFor. The colour scheme is shared by the whole process, so
 * code that changes it puts it back.
 */
#include "BetaTesting/BetaConcurrentFlowsView.h"
#include "BetaTesting/BetaFlowEditor.h"
#include "BetaTesting/BetaFlowEditorModel.h"
#include "BetaTesting/BetaFlowsModel.h"
#include "BetaTesting/BetaGeoRegionEditor.h"
#include "BetaTesting/BetaGeoRegionEditorModel.h"
#include "BetaTesting/BetaGeoRegionsModel.h"
#include "BetaTesting/BetaGeoRegionsView.h"
#include "BetaTesting/BetaRunsView.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "PageWidths.h"
#include "RunnerAccount/RunnerGate.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The id holds a slash on purpose: it has to reach the runner percent-encoded, so the replies
// below are keyed by "w%2F1" and a path with a bare "w/1" would match none of them.
const BetaProject shop = Test::decoded<BetaProject>(Test::json(R"({"id":"w/1","name":"Shop"})"));

// Grabs a view in the light and the dark scheme, for a look, when PELORIN_GRAB names a folder.
void flowGrab(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("PELORIN_GRAB");
    // An unset variable reads as an empty string, so an ordinary run returns here and never
    // touches the scheme.
    if (folder.isEmpty())
        return;
    // The scheme in force is remembered because the loop always ends on dark. Without putting it
    // back, colour checks that follow would run under another scheme than they began with.
    const bool dark = Theme::isDark();
    for (const bool scheme : { false, true }) {
        Theme::apply(scheme);
        // Lets events queued by the scheme change run first, so that the picture doesn't show a
        // half-updated widget.
        QCoreApplication::processEvents();
        widget.grab().save(QDir(folder).filePath(name + (scheme ? u"-dark.png"_s : u"-light.png"_s)));
    }
    Theme::apply(dark);
}

// Takes the menu over and deletes it, so a caller must not use it afterwards. A separator becomes
// "-", which lets one list comparison check texts, order and grouping. Null gives an empty list,
// the same as a menu without actions.
QStringList flowMenuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu ? menu->actions() : QList<QAction *>())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    delete menu;
    return texts;
}

// Matches on the object name at any depth below the widget, so labels of several rows land in one
// list. Pass a single row to read just that row's labels.
QStringList labelTexts(QWidget *widget, const QString &name)
{
    QStringList texts;
    for (QLabel *label : widget->findChildren<QLabel *>(name))
        texts.append(label->text());
    return texts;
}

// A loaded flows page for the project above. The view is declared after the path it is given, and
// the model belongs to the base, so on destruction the view goes first and both outlive it.
struct FlowsViewReady : Test::BetaTestingFixture
{
    NavPath path;
    std::unique_ptr<BetaConcurrentFlowsView> view;
    // The default runs cover both shapes a row can take: a failed one with an id, an error and two
    // users, of whom u2 failed, and a running one with no id and no users. They are served for
    // flow f1; a test that selects another flow adds its own reply.
    FlowsViewReady(const QByteArray &flows, const QByteArray &runs = R"({"runs":[
            {"status":"failed","startedAt":"2026-03-01T10:00:00Z","findingsCount":1,"runId":"r1","error":"Oversold",
             "userResults":[{"userId":"u1","actions":[{"success":true}]},{"userId":"u2","actions":[{"success":false,"error":"Sold out"}]}]},
            {"status":"running"}]})")
    {
        // Both replies go in before the view exists, since creating it is what leads to the list
        // being asked for.
        actions.insert(u"GET /api/beta-testing/projects/w%2F1/concurrent-flows"_s, FakeResponse::json(flows));
        actions.insert(u"GET /api/beta-testing/concurrent-flows/f1/runs"_s, FakeResponse::json(runs));
        makeReady();
        view = std::make_unique<BetaConcurrentFlowsView>(*model, shop, path);
        view->resize(1280, 640);
        view->show();
        // Waits until the list has been read, so tests can check rows at once. A test that scripts
        // an unreadable list would time out here, which is why failures are scripted after
        // construction.
        QTRY_COMPARE(view->model().loadState(), LoadState::loaded());
    }
};

// The regions counterpart, which also serves the project's runs for the comparison picker. The
// three runs differ on purpose: r0 is still running, r1 has ended and has a start time, r2 has
// ended without one.
struct RegionsViewReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaGeoRegionsView> view;
    explicit RegionsViewReady(const QByteArray &regions)
    {
        actions.insert(u"GET /api/beta-testing/projects/w%2F1/geo-regions"_s, FakeResponse::json(regions));
        actions.insert(u"GET /api/beta-testing/projects/w%2F1/runs"_s, FakeResponse::json(R"({"runs":[
            {"id":"r0","status":"running","startedAt":"2026-03-01T12:00:00Z"},
            {"id":"r1","status":"completed","startedAt":"2026-03-01T10:00:00Z"},
            {"id":"r2","status":"stopped"}]})"));
        makeReady();
        view = std::make_unique<BetaGeoRegionsView>(*model, shop);
        view->resize(1280, 640);
        view->show();
        QTRY_COMPARE(view->model().loadState(), LoadState::loaded());
    }
};

} // namespace

// Each slot is a test of its own and builds its own fixture, so replies, requests and views don't
// carry over from one to the next.
class tst_BetaFlowsGeoViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void flowsTabShowsTheSelectedFlowsRunsWithALinePerUser()
    {
        // f1 has two users and three empty actions, which are the "2" and "3" expected in columns
        // 1 and 2. f2 leaves both lists out and still has to make a row.
        FlowsViewReady f(R"({"flows":[{"id":"f1","name":"Race","description":"Two buyers",
            "userProfiles":[{"id":"u1"},{"id":"u2"}],"actions":[{},{},{}]},{"id":"f2","name":"Admin"}]})");
        QTableView *table = f.view->table();
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->index(0, 1).data().toString(), u"2"_s);
        QCOMPARE(table->model()->index(0, 2).data().toString(), u"3"_s);
        QVERIFY(f.view->overlay()->isHidden());
        QVERIFY(!f.view->runButton()->isEnabled());
        QCOMPARE(f.view->runsPane()->currentIndex(), 0); // "Select a flow"
        // An id that isn't in the list yields no entries, so a menu asked for a flow that has just
        // gone offers nothing to act on.
        QCOMPARE(flowMenuTexts(f.view->menuFor({ u"gone"_s }, f.view.get())), QStringList());
        QCOMPARE(flowMenuTexts(f.view->menuFor({ u"f1"_s }, f.view.get())),
            QStringList({ u"Run Flow"_s, u"Edit Flow…"_s, u"-"_s, u"Delete Flow…"_s }));

        table->selectRow(0);
        // Selecting the row is enough to fetch the runs. The rows appear when the reply arrives,
        // so this has to be awaited.
        QTRY_COMPARE(f.view->runRows().size(), 2);
        QVERIFY(f.view->runButton()->isEnabled());
        QWidget *first = f.view->runRows().first();
        // Texts that come from the runner are wrapped one by one in isolating marks (U+2068 and
        // U+2069), so right-to-left text in an id or error can't reorder the words around it. The
        // counts are successes over actions: u1 has 1 of 1, u2 has 0 of 1 and so gets its error
        // appended.
        QCOMPARE(labelTexts(first, u"userResult"_s),
            QStringList({ OutsideText::isolated(u"u1") + u": 1/1 actions ok"_s,
                OutsideText::isolated(u"u2") + u": 0/1 actions ok — "_s
                    + OutsideText::isolated(u"Sold out") }));
        const QList<QLabel *> lines = first->findChildren<QLabel *>(u"userResult"_s);
        // Just the line with a failed action is red. The next check makes sure the colour isn't
        // simply given to every line.
        QCOMPARE(lines[1]->palette().color(QPalette::WindowText), Theme::color(NamedColor::Red));
        QVERIFY(lines[0]->palette().color(QPalette::WindowText) != Theme::color(NamedColor::Red));
        QVERIFY(!f.view->runRows()[1]->findChild<QPushButton *>(u"open"_s)); // no run behind it
        // The lines take the colours of a scheme chosen after they were made.
        const bool dark = Theme::isDark();
        const QColor before = Theme::color(NamedColor::Red);
        Theme::apply(!dark);
        // Proves that the two schemes have different reds; if they were equal, the comparison
        // below would pass even for a line that kept its old colour.
        QVERIFY(Theme::color(NamedColor::Red) != before);
        // Looked up anew because the scheme change rebuilds the rows, which leaves the earlier row
        // and label pointers unusable.
        const QLabel *failing = f.view->runRows().first()->findChildren<QLabel *>(u"userResult"_s).value(1);
        QCOMPARE(failing->palette().color(QPalette::WindowText), Theme::color(NamedColor::Red));
        Theme::apply(dark);
        flowGrab(*f.view, u"flows"_s);
        first = f.view->runRows().first(); // rebuilt at each scheme change
        first->findChild<QPushButton *>(u"open"_s)->click();
        // Opening a run pushes a route with the run's id and the project's name, and nothing but
        // the path records it, so the top of the path is what gets checked.
        QCOMPARE(f.path.top(), BetaRoute::run(u"r1"_s, Outside(u"Shop"_s)).toVariant());
    }

    // A flow run's error and a user's are shown by their start, wrapped or ending in "…", so a long
    // one keeps the page inside its window; a findings count the runner left out shows no "0".
    void aLongRunErrorKeepsTheFlowsPageInsideItsWindow()
    {
        // One unbroken run of letters, because text with spaces could wrap and would fit whatever
        // the layout does.
        const QString word(300, u'e');
        FlowsViewReady f(R"({"flows":[{"id":"f1","name":"Race"}]})",
            QStringLiteral(R"({"runs":[{"status":"failed","error":"%1",
                "userResults":[{"userId":"%1","actions":[{"success":false,"error":"%1"}]}]}]})")
                .arg(word)
                .toUtf8());
        f.view->table()->selectRow(0);
        QTRY_COMPARE(f.view->runRows().size(), 1);
        QWidget *row = f.view->runRows().first();
        // The reply has no findingsCount. The search is for " finding", so it catches "0 findings"
        // as well as a singular form in any label of the row.
        for (QLabel *label : row->findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(u" finding"), qPrintable(label->text()));
        // The helper returns a text naming what is too wide and an empty one when all fits, so the
        // failure message shows the culprit.
        const QString wide = Test::tooWideAtEitherSize(*f.view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void anEmptyListOffersNewFlowAndAFailedStartShowsTheBanner()
    {
        FlowsViewReady f(R"({"flows":[]})");
        QCOMPARE(f.view->overlay()->showing(), LoadingOverlay::Showing::Empty);
        QVERIFY(!f.view->banner()->isVisible());
        // The list has already loaded, so closing the runner now makes the start of the run the
        // request that fails.
        f.runner.close();
        BetaFlow flow = BetaFlow::blank();
        flow.id = Outside(u"f1"_s);
        // Runs the event loop until the start has finished, failure included, so the banner can be
        // checked without polling.
        QCoro::waitFor(f.view->model().run(flow));
        QVERIFY(f.view->banner()->isVisible());
        QCOMPARE(f.view->banner()->message(), BetaTesting::unreachableText);
        // Retry starts the run again: with the runner still gone it fails again.
        f.view->banner()->retryButton()->click();
        // The click has to hide the banner at once. This makes the wait below meaningful: it sees
        // the banner of the second failure, not the first one still standing.
        QVERIFY(!f.view->banner()->isVisible());
        QTRY_VERIFY(f.view->banner()->isVisible());
        QCOMPARE(f.view->banner()->message(), BetaTesting::unreachableText);
    }

    // The runner is killed with the flow editor open and comes back a few seconds later: the
    // editor shows again over its page, with what was typed, once the runner and the account are back.
    void theFlowEditorWaitsThroughTheRunnersDeath()
    {
        Test::BetaTestingFixture f;
        f.actions.insert(u"GET /api/beta-testing/projects/w%2F1/concurrent-flows"_s,
            FakeResponse::json(R"({"flows":[]})"));
        // When the runner returns, the account is checked again before the page is shown, so the
        // token check needs an answer that says it is valid.
        f.runner.route("GET", u"/api/auth/validate"_s, FakeResponse::json(R"({"valid":true,"name":"Ada"})"));
        f.makeReady();
        NavPath path;
        // The gate makes the page through this callback and decides when it is on show. The
        // callback borrows the path and fixture, which are declared earlier and so outlive the
        // gate.
        RunnerGate gate(*f.model,
            [&](QWidget *parent) { return new BetaConcurrentFlowsView(*f.model, shop, path, parent); });
        gate.resize(1280, 640);
        gate.show();
        // Guarded pointers become null when their object is deleted, so the later checks can tell
        // a page or sheet that was hidden from one that was destroyed and made again.
        QPointer<BetaConcurrentFlowsView> view = qobject_cast<BetaConcurrentFlowsView *>(gate.shown());
        QVERIFY(view);
        QTRY_COMPARE(view->model().loadState(), LoadState::loaded());
        QPointer<BetaFlowEditor> sheet = view->openEditor(std::nullopt);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        auto *name = sheet->findChild<QLineEdit *>(u"name"_s);
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, u"EDITED-FLOW"_s);

        f.model->supervisor().boot(); // the health checks that find it gone
        // The port is read before closing, because a closed server no longer has one and the
        // runner must come back at the same address.
        const quint16 port = f.runner.port();
        f.runner.close();
        // Runs the fixture's clock for up to 60'000 ms until the gate shows something else than
        // the page, which is how the failed health checks become visible.
        QVERIFY(f.clock.runUntil([&] { return !gate.shown() || gate.shown() != view.data(); }, 60'000));
        // Both halves matter: the sheet has to be out of sight while the page is covered, and it
        // has to be alive, since it holds the typed text.
        QVERIFY(sheet && !sheet->isVisible());
        QVERIFY(f.runner.listen(port));
        f.startRunner();
        // The very same page object has to return. A fresh one from the callback would look alike
        // but would have lost the open editor.
        QTRY_COMPARE(gate.shown(), view.data());
        // Checked before the name field is used again, as that plain pointer is valid only while
        // the sheet lives.
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(name->text(), u"EDITED-FLOW"_s);
        QCOMPARE(sheet->focusWidget(), name);
        QVERIFY(sheet->saveButton()->isEnabled());
    }

    // A flow's name and description of a megabyte: the table's cell and its second line hold a
    // bounded start made when the rows were set, not the whole text each paint lays out.
    void aHugeFlowShowsItsStartInTheTable()
    {
        // 1 << 20 is 1 048 576 characters, and the text is used twice, for the name and for the
        // description.
        const QString huge(1 << 20, u'n');
        FlowsViewReady f(
            QStringLiteral(R"({"flows":[{"id":"f1","name":"%1","description":"%1"}]})").arg(huge).toUtf8());
        QAbstractItemModel *rows = f.view->table()->model();
        QTRY_COMPARE(rows->rowCount(), 1);
        for (const int role : { int(Qt::DisplayRole), int(TestingRoles::Detail) }) {
            const QString shown = rows->index(0, 0).data(role).toString();
            // The limit counts the kept characters and the one extra is the "…" put after them,
            // which the next check looks for.
            QVERIFY2(shown.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.startsWith(u"nnn"_s) && shown.endsWith(u'\u2026'));
        }
    }

    // A stored flow with a 300-character name: the editor's heading ends in an ellipsis inside the
    // sheet instead of asking for the name's width, in the window at both sizes.
    void aLongFlowNameKeepsTheEditorHeadingInsideTheSheet()
    {
        // QString::arg replaces all the places marked %1 in one call, so the same long word fills
        // each of the fields below.
        const QString word(300, u'w');
        // The name everywhere a flow holds one: its users', its sync point's (the action pickers list
        // both), an action's selector and value.
        FlowsViewReady f(QStringLiteral(R"({"flows":[{"id":"f1","name":"%1","description":"%1",
            "userProfiles":[{"id":"u1","name":"%1","role":"%1"},{"id":"%1","name":""}],
            "syncPoints":[{"id":"s1","name":"%1","requiredUsers":["u1","%1"]}],
            "actions":[{"userId":"u1","action":"sync","syncPointId":"s1"},
                {"userId":"%1","action":"type","selector":"%1","value":"%1"}]}]})")
                             .arg(word)
                             .toUtf8());
        QTRY_COMPARE(f.view->model().flows().size(), 1);
        // The sheet is opened anew at each size, so its width is worked out for that window rather
        // than carried over from the larger one.
        for (const QSize size : { QSize(1280, 820), QSize(960, 619) }) {
            f.view->resize(size);
            BetaFlowEditor *sheet = f.view->openEditor(f.view->model().flows().first());
            QVERIFY(sheet);
            QTRY_VERIFY(sheet->isVisible());
            QVERIFY(sheet->width() <= size.width());
            const QString wide = Test::tooWide(sheet, sheet->width());
            QVERIFY2(wide.isEmpty(), qPrintable(QString::number(size.width()) + u": "_s + wide));
            // Nothing was edited, so the sheet closes without asking. Waiting for it to go keeps
            // two editors from being open when the next size is tried.
            sheet->reject();
            QTRY_VERIFY(!sheet->isVisible());
        }
    }

    // A flow stored with texts past what a field edits in time (one line of 100 000 characters)
    // opens every field's start read-only: typing into each leaves the flow, and Save's body, as
    // stored.
    void aFlowTooLongToEditKeepsItsTexts()
    {
        // "word " is 5 characters, so 20'001 repeats make 100 005, just over the 100 000 that the
        // test needs to pass.
        const QString stored = u"word "_s.repeated(20'001);
        FlowsViewReady f(QStringLiteral(R"({"flows":[{"id":"f1","name":"%1","description":"%1",
            "userProfiles":[{"id":"u1","name":"%1","role":"%1"},{"id":"u2","name":"B"}],
            "syncPoints":[{"id":"s1","name":"%1","requiredUsers":["u1"]}],
            "actions":[{"userId":"u1","action":"type","selector":"%1","value":"%1"}]}]})")
                             .arg(stored)
                             .toUtf8());
        QTRY_COMPARE(f.view->model().flows().size(), 1);
        BetaFlowEditor *sheet = f.view->openEditor(f.view->model().flows().first());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        // Taken before any typing, so the comparison at the end covers the whole flow and not just
        // the fields visited.
        const JSONValue before = sheet->model().flow().json();
        // An action's inputs live in the widget set on its list row, so they are reached through
        // the row's index.
        QWidget *row = sheet->actionsList()->indexWidget(sheet->model().actions()->index(0));
        QVERIFY(row);
        QList<QWidget *> fields { sheet->findChild<QPlainTextEdit *>(u"description"_s),
            row->findChild<QLineEdit *>(u"selector"_s), row->findChild<QLineEdit *>(u"value"_s) };
        // The flow, its users and its sync point share the object name "name" for their fields, so
        // one search brings in four of them.
        for (QLineEdit *field : sheet->findChildren<QLineEdit *>(u"name"_s))
            fields.append(field);
        fields.append(sheet->findChild<QLineEdit *>(u"role"_s));
        QCOMPARE(fields.size(),
            8); // description, selector, value; the flow's, two users' and the point's names; a role
        int readOnly = 0;
        for (QWidget *field : fields) {
            QVERIFY(field);
            const auto *line = qobject_cast<QLineEdit *>(field);
            const auto *box = qobject_cast<QPlainTextEdit *>(field);
            QVERIFY(line || box);
            const QString held = line ? line->text() : box->toPlainText();
            // User u2 has a short name on purpose: it shows that being read-only depends on the
            // length of each text and isn't switched on for the whole sheet.
            if (held == u"B"_s)
                continue; // the short name edits as ever
            QVERIFY2(line ? line->isReadOnly() : box->isReadOnly(), qPrintable(field->objectName()));
            // The field holds the stored text's beginning, well under the 100 005 characters, so
            // what it shows must never be taken for the value itself.
            QVERIFY2(
                held.startsWith(u"word word"_s) && held.size() < 30'000, qPrintable(field->objectName()));
            ++readOnly;
            QTest::keyClicks(field, u"x"_s);
        }
        // Eight fields less the one holding "B". Without this count the loop could skip fields and
        // still pass.
        QCOMPARE(readOnly, 7);
        QCOMPARE(sheet->model().flow().json(), before);
        // wire() gives back the full text as it came from the runner, which is what would be sent
        // again, while the field shows just its start.
        QCOMPARE(sheet->model().flow().description.wire(), stored);
        sheet->reject();
    }

    void flowEditorShowsTheInputsOfEachKindAndSavesOnlyWhenAllowed()
    {
        FlowsViewReady f(R"({"flows":[]})");
        BetaFlowEditor *sheet = f.view->openEditor(std::nullopt);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->titleLabel()->text(), u"New Concurrent Flow"_s);
        QVERIFY(!sheet->saveButton()->isEnabled());
        // Two spaces alone don't count as a name, so Save stays off until letters follow.
        QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), u"  "_s);
        QVERIFY(!sheet->saveButton()->isEnabled());
        QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), u"Race"_s);
        QVERIFY(sheet->saveButton()->isEnabled());
        QCOMPARE(sheet->titleLabel()->text(), u"New Concurrent Flow"_s);

        // A new flow starts with two users and neither can be removed, so a flow can't drop below
        // two. With a third one added, each of the three can go.
        for (QToolButton *remove : sheet->userRemoveButtons())
            QVERIFY(!remove->isEnabled());
        sheet->findChild<QPushButton *>(u"addUser"_s)->click();
        QCOMPARE(sheet->userRemoveButtons().size(), 3);
        for (QToolButton *remove : sheet->userRemoveButtons())
            QVERIFY(remove->isEnabled());

        // Each row shows what its kind uses.
        QListView *list = sheet->actionsList();
        BetaFlowActionsModel *actions = sheet->model().actions();
        // Lists the inputs a row would show, in a fixed order. isVisibleTo asks whether an input
        // is hidden relative to its row, so the answer doesn't depend on the row itself being on
        // screen.
        const auto shown = [&](int row) {
            QWidget *editor = list->indexWidget(actions->index(row));
            QStringList names;
            for (const char *name : { "selector", "value", "syncPoint" })
                if (editor->findChild<QWidget *>(QLatin1String(name))->isVisibleTo(editor))
                    names.append(QLatin1String(name));
            return names;
        };
        QCOMPARE(shown(0), QStringList({ u"value"_s })); // navigate
        // "hover" stands for a kind the editor doesn't know. It gets no inputs, and the picker
        // then has no current entry instead of falling back to a kind the flow doesn't hold.
        for (const auto &[kind, inputs] : { std::pair(u"click"_s, QStringList({ u"selector"_s })),
                 std::pair(u"type"_s, QStringList({ u"selector"_s, u"value"_s })),
                 std::pair(u"wait"_s, QStringList({ u"value"_s })),
                 std::pair(u"sync"_s, QStringList({ u"syncPoint"_s })),
                 std::pair(u"hover"_s, QStringList()) }) {
            // Changing the model has to update the row's inputs at once, since the next line reads
            // them without waiting.
            actions->setData(actions->index(0), kind, BetaFlowActionsModel::Kind);
            QCOMPARE(shown(0), inputs);
        }
        auto *picker = list->indexWidget(actions->index(0))->findChild<QComboBox *>(u"kind"_s);
        QCOMPARE(picker->currentIndex(), -1); // a kind it does not offer
        // A wait's value is a duration, and the placeholder tells the user its unit.
        actions->setData(actions->index(0), u"wait"_s, BetaFlowActionsModel::Kind);
        QCOMPARE(list->indexWidget(actions->index(0))->findChild<QLineEdit *>(u"value"_s)->placeholderText(),
            u"ms"_s);

        sheet->findChild<QPushButton *>(u"addAction"_s)->click();
        // The new flow comes with two actions, so the added one is row 2. Its widget may be made a
        // little later, so it is awaited.
        QTRY_VERIFY(list->indexWidget(actions->index(2)));
        QCOMPARE(list->indexWidget(actions->index(2))->findChild<QComboBox *>(u"kind"_s)->currentText(),
            u"Click"_s);
        // Moves the one row at 2 to before row 0. The row widgets have to follow: row 0 must now
        // show "Click", and the former row 0, the wait, becomes row 1.
        QVERIFY(actions->moveRows({}, 2, 1, {}, 0));
        QCOMPARE(list->indexWidget(actions->index(0))->findChild<QComboBox *>(u"kind"_s)->currentText(),
            u"Click"_s);

        sheet->findChild<QPushButton *>(u"addSyncPoint"_s)->click();
        // A new sync point waits for all the users there are, here u1 to u3. Each id is isolated
        // and the joined list is isolated once more, hence the doubled marks at both ends.
        QCOMPARE(labelTexts(sheet, u"waitsFor"_s),
            QStringList({ u"waits for \u2068\u2068u1\u2069, \u2068u2\u2069, \u2068u3\u2069\u2069"_s }));
        flowGrab(*sheet, u"flow-editor"_s);

        // Forgets what was requested so far, so the count at the end covers nothing but closing
        // the editor.
        f.runner.clearRequests();
        // Escape in a row's field closes the sheet, as anywhere in it, once the user lets the
        // edited flow go; it sends nothing.
        auto *value = list->indexWidget(actions->index(1))->findChild<QLineEdit *>(u"value"_s);
        value->setFocus();
        QTest::keyClick(value, Qt::Key_Escape);
        // The flow has been edited, so Escape asks first and the sheet stays open until an answer
        // is given.
        QTRY_VERIFY(sheet->question());
        QVERIFY(sheet->isVisible());
        for (QAbstractButton *button : sheet->question()->buttons()) {
            if (button->text() == u"Discard Changes")
                button->click();
        }
        QTRY_VERIFY(!sheet->isVisible());
        QCOMPARE(f.runner.requests().size(), 0);
    }

    void regionsTabShowsCellsAndComparesTheChosenRun()
    {
        RegionsViewReady f(R"({"regions":[{"id":"g1","name":"EU West","countryCode":"de","locale":"de-DE",
            "timezone":"Europe/Berlin","proxyUrl":"http:\/\/bob:secret@proxy.example.com:8080"},{"id":"g2","name":"Home"}]})");
        QAbstractItemModel *rows = f.view->table()->model();
        // The code is stored as "de" and shown in capitals.
        QCOMPARE(rows->index(0, 1).data().toString(), u"DE"_s);
        QCOMPARE(rows->index(0, 2).data().toString(), u"\u2068de-DE\u2069 · \u2068Europe/Berlin\u2069"_s);
        // The cell gives just the host: the scheme, user name, password and port of the proxy's
        // address must not appear in the table.
        QCOMPARE(rows->index(0, 3).data().toString(), u"proxy.example.com"_s);
        QCOMPARE(rows->index(1, 3).data().toString(), u"Direct"_s);

        QComboBox *picker = f.view->runPicker();
        // Three entries are the prompt, r1 and r2.
        QCOMPARE(picker->count(), 3); // the running run is not offered
        QCOMPARE(picker->itemText(0), u"Choose a run…"_s);
        // r2 has no start time to be listed by, so it shows a dash and can still be chosen.
        QCOMPARE(picker->itemText(2), u"—"_s);
        QCOMPARE(f.view->comparisonContent()->currentIndex(), 0);

        f.actions.insert(u"GET /api/beta-testing/runs/r1/geo-comparison"_s,
            FakeResponse::json(
                R"({"regions":[{"regionName":"EU West","findingsCount":2,"avgLoadMs":850},{}]})"));
        // Setting the index from code doesn't emit activated, which Qt sends for a user's choice,
        // so the signal is emitted by hand to start the comparison.
        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1);
        QTRY_COMPARE(f.view->comparisonContent()->currentIndex(), 2);
        // The first list is the heading. The second region in the reply is an empty object, and
        // its missing values come out as dashes, not as 0 or "0ms".
        QCOMPARE(f.view->comparisonTexts(),
            QList<QStringList>({ { u"Region"_s, u"Findings"_s, u"Avg load"_s },
                { u"EU West"_s, u"2"_s, u"850ms"_s }, { u"—"_s, u"—"_s, u"—"_s } }));
        flowGrab(*f.view, u"regions"_s);
        f.actions.insert(
            u"GET /api/beta-testing/runs/r2/geo-comparison"_s, FakeResponse::json(R"({"regions":[]})"));
        picker->setCurrentIndex(2);
        Q_EMIT picker->activated(2);
        // An empty list of regions is a good reply and has its own page, apart from the prompt at
        // 0 and the table at 2.
        QTRY_COMPARE(f.view->comparisonContent()->currentIndex(), 1); // no per-region results
        QCOMPARE(flowMenuTexts(f.view->menuFor({ u"g2"_s }, f.view.get())),
            QStringList({ u"Edit Region…"_s, u"Delete Region…"_s }));
    }

    // A 300-character region name in the comparison ends in an ellipsis: the tab stays inside its
    // window at either size.
    void aLongRegionNameKeepsTheComparisonInsideItsWindow()
    {
        RegionsViewReady f(R"({"regions":[{"id":"g1","name":"EU West"}]})");
        const QString word(300, u'r');
        f.actions.insert(u"GET /api/beta-testing/runs/r1/geo-comparison"_s,
            FakeResponse::json(
                QStringLiteral(R"({"regions":[{"regionName":"%1","findingsCount":2}]})").arg(word).toUtf8()));
        QComboBox *picker = f.view->runPicker();
        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1);
        QTRY_COMPARE(f.view->comparisonContent()->currentIndex(), 2);
        // Row 0 is the heading, so the region is row 1. This makes sure the long name is really on
        // show before the width is judged.
        QVERIFY(f.view->comparisonTexts().value(1).value(0).startsWith(u"rrr"));
        const QString wide = Test::tooWideAtEitherSize(*f.view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // What a tab couldn't read is said where it would show, never as none: a flow's runs and a
    // run's comparison with Try Again, which asks again; a list's failed reload over its rows in
    // a banner that a good load takes away.
    void flowsAndRegionsSayWhatTheyCouldNotRead()
    {
        FlowsViewReady flows(R"({"flows":[{"id":"f1","name":"Race"},{"id":"f2","name":"Admin"}]})");
        const QString runsOfF2 = u"GET /api/beta-testing/concurrent-flows/f2/runs"_s;
        // "runs" is an object where a list is expected. The reply arrives with success and still
        // has to count as a failure, not as a flow without runs.
        flows.actions.insert(runsOfF2, FakeResponse::json(R"({"runs":{}})"));
        flows.view->table()->selectRow(1);
        QTRY_COMPARE(flows.view->runsPane()->currentIndex(), 3);
        QCOMPARE(flows.view->runsFailure()->failureMessage(), u"The runner's reply couldn't be read."_s);
        QVERIFY(!flows.view->runsError()->isVisible()); // the failure page says it
        flows.actions.insert(runsOfF2, FakeResponse::json(R"({"runs":[{"status":"passed"}]})"));
        flows.view->runsFailure()->tryAgainButton()->click();
        QTRY_COMPARE(flows.view->runRows().size(), 1);
        // The same request now fails after a good load. The row already shown stays and the
        // runner's own error text goes to the banner, whereas a first failure with no rows takes
        // the whole pane.
        flows.actions.insert(runsOfF2, FakeResponse::json(R"({"error":"runs broke"})", 500));
        QCoro::waitFor(flows.view->model().loadRuns());
        QCOMPARE(flows.view->runRows().size(), 1);
        QVERIFY(flows.view->runsError()->isVisible());
        QCOMPARE(flows.view->runsError()->message(), u"runs broke"_s);
        const QString flowList = u"GET /api/beta-testing/projects/w%2F1/concurrent-flows"_s;
        // The flow list follows the same rule: the reload fails and both rows from the earlier
        // load remain under the banner.
        flows.actions.insert(flowList, FakeResponse::json(R"({"error":"flows broke"})", 500));
        QCoro::waitFor(flows.view->model().load());
        QVERIFY(flows.view->loadError()->isVisible());
        QCOMPARE(flows.view->table()->model()->rowCount(), 2);
        // The retry has to meet a good reply, so this goes in before the click.
        flows.actions.insert(flowList, FakeResponse::json(R"({"flows":[{"id":"f1","name":"Race"}]})"));
        flows.view->loadError()->retryButton()->click();
        QTRY_VERIFY(!flows.view->loadError()->isVisible());

        RegionsViewReady regions(R"({"regions":[{"id":"g1","name":"EU West"}]})");
        const QString comparison = u"GET /api/beta-testing/runs/r1/geo-comparison"_s;
        regions.actions.insert(comparison, FakeResponse::json(R"({"error":"no comparison"})", 500));
        QComboBox *picker = regions.view->runPicker();
        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1);
        QTRY_COMPARE(regions.view->comparisonContent()->currentIndex(), 3);
        QCOMPARE(regions.view->comparisonFailure()->failureMessage(), u"no comparison"_s);
        regions.actions.insert(comparison, FakeResponse::json(R"({"regions":[{"regionName":"EU West"}]})"));
        regions.view->comparisonFailure()->tryAgainButton()->click();
        QTRY_COMPARE(regions.view->comparisonContent()->currentIndex(), 2);
        // The regions still load, but this reply lacks its "runs". The message has to name that
        // part alone, and the overlay must not cover the regions that were read.
        regions.actions.insert(u"GET /api/beta-testing/projects/w%2F1/runs"_s, FakeResponse::json(R"({})"));
        QCoro::waitFor(regions.view->model().load());
        QVERIFY(regions.view->loadError()->isVisible());
        QVERIFY(regions.view->loadError()->message().endsWith(u"Couldn't load: Runs."_s));
        QCOMPARE(regions.view->overlay()->showing(), LoadingOverlay::Showing::Nothing);
    }

    void regionEditorKeepsSaveOffWhileARuleBreaks()
    {
        // The stored region has a key for its password and not the password itself. The field
        // therefore stays empty and its placeholder says that one is saved.
        RegionsViewReady f(R"({"regions":[{"id":"g1","name":"EU","proxyPasswordKey":"k"}]})");
        BetaGeoRegionEditor *sheet = f.view->openEditor(f.view->model().regions().first());
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->titleLabel()->text(), u"Edit \u2068EU\u2069"_s);
        QCOMPARE(sheet->passwordField()->placeholderText(), u"Saved — type to replace"_s);
        QVERIFY(sheet->passwordField()->text().isEmpty());
        QVERIFY(sheet->saveButton()->isEnabled());
        // A decimal comma doesn't make a number here. The other fields are fine, so this alone
        // turns Save off and is the rule the label names.
        QTest::keyClicks(sheet->findChild<QLineEdit *>(u"latitude"_s), u"52,52"_s);
        QVERIFY(!sheet->saveButton()->isEnabled());
        QCOMPARE(sheet->issueLabel()->text(), u"Latitude must be a number"_s);
        QTest::keyClick(sheet->findChild<QLineEdit *>(u"latitude"_s), Qt::Key_Return);
        QVERIFY(sheet->isVisible() && !sheet->model().isSaving()); // Return does nothing while Save is off
        // Typing goes on after the stored "EU", and the heading follows the field as it changes,
        // before anything is saved.
        QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), u" West"_s);
        QCOMPARE(sheet->titleLabel()->text(), u"Edit \u2068EU West\u2069"_s);
        flowGrab(*sheet, u"region-editor"_s);

        // With no region given, the sheet opens for a new one: nothing is filled in, so Save
        // starts off, and the password is merely optional.
        BetaGeoRegionEditor *adding = f.view->openEditor(std::nullopt);
        QCOMPARE(adding->titleLabel()->text(), u"Add Geo Region"_s);
        QCOMPARE(adding->passwordField()->placeholderText(), u"Optional"_s);
        QVERIFY(!adding->saveButton()->isEnabled());
    }

    // A region stored with texts longer than a field holds shows their start read-only: typing
    // there leaves the region as stored, where the field's cut used to be what an edit sent; the
    // sheet, titled with the name, fits the smaller window.
    void aRegionTooLongToEditKeepsItsTexts()
    {
        // 40'000 characters, put into six of the region's texts at once.
        const QString stored(40'000, u'r');
        RegionsViewReady f(QStringLiteral(R"({"regions":[{"id":"g1","name":"%1","countryCode":"%1",
            "locale":"%1","timezone":"%1","proxyUrl":"%1","proxyUsername":"%1"}]})")
                               .arg(stored)
                               .toUtf8());
        // The table's country cell shows the code's start too.
        const QString country = f.view->table()->model()->index(0, 1).data().toString();
        // The start is put in capitals like a short code, and one character above the limit is
        // left for the ellipsis.
        QVERIFY2(country.startsWith(u"RRR") && country.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(country.size())));
        f.view->resize(960, 619);
        BetaGeoRegionEditor *sheet = f.view->openEditor(f.view->model().regions().first());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY2(sheet->width() <= 960, qPrintable(QString::number(sheet->width())));
        const QString wide = Test::tooWide(sheet, sheet->width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // A copy, not a reference, so typing that reached the editor's region would show up as a
        // difference.
        const BetaGeoRegion before = sheet->model().region();
        for (const char *name :
            { "name", "countryCode", "locale", "timezone", "proxyUrl", "proxyUsername" }) {
            auto *field = sheet->findChild<QLineEdit *>(QLatin1String(name));
            QVERIFY2(field, name);
            QVERIFY2(field->isReadOnly(), name);
            // The one character over the limit is the ellipsis, so the field never holds the
            // complete text.
            QVERIFY2(field->text().size() <= OutsideText::shownLimit + 1, name);
            QTest::keyClicks(field, u"x"_s);
        }
        QCOMPARE(sheet->model().region(), before);
        QCOMPARE(sheet->model().region().name.wire(), stored);
        sheet->reject();
    }

    void webappPageMakesBothTabsAfreshWhenChosen()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        NavPath path;
        // Declared after the path and the fixture it refers to, so it is destroyed before them.
        BetaRunsView page(*f.model, shop, path);
        page.show();
        page.setTab(BetaRunsView::Tab::Flows);
        QVERIFY(qobject_cast<BetaConcurrentFlowsView *>(page.tabContent()));
        // Counting requests shows that choosing the tab asks the runner; what it replies doesn't
        // matter to this test.
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/concurrent-flows"), 1);
        page.setTab(BetaRunsView::Tab::Geo);
        QVERIFY(qobject_cast<BetaGeoRegionsView *>(page.tabContent()));
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/geo-regions"), 1);
        page.setTab(BetaRunsView::Tab::Flows);
        // A second request on returning to Flows proves that the tab was made anew. A tab kept in
        // the background would leave the count at 1.
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/concurrent-flows"), 2);
    }
};

// The .moc include below has to follow the class, because a Q_OBJECT class defined in a .cpp gets
// its generated code from there.
PELORIN_TEST(tst_BetaFlowsGeoViews)
#include "tst_BetaFlowsGeoViews.moc"
