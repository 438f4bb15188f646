#pragma once
// The workflow library: the workflow files of the runner's home folder ("workflows", one document
// per JSON file) and saving into them. A workflow is one untyped JSON object (id, name, version,
// steps, and members this client does not know, which it carries along unchanged). Main thread,
// except the static document operations, which run anywhere and change nothing but their result.
#include "LibraryRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/Gcc12Coroutines.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"
#include "WFFiles.h"
#include "WFLibraryListing.h"
#include "WFRunner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <expected>
#include <optional>

namespace Pelorin {

class WorkflowLibrary : public QObject
{
    Q_OBJECT

public:
    // The identity of a library file's content at one moment: SHA-256 of its bytes, 64 hex digits.
    struct FileStamp
    {
        QUrl url;
        QString hash;
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };

    // What the editor opened: the document's id and the stamp of the file that held it.
    struct SaveOrigin
    {
        std::optional<QString> id;
        std::optional<FileStamp> stamp;
        friend bool operator==(const SaveOrigin &, const SaveOrigin &) = default;
    };

    // Why a save wrote nothing: a conflict, or the file system's error.
    struct SaveError
    {
        enum class Kind { ChangedOnDisk, IdInUse, File };
        Kind kind = Kind::File;
        std::optional<JSONValue> current; // ChangedOnDisk: the document now in the file, when readable
        QString id; // IdInUse
        Outside name; // IdInUse
        ShownText fileError; // File

        static SaveError file(ShownText message)
        {
            return { Kind::File, std::nullopt, {}, {}, std::move(message) };
        }
        bool isConflict() const { return kind != Kind::File; }
        ShownText errorDescription() const;
    };

    struct SaveResult
    {
        QUrl url;
        std::optional<qint64> version; // what the runner recorded
        std::optional<ShownText> runnerNote; // only when the runner call failed
        std::optional<FileStamp> stamp; // of the bytes written
    };

    // How far the last load got; `Failed` carries the registry error's text.
    struct LoadState
    {
        enum class Kind { Idle, Loading, Loaded, Failed };
        Kind kind = Kind::Idle;
        ShownText message;
        friend bool operator==(const LoadState &, const LoadState &) = default;
    };

    explicit WorkflowLibrary(QObject *parent = nullptr);

    // Each setter notifies only when the value changes.
    QList<WorkflowItem> items() const { return m_items; }
    void setItems(const QList<WorkflowItem> &items);
    QList<WFProject> projects() const { return m_projects; }
    void setProjects(const QList<WFProject> &projects);
    QList<WFSchedule> schedules() const { return m_schedules; }
    void setSchedules(const QList<WFSchedule> &schedules);
    LoadState state() const { return m_state; }
    void setState(const LoadState &state);
    std::optional<ShownText> warning() const { return m_warning; }
    void setWarning(const std::optional<ShownText> &warning);

    // The library files, then the registry's workflows no file holds, with the runner's projects
    // and schedules; a failed list keeps the previous one, a failed registry sets the warning.
    // Loads may overlap: only the newest one applies its result, and a load that a save overtook
    // keeps the saved items. The folder is read on a pool thread; the result is applied here.
    QCoro::Task<> load(WFRunnerLink runner);
    QCoro::Task<> reloadProjects(WFRunnerLink runner);
    // Fails with the read's error, or unreadable for a reply without its list; the schedules
    // shown stay then.
    QCoro::Task<std::expected<void, RunnerError>> reloadSchedules(WFRunnerLink runner);

    // The distinct tags of all items, trimmed, sorted ignoring case.
    QList<Outside> allTags() const;
    std::optional<WorkflowItem> item(const QString &id) const;
    std::optional<WFProject> project(const std::optional<QString> &id) const;
    std::optional<WFSchedule> schedule(const QString &workflowId) const;

    // Writes the normalised document (without "requiresReview" anywhere) into its library file,
    // then records a version on the runner (not for a document without steps). With an origin and
    // not forced, a file changed since the origin's stamp, or an id that belongs to another
    // workflow, refuses the save before anything is written. A runner failure is not an error: the
    // result's note tells it. Saves take turns, across libraries, to choose and write their file:
    // where the newest listing holds no file for the id, the folder is listed again on a pool
    // thread (each file whose change time or size differs from the listing is read), then the
    // checks and the write run in one stretch, without suspension, and the chosen file enters the
    // listing before it is written.
    QCoro::Task<std::expected<SaveResult, SaveError>> save(JSONValue document, std::optional<QString> label,
        std::optional<SaveOrigin> origin, bool force, WFRunnerLink runner);

    // The stored document of a workflow: its item's document, else its library file, else the
    // latest version in the runner's history, else the document of its schedule. A failed history
    // request fails.
    QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> definition(
        WorkflowItem item, WFRunnerLink runner);
    QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> definition(
        QString workflowId, WFRunnerLink runner);

