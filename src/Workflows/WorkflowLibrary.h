#pragma once
// The workflow library. So far its two document operations: a workflow is one untyped JSON object
// (id, name, version, steps, and members this client does not know, which it carries along
// unchanged); these run on any thread and change nothing outside their result.
#include "Shared/JSONValue.h"

#include <QSet>
#include <QString>

namespace Pelorin {

class WorkflowLibrary
{
public:
    // An object with a valid id (a new one when missing or invalid), a non-blank name, a version
    // of at least 1 and a "steps" member; a document that needs none of that comes back as it is.
    static JSONValue normalized(const JSONValue &document);
    // What the runner receives: without the local-only top-level members and without
    // "requiresReview" at any depth. Does not normalise.
    static JSONValue runnerPayload(const JSONValue &document);
    // Top-level members kept in the library file only: {"projectId"}.
    static const QSet<QString> &localOnlyKeys();
};

} // namespace Pelorin
