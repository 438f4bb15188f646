/*
 * Checks how the workflow list filters and orders its items, and how the table model shows the
 * result. visible() takes a project filter, a tag and a search text and returns row numbers into
 * items(). ids() turns those rows back into ids, so an expected order can be read as text. The
 * table model is built on the same list and takes its rows from visible(), so rows have a meaning
 * only for the items they were computed from.
 */
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "WorkflowsPage/WorkflowList.h"
#include "WorkflowsPage/WorkflowTableModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Pelorin;

namespace {

// An argument left out leaves its field unset rather than empty, so an item without a project is
// one that WFProjectFilter::none() lists.
WorkflowItem item(const QString &id, const QString &name, QStringList tags = {},
    std::optional<QString> project = std::nullopt, std::optional<QString> description = std::nullopt)
{
    WorkflowItem w;
    w.id = id;
    w.name = Outside(name);
    // The loop takes a non-const reference so that each string can be moved out. The list is this
    // function's own copy, so the caller keeps its tags.
    for (QString &tag : tags)
        w.tags.append(Outside(std::move(tag)));
    w.projectId = std::move(project);
    if (description)
        w.description = Outside(std::move(*description));
    return w;
}

QStringList ids(const WorkflowList &list, const QList<int> &rows)
{
    QStringList out;
    for (const int row : rows)
        out.append(list.items().at(row).id);
    return out;
}

// The library of the filter table: names that sort by number, equal names, a decomposed name.
QList<WorkflowItem> library()
{
    return {
        item("a", "Flow 10", { "daily" }, "p1"),
        item("b", "flow 3", { "Daily" }),
        item("c", "Flow 2", {}, "p2", "Sends the report"),
        item("d", "Report", { "ops team" }, "p1"),
        item("e", "Report", {}, std::nullopt, "second of the same name"),
        item("f", QStringLiteral("Cafe\u0301 check")), // "Café" decomposed
        item("g_secret", "Plain"),
    };
}

} // namespace

