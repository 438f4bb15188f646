#pragma once
// Our own update checker: it reads one small feed and tells the shell whether a newer release
// exists. It never downloads or runs anything; the shell shows the result and may open the
// release page in the browser.
//
// The feed is fixed when the project is configured (PELORIN_UPDATE_FEED). Without one, updates
// are off for the life of the process: canCheck() stays false, both switches read false and
// ignore writes, and checkForUpdates() does nothing.
//
// With a feed, a check is a GET over https of one JSON object:
//   {"version": "1.4.0", "url": "https://pelorin.ai/releases/1.4.0", "notes": "What changed"}
// "version" is compared, as dotted numbers, with AppInfo::version(); "url" must be http or https;
// "notes" is optional text. Anything else (not JSON, another status, a redirect, a plain http
// feed) ends the check as Failed without retrying sooner.
//
// canCheck() is false while a check runs. Automatic checks (on by default) run once a day on the
// injected clock, counted from the last check, whatever its outcome; the switches and the date of
// the last check live in the settings store. "Download and install automatically" is kept for the
// About pane's toggle but has no effect.
//
// Main thread only. One instance, created by the application model; destroying it cancels a
// running check and its schedule, and nothing is emitted afterwards.
#include "Shared/Clock.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Shared/UserDefaults.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <optional>

namespace Pelorin {

inline const Setting<bool> automaticallyChecksForUpdates { "automaticallyChecksForUpdates", true };
inline const Setting<bool> automaticallyDownloadsUpdates { "automaticallyDownloadsUpdates", false };
inline const Setting<std::optional<QDateTime>> lastUpdateCheckDate { "lastUpdateCheckDate" };

// What one check found, for the shell's dialog. An automatic check that finds nothing new or
// fails is usually not shown; a user-initiated one always is.
struct UpdateCheckResult
{
    enum class Outcome { UpToDate, Available, Failed };
    Outcome outcome = Outcome::Failed;
    bool userInitiated = false;
    Outside version; // the feed's; empty when Failed
    QUrl page; // the release page (http or https); empty when Failed
    Outside notes;
};

class AppUpdater : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::hours checkInterval { 24 };

    struct Dependencies
    {
        std::optional<QUrl> feed; // nothing: updates off
        Clock *clock = &Clock::system();
        UserDefaults *defaults = nullptr; // nothing: UserDefaults::standard()
        bool allowLoopbackHttp = false; // tests only: a plain http feed on 127.0.0.1
    };

    // The configured feed (feedURL()), the system clock and the standard store.
    AppUpdater();
    explicit AppUpdater(Dependencies dependencies, QObject *parent = nullptr);
    ~AppUpdater() override;

    // PELORIN_UPDATE_FEED as feedURLFrom() reads it.
    static std::optional<QUrl> feedURL();
    // Nothing when the text is empty or only blanks and tabs, or does not parse as a URL (the text
    // as given, untrimmed).
    static std::optional<QUrl> feedURLFrom(const QString &text);

    bool isEnabled() const { return m_feed.has_value(); }
    bool canCheck() const { return m_canCheck; }

    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);
    bool automaticallyDownloads() const;
    void setAutomaticallyDownloads(bool on);
    std::optional<QDateTime> lastCheckDate() const;

    // A check the user asked for. Ignored while canCheck() is false. The result always comes on
    // a later turn of the event loop, through checkFinished().
    void checkForUpdates();

Q_SIGNALS:
    void canCheckChanged();
    // Either switch or the date of the last check changed.
    void settingsChanged();
    void checkFinished(const Pelorin::UpdateCheckResult &result);

private:
    void startCheck(bool userInitiated);
    QCoro::Task<> check(bool userInitiated, CancellationToken cancel);
    void finish(bool userInitiated, const std::optional<UpdateCheckResult> &found);
    void schedule();
    QCoro::Task<> waitForNextCheck(CancellationToken cancel);
    void setCanCheck(bool value);
    bool isAllowed(const QUrl &feed) const;

    std::optional<QUrl> m_feed;
    Clock &m_clock;
    UserDefaults &m_defaults;
    bool m_allowLoopbackHttp = false;
    bool m_canCheck = false;
    TaskRunner m_check;
    TaskRunner m_schedule;
};

} // namespace Pelorin
