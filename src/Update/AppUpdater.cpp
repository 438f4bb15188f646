/*
 * Fetches the update feed, compares its version with the running one and reports the outcome, on
 * request or when a day has passed. Both ways go through startCheck(), which takes m_canCheck as a
 * lock and queues check(); that awaits the feed and hands the result to finish(). finish() stores
 * the date, releases the lock, starts the next wait and then emits the result. The wait is worked
 * out from the stored date, so the daily rhythm carries over a restart. A cancelled check stops
 * before finish() and reports nothing.
 */
#include "AppUpdater.h"

#include "BuildInfo.h"
#include "Shared/AppInfo.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/JSONValue.h"
#include "Shared/Log.h"
#include "Shared/Network.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QVersionNumber>
#include <algorithm>

namespace Pelorin {

namespace {

// A feed is a few hundred bytes; anything this large is not one.
constexpr qint64 maxFeedBytes = 1 << 20;
// Qt counts this from the last progress, not from the start, so a slow feed that keeps sending
// bytes is not cut off.
constexpr int transferTimeoutMs = 30'000;

// Qt asks that a reply not be deleted inside a slot of its own signals; deleteLater() leaves that
// to the event loop.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// The version, page and notes of a feed, compared with our own version; nothing when the body is
// not a feed.
std::optional<UpdateCheckResult> readFeed(const QByteArray &body)
{
    const auto document = JSONValue::parse(body);
    if (!document || !document->isObject())
        return std::nullopt;
    const JSONValue feed = *document;
    if (!feed["version"].isString() || !feed["url"].isString())
        return std::nullopt;
    const QString version = *feed["version"].string();
    // Reads the leading dotted numbers: "1.4.0-beta" gives 1.4.0, while "beta" gives a null
    // version and is refused below.
    const QVersionNumber offered = QVersionNumber::fromString(version);
    const QUrl page(*feed["url"].string(), QUrl::StrictMode);
    const QString scheme = page.scheme();
    if (offered.isNull() || !page.isValid() || page.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;

    UpdateCheckResult result;
    result.version = Outside(version);
    result.page = page;
    result.notes = Outside(feed["notes"].isString() ? *feed["notes"].string() : QString());
    // Compared number by number, not as text: 1.10.0 is newer than 1.9.3. An equal or older offer
    // counts as up to date.
    result.outcome = offered > QVersionNumber::fromString(AppInfo::version())
        ? UpdateCheckResult::Outcome::Available
        : UpdateCheckResult::Outcome::UpToDate;
    return result;
}

// Nothing when the feed cannot be fetched or read (logged), or when `cancel` ended the request.
QCoro::Task<std::optional<UpdateCheckResult>> fetchFeed(QUrl feed, CancellationToken cancel)
{
    QNetworkRequest request(feed);
    request.setHeader(QNetworkRequest::UserAgentHeader, AppInfo::userAgent());
    request.setTransferTimeout(transferTimeoutMs);
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(sharedNetwork().get(request));
    QNetworkReply *raw = reply.get();
    // Watches the size while the body arrives, so an oversized one is aborted instead of being
    // collected whole. With the reply as context, the connection ends with it.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64) {
        if (received > maxFeedBytes)
            raw->abort();
    });
    co_await awaitReply(raw, cancel);
    // Tested before the error, because an aborted reply carries an error too and a cancelled check
    // would be logged as a failure.
    if (wasCancelled(raw, cancel))
        co_return std::nullopt;
    if (raw->error() != QNetworkReply::NoError) {
        Log::app().error(u"Update check failed: " % Log::describe(raw->error()));
        co_return std::nullopt;
    }
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        Log::app().error(u"Update check failed: HTTP " % QString::number(status));
        co_return std::nullopt;
    }
    auto result = readFeed(raw->readAll());
    if (!result)
        Log::app().error(QStringLiteral("Update check failed: the feed is not an update feed"));
    co_return result;
}

} // namespace

AppUpdater::AppUpdater()
    : AppUpdater(Dependencies { .feed = feedURL() })
{ }

AppUpdater::AppUpdater(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_feed(std::move(dependencies.feed))
    , m_clock(*dependencies.clock)
    , m_defaults(dependencies.defaults ? *dependencies.defaults : UserDefaults::standard())
    , m_allowLoopbackHttp(dependencies.allowLoopbackHttp)
{
    // Leaves m_canCheck false and starts no schedule, which is what keeps updates off without a
    // feed.
    if (!m_feed)
        return;
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString &key) {
        // Only the switch restarts the wait here; for a new date finish() does so itself.
        if (key == automaticallyChecksForUpdates.name())
            schedule();
        if (key == automaticallyChecksForUpdates.name() || key == automaticallyDownloadsUpdates.name()
            || key == lastUpdateCheckDate.name())
            Q_EMIT settingsChanged();
    });
    setCanCheck(true);
    schedule();
}

