#pragma once
// What is wrong with a workflow document before it is saved or run: a local check against the step
// catalog, and the runner's check against its own schema, both as lists of issues.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "WFRunner.h"
#include "WFStepTree.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <expected>
#include <optional>

namespace Pelorin {

struct WFIssue
{
    enum class Severity { Error, Warning, Info }; // sorting order
    static QString severityName(Severity severity); // "error", "warning", "info"
    static std::optional<Severity> severityNamed(QStringView name); // exact match

    Severity severity = Severity::Error;
    // Ours for a local finding, the runner's words (whole) for one of its own.
    Outside message;
    std::optional<WFStepPath> path; // absent for document-level and input findings
    std::optional<QString> field; // the member concerned
    std::optional<QString> code; // the runner's diagnostic code; never set locally

    // "error|0/thenSteps:1|selector|<message>", "-" for an absent path or field.
    QString id() const;
    friend bool operator==(const WFIssue &, const WFIssue &) = default;
    friend size_t qHash(const WFIssue &issue, size_t seed = 0) noexcept
    {
        return Internal::hashFields(
            seed, int(issue.severity), issue.message, issue.path, issue.field, issue.code);
    }
};

namespace WFValidator {

// The local check, sorted: errors, warnings, then info; within each, issues without a step first,
// then by step in document order. Pure, walks the tree once; any thread.
QList<WFIssue> validate(const JSONValue &document);
// Empty: null (so a missing member), a string of whitespace and line breaks, an empty array or
// object. Numbers and booleans never are.
bool isEmpty(const JSONValue &value);

// The runner's schema check of the document's runner payload, its diagnostics in the reply's order.
// A failure goes to the runner account (a 401 signs out) and the error reporter before it is
// returned. Main thread; `runner` is read only before the request goes out.
QCoro::Task<std::expected<QList<WFIssue>, RunnerError>> server(
    JSONValue document, WFRunnerLink runner, CancellationToken cancel = {});
// The issues of a runner reply: one per element of its "diagnostics" array. A reply that says
// nothing (empty, or without the member) has none; one of another shape (not an object, or
// "diagnostics" not an array) is unreadable, so it never reads as a workflow the runner accepted.
std::expected<QList<WFIssue>, RunnerError> issuesFromDiagnostics(const JSONValue &reply);

} // namespace WFValidator

} // namespace Pelorin
