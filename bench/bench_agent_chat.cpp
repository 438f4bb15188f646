// Desktop agent chat at size: a conversation of 2,000 messages (markdown replies with code, tool
// calls, tool-result cards, user messages) loaded from a fake runner into the store, then its chat
// opened (shown and laid out at its end) against a QListView over a QStringListModel of the same
// texts, in the same run; and the chat scrolled from the end to the top a page at a time, with the
// longest main-thread step (one call or one event) of the opening and the scroll. And a reply of
// 100,000 tokens streamed into that chat through the store's event step and the live row, against
// appending the same tokens to a bare QTextDocument, in the same run. The cloud agent's side panel
// the same way: 2,000 messages (user questions, replies with a tool chip, markdown and code) sent
// through its store, then the panel opened against the same plain list, and scrolled end to top;
// and a reply of 100,000 tokens streamed as true deltas through the cloud store into the open
// panel, against the same bare document. Each step's main-thread CPU time is reported beside its
// wall time.
//
//   bench_agent_chat --benchmark_counters_tabular=true
#include "Agent/AgentMessageViews.h"
#include "Agent/AgentPanel.h"
#include "AppModel/AppModel.h"
#include "BenchMode.h"
#include "FakeServer.h"
#include "InstantAgent.h"
#include "ManualClock.h"
#include "Runner/RunnerAgentStore.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerEvent.h"
#include "RunnerAgent/RunnerChatView.h"
#include "RunnerAgent/RunnerMessageRow.h"
#include "RunnerAgent/RunnerTranscriptModel.h"
#include "RunnerOutputBench.h"
#include "Shared/TaskRunner.h"
#include "Widgets/LazyRowList.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <ctime>
#include <optional>
#include <sys/resource.h>

using namespace Pelorin;

namespace {

constexpr int Messages = 2000;
constexpr int Tokens = 100'000;

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// What the main thread spent of a slow step: user and system CPU, page faults and forced switches.
struct ThreadUsage
{
    rusage at {};
    timespec started {};
    ThreadUsage()
    {
        getrusage(RUSAGE_THREAD, &at);
        clock_gettime(CLOCK_MONOTONIC, &started);
    }
    static double ms(const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; }
    void describe(const char *what, double cpuMs) const
    {
        rusage now {};
        getrusage(RUSAGE_THREAD, &now);
        // The monotonic start matches `perf record -k CLOCK_MONOTONIC`'s times.
        fprintf(stderr,
            "slow step at %ld.%09ld: %.1f ms of CPU (user %.1f, system %.1f, faults %ld/%ld): %s\n",
            long(started.tv_sec), started.tv_nsec, cpuMs, ms(now.ru_utime) - ms(at.ru_utime),
            ms(now.ru_stime) - ms(at.ru_stime), now.ru_minflt - at.ru_minflt, now.ru_majflt - at.ru_majflt,
            what);
    }
};

// Times each step: an event the main thread handles from its event loop, or a call the benchmark
// makes outside any event. The events sent inside a step are part of it and are not timed on their
// own: reading the thread's CPU clock is a system call, and hundreds of them per step would weigh
// on the step they time.
class StepTimingApp : public Bench::StepTimingApp<QApplication>
{
public:
    using Bench::StepTimingApp<QApplication>::StepTimingApp;

    static StepTimingApp &instance() { return *static_cast<StepTimingApp *>(QCoreApplication::instance()); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!recording || depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (wallOnly) {
            QElapsedTimer timer;
            timer.start();
            ++depth;
            const bool result = QApplication::notify(receiver, event);
            --depth;
            maxStepMs = std::max(maxStepMs, timer.nsecsElapsed() / 1e6);
            return result;
        }
        const int type = event->type();
        const char *className = traceSlowSteps ? receiver->metaObject()->className() : nullptr;
        std::optional<ThreadUsage> usage;
        if (traceSlowSteps)
            usage.emplace();
        const double before = maxStepCpuMs;
        maxStepCpuMs = 0;
        ++depth;
        const bool result = Bench::StepTimingApp<QApplication>::notify(receiver, event);
        --depth;
        const double ms = maxStepCpuMs;
        maxStepCpuMs = std::max(before, ms);
        // Where a slow step's time went.
        if (ms > slowStepMs && usage)
            usage->describe(
                qPrintable(QStringLiteral("%1, event %2").arg(QLatin1String(className)).arg(type)), ms);
        return result;
    }

