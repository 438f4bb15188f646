/*
 * Drives one save as a coroutine: `save()` builds a document from the edited fields and the
 * suggestion's steps, then validates, writes and registers it in that order. Each stage needs the
 * one before it to succeed, and the same id runs through all three. The static helpers take
 * everything they need as arguments, while the outcome goes into the model's saving flag, errors
 * and saved path. `changed()` announces each step of that state, so a listener can redraw from the
 * getters alone.
 */
#include "Recordings/SaveWorkflowModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Graphemes.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"
#include "Workflows/WorkflowLibrary.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>

namespace Pelorin {

namespace {

HttpRequest saveValidateRequest(JSONValue document)
{
    HttpRequest request;
    request.method = "POST";
    request.path = UrlPath("/workflows/validate");
    request.body = std::move(document);
    request.timeout = std::chrono::seconds(30);
    return request;
}

HttpRequest saveRegisterRequest(const QString &id, JSONValue document)
{
    HttpRequest request;
    request.method = "PUT";
    request.path = UrlPath::segments({ QStringLiteral("workflows"), id });
    request.body = std::move(document);
    request.timeout = std::chrono::seconds(30);
    return request;
}

// The validator's answer: the workflow it returns, as the document it is, when the answer is an
// object; any other answer to a validation passed returns none.
struct ValidatedWorkflow
{
    std::optional<JSONValue> workflow;

    static constexpr FieldTable fields { field("workflow", &ValidatedWorkflow::workflow) };
};
using ValidatedReply = IfObject<ValidatedWorkflow>;

// A missing record, a missing "workflow" and one that is not an object all end at the `isObject()`
// test and give `built` back. Otherwise the id is put over whatever the validator returned, so the
// id inside the file matches the one in the register request's path.
JSONValue keptFrom(const ValidatedReply &reply, const JSONValue &built, const QString &id)
{
    const JSONValue workflow = reply.record ? reply.record->workflow.value_or(JSONValue()) : JSONValue();
    if (!workflow.isObject())
        return built;
    QList<JSONValue::Member> members = workflow.members();
    members.append({ QStringLiteral("id"), id }); // the later key wins
    return JSONValue::object(members);
}

// Collects the ids held in the library's items, read from disk at each call, so that a save
// compares against the files as they are now.
QSet<QString> saveTakenIds()
{
    QSet<QString> ids;
    for (const WorkflowItem &item : WorkflowLibrary::readFiles())
        ids.insert(item.id);
    return ids;
}

} // namespace

SaveWorkflowModel::SaveWorkflowModel(
    AppModel &app, RecordingSuggestion suggestion, std::function<QCoro::Task<>()> onSaved, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_suggestion(std::move(suggestion))
    , m_onSaved(std::move(onSaved))
    // The fields edit the suggestion's texts as they came: what they hold is what a save sends.
    , m_name(m_suggestion.title.wire())
    , m_description(m_suggestion.description.wire())
{ }

void SaveWorkflowModel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void SaveWorkflowModel::setDescription(const QString &description)
{
    if (m_description == description)
        return;
    m_description = description;
    Q_EMIT changed();
}

// False from the start of a save until it ends, which also makes `save()` return at once when
// called a second time meanwhile. After a failure it is true again, so the user can retry.
bool SaveWorkflowModel::canSave() const
{
    return !m_saving && !trimmedHorizontally(m_name).isEmpty();
}

QString SaveWorkflowModel::savedToText()
{
    const QString folder = QDir::cleanPath(WorkflowLibrary::folder());
    const QString home = QDir::cleanPath(QDir::homePath());
    // The "/" after the home path keeps a sibling folder from matching: with home "/home/ann",
    // "/home/ann/flows" becomes "~/flows", but "/home/anna/flows" stays whole.
    if (folder == home || folder.startsWith(home + u'/'))
        return u'~' + folder.mid(home.size());
    return folder;
}

// Each run of other characters becomes one "-", then the ends are stripped: " Export: Q3 (final) "
// turns into "-export-q3-final-" and then "export-q3-final". A name without ASCII letters or
// digits gives an empty slug.
QString SaveWorkflowModel::slug(const QString &name)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString slug = name.toLower().replace(others, QStringLiteral("-"));
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug.left(slugLimit);
}

// "Export Q3" at second 1000 gives "wf_export-q3_1000"; an empty slug still gives an id,
// "wf__1000".
QString SaveWorkflowModel::workflowId(const QString &name, qint64 seconds)
{
    return u"wf_" + slug(name) + u'_' + QString::number(seconds);
}

// The name is trimmed before it is cut, so leading blanks use up none of its limit; the
// description is cut but not trimmed. Both limits count graphemes, so a character built from
// several code points is not split.
JSONValue SaveWorkflowModel::document(
    const QString &id, const QString &name, const QString &description, const QList<JSONValue> &steps)
{
    return JSONValue::object({
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), firstGraphemes(trimmedHorizontally(name), nameLimit) },
        { QStringLiteral("description"), firstGraphemes(description, descriptionLimit) },
        { QStringLiteral("version"), 1 },
        { QStringLiteral("steps"), JSONValue::array(steps) },
        { QStringLiteral("tags"), JSONValue::array({ JSONValue(QStringLiteral("from-recording")) }) },
    });
}

