// The workflow editor page on a 2,000-step document (the bench_workflow builder): a keystroke in a
// field of the selected step, insert, move, delete, duplicate, wrap, undo and redo, each timed until
// the document, the issues, the step outline and the inspector are settled (posted events handled),
// against one deep copy of the document into a new arena, in one run. Target: every edit within 5x
// of the copy, in the main thread's CPU time (wall time is reported too; a busy machine inflates
// it). Also: the longest main-thread step while the edits run through the event loop (target:
// 16 ms), measured as bench_library does, and the memory held after 200 structural edits.
// PELORIN_BENCH_ONLY=<edit> (keystroke, insert, move, delete, duplicate, wrap, undo, redo) runs one
// edit alone, for a profile. BM_QtShareOfAWrap times what Qt's widgets alone take of a wrap.
#include "BenchMode.h"
#include "FakeServer.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Widgets/SheetPresenter.h"
#include "WorkflowBenchBuilder.h"
#include "WorkflowEditor/WFInspector.h"
#include "WorkflowEditor/WFOutlineModel.h"
#include "WorkflowEditor/WFStepOutline.h"
#include "WorkflowEditor/WorkflowEditorView.h"
#include "Workflows/WorkflowLibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoGroup>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <ctime>
#include <functional>
#include <memory>

using namespace Pelorin;