class tst_WorkflowList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the locale that default QLocale objects use, so that expected orders don't vary with
    // the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void visibleFiltersAndSorts_data()
    {
        QTest::addColumn<WFProjectFilter>("project");
        QTest::addColumn<std::optional<QString>>("tag");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");

        const auto all = WFProjectFilter::all();
        const std::optional<QString> noTag;
        // 2, 3 and 10 sort as numbers; compared letter by letter, "Flow 10" would come before
        // "Flow 2". The two "Report" items tie, so d stays ahead of e.
        QTest::newRow("numbers by value, case ignored, equal names in library order")
            << all << noTag << QString() << QStringList { "f", "c", "b", "a", "g_secret", "d", "e" };
        QTest::newRow("no project hides every project's workflows")
            << WFProjectFilter::none() << noTag << QString() << QStringList { "f", "b", "g_secret", "e" };
        QTest::newRow("one project hides the workflows without one")
            << WFProjectFilter::project("p1") << noTag << QString() << QStringList { "a", "d" };
        QTest::newRow("a project the library does not know lists nothing")
            << WFProjectFilter::project("gone") << noTag << QString() << QStringList {};
        QTest::newRow("a tag filter is exact: Daily is not daily")
            << all << std::optional<QString>("Daily") << QString() << QStringList { "b" };
        // The word occurs in c's description, "Sends the report", so descriptions are searched
        // too.
        QTest::newRow("search ignores case") << all << noTag << QString("SEND") << QStringList { "c" };
        QTest::newRow("search finds ids and tags")
            << all << noTag << QString("secret") << QStringList { "g_secret" };
        // Only g_secret drops out, having no space in its name or id. A trimmed search would be
        // blank and list all seven.
        QTest::newRow("one space is a search, not blank")
            << all << noTag << QString(" ") << QStringList { "f", "c", "b", "a", "d", "e" };
        // The search holds é as one code point, the name as e followed by U+0301, so a plain
        // comparison of code units would find nothing.
        QTest::newRow("composed search matches a decomposed name")
            << all << noTag << QStringLiteral("caf\u00e9") << QStringList { "f" };
        // p1 leaves a and d, the tag leaves a, and "flow" matches its name.
        QTest::newRow("the three filters combine")
            << WFProjectFilter::project("p1") << std::optional<QString>("daily") << QString("flow")
            << QStringList { "a" };
    }
    void visibleFiltersAndSorts()
    {
        QFETCH(WFProjectFilter, project);
        QFETCH(std::optional<QString>, tag);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        WorkflowList list;
        list.setItems(library());
        QCOMPARE(ids(list, list.visible({ project, tag, search })), expected);
    }

    void headClicksPutTheColumnFirstAndReverseOnTheSecond()
    {
        using C = WFSortKey::Column;
        QList<WFSortKey> sort { { C::Name, true } };
        sort = WorkflowList::clicked(sort, C::Steps);
        QCOMPARE(sort, (QList<WFSortKey> { { C::Steps, true }, { C::Name, true } }));
        sort = WorkflowList::clicked(sort, C::Steps);
        QCOMPARE(sort, (QList<WFSortKey> { { C::Steps, false }, { C::Name, true } }));
        // Name is in second place here, so the click brings it to the front ascending. A click
        // reverses a column only when it is already first.
        sort = WorkflowList::clicked(sort, C::Name);
        QCOMPARE(sort, (QList<WFSortKey> { { C::Name, true }, { C::Steps, false } }));
    }

    void otherKeysBreakTiesThenLibraryOrder()
    {
        using C = WFSortKey::Column;
        QList<WorkflowItem> items { item("x", "B"), item("y", "A"), item("z", "C"), item("w", "A") };
        items[0].stepCount = 2;
        items[1].stepCount = 2;
        items[3].stepCount = 2; // "z" has no count: -1, first ascending
        items[2].source = WorkflowItem::Source::Registry;
        WorkflowList list;
        list.setItems(items);
        // z leads with -1; x, y and w tie on 2 steps. Name descending puts x ("B") before the two
        // named "A", and y and w then keep library order: a descending key doesn't reverse ties.
        list.setSort({ { C::Steps, true }, { C::Name, false } });
        QCOMPARE(ids(list, list.visible({})), (QStringList { "z", "x", "y", "w" }));
        list.setSort({ { C::Source, false } });
        QCOMPARE(ids(list, list.visible({})), (QStringList { "z", "x", "y", "w" }));
    }

    void tableModelFollowsTheRows()
    {
        WorkflowList list;
        list.setItems(library());
        WorkflowTableModel table(list, [](const std::optional<QString> &id) -> std::optional<QString> {
            if (id == QStringLiteral("p1"))
                return QStringLiteral("Ops");
            return std::nullopt;
        });
        // The tester follows the model's signals and turns a broken model contract into a test
        // failure. It is attached before the first setRows() so that the later row changes pass
        // through it.
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.setRows(list.visible({}));
        table.setRows(list.visible({ WFProjectFilter::project("p1"), std::nullopt, {} }));
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.rowOf("d"), 1);
        // b is in the list but filtered out of the rows, which gives -1 just as an unknown id
        // would.
        QCOMPARE(table.rowOf("b"), -1);
        QCOMPARE(table.index(0, WorkflowTableModel::ProjectColumn).data().toString(), "Ops");
        // The first row is now f, which has neither a project nor a step count, so both columns
        // show a dash.
        table.setRows(list.visible({ WFProjectFilter::none(), std::nullopt, {} }));
        QCOMPARE(
            table.index(0, WorkflowTableModel::ProjectColumn).data().toString(), QStringLiteral("\u2014"));
        QCOMPARE(table.index(0, WorkflowTableModel::StepsColumn).data().toString(), QStringLiteral("\u2014"));
        QCOMPARE(table.index(0, WorkflowTableModel::RunColumn).data(Qt::ToolTipRole).toString(),
            OutsideText::toolTip(QStringLiteral("Run \u2068Caf\u0065\u0301 check\u2069")));
        table.setRows({});
        QCOMPARE(table.rowCount(), 0);
    }
};

PELORIN_TEST(tst_WorkflowList)
#include "tst_WorkflowList.moc"