AppUpdater::~AppUpdater()
{
    m_schedule.cancel();
    m_check.cancel();
}

std::optional<QUrl> AppUpdater::feedURL()
{
    return feedURLFrom(QString::fromUtf8(BuildInfo::updateFeed));
}

std::optional<QUrl> AppUpdater::feedURLFrom(const QString &text)
{
    // all_of() is true for an empty range, so an empty text counts as blank.
    const bool blank
        = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
    if (blank)
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

bool AppUpdater::automaticallyChecks() const
{
    return m_feed && m_defaults.get(automaticallyChecksForUpdates);
}

void AppUpdater::setAutomaticallyChecks(bool on)
{
    if (m_feed)
        m_defaults.set(automaticallyChecksForUpdates, on);
}

bool AppUpdater::automaticallyDownloads() const
{
    return m_feed && m_defaults.get(automaticallyDownloadsUpdates);
}

void AppUpdater::setAutomaticallyDownloads(bool on)
{
    // Kept for the toggle only: nothing is ever downloaded.
    if (m_feed)
        m_defaults.set(automaticallyDownloadsUpdates, on);
}

std::optional<QDateTime> AppUpdater::lastCheckDate() const
{
    return m_feed ? m_defaults.get(lastUpdateCheckDate) : std::nullopt;
}

void AppUpdater::checkForUpdates()
{
    startCheck(true);
}

void AppUpdater::startCheck(bool userInitiated)
{
    // The lock is held from here until finish(), so a second request, by the user or the schedule,
    // is dropped rather than queued.
    if (!m_canCheck)
        return;
    setCanCheck(false);
    // A user's check replaces the pending automatic one; finish() starts a new wait from the new
    // date.
    m_schedule.cancel();
    // Started on the next turn, so even a feed refused at once answers after the caller returns.
    QMetaObject::invokeMethod(
        this,
        [this, userInitiated] {
            m_check.start(
                [this, userInitiated](CancellationToken cancel) { return check(userInitiated, cancel); });
        },
        Qt::QueuedConnection);
}

bool AppUpdater::isAllowed(const QUrl &feed) const
{
    if (feed.scheme() == QLatin1String("https"))
        return true;
    return m_allowLoopbackHttp && feed.scheme() == QLatin1String("http")
        && QHostAddress(feed.host()).isLoopback();
}

QCoro::Task<> AppUpdater::check(bool userInitiated, CancellationToken cancel)
{
    QPointer self(this);
    std::optional<UpdateCheckResult> found;
    if (isAllowed(*m_feed)) {
        found = co_await fetchFeed(*m_feed, cancel);
        // The updater may be destroyed during the fetch, so self comes first and no member is
        // touched after it fails.
        if (!self || cancel.isCancelled())
            co_return;
    } else {
        Log::app().error(QStringLiteral("Update check refused: the feed is not served over https"));
    }
    // A refused feed arrives here with found still empty, just like a failed fetch, and is
    // reported as Failed.
    finish(userInitiated, found);
}

void AppUpdater::finish(bool userInitiated, const std::optional<UpdateCheckResult> &found)
{
    UpdateCheckResult result = found.value_or(UpdateCheckResult {});
    result.userInitiated = userInitiated;
    // Failures count too, so a broken feed is asked once a day, not in a loop.
    m_defaults.set(lastUpdateCheckDate, std::optional(m_clock.now()));
    setCanCheck(true);
    schedule();
    // Emitted last, so a receiver finds canCheck() true again and may start another check.
    Q_EMIT checkFinished(result);
}

void AppUpdater::schedule()
{
    if (!automaticallyChecks()) {
        // Ends the wait only; a check already running goes on and still reports.
        m_schedule.cancel();
        return;
    }
    m_schedule.start([this](CancellationToken cancel) { return waitForNextCheck(cancel); });
}

QCoro::Task<> AppUpdater::waitForNextCheck(CancellationToken cancel)
{
    using namespace std::chrono;
    QPointer self(this);
    // Stays 0 when no check was ever recorded, so the first one starts without waiting.
    milliseconds delay { 0 };
    if (const auto last = lastCheckDate()) {
        // A last check 5 hours ago leaves 19 hours; one 30 hours ago gives minus 6, which the
        // clamp turns into 0.
        const qint64 untilDue = m_clock.now().msecsTo(last->addMSecs(milliseconds(checkInterval).count()));
        // A last check "in the future" (the clock went back) waits one interval at most.
        delay = std::clamp(milliseconds(untilDue), milliseconds(0), milliseconds(checkInterval));
    }
    if (delay > milliseconds(0)) {
        const bool elapsed = co_await m_clock.sleep(delay, cancel);
        if (!self || !elapsed)
            co_return;
    }
    startCheck(false);
}

void AppUpdater::setCanCheck(bool value)
{
    if (assignIfChanged(m_canCheck, value))
        Q_EMIT canCheckChanged();
}

} // namespace Pelorin

#include "moc_AppUpdater.cpp"
