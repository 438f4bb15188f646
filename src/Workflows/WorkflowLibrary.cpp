#include "WorkflowLibrary.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEndpoint.h"
#include "Runner/RunnerSupervisor.h"
#include "WFFiles.h"
#include "WorkflowJSON.h"
#include "WorkflowText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <algorithm>

namespace Pelorin {

namespace {

std::optional<JSONValue> readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return JSONValue::parse(file.readAll());
}

QString fileNameKey(const QString &name)
{
    return name.toLower();
}

} // namespace

struct WorkflowLibrary::PreparedSave
{
    QUrl url;
    JSONValue document;
    QString id;
};

WorkflowLibrary::WorkflowLibrary(QObject *parent)
    : QObject(parent)
{ }

void WorkflowLibrary::setItems(const QList<WorkflowItem> &items)
{
    if (items == m_items)
        return;
    m_items = items;
    Q_EMIT itemsChanged();
}

QString WorkflowLibrary::SaveError::errorDescription() const
{
    switch (kind) {
    case Kind::ChangedOnDisk:
        return QStringLiteral("This workflow changed on disk since you opened it.");
    case Kind::IdInUse:
        return QStringLiteral("The id \u201c%1\u201d already belongs to \u201c%2\u201d.").arg(id, name);
    case Kind::File:
        break;
    }
    return fileError;
}

QString WorkflowLibrary::folder()
{
    return QDir(RunnerEndpoint::pelorinHome()).filePath(QStringLiteral("workflows"));
}

QList<WorkflowItem> WorkflowLibrary::readFiles()
{
    const QString path = folder();
    QDir().mkpath(path);
    QDir dir(path);
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(),
                    [](const QString &name) { return !name.endsWith(u".json", Qt::CaseInsensitive); }),
        names.end());
    std::sort(
        names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QList<WorkflowItem> items;
    QSet<QString> seen;
    for (const QString &name : std::as_const(names)) {
        const QString file = dir.filePath(name);
        const std::optional<JSONValue> json = readDocument(file);
        if (!json || !json->isObject() || (*json)["steps"].isNull())
            continue;
        WorkflowItem item = WorkflowItem::fromFile(QUrl::fromLocalFile(file), *json);
        if (seen.contains(item.id))
            continue;
        seen.insert(item.id);
        items.append(std::move(item));
    }
    return items;
}

std::optional<WorkflowLibrary::FileStamp> WorkflowLibrary::stamp(const QUrl &url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return FileStamp { url, QString::fromLatin1(hash.result().toHex()) };
}

std::optional<WorkflowLibrary::FileStamp> WorkflowLibrary::stamp(const QString &workflowId)
{
    for (const WorkflowItem &item : readFiles()) {
        if (item.id == workflowId)
            return item.fileURL ? stamp(*item.fileURL) : std::nullopt;
    }
    return std::nullopt;
}

