/*
 * Holds the editor sheet's form and turns it into one request to the runner. The constructor
 * copies the target's command into members, setters and steppers change them and emit changed(),
 * and valid() decides whether save() may start. method(), path() and body() are worked out from
 * the target and the fields on each call, so no request is stored. save() is a coroutine that can
 * outlive the model: it keeps what it needs in its own frame and checks a guarded pointer before
 * touching the model again.
 */
#include "Commands/CommandEditorModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/JSONRecord.h"
#include "Shared/TextTrim.h"
#include "Shared/UrlPath.h"

#include <QPointer>
#include <QRegularExpression>

namespace Pelorin {

namespace {

// Blanks and line breaks both.
bool editorEmptyText(const QString &text)
{
    // True for an empty text as well, since all_of finds nothing that fails.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Built outside the coroutine: see Gcc12Coroutines.h.
HttpRequest editorRequest(QByteArray method, UrlPath path, JSONValue body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.timeout = CommandEditorModel::requestTimeout;
    return request;
}

} // namespace

QString CommandEditorTarget::id() const
{
    switch (kind) {
    case Kind::Edit:
        return command ? command->id.key() : QString();
    case Kind::Duplicate:
        // The prefix keeps a copy apart from an edit of the same command: id "a1" gives "a1" for
        // the edit and "dup-a1" for the copy.
        return u"dup-" + (command ? command->id.key() : QString());
    case Kind::Create:
        break;
    }
    return QStringLiteral("new");
}

QString CommandEditorTarget::title() const
{
    return kind == Kind::Edit ? QStringLiteral("Edit Command") : QStringLiteral("New Command");
}

CommandEditorModel::CommandEditorModel(
    AppModel &app, CommandEditorTarget target, OnSave onSave, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_target(std::move(target))
    , m_onSave(std::move(onSave))
{
    // A new command keeps the members' defaults: category "general", loop off, 5 iterations. The
    // slug is not filled below either, so a copy starts without one.
    if (m_target.kind == CommandEditorTarget::Kind::Create || !m_target.command)
        return;
    const RunnerCommand &c = *m_target.command;
    // The editor's fields hold the texts as they came: they are what a save sends back.
    m_name = m_target.kind == CommandEditorTarget::Kind::Duplicate
        ? c.name.wire() + u" copy"
        : c.name.wire(); // not shown: the new name, held as sent
    m_description = c.description.wire();
    m_instruction = c.instruction.wire();
    m_category = c.category.wire();
    QStringList tags;
    for (const Outside &tag : c.tags)
        tags.append(tag.wire());
    m_tags = tags.join(QStringLiteral(", "));
    m_parameters = c.parameters;
    // A stored maximum is what switches the loop on. A loop that came without a condition gets an
    // empty one, which valid() refuses until it is filled in.
    if (c.maxIterations) {
        m_loops = true;
        m_maxIterations = *c.maxIterations;
        m_condition = c.completionCondition.value_or(Outside()).wire();
    }
}

void CommandEditorModel::stepUp()
{
    if (canStepUp())
        assign(m_maxIterations, std::max(m_maxIterations + 1, stepperMinimum));
}

void CommandEditorModel::stepDown()
{
    // The mirror case: a loaded 250 goes to min(249, 100), so one press lands on 100.
    if (canStepDown())
        assign(m_maxIterations, std::min(m_maxIterations - 1, stepperMaximum));
}

void CommandEditorModel::addParameter()
{
    m_parameters.append(RunnerCommand::Parameter {});
    Q_EMIT parameterRowsChanged();
    Q_EMIT changed();
}

void CommandEditorModel::removeParameter(const QUuid &id)
{
    // An unknown id removes nothing and emits nothing, so the rows are not rebuilt in vain.
    if (m_parameters.removeIf([&](const RunnerCommand::Parameter &p) { return p.id == id; }) == 0)
        return;
    Q_EMIT parameterRowsChanged();
    Q_EMIT changed();
}

void CommandEditorModel::setParameter(const RunnerCommand::Parameter &parameter)
{
    for (RunnerCommand::Parameter &row : m_parameters) {
        // An equal row is no change and stays silent. parameterRowsChanged() is left out on
        // purpose of an edit: it would rebuild the rows and take away the field being typed in.
        if (row.id == parameter.id && row != parameter) {
            row = parameter;
            Q_EMIT changed();
            return;
        }
    }
}

bool CommandEditorModel::slugValid(const QString &slug)
{
    // \z, not $: "$" would also match before a final line break.
    static const QRegularExpression rule(QStringLiteral("\\A[a-z0-9][a-z0-9-]*[a-z0-9]\\z"));
    // The first and last character each need a match of their own, so "a" fails while "a1" and
    // "fix-bug" pass; "-fix" and "Fix" fail.
    return slug.isEmpty() || rule.match(slug).hasMatch();
}

bool CommandEditorModel::valid() const
{
    if (trimmedHorizontally(m_name).isEmpty() || editorEmptyText(m_instruction) || !slugValid())
        return false;
    // The condition counts only while the loop is on; one left empty with the loop off does not
    // hold up a save.
    if (m_loops && m_condition.isEmpty())
        return false;
    return std::none_of(m_parameters.begin(), m_parameters.end(),
        [](const RunnerCommand::Parameter &p) { return p.name.isEmpty(); });
}

QStringList CommandEditorModel::splitTags(const QString &text)
{
    QStringList tags;
    // "a, ,b" splits into "a", " " and "b"; the middle piece trims to nothing and is dropped.
    for (const QString &piece : text.split(u',')) {
        const QString tag = trimmedHorizontally(piece);
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QByteArray CommandEditorModel::method() const
{
    return m_target.kind == CommandEditorTarget::Kind::Edit ? "PUT" : "POST";
}

UrlPath CommandEditorModel::path() const
{
    // A copy is posted to the collection just like a new command; only an edit addresses an
    // existing one.
    if (m_target.kind != CommandEditorTarget::Kind::Edit)
        return UrlPath(QStringLiteral("/commands"));
    // A command the runner gave no id has an empty segment here, refused unsent.
    return UrlPath::segments(
        { QStringLiteral("commands"), m_target.command ? m_target.command->identity() : QString() });
}

JSONValue CommandEditorModel::body() const
{
    QList<JSONValue> parameters;
    for (const RunnerCommand::Parameter &p : m_parameters)
        parameters.append(p.json());
    // The name goes out trimmed, the other texts as the form holds them. With the loop off,
    // loopConfig stays a member but holds a default value, so the maximum and condition still kept
    // in the form are not sent.
    QList<JSONValue::Member> members {
        { QStringLiteral("name"), trimmedHorizontally(m_name) },
        { QStringLiteral("description"), m_description },
        { QStringLiteral("instruction"), m_instruction },
        { QStringLiteral("category"), m_category },
        { QStringLiteral("tags"), JSONValue::strings(splitTags(m_tags)) },
        { QStringLiteral("parameters"), JSONValue::array(parameters) },
        { QStringLiteral("loopConfig"),
            m_loops ? JSONValue::object({ { QStringLiteral("maxIterations"), m_maxIterations },
                { QStringLiteral("completionCondition"), m_condition } })
                    : JSONValue() },
    };
    // An empty slug is left out rather than sent as an empty text.
    if (m_target.sendsSlug() && !m_slug.isEmpty())
        members.append({ QStringLiteral("slug"), m_slug });
    return JSONValue::object(members);
}

void CommandEditorModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

QCoro::Task<> CommandEditorModel::save()
{
    // The saving flag is set below before the first wait, so a second call made meanwhile ends
    // here.
    if (m_saving || !valid())
        co_return;
    QPointer self(this);
    // Kept in the frame: the save finishes after the sheet (and this model) have gone.
    const OnSave onSave = m_onSave;
    const QPointer<RunnerAuth> auth(&m_app.auth()); // the account may go before the answer comes
    setSaving(true);
    const RunnerClient client = m_app.auth().client(m_app.supervisor().endpoint());
    // The request is built from the form before the coroutine waits, so edits made while it is
    // under way do not get into it.
    const auto reply = co_await client.get<SavedCommand>(editorRequest(method(), path(), body()));
    // An answer that is no record (empty, a list) still says the save was done; it names no command.
    const bool doneUnread = !reply && reply.error() == RunnerError::unreadable();
    if (!reply && !doneUnread) {
        // Handled before the check on `self`, because the failure is passed on for the account
        // even when the sheet has gone.
        handleRunnerFailure(auth, reply.error());
        if (!self)
            co_return;
        m_error = reply.error().errorDescription();
        Q_EMIT errorChanged();
        setSaving(false);
        co_return;
    }
    // Stays empty for an answer that could not be read; `onSave` is still called then.
    const std::optional<QString> id = reply ? reply->id : std::nullopt;
    if (onSave)
        co_await onSave(id);
    if (!self)
        co_return;
    // Emitted while saving() is still true, so Save is not enabled again before the sheet is told
    // to close. A slot on this signal must not delete the model directly, since the next line
    // still uses it.
    Q_EMIT finished();
    setSaving(false);
}

} // namespace Pelorin

#include "moc_CommandEditorModel.cpp"
