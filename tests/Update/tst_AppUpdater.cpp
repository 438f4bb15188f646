/*
 * Runs AppUpdater against a local fake feed and a clock the tests advance by hand, so the day
 * between two checks passes at once. Tests that need an updater build a Harness, set the feed and
 * the stored defaults, and only then call make(), because a new updater acts on them straight
 * away. Results come back through the checkFinished signal into the harness's list, which the
 * tests weigh against the server's request count. Replies still travel through the real event
 * loop, so after moving the clock a test has to wait for them.
 */
#include "FakeServer.h"
#include "ManualClock.h"
#include "Shared/AppInfo.h"
#include "TestRegistry.h"
#include "Update/AppUpdater.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>

using namespace Pelorin;
using Outcome = UpdateCheckResult::Outcome;

// The data table below keeps its columns by meta-type, so this type must be known there. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QUrl>)

namespace {

constexpr qint64 hourMs = 3'600'000;

// One updater over a fake feed, a manual clock and a settings file of its own.
struct Harness
{
    // Member order matters: defaults is built from dir and clock, so both come before it.
    // Destruction runs backwards, so the updater goes first, while the clock, defaults and server
    // it uses still exist.
    QTemporaryDir dir;
    Test::ManualClock clock;
    UserDefaults defaults { dir.filePath(QStringLiteral("defaults.json")), clock };
    Test::FakeServer server;
    QList<UpdateCheckResult> results;
    std::unique_ptr<AppUpdater> updater;

