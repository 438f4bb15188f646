/*
 * Checks what an error report contains, which errors are worth one, and how the reporter queues,
 * limits and drops them. Reports go to a Recorder, which stands in for the network and can be told
 * to fail, so each test reads the result as a list of deliveries. A reporter has to be given a
 * sender through configure before anything leaves it; until then reports wait inside. The calls
 * are coroutines, run to their end with QCoro::waitFor, and repeats are timed on a manual clock,
 * so no test waits for real minutes.
 */
#include "ManualClock.h"
#include "PelorinKit/ClientErrorReporter.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QTest>

using namespace Pelorin;

namespace {

using Delivery = std::expected<void, CloudError>;

// An error type the reporter doesn't know, recognized as a cancellation through its
// isCancellation() method. It is an aggregate, so CancelledJob { false } gives the same type with
// the opposite answer.
struct CancelledJob
{
    bool cancelled = true;
    bool isCancellation() const { return cancelled; }
};
// Has no isCancellation() at all, so it shows the default for an unknown error type, which is to
// report it.
struct OtherError
{
};

// With the default message, reports differ by name alone. Name and message together decide what
// counts as a repeat, so the same name passed twice makes one.
ClientErrorReport reportNamed(const QString &name, const QString &message = QStringLiteral("failed"))
{
    return ClientErrorReport(name, message);
}

// Records what reaches the sender; optionally fails every delivery.
struct Recorder
{
    QList<ClientErrorReport> delivered;
    std::optional<CloudError> failure;

    // The callback keeps a pointer to this recorder, so the recorder must outlive its use by the
    // reporter. The report is noted before the failure is returned, so a failed delivery is in the
    // list as well.
    ClientErrorReporter::Sender sender()
    {
        return [this](ClientErrorReport report) -> QCoro::Task<Delivery> {
            delivered.append(report);
            if (failure)
                co_return std::unexpected(*failure);
            co_return Delivery {};
        };
    }
    // Names in the order of delivery, with an empty string for a report without one, so the list
    // is as long as the deliveries.
    QStringList names() const
    {
        QStringList list;
        for (const auto &report : delivered)
            list << report.name.value_or(QString());
        return list;
    }
};

// Waits for each send before the next begins, which fixes the order of the reports.
void sendAll(ClientErrorReporter &reporter, const QList<ClientErrorReport> &reports)
{
    for (const auto &report : reports)
        QCoro::waitFor(reporter.send(report));
}

} // namespace

