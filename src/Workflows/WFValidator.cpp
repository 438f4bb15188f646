/*
 * Finds what is wrong with a workflow document, either by local rules or by asking the runner, and
 * gives both answers as WFIssue lists. validate() drives one Checker: document members first, then
 * each step during a single tree walk, then dependencies, then inputs, and sorts what was
 * collected. The dependency check needs the step ids gathered by the walk, so it cannot move
 * before it. For the runner, server() and issuesFromDiagnostics() share issuesOf(), which maps
 * each decoded diagnostic to an issue and keeps the reply's order.
 */
#include "WFValidator.h"

#include "Shared/OutsideText.h"
#include "WFStepCatalog.h"
#include "WorkflowJSON.h"
#include "WorkflowLibrary.h"
#include "WorkflowText.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace Pelorin {

using namespace Qt::StringLiterals;
using Severity = WFIssue::Severity;

namespace {

// The rules of a kind, prepared once per catalog kind so that checking thousands of steps
// converts and compares no text: each field's key as UTF-8 (own fields, then the common ones) and
// which kind rule applies.
struct CheckedKind
{
    // Kinds may share a rule: both loops use Loop, and click, type, hover and extract use
    // Selector.
    enum class Rule {
        None,
        BrowserWait,
        BrowserWaitFor,
        BrowserSelect,
        IfCondition,
        Loop,
        Parallel,
        Selector
    };
    struct Field
    {
        // Points into the catalog's own lists, which must stay in place for as long as the static
        // table in checked() lives.
        const WFStepField *field;
        QByteArray key;
    };
    QList<Field> fields; // the kind's own, then the common ones from `common` on
    qsizetype common = 0;
    bool sharesCommonKey = false; // an own field has the key of a common one
    Rule rule = Rule::None;
};

// Finds the prepared rules by position, so `kind` must be a reference to an element of
// WFStepCatalog::all(), as WFStepCatalog::kind() is relied on to give, and not to a copy.
const CheckedKind &checked(const WFStepKind &kind)
{
    using Rule = CheckedKind::Rule;
    // Built on the first call. Initialisation of a local static is thread-safe, which validate()
    // needs as it may run on any thread.
    static const QList<CheckedKind> table = [] {
        const QHash<QString, Rule> rules { { u"browserWait"_s, Rule::BrowserWait },
            { u"browserWaitFor"_s, Rule::BrowserWaitFor }, { u"browserSelect"_s, Rule::BrowserSelect },
            { u"ifCondition"_s, Rule::IfCondition }, { u"forEach"_s, Rule::Loop },
            { u"paginationLoop"_s, Rule::Loop }, { u"parallel"_s, Rule::Parallel },
            { u"browserClick"_s, Rule::Selector }, { u"browserType"_s, Rule::Selector },
            { u"browserHover"_s, Rule::Selector }, { u"browserExtract"_s, Rule::Selector } };
        QList<CheckedKind> all;
        // One entry per catalog kind, in catalog order: the lookup by position below depends on
        // it.
        for (const WFStepKind &k : WFStepCatalog::all()) {
            CheckedKind entry;
            for (const WFStepField &field : k.fields)
                entry.fields.append({ &field, field.key.toUtf8() });
            entry.common = entry.fields.size();
            for (const WFStepField &field : WFStepCatalog::commonFields()) {
                entry.fields.append({ &field, field.key.toUtf8() });
                for (const WFStepField &own : k.fields)
                    entry.sharesCommonKey = entry.sharesCommonKey || own.key == field.key;
            }
            // A kind without an entry in `rules` gets field checks only.
            entry.rule = rules.value(k.type, Rule::None);
            all.append(entry);
        }
        return all;
    }();
    // The distance between the addresses is the index: the fifth catalog kind lies 4 elements from
    // the start and takes row 4.
    return table.at(&kind - WFStepCatalog::all().constData());
}

// Collects the findings of one document. It remembers step ids and dependencies between calls, so
// each document needs a fresh one.
class Checker
{
public:
    QList<WFIssue> issues;

    void add(Severity severity, QString message, std::optional<WFStepPath> path = std::nullopt,
        std::optional<QString> field = std::nullopt)
    {
        issues.append(
            { severity, Outside(std::move(message)), std::move(path), std::move(field), std::nullopt });
    }