namespace {

constexpr int StepCount = 2000;

qint64 editorCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const JSONValue &benchDocument()
{
    static const JSONValue document = WorkflowBenchBuilder(StepCount, 50).document();
    return document;
}

// The editors whose pool checks settle() waits for.
QList<QPointer<WorkflowEditorModel>> &benchEditors()
{
    static QList<QPointer<WorkflowEditorModel>> editors;
    return editors;
}

bool benchChecksLanded()
{
    return std::all_of(benchEditors().cbegin(), benchEditors().cend(),
        [](const QPointer<WorkflowEditorModel> &editor) { return !editor || editor->issuesCurrent(); });
}

// Everything posted so far is handled: model signals, the outline's rebuild, the inspector's
// refresh, deferred deletes, layout and paint of the offscreen window, and the local check of the
// edited document has landed and been shown (the wait for the pool thread is idle, not CPU).
void settle()
{
    Bench::waitFor(
        "the edit's checks to land", [&] { return benchChecksLanded(); },
        [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
    // What the landing posted (the outline's badges, their repaint) belongs to the same edit.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The editor page in a main window, as the application shows it, over a library in a temporary
// home and a runner that is never asked during these edits.
struct EditorPage
{
    QTemporaryDir home;
    Test::FakeServer server;
    std::unique_ptr<RunnerSupervisor> supervisor;
    RunnerAuth auth;
    WorkflowLibrary library;
    QMainWindow window;
    WorkflowEditorView *view = nullptr;
    QString target; // the key of the step the edits work on: a top-level step in the middle
    QString field; // one of its text fields

    EditorPage()
    {
        qputenv("PELORIN_HOME", QFile::encodeName(home.path()));
        if (!server.listen())
            qFatal("no fake runner");
        RunnerSupervisor::Dependencies dependencies;
        dependencies.defaultPort = server.port();
        supervisor = std::make_unique<RunnerSupervisor>(dependencies);
        auth.tokenBox()->setValue(QStringLiteral("session-token"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("bench")));
        new QUndoGroup(&window);
        view = new WorkflowEditorView(library, { *supervisor, auth },
            { QStringLiteral("wf_bench"), benchDocument(), false, std::nullopt }, {},
            *new SheetPresenter(&window), &window);
        benchEditors().append(&view->model());
        window.setCentralWidget(view);
        window.resize(1280, 820);
        window.show();
        settle();
        if (!view->model().loaded())
            qFatal("the editor did not load");
        pickTarget();
    }

    WorkflowEditorModel &model() { return view->model(); }

    // A top-level step near the middle whose form has a one-line text field.
    void pickTarget()
    {
        const qsizetype count = model().doc()["steps"].count();
        for (qsizetype i = count / 2; i < count; ++i) {
            const JSONValue step = model().doc()["steps"].at(i);
            const WFStepKind *kind = WFStepCatalog::kind(step["type"].string());
            if (!kind)
                continue;
            for (const WFStepField &f : kind->fields) {
                if (f.kind.type == WFStepField::Kind::Type::Text) {
                    target = WFStepPath::top(i).key();
                    field = f.key;
                    select();
                    return;
                }
            }
        }
        qFatal("no step with a text field");
    }

    void select()
    {
        model().setSelection({ target });
        settle();
    }

    QLineEdit *fieldEdit()
    {
        WFStepForm *form = view->findChild<WFInspector *>()->form();
        return form ? qobject_cast<QLineEdit *>(form->field(field)) : nullptr;
    }
};

struct Timing
{
    qint64 cpuNs = 0;
    qint64 wallNs = 0;
    qint64 worstCpuNs = 0;
    int count = 0;
    void add(qint64 cpu, qint64 wall)
    {
        cpuNs += cpu;
        wallNs += wall;
        worstCpuNs = std::max(worstCpuNs, cpu);
        ++count;
    }
    double meanCpuMs() const { return count ? double(cpuNs) / count / 1e6 : 0; }
    double meanWallMs() const { return count ? double(wallNs) / count / 1e6 : 0; }
};

// Not inlined, so a profiler can collect only inside it (valgrind --toggle-collect='*timed*').
template<typename F> [[gnu::noinline]] void timed(Timing &timing, F &&work)
{
    QElapsedTimer wall;
    wall.start();
    const qint64 cpu = editorCpuNs();
    work();
    settle();
    timing.add(editorCpuNs() - cpu, wall.nsecsElapsed());
}

struct Operation
{
    const char *name;
    // Untimed preparation, the timed edit, untimed restoration to the same document.
    std::function<void(EditorPage &)> before;
    std::function<void(EditorPage &)> edit;
    std::function<void(EditorPage &)> after;
};

QList<Operation> operations()
{
    const auto undo = [](EditorPage &page) {
        page.model().undoStack()->undo();
        page.select();
    };
    const auto reselect = [](EditorPage &page) { page.select(); };
    const auto nothing = [](EditorPage &) {};
    return {
        { "keystroke", nothing,
            [](EditorPage &page) {
                if (QLineEdit *edit = page.fieldEdit())
                    QTest::keyClick(edit, Qt::Key_X);
                else
                    qFatal("the inspector shows no field");
            },
            nothing },
        { "insert", nothing,
            [](EditorPage &page) { page.model().insertAfterSelection(QStringLiteral("wait")); }, undo },
        { "move", nothing, [](EditorPage &page) { page.model().shiftSelected(1); },
            [](EditorPage &page) {
                page.model().shiftSelected(-1);
                page.select();
            } },
        { "delete", nothing, [](EditorPage &page) { page.model().deleteSelected(); }, undo },
        { "duplicate", nothing, [](EditorPage &page) { page.model().duplicateSelected(); }, undo },
        { "wrap", nothing, [](EditorPage &page) { page.model().wrapSelected(QStringLiteral("ifCondition")); },
            undo },
        { "undo",
            [](EditorPage &page) {
                page.model().insertAfterSelection(QStringLiteral("wait"));
                settle();
            },
            [](EditorPage &page) { page.model().undoStack()->undo(); }, reselect },
        { "redo",
            [](EditorPage &page) {
                page.model().insertAfterSelection(QStringLiteral("wait"));
                settle();
                page.model().undoStack()->undo();
                settle();
            },
            [](EditorPage &page) { page.model().undoStack()->redo(); }, undo },
    };
}

void BM_EditsAgainstDeepCopy(benchmark::State &state)
{
    EditorPage page;
    const QList<Operation> ops = operations();
    Timing copy;
    QList<Timing> times(ops.size());
    const auto round = [&](Timing &copyTiming, QList<Timing> &editTimings) {
        timed(copyTiming, [&] { benchmark::DoNotOptimize(JSONValue::object(page.model().doc().members())); });
        for (qsizetype i = 0; i < ops.size(); ++i) {
            if (!qEnvironmentVariable("PELORIN_BENCH_ONLY").isEmpty()
                && qEnvironmentVariable("PELORIN_BENCH_ONLY") != QLatin1String(ops.at(i).name))
                continue;
            ops.at(i).before(page);
            timed(editTimings[i], [&] { ops.at(i).edit(page); });
            ops.at(i).after(page);
        }
    };
    // The first round builds the inspector's form of each kind it meets and fills the caches of
    // fonts and glyphs: reported on its own (first_<edit>_ms), not in the means.
    Timing firstCopy;
    QList<Timing> first(ops.size());
    round(firstCopy, first);
    for (auto _ : state)
        round(copy, times);
    state.counters["copy_ms"] = copy.meanCpuMs();
    double worst = 0;
    for (qsizetype i = 0; i < ops.size(); ++i) {
        if (times.at(i).count == 0)
            continue;
        const double ratio = times.at(i).meanCpuMs() / copy.meanCpuMs();
        worst = std::max(worst, ratio);
        state.counters[std::string(ops.at(i).name) + "_ms"] = times.at(i).meanCpuMs();
        state.counters[std::string(ops.at(i).name) + "_x"] = ratio;
        state.counters[std::string(ops.at(i).name) + "_wall_ms"] = times.at(i).meanWallMs();
        state.counters["first_" + std::string(ops.at(i).name) + "_ms"] = first.at(i).meanCpuMs();
    }
    state.counters["worst_x"] = worst;
    state.counters["steps"] = double(WFTree::allPaths(page.model().doc()).size());
}
BENCHMARK(BM_EditsAgainstDeepCopy)->Iterations(Bench::iterations(20))->Unit(benchmark::kMillisecond);

// The share of the edits without the page: the model's change, its issues and the outline's rows.
void BM_ModelAlone(benchmark::State &state)
{
    EditorPage page;
    WorkflowEditorModel model(page.library, { *page.supervisor, page.auth },
        { QStringLiteral("wf_bench_alone"), benchDocument(), false, std::nullopt }, {});
    benchEditors().append(&model);
    model.appear();
    settle();
    model.setSelection({ page.target });
    Timing copy, edit, issues, rows, paths;
    for (auto _ : state) {
        timed(copy, [&] { benchmark::DoNotOptimize(JSONValue::object(model.doc().members())); });
        timed(edit, [&] { model.shiftSelected(1); });
        timed(issues, [&] { benchmark::DoNotOptimize(model.issues()); });
        timed(rows, [&] { benchmark::DoNotOptimize(WFOutlineModel::rowsOf(model.doc())); });
        timed(paths, [&] { benchmark::DoNotOptimize(WFTree::allPaths(model.doc())); });
        model.shiftSelected(-1);
        benchmark::DoNotOptimize(model.issues());
    }
    state.counters["copy_ms"] = copy.meanCpuMs();
    state.counters["move_ms"] = edit.meanCpuMs();
    state.counters["issues_ms"] = issues.meanCpuMs();
    state.counters["rows_ms"] = rows.meanCpuMs();
    state.counters["allPaths_ms"] = paths.meanCpuMs();
}
BENCHMARK(BM_ModelAlone)->Iterations(Bench::iterations(20))->Unit(benchmark::kMillisecond);

void BM_OutlineRows(benchmark::State &state)
{
    const JSONValue &doc = benchDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(WFOutlineModel::rowsOf(doc));
    state.counters["rows"] = double(WFOutlineModel::rowsOf(doc).size());
}
BENCHMARK(BM_OutlineRows)->Unit(benchmark::kMillisecond);

void BM_DeepCopy(benchmark::State &state)
{
    const JSONValue &doc = benchDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONValue::object(doc.members()));
}
BENCHMARK(BM_DeepCopy)->Unit(benchmark::kMillisecond);

void BM_Validate(benchmark::State &state)
{
    const JSONValue &doc = benchDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(WFValidator::validate(doc));
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);

// The same edits, each posted to the event loop as a click or a key would be, while a
// zero-interval timer measures the widest gap between its turns.
void BM_LongestMainThreadStep(benchmark::State &state)
{
    EditorPage page;
    const QList<Operation> ops = operations();
    qint64 longestNs = 0;
    qint64 longestCpuNs = 0;
    // One untimed round first: what a process does once (fonts, caches, the first key event) is
    // not a step of an edit.
    for (const Operation &op : ops) {
        op.before(page);
        op.edit(page);
        settle();
        op.after(page);
    }
    for (auto _ : state) {
        // The edits are measured; the preparation and restoration around them are not steps a user
        // makes (some hold two edits), so their time, and what they post, is left out.
        QList<std::pair<std::function<void()>, bool>> queue;
        for (const Operation &op : ops) {
            if (!qEnvironmentVariable("PELORIN_BENCH_ONLY").isEmpty()
                && qEnvironmentVariable("PELORIN_BENCH_ONLY") != QLatin1String(op.name))
                continue;
            queue.append({ [&page, op] { op.before(page); }, false });
            queue.append({ [&page, op] { op.edit(page); }, true });
            queue.append({ [&page, op] { op.after(page); }, false });
        }
        QEventLoop loop;
        QElapsedTimer sinceTick;
        qint64 cpuAtTick = 0;
        const auto restart = [&] {
            sinceTick.restart();
            cpuAtTick = editorCpuNs();
        };
        const auto tick = [&] {
            longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
            longestCpuNs = std::max(longestCpuNs, editorCpuNs() - cpuAtTick);
            restart();
        };
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, tick);
        qsizetype next = 0;
        std::function<void()> post = [&] {
            if (next == queue.size()) {
                loop.quit();
                return;
            }
            const auto &[work, measured] = queue.at(next++);
            if (!measured)
                tick(); // what came before counts
            work();
            if (!measured) {
                settle();
                restart();
            }
            QTimer::singleShot(1, &loop, post);
        };
        sinceTick.start();
        cpuAtTick = editorCpuNs();
        probe.start();
        QTimer::singleShot(0, &loop, post);
        loop.exec();
        probe.stop();
    }
    state.counters["longestMainStepMs"] = double(longestNs) / 1e6;
    state.counters["longestMainStepCpuMs"] = double(longestCpuNs) / 1e6;
}
BENCHMARK(BM_LongestMainThreadStep)->Iterations(Bench::iterations(5))->Unit(benchmark::kMillisecond);

double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// 200 structural edits kept in the undo history: insert, move, duplicate, wrap and delete in turn.
void BM_MemoryAfterStructuralEdits(benchmark::State &state)
{
    for (auto _ : state) {
        const double start = heapBytes();
        EditorPage page;
        const double loaded = heapBytes();
        WorkflowEditorModel &model = page.model();
        for (int i = 0; i < 200; ++i) {
            switch (i % 5) {
            case 0:
                model.insertAfterSelection(QStringLiteral("wait"));
                break;
            case 1:
                model.shiftSelected(1);
                break;
            case 2:
                model.duplicateSelected();
                break;
            case 3:
                model.wrapSelected(QStringLiteral("ifCondition"));
                break;
            case 4:
                model.deleteSelected();
                page.select();
                break;
            }
            settle();
        }
        const double edited = heapBytes();
        state.counters["pageMB"] = (loaded - start) / 1e6;
        state.counters["after200MB"] = (edited - start) / 1e6;
        state.counters["per_edit_KB"] = (edited - loaded) / 200 / 1e3;
        state.counters["undoEntries"] = double(model.undoStack()->count());
        state.counters["docKB"] = double(page.model().doc().serialize()->size()) / 1e3;
    }
}
BENCHMARK(BM_MemoryAfterStructuralEdits)->Iterations(Bench::iterations(1))->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// What Qt's own widgets cost of a wrap, against the same copy: the outline's layout of every row
// (QListView does it after any insertion or removal), a paint of the whole outline, a paint of
// the whole form the inspector shows for the wrapper, and hiding that form and showing it again
// (a wrap hides one form and shows another; the show here is laid out and painted). Nothing of
// ours but the row delegate and the form's drawing runs in these.
void BM_QtShareOfAWrap(benchmark::State &state)
{
    EditorPage page;
    auto *inspector = page.view->findChild<WFInspector *>();
    QListView *list = page.view->findChild<WFStepOutline *>()->list();
    Timing copy, wrap, layout, outlinePaint, formPaint, formHide, formShow;
    for (auto _ : state) {
        timed(copy, [&] { benchmark::DoNotOptimize(JSONValue::object(page.model().doc().members())); });
        timed(wrap, [&] { page.model().wrapSelected(QStringLiteral("ifCondition")); });
        timed(layout, [&] {
            // setUpdatesEnabled(true) would repaint the whole list.
            list->viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
            list->doItemsLayout();
            list->viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
        });
        timed(outlinePaint, [&] { list->viewport()->update(); });
        timed(formPaint, [&] {
            WFStepForm *form = inspector->form();
            if (!form)
                qFatal("the inspector shows no form");
            form->update();
            for (QWidget *part : form->findChildren<QWidget *>())
                part->update();
        });
        timed(formHide, [&] { inspector->form()->hide(); });
        timed(formShow, [&] { inspector->form()->show(); });
        page.model().undoStack()->undo();
        page.select();
    }
    state.counters["copy_ms"] = copy.meanCpuMs();
    state.counters["wrap_x"] = wrap.meanCpuMs() / copy.meanCpuMs();
    state.counters["layout_x"] = layout.meanCpuMs() / copy.meanCpuMs();
    state.counters["outline_paint_x"] = outlinePaint.meanCpuMs() / copy.meanCpuMs();
    state.counters["form_paint_x"] = formPaint.meanCpuMs() / copy.meanCpuMs();
    state.counters["form_hide_x"] = formHide.meanCpuMs() / copy.meanCpuMs();
    state.counters["form_show_x"] = formShow.meanCpuMs() / copy.meanCpuMs();
}
BENCHMARK(BM_QtShareOfAWrap)->Iterations(Bench::iterations(20))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
