/*
 * Turns one relay catalogue entry, already parsed as JSON, into a project or a workflow record.
 * Both decoders read the fields leniently and fall back from one place in the entry to the next,
 * so an odd field costs only itself, while a missing identifier ends the decode. The project
 * decoder returns that error to its caller; the workflow decoder reports it through the decoder
 * and hands back an unfilled record, so the decoder's state has to be checked before the record is
 * used.
 */
#include "PelorinKit/Relay/CatalogRecords.h"

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

namespace {

// The member list of "options" when it is present and has the member, else the top-level one.
std::optional<AgentJSON> catalogSourceList(
    const std::optional<AgentJSON> &options, const JSONValue &object, QStringView key)
{
    // Presence decides here, not type: when "options" has the key but its value is no list, that
    // value is still returned, and the caller ends up with no entries instead of trying the
    // top-level key.
    if (options) {
        if (std::optional<AgentJSON> member = (*options)[key])
            return member;
    }
    return lenient<AgentJSON>(object[key]);
}

// Folds a missing member and one that isn't text into the same empty optional, so fallbacks can be
// chained without telling the two apart.
std::optional<QString> catalogText(const std::optional<AgentJSON> &value)
{
    return value ? value->string() : std::nullopt;
}

} // namespace

std::expected<RunnerProject, DecodingError> RunnerProject::decode(
    const JSONValue &value, std::optional<RunKind> requestedKind)
{
    const std::optional<QString> id = value.isObject() ? lenient<QString>(value[u"id"]) : std::nullopt;
    if (!id)
        return std::unexpected(DecodingError {
            DecodingError::Kind::KeyNotFound, u"id"_s, QStringList(), u"No value associated with key id"_s });
    RunnerProject project;
    project.id = *id;
    project.kind = lenient<RunKind>(value[u"kind"]).value_or(requestedKind.value_or(RunKind::AppTest));
    // A blank name counts as missing, so a project with id "p1" and a blank name is shown as "p1".
    project.name = nilIfBlank(lenient<QString>(value[u"name"])).value_or(project.id);
    project.description = nilIfBlank(lenient<QString>(value[u"description"]));
    // "target" may hold an address or a repository, and "://" tells which. It only fills a gap: a
    // target of "team/app" becomes the repository when "githubRepo" is absent or blank, and it
    // never becomes the address.
    const std::optional<QString> target = nilIfBlank(lenient<QString>(value[u"target"]));
    const bool targetIsAddress = target && target->contains(u"://");
    project.url = nilIfBlank(lenient<QString>(value[u"url"]));
    if (!project.url && targetIsAddress)
        project.url = target;
    project.githubRepo = nilIfBlank(lenient<QString>(value[u"githubRepo"]));
    if (!project.githubRepo && target && !targetIsAddress)
        project.githubRepo = target;

    const std::optional<AgentJSON> options = lenient<AgentJSON>(value[u"options"]);
    const auto environments = catalogSourceList(options, value, u"environments");
    if (const auto list = environments ? environments->array() : std::nullopt) {
        for (const AgentJSON &element : *list) {
            // A plain text is a name without an address. An object needs a text "name" or "label";
            // one with neither is dropped and the rest of the list is kept.
            if (const std::optional<QString> name = element.string()) {
                project.environments.append({ *name, std::nullopt });
                continue;
            }
            std::optional<QString> name = catalogText(element[u"name"]);
            if (!name)
                name = catalogText(element[u"label"]);
            if (name)
                project.environments.append({ *name, catalogText(element[u"url"]) });
        }
    }
    const auto tests = catalogSourceList(options, value, u"tests");
    if (const auto list = tests ? tests->array() : std::nullopt) {
        for (const AgentJSON &element : *list) {
            const std::optional<QString> testId = catalogText(element[u"id"]);
            if (testId)
                project.tests.append({ *testId, catalogText(element[u"name"]).value_or(*testId) });
        }
    }
    // An unreadable "lastTestedAt" counts as absent too, so "lastRunAt" gets its turn in both
    // cases.
    project.lastTestedAt = flexDate(value[u"lastTestedAt"]);
    if (!project.lastTestedAt)
        project.lastTestedAt = flexDate(value[u"lastRunAt"]);
    project.archived = flexBool(value[u"archived"]).value_or(false);
    return project;
}

// decode has already turned blank texts into absent ones, so testing for presence is enough here.
std::optional<QString> RunnerProject::subtitle() const
{
    if (url)
        return url;
    if (githubRepo)
        return githubRepo;
    return description;
}

RunnerWorkflow RunnerWorkflow::decode(JSONDecoder &decoder)
{
    const JSONValue object = decoder.value();
    RunnerWorkflow workflow;
    std::optional<QString> id = lenient<QString>(object[u"workflowId"]);
    if (!id)
        id = lenient<QString>(object[u"id"]);
    if (!id || !object.isObject()) {
        decoder.fail(DecodingError::Kind::KeyNotFound, u"workflowId"_s);
        return workflow;
    }
    workflow.id = *id;
    const std::optional<AgentJSON> document = lenient<AgentJSON>(object[u"workflowJson"]);
    const auto documentText = [&document](QStringView key) -> std::optional<QString> {
        return document ? catalogText((*document)[key]) : std::nullopt;
    };
    std::optional<QString> name = lenient<QString>(object[u"workflowName"]);
    if (!name)
        name = lenient<QString>(object[u"name"]);
    if (!name)
        name = documentText(u"name");
    workflow.name = name.value_or(workflow.id);
    // Blanks aren't filtered as they are for a project: an empty description at the top level is
    // still present and keeps the document's text from being used.
    workflow.description = lenient<QString>(object[u"description"]);
    if (!workflow.description)
        workflow.description = documentText(u"description");

    // The sources are tried in the order top level, "options", embedded document. The first one
    // present ends the search even if it turns out not to be a list, which leaves the workflow
    // without inputs.
    std::optional<AgentJSON> inputs = lenient<AgentJSON>(object[u"inputs"]);
    if (!inputs) {
        if (const std::optional<AgentJSON> options = lenient<AgentJSON>(object[u"options"]))
            inputs = (*options)[u"inputs"];
    }
    if (!inputs && document)
        inputs = (*document)[u"inputs"];
    if (const auto list = inputs ? inputs->array() : std::nullopt) {
        for (const AgentJSON &element : *list) {
            const std::optional<QString> inputName = catalogText(element[u"name"]);
            if (!inputName)
                continue;
            Input input;
            input.name = *inputName;
            // A missing or unknown type keeps the String default, so "integer" is treated as text.
            const std::optional<QString> type = catalogText(element[u"type"]);
            if (type == u"number"_s)
                input.type = Input::FieldType::Number;
            else if (type == u"boolean"_s)
                input.type = Input::FieldType::Boolean;
            input.description = catalogText(element[u"description"]);
            const std::optional<AgentJSON> required = element[u"required"];
            input.required = required && required->boolean().value_or(false);
            // Kept as raw JSON and not checked against the type chosen above.
            input.defaultValue = element[u"default"];
            workflow.inputs.append(std::move(input));
        }
    }
    workflow.updatedAt = flexDate(object[u"updatedAt"]);
    return workflow;
}

} // namespace Pelorin::Relay