    void startRecording()
    {
        maxStepMs = 0;
        maxStepCpuMs = 0;
        recording = true;
    }

    // Inside a step: the events sent meanwhile are part of it.
    int depth = 0;
    // Steps timed by the monotonic clock alone, which costs no system call: where a run has a
    // hundred thousand small steps, reading the CPU clock at each would weigh on what it measures.
    bool wallOnly = false;
    // BENCH_SLOW=n names the steps over n ms of CPU (1: over 16 ms).
    const int slowStepMs
        = qEnvironmentVariableIntValue("BENCH_SLOW") > 1 ? qEnvironmentVariableIntValue("BENCH_SLOW") : 16;
};

StepTimingApp &app()
{
    return StepTimingApp::instance();
}

// A call made outside any event counts as one step: its wall and main-thread CPU time.
struct Took
{
    double ms = 0;
    double cpuMs = 0;
};

Took took(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpu = threadCpuNs();
    std::optional<ThreadUsage> usage;
    if (app().traceSlowSteps)
        usage.emplace();
    ++app().depth;
    run();
    --app().depth;
    const Took out { double(timer.nsecsElapsed()) / 1e6, double(threadCpuNs() - cpu) / 1e6 };
    if (out.cpuMs > app().slowStepMs && usage)
        usage->describe("a call outside any event", out.cpuMs);
    return out;
}

// The wall time of a call counted as one step, read from the monotonic clock alone.
double tookWall(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    ++app().depth;
    run();
    --app().depth;
    return double(timer.nsecsElapsed()) / 1e6;
}

QByteArray chatMessage(int i, QStringList &texts)
{
    const QByteArray at
        = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(i).toString(Qt::ISODate).toUtf8();
    const QByteArray head = "{\"id\":\"m" + QByteArray::number(i) + "\",\"createdAt\":\"" + at + "\",";
    switch (i % 4) {
    case 0:
        texts.append(QStringLiteral("How did run %1 go?").arg(i));
        return head + "\"role\":\"user\",\"content\":\"How did run " + QByteArray::number(i) + " go?\"}";
    case 1:
        texts.append(QStringLiteral("Calling list_runs"));
        return head
            + R"("role":"assistant","content":"","toolCall":{"tool":"list_runs","args":{"limit":5}}})";
    case 2:
        texts.append(QStringLiteral("{\"navigate\":\"/runs\",\"count\":3}"));
        return head
            + R"("role":"tool_result","content":"{\"navigate\":\"/runs\",\"count\":3}","toolResult":{"tool":"list_runs","result":{"navigate":"/runs","count":3}}})";
    default:
        const QString reply = QStringLiteral("## Run %1\n- **Checkout** passed in 12 s\n- *Search* failed at "
                                             "step 4\n\n```\nnpx pelorin run %1 --retry\n```\nAll "
                                             "other steps were green.")
                                  .arg(i);
        texts.append(reply);
        QByteArray escaped = reply.toUtf8();
        escaped.replace("\n", "\\n");
        return head + "\"role\":\"assistant\",\"content\":\"" + escaped + "\"}";
    }
}

struct Runner
{
    QTemporaryDir dir;
    Test::ManualClock clock;
    Test::FakeServer server;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppModel> model;
    QStringList texts;

