#pragma once
// The Logs pane's log-files mode: the runner's log files and current log, the last lines of that
// log (refreshed by hand, on a change of the line count, or every 3 s while following), and the
// runner's log level. The mode itself is a user default. Main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/UserDefaults.h"

#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;

// The runner's answers of the logs pane.
struct LogsTail
{
    Outside content;
    PELORIN_JSON_READ_RECORD(LogsTail)
    static constexpr FieldTable fields { field("content", &LogsTail::content) };
};

// The log files are the reply's list: an array that must be there, whose names of another type
// read as their text.
struct LogsNames
{
    bool decode(JSONDecoder &decoder, QList<Outside> &out) const { return decoder.readValue(out); }
};

struct LogsFiles
{
    QList<Outside> files;
    std::optional<Outside> currentLog;
    PELORIN_JSON_READ_RECORD(LogsFiles)
    static constexpr FieldTable fields {
        field("files", &LogsFiles::files, LogsNames {}),
        field("currentLog", &LogsFiles::currentLog),
    };
};

struct LogsLogging
{
    std::optional<Outside> level;
    PELORIN_JSON_READ_RECORD(LogsLogging)
    static constexpr FieldTable fields { field("level", &LogsLogging::level) };
};

// The configuration is one object; a runner may leave its logging section out.
struct LogsConfig
{
    std::optional<LogsLogging> logging;
    PELORIN_JSON_READ_RECORD(LogsConfig)
    static constexpr FieldTable fields { field("logging", &LogsConfig::logging) };
};

class LogsModel : public QObject
{
    Q_OBJECT
public:
    static inline const Setting<QString> modeSetting { "logsPaneMode", QStringLiteral("live") };
    static constexpr std::chrono::seconds followInterval { 3 };
    // What the tail view holds of the log: its last lines, each cut at lineLimit characters, up to
    // tailLimit characters in all. A megabyte line laid out in the view held the window.
    static constexpr qsizetype lineLimit = 4000;
    static constexpr qsizetype tailLines = 1000;
    static constexpr qsizetype tailLimit = 400'000;

    explicit LogsModel(AppModel &app, QObject *parent = nullptr);
    ~LogsModel() override;

    PaneState &state() const { return *m_state; }
    const QString &level() const { return m_level; }
    void setLevel(const QString &level);
    const QString &savedLevel() const { return m_savedLevel; }
    bool levelAvailable() const { return m_levelAvailable; }
    // Whether a level was read: while not (its request failed), no level row shows.
    bool levelKnown() const { return m_levelKnown; }
    const QList<Outside> &files() const { return m_files; }
    // Whether the files were read: a list never read is no "0 files".
    bool filesRead() const { return m_filesRead; }
    // The names newest-looking first: descending plain text order.
    QList<Outside> sortedFiles() const;
    const std::optional<Outside> &currentLog() const { return m_currentLog; }
    // The folder of the current log, as the runner names it.
    std::optional<QString> logDir() const;
    // The current log's file name, for its heading.
    std::optional<Outside> currentLogName() const;
    // The last lines of the current log, as read (for Copy); empty too while none were ever read
    // (tailRead()).
    const Outside &tail() const { return m_tail; }
    // The end of it that the view shows, made when it is read (shownTail()).
    const QString &shownTail() const { return m_shownTail; }
    // Whether a tail was read: a log never read is not an empty log.
    bool tailRead() const { return m_tailRead; }
    int lines() const { return m_lines; }
    // A new count refreshes the tail.
    void setLines(int lines);
    bool follow() const { return m_follow; }
    // On: the tail refreshes 3 s after this and 3 s after each refresh, until switched off.
    void setFollow(bool follow);

    // "3 files", "1 file".
    static QString filesTitle(qsizetype count);
    // "Copied 2 lines": the tail's non-empty lines.
    static ShownText copiedNotice(const QString &tail);
    // The end of `tail` a view shows: its last tailLines lines, each cut at lineLimit and ending in
    // "…" when cut, and no more of them than tailLimit characters hold.
    static QString shownTail(QStringView tail);
    // Where a listed file is on this computer; none (and the error banner says why) when the
    // runner's folder is unknown, the name is not one plain file name or nothing is there.
    std::optional<QString> revealPath(const QString &name);

    // A load that reads some of the level, the files and the tail keeps what it had of the others
    // and names them in the banner; it fails when it reads none.
    QCoro::Task<> load(CancellationToken cancel = {});
    // A failed refresh keeps the tail and says so in the banner, which its next success or the
    // next load takes down.
    QCoro::Task<> refreshTail();
    void saveLevel();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> levelOperation(RunnerClient client, CancellationToken cancel, QString level);
    HttpRequest tailRequest(CancellationToken cancel) const;
    void setTail(const Outside &tail);
    void clearTailError();

    AppModel &m_app;
    PaneState *m_state;
    QString m_level = QStringLiteral("info");
    QString m_savedLevel = QStringLiteral("info");
    bool m_levelAvailable = true;
    bool m_levelKnown = false;
    QList<Outside> m_files;
    std::optional<Outside> m_currentLog;
    bool m_filesRead = false;
    Outside m_tail;
    QString m_shownTail;
    bool m_tailRead = false;
    std::optional<ShownText> m_tailError; // the banner a failed tail refresh set
    int m_lines = 200;
    bool m_follow = false;
    CancellationSource m_following;
};

} // namespace Pelorin