    // A missing name and a blank one give the same error, while a missing id is fine: it is
    // checked only when present.
    void document(const JSONValue &document)
    {
        const std::optional<QString> name = document["name"].string();
        if (!name || Internal::isBlankLine(*name))
            add(Severity::Error, u"The workflow needs a name."_s, std::nullopt, u"name"_s);
        const std::optional<QString> id = document["id"].string();
        if (id && !wfIsValidID(*id))
            add(Severity::Error, u"The id may only contain letters, digits, - and _."_s, std::nullopt,
                u"id"_s);
        const JSONValue steps = document["steps"];
        if (!steps.isArray() || steps.count() == 0)
            add(Severity::Error, u"Add at least one step."_s);
    }

    void step(const JSONValue &step, const WFStepPath &path)
    {
        const QString type = step["type"].string().value_or(QString());
        const WFStepKind *kind = WFStepCatalog::kind(type);
        // An unknown type ends the checks of this step with a single error. Its step id is then
        // not recorded either, so a step that depends on it gets a warning too.
        if (!kind) {
            add(Severity::Error, OutsideText::sentence(u"Unknown step type “%1”."_s, type), path);
            return;
        }
        const CheckedKind &rules = checked(*kind);
        // Most steps hold only "type" and some of their own fields: once every member is accounted
        // for, the common fields are known to be absent and need no lookup.
        qsizetype unaccounted = step.count() - 1;
        // Each member found lowers the count. A step with "type" and two of its own fields starts
        // at 2 and reaches 0 before the common fields, so the loop stops. With a "stepId" as well
        // it starts at 3, is left with 1 and goes on. A member the kind does not know also keeps
        // it above 0, which costs lookups but no finding.
        for (qsizetype i = 0; i < rules.fields.size(); ++i) {
            // A key in both lists is counted off by the own field, so the common one could be
            // present at 0: hence the flag. Stopping here also skips the required check, so a
            // common field must not be required.
            if (i == rules.common && unaccounted == 0 && !rules.sharesCommonKey)
                break;
            const CheckedKind::Field &f = rules.fields.at(i);
            const JSONValue value = step.member(std::string_view(f.key.constData(), size_t(f.key.size())));
            unaccounted -= !value.isNull();
            field(value, *kind, *f.field, path);
        }
        kindRules(step, *kind, rules.rule, path);
        if (kind->dangerous)
            add(Severity::Info, kind->label + u" runs code on this computer. Review it before running.",
                path);
        stepId(step, path);
    }

    // Step ids are all known after the walk, so a step may depend on one that comes after it.
    void noteDependencies(const JSONValue &step, const WFStepPath &path)
    {
        // Called by the walk apart from step(), so the dependencies of a step of unknown type are
        // checked as well.
        const QStringList entries = step["dependsOn"].stringArray();
        if (!entries.isEmpty())
            m_dependencies.append({ path, entries });
    }

    // Must run after the walk. Only recorded ids count as known, so depending on an id that
    // stepId() rejected for its characters gives a warning here too.
    void dependencies()
    {
        for (const auto &[path, entries] : std::as_const(m_dependencies)) {
            for (const QString &entry : entries) {
                if (!m_stepIds.contains(entry))
                    add(Severity::Warning,
                        OutsideText::sentence(u"Depends on unknown step ID “%1”."_s, entry), path,
                        u"dependsOn"_s);
            }
        }
    }

    // Each repeat is an error of its own: the names a, b, a, a give two. An element that is not an
    // object counts as an input without a name.
    void inputs(const JSONValue &document)
    {
        const JSONValue inputs = document["inputs"];
        QSet<QString> seen;
        for (const JSONValue &input : inputs.elements()) {
            const QString name = input.isObject() ? input["name"].string().value_or(QString()) : QString();
            if (name.isEmpty())
                add(Severity::Error, u"An input has no name."_s, std::nullopt, u"inputs"_s);
            else if (seen.contains(name))
                add(Severity::Error, OutsideText::sentence(u"Input “%1” is declared twice."_s, name),
                    std::nullopt, u"inputs"_s);
            else
                seen.insert(name);
        }
    }

private:
    void field(
        const JSONValue &value, const WFStepKind &kind, const WFStepField &field, const WFStepPath &path)
    {
        // Returns at once, so an empty required field is reported as missing and not also as a
        // wrong choice or number.
        if (field.required && WFValidator::isEmpty(value)) {
            add(Severity::Error, kind.label + u": " + field.label + u" is required.", path, field.key);
            return;
        }
        if (field.kind.type == WFStepField::Kind::Type::Choice) {
            const std::optional<QString> text = value.string(); // strings, numbers and booleans
            // An absent optional choice passes, but an empty string is an error unless the options
            // list it.
            if (text && !field.kind.options.contains(*text))
                add(Severity::Error,
                    // The kind's and field's labels are ours: only the value is isolated.
                    OutsideText::sentence(u"%1: “%2” isn't a valid %3."_s, OutsideText::Ours { kind.label },
                        *text, OutsideText::Ours { field.label.toLower() }),
                    path, field.key);
        } else if (field.kind.type == WFStepField::Kind::Type::Int) {
            integer(value, kind, field, path);
        }
    }