std::expected<QUrl, QString> WorkflowLibrary::write(const JSONValue &document)
{
    const QString text = wfPrettyText(document);
    if (text.isEmpty())
        return std::unexpected(QStringLiteral("The workflow holds a number that cannot be saved."));
    const QString path = folder();
    if (!QDir().mkpath(path))
        return std::unexpected(QStringLiteral("The folder %1 could not be created.").arg(path));
    const QString id = document["id"].string().value_or(wfNewID(QStringLiteral("wf")));

    const QList<WorkflowItem> items = readFiles();
    QString target;
    for (const WorkflowItem &item : items) {
        if (item.id == id) {
            if (item.fileURL)
                target = item.fileURL->toLocalFile();
            break;
        }
    }
    if (target.isEmpty()) {
        // A new workflow: a name no file of the folder has, ignoring case, so that no other
        // workflow's file (nor a file the library skips) is ever replaced.
        const QDir dir(path);
        QSet<QString> taken;
        for (const QString &name :
            dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            taken.insert(fileNameKey(name));
        for (const WorkflowItem &item : items) {
            if (item.fileURL)
                taken.insert(fileNameKey(QFileInfo(item.fileURL->toLocalFile()).fileName()));
        }
        QString name = WFFiles::libraryFileName(id, false) + u".json";
        if (taken.contains(fileNameKey(name))) {
            const QString stem = WFFiles::libraryFileName(id, true);
            name = stem + u".json";
            for (int n = 2; taken.contains(fileNameKey(name)); ++n)
                name = stem + u'_' + QString::number(n) + u".json";
        }
        target = dir.filePath(name);
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(file.errorString());
    return QUrl::fromLocalFile(target);
}

std::expected<WorkflowLibrary::PreparedSave, WorkflowLibrary::SaveError> WorkflowLibrary::checkAndWrite(
    const JSONValue &document, const std::optional<SaveOrigin> &origin, bool force) const
{
    static const QSet<QString> review { QStringLiteral("requiresReview") };
    const JSONValue fileDocument = wfRemovingKeys(normalized(document), review);
    const QString id = fileDocument["id"].string().value_or(QString());
    if (origin && !force) {
        const std::optional<FileStamp> current = stamp(id);
        if (origin->id && *origin->id == id) {
            const std::optional<QString> now = current ? std::optional(current->hash) : std::nullopt;
            const std::optional<QString> then
                = origin->stamp ? std::optional(origin->stamp->hash) : std::nullopt;
            if (now != then) {
                SaveError error { SaveError::Kind::ChangedOnDisk };
                if (current)
                    error.current = readDocument(current->url.toLocalFile());
                return std::unexpected(error);
            }
        } else {
            const auto entry = std::find_if(
                m_items.cbegin(), m_items.cend(), [&](const WorkflowItem &item) { return item.id == id; });
            if (current || entry != m_items.cend()) {
                SaveError error { SaveError::Kind::IdInUse };
                error.id = id;
                error.name = entry != m_items.cend() ? entry->name : id;
                return std::unexpected(error);
            }
        }
    }
    const std::expected<QUrl, QString> url = write(fileDocument);
    if (!url)
        return std::unexpected(SaveError::file(url.error()));
    return PreparedSave { *url, fileDocument, id };
}

void WorkflowLibrary::applySaved(const QUrl &url, const JSONValue &document)
{
    WorkflowItem item = WorkflowItem::fromFile(url, document);
    QList<WorkflowItem> items = m_items;
    const auto entry
        = std::find_if(items.begin(), items.end(), [&](const WorkflowItem &i) { return i.id == item.id; });
    if (entry != items.end()) {
        item.hasSchedule = entry->hasSchedule;
        item.scheduleEnabled = entry->scheduleEnabled;
        *entry = std::move(item);
    } else {
        items.append(std::move(item));
    }
    setItems(items);
}

QCoro::Task<std::expected<WorkflowLibrary::SaveResult, WorkflowLibrary::SaveError>> WorkflowLibrary::save(
    JSONValue document, std::optional<QString> label, std::optional<SaveOrigin> origin, bool force,
    WFRunnerLink runner)
{
    std::expected<PreparedSave, SaveError> prepared = checkAndWrite(document, origin, force);
    if (!prepared)
        co_return std::unexpected(prepared.error());
    const PreparedSave saved = *prepared;
    SaveResult result;
    result.url = saved.url;

    const JSONValue steps = saved.document["steps"];
    if (steps.isArray() && steps.count() > 0) {
        HttpRequest request = versionRequest(saved, label);
        QPointer<WorkflowLibrary> self(this);
        QPointer<RunnerAuth> auth(&runner.auth);
        const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
        const auto reply = co_await client.send(std::move(request));
        if (reply) {
            if (reply->isObject())
                result.version = (*reply)["version"].intValue();
        } else {
            if (auth)
                auth->handle(reply.error());
            ErrorReporting::reportRunner(reply.error());
            result.runnerNote
                = QStringLiteral("Saved to the library, but the runner didn't record a version: ")
                + WFRunner::message(reply.error());
        }
        if (!self)
            co_return result;
    }
    applySaved(saved.url, saved.document);
    result.stamp = stamp(saved.url);
    co_return result;
}

HttpRequest WorkflowLibrary::versionRequest(const PreparedSave &saved, const std::optional<QString> &label)
{
    JSONValue body = runnerPayload(saved.document);
    if (label)
        body = wfSetting(body, QStringLiteral("versionLabel"), JSONValue(*label));
    HttpRequest request;
    request.method = "PUT";
    request.path = UrlPath::segments({ QStringLiteral("workflows"), saved.id });
    request.body = body;
    return request;
}

JSONValue WorkflowLibrary::normalized(const JSONValue &document)
{
    const JSONValue base = document.isObject() ? document : JSONValue::object(QList<JSONValue::Member> {});
    QList<JSONValue::Member> changes;
    const std::optional<QString> id = base["id"].string();
    if (!id || !wfIsValidID(*id))
        changes.append({ QStringLiteral("id"), wfNewID(QStringLiteral("wf")) });
    const std::optional<QString> name = base["name"].string();
    if (!name || Internal::isBlankLine(*name))
        changes.append({ QStringLiteral("name"), "Untitled workflow" });
    const std::optional<qint64> version = base["version"].intValue();
    if (!version || *version <= 0)
        changes.append({ QStringLiteral("version"), 1 });
    if (base["steps"].isNull())
        changes.append({ QStringLiteral("steps"), JSONValue::array(QList<JSONValue> {}) });
    if (changes.isEmpty())
        return base;
    // One rebuild for all changes; a repeated key keeps its place and takes the later value.
    return JSONValue::object(base.members() + changes);
}

JSONValue WorkflowLibrary::runnerPayload(const JSONValue &document)
{
    if (!document.isObject())
        return JSONValue::object(QList<JSONValue::Member> {});
    JSONValue payload = document;
    for (const QString &key : localOnlyKeys()) {
        if (payload.contains(key))
            payload = wfSetting(payload, key, std::nullopt);
    }
    static const QSet<QString> review { QStringLiteral("requiresReview") };
    return wfRemovingKeys(payload, review);
}

const QSet<QString> &WorkflowLibrary::localOnlyKeys()
{
    static const QSet<QString> keys { QStringLiteral("projectId") };
    return keys;
}

} // namespace Pelorin
