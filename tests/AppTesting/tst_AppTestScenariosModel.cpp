/*
 * Drives the saved-scenario list and editor model against a scripted runner and checks both the
 * model's state and the requests it sent. Replies are registered under a method-and-path key
 * before the call that needs them, and keys put in the held set wait until the test releases them,
 * so it can act while a request is under way. The fixture has to be made ready before the first
 * load. A small wrapper joins the fixture, the model and a temporary folder, so imports and
 * exports touch real files without opening a dialog.
 */
#include "AppTesting/AppTestScenariosModel.h"
#include "AppTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"
#include "TestingKit/TestingFiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// The p1 segment comes from the default id in project(); a test that uses another id must build
// its own key.
const QString listKey = u"GET /api/app-testing/projects/p1/scenarios"_s;
// Compared word for word after the runner is closed, for a failed load as well as a failed save,
// so both paths must give the same text.
const QString unreachable = u"The runner isn't responding. It may be restarting; try again in a moment."_s;

// Starts from a decoded empty object, so fields other than id and name hold whatever the decoder
// gives for missing keys.
AppTestProject project(const QString &id = u"p1"_s, const QString &name = u"Web Shop"_s)
{
    AppTestProject p = Test::decoded<AppTestProject>(json("{}"));
    p.id = RowId::given(id);
    p.name = Outside(name);
    return p;
}

// Keeps order and duplicates, so comparing the result with a list also checks sorting, appending
// and removal.
QStringList namesOf(const QList<AppTestSavedScenario> &scenarios)
{
    QStringList names;
    for (const AppTestSavedScenario &scenario : scenarios)
        names.append(scenario.name.wire());
    return names;
}

// A model over the fixture's runner whose files go to (and come from) a temporary folder.
struct Library
{
    // Held by reference, so the fixture must outlive the Library; the tests declare the fixture
    // first, which destroys it last.
    Test::AppTestingFixture &f;
    // The folder goes away with the Library, so exported files have to be read while it is still
    // in scope.
    QTemporaryDir dir;
    // An empty path makes the open chooser answer nullopt, which stands for a cancelled dialog.
    QString openPath;
    // Stays nullopt until the save chooser runs, then holds the full path it answered with.
    std::optional<QString> savedTo;
    // Declared last so that it is destroyed first, while the folder and paths used by its file
    // callbacks still exist.
    std::unique_ptr<AppTestScenariosModel> model;

