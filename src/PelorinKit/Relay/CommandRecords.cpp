/*
 * Builds the JSON that goes out to the relay and reads what comes back about it. The constructor
 * of a call is private, so the static builders here fix each action name together with its
 * argument keys, and encode wraps the two for sending. A job's status is first decoded leniently
 * into plain fields; outcome() then works out the result from those fields on each call and stores
 * nothing. The push records at the end stand apart from that path.
 */
#include "PelorinKit/Relay/CommandRecords.h"

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

RunnerCall RunnerCall::startWorkflow(QString workflowId, Arguments inputs)
{
    // "inputs" is sent only when it has content, so an empty map gives the same call as leaving
    // the argument out.
    Arguments args { { u"workflowId"_s, AgentJSON(workflowId) } };
    if (!inputs.isEmpty())
        args.insert(u"inputs"_s, AgentJSON(std::move(inputs)));
    return RunnerCall(u"start_workflow"_s, std::move(args));
}

RunnerCall RunnerCall::stopRun(RunKind kind, QString runId)
{
    return RunnerCall(
        u"stop_run"_s, { { u"kind"_s, AgentJSON(rawValue(kind)) }, { u"runId"_s, AgentJSON(runId) } });
}

RunnerCall RunnerCall::resumeRun(QString runId)
{
    return RunnerCall(u"resume_run"_s, { { u"runId"_s, AgentJSON(runId) } });
}

RunnerCall RunnerCall::startAppTest(QString projectId, QString environment, bool isDryRun)
{
    // The flag is written only when true; a normal start carries just the project and the
    // environment.
    Arguments args { { u"projectId"_s, AgentJSON(projectId) }, { u"environment"_s, AgentJSON(environment) } };
    if (isDryRun)
        args.insert(u"isDryRun"_s, AgentJSON(true));
    return RunnerCall(u"start_app_test"_s, std::move(args));
}

RunnerCall RunnerCall::rerunFailed(QString runId)
{
    return RunnerCall(u"rerun_failed"_s, { { u"runId"_s, AgentJSON(runId) } });
}

RunnerCall RunnerCall::startBetaTest(QString projectId, std::optional<QString> testId)
{
    // Without a test id the key is left out, not sent as null.
    Arguments args { { u"projectId"_s, AgentJSON(projectId) } };
    if (testId)
        args.insert(u"testId"_s, AgentJSON(*testId));
    return RunnerCall(u"start_beta_test"_s, std::move(args));
}

RunnerCall RunnerCall::startLoadTest(QString projectId)
{
    return RunnerCall(u"start_load_test"_s, { { u"projectId"_s, AgentJSON(projectId) } });
}

RunnerCall RunnerCall::startBrowserTest(QString projectId)
{
    return RunnerCall(u"start_browser_test"_s, { { u"projectId"_s, AgentJSON(projectId) } });
}

RunnerCall RunnerCall::startAutoTest(QString url)
{
    return RunnerCall(u"start_auto_test"_s, { { u"url"_s, AgentJSON(url) } });
}

JSONValue RunnerCall::encode() const
{
    return JSONValue::object(
        { { u"action"_s, JSONValue(m_action) }, { u"args"_s, AgentJSON(m_args).toJSONValue() } });
}

RunnerJobStatus RunnerJobStatus::decode(JSONDecoder &decoder)
{
    RunnerJobStatus job;
    if (!decoder.value().isObject()) {
        decoder.fail(DecodingError::Kind::TypeMismatch, u"Expected an object"_s);
        return job;
    }
    const JSONValue object = decoder.value();
    // An object without a readable status keeps the default "queued", which outcome() reads as
    // pending.
    job.status = lenient<QString>(object[u"status"]).value_or(job.status);
    if (const std::optional<AgentJSON> result = lenient<AgentJSON>(object[u"result"])) {
        const auto text
            = [](const std::optional<AgentJSON> &value) { return value ? value->string() : std::nullopt; };
        job.resultStatus = text((*result)[u"status"]);
        job.errorMessage = text((*result)[u"errorMessage"]);
        // The local answer sits one level deeper than the job's own result. A "data" of {"status":
        // 404, "body": {"error": "No such run"}} gives localStatus 404 and a body from which
        // outcome() takes "No such run" as the message.
        if (const std::optional<AgentJSON> data = (*result)[u"data"]) {
            if (const std::optional<AgentJSON> status = (*data)[u"status"])
                job.localStatus = status->integer();
            job.localBody = (*data)[u"body"];
        }
    }
    job.promptReopened = flexBool(object[u"promptReopened"]).value_or(false);
    return job;
}

// The order of the checks matters. A queued or sent job is pending whatever result it carries, and
// failures are looked for before success: a job that is "done" but whose local status is 404 has
// failed.
RunnerJobStatus::Outcome RunnerJobStatus::outcome() const
{
    if (status == u"expired")
        return Outcome::expired();
    if (status == u"queued" || status == u"sent")
        return Outcome::pending();
    if (resultStatus == u"error"_s)
        return Outcome::failed(errorMessage.value_or(u"Your computer couldn't run that."_s));
    if (localStatus && (*localStatus < 200 || *localStatus > 299)) {
        const auto member = [this](QStringView key) -> std::optional<QString> {
            if (!localBody)
                return std::nullopt;
            const std::optional<AgentJSON> value = (*localBody)[key];
            return value ? value->string() : std::nullopt;
        };
        // "error" is preferred to "message", and only text counts. A 500 with neither gives "Your
        // computer's runner answered 500."
        if (const auto error = member(u"error"))
            return Outcome::failed(*error);
        if (const auto message = member(u"message"))
            return Outcome::failed(*message);
        return Outcome::failed(u"Your computer's runner answered "_s + QString::number(*localStatus) + u'.');
    }
    if (status == u"done" || resultStatus == u"ok"_s)
        return Outcome::succeeded();
    // A status not known here, without an "ok" result, counts as still running, so a caller that
    // polls needs a time limit of its own.
    return Outcome::pending();
}

// Each byte becomes two characters, so a 32-byte token gives 64.
PushDeviceRegistration::PushDeviceRegistration(
    const QByteArray &token, Environment environment, QString platform)
    : platform(std::move(platform))
    , apnsToken(QString::fromLatin1(token.toHex()))
    , environment(environment)
{ }

JSONValue PushDeviceRegistration::encode() const
{
    return JSONValue::object(
        { { u"platform"_s, JSONValue(platform) }, { u"apnsToken"_s, JSONValue(apnsToken) },
            { u"environment"_s,
                JSONValue(environment == Environment::Sandbox ? u"sandbox"_s : u"production"_s) } });
}

std::optional<PromptPush> PromptPush::fromUserInfo(const QVariantMap &userInfo)
{
    const auto text = [&userInfo](const QString &key) -> std::optional<QString> {
        const QVariant value = userInfo.value(key);
        // The type is checked first because toString() would also convert other types: the number
        // 42 would pass as the text "42".
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    };
    const std::optional<QString> promptId = text(u"promptId"_s);
    if (!promptId || promptId->isEmpty())
        return std::nullopt;
    PromptPush push;
    push.promptId = *promptId;
    // A kind that isn't recognised leaves the field empty and doesn't reject the push; only the
    // prompt id can do that.
    if (const auto kind = text(u"kind"_s))
        push.kind = fromWireText<PromptKind>(*kind);
    if (const auto runKind = text(u"runKind"_s))
        push.runKind = runKindFromRawValue(*runKind);
    push.runId = text(u"runId"_s);
    return push;
}

} // namespace Pelorin::Relay
