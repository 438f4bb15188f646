#pragma once
// The state behind a runner-backed settings pane: where its data stands (phase), the texts of its
// error and notice banners, and the ids of the actions in flight (busy). load() fetches the pane's
// data and moves the phase; run() performs one user action and reports its outcome. Both build the
// runner client when they call the operation, hand every runner failure to the account (a 401
// signs out) and then to error reporting, and turn a failure into the one line users read.
//
// A pane's view owns its state (through the pane's model) for as long as it is shown; destroying
// the state cancels the requests of its actions and its notice timer. Observers hear of a change
// only when the value differs.
//
// What the pane edits is tracked here (track()): the fields as Save would send them, beside what
// they showed when last read or saved. The pane is edited while Save would send something other
// than that; Save stays off while a tracked part of its settings could not be read. The gate
// (RunnerPane) holds the pane's edit with the edit guard from that, so every pane joins it.
// Main thread only.
#include "Panes/PaneSettings.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/KeptFor.h"
#include "Shared/LoadState.h"
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <variant>

namespace Pelorin {

class AppModel;
class Clock;

// Why a pane's operation failed: a runner call's error, or another failure with its user text (a
// reply of the wrong shape, a file that could not be written).
class PaneError
{
public:
    PaneError(RunnerError error)
        : m_value(std::move(error))
    { }
    static PaneError other(ShownText description) { return PaneError(std::move(description)); }

    const RunnerError *runnerError() const { return std::get_if<RunnerError>(&m_value); }
    ShownText description() const; // the runner error's text, or the other failure's

private:
    explicit PaneError(ShownText description)
        : m_value(std::move(description))
    { }
    std::variant<RunnerError, ShownText> m_value;
};

// What a load read when a part of the pane's data (its own request) failed while the rest loaded:
// each such part as users name it ("workflow usage") with its failure. The load then ends loaded
// and its error banner names the parts, so a failed part never reads as "nothing there".
struct PaneUnread
{
    QString part;
    PaneError error;
};
struct PaneLoaded
{
    QList<PaneUnread> unread;
    void failed(QString part, PaneError error) { unread.append({ std::move(part), std::move(error) }); }
};

using PaneResult = std::expected<PaneLoaded, PaneError>;

class PaneState : public QObject
{
    Q_OBJECT
public:
    // The pane's requests, given the client of the moment and the token that cancels them. Return
    // the task of a member or free coroutine (a capturing coroutine lambda loses its captures).
    using Operation = std::function<QCoro::Task<PaneResult>(RunnerClient client, CancellationToken cancel)>;

    static constexpr std::chrono::seconds noticeDuration { 4 };

    explicit PaneState(AppModel &model, QObject *parent = nullptr);
    ~PaneState() override;

    // The application's clock, which times the notice and the banners' fades.
    Clock &clock() const;

    const LoadState &phase() const { return m_phase; }
    // Whose content the loaded phase shows.
    const KeptFor &loadedFor() const { return m_loadedFor; }
    const std::optional<ShownText> &error() const { return m_error; }
    // The banner's dismiss button clears it.
    void setError(std::optional<ShownText> error);
    const std::optional<ShownText> &notice() const { return m_notice; }
    const QSet<QString> &busy() const { return m_busy; }
    bool isBusy(const QString &id) const { return m_busy.contains(id); }

    // Loads the pane's data. A loaded pane keeps its content while it reloads for the same runner
    // account; a failed reload then sets the error banner instead of the phase. Content loaded for
    // another account never shows: the pane loads afresh, and its failure fails the phase. A load
    // ended by the cancellation of `cancel` goes back to idle from loading and shows nothing.
    // A load that read some parts and not others (PaneLoaded::unread) ends loaded with the banner
    // naming the unread ones; a load that read everything takes down a banner an earlier load set
    // (never an action's).
    QCoro::Task<> load(Operation operation, CancellationToken cancel = {});
    // Whether the error banner speaks of a load, whose Retry loads again, rather than of an action.
    bool errorIsFromLoad() const { return m_error && m_errorFromLoad; }
    // The banner's Retry: asks whoever runs the pane's load (its gate) to run it again.
    void retry() { Q_EMIT retryRequested(); }
    // Runs one action under `id` in busy; true when it completed. `success` is flashed then.
    QCoro::Task<bool> run(QString id, std::optional<ShownText> success, Operation operation);
    // run() as a task of this state: it ends, and its requests are cancelled, with the state.
    void start(QString id, std::optional<ShownText> success, Operation operation);
    // Shows `text` as the notice for noticeDuration; a later flash replaces it and starts again.
    void flash(const ShownText &text);

    // The action that is the pane's Save: its success makes what was saved the pane's read.
    static inline const QString saveAction = QStringLiteral("save");
    // The pane's fields as Save sends them (an object of its members, as the fields hold them now).
    using Fields = std::function<JSONValue()>;
    // A part of the pane's settings: `settings` (owned by the pane's model, which read() the
    // runner's object into it) shown by `fields`. Without settings the fields alone are tracked:
    // edited while they differ from what they were when last loaded or saved.
    void track(Fields fields, PaneSettings *settings = nullptr);
    // An edit Save sends beside the settings, told by the pane (a secret typed or cleared).
    void trackEdited(std::function<bool()> edited);
    bool tracks() const { return !m_tracked.isEmpty(); }
    // Whether Save would send something other than what was read; nothing when nothing is tracked.
    std::optional<bool> isEdited() const;
    // Called by a Save's operation that put the runner's answer into the fields (the record it
    // answered, or read again): once the save succeeds, what the fields show then is the pane's
    // read, in place of what was sent, so nothing is left to discard.
    void answered() { m_answered = true; }
    // False while a tracked part of the settings is unread (its read failed or answered nothing of
    // the pane's): Save stays off, so no default is saved over the runner's values.
    bool canSave() const;

    // The user text of a failure.
    static ShownText message(const PaneError &error);
    // The banner of a load that read all but `unread`: "Couldn't load: <parts>." over their
    // reasons; nothing when every part was read (or its failure was a cancellation).
    static std::optional<ShownText> unreadText(const QList<PaneUnread> &unread);

Q_SIGNALS:
    void phaseChanged();
    void errorChanged();
    void noticeChanged();
    void busyChanged();
    void retryRequested();
    // A load ended with the pane's content, or its Save succeeded: the fields hold what the runner
    // holds now.
    void settled();
    void canSaveChanged();

private:
    RunnerClient client() const;
    void report(const PaneError &error);
    void setPhase(LoadState phase);
    void setLoadError(std::optional<ShownText> error);
    void setNotice(std::optional<ShownText> notice);
    void setBusy(const QString &id, bool busy);
    QCoro::Task<> clearNoticeLater(CancellationToken cancel);

    struct Tracked
    {
        Fields fields;
        PaneSettings *settings = nullptr;
        JSONValue shown; // without settings: the fields when last loaded or saved
        std::function<bool()> edited; // in place of the fields
    };
    void settle(const QList<JSONValue> *saved);
    void updateCanSave();

    AppModel &m_model;
    QList<Tracked> m_tracked;
    bool m_canSave = true;
    bool m_answered = false; // the Save running put the runner's answer into the fields
    LoadState m_phase;
    KeptFor m_loadedFor; // whose content the loaded phase shows
    std::optional<ShownText> m_error;
    bool m_errorFromLoad = false;
    std::optional<ShownText> m_notice;
    QSet<QString> m_busy;
    CancellationSource m_noticeTask; // replaced by every flash
    CancellationSource m_lifetime; // the actions' requests
};

} // namespace Pelorin
