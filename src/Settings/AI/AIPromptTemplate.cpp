/*
 * Reads templates from the runner's JSON, finds the placeholder names in a prompt and keeps the
 * editor's draft. The setters change the draft and emit changed(); canSave() and footer() are
 * worked out from it at each call, so there is no second state to keep in step. submit() puts the
 * detected names into the draft before it hands that to the save function.
 */
#include "Settings/AI/AIPromptTemplate.h"

#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QUuid>

#include <unicode/regex.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace Pelorin {

AIPromptTemplate AIPromptTemplate::decode(JSONDecoder &decoder)
{
    AIPromptTemplate item;
    decoder.readMember("id", item.runnerId, Wire::Id {});
    // Without a runner id each decode makes a new UUID, so the same element decoded twice gives
    // two templates that compare unequal.
    item.id = item.runnerId.value_or(Outside(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    item.name = decoder.optional<Outside>("name").value_or(Outside(u"Untitled"_s));
    item.description = decoder.optional<Outside>("description").value_or(Outside());
    item.content = decoder.optional<Outside>("content").value_or(Outside());
    // Taken as plain JSON so that parse() decides what to make of its shape; asking for a list of
    // texts here would fail the template on any other.
    if (const auto variables = decoder.optional<JSONValue>("variables"))
        item.variables = AITemplateVars::names(AITemplateVars::parse(*variables));
    item.version = decoder.optional<qint64>("version").value_or(1);
    // Two spellings of the member are accepted; the second is read only when the first gave no
    // date.
    decoder.readMember("updated_at", item.updatedAt, Wire::RunnerDate {});
    if (!item.updatedAt)
        decoder.readMember("updatedAt", item.updatedAt, Wire::RunnerDate {});
    return item;
}

namespace AITemplateVars {

QList<Outside> names(const QStringList &texts)
{
    QList<Outside> out;
    out.reserve(texts.size());
    for (const QString &text : texts)
        out.append(Outside(text));
    return out;
}

QStringList wires(const QList<Outside> &variables)
{
    QStringList out;
    out.reserve(variables.size());
    for (const Outside &variable : variables)
        out.append(variable.wire());
    return out;
}

QStringList parse(const JSONValue &value)
{
    // Only what the editor shows: it saves the names it finds in the text, never these.
    if (value.isString())
        return JSONValue::parse(value.string()->toUtf8()).value_or(JSONValue()).stringArray();
    return value.stringArray();
}

QStringList detect(const QString &text)
{
    // ICU's \w takes marks and connector punctuation of every script.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        // Compiled once, at the first call. A failure leaves the pattern null, and detect() then
        // finds no names for the rest of the run.
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(u"\\{\\{\\s*(\\w+)\\s*\\}\\}"), 0, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    if (!pattern)
        return {};
    // A named local because the matcher refers to its input without copying it, so the input must
    // outlive the matcher.
    const icu::UnicodeString input(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status))
        return {};
    QStringList names;
    // Each find() goes on after the last match. "Hi {{ name }}, {{date}} {{name}}" gives "name"
    // and "date": the blanks are outside the group and the repeat is skipped. An error ends the
    // search and keeps the names found so far.
    while (matcher->find(status) && U_SUCCESS(status)) {
        const icu::UnicodeString group = matcher->group(1, status);
        if (U_FAILURE(status))
            break;
        const QString name(reinterpret_cast<const QChar *>(group.getBuffer()), group.length());
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace AITemplateVars

AITemplateEditorModel::AITemplateEditorModel(AIPromptTemplate draft, bool isNew, Save save, QObject *parent)
    : AISheetModel(parent)
    , m_draft(std::move(draft))
    , m_isNew(isNew)
    , m_save(std::move(save))
{ }

void AITemplateEditorModel::setName(const QString &name)
{
    // An equal text emits nothing, so a view that writes its field back on changed() does not
    // loop.
    if (name == m_draft.name.wire())
        return;
    m_draft.name = Outside(name);
    Q_EMIT changed();
}

void AITemplateEditorModel::setDescription(const QString &description)
{
    if (description == m_draft.description.wire())
        return;
    m_draft.description = Outside(description);
    Q_EMIT changed();
}

void AITemplateEditorModel::setContent(const QString &content)
{
    if (content == m_draft.content.wire())
        return;
    m_draft.content = Outside(content);
    Q_EMIT changed();
}

QString AITemplateEditorModel::confirmTitle() const
{
    return m_isNew ? u"Create"_s : u"Save"_s;
}

bool AITemplateEditorModel::canSave() const
{
    // False while a save runs, which also keeps submit() from starting a second one.
    return !saving() && !trimmedHorizontally(m_draft.name.wire()).isEmpty()
        && !fullyTrimmed(m_draft.content.wire()).isEmpty();
}

QString AITemplateEditorModel::footer() const
{
    const QStringList names = AITemplateVars::detect(m_draft.content.wire());
    if (names.isEmpty())
        return u"Use {{variable}} for values filled in at run time."_s;
    // Each name isolated: two right-to-left ones side by side would swap places.
    QStringList shown;
    for (const QString &name : names)
        shown.append(OutsideText::sentence(u"%1"_s, name));
    return u"Variables: %1"_s.arg(shown.join(u", "_s));
}

void AITemplateEditorModel::submit()
{
    if (!canSave())
        return;
    m_draft.variables = AITemplateVars::names(AITemplateVars::detect(m_draft.content.wire()));
    // The save function takes its template by value, so edits made while it runs do not reach it.
    runSave(m_save(m_draft));
}

} // namespace Pelorin

#include "moc_AIPromptTemplate.cpp"
