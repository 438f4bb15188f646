// The QA projects page against the fake cloud.
#include "CloudAccountHarness.h"
#include "TestRegistry.h"

#include "Cloud/CloudAccountParts.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudProjectsModel.h"
#include "Cloud/CloudProjectsTables.h"
#include "Cloud/CloudProjectsView.h"
#include "PelorinKit/ProjectsStore.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/TableColumns.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Checks the QA projects page from its tables up to the whole view, with a fake cloud that
// answers, refuses or holds each request. The table tests fill the widgets directly with made-up
// projects, while the others let the view or its model read the projects and the suites through a
// harness. Answers are set before the action that asks for them, and the requests that were sent
// are then counted to show when a list was changed in place and when it was read again.
QList<CloudProject> projectsNamed(int count)
{
    QList<CloudProject> projects;
    for (int i = 0; i < count; ++i) {
        CloudProject project = Test::FakeCloud::sampleProject();
        project.id = Outside(u"p"_s + QString::number(i));
        project.name = Outside(u"Project "_s + QString::number(i));
        // Odd rows get a description and even ones none, so both kinds of row are in every list of
        // two or more. Ids and names follow the index: row 1 is p1, "Project 1", with "Nightly".
        project.description = i % 2 ? std::optional(Outside(u"Nightly"_s)) : std::nullopt;
        projects.append(project);
    }
    return projects;
}

} // namespace