    // Moves the item's library file to the trash and drops the entries with its id; an item with
    // no file is left alone.
    std::expected<void, ShownText> trash(const WorkflowItem &item);
    // The stored document as a new workflow ("<name> (copy)", a new id, version 1), then a reload.
    QCoro::Task<std::expected<std::optional<JSONValue>, ShownText>> duplicate(
        WorkflowItem item, WFRunnerLink runner);
    // Replaces the document's tags (none: no "tags" member), then a reload.
    QCoro::Task<std::expected<void, ShownText>> setTags(
        QStringList tags, WorkflowItem item, WFRunnerLink runner);
    // Sets or removes the library-only "projectId", then a reload.
    QCoro::Task<std::expected<void, ShownText>> setProject(
        std::optional<QString> projectId, WorkflowItem item, WFRunnerLink runner);
    // One archive of the items' stored documents, "<safe name>_<safe id>.json" each; items without
    // one are left out, and a selection where none has one fails (an error of kind File).
    QCoro::Task<std::expected<QByteArray, SaveError>> exportZip(
        QList<WorkflowItem> items, WFRunnerLink runner);

    struct Imported
    {
        QList<JSONValue> docs;
        QStringList skipped; // file names, and "<archive> (no .json files)"
    };
    // The workflow documents of picked files: a ".zip" archive's JSON entries, any other file as
    // JSON (one workflow, or a bundle with "workflows"). Files over the limits are skipped unread.
    static Imported documents(const QStringList &paths, const WFFiles::ZipLimits &limits = {});

    // The library folder: "workflows" in the runner's home folder.
    static QString folder();
    // The workflows of the library folder's JSON files in file-name order (code points); files
    // that cannot be read, are not JSON objects or have no non-null "steps" are left out, and of
    // several files with one id the first by name wins.
    static QList<WorkflowItem> readFiles();
    // The same for a folder given by path; safe on any thread (a load runs it on a pool thread).
    static QList<WorkflowItem> readFolder(const QString &path);
    static std::optional<FileStamp> stamp(const QUrl &file);
    // The stamp of the library file that holds the workflow: the folder is read to find it.
    static std::optional<FileStamp> stamp(const QString &workflowId);
    // The same from the files the last load listed: only that file is read (the folder too when it
    // no longer holds the workflow); nothing for a workflow the load found in no file.
    std::optional<FileStamp> stampOf(const QString &workflowId) const;
    // Writes the document atomically into its library file and gives the file: the file that holds
    // its id already, else one named after the id that no other file uses (compared ignoring case).
    // A document the canonical form cannot hold (a non-finite number) is refused, touching no file.
    static std::expected<QUrl, ShownText> write(const JSONValue &document);

    // An object with a valid id (a new one when missing or invalid), a non-blank name, a version
    // of at least 1 and a "steps" member; a document that needs none of that comes back as it is.
    static JSONValue normalized(const JSONValue &document);
    // What the runner receives: without the local-only top-level members and without
    // "requiresReview" at any depth. Does not normalise.
    static JSONValue runnerPayload(const JSONValue &document);
    // Top-level members kept in the library file only: {"projectId"}.
    static const QSet<QString> &localOnlyKeys();

Q_SIGNALS:
    void itemsChanged();
    void projectsChanged();
    void schedulesChanged();
    void stateChanged();
    void warningChanged();

private:
    struct PreparedSave;
    using Listing = WFListing;
    using FolderRead = WFFolderRead;
    // The JSON of a file, when it can be read and parsed.
    static std::optional<JSONValue> readDocument(const QString &path);
    // write(), giving the stamp of the bytes written; with `index`, its listing stands for the
    // folder's, and it holds the chosen file before the file is written.
    static std::expected<FileStamp, ShownText> writeStamped(
        const JSONValue &document, WorkflowLibrary *index = nullptr);
    // Where the newest listing puts a workflow: in a file, in none, or unknown when no folder was
    // listed yet.
    struct IndexedFile
    {
        enum class Kind { Unknown, None, Listed };
        Kind kind = Kind::Unknown;
        QUrl url; // Listed
    };
    IndexedFile indexedFile(const QString &workflowId) const;
    std::expected<PreparedSave, SaveError> checkAndWrite(
        const JSONValue &document, const std::optional<SaveOrigin> &origin, bool force);
    static HttpRequest historyRequest(const QString &id);
    static JSONValue changed(const JSONValue &document, const QList<JSONValue::Member> &members);
    QCoro::Task<std::expected<void, ShownText>> rewrite(
        WorkflowItem item, QList<JSONValue::Member> members, WFRunnerLink runner);
    static HttpRequest versionRequest(const PreparedSave &saved, const std::optional<QString> &label);
    void applySaved(const QUrl &url, const JSONValue &document);

    static HttpRequest listRequest(UrlPath path);
    template<class List> using Reply = std::expected<List, RunnerError>;
    void applyLoad(FolderRead read, const Reply<LibraryDefinitions> &definitions,
        const Reply<LibraryProjects> &projects, const Reply<LibrarySchedules> &schedules, bool keepItems);
    void applySchedules(const QList<WFSchedule> &schedules);

    QList<WorkflowItem> m_items;
    QList<WFProject> m_projects;
    QList<WFSchedule> m_schedules;
    LoadState m_state;
    std::optional<ShownText> m_warning;
    quint64 m_loadSerial = 0; // the newest load
    quint64 m_itemsSerial = 0; // bumped by every change of items outside a load
    // The newest listing of the folder: a hint, the folder decides where it can no longer tell.
    std::optional<Listing> m_listing;
};

} // namespace Pelorin