    Runner()
    {
        QByteArray reply = "{\"messages\":[";
        for (int i = 0; i < Messages; ++i)
            reply += (i ? "," : "") + chatMessage(i, texts);
        reply += "]}";
        server.listen();
        server.route("GET", QStringLiteral("/api/agent/conversations/c"), Test::FakeResponse::json(reply));
        server.route(
            "POST", QStringLiteral("/api/agent/conversations/c/messages"), Test::FakeResponse::held());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.supervisor.defaultPort = server.port();
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        deps.cloudBaseURL = QUrl(QStringLiteral("https://cloud.invalid"));
        model = std::make_unique<AppModel>(std::move(deps));
        model->auth().tokenBox()->setValue(QStringLiteral("session-token"));
        QCoro::waitFor(model->runnerAgent().loadMessages(QStringLiteral("c")));
    }
};

double timedMs(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The chat as users meet it: built, shown and laid out at its end.
std::unique_ptr<RunnerChatView> openChat(Runner &runner)
{
    auto chat
        = std::make_unique<RunnerChatView>(*runner.model, QStringLiteral("c"), runner.model->runnerAgent());
    chat->resize(900, 760);
    chat->show();
    (void)QTest::qWaitForWindowExposed(chat.get());
    chat->list()->layoutNow();
    QCoreApplication::processEvents();
    return chat;
}

std::unique_ptr<QListView> openReference(QStringListModel &model)
{
    auto view = std::make_unique<QListView>();
    view->setModel(&model);
    view->setWordWrap(true);
    view->resize(900, 760);
    view->show();
    (void)QTest::qWaitForWindowExposed(view.get());
    view->scrollToBottom();
    QCoreApplication::processEvents();
    return view;
}

void BM_OpenChatOf2000(benchmark::State &state)
{
    Runner runner;
    double longest = 0, longestCpu = 0;
    for (auto _ : state) {
        app().startRecording();
        std::unique_ptr<RunnerChatView> chat;
        const double call = timedMs([&] { chat = openChat(runner); });
        app().recording = false;
        longest = std::max(longest, app().maxStepMs);
        longestCpu = std::max(longestCpu, app().maxStepCpuMs);
        state.counters["built_rows"] = chat->list()->builtCount();
        state.counters["open_ms"] = call;
    }
    state.counters["max_step_ms"] = longest;
    state.counters["max_step_cpu_ms"] = longestCpu;
}

void BM_ReferenceListViewOf2000(benchmark::State &state)
{
    Runner runner;
    QStringListModel model(runner.texts);
    for (auto _ : state) {
        const double call = timedMs([&] { (void)openReference(model); });
        state.counters["open_ms"] = call;
    }
}

// The chat opened inside a window already on screen, as the application opens it in its main
// window: what opening costs without a new window's first paint (its backing store is fresh memory,
// every page of it faulted in by the first fill).
template<typename View>
void openInWindow(benchmark::State &state, const std::function<View *(QWidget &)> &open)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    window.resize(900, 760);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    double longest = 0, longestCpu = 0;
    for (auto _ : state) {
        app().startRecording();
        View *view = nullptr;
        const double ms = timedMs([&] {
            // Built and shown in one step, as a click on the chat would; laid out and painted in the
            // events that sets off.
            const Took built = took([&] {
                view = open(window);
                column->addWidget(view);
                view->show();
            });
            longest = std::max(longest, built.ms);
            longestCpu = std::max(longestCpu, built.cpuMs);
            for (int round = 0; round < 4; ++round)
                QCoreApplication::processEvents();
            const Took rest = took([&] { view->list()->layoutNow(); });
            longest = std::max(longest, rest.ms);
            longestCpu = std::max(longestCpu, rest.cpuMs);
            QCoreApplication::processEvents();
        });
        app().recording = false;
        state.counters["open_ms"] = ms;
        state.counters["built_rows"] = view->list()->builtCount();
        longest = std::max(longest, app().maxStepMs);
        longestCpu = std::max(longestCpu, app().maxStepCpuMs);
        delete view;
        QCoreApplication::processEvents();
    }
    state.counters["max_step_ms"] = longest;
    state.counters["max_step_cpu_ms"] = longestCpu;
}

void BM_OpenChatInWindowOf2000(benchmark::State &state)
{
    Runner runner;
    openInWindow<RunnerChatView>(state, [&](QWidget &window) {
        return new RunnerChatView(*runner.model, QStringLiteral("c"), runner.model->runnerAgent(), &window);
    });
}