    explicit Library(Test::AppTestingFixture &fixture, AppTestProject p = project())
        : f(fixture)
    {
        // Both callbacks capture this, so a Library has to stay at the address where it was built;
        // moving it would leave them pointing at the old object.
        AppTestFiles files;
        // Only the chooser is replaced. The call still goes through TestingDownload::save, so the
        // suggested name and the written bytes are covered by the export test.
        files.save = [this](const QByteArray &data, const QString &name) {
            return TestingDownload::save(nullptr, data, name,
                [this](QWidget *, const QString &suggested, const QStringList &) -> std::optional<QString> {
                    savedTo = dir.filePath(suggested);
                    return savedTo;
                });
        };
        // As with saving, only the choice of path is faked; reading the file stays with
        // TestingDownload::openJSON.
        files.openJSON = [this] {
            return TestingDownload::openJSON(
                nullptr, [this](QWidget *, const QStringList &) -> std::optional<QString> {
                    if (openPath.isEmpty())
                        return std::nullopt;
                    return openPath;
                });
        };
        // The link is built from the fixture's own supervisor and auth, which is how the model's
        // requests end up at the fixture's runner.
        model = std::make_unique<AppTestScenariosModel>(
            WFRunnerLink { f.model->supervisor(), f.model->auth() }, f.clock, std::move(p), std::move(files));
    }
    // Lets a test write library-> for the model and library. for the helpers and paths of this
    // struct.
    AppTestScenariosModel *operator->() { return model.get(); }
    // Waits in a running event loop until the load ends. A failed check marks the test as failed
    // but returns only from this helper, so the caller's next lines still run.
    void loaded()
    {
        QCoro::waitFor(model->load());
        QCOMPARE(model->loadState(), LoadState::loaded());
    }
    // Starts a new scenario named as given: the draft as the model now holds it.
    AppTestSavedScenario newDraft(const QString &name)
    {
        // setDraft takes a whole scenario, so the name is changed on a copy and handed back. The
        // caller can edit the returned copy further and set it again, as if someone went on
        // typing.
        model->newScenario();
        AppTestSavedScenario draft = *model->draft();
        draft.name = Outside(name);
        model->setDraft(draft);
        return draft;
    }
    // Writes the bytes untouched, so malformed input can be tried too. The file is closed when it
    // goes out of scope, so its content is on disk before importFile reads it.
    void importing(const QByteArray &bytes)
    {
        openPath = dir.filePath(u"in.json"_s);
        QFile file(openPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// Each row serves a case: b has "checkout" only in its description and carries an empty tag, c is
// archived and alone in having suite Old and tag zeta, d has a priority outside the known ranks,
// and b, c and e tie on critical so that the order of equals shows.
const QByteArray three = R"({"scenarios":[
    {"id":"a","name":"Checkout","route":"/cart","priority":"low","isPinned":true,"suiteName":"Shop","tags":["smoke"]},
    {"id":"b","name":"login","route":"/auth/login","priority":"critical","description":"checkout","tags":[""]},
    {"id":"c","name":"Archived one","priority":"critical","isArchived":true,"suiteName":"Old","tags":["zeta"]},
    {"id":"d","name":"Admin","priority":"urgent","isPinned":true},
    {"id":"e","name":"Browse","priority":"critical"}]})";

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot named before the suffix. Column names and types there must match the QFETCH lines of
// its partner.
class tst_AppTestScenariosModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected lists hold names in display order, so each row checks filtering and sorting
    // together.
    void visibleRows_data()
    {
        QTest::addColumn<int>("column"); // 0 priority, 1 name
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("suite");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Checkout is low and Admin is urgent, yet both precede the critical rows because they are
        // pinned. Inside the pinned group low comes before the unknown urgent; login and Browse
        // tie and keep their stored order.
        QTest::newRow("priority first, pinned before the rest, unknown ranks last")
            << 0 << false << false << ""
            << ""
            << "" << QStringList { "Checkout", "Admin", "login", "Browse" };
        // The direction turns round the order inside each group, not the groups themselves. login
        // and Browse are both critical and stay in stored order instead of swapping.
        QTest::newRow("descending priority keeps pinned first")
            << 0 << true << false << ""
            << ""
            << "" << QStringList { "Admin", "Checkout", "login", "Browse" };
        QTest::newRow("names in plain order under pinned")
            << 1 << false << false << ""
            << ""
            << "" << QStringList { "Admin", "Checkout", "Browse", "login" };
        // Archived one is critical like login and Browse and was stored between them, so it
        // appears between them.
        QTest::newRow("archived shown")
            << 0 << false << true << ""
            << ""
            << "" << QStringList { "Checkout", "Admin", "login", "Archived one", "Browse" };
        // Archived rows must be shown here, since the one scenario in suite Old is archived.
        QTest::newRow("suite exact") << 0 << false << true << "Old"
                                     << ""
                                     << "" << QStringList { "Archived one" };
        // An empty tag filter narrows nothing: Checkout with its smoke tag and Admin with no tags
        // both stay, beside login, which has the empty tag.
        QTest::newRow("empty tag is a tag") << 0 << false << false << ""
                                            << ""
                                            << "" << QStringList { "Checkout", "Admin", "login", "Browse" };
        QTest::newRow("tag") << 0 << false << false << ""
                             << "smoke"
                             << "" << QStringList { "Checkout" };
        // login has "checkout" in its description and would appear as a second row if descriptions
        // were searched.
        QTest::newRow("search ignores case, not the description") << 0 << false << false << ""
                                                                  << ""
                                                                  << "CHECKOUT" << QStringList { "Checkout" };
        // The text sits in the middle of "/auth/login", so the match is on a part of the route,
        // not on its start.
        QTest::newRow("search in the route") << 0 << false << false << ""
                                             << ""
                                             << "auth/" << QStringList { "login" };
        // No name or route contains a space followed by "login"; if the search were trimmed, login
        // would match.
        QTest::newRow("search is not trimmed") << 0 << false << false << ""
                                               << ""
                                               << " login" << QStringList {};
    }

    void visibleRows()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(bool, archived);
        QFETCH(QString, suite);
        QFETCH(QString, tag);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Test::AppTestingFixture f;
        f.reply(listKey, three);
        f.makeReady();
        Library library(f);
        library.loaded();
        // The table holds the column as a number, 0 for priority and 1 for name, and it is turned
        // into the model's enum here.
        library->setSort({ column == 0 ? AppTestScenariosModel::SortColumn::Priority
                                       : AppTestScenariosModel::SortColumn::Name,
            descending ? Qt::DescendingOrder : Qt::AscendingOrder });
        library->setShowArchived(archived);
        library->setSuite(suite);
        library->setTag(tag);
        library->setSearch(search);
        QCOMPARE(namesOf(library->visible()), expected);
        // Archived scenarios count for the filter lists whatever is shown.
        QCOMPARE(library->suites(), QStringList({ u"Old"_s, u"Shop"_s }));
        // The empty tag of login is listed and sorts first. These two lists are the same for every
        // row of the table, so neither the filters nor the search may narrow them.
        QCOMPARE(library->tags(), QStringList({ u""_s, u"smoke"_s, u"zeta"_s }));
    }

    // A reply without its list fails, never reading as "No Saved Scenarios"; a failed reload keeps
    // the rows.
    void repliesOfTheWrongShapeFailAndAFailedReloadKeepsTheRows()
    {
        Test::AppTestingFixture f;
        // A bare array is refused even though its element has an id: a list reply must be an
        // object with a "scenarios" member. Import is more lenient and accepts both.
        f.reply(listKey, R"([{"id":"a"}])");
        f.makeReady();
        Library library(f);
        QCoro::waitFor(library->load());
        QCOMPARE(library->loadState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QVERIFY(library->scenarios().isEmpty());
        // This good reply gives the one row that each failing reload below must leave in place.
        f.reply(listKey, R"({"scenarios":[{"name":"a","id":"a"}]})");
        library.loaded();
        QCOMPARE(library->scenarios().size(), 1);
        // Elements that aren't objects fail the whole reply; they aren't skipped to give an empty
        // or shorter list.
        f.reply(listKey, R"({"scenarios":[1,"two",null]})");
        QCoro::waitFor(library->load());
        QCOMPARE(library->loadState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QCOMPARE(library->scenarios().size(), 1);
        // An id of the wrong type also fails the whole reply, so a row with a made-up or empty id
        // never replaces the stored one.
        f.reply(listKey, R"({"scenarios":[{"id":true,"name":"b"}]})");
        QCoro::waitFor(library->load());
        QCOMPARE(library->loadState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QCOMPARE(library->scenarios().size(), 1);
        // Here "scenarios" is present but is an object, so having the key isn't enough.
        f.reply(listKey, R"({"scenarios":{"id":"b"}})");
        QCoro::waitFor(library->load());
        QCOMPARE(library->loadState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QCOMPARE(library->scenarios().size(), 1);
        // With no runner to answer, the message differs from the one for an unreadable reply,
        // while the row is kept just the same.
        f.runner.close();
        QCoro::waitFor(library->load());
        QCOMPARE(library->loadState(), LoadState::failed(ShownText::ours(unreachable)));
        QCOMPARE(library->scenarios().size(), 1);
    }

    void theNewestStartedLoadWins()
    {
        Test::AppTestingFixture f;
        f.held.insert(listKey);
        f.makeReady();
        Library library(f);
        QCoro::Task<> older = library->load();
        // Waiting for each request to arrive before starting the next fixes the indexes used
        // below: 0 is the older load and 1 the newer.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCoro::Task<> newer = library->load();
        QTRY_COMPARE(f.runner.heldCount(), 2);
        // The newer load is answered first, so the older reply comes in last and would overwrite
        // the list if arrival order decided.
        QVERIFY(
            f.runner.release(1, Test::FakeResponse::json(R"({"scenarios":[{"name":"new","id":"new"}]})")));
        QCoro::waitFor(std::move(newer));
        // The late reply has two scenarios and the newer one has one, so the size alone shows
        // which was kept.
        QVERIFY(f.runner.release(0,
            Test::FakeResponse::json(R"({"scenarios":[{"name":"old","id":"old"},{"name":"x","id":"x"}]})")));
        QCoro::waitFor(std::move(older));
        QCOMPARE(library->scenarios().size(), 1);
        QCOMPARE(library->scenarios().first().id, u"new"_s);
        QCOMPARE(library->loadState(), LoadState::loaded());
    }

    void aLoadReplacesOnlyACleanDraft()
    {
        Test::AppTestingFixture f;
        f.reply(listKey, R"({"scenarios":[{"id":"a","name":"A"},{"id":"b","name":"B"}]})");
        f.makeReady();
        Library library(f);
        library.loaded();
        library->select(u"a"_s);
        QCOMPARE(library->draft()->name.wire(), u"A"_s);
        // The draft of a has no edits, so the reload swaps in the stored version and the editor
        // shows A2.
        f.reply(listKey, R"({"scenarios":[{"id":"a","name":"A2"},{"id":"b","name":"B"}]})");
        library.loaded();
        QCOMPARE(library->draft()->name.wire(), u"A2"_s);
        // Dirty: kept, even when the scenario went away elsewhere.
        AppTestSavedScenario edited = *library->draft();
        edited.description = Outside(u"mine"_s);
        library->setDraft(edited);
        // The reply no longer has a, but the edited draft is the only place where "mine" exists,
        // so it must survive.
        f.reply(listKey, R"({"scenarios":[{"id":"b","name":"B"}]})");
        library.loaded();
        QCOMPARE(library->draft()->description.wire(), u"mine"_s);
        // Clean and gone: closed.
        library->select(u"b"_s); // asks
        // The draft of a is still dirty, so selecting b only asked. Discarding drops the edit and
        // carries out the waiting move to b.
        library->discardChanges();
        QCOMPARE(library->draft()->id, u"b"_s);
        f.reply(listKey, R"({"scenarios":[]})");
        library.loaded();
        QVERIFY(!library->draft());
        // Closing the draft doesn't clear the selection: it still names b, although the list is
        // now empty.
        QCOMPARE(library->selection(), std::optional<QString>(u"b"_s));
    }

    // Each edit is applied to a copy of the decoded scenario. The expected flag says whether the
    // JSON that would be written differs from the stored one, not whether some field was touched.
    void dirtyComparesTheWrittenForms_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<std::function<void(AppTestSavedScenario &)>>("edit");
        QTest::addColumn<bool>("dirty");
        // "x" is a key the model has no field for and keeps in extra; two differing steps are
        // needed for the reorder case.
        const QByteArray base = R"({"id":"a","name":"A","route":"/","suiteName":"","x":{"k":[1,2]},
            "steps":[{"action":"click","selector":"#a"},{"action":"wait"}]})";
        using Edit = std::function<void(AppTestSavedScenario &)>;
        QTest::newRow("untouched") << base << Edit([](auto &) {}) << false;
        // Spaces and tabs round a name are dropped when it is written, so padded and stored forms
        // are equal. The next row shows that a line break isn't dropped.
        QTest::newRow("name padded with spaces and tabs")
            << base << Edit([](auto &s) { s.name = Outside(u" \tA "_s); }) << false;
        QTest::newRow("name with a line break")
            << base << Edit([](auto &s) { s.name = Outside(u"A\n"_s); }) << true;
        // An empty route is written as "/", which is what the base stores.
        QTest::newRow("empty route is /") << base << Edit([](auto &s) { s.route = {}; }) << false;
        QTest::newRow("suite typed") << base << Edit([](auto &s) { s.suiteName = Outside(u"S"_s); }) << true;
        // The same numbers in another order make a different array, so unknown keys are compared
        // by their full value.
        QTest::newRow("extra key changed")
            << base << Edit([](auto &s) { s.extra.insert(u"x"_s, json("{\"k\":[2,1]}")); }) << true;
        QTest::newRow("steps reordered") << base << Edit([](auto &s) { s.steps.swapItemsAt(0, 1); }) << true;
        // The base has no description, so clearing the typed one gives the same written form as
        // before.
        QTest::newRow("typed back") << base << Edit([](auto &s) {
            s.description = Outside(u"x"_s);
            s.description = {};
        }) << false;
        // Step ids exist only on this side and aren't part of the written form; counting them
        // would make a draft dirty without a visible edit.
        QTest::newRow("new step ids do not count") << base << Edit([](auto &s) {
            for (AppTestStepDraft &step : s.steps)
                step.id = QUuid::createUuid();
        }) << false;
    }

    void dirtyComparesTheWrittenForms()
    {
        QFETCH(QByteArray, stored);
        QFETCH(std::function<void(AppTestSavedScenario &)>, edit);
        QFETCH(bool, dirty);
        Test::AppTestingFixture f;
        f.reply(listKey, "{\"scenarios\":[" + stored + "]}");
        f.makeReady();
        Library library(f);
        library.loaded();
        library->select(u"a"_s);
        AppTestSavedScenario draft = *library->draft();
        edit(draft);
        library->setDraft(draft);
        QCOMPARE(library->isDirty(), dirty);
        // For a stored scenario with a usable name, both Revert and Save follow the dirty flag
        // exactly. A new or blank-named draft departs from this, as other tests show.
        QCOMPARE(library->canRevert(), dirty);
        QCOMPARE(library->canSave(), dirty);
    }

    void aDirtyDraftHoldsTheSelectionUntilDiscarded()
    {
        Test::AppTestingFixture f;
        f.reply(listKey, R"({"scenarios":[{"id":"a","name":"A"},{"id":"b","name":"B"}]})");
        f.makeReady();
        Library library(f);
        library.loaded();
        library->select(u"a"_s);
        AppTestSavedScenario edited = *library->draft();
        edited.name = Outside(u"A edited"_s);
        library->setDraft(edited);

        QSignalSpy asked(library.model.get(), &AppTestScenariosModel::pendingSelectionChanged);
        library->select(u"a"_s); // the draft's own row: nothing
        QCOMPARE(asked.count(), 0);
        library->select(u"b"_s);
        QCOMPARE(asked.count(), 1);
        // The outer optional says whether a question is open and the inner one holds the target
        // row, where nullopt would mean no row.
        QCOMPARE(library->pendingSelection(), std::optional<std::optional<QString>>(u"b"_s));
        // The selection stays on a until the question is answered, so the list and the editor keep
        // showing the same scenario.
        QCOMPARE(library->selection(), std::optional<QString>(u"a"_s));
        library->keepChanges();
        QVERIFY(!library->pendingSelection());
        QCOMPARE(library->draft()->name.wire(), u"A edited"_s);

        // Deselecting leaves the edited draft open, so nothing can be lost and there is nothing to
        // ask.
        library->select(std::nullopt); // deselecting never asks
        QVERIFY(!library->pendingSelection());
        QCOMPARE(library->draft()->name.wire(), u"A edited"_s);

        // The selection is empty by now but the draft is still dirty. The question therefore
        // depends on the draft, not on the selected row.
        library->select(u"b"_s);
        library->discardChanges();
        QCOMPARE(library->draft()->name.wire(), u"B"_s);
        QCOMPARE(library->selection(), std::optional<QString>(u"b"_s));
        QVERIFY(!library->isDirty());

        // A new draft always counts as unsaved, so it asks too.
        library->newScenario();
        QVERIFY(!library->selection());
        // A new draft is dirty from the start, can't be reverted since it has no stored form, and
        // can't be saved until it gets a name.
        QVERIFY(library->isDirty() && !library->canSave() && !library->canRevert());
        QCOMPARE(library->saveTitle(), u"Create"_s);
        library->select(u"a"_s);
        QVERIFY(library->pendingSelection());
    }

    // The copy loses its id and its pin but keeps the archived and enabled flags and unknown keys.
    // With no id it belongs to no row, so the selection is cleared, and its name makes it savable
    // at once.
    void duplicateMakesAnUnstoredUnpinnedCopy()
    {
        Test::AppTestingFixture f;
        f.reply(listKey,
            R"({"scenarios":[{"id":"a","name":"Checkout","isPinned":true,"isArchived":true,"isEnabled":false,"k":1}]})");
        f.makeReady();
        Library library(f);
        library.loaded();
        library->select(u"a"_s);
        library->duplicate(library->scenarios().first());
        const AppTestSavedScenario copy = *library->draft();
        QCOMPARE(copy.name.wire(), u"Checkout copy"_s);
        QVERIFY(copy.id.isEmpty() && !copy.isPinned && copy.isArchived && !copy.isEnabled);
        QCOMPARE(copy.extra.value(u"k"_s), JSONValue(1));
        QVERIFY(!library->selection());
        QVERIFY(library->canSave());
    }

    void savingANewDraftAppendsAndSelectsIt()
    {
        Test::AppTestingFixture f;
        f.reply(listKey, R"({"scenarios":[{"id":"a","name":"A"}]})");
        f.reply(
            u"POST /api/app-testing/projects/p1/scenarios"_s, R"({"scenario":{"id":"n","name":"New one"}})");
        f.makeReady();
        Library library(f);
        library.loaded();
        // The leading blanks must be gone from the request body, as the name is trimmed when
        // written.
        library.newDraft(u"  New one"_s);
        QCoro::waitFor(library->save());
        QCOMPARE(f.lastBody(u"POST /api/app-testing/projects/p1/scenarios"_s)["name"], JSONValue("New one"));
        QCOMPARE(namesOf(library->scenarios()), QStringList({ u"A"_s, u"New one"_s }));
        // The id comes from the runner's reply. The draft and the selection both take it, so the
        // next save is an update, not another create.
        QCOMPARE(library->draft()->id, u"n"_s);
        QCOMPARE(library->selection(), std::optional<QString>(u"n"_s));
        QCOMPARE(library->toast().text(), std::optional<QString>(u"Scenario saved"_s));
        QCOMPARE(library->saveTitle(), u"Save"_s);
        QVERIFY(!library->isDirty() && !library->saving());
    }

    // Unicode blanks count as blank along with spaces and tabs, but a line break counts as
    // content, in line with the dirty check.
    void aNameOfBlanksCannotBeSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("savable");
        QTest::newRow("spaces and tabs") << u" \t "_s << false;
        QTest::newRow("no-break spaces") << u"\u00a0\u00a0"_s << false;
        QTest::newRow("em and thin spaces") << u"\u2003\u2009"_s << false;
        QTest::newRow("a letter among them") << u"\u00a0x\u2003"_s << true;
        QTest::newRow("a line break counts") << u"\n"_s << true;
    }
    void aNameOfBlanksCannotBeSaved()
    {
        QFETCH(QString, name);
        QFETCH(bool, savable);
        Test::AppTestingFixture f;
        f.reply(listKey, R"({"scenarios":[]})");
        f.makeReady();
        Library library(f);
        library.loaded();
        const AppTestSavedScenario draft = library.newDraft(name);
        QCOMPARE(library->canSave(), savable);
        // Ties the button to the written form: a name that can be saved must not come out empty
        // once trimmed.
        if (savable)
            QVERIFY(!draft.json()["name"].string().value_or(QString()).isEmpty());
    }

    void aNewDraftEditedWhileItsCreateIsOnItsWayUpdatesTheStoredOneNext()
    {
        Test::AppTestingFixture f;
        const QString post = u"POST /api/app-testing/projects/p1/scenarios"_s;
        const QString put = u"PUT /api/app-testing/projects/p1/scenarios/n"_s;
        f.reply(listKey, R"({"scenarios":[]})");
        // Holding the POST keeps the create open, so the edit below lands between the request and
        // its reply.
        f.held.insert(post);
        f.reply(put, R"({"scenario":{"id":"n","name":"New one, edited"}})");
        f.makeReady();
        Library library(f);
        library.loaded();
        AppTestSavedScenario draft = library.newDraft(u"New one"_s);
        // Not awaited, because the test has to go on typing while the request is held.
        detach(library->save());
        QTRY_VERIFY(f.isHeld(post));
        draft.name = Outside(u"New one, edited"_s); // typed while the Create is on its way
        // This draft still has no id. When the reply arrives the model must recognise it as the
        // one being created, give it id n and keep the typed name.
        library->setDraft(draft);
        QVERIFY(f.release(post, R"({"scenario":{"id":"n","name":"New one"}})"));
        QTRY_VERIFY(!library->saving());

        QCOMPARE(namesOf(library->scenarios()), QStringList({ u"New one"_s }));
        QCOMPARE(library->draft()->id, u"n"_s);
        QCOMPARE(library->draft()->name.wire(), u"New one, edited"_s);
        QCOMPARE(library->selection(), std::optional<QString>(u"n"_s));
        // The stored name is "New one" and the draft says "New one, edited", so the draft is dirty
        // and now has a stored form to revert to.
        QVERIFY(library->isDirty() && library->canSave() && library->canRevert());
        QCOMPARE(library->saveTitle(), u"Save"_s);

        QCoro::waitFor(library->save());
        // One POST and one PUT in total: the second save uses the id it was given and creates no
        // duplicate.
        QCOMPARE(f.count(post), 1);
        QCOMPARE(f.count(put), 1);
        QCOMPARE(namesOf(library->scenarios()), QStringList({ u"New one, edited"_s }));
        QVERIFY(!library->isDirty());
    }

    void aSaveReplyLeavesADraftStartedMeanwhile()
    {
        Test::AppTestingFixture f;
        const QString put = u"PUT /api/app-testing/projects/p1/scenarios/a"_s;
        f.reply(listKey, R"({"scenarios":[{"id":"a","name":"A"}]})");
        f.held.insert(put);
        f.makeReady();
        Library library(f);
        library.loaded();
        library->select(u"a"_s);
        AppTestSavedScenario edited = *library->draft();
        edited.name = Outside(u"A2"_s);
        library->setDraft(edited);
        detach(library->save());
        QTRY_VERIFY(f.isHeld(put));
        QVERIFY(!library->canSave()); // saving
        // The editor moves to a new draft while the PUT for a is held. The reply may update the
        // row of a but must not replace this draft or select a again.
        library->newScenario();
        QVERIFY(f.release(put, R"({"scenario":{"id":"a","name":"A2"}})"));
        QTRY_VERIFY(!library->saving());
        QCOMPARE(namesOf(library->scenarios()), QStringList({ u"A2"_s }));
        QVERIFY(library->draft()->id.isEmpty());
        QVERIFY(!library->selection());
    }

    void aSaveReplyWithoutAStoredScenarioReloadsAndKeepsTheDraft()
    {
        Test::AppTestingFixture f;
        f.reply(listKey, R"({"scenarios":[]})");
        // The scenario in this reply has no id, so it can't be put in the list even though the
        // reply says ok; the model asks for the whole list instead.
        f.reply(u"POST /api/app-testing/projects/p1/scenarios"_s, R"({"ok":true,"scenario":{"name":"x"}})");
        f.makeReady();
        Library library(f);
        library.loaded();
        const AppTestSavedScenario draft = library.newDraft(u"Mine"_s);
        // Changed after the first load, so the reload triggered by the save sees a list that
        // already has the new row.
        f.reply(listKey, R"({"scenarios":[{"id":"s","name":"Mine"}]})");
        QCoro::waitFor(library->save());
        QCOMPARE(f.count(listKey), 2);
        QCOMPARE(namesOf(library->scenarios()), QStringList({ u"Mine"_s }));
        // The reload doesn't match rows to the draft by name: the draft stays exactly as set, with
        // no id.
        QCOMPARE(library->draft(), std::optional(draft));
    }

    void aFailedSaveKeepsTheEdits()
    {
        Test::AppTestingFixture f;
        f.reply(listKey, R"({"scenarios":[{"id":"a","name":"A"}]})");
        // The runner's own error text is shown as it came, here with status 400.
        f.reply(u"PUT /api/app-testing/projects/p1/scenarios/a"_s, R"({"error":"Name taken"})", 400);
        f.makeReady();
        Library library(f);
        library.loaded();
        library->select(u"a"_s);
        AppTestSavedScenario edited = *library->draft();
        edited.name = Outside(u"B"_s);
        library->setDraft(edited);
        QCoro::waitFor(library->save());
        QCOMPARE(library->error(), std::optional<QString>(u"Name taken"_s));
        QCOMPARE(library->draft()->name.wire(), u"B"_s);
        QVERIFY(library->isDirty() && !library->saving() && !library->toast().text());
        // Retry saves the draft again.
        f.reply(u"PUT /api/app-testing/projects/p1/scenarios/a"_s, R"({"scenario":{"id":"a","name":"B"}})");
        library->retry();
        // The banner is cleared as soon as the retry starts; the row changes only once the reply
        // is in, so the next check has to poll.
        QVERIFY(!library->error());
        QTRY_COMPARE(library->scenarios().first().name.wire(), u"B"_s);
        QVERIFY(!library->isDirty());
        f.runner.close();
        // The draft is clean by now, yet save() still tries the runner and reports that it doesn't
        // answer.
        QCoro::waitFor(library->save());
        QCOMPARE(library->error(), std::optional(unreachable));
    }

    // A flag change sends the whole scenario, not just the flag. If both went out together, the
    // second body would still say unpinned and undo the first, so it is built only after the first
    // reply has been taken in.
    void flagChangesOfOneScenarioGoOutInTurn()
    {
        Test::AppTestingFixture f;
        const QString put = u"PUT /api/app-testing/projects/p1/scenarios/a"_s;
        f.reply(listKey, R"({"scenarios":[{"id":"a","name":"A","x":"kept"}]})");
        f.held.insert(put);
        f.makeReady();
        Library library(f);
        library.loaded();
        library->select(u"a"_s);
        library->patch(u"a"_s, AppTestScenariosModel::Flag::Pinned, true);
        library->patch(u"a"_s, AppTestScenariosModel::Flag::Archived, true);
        QTRY_VERIFY(f.isHeld(put));
        QCOMPARE(f.count(put), 1); // the second waits for the first
        QCOMPARE(f.lastBody(put)["isPinned"], JSONValue(true));
        QCOMPARE(f.lastBody(put)["x"], JSONValue("kept"));
        QVERIFY(!library->scenarios().first().isPinned); // nothing before the runner confirms
        QVERIFY(f.release(put, R"({"scenario":{"id":"a","name":"A","x":"kept","isPinned":true}})"));
        QTRY_COMPARE(f.count(put), 2);
        QTRY_VERIFY(f.isHeld(put));
        // The second body has the pin from the confirmed reply as well as the new archived flag.
        QCOMPARE(f.lastBody(put)["isPinned"], JSONValue(true));
        QCOMPARE(f.lastBody(put)["isArchived"], JSONValue(true));
        QVERIFY(library->draft()->isPinned); // a clean draft follows
        QVERIFY(f.release(put, R"({"error":"boom"})", 500));
        QTRY_VERIFY(library->error());
        QCOMPARE(*library->error(), u"boom"_s);
        // The failed change leaves the row as the runner last confirmed it, so there is nothing to
        // roll back.
        QVERIFY(!library->scenarios().first().isArchived);
    }

    void aFlagChangeLeavesADirtyDraftAlone()
    {
        Test::AppTestingFixture f;
        f.reply(listKey, R"({"scenarios":[{"id":"a","name":"A"}]})");
        f.reply(u"PUT /api/app-testing/projects/p1/scenarios/a"_s,
            R"({"scenario":{"id":"a","name":"A","isPinned":true}})");
        f.makeReady();
        Library library(f);
        library.loaded();
        library->select(u"a"_s);
        AppTestSavedScenario edited = *library->draft();
        edited.description = Outside(u"edit"_s);
        library->setDraft(edited);
        library->patch(u"a"_s, AppTestScenariosModel::Flag::Pinned, true);
        QTRY_VERIFY(library->scenarios().first().isPinned);
        // The list row takes the pin, but the dirty draft keeps both its old flag and the typed
        // description.
        QVERIFY(!library->draft()->isPinned);
        QCOMPARE(library->draft()->description.wire(), u"edit"_s);
    }

    void deleteClosesTheEditorOfThatScenarioOnly()
    {
        Test::AppTestingFixture f;
        // Ids with slashes must be percent-encoded to stay inside one path segment: p/1 becomes
        // p%2F1 and ../b becomes ..%2Fb. Left as they are, they would address other paths.
        Library library(f, project(u"p/1"_s));
        const QString base = u"/api/app-testing/projects/p%2F1/scenarios"_s;
        // Id a is listed twice on purpose; removing it has to take out both rows.
        f.reply(u"GET "_s + base,
            R"({"scenarios":[{"name":"a","id":"a"},{"name":"../b","id":"../b"},{"name":"a","id":"a"}]})");
        f.reply(u"DELETE "_s + base + u"/..%2Fb"_s, "{}");
        f.reply(u"DELETE "_s + base + u"/a"_s, "{}");
        f.makeReady();
        library.loaded();
        library->select(u"a"_s);
        QCoro::waitFor(library->remove(*library->find(u"../b"_s)));
        QCOMPARE(library->scenarios().size(), 2);
        // Removing ../b leaves the editor open, because its draft belongs to a.
        QVERIFY(library->draft());
        QCoro::waitFor(library->remove(*library->find(u"a"_s)));
        QVERIFY(library->scenarios().isEmpty());
        QVERIFY(!library->draft() && !library->selection());
    }

    void importTakesEitherEnvelope_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("sent"); // empty: nothing sent
        QTest::addColumn<QString>("outcome"); // the toast, or the banner
        const QString none = u"That file has no scenarios. Expected {\"scenarios\": [...]} or an array."_s;
        // Of five elements two are sent: a non-empty name is enough, even the number 42, while a
        // missing name, an empty one and the bare 3 are dropped. The reply gives no count, so the
        // toast uses the 2 that were sent.
        QTest::newRow("object, other members ignored, nameless dropped")
            << QByteArray(
                   R"({"scenarios":[{"name":"A","k":[1]},{"route":"/"},{"name":42},{"name":""},3],"v":2})")
            << QByteArray("{}") << QByteArray(R"({"scenarios":[{"name":"A","k":[1]},{"name":42}]})")
            << u"Imported 2 scenarios"_s;
        // A name of one space passes, as only an empty name is dropped here. The runner's count of
        // 5 wins over the single scenario sent.
        QTest::newRow("bare array, the runner's count")
            << QByteArray(R"([{"name":" "}])") << QByteArray(R"({"imported":5})")
            << QByteArray(R"({"scenarios":[{"name":" "}]})") << u"Imported 5 scenarios"_s;
        // The file's array isn't empty, so it counts as a scenario file and an empty list is still
        // sent. An array with no elements, as below, is refused before a request is made.
        QTest::newRow("no named element still asks the runner")
            << QByteArray(R"([{"x":1}])") << QByteArray("{}") << QByteArray(R"({"scenarios":[]})")
            << u"Imported 0 scenarios"_s;
        QTest::newRow("empty scenarios")
            << QByteArray(R"({"scenarios":[]})") << QByteArray() << QByteArray() << none;
        QTest::newRow("empty array") << QByteArray("[]") << QByteArray() << QByteArray() << none;
        // Valid JSON that is neither an object nor an array gets the same message as an empty
        // list.
        QTest::newRow("bare scalar") << QByteArray("12") << QByteArray() << QByteArray() << none;
    }

    void importTakesEitherEnvelope()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, sent);
        QFETCH(QString, outcome);
        Test::AppTestingFixture f;
        const QString post = u"POST /api/app-testing/projects/p1/scenarios/import"_s;
        f.reply(listKey, R"({"scenarios":[]})");
        f.reply(post, reply);
        f.makeReady();
        Library library(f);
        library.importing(file);
        QCoro::waitFor(library->importFile());
        // Refused files must stop before the request and leave their message in the error banner,
        // not in the toast.
        if (sent.isEmpty()) {
            QCOMPARE(f.count(post), 0);
            QCOMPARE(library->error(), std::optional(outcome));
            return;
        }
        QCOMPARE(f.lastBody(post), json(sent));
        QCOMPARE(library->toast().text(), std::optional(outcome));
        // The list was never loaded in this test, so the one GET is the reload that follows the
        // import.
        QCOMPARE(f.count(listKey), 1); // reloaded
    }

    void importOfAnUnreadableFileShowsItsLine()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        Library library(f);
        // No path has been set yet, so the chooser answers nullopt; cancelling must stay silent.
        QCoro::waitFor(library->importFile()); // cancelled
        QVERIFY(!library->error());
        // These bytes are neither valid UTF-8 nor JSON. The test asks for some message without
        // fixing its wording, and for no request at all.
        library.importing("\xff\xfe{");
        QCoro::waitFor(library->importFile());
        QVERIFY(library->error() && !library->error()->isEmpty());
        QVERIFY(f.sent().isEmpty());
    }

    void exportWritesThePrettySortedDocument_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("file");
        // Keys are sorted at each level: b moves before scenarios, and name before route inside
        // the element. Slashes are written as \/ and the indent is two spaces.
        QTest::newRow("sorted, slashes escaped")
            << QByteArray(R"({"scenarios":[{"route":"/a","name":"A"}],"b":true})")
            << QByteArray("{\n  \"b\" : true,\n  \"scenarios\" : [\n    {\n      \"name\" : \"A\",\n      "
                          "\"route\" : "
                          "\"\\/a\"\n    }\n  ]\n}");
        // A reply that can't be parsed is written as it came, so an export still yields a file.
        QTest::newRow("not JSON") << QByteArray("oops {") << QByteArray("oops {");
        // 9007199254740993 is 2^53 + 1, which a double can't hold; rewriting it through one would
        // give 9007199254740992. The bytes are passed through instead, so the keys stay unsorted
        // as well.
        QTest::newRow("an integer past 2^53 stays byte for byte")
            << QByteArray(R"({"n":9007199254740993,"a":1})") << QByteArray(R"({"n":9007199254740993,"a":1})");
    }

    void exportWritesThePrettySortedDocument()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, file);
        QCOMPARE(AppTestScenariosModel::exportBytes(reply), file);
    }

    void exportOffersTheProjectsFileName()
    {
        Test::AppTestingFixture f;
        Library library(f, project(u"p1"_s, u"Web  Shop/EU"_s));
        f.reply(u"GET /api/app-testing/projects/p1/scenarios/export"_s, "[1]");
        f.makeReady();
        QCoro::waitFor(library->exportFile());
        // Each space and slash turns into one dash, so the double space gives two. A slash left in
        // the name would be read as a folder in the path.
        QCOMPARE(library.savedTo, std::optional(library.dir.filePath(u"scenarios-Web--Shop-EU.json"_s)));
        QFile written(*library.savedTo);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), AppTestScenariosModel::exportBytes("[1]"));
        QCOMPARE(library->toast().text(), std::optional<QString>(u"Exported"_s));
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included here,
// after the class, for its slots to be known to Qt.
PELORIN_TEST(tst_AppTestScenariosModel)
#include "tst_AppTestScenariosModel.moc"
