/*
 * Keeps an optional text draft beside the document and turns it back into a document on apply.
 * m_pretty is the document's own text; edit() and format() store a draft only if it differs from
 * that, and text() prefers the draft. User actions change the draft through the binding and then
 * emit changed, but only apply() writes the document. parse() decides whether a text is acceptable
 * and calls syntaxProblem() on failure to find the message and place.
 */
#include "WFJSONEditorModel.h"

#include "Workflows/WorkflowJSON.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>

namespace Pelorin {

namespace {

// The deepest nesting JSONValue reads, and Qt's reader too.
constexpr int JsonEditorMaxDepth = 1024;

// Where a byte offset is, as the editor counts: 1-based line, and column in characters.
QString jsonEditorPlace(const QByteArray &utf8, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, utf8.size());
    const QByteArrayView before(utf8.constData(), offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    // Counting code points makes a character of several UTF-8 bytes one column.
    const qsizetype column = QString::fromUtf8(before.sliced(lineStart)).toUcs4().size() + 1;
    return QStringLiteral("(line %1, column %2)").arg(line).arg(column);
}

// What Qt's reader accepts but JSONValue does not: a number beyond the double range, or nesting
// beyond the limit. The offset of the first one, with why.
std::optional<std::pair<qsizetype, QString>> jsonEditorBeyondLimits(const QByteArray &utf8)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (inString) {
            // Skips the escaped character, so an escaped quote doesn't end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 1024 open containers pass; the bracket that opens the 1025th is reported.
            if (++depth > JsonEditorMaxDepth)
                return std::pair(i, QStringLiteral("too deeply nested document"));
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            qsizetype end = i;
            // Takes the longest run of number characters, well formed or not. A run such as 1-2
            // fails the pattern below and is left for Qt's reader to report, while 1e999 matches
            // it.
            while (end < utf8.size() && QByteArrayView("0123456789+-.eE").contains(utf8.at(end)))
                ++end;
            // A well-formed number that is no numeric text is beyond the double range.
            static const QRegularExpression decimal(QStringLiteral(R"(^-?\d+(\.\d+)?([eE][+-]?\d+)?$)"));
            const QString number = QString::fromLatin1(utf8.sliced(i, end - i));
            if (!numericText(number) && decimal.match(number).hasMatch())
                return std::pair(i, QStringLiteral("number out of range"));
            // The loop's own increment then lands on the first character after the number.
            i = end - 1;
        }
    }
    return std::nullopt;
}

// Searches the whole tree, so one infinite number at any depth fails the document.
bool jsonEditorFinite(const JSONValue &value)
{
    switch (value.type()) {
    case JSONValue::Type::Number:
        return std::isfinite(value.doubleValue().value_or(0));
    case JSONValue::Type::Array:
        for (qsizetype i = 0; i < value.count(); ++i) {
            if (!jsonEditorFinite(value.at(i)))
                return false;
        }
        return true;
    case JSONValue::Type::Object:
        for (const JSONValue::Member &member : value.members()) {
            if (!jsonEditorFinite(member.second))
                return false;
        }
        return true;
    default:
        return true;
    }
}

} // namespace

QString WFJSONEditorModel::syntaxProblem(const QByteArray &utf8)
{
    const QByteArray trimmed = utf8.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("the text holds no value ") + jsonEditorPlace(utf8, utf8.size());
    // Qt's reader wants a container at the top; a scalar is wrapped so only its own faults show.
    const bool container = trimmed.startsWith('{') || trimmed.startsWith('[');
    // The text tru is probed as [tru], which shifts Qt's offsets by one; the shift is taken off
    // again below. The limits scan reads the unwrapped text and needs no correction.
    const QByteArray probe = container ? utf8 : QByteArray("[") + utf8 + QByteArray("]");
    QJsonParseError error;
    QJsonDocument::fromJson(probe, &error);
    const auto beyond = jsonEditorBeyondLimits(utf8);
    if (error.error == QJsonParseError::NoError) {
        if (beyond)
            return beyond->second + u' ' + jsonEditorPlace(utf8, beyond->first);
        return QStringLiteral("the text could not be read ") + jsonEditorPlace(utf8, 0);
    }
    qsizetype offset = error.offset - (container ? 0 : 1);
    // Qt reports most faults just past the character it took as the next token; the place is that
    // character, unless the text ended first.
    switch (error.error) {
    case QJsonParseError::GarbageAtEnd:
    case QJsonParseError::UnterminatedString:
    case QJsonParseError::IllegalEscapeSequence:
    case QJsonParseError::IllegalUTF8String:
        break;
    default:
        // With a reported offset of 6 in {"a" 1}, the place becomes offset 5, the digit. An offset
        // at the very end stays, as there the text ran out.
        if (offset > 0 && offset < utf8.size())
            --offset;
        break;
    }
    // Whichever comes first in the text.
    if (beyond && beyond->first <= offset)
        return beyond->second + u' ' + jsonEditorPlace(utf8, beyond->first);
    return error.errorString() + u' ' + jsonEditorPlace(utf8, offset);
}