// Both back to back in each iteration: the chat's open time over the plain list's.
void BM_OpenOverReferenceRatio(benchmark::State &state)
{
    Runner runner;
    QStringListModel model(runner.texts);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        theirs += timedMs([&] { (void)openReference(model); });
        ours += timedMs([&] { (void)openChat(runner); });
    }
    state.counters["ratio"] = ours / theirs;
}

// End to top a page at a time: the longest step, each page laid out and painted.
void scrollEndToTop(benchmark::State &state, QWidget &view, LazyRowList &list)
{
    QScrollBar *bar = list.verticalScrollBar();
    double longest = 0, longestCpu = 0;
    int pages = 0;
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        app().startRecording();
        while (bar->value() > 0) {
            const Took call = took([&] { bar->setValue(bar->value() - bar->pageStep()); });
            // The page painted, as one step: in the application it is one update request.
            const Took painted = took([&] { view.repaint(); });
            QCoreApplication::processEvents();
            longest = std::max({ longest, call.ms, painted.ms });
            longestCpu = std::max({ longestCpu, call.cpuMs, painted.cpuMs });
            ++pages;
        }
        app().recording = false;
        longest = std::max(longest, app().maxStepMs);
        longestCpu = std::max(longestCpu, app().maxStepCpuMs);
    }
    state.counters["max_step_ms"] = longest;
    state.counters["max_step_cpu_ms"] = longestCpu;
    state.counters["pages"] = double(pages) / double(state.iterations());
}

void BM_ScrollChatEndToTop(benchmark::State &state)
{
    Runner runner;
    std::unique_ptr<RunnerChatView> chat = openChat(runner);
    scrollEndToTop(state, *chat, *chat->list());
}

// The application model whose cloud chat holds 2,000 messages, sent and answered through its store.
Runner &panelRunner()
{
    // Kept to the end of the process: it must not outlive the application object's teardown.
    static Runner *runner = nullptr;
    if (runner)
        return *runner;
    runner = new Runner();
    AgentChatStore &agent = runner->model->agent();
    if (!Test::InstantAgent::fill(agent, Messages))
        qFatal("the panel's fake agent failed");
    runner->texts.clear();
    for (const AgentMessage &message : agent.messages())
        runner->texts.append(message.text());
    return *runner;
}

std::unique_ptr<AgentPanel> openPanel(Runner &runner)
{
    auto panel = std::make_unique<AgentPanel>(*runner.model);
    panel->resize(420, 760);
    panel->show();
    (void)QTest::qWaitForWindowExposed(panel.get());
    panel->list()->layoutNow();
    QCoreApplication::processEvents();
    return panel;
}

void BM_OpenPanelOf2000(benchmark::State &state)
{
    Runner &runner = panelRunner();
    double longest = 0, longestCpu = 0;
    for (auto _ : state) {
        app().startRecording();
        std::unique_ptr<AgentPanel> panel;
        const double call = timedMs([&] { panel = openPanel(runner); });
        app().recording = false;
        longest = std::max(longest, app().maxStepMs);
        longestCpu = std::max(longestCpu, app().maxStepCpuMs);
        state.counters["built_rows"] = panel->list()->builtCount();
        state.counters["open_ms"] = call;
    }
    state.counters["max_step_ms"] = longest;
    state.counters["max_step_cpu_ms"] = longestCpu;
    state.counters["messages"] = double(runner.model->agent().messages().size());
}

void BM_OpenPanelInWindowOf2000(benchmark::State &state)
{
    Runner &runner = panelRunner();
    openInWindow<AgentPanel>(
        state, [&](QWidget &window) { return new AgentPanel(*runner.model, {}, &window); });
}

// Both back to back in each iteration: the panel's open time over the plain list's.
void BM_PanelOpenOverReferenceRatio(benchmark::State &state)
{
    Runner &runner = panelRunner();
    QStringListModel model(runner.texts);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        theirs += timedMs([&] { (void)openReference(model); });
        ours += timedMs([&] { (void)openPanel(runner); });
    }
    state.counters["ratio"] = ours / theirs;
}

