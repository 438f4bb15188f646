#pragma once
// A prompt environment of the runner's prompt library (a named, coloured set of variables that
// workflows and prompts resolve) and one of its variables. Read leniently from the runner's JSON,
// written back in one fixed form. Values travel in plain text both ways; `secret` only masks a
// value on screen.
#include "Shared/JSONValue.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace Pelorin {

struct AIEnvVariable
{
    QUuid id = QUuid::createUuid(); // the row's identity on this computer only; never sent
    QString key; // as typed; trimmed when written
    QString value;
    bool secret = false;

    friend bool operator==(const AIEnvVariable &, const AIEnvVariable &) = default;
};

struct AIEnvironment
{
    static inline const QString defaultColor = QStringLiteral("#6366f1");

    QString id; // the runner's id; a new upper-case UUID text for a record read without one
    QString name;
    QString color = defaultColor;
    QList<AIEnvVariable> variables;

    // Never fails: members of another type take their defaults, every variable a new id.
    static AIEnvironment fromJSON(const JSONValue &value);
    // {"id","name","color","variables"}; variables whose key is blank are left out, keys trimmed.
    JSONValue json() const;

    friend bool operator==(const AIEnvironment &, const AIEnvironment &) = default;
};

} // namespace Pelorin
