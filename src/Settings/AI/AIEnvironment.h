#pragma once
// A prompt environment of the runner's prompt library (a named, coloured set of variables that
// workflows and prompts resolve) and one of its variables. Read leniently from the runner's JSON,
// written back in one fixed form. Values travel in plain text both ways; `secret` only masks a
// value on screen.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace Pelorin {

struct AIEnvVariable
{
    QUuid id = QUuid::createUuid(); // the row's identity on this computer only; never sent
    Outside key; // as typed; trimmed when written
    Outside value;
    bool secret = false;

    friend bool operator==(const AIEnvVariable &, const AIEnvVariable &) = default;
};

struct AIEnvironment
{
    static inline const QString defaultColor = QStringLiteral("#6366f1");

    Outside id; // the row's: the runner's id, or a new upper-case UUID text when it sent none
    std::optional<Outside> runnerId; // the runner's id: the only one a request or a write names
    Outside name;
    QString color = defaultColor;
    QList<AIEnvVariable> variables;

    // Members left out take their defaults; an id, name or colour of the wrong type fails the
    // environment. Variables are a list of {key, value, secret} or an object of values by key, each
    // with a new id; an element of another kind is a variable of an empty key, and variables of
    // another kind are none.
    static AIEnvironment decode(JSONDecoder &decoder);
    // {"id","name","color","variables"}, the id only when the runner gave one; variables whose
    // key is blank are left out, keys trimmed.
    JSONValue json() const;

    friend bool operator==(const AIEnvironment &, const AIEnvironment &) = default;
};

} // namespace Pelorin