void BM_ScrollPanelEndToTop(benchmark::State &state)
{
    std::unique_ptr<AgentPanel> panel = openPanel(panelRunner());
    scrollEndToTop(state, *panel, *panel->list());
}

// One token of a long reply: words with inline marks, a paragraph break every 60 tokens, a bullet
// line every 300 and a fenced code block closing every 2,000.
QString replyToken(int i)
{
    static const QStringList words { QStringLiteral("The"), QStringLiteral("run"),
        QStringLiteral("**passed**"), QStringLiteral("in"), QStringLiteral("12"), QStringLiteral("s"),
        QStringLiteral("and"), QStringLiteral("`step`"), QStringLiteral("four"), QStringLiteral("was"),
        QStringLiteral("green;") };
    const int inBlock = i % 2000;
    if (inBlock == 1960)
        return QStringLiteral("\n\n```\n");
    if (inBlock == 1999)
        return QStringLiteral("\n```\n\n");
    if (inBlock > 1960)
        return QStringLiteral("let x%1 = %1;\n").arg(i);
    if (i % 60 == 59)
        return QStringLiteral(".\n\n");
    if (i % 300 == 0)
        return QStringLiteral("\n- ");
    return words[i % words.size()] + u' ';
}

// The tokens of the long reply; BENCH_TOKENS=n streams a shorter one, to profile.
QStringList replyTokens()
{
    const int count = qEnvironmentVariableIsSet("BENCH_TOKENS") ? qEnvironmentVariableIntValue("BENCH_TOKENS")
                                                                : Bench::scale(Tokens, 2000);
    QStringList tokens;
    for (int i = 0; i < count; ++i)
        tokens.append(replyToken(i));
    return tokens;
}

// The reference: the same tokens appended to a bare document.
Took reference(const QStringList &tokens)
{
    return took([&] {
        QTextDocument document;
        QTextCursor cursor(&document);
        for (const QString &token : tokens)
            cursor.insertText(token);
    });
}

// One long reply streamed: its tokens, and the time spent in the store's steps, in the turns of
// the event loop and in the reference, over all iterations.
struct StreamRun
{
    QStringList tokens = replyTokens();
    QString full = tokens.join(QString());
    double store = 0;
    double view = 0;
    double theirs = 0;
    double longest = 0;
    // Main-thread CPU time of the same: on a busy machine wall time also holds other processes' turns.
    double cpu = 0;
    double theirsCpu = 0;

    void report(benchmark::State &state) const
    {
        const double runs = double(state.iterations());
        state.counters["ratio"] = (store + view) / theirs;
        state.counters["cpu_ratio"] = cpu / theirsCpu;
        state.counters["view_ratio"] = view / theirs;
        state.counters["store_ms"] = store / runs;
        state.counters["view_ms"] = view / runs;
        state.counters["document_ms"] = theirs / runs;
        state.counters["max_step_ms"] = longest;
    }
};

