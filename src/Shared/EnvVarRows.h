#pragma once
// Key and value rows of environment variables or HTTP headers, and their JSON object form.
#include "Shared/JSONValue.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace Pelorin {

struct EnvVarRow
{
    QUuid id = QUuid::createUuid();
    QString key;
    QString value;
    friend bool operator==(const EnvVarRow &, const EnvVarRow &) = default;
};

namespace EnvVars {

inline constexpr int maxAddableRows = 50; // adding stops at this many rows; stored lists may hold more

// Every non-empty key is a variable name: a letter or "_", then letters, digits or "_".
bool isKeyValid(const QString &key);
bool isValid(const QList<EnvVarRow> &rows);
// The rows with a key, in order, as one object of strings; a later row wins a repeated key.
JSONValue json(const QList<EnvVarRow> &rows);
// An object's members sorted by key (character codes), each value as text; nothing else gives no rows.
QList<EnvVarRow> rows(const JSONValue &object);

} // namespace EnvVars

} // namespace Pelorin
