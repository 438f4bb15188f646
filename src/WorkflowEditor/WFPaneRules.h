#pragma once
// The Inputs and Settings tabs' reading and writing of the workflow document: each function takes
// the document and gives the new one (the tab writes it through the editor's binding). Optional
// keys are removed rather than written empty, false or zero; "name" is always written. Pure.
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"

#include <QStringList>
#include <optional>

namespace Pelorin {

namespace WFInputsRules {
QList<JSONValue> inputs(const JSONValue &doc); // the "inputs" array's elements, else none
JSONValue set(
    const JSONValue &doc, qsizetype index, const QString &key, const std::optional<JSONValue> &value);
JSONValue swap(const JSONValue &doc, qsizetype a, qsizetype b);
JSONValue remove(const JSONValue &doc, qsizetype index); // the last one removes "inputs"
JSONValue add(const JSONValue &doc); // "inputN", the first free N from count + 1
QString field(const JSONValue &doc, qsizetype index, const QString &key, const QString &fallback);
JSONValue setField(const JSONValue &doc, qsizetype index, const QString &key, const QString &text);
bool required(const JSONValue &doc, qsizetype index);
JSONValue setRequired(const JSONValue &doc, qsizetype index, bool on);
JSONValue setDefault(const JSONValue &doc, qsizetype index, const QString &text); // typed by "type"
QString allowedValues(const JSONValue &doc, qsizetype index);
JSONValue setAllowedValues(const JSONValue &doc, qsizetype index, const QString &text);
// The name as a heading shows it (the file's own: its row's bounded form), else "Input <n>".
ShownText title(const JSONValue &doc, qsizetype index);
// Splits at commas, trims spaces and tabs, drops empty pieces.
QStringList commaList(const QString &text);
} // namespace WFInputsRules

namespace WFSettingsRules {
QString text(const JSONValue &doc, const QString &key);
JSONValue setText(const JSONValue &doc, const QString &key, const QString &text); // "name" stays when empty
bool flag(const JSONValue &doc, const QString &key);
JSONValue setFlag(const JSONValue &doc, const QString &key, bool on);
QStringList tags(const JSONValue &doc);
JSONValue setTags(const JSONValue &doc, const QStringList &tags);
qint64 retryCount(const JSONValue &doc);
JSONValue setRetryCount(const JSONValue &doc, qint64 count);
QString backoff(const JSONValue &doc); // the "type" of "retryBackoff"
JSONValue setBackoff(const JSONValue &doc, const QString &type); // keeps hand-set delays
QString patterns(const JSONValue &doc);
JSONValue setPatterns(const JSONValue &doc, const QString &text);
std::optional<qint64> maxDuration(const JSONValue &doc);
JSONValue setMaxDuration(const JSONValue &doc, std::optional<qint64> ms);
} // namespace WFSettingsRules

} // namespace Pelorin