    // Checks whole number, minimum and maximum independently, so one value can give several
    // errors: 0.5 with a minimum of 1 is both not whole and too small. Text that reads as a number
    // is held to the same rules.
    void integer(
        const JSONValue &value, const WFStepKind &kind, const WFStepField &field, const WFStepPath &path)
    {
        if (!value.isNumber() && !value.isString() && !value.isBool())
            return;
        const std::optional<double> number = value.doubleValue();
        if (!number)
            return; // text that reads as no number
        const double n = *number;
        const QString prefix = kind.label + u": " + field.label;
        // Infinity equals its own rounding and passes this test, so only the bounds can catch it.
        // NaN fails here but passes both bounds, as comparisons with it are false.
        if (!value.isBool() && (std::isnan(n) || std::round(n) != n))
            add(Severity::Error, prefix + u" must be a whole number.", path, field.key);
        if (field.kind.min && n < double(*field.kind.min))
            add(Severity::Error, prefix + u" must be at least " + QString::number(*field.kind.min) + u'.',
                path, field.key);
        if (field.kind.max && n > double(*field.kind.max))
            add(Severity::Error, prefix + u" must be at most " + QString::number(*field.kind.max) + u'.',
                path, field.key);
    }

    void kindRules(
        const JSONValue &step, const WFStepKind &kind, CheckedKind::Rule rule, const WFStepPath &path)
    {
        using WFValidator::isEmpty;
        using Rule = CheckedKind::Rule;
        // Used for numbers, where 0 is a real value: "index": 0 or "ms": 0 counts as set.
        const auto isUnset = [&](const char *key) { return step[key].isNull(); };
        // A member that is missing or not an array counts as an empty list.
        const auto emptyList = [&](const char *key) {
            const JSONValue list = step[key];
            return !list.isArray() || list.count() == 0;
        };
        switch (rule) {
        case Rule::None:
            break;
        // A missing or other waitType asks for nothing here; the choice check in field() deals
        // with its value.
        case Rule::BrowserWait: {
            const std::optional<QString> waitType = step["waitType"].string();
            if (waitType == u"selector"_s && isEmpty(step["selector"]))
                add(Severity::Error, u"Browser Wait: a selector is required when waiting for a selector."_s,
                    path, u"selector"_s);
            if (waitType == u"timeout"_s && isUnset("ms"))
                add(Severity::Error, u"Browser Wait: a duration is required when waiting for a timeout."_s,
                    path, u"ms"_s);
            break;
        }
        case Rule::BrowserWaitFor:
            // One of the three is enough. The issue names no field, since no single one is at
            // fault.
            if (isEmpty(step["text"]) && isEmpty(step["selector"]) && isUnset("ms"))
                add(Severity::Error, u"Wait For: set text, a selector or a duration."_s, path);
            break;
        case Rule::BrowserSelect:
            if (isEmpty(step["value"]) && isEmpty(step["label"]) && isUnset("index"))
                add(Severity::Error, u"Browser Select: set a value, label or index."_s, path);
            break;
        case Rule::IfCondition:
            if (emptyList("thenSteps"))
                add(Severity::Warning, u"If / Else: the Then branch is empty."_s, path);
            break;
        case Rule::Loop:
            if (emptyList("steps"))
                add(Severity::Warning, kind.label + u": add steps to repeat.", path);
            break;
        case Rule::Parallel: {
            const JSONValue branches = step["branches"];
            // A missing list, an empty one and a single branch all give this one warning.
            if (!branches.isArray() || branches.count() < 2)
                add(Severity::Warning, u"Parallel: add at least two branches."_s, path);
            break;
        }
        case Rule::Selector:
            minifiedSelector(step, path);
            break;
        }
    }