// Tokens arrive one per millisecond of the injected clock, each delta carrying the whole reply so
// far as the runner sends it, one turn of the event loop each, until the live row has drawn the
// whole reply. Timed: the store's step for each event (it reads the text out of the event) and the
// turns of the event loop (the live row's draws and the list's layout); not making the events,
// which is the transport's decoding. The reference appends the same tokens to a bare document.
void BM_StreamReplyOf100kTokens(benchmark::State &state)
{
    StreamRun run;
    const QStringList &tokens = run.tokens;
    const QString &full = run.full;
    for (auto _ : state) {
        const Took document = reference(tokens);
        run.theirs += document.ms;
        run.theirsCpu += document.cpuMs;

        Runner runner;
        std::unique_ptr<RunnerChatView> chat = openChat(runner);
        RunnerAgentStore &agent = runner.model->runnerAgent();
        agent.setSelection(QStringLiteral("c"));
        detach(agent.send(QStringLiteral("Write the long report")));
        chat->list()->layoutNow();
        RunnerMarkdownView *shown = nullptr;
        for (int row = chat->transcript().rowCount() - 1; row >= 0 && !shown; --row) {
            if (chat->transcript().kind(row) == RunnerTranscriptModel::Kind::Live)
                shown = chat->list()->widgetAt(row)->findChild<RunnerMarkdownView *>();
        }
        if (!shown) {
            state.SkipWithError("no live row");
            return;
        }
        const QDateTime at = runner.clock.now();
        // The clock's timers fire inside advance, outside any event: each call counts as a step.
        const auto turn = [&](qint64 ms) {
            const Took call = took([&] { runner.clock.advance(ms); });
            run.view += call.ms;
            run.cpu += call.cpuMs;
            run.longest = std::max(run.longest, call.ms);
        };
        app().startRecording();
        qsizetype end = 0;
        for (const QString &token : tokens) {
            end += token.size();
            const RunnerEvent event = RunnerEvent::fromPayload(
                JSONValue::object({ { QStringLiteral("type"), "agent_stream_delta" },
                    { QStringLiteral("conversationId"), "c" },
                    { QStringLiteral("content"), QStringView(full).first(end) } }),
                at);
            const Took step = took([&] { agent.receive(event); });
            run.store += step.ms;
            run.cpu += step.cpuMs;
            turn(1);
        }
        // The view shows the reply's start, cut where it is long: the whole, or a start of it ending in "…".
        const auto whole = [&] {
            const QString &text = shown->text();
            return text == full
                || (text.endsWith(u'…') && text.size() < full.size()
                    && full.startsWith(QStringView(text).chopped(1)));
        };
        Bench::waitFor("the live row to show the streamed reply", whole, [&] { turn(50); });
        app().recording = false;
        run.longest = std::max(run.longest, app().maxStepMs);
    }
    run.report(state);
}

// The cloud agent, answering with one text part that the benchmark hands it a token at a time: each
// token is one SSE event of a true delta, as the cloud sends it.
class TokenAgent : public AgentStreaming
{
public:
    explicit TokenAgent(const QStringList &tokens)
    {
        for (const QString &token : tokens) {
            const QByteArray event
                = JSONValue::object({ { QStringLiteral("type"), "text-delta" },
                                        { QStringLiteral("id"), "t1" }, { QStringLiteral("delta"), token } })
                      .serialize()
                      .value_or(QByteArray());
            m_lines.append(QStringLiteral("data: ") + QString::fromUtf8(event));
        }
    }

    QCoro::AsyncGenerator<AgentLine> agentStream(AgentRequest request, CancellationToken cancel) override
    {
        Q_UNUSED(request);
        Q_UNUSED(cancel);
        const QStringList head { QStringLiteral(R"(data: {"type":"start","messageId":"r1"})"), QString(),
            QStringLiteral(R"(data: {"type":"text-start","id":"t1"})"), QString() };
        for (const QString &line : head) {
            AgentLine out(line);
            co_yield std::move(out);
        }
        for (const QString &line : std::as_const(m_lines)) {
            NextToken next { this };
            co_await next;
            AgentLine data(line);
            co_yield std::move(data);
            AgentLine blank(QString {});
            co_yield std::move(blank);
        }
        NextToken last { this };
        co_await last;
        const QStringList tail { QStringLiteral(R"(data: {"type":"text-end","id":"t1"})"), QString(),
            QStringLiteral(R"(data: {"type":"finish"})"), QString(), QStringLiteral("data: [DONE]") };
        for (const QString &line : tail) {
            AgentLine out(line);
            co_yield std::move(out);
        }
    }

    // Lets the next token arrive (after the last one, the end); false when the stream waits for none.
    bool step()
    {
        if (!m_waiting)
            return false;
        std::exchange(m_waiting, {}).resume();
        return true;
    }

private:
    struct NextToken
    {
        TokenAgent *agent;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { agent->m_waiting = waiting; }
        void await_resume() const noexcept { }
    };

