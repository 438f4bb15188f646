#include "WFJSONEditorModel.h"

#include "Workflows/WorkflowJSON.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace Pelorin {

QString WFJSONEditorModel::syntaxProblem(const QByteArray &utf8)
{
    QJsonParseError error;
    // Qt's reader wants a container at the top; a scalar is wrapped so only its own faults show.
    const QByteArray trimmed = utf8.trimmed();
    const bool container = trimmed.startsWith('{') || trimmed.startsWith('[');
    const QByteArray probe = container ? utf8 : QByteArray("[") + utf8 + QByteArray("]");
    QJsonDocument::fromJson(probe, &error);
    qsizetype offset = error.offset - (container ? 0 : 1);
    QString why = error.error == QJsonParseError::NoError
        ? QStringLiteral("a number is out of range, or the text nests too deep")
        : error.errorString();
    if (error.error == QJsonParseError::NoError)
        offset = 0;
    offset = std::clamp<qsizetype>(offset, 0, utf8.size());
    const QByteArray before = utf8.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype column = QString::fromUtf8(before.mid(lineStart)).size() + 1;
    return QStringLiteral("%1 (line %2, column %3)").arg(why).arg(line).arg(column);
}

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
    const QByteArray utf8 = text.toUtf8();
    const std::optional<JSONValue> value = JSONValue::parse(utf8);
    if (!value)
        return std::unexpected(QStringLiteral("Invalid JSON: ") + syntaxProblem(utf8));
    if (auto problem = check(*value))
        return std::unexpected(*problem);
    return *value;
}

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
    if (m_error)
        return *m_error;
    return hasDraft() ? QStringLiteral("Edited — apply (or save) to update the steps and settings.")
                      : QStringLiteral("The workflow as stored on disk.");
}

void WFJSONEditorModel::setError(const std::optional<QString> &error)
{
    m_error = error;
}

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
    const auto parsed = parse(*draft);
    if (!parsed)
        return;
    const QString pretty = wfPrettyText(*parsed);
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
        setError(parsed.error());
        Q_EMIT changed();
        return;
    }
    setError(std::nullopt);
    m_binding.setDocument(*parsed);
    m_binding.setDraft(std::nullopt);
    m_pretty = wfPrettyText(m_binding.document());
    Q_EMIT changed();
}

} // namespace Pelorin
