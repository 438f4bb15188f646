#pragma once
// The state of the About pane: the runner's version while the runner is ready, the last release
// check, the error-report switch and whether a diagnostics export runs. The pane owns one; while
// the pane is on screen it fetches the runner's version, again whenever the runner becomes ready or
// stops being ready (a newer fetch cancels the older one), and leaving the screen cancels the fetch.
//
// Main thread only. changed() fires after any published value changed. Destroying the model
// cancels its requests; nothing is applied afterwards.
#include "Panes/PaneValue.h"
#include "Settings/General/ReleaseCheck.h"
#include "Shared/JSONDecoder.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;

// The runner's version, in a text form: none when left out, or of no text form.
struct AboutVersion
{
    std::optional<Outside> version;

    static AboutVersion decode(JSONDecoder &d);
    friend bool operator==(const AboutVersion &, const AboutVersion &) = default;
};

class AboutModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds requestTimeout { 30 };

    explicit AboutModel(AppModel &model, QObject *parent = nullptr);

    AppModel &app() const { return m_model; }
    const std::optional<Outside> &runnerVersion() const { return m_runnerVersion; }
    // Why the last fetch of the version failed; kept while the runner is not ready only when the
    // runner ended the session (it says why the version went).
    const std::optional<ShownText> &versionError() const { return m_versionError; }
    bool versionErrorEndedSession() const { return m_versionErrorEndedSession; }
    void setOnScreen(bool onScreen);
    void reloadVersion();
    const std::optional<ReleaseCheck> &release() const { return m_release; }
    bool checkingRelease() const { return m_checkingRelease; }
    bool exporting() const { return m_exporting; }
    bool runnerReady() const { return m_ready; }
    // "Check Now" may start: the runner is ready and no check runs.
    bool canCheckRelease() const { return m_ready && !m_checkingRelease; }

    // `errorReportsEnabled`, on when never written. Setting it stores it and installs the error
    // reporter again at once over the current cloud client.
    bool reportErrors() const;
    void setReportErrors(bool on);
    PaneValue<bool> reportErrorsValue();
    // The updater's switches (they read false and ignore writes without an update feed).
    PaneValue<bool> automaticChecks() const;
    PaneValue<bool> automaticDownloads() const;

    // The failure text of a runner that has no release check (it answers 404).
    static QString unsupportedCheck()
    {
        return QStringLiteral("This runner doesn't support release checks yet. Update it and try again.");
    }
    // One release check; its result (or the failure's text) replaces release().
    QCoro::Task<> checkRelease();
    // Runs `work` (the diagnostics export) with exporting() set around it. Ignored while one runs.
    QCoro::Task<> exportDiagnostics(std::function<QCoro::Task<>()> work);

Q_SIGNALS:
    void changed();

private:
    void readinessMayHaveChanged();
    QCoro::Task<> loadVersion(CancellationToken cancel);
    QCoro::Task<> check(CancellationToken cancel);

    AppModel &m_model;
    bool m_ready = false;
    std::optional<Outside> m_runnerVersion;
    std::optional<ShownText> m_versionError;
    bool m_versionErrorEndedSession = false;
    bool m_onScreen = false;
    std::optional<ReleaseCheck> m_release;
    bool m_checkingRelease = false;
    bool m_exporting = false;
    TaskRunner m_version;
    TaskRunner m_check;
};

} // namespace Pelorin