// Checks the outer shape only: {"steps": []} passes, and what the steps contain isn't looked at.
std::optional<QString> WFJSONEditorModel::check(const JSONValue &document)
{
    if (!document.isObject())
        return QStringLiteral("The document must be a JSON object.");
    if (!document["steps"].isArray())
        return QStringLiteral("The document needs a \"steps\" array.");
    return std::nullopt;
}

std::expected<JSONValue, QString> WFJSONEditorModel::parse(const QString &text)
{
    // The same bytes go to the parser and to syntaxProblem(), so the reported place fits the text
    // being read.
    const QByteArray utf8 = text.toUtf8();
    const std::optional<JSONValue> value = JSONValue::parse(utf8);
    // A number beyond the double range reads as infinity, which no file can hold.
    if (!value || !jsonEditorFinite(*value))
        return std::unexpected(QStringLiteral("Invalid JSON: ") + syntaxProblem(utf8));
    if (auto problem = check(*value))
        return std::unexpected(*problem);
    return *value;
}

// Members are initialised in the order the class declares them, so m_binding has to be declared
// before m_pretty, which reads the document through it.
WFJSONEditorModel::WFJSONEditorModel(Binding binding, QObject *parent)
    : QObject(parent)
    , m_binding(std::move(binding))
    , m_pretty(wfPrettyText(m_binding.document()))
{ }

QString WFJSONEditorModel::text() const
{
    return m_binding.draft().value_or(m_pretty);
}

QString WFJSONEditorModel::status() const
{
    // An error from a failed apply outranks the draft message, and it stays while the user goes on
    // typing.
    if (m_error)
        return *m_error;
    return hasDraft() ? QStringLiteral("Edited — apply (or save) to update the steps and settings.")
                      : QStringLiteral("The workflow as stored on disk.");
}

void WFJSONEditorModel::setError(const std::optional<QString> &error)
{
    m_error = error;
}

// Leaves the draft alone: while there is one, text() still returns it, and the new m_pretty shows
// only after a revert.
void WFJSONEditorModel::documentChanged()
{
    const QString pretty = wfPrettyText(m_binding.document());
    if (pretty == m_pretty)
        return;
    m_pretty = pretty;
    Q_EMIT changed();
}

void WFJSONEditorModel::edit(const QString &text)
{
    // Typing a character and deleting it again brings the text back to m_pretty, which drops the
    // draft and any error with it.
    m_binding.setDraft(text == m_pretty ? std::nullopt : std::optional(text));
    if (!hasDraft())
        setError(std::nullopt);
    Q_EMIT changed();
}

void WFJSONEditorModel::revert()
{
    m_binding.setDraft(std::nullopt);
    setError(std::nullopt);
    Q_EMIT changed();
}

void WFJSONEditorModel::format()
{
    const std::optional<QString> draft = m_binding.draft();
    if (!draft)
        return;
    // A draft that doesn't parse is left as it is without a message; apply() is the one that
    // reports errors.
    const auto parsed = parse(*draft);
    if (!parsed)
        return;
    const QString pretty = wfPrettyText(*parsed);
    // If the draft differed from the document only in spacing, the formatted text equals m_pretty
    // and no draft remains.
    m_binding.setDraft(pretty == m_pretty ? std::nullopt : std::optional(pretty));
    setError(std::nullopt);
    Q_EMIT changed();
}

void WFJSONEditorModel::apply()
{
    const std::optional<QString> draft = m_binding.draft();
    if (!draft)
        return;
    const auto parsed = parse(*draft);
    if (!parsed) {
        // The draft is kept on failure, so the user can correct it and apply again.
        setError(parsed.error());
        Q_EMIT changed();
        return;
    }
    // Cleared before the write, because setting the document can lead to a refresh that would
    // still show the old error.
    setError(std::nullopt);
    m_binding.setDocument(*parsed);
    m_binding.setDraft(std::nullopt);
    // Read back through the binding rather than made from the parsed value, so it matches the
    // document the editor now holds.
    m_pretty = wfPrettyText(m_binding.document());
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_WFJSONEditorModel.cpp"
