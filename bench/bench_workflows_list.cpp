// The workflows table over 10,000 workflows. A keystroke of a 10-character search (filter, order,
// table model update) against a plain std::stable_sort of the same 10,000 rows by name
// (QString::compare, case-insensitive), in one run: target within 1x. A column sort (the order
// under the new sort, then the filter and the table update): target within 1.5x. The key
// building each library change costs is reported on its own. With a table view shown offscreen,
// `longestStepMs` is the longest single keystroke including the view's repaint (target under 16 ms).
#include "WorkflowsPage/WorkflowList.h"
#include "WorkflowsPage/WorkflowTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace Pelorin;

namespace {

constexpr int ListRows = 10000;
const QString Search = QStringLiteral("check 12 n"); // typed one character at a time

QList<WorkflowItem> listItems()
{
    static const QStringList words { "Nightly", "Daily", "Deploy", "Login", "Invoice", "Backup", "Report" };
    QList<WorkflowItem> items;
    items.reserve(ListRows);
    for (int i = 0; i < ListRows; ++i) {
        WorkflowItem item;
        item.id = QStringLiteral("wf_bench_%1").arg(i);
        item.name = Outside(
            QStringLiteral("%1 check %2").arg(words.at(i % words.size())).arg((i * 7919) % ListRows));
        if (i % 3 == 0)
            item.description = Outside(QStringLiteral("Checks the storefront and reports the slow pages."));
        item.tags = { Outside(QStringLiteral("nightly")), Outside(QStringLiteral("team-%1").arg(i % 7)) };
        item.stepCount = i % 40;
        if (i % 5 == 0)
            item.projectId = QStringLiteral("p%1").arg(i % 3);
        items.append(item);
    }
    return items;
}

const QList<WorkflowItem> &sharedItems()
{
    static const QList<WorkflowItem> items = listItems();
    return items;
}

std::optional<QString> noProject(const std::optional<QString> &)
{
    return std::nullopt;
}

void stableSortBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        QList<WorkflowItem> rows = sharedItems();
        std::stable_sort(rows.begin(), rows.end(), [](const WorkflowItem &a, const WorkflowItem &b) {
            return a.name.wire().compare(b.name.wire(), Qt::CaseInsensitive) < 0;
        });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(stableSortBaseline)->Unit(benchmark::kMillisecond);

// Every key made afresh: the first load of a library.
void keyBuilding(benchmark::State &state)
{
    for (auto _ : state) {
        WorkflowList list;
        list.setItems(sharedItems());
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(keyBuilding)->Unit(benchmark::kMillisecond);

// A reload in which 1 workflow of 10,000 changed: the others keep their keys.
void keyRebuildAfterReload(benchmark::State &state)
{
    WorkflowList list;
    list.setItems(sharedItems());
    QList<WorkflowItem> changed = sharedItems();
    int n = 0;
    for (auto _ : state) {
        changed[0].name = Outside(QStringLiteral("Renamed %1").arg(++n));
        list.setItems(changed);
    }
}
BENCHMARK(keyRebuildAfterReload)->Unit(benchmark::kMillisecond);

// One keystroke: the filter over the kept order, then the table model's reset.
void keystroke(benchmark::State &state)
{
    WorkflowList list;
    list.setItems(sharedItems());
    WorkflowTableModel table(list, noProject);
    int typed = 0;
    for (auto _ : state) {
        typed = typed % Search.size() + 1;
        table.setRows(list.visible({ {}, std::nullopt, Search.left(typed) }));
    }
}
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond);

void columnSort(benchmark::State &state)
{
    using C = WFSortKey::Column;
    WorkflowList list;
    list.setItems(sharedItems());
    WorkflowTableModel table(list, noProject);
    bool steps = false;
    for (auto _ : state) {
        steps = !steps;
        list.setSort(steps ? QList<WFSortKey> { { C::Steps, true }, { C::Name, true } }
                           : QList<WFSortKey> { { C::Name, true }, { C::Steps, true } });
        table.setRows(list.visible({}));
    }
}
BENCHMARK(columnSort)->Unit(benchmark::kMillisecond);

void shownTable(benchmark::State &state)
{
    WorkflowList list;
    list.setItems(sharedItems());
    WorkflowTableModel table(list, noProject);
    QTableView view;
    view.setModel(&table);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(40);
    view.resize(1200, 800);
    view.show();
    table.setRows(list.visible({}));
    QApplication::processEvents();
    double longest = 0;
    int typed = 0;
    for (auto _ : state) {
        typed = typed % Search.size() + 1;
        QElapsedTimer step;
        step.start();
        table.setRows(list.visible({ {}, std::nullopt, Search.left(typed) }));
        view.viewport()->repaint();
        longest = std::max(longest, step.nsecsElapsed() / 1e6);
    }
    state.counters["longestStepMs"] = longest;
}
BENCHMARK(shownTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