class tst_CloudAccountProjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHeights()
    {
        ProjectsTable projects({});
        // The tester stays attached while the rows are replaced below and reports a broken model
        // signal or index as a failure of this test.
        QAbstractItemModelTester tester(
            projects.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // With 5 rows the table is as tall as its content and never scrolls; with 20 its height
        // stops at 464 and the scroll bar is allowed.
        for (const auto &[count, height, scrolls] :
            { std::tuple { 5, 212, false }, std::tuple { 20, 464, true } }) {
            projects.setProjects(projectsNamed(count));
            // The widget's height includes its frame at top and bottom, so a frame of 1 makes the
            // first case 214.
            QCOMPARE(projects.height(), height + 2 * projects.frameWidth());
            QCOMPARE(projects.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, scrolls);
        }
        SuitesTable suites;
        // Three copies of one sample suite, of which only the first loses its test date, so row 0
        // must show the word for a missing date.
        QList<AppTestSuite> three(3, Test::FakeCloud::sampleSuites().projects.first());
        three[0].lastTestedAt = std::nullopt;
        suites.setSuites(three);
        QCOMPARE(suites.height(), 116 + 2 * suites.frameWidth());
        QCOMPARE(suites.model()->index(0, SuitesTableModel::LastTested).data().toString(), u"never"_s);
    }

    void rowMenu()
    {
        // Collects the projects the table hands to its callback, in place of a real delete.
        QList<CloudProject> asked;
        ProjectsTable table([&asked](const CloudProject &project) { asked.append(project); });
        table.setProjects(projectsNamed(3));
        table.resize(600, 200);
        table.show();
        // menuAt() takes a point in the viewport, which is what visualRect() gives. The point lies
        // in the Updated column, so the menu must belong to the whole row and not just the name.
        // The caller owns the menu, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(
            table.menuAt(table.visualRect(table.model()->index(1, ProjectsTableModel::Updated)).center()));
        QCOMPARE(menu->actions().size(), 3);
        // A known old text makes sure that the name found below was put there by the action and
        // not left by something earlier.
        QGuiApplication::clipboard()->setText(u"old"_s);
        menu->actions().at(0)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Project 1"_s);
        QCOMPARE(menu->actions().at(2)->text(), u"Delete Project…"_s);
        menu->actions().at(2)->trigger();
        QCOMPARE(asked.size(), 1);
        // The callback gets the project under the pointer, the one at row 1, which has the id p1.
        QCOMPARE(asked.first().id, u"p1"_s);
        table.setFixedHeight(400); // room below the rows
        // A point below the last row still gives a menu object, but one without actions, so
        // callers need no check for null.
        std::unique_ptr<QMenu> outside(table.menuAt(QPoint(5, table.viewport()->height() - 2)));
        QVERIFY(outside->isEmpty());
    }

    // Blank names stay disabled; names and descriptions go out trimmed, a blank description not at
    // all; a success heads the table and empties the form; a failure keeps it and shows red text.
    void createFromTheForm()
    {
        Test::CloudAccountHarness h;
        CloudProjectsView view(*h.model);
        view.resize(1100, 900);
        view.show();
        QTRY_VERIFY(view.model().store().projects());
        // The two fields are told apart by their order among the view's children: name first, then
        // description. Another line edit placed before them would shift both.
        const auto edits = view.findChildren<QLineEdit *>();
        QLineEdit *name = edits.at(0);
        QLineEdit *description = edits.at(1);
        auto *create = view.findChild<QPushButton *>(u"createProject"_s);
        auto *error = view.findChild<QLabel *>(u"formError"_s);
        // The name's example reads whole beside the sidebar of the smallest window.
        view.resize(640, 600);
        QTRY_VERIFY(name->width() >= name->fontMetrics().horizontalAdvance(name->placeholderText()) + 12);
        view.resize(1100, 900);

        name->setText(u"   "_s);
        QVERIFY(!create->isEnabled());
        name->setText(u"  Checkout  "_s);
        description->setText(u" \t "_s);
        // The first create is refused, to show that the form survives it. The answer must be in
        // place before the click.
        h.cloud.answer("POST", u"/api/projects"_s, Test::FakeCloud::errorReply(409, u"Name taken"_s));
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"Name taken"_s);
        Test::cloudAccountShot(view, u"projects"_s);
        // The field keeps the text exactly as typed, with its spaces: trimming happens on what is
        // sent, not in the form.
        QCOMPARE(name->text(), u"  Checkout  "_s);
        QVERIFY(create->isEnabled());
        // The body of the refused request: "  Checkout  " went out as "Checkout", and the
        // description of only a space and a tab left no key at all.
        const auto body = JSONValue::parse(h.requestsTo("POST", u"/api/projects"_s).first().body);
        QCOMPARE((*body)["name"].string(), std::optional(u"Checkout"_s));
        QVERIFY(!(*body).contains(u"description"_s));

        CloudProject made = Test::FakeCloud::sampleProject();
        made.id = Outside(u"p_new"_s);
        made.name = Outside(u"Checkout"_s);
        // Holding the second create replaces the refusal and stops it in flight, so that the
        // button's busy text and disabled state can be seen.
        h.cloud.hold("POST", u"/api/projects"_s);
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(h.cloud.heldCount(), 1);
        QCOMPARE(create->text(), u"Creating…"_s);
        QVERIFY(!create->isEnabled());
        QVERIFY(h.cloud.release(0, Test::FakeCloud::reply(ProjectResponse { made }.encode(), 201)));
        // The fake cloud's list was never changed, so the new project at its head can only come
        // from the answer to the create.
        QTRY_COMPARE(view.model().store().projects()->first().id, u"p_new"_s);
        QCOMPARE(name->text(), QString());
        QCOMPARE(description->text(), QString());
        QVERIFY(!error->isVisible());
        QCOMPARE(h.requestsTo("GET", u"/api/projects"_s).size(), 1); // no reload
    }

    void deleteAfterConfirming()
    {
        Test::CloudAccountHarness h;
        CloudProjectsView view(*h.model);
        view.show();
        QTRY_VERIFY(view.model().store().projects());
        const CloudProject project = view.model().store().projects()->first();

        // Only opens the question and returns; the request waits for the Delete button.
        view.confirmDelete(project);
        auto *box = view.findChild<QMessageBox *>();
        // The two invisible characters isolate the name's writing direction, so that a
        // right-to-left name cannot reorder the words and question mark around it.
        QCOMPARE(box->text(), u"Delete \u2068"_s + project.name.wire() + u"\u2069?"_s);
        box->reject();
        QTest::qWait(20); // nothing is sent meanwhile
        // The two requests are the page's first reads, one for each list. A delete sent in spite
        // of the rejected question would make it three.
        QCOMPARE(h.cloud.requestCount(), 2);

        view.confirmDelete(project);
        box = view.findChild<QMessageBox *>();
        QTRY_VERIFY(box);
        // The button is found by its label, so this also checks that the question calls its action
        // "Delete".
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"Delete"_s)
                button->click();
        }
        // True once no listed project has the deleted id. It reads the list afresh on each call,
        // so it can be polled.
        const auto gone = [&] {
            for (const auto &p : *view.model().store().projects()) {
                if (p.id == project.id)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(gone());
        QCOMPARE(h.requestsTo("DELETE", u"/api/projects/"_s + project.id.wire()).size(), 1);
        // Still the single read from the start: the row was taken out of the list in place,
        // without asking for it again.
        QCOMPARE(h.requestsTo("GET", u"/api/projects"_s).size(), 1);
    }

    // A create whose answer can't be read made its project: the list read again shows it and no
    // failure is claimed; a failed delete is the page's alert, not the create form's message.
    void unreadCreateAndFailedDelete()
    {
        Test::CloudAccountHarness h;
        // The model is driven without a view, so each call can be waited for and its result
        // checked straight after.
        CloudProjectsModel model(*h.model);
        QCoro::waitFor(model.load());
        CloudProject made = Test::FakeCloud::sampleProject();
        made.id = Outside(u"p_new"_s);
        made.name = Outside(u"Checkout"_s);
        // What the cloud lists once the project exists: the samples with the new one in front. It
        // becomes the answer only after the first load, so the project can only appear through a
        // second read.
        ProjectsResponse listed = Test::FakeCloud::sampleProjects();
        listed.projects.prepend(made);
        // The status says created, but the name is a number where text is expected, so the answer
        // cannot be decoded.
        h.cloud.answer(
            "POST", u"/api/projects"_s, Test::FakeResponse::json(R"({"project":{"name":7}})", 201));
        h.cloud.answer("GET", u"/api/projects"_s, Test::FakeCloud::reply(listed.encode()));
        QSignalSpy created(&model, &CloudProjectsModel::created);
        QCoro::waitFor(model.create(u"Checkout"_s, QString()));
        QVERIFY2(!model.formError(), qPrintable(model.formError().value_or(ShownText()).text()));
        // The signal still comes, and only once, although the project was found through the list
        // and not in the answer.
        QCOMPARE(created.size(), 1);
        // A list that was never read holds nothing, so a missing optional gives false and is not
        // dereferenced.
        const auto holds = [&model](const QString &id) {
            const auto &projects = model.store().projects();
            return projects && std::any_of(projects->cbegin(), projects->cend(), [&](const CloudProject &p) {
                return p.id == id;
            });
        };
        QVERIFY(holds(u"p_new"_s));

        // The path ends in the project's id, so the answer is set for the prefix and holds for
        // whichever project is deleted.
        h.cloud.answerPrefix("DELETE", u"/api/projects/"_s, Test::FakeCloud::errorReply(500, u"Try later"_s));
        QCoro::waitFor(model.remove(made));
        QVERIFY(!model.formError());
        QVERIFY(model.actionError().value());
        QCOMPARE(model.actionError().value()->title, u"Couldn't delete the project"_s);
        QCOMPARE(model.actionError().value()->message, u"Try later"_s);
        // The refused delete must leave the project listed, since the cloud still has it.
        QVERIFY(holds(u"p_new"_s));
    }

    // Each list shows when it reads: the one that failed is named over the other with Retry, and
    // neither "none yet" stands for a list never read.
    void loadFailures()
    {
        Test::CloudAccountHarness h;
        // Only the suites fail, so the page has one list to show and one failure to name.
        h.cloud.answer(
            "GET", u"/api/app-testing/projects"_s, Test::FakeCloud::errorReply(500, u"Suites down"_s));
        CloudProjectsView view(*h.model);
        view.show();
        QTRY_VERIFY(view.model().store().error());
        auto *failed = view.findChild<CloudUnavailable *>();
        auto *banner = view.findChild<ErrorBanner *>();
        // The view that stands in for the whole page stays hidden as long as one list could be
        // read; the banner above the lists reports the other.
        QVERIFY(!failed->isVisible());
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->message(), u"Couldn't load: App Testing suites.\nSuites down"_s);
        QVERIFY(view.findChild<ProjectsTable *>()->isVisible());
        QVERIFY(!view.findChild<SuitesTable *>()->isVisible());
        // The text for an empty list of suites must not show, since nothing is known of a list
        // that failed. Hidden labels may hold it, so only visible ones are held against it.
        for (QLabel *label : view.findChildren<QLabel *>())
            QVERIFY2(!label->isVisible() || !label->text().startsWith(u"Suites you create"_s),
                qPrintable(label->text()));
        // The fake cloud is mended before Retry is clicked, so the second read meets the good
        // answer.
        h.cloud.answer("GET", u"/api/app-testing/projects"_s,
            Test::FakeCloud::reply(Test::FakeCloud::sampleSuites().encode()));
        banner->retryButton()->click();
        QTRY_VERIFY(!view.model().store().error());
        QVERIFY(!banner->isVisible());
        QVERIFY(view.findChild<SuitesTable *>()->isVisible());
        // A failing reload keeps the lists and shows the banner.
        h.cloud.answer("GET", u"/api/projects"_s, Test::FakeCloud::errorReply(500, u"Later"_s));
        view.model().refresh();
        // The retry cleared the error, so waiting for "Later" waits for this reload and cannot
        // pass on an old message.
        QTRY_COMPARE(view.model().store().error(), std::optional(u"Later"_s));
        QVERIFY(view.model().store().projects());
        QCOMPARE(banner->message(), u"Couldn't load: projects.\nLater"_s);

        // The projects never read: the suites show, no "No projects yet".
        Test::CloudAccountHarness other;
        // The same failure with the lists exchanged, in a fresh harness so that no projects read
        // earlier can hide it.
        other.cloud.answer("GET", u"/api/projects"_s, Test::FakeCloud::errorReply(500, u"Projects down"_s));
        CloudProjectsView first(*other.model);
        first.show();
        QTRY_VERIFY(first.model().store().error());
        QVERIFY(!first.findChild<CloudUnavailable *>()->isVisible());
        QVERIFY(first.findChild<SuitesTable *>()->isVisible());
        QVERIFY(!first.findChild<QWidget *>(u"noProjects"_s)->isVisible());
        QCOMPARE(first.findChild<ErrorBanner *>()->message(), u"Couldn't load: projects.\nProjects down"_s);
    }

    // Beside the agent in the smallest window the page gets about 516 points, and 286 with the
    // sidebar shown too: the form's button and every column of both tables lie in it, none behind
    // a sideways scroll.
    void theSmallestPageShowsEveryColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("beside the agent") << 516;
        QTest::newRow("beside the agent and the sidebar") << 286;
    }

    void theSmallestPageShowsEveryColumn()
    {
        QFETCH(int, width);
        Test::CloudAccountHarness h;
        ProjectsResponse projects = Test::FakeCloud::sampleProjects();
        // A long project name, and below it a long repository, ask for more width than the columns
        // have, so the test does not pass merely because the samples are short.
        projects.projects[0].name = Outside(u"Checkout regression suite for the storefront"_s);
        h.cloud.answer("GET", u"/api/projects"_s, Test::FakeCloud::reply(projects.encode()));
        AppTestSuitesResponse suites = Test::FakeCloud::sampleSuites();
        suites.projects[0].githubRepo = Outside(u"acme-corporation/storefront-ios"_s);
        h.cloud.answer("GET", u"/api/app-testing/projects"_s, Test::FakeCloud::reply(suites.encode()));
        CloudProjectsView view(*h.model);
        view.resize(1280, 820); // first wide, as a window opens, then narrow
        view.show();
        QTRY_VERIFY(view.model().store().projects() && view.model().store().suites());
        QTRY_VERIFY(view.findChild<SuitesTable *>()->isVisible());
        Test::handlePosted();
        view.resize(width, 600);
        // One layout pass can post events that lead to another, so several rounds run before
        // anything is measured.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        Test::cloudAccountShot(view, u"projects-"_s + QString::number(width));
        auto *scroll = view.findChild<QScrollArea *>();
        QVERIFY(scroll);
        // A scroll bar whose maximum is 0 has nowhere to go, so the page's content fits its width.
        // Otherwise the message tells by how much it does not.
        QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0,
            qPrintable(
                u"the page scrolls by "_s + QString::number(scroll->horizontalScrollBar()->maximum())));
        auto *create = view.findChild<QPushButton *>(u"createProject"_s);
        QVERIFY(create);
        // The button sits deep in the form, so its corner is mapped to the view first.
        // QRect::right() is the last column inside the rectangle, hence the strict comparison: a
        // button from 100 with a width of 50 ends at 149 and fits a viewport of 150.
        const QRect button(create->mapTo(&view, QPoint()), create->size());
        QVERIFY2(button.right() < scroll->viewport()->width(), qPrintable(QString::number(button.right())));
        // Fitting must not come from squeezing: the button keeps at least the width its text asks
        // for.
        QVERIFY(create->width() >= create->sizeHint().width());
        // A table scrolls only where its columns' titles alone ask more than its width.
        for (QTableView *table : { static_cast<QTableView *>(view.findChild<ProjectsTable *>()),
                 static_cast<QTableView *>(view.findChild<SuitesTable *>()) }) {
            QVERIFY(table);
            // The sum of the title widths is the least the table can shrink to with its titles
            // whole. Where even that exceeds the viewport, a sideways scroll is accepted and the
            // table is passed over.
            int titles = 0;
            for (int column = 0; column < table->model()->columnCount(); ++column)
                titles += columnTitleWidth(table, column);
            if (titles > table->viewport()->width())
                continue;
            QVERIFY2(table->horizontalScrollBar()->maximum() == 0,
                qPrintable(table->objectName() + u" scrolls by "_s
                    + QString::number(table->horizontalScrollBar()->maximum())));
        }
        // Both tables fit beside the agent alone; the projects' delete button always.
        QVERIFY(width < 516 || view.findChild<SuitesTable *>()->horizontalScrollBar()->maximum() == 0);
        // Asked apart from the loop, which passes over a table whose titles are too wide. The
        // projects table therefore may not scroll at 286 points either.
        QCOMPARE(view.findChild<ProjectsTable *>()->horizontalScrollBar()->maximum(), 0);
    }
};

PELORIN_TEST(tst_CloudAccountProjects)
#include "tst_CloudAccountProjects.moc"
