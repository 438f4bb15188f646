#pragma once
// The fake runner and the fake cloud the page benchmarks run the real application over, built and
// served on a thread of their own so their work is not the page's: the replies every main-window
// page reads (PageReplies.h), the event socket and the terminal's shell. A bench adds its own routes.
#include "FakeCloud.h"
#include "FakeServer.h"
#include "PageReplies.h"
#include "PtyShell.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace Pelorin::Bench {

struct PageFakes
{
    // The large replies, made before the thread starts; the list pages' dates count from `listsFrom`.
    struct Replies
    {
        QByteArray runs;
        QByteArray definitions;
        QByteArray notifications;
        QDateTime listsFrom;
    };

    QThread thread;
    QObject worker;
    Test::FakeServer *runner = nullptr;
    Test::FakeCloud *cloud = nullptr;
    Test::PtyShell *pty = nullptr; // the terminal's shell
    quint16 runnerPort = 0;
    QUrl cloudUrl;

    // `more` runs on the fakes' thread once both are made, before they listen: a bench's own routes
    // and the runner's answer to what no route takes.
    PageFakes(const Replies &replies, const std::function<void(Test::FakeServer &, Test::FakeCloud &)> &more)
    {
        thread.start();
        worker.moveToThread(&thread);
        onThread([&] {
            runner = new Test::FakeServer;
            cloud = new Test::FakeCloud;
            const auto fed = [](QByteArray body) {
                return [body](const Test::FakeRequest &) { return Test::FakeResponse::json(body); };
            };
            runner->route("GET", u"/api/health"_s, Test::FakeResponse::json("{\"status\":\"ok\"}"));
            runner->acceptWebSockets();
            runner->route("GET", u"/api/auth/status"_s, fed("{\"hasUser\":true}"));
            runner->route("GET", u"/api/runs"_s, fed(replies.runs));
            runner->route("GET", u"/api/workflow-definitions"_s, fed(replies.definitions));
            runner->route("GET", u"/api/projects"_s,
                fed("{\"projects\":[{\"id\":\"p1\",\"name\":\"Storefront\"},{\"id\":\"p2\",\"name\":"
                    "\"Back office\"}]}"));
            runner->route("GET", u"/api/workflow-schedules"_s, fed("{\"schedules\":[]}"));
            runner->route("GET", u"/api/notifications"_s, fed(replies.notifications));
            runner->route("GET", u"/api/stats"_s,
                fed("{\"totalRuns\":10000,\"successRate\":80,\"failedRuns\":2000,\"stoppedRuns\":40,"
                    "\"totalSteps\":64000,\"avgDurationMs\":30000}"));
            runner->route("GET", u"/api/stats/anomalies"_s, fed("{\"anomalies\":[]}"));
            runner->route("GET", u"/api/agent-logs/sources"_s, fed("{\"sources\":[\"agent\",\"Cmd\"]}"));
            for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
                runner->route("GET", QString::fromLatin1(path), fed("{\"activeRuns\":[]}"));
            feedListPages(*runner, replies.listsFrom, fed);
            pty = new Test::PtyShell(*runner);
            more(*runner, *cloud);
            runner->listen();
            runnerPort = runner->port();
            cloud->listen();
            cloudUrl = cloud->baseUrl();
        });
    }
    ~PageFakes()
    {
        onThread([this] {
            delete pty;
            delete runner;
            delete cloud;
        });
        thread.quit();
        thread.wait();
    }

    void onThread(const std::function<void()> &run)
    {
        QMetaObject::invokeMethod(&worker, run, Qt::BlockingQueuedConnection);
    }
};

// The bench process kept to itself: its configuration, data and caches in `home`, no session bus,
// Qt's offscreen platform unless another is set, and offscreen's propagateSizeHints warnings left
// out of what it prints. Before the application object is made.
inline void isolate(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(u"data"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(u"cache"_s).toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home.filePath(u"no-bus"_s)).toUtf8());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtWarningMsg || !message.contains(u"propagateSizeHints"_s))
            fprintf(stderr, "%s\n", qPrintable(message));
    });
}

} // namespace Pelorin::Bench