    // Warns about a selector that is just a dot and one to six letters, digits, - or _. So
    // ".x7Kq2" and even ".button" are reported, while ".sidebar", with seven after the dot, and
    // ".a .b", with a space, are not.
    void minifiedSelector(const JSONValue &step, const WFStepPath &path)
    {
        // Compiled once. Anchored, so the whole selector must match and not just its start.
        static const QRegularExpression minified(
            QRegularExpression::anchoredPattern(u"\\.[A-Za-z0-9_-]{1,6}"));
        const std::optional<QString> selector = step["selector"].string();
        const std::optional<QString> selectorType = step["selectorType"].string();
        // The length and the dot first: most selectors never reach the expression.
        if (!selector || selector->size() > 7 || !selector->startsWith(u'.')
            || (selectorType && *selectorType != u"css") || !minified.match(*selector).hasMatch())
            return;
        add(Severity::Warning,
            OutsideText::sentence(
                u"“%1” looks like a minified class name; it may break on the next deploy."_s, *selector),
            path, u"selector"_s);
    }

    void stepId(const JSONValue &step, const WFStepPath &path)
    {
        // An empty id is treated like a missing one.
        const std::optional<QString> id = step["stepId"].string();
        if (!id || id->isEmpty())
            return;
        if (!Internal::isIdText(*id)) {
            add(Severity::Error,
                OutsideText::sentence(u"Step ID “%1” may only contain letters, digits, - and _."_s, *id),
                path, u"stepId"_s);
        } else if (const auto earlier = m_stepIds.constFind(*id); earlier != m_stepIds.cend()) {
            // The first holder stays recorded, so a third use of an id is also reported against
            // the first step.
            add(Severity::Error,
                OutsideText::sentence(
                    u"Step ID “%1” is also used by step %2."_s, *id, OutsideText::Ours { earlier->label() }),
                path, u"stepId"_s);
        } else {
            m_stepIds.insert(*id, path);
        }
    }

    QHash<QString, WFStepPath> m_stepIds; // the first step that declared each valid id
    QList<std::pair<WFStepPath, QStringList>> m_dependencies; // in document order
};

// Issues without a step sort as if they sat at index -1 of the top-level steps.
const WFStepPath &sortPath(const WFIssue &issue)
{
    static const WFStepPath beforeAll = WFStepPath::top(-1);
    return issue.path ? *issue.path : beforeAll;
}

// One finding of the runner's validation; every member may be left out (a finding without a
// message reads "Invalid"), but each is of its kind.
struct ServerDiagnostic
{
    std::optional<Outside> severity;
    std::optional<Outside> message;
    std::optional<Outside> member; // "field"
    std::optional<Outside> stepPath;
    std::optional<qint64> stepIndex;
    std::optional<Outside> code;
    // Ties JSON names to members; "field" is read into `member`.
    static constexpr FieldTable fields {
        field("severity", &ServerDiagnostic::severity),
        field("message", &ServerDiagnostic::message),
        field("field", &ServerDiagnostic::member),
        field("stepPath", &ServerDiagnostic::stepPath),
        field("stepIndex", &ServerDiagnostic::stepIndex),
        field("code", &ServerDiagnostic::code),
    };
};

struct ServerDiagnostics
{
    std::optional<QList<ServerDiagnostic>> diagnostics; // none when null or left out
    static constexpr FieldTable fields { field("diagnostics", &ServerDiagnostics::diagnostics) };
};

// Turns one runner diagnostic into an issue. The field is settled first, from the diagnostic or
// its step path, because the message may be built from it.
WFIssue issueFromDiagnostic(const ServerDiagnostic &diagnostic)
{
    WFIssue issue;
    // A missing severity reads as info, and so does a word other than "error" or "warning".
    const Outside severity = diagnostic.severity.value_or(Outside(u"info"_s));
    issue.severity = severity == u"error" ? Severity::Error
        : severity == u"warning"          ? Severity::Warning
                                          : Severity::Info;
    // The member and the code are kept to compare and to find the step by, never shown.
    if (diagnostic.member)
        issue.field = diagnostic.member->wire();
    // The step path wins. The index is the fallback when the path is missing or cannot be located.
    const std::optional<WFTree::Location> location
        = diagnostic.stepPath ? WFTree::locate(diagnostic.stepPath->wire()) : std::nullopt;
    if (location) {
        issue.path = location->path;
        // A field named by the diagnostic itself goes before the one found in the path.
        if (!issue.field)
            issue.field = location->field;
    } else if (diagnostic.stepIndex) {
        // The index can only name a top-level step, not one nested in a branch or loop.
        issue.path = WFStepPath::top(qsizetype(*diagnostic.stepIndex));
    }
    // The runner's words are held whole; each place that shows them bounds them.
    const Outside message = diagnostic.message.value_or(Outside(u"Invalid"_s));
    // A bare "Required" says little in a list, so with the field "url" it becomes "url is
    // required". Without a field it stays as it is.
    issue.message = message.wire() == u"Required" && issue.field
        ? Outside(OutsideText::sentence(u"%1 is required"_s, Outside(*issue.field)))
        : message;
    if (diagnostic.code)
        issue.code = diagnostic.code->wire();
    return issue;
}

// An empty answer finds nothing; an answer of another shape is unreadable.
std::expected<QList<WFIssue>, RunnerError> issuesOf(
    const std::expected<std::optional<ServerDiagnostics>, RunnerError> &reply)
{
    if (!reply)
        return std::unexpected(reply.error());
    QList<WFIssue> issues;
    // Neither an empty reply nor a missing list is a failure: both give an empty list of issues.
    if (*reply)
        for (const ServerDiagnostic &diagnostic : (*reply)->diagnostics.value_or(QList<ServerDiagnostic>()))
            issues.append(issueFromDiagnostic(diagnostic));
    return issues;
}

} // namespace