class tst_ClientErrorReporter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- the report record ----

    void reportRedactsAndClipsEachField()
    {
        // All texts but the name exceed their limits, so the sizes below must match them exactly.
        // Redaction has to come before clipping: "[redacted]" is 7 characters longer than the
        // "abc" it replaces, so a message clipped first would end up over its limit.
        const ClientErrorReport report(u"Name jane@example.com"_qs, u"token=abc " % QString(1200, u'x'),
            QString(5000, u's'), QString(400, u'p'), QString(600, u'u'));
        QCOMPARE(report.kind, QStringLiteral("error"));
        QCOMPARE(*report.name, QStringLiteral("Name [email]"));
        QCOMPARE(report.message.size(), ClientErrorReport::messageLimit);
        QVERIFY(report.message.startsWith(u"token=[redacted] xxx"));
        QCOMPARE(report.stack->size(), ClientErrorReport::stackLimit);
        QCOMPARE(report.path->size(), ClientErrorReport::pathLimit);
        QCOMPARE(report.source->size(), ClientErrorReport::sourceLimit);
    }

    // Limits count UTF-16 units, while the cut falls between whole characters as a reader sees
    // them, so a result can be shorter than its limit.
    void clippingNeverSplitsACharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("expected");
        const QString emoji = QStringLiteral(u"😀");
        const QString family = QStringLiteral(u"👩\u200D👩\u200D👧");
        QTest::newRow("short text stays") << "abc" << qsizetype(5) << "abc";
        QTest::newRow("exact fit stays") << "abcde" << qsizetype(5) << "abcde";
        // The emoji takes two units: 4 + 2 is 6 and over the limit of 5, so the result stops at 4
        // units and no half of a surrogate pair is left.
        QTest::newRow("emoji across the limit is left out")
            << QString(u"abcd" % emoji) << qsizetype(5) << "abcd";
        QTest::newRow("emoji that fits is kept")
            << QString(u"abc" % emoji % u"z") << qsizetype(5) << QString(u"abc" % emoji);
        // Three emoji of two units and two joiners make one cluster of 8 units. A cut at 6 would
        // fall inside it, so just the "a" remains.
        QTest::newRow("combined cluster is left out whole") << QString(u"a" % family) << qsizetype(6) << "a";
        // The accent is a unit of its own after the "e". Cutting at 3 would leave a plain "e",
        // which is a different letter, so both go.
        QTest::newRow("accent stays with its letter") << QStringLiteral(u"abe\u0301") << qsizetype(3) << "ab";
    }
    void clippingNeverSplitsACharacter()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(QString, expected);
        QCOMPARE(Internal::clipToLimit(text, limit), expected);
    }

    void emptyMessageBecomesNoMessageAndAbsentFieldsStayAbsent()
    {
        const ClientErrorReport report(std::nullopt, QString());
        QCOMPARE(report.message, QStringLiteral("(no message)"));
        QVERIFY(!report.name && !report.stack && !report.path && !report.source);
        // An absent field has no key at all, in place of a null value.
        QCOMPARE(report.toJSON().keys(), QStringList({ "kind", "message" }));
        QCOMPARE(report.toJSON()["kind"].string(), std::optional<QString>(u"error"_qs));
    }

    void reportEncodesItsFieldsUnderTheirKeys()
    {
        const ClientErrorReport report(u"CloudError"_qs, u"HTTP 500: Boom"_qs, u"Pelorin::CloudError 1"_qs,
            u"apps"_qs, u"Pelorin-Linux/1"_qs);
        const JSONValue json = report.toJSON();
        // The whole object is compared, so an extra key would fail the test just as a missing one
        // would.
        QCOMPARE(json,
            JSONValue::object({ { "kind", "error" }, { "name", "CloudError" },
                { "message", "HTTP 500: Boom" }, { "stack", "Pelorin::CloudError 1" }, { "path", "apps" },
                { "source", "Pelorin-Linux/1" } }));
    }

    // ---- what is worth reporting ----

    void shouldReportOnlyFaultsOfTheProgramOrService()
    {
        // The line runs between 499 and 500: server errors are reported, while lower statuses,
        // payment, sign-in and transport errors are not.
        QVERIFY(ClientErrorReporter::shouldReport(CloudError::server(500, "m")));
        QVERIFY(ClientErrorReporter::shouldReport(CloudError::server(503, "m")));
        QVERIFY(!ClientErrorReporter::shouldReport(CloudError::server(499, "m")));
        QVERIFY(ClientErrorReporter::shouldReport(CloudError::decoding("d")));
        QVERIFY(!ClientErrorReporter::shouldReport(CloudError::paymentRequired("m")));
        QVERIFY(!ClientErrorReporter::shouldReport(CloudError::transport("t")));
        QVERIFY(!ClientErrorReporter::shouldReport(CloudError::unauthorized()));
        QVERIFY(!ClientErrorReporter::shouldReport(QNetworkReply::OperationCanceledError));
        // A timeout given as a plain Qt network error is reported, although a CloudError of the
        // transport kind isn't.
        QVERIFY(ClientErrorReporter::shouldReport(QNetworkReply::TimeoutError));
        QVERIFY(!ClientErrorReporter::shouldReport(CancelledJob {}));
        QVERIFY(ClientErrorReporter::shouldReport(CancelledJob { false }));
        QVERIFY(ClientErrorReporter::shouldReport(OtherError {}));
    }

    void reportForNamesTheErrorWithoutLeakingIt()
    {
        // The report carries the server's words, so they go through the same redaction as any
        // other message. The stack is built from the type's name and a number and is no real call
        // stack.
        const auto server
            = ClientErrorReporter::reportFor(CloudError::server(503, "down, token=abc"), u"apps"_qs);
        QCOMPARE(server.name, std::optional<QString>(u"CloudError"_qs));
        QCOMPARE(server.message, QStringLiteral("HTTP 503: down, token=[redacted]"));
        QCOMPARE(server.stack, std::optional<QString>(u"Pelorin::CloudError 1"_qs));
        QCOMPARE(server.path, std::optional<QString>(u"apps"_qs));
        QCOMPARE(server.source, std::optional<QString>(AppInfo::userAgent()));

        const auto decoding
            = ClientErrorReporter::reportFor(CloudError::decoding("keyNotFound(id)"), std::nullopt);
        QCOMPARE(decoding.message, QStringLiteral("Decoding: keyNotFound(id)"));
        QVERIFY(!decoding.path);

        // HostNotFoundError has the value 3 in Qt's enum, and that number appears in both the
        // message and the stack.
        const auto network = ClientErrorReporter::reportFor(QNetworkReply::HostNotFoundError, std::nullopt);
        QCOMPARE(network.name, std::optional<QString>(u"NetworkError"_qs));
        QCOMPARE(network.message, QStringLiteral("URLError(3)"));
        QCOMPARE(network.stack, std::optional<QString>(u"QNetworkReply::NetworkError 3"_qs));
    }

    void reportSendsOnlyWhatIsWorthReporting()
    {
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        Recorder recorder;
        QCoro::waitFor(reporter.configure(recorder.sender()));
        // The first three calls must leave no trace. The fourth is the one delivery counted below,
        // and its prefix shows which error it came from.
        QCoro::waitFor(reporter.report(CloudError::transport("cancelled", true)));
        QCoro::waitFor(reporter.report(QNetworkReply::OperationCanceledError));
        QCoro::waitFor(reporter.report(CloudError::unauthorized()));
        QCoro::waitFor(reporter.report(CloudError::decoding("bad date"), u"apps"_qs));
        QCOMPARE(recorder.delivered.size(), 1);
        QVERIFY(recorder.delivered.at(0).message.startsWith(u"Decoding: "));
    }

    // ---- queue, limits and repeats ----

    void reportsWaitForASenderAndTheEleventhIsLost()
    {
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        QList<ClientErrorReport> reports;
        for (int i = 1; i <= 11; ++i)
            reports << reportNamed(QString::number(i));
        // There is no sender yet, so the reports are held. Each send still completes, or waitFor
        // would block here.
        sendAll(reporter, reports);
        Recorder recorder;
        // configure delivers the held reports, oldest first, before it completes. Ten fit: the
        // newest is turned away and the earliest, which tend to lie closest to the cause, are
        // kept.
        QCoro::waitFor(reporter.configure(recorder.sender()));
        QCOMPARE(recorder.names(), QStringList({ "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }));
    }

    void onlyTwentyFiveReportsLeaveTheProcessAndRepeatsDoNotCount()
    {
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        Recorder recorder;
        QCoro::waitFor(reporter.configure(recorder.sender()));
        // Had repeats used up places, the 25 would have been spent at "13": twelve names twice
        // make 24, and one more fills the last. Ending at "25" shows that they are free.
        for (int i = 1; i <= 30; ++i) {
            QCoro::waitFor(reporter.send(reportNamed(QString::number(i))));
            QCoro::waitFor(reporter.send(reportNamed(QString::number(i)))); // a repeat, dropped
        }
        QCOMPARE(recorder.delivered.size(), ClientErrorReporter::maxSent);
        QCOMPARE(recorder.names().last(), QStringLiteral("25"));
        // The limit is a total for this reporter and not a rate, so even ten repeat windows later
        // nothing more goes out.
        clock.advance(ClientErrorReporter::repeatWindowMs * 10);
        QCoro::waitFor(reporter.send(reportNamed(u"later"_qs)));
        QCOMPARE(recorder.delivered.size(), ClientErrorReporter::maxSent);
    }

    void aRepeatWithinTenMinutesIsDropped()
    {
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        Recorder recorder;
        QCoro::waitFor(reporter.configure(recorder.sender()));
        QCoro::waitFor(reporter.send(reportNamed(u"RunnerError"_qs, u"Runner HTTP 503: down"_qs)));
        // One millisecond short of the window, so the same report is dropped. The two after it
        // differ in name or in message, and both go out, which makes 3 deliveries.
        clock.advance(ClientErrorReporter::repeatWindowMs - 1);
        QCoro::waitFor(reporter.send(reportNamed(u"RunnerError"_qs, u"Runner HTTP 503: down"_qs)));
        QCoro::waitFor(reporter.send(reportNamed(u"RunnerExit"_qs, u"Runner HTTP 503: down"_qs)));
        QCoro::waitFor(reporter.send(reportNamed(u"RunnerError"_qs, u"Runner HTTP 502: down"_qs)));
        QCOMPARE(recorder.delivered.size(), 3);
        // Exactly at the window the report is new again. Time runs from the delivery and not from
        // the dropped repeat, which would otherwise have pushed the end further back.
        clock.advance(1);
        QCoro::waitFor(reporter.send(reportNamed(u"RunnerError"_qs, u"Runner HTTP 503: down"_qs)));
        QCOMPARE(recorder.delivered.size(), 4);
    }

    void aFailedDeliveryIsLoggedByKindOnlyAndCounts()
    {
        // Keeps these categories out of the test output. Log::recentEntries still has the entry,
        // as read below. The rules apply to the whole process, so the test resets them at the end.
        QLoggingCategory::setFilterRules(u"ai.pelorin.*=false"_qs);
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        Recorder recorder;
        recorder.failure = CloudError::server(500, "secret server text");
        QCoro::waitFor(reporter.configure(recorder.sender()));
        QCoro::waitFor(reporter.send(reportNamed(u"A"_qs)));
        const auto last = Log::recentEntries(1).at(0);
        // The kind and the status are logged, but not the server's text, which could hold private
        // data.
        QCOMPARE(last.message, QStringLiteral("Client error report not delivered: CloudError.server(500)"));
        QCOMPARE(last.category, Log::Category::App);
        QCOMPARE(last.level, Log::Level::Debug);
        QCoro::waitFor(reporter.send(reportNamed(u"A"_qs))); // no retry, and a repeat all the same
        QCOMPARE(recorder.delivered.size(), 1);
        QLoggingCategory::setFilterRules(QString());
    }

    void withTheSwitchOffReportsAreCountedButNotSent()
    {
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        bool enabled = false;
        // The switch is read through a reference when reports are sent, so the test can turn it on
        // later without a new check.
        reporter.setEnabledCheck([&] { return enabled; });
        Recorder recorder;
        QCoro::waitFor(reporter.configure(recorder.sender()));
        // With the switch off these reports go nowhere, yet each takes one of the maxSent places.
        // That is why "after" isn't delivered either once the switch is on.
        for (int i = 0; i < ClientErrorReporter::maxSent; ++i)
            QCoro::waitFor(reporter.send(reportNamed(QString::number(i))));
        QVERIFY(recorder.delivered.isEmpty());
        enabled = true;
        QCoro::waitFor(reporter.send(reportNamed(u"after"_qs)));
        QVERIFY(recorder.delivered.isEmpty());
    }

    void aNewSenderReplacesTheOld()
    {
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        Recorder first, second;
        QCoro::waitFor(reporter.configure(first.sender()));
        QCoro::waitFor(reporter.send(reportNamed(u"A"_qs)));
        QCoro::waitFor(reporter.configure(second.sender()));
        QCoro::waitFor(reporter.send(reportNamed(u"B"_qs)));
        // The second sender gets only what is sent after it was set; "A" isn't delivered again.
        QCOMPARE(first.names(), QStringList { "A" });
        QCOMPARE(second.names(), QStringList { "B" });
    }

    void laterReportsGoOutWhileADeliveryIsAwaited()
    {
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        QStringList started;
        // Notes the start before it sleeps, so the list shows which deliveries have begun while
        // none has finished.
        QCoro::waitFor(reporter.configure([&](ClientErrorReport report) -> QCoro::Task<Delivery> {
            started << *report.name;
            co_await clock.sleep(std::chrono::seconds(5));
            co_return Delivery {};
        }));
        // The tasks are held and not waited for: waitFor would block here, since the clock moves
        // only further down. QCoro tasks start running when called, so both deliveries begin at
        // once, and "next" doesn't queue behind "slow".
        auto slow = reporter.send(reportNamed(u"slow"_qs));
        auto next = reporter.send(reportNamed(u"next"_qs));
        QCOMPARE(started, QStringList({ "slow", "next" }));
        // The 5,000 ms equal the senders' sleep of 5 seconds, so both wake and finish within this
        // one step.
        clock.advance(5000);
        QVERIFY(slow.isReady() && next.isReady());
    }
};

PELORIN_TEST(tst_ClientErrorReporter)
#include "tst_ClientErrorReporter.moc"
