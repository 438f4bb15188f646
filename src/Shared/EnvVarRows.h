#pragma once
// Key and value rows of environment variables or HTTP headers, and their JSON object form.
#include "Shared/JSONValue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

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
// The first problem of a form's variables as one sentence, nothing when they may be saved. Rows
// with neither key nor value are ignored; then: more than 50 rows, a bad or empty name (the first
// such row), a repeated name. Nothing is trimmed.
std::optional<QString> validate(const QList<EnvVarRow> &rows);
// The rows with a key, in order, as one object of strings; a later row wins a repeated key.
JSONValue json(const QList<EnvVarRow> &rows);
// An object's members sorted by key (character codes), each value as text; nothing else gives no rows.
QList<EnvVarRow> rows(const JSONValue &object);
QList<EnvVarRow> rows(const QMap<QString, QString> &stored); // in key order

} // namespace EnvVars

} // namespace Pelorin