QString WFIssue::severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return u"error"_s;
    case Severity::Warning:
        return u"warning"_s;
    case Severity::Info:
        return u"info"_s;
    }
    return {};
}

// Compares with severityName(), so both directions agree. A new severity must be added to this
// list too, or its name is not found.
std::optional<WFIssue::Severity> WFIssue::severityNamed(QStringView name)
{
    for (Severity severity : { Severity::Error, Severity::Warning, Severity::Info }) {
        if (name == severityName(severity))
            return severity;
    }
    return std::nullopt;
}

// Leaves out the code: two issues that differ only in their code share an id, though operator==
// tells them apart.
QString WFIssue::id() const
{
    return severityName(severity) + u'|' + (path ? path->key() : u"-"_s) + u'|' + field.value_or(u"-"_s)
        + u'|' + message.wire(); // not shown: a key
}

namespace WFValidator {

bool isEmpty(const JSONValue &value)
{
    switch (value.type()) {
    case JSONValue::Type::Null:
        return true;
    case JSONValue::Type::String: {
        const QString text = *value.string();
        // True for a string without characters as well, so "" needs no case of its own.
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    }
    case JSONValue::Type::Array:
    case JSONValue::Type::Object:
        return value.count() == 0;
    case JSONValue::Type::Number:
    case JSONValue::Type::Bool:
        return false;
    }
    return false;
}

QList<WFIssue> validate(const JSONValue &document)
{
    Checker checker;
    checker.document(document);
    WFTree::walk(document, [&checker](const WFStepPath &path, const JSONValue &step) {
        checker.step(step, path);
        checker.noteDependencies(step, path);
    });
    checker.dependencies();
    checker.inputs(document);

    QList<WFIssue> issues = std::move(checker.issues);
    // Severities compare in the order of the enum, so an error in the last step comes before a
    // warning in the first. The sort is stable: findings with equal keys keep the order of the
    // checks, such as document errors before input errors.
    std::stable_sort(issues.begin(), issues.end(), [](const WFIssue &a, const WFIssue &b) {
        if (a.severity != b.severity)
            return a.severity < b.severity;
        return sortPath(a) < sortPath(b);
    });
    return issues;
}

std::expected<QList<WFIssue>, RunnerError> issuesFromDiagnostics(const JSONValue &reply)
{
    return issuesOf(RunnerClient::decode<std::optional<ServerDiagnostics>>(reply));
}

// The parameters are taken by value because the coroutine resumes after the caller's expression
// has ended, and references could dangle by then.
QCoro::Task<std::expected<QList<WFIssue>, RunnerError>> server(
    JSONValue document, WFRunnerLink runner, CancellationToken cancel)
{
    using namespace std::chrono_literals;
    HttpRequest request { .method = "POST",
        .path = u"/workflows/validate-import"_s,
        .body = WorkflowLibrary::runnerPayload(document),
        .timeout = 30s,
        .cancel = std::move(cancel) };
    // An empty answer finds nothing.
    const auto reply = co_await WFRunner::get<std::optional<ServerDiagnostics>>(runner, std::move(request));
    co_return issuesOf(reply);
}

} // namespace WFValidator

} // namespace Pelorin
