#pragma once
// What the .env import sheet reads: how many lines of a text look like KEY=value entries (only for
// the caption and Import; the runner parses the text itself), the outcome of an import, and a
// .env file read as strict UTF-8. Widget-free.
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin::ConnEnvImport {

// What an import answers: its failure, or the names it imported, skipped or could not read. A list
// that is no list reads as none, and its names without a text form are passed over.
struct ImportAnswer
{
    std::optional<JSONValue> error;
    QList<QString> imported;
    QList<Outside> skipped;
    QList<Outside> errors;
    PELORIN_JSON_READ_RECORD(ImportAnswer)
    static constexpr FieldTable fields {
        field("error", &ImportAnswer::error),
        field("imported", &ImportAnswer::imported),
        field("skipped", &ImportAnswer::skipped),
        field("errors", &ImportAnswer::errors),
    };
};
constexpr qint64 maxFileBytes = 1024 * 1024;

// Lines (split at line feeds; a carriage return before one is ignored) that, without blanks at
// either end, do not start with "#" and hold a "=".
int keyCount(const QString &content);
// "1 entry", "3 entries"; empty for none.
QString entryCaption(int count);

struct Outcome
{
    std::optional<Outside> error; // the import failed with this text
    int imported = 0;
    QList<Outside> skipped; // the runner's names for them
    QList<Outside> errors;

    static Outcome of(const JSONValue &answer);
};

// Whether an import's answer clears the editor: any answer but a failure.
bool clearsContent(const std::optional<JSONValue> &answer);

// The file's text, or nothing when it cannot be read, is over maxFileBytes or is not UTF-8.
std::optional<QString> readFile(const QString &path);

} // namespace Pelorin::ConnEnvImport