    QStringList m_lines;
    std::coroutine_handle<> m_waiting;
};

// The same long reply through the cloud agent's store into the open side panel: tokens arrive one
// per millisecond of the injected clock as true deltas; the store reads each line (event-stream
// decoding, the chunk's JSON, folding it into the message) and publishes the message at its own
// interval, where the panel's row rewrites the reply's last blocks; the event loop turns once every
// ten tokens (one network read) to lay out and paint. Timed: all of it, against appending the same
// tokens to a bare document.
void BM_StreamPanelReplyOf100kTokens(benchmark::State &state)
{
    StreamRun run;
    const QStringList &tokens = run.tokens;
    const QString &full = run.full;
    const int count = int(tokens.size());
    for (auto _ : state) {
        const Took document = reference(tokens);
        run.theirs += document.ms;
        run.theirsCpu += document.cpuMs;

        Runner runner;
        AgentChatStore &agent = runner.model->agent();
        auto cloud = std::make_shared<TokenAgent>(tokens);
        agent.api = [cloud]() -> std::shared_ptr<AgentStreaming> { return cloud; };
        std::unique_ptr<AgentPanel> panel = openPanel(runner);
        if (!agent.send(QStringLiteral("Write the long report"))) {
            state.SkipWithError("the store sent nothing");
            return;
        }
        QCoreApplication::processEvents();
        // Each step is timed by the monotonic clock only and the CPU time once around them all:
        // the reference pays for no clock reads either.
        const auto turn = [&] {
            const double ms = tookWall([] { QCoreApplication::processEvents(); });
            run.view += ms;
            run.longest = std::max(run.longest, ms);
        };
        app().startRecording();
        app().wallOnly = true;
        const qint64 cpu = threadCpuNs();
        for (int i = 0; i <= count; ++i) {
            // A token and the timers due meanwhile; the events they post wait for the next turn.
            const double ms = tookWall([&] {
                cloud->step();
                runner.clock.advanceWithoutEvents(1);
            });
            run.store += ms;
            run.longest = std::max(run.longest, ms);
            if (i % 10 == 9)
                turn();
        }
        run.cpu += double(threadCpuNs() - cpu) / 1e6;
        const auto shown = [&] {
            const QList<AgentMarkdownText *> texts = panel->findChildren<AgentMarkdownText *>();
            return std::any_of(texts.cbegin(), texts.cend(),
                [&](const AgentMarkdownText *text) { return text->markdown().size() == full.size(); });
        };
        for (int round = 0; round < 100 && (agent.isBusy() || !shown()); ++round) {
            const qint64 before = threadCpuNs();
            turn();
            run.cpu += double(threadCpuNs() - before) / 1e6;
        }
        const qint64 before = threadCpuNs();
        turn();
        run.cpu += double(threadCpuNs() - before) / 1e6;
        app().recording = false;
        app().wallOnly = false;
        run.longest = std::max(run.longest, app().maxStepMs);
        if (!shown()) {
            state.SkipWithError("the panel did not show the whole reply");
            return;
        }
    }
    run.report(state);
}

} // namespace

BENCHMARK(BM_ReferenceListViewOf2000)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
// Before the others: the first chat opened in the process pays for its fonts and symbols.
BENCHMARK(BM_OpenChatInWindowOf2000)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
BENCHMARK(BM_OpenPanelInWindowOf2000)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
BENCHMARK(BM_OpenChatOf2000)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
BENCHMARK(BM_OpenOverReferenceRatio)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
BENCHMARK(BM_ScrollChatEndToTop)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(2));
BENCHMARK(BM_OpenPanelOf2000)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
BENCHMARK(BM_PanelOpenOverReferenceRatio)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
BENCHMARK(BM_ScrollPanelEndToTop)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(2));
BENCHMARK(BM_StreamReplyOf100kTokens)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));
BENCHMARK(BM_StreamPanelReplyOf100kTokens)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));

int main(int argc, char **argv)
{
    return Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