JSONValue SaveWorkflowModel::kept(const JSONValue &reply, const JSONValue &built, const QString &id)
{
    // Wraps the reply as a success so that it takes the same decoding path as a live answer; one
    // that fails to decode counts as empty and yields `built`.
    const auto read = RunnerClient::decode<ValidatedReply>(std::expected<JSONValue, RunnerError>(reply));
    return keptFrom(read ? *read : ValidatedReply(), built, id);
}

QString SaveWorkflowModel::freeId(const QString &id, const QSet<QString> &taken)
{
    if (!taken.contains(id))
        return id;
    // Ends because `taken` is finite: with "wf_a_5" and "wf_a_5_2" taken, the result is
    // "wf_a_5_3".
    for (int n = 2;; ++n) {
        const QString next = id + u'_' + QString::number(n);
        if (!taken.contains(next))
            return next;
    }
}

QCoro::Task<> SaveWorkflowModel::save()
{
    if (!canSave())
        co_return;
    // The model may be destroyed during any `co_await` below, so `self` is tested after a wait
    // before a member is touched.
    QPointer self(this);
    m_saving = true;
    m_error.reset();
    m_registerError.reset();
    Q_EMIT changed();
    // The runner link, the id and the document are locals made before the first wait, so the later
    // requests need nothing from the model.
    const WFRunnerLink runner { m_app.supervisor(), m_app.auth() };
    const QString id = freeId(workflowId(m_name, m_app.clock().now().toSecsSinceEpoch()), saveTakenIds());
    const JSONValue built = document(id, m_name, m_description, m_suggestion.steps);
    const auto validated = co_await WFRunner::get<ValidatedReply>(runner, saveValidateRequest(built));
    if (!validated) {
        if (!self)
            co_return;
        const RunnerError &failure = validated.error();
        // Only a status 400 from the server is told as a rejection of the steps; other failures,
        // such as a lost connection, show their own description.
        m_error = failure.isServer() && failure.status() == 400
            ? OutsideText::sentence(
                tr("The runner rejected these steps (%1). Some recorded actions can't be replayed as-is."),
                failure.message())
            : failure.errorDescription();
        m_saving = false;
        Q_EMIT changed();
        co_return;
    }
    // From here on the file and the registration happen whether or not the sheet is still open.
    const JSONValue keptDocument = keptFrom(*validated, built, id);
    const std::expected<QUrl, ShownText> file = WorkflowLibrary::write(keptDocument);
    if (!file) {
        if (self) {
            m_error = file.error();
            m_saving = false;
            Q_EMIT changed();
        }
        co_return;
    }
    const auto registered = co_await WFRunner::act(runner, saveRegisterRequest(id, keptDocument));
    if (!self)
        co_return;
    // Setting the path is what marks the workflow as saved, even when registering failed. It is
    // announced before `m_onSaved` runs, so listeners need not wait for that callback, while
    // `m_saving` stays true until it has finished.
    m_savedPath = file->toLocalFile();
    if (!registered)
        m_registerError = WFRunner::message(registered.error());
    Q_EMIT changed();
    if (m_onSaved)
        co_await m_onSaved();
    if (!self)
        co_return;
    m_saving = false;
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_SaveWorkflowModel.cpp"