    Harness()
    {
        server.listen();
        // A version low enough that a check ends as UpToDate, unless a test sets another feed.
        feed(Test::FakeResponse::json(R"({"version": "0.0.1", "url": "https://pelorin.ai/r"})"));
    }

    void feed(Test::FakeResponse response) { server.route("GET", QStringLiteral("/feed.json"), response); }

    // Without a url the updater has no feed at all. The returned reference lasts until the next
    // make() or updater.reset(); results gathered so far stay in the list.
    AppUpdater &make(std::optional<QUrl> url, bool allowLoopbackHttp = true)
    {
        AppUpdater::Dependencies deps;
        deps.feed = std::move(url);
        deps.clock = &clock;
        deps.defaults = &defaults;
        deps.allowLoopbackHttp = allowLoopbackHttp;
        updater = std::make_unique<AppUpdater>(deps);
        // The updater is also the context object, so the connection ends with it. It is made after
        // construction, so it relies on the constructor not reporting a result itself.
        QObject::connect(updater.get(), &AppUpdater::checkFinished, updater.get(),
            [this](const UpdateCheckResult &result) { results.append(result); });
        return *updater;
    }
    AppUpdater &make() { return make(server.url(QStringLiteral("/feed.json"))); }
};

// Raises the minor number and zeroes the last one, so 1.4.2 gives 1.5.0, which is newer than the
// running version whatever that is.
QString nextVersion()
{
    const QVersionNumber current = QVersionNumber::fromString(AppInfo::version());
    return QVersionNumber(current.majorVersion(), current.minorVersion() + 1, 0).toString();
}

} // namespace

class tst_AppUpdater : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theFeedSettingCountsOnlyWhenItParses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QUrl>>("feed");
        QTest::newRow("empty") << "" << std::optional<QUrl>();
        QTest::newRow("blanks and tabs") << " \t " << std::optional<QUrl>();
        QTest::newRow("address") << "https://pelorin.ai/feed.json"
                                 << std::optional(QUrl(QStringLiteral("https://pelorin.ai/feed.json")));
        // The bracket opens an IPv6 host that is never closed, so QUrl finds the text invalid.
        QTest::newRow("not a URL") << "https://[bad" << std::optional<QUrl>();
    }
    void theFeedSettingCountsOnlyWhenItParses()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QUrl>, feed);
        QCOMPARE(AppUpdater::feedURLFrom(text), feed);
    }

    void withoutAFeedNothingEverHappens()
    {
        Harness h;
        auto &updater = h.make(std::nullopt);
        QVERIFY(!updater.isEnabled());
        // Both switches are turned on, yet must still read false below and leave no key in the
        // defaults.
        updater.setAutomaticallyChecks(true);
        updater.setAutomaticallyDownloads(true);
        updater.checkForUpdates();
        h.clock.advance(48 * hourMs);
        QTest::qWait(10); // no check runs meanwhile
        QVERIFY(!updater.canCheck());
        QVERIFY(!updater.automaticallyChecks());
        QVERIFY(!updater.automaticallyDownloads());
        QVERIFY(!updater.lastCheckDate());
        QVERIFY(h.results.isEmpty());
        QCOMPARE(h.server.requestCount(), 0);
        QCOMPARE(h.clock.pendingTimers(), 0);
        QVERIFY(!h.defaults.contains(automaticallyChecksForUpdates.name()));
        QVERIFY(!h.defaults.contains(automaticallyDownloadsUpdates.name()));
    }

    void aCheckReportsWhatTheFeedSays_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("feed"); // empty: the fake server's
        QTest::addColumn<bool>("allowLoopbackHttp");
        // The outcome travels as an int, so the enum needs no meta-type of its own.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("requests");

        const auto feed = [](const QString &version, const char *page) {
            return *JSONValue::object({ { "version", version }, { "url", page }, { "notes", "Faster runs" } })
                        .serialize();
        };
        const QByteArray newer = feed(nextVersion(), "https://pelorin.ai/releases/next");
        const QByteArray equal = feed(AppInfo::version(), "https://pelorin.ai/r");
        // The version is newer, so only the page's scheme can make this check fail.
        const QByteArray fileLink = feed(nextVersion(), "file:///etc/passwd");

        QTest::newRow("newer") << newer << 200 << "" << true << int(Outcome::Available) << 1;
        QTest::newRow("equal") << equal << 200 << "" << true << int(Outcome::UpToDate) << 1;
        QTest::newRow("garbage") << QByteArray("<html>") << 200 << "" << true << int(Outcome::Failed) << 1;
        QTest::newRow("not an object") << QByteArray("[]") << 200 << "" << true << int(Outcome::Failed) << 1;
        QTest::newRow("page not on the web") << fileLink << 200 << "" << true << int(Outcome::Failed) << 1;
        // The body alone would give Available; the status has to overrule it.
        QTest::newRow("server error") << newer << 500 << "" << true << int(Outcome::Failed) << 1;
        // Zero requests means the address is refused before anything is sent.
        QTest::newRow("plain http") << newer << 200 << "" << false << int(Outcome::Failed) << 0;
        QTest::newRow("plain http, not loopback")
            << newer << 200 << "http://pelorin.invalid/feed.json" << true << int(Outcome::Failed) << 0;
    }
    void aCheckReportsWhatTheFeedSays()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, feed);
        QFETCH(bool, allowLoopbackHttp);
        QFETCH(int, outcome);
        QFETCH(int, requests);

        Harness h;
        h.feed(Test::FakeResponse::json(body, status));
        // Otherwise an updater that has never checked would start by itself, adding a request and
        // a result that is not user initiated.
        h.defaults.set(automaticallyChecksForUpdates, false);
        auto &updater = h.make(
            feed.isEmpty() ? h.server.url(QStringLiteral("/feed.json")) : QUrl(feed), allowLoopbackHttp);
        QVERIFY(updater.canCheck());
        QSignalSpy canCheck(&updater, &AppUpdater::canCheckChanged);

        updater.checkForUpdates();
        QVERIFY(!updater.canCheck());
        QVERIFY(h.results.isEmpty()); // never inside the call
        updater.checkForUpdates(); // ignored while checking
        QTRY_COMPARE(h.results.size(), 1);
        QVERIFY(updater.canCheck());
        // One change to false at the start and one back to true at the end; the ignored second
        // call adds none.
        QCOMPARE(canCheck.count(), 2);
        QCOMPARE(h.server.requestCount(), requests);

        const UpdateCheckResult &result = h.results.first();
        QCOMPARE(int(result.outcome), outcome);
        QVERIFY(result.userInitiated);
        if (result.outcome == Outcome::Available) {
            QCOMPARE(result.version.wire(), nextVersion());
            QCOMPARE(result.page, QUrl(QStringLiteral("https://pelorin.ai/releases/next")));
            QCOMPARE(result.notes.wire(), QStringLiteral("Faster runs"));
            QCOMPARE(h.server.lastRequest().header("user-agent"), AppInfo::userAgent().toUtf8());
        }
        // Holds for the failed rows too: a failed check also counts as the last one. The clock was
        // not advanced, so the times match exactly.
        QCOMPARE(updater.lastCheckDate(), std::optional(h.clock.now()));
    }

    void automaticChecksRunOnceADayFromTheLastCheck()
    {
        Harness h;
        h.feed(Test::FakeResponse::json("not a feed"));
        // 23 of the 24 hours are already over, so the first check is due in one hour. The steps
        // below stop 1 ms short, see no request, then take the last millisecond.
        h.defaults.set(lastUpdateCheckDate, std::optional(h.clock.now().addMSecs(-23 * hourMs)));
        auto &updater = h.make();

        h.clock.advance(hourMs - 1);
        QTest::qWait(10); // no request comes meanwhile
        QCOMPARE(h.server.requestCount(), 0);
        h.clock.advance(1);
        QTRY_COMPARE(h.results.size(), 1);
        QVERIFY(!h.results.first().userInitiated);

        // A failing feed is asked again a day later, not at once.
        h.clock.advance(24 * hourMs - 1);
        QTest::qWait(10); // no request comes meanwhile
        QCOMPARE(h.server.requestCount(), 1);
        h.clock.advance(1);
        QTRY_COMPARE(h.results.size(), 2);

        // A check on demand starts the day afresh.
        h.clock.advance(12 * hourMs);
        updater.checkForUpdates();
        QTRY_COMPARE(h.results.size(), 3);
        // Had the old schedule survived, its check would have come after 12 more hours and made
        // the count 4 here.
        h.clock.advance(24 * hourMs - 1);
        QTest::qWait(10); // no request comes meanwhile
        QCOMPARE(h.server.requestCount(), 3);
        h.clock.advance(1);
        QTRY_COMPARE(h.results.size(), 4);

        updater.setAutomaticallyChecks(false);
        QCOMPARE(h.clock.pendingTimers(), 0);
        h.clock.advance(48 * hourMs);
        QTest::qWait(10); // no request comes meanwhile
        QCOMPARE(h.server.requestCount(), 4);
    }

    // With no stored date the first check needs neither a call nor a clock step, which also shows
    // that automatic checks are on by default.
    void neverCheckedChecksAtOnceAndTheSwitchesAreStored()
    {
        Harness h;
        auto &updater = h.make();
        QTRY_COMPARE(h.results.size(), 1);
        QCOMPARE(int(h.results.first().outcome), int(Outcome::UpToDate));

        QSignalSpy settings(&updater, &AppUpdater::settingsChanged);
        updater.setAutomaticallyDownloads(true);
        QVERIFY(updater.automaticallyDownloads());
        QCOMPARE(h.defaults.get(automaticallyDownloadsUpdates), true);
        QCOMPARE(settings.count(), 1);
        h.clock.advance(24 * hourMs); // still only the daily check, nothing downloaded
        QTRY_COMPARE(h.results.size(), 2);
        QCOMPARE(h.server.requestCount(), 2);
    }

    void destroyingTheUpdaterEndsARunningCheckQuietly()
    {
        Harness h;
        h.feed(Test::FakeResponse::neverAnswer());
        h.defaults.set(automaticallyChecksForUpdates, false);
        h.make().checkForUpdates();
        // Waits until the request has reached the server, so the updater is destroyed in the
        // middle of a check and not before it began.
        QTRY_COMPARE(h.server.requestCount(), 1);
        h.updater.reset();
        QTest::qWait(20); // no result comes meanwhile
        QVERIFY(h.results.isEmpty());
    }
};

// The moc file has to be included below because the Q_OBJECT class is defined in a source file,
// not a header.
PELORIN_TEST(tst_AppUpdater)
#include "tst_AppUpdater.moc"
