/*
 * Holds the fixed table of known providers and answers from it: the label for an id, and the model
 * a form should hold after its provider changes. An id outside the table is no error: it is shown
 * capitalised and has no suggested models.
 */
#include "Settings/AI/AIProviderOption.h"

#include "Shared/Outside.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

const QList<AIProviderOption> &AIProviderOption::all()
{
    // The order of the models matters: modelAfterChange() picks the first one.
    static const QList<AIProviderOption> options {
        { u"openai"_s, u"OpenAI"_s, { u"gpt-4o"_s, u"gpt-4o-mini"_s, u"gpt-4-turbo"_s } },
        { u"claude"_s, u"Claude (Anthropic)"_s,
            { u"claude-opus-4-7"_s, u"claude-sonnet-4-6"_s, u"claude-opus-4-6"_s,
                u"claude-haiku-4-5-20251001"_s, u"claude-3-5-sonnet-20241022"_s,
                u"claude-3-5-haiku-20241022"_s } },
        { u"gemini"_s, u"Google Gemini"_s, { u"gemini-2.0-flash"_s, u"gemini-1.5-pro"_s } },
        { u"ollama"_s, u"Ollama (Local)"_s,
            { u"llama3.2"_s, u"llama3.1"_s, u"mistral"_s, u"codellama"_s, u"phi3"_s, u"gemma2"_s } },
    };
    return options;
}

std::optional<AIProviderOption> AIProviderOption::find(const QString &id)
{
    for (const AIProviderOption &option : all()) {
        if (option.id == id)
            return option;
    }
    return std::nullopt;
}

ShownText AIProviderOption::displayName(const QString &id)
{
    if (const auto option = find(id))
        return ShownText::ours(option->label);
    // A provider of the runner's own, cased from its bounded start.
    return capitalized(Outside(id));
}

ShownText AIProviderOption::capitalized(const Outside &text)
{
    // Casing can change a character's length, so the cased start is bounded again as a row.
    return Outside(capitalized(text.row().text())).row();
}

QString AIProviderOption::capitalized(const QString &text)
{
    QString name = text.toLower();
    bool wordStart = true;
    for (QChar &c : name) {
        // Only a letter right after a space or at the start is raised: "my-LLM host" becomes
        // "My-llm Host", and "3d lab" becomes "3d Lab".
        if (wordStart && c.isLetter())
            c = c.toUpper();
        wordStart = c.isSpace();
    }
    return name;
}

QString AIProviderOption::modelAfterChange(const QString &old, const QString &now, const QString &model)
{
    const auto previous = find(old);
    // A model the user typed is kept; only an empty one or one of the old provider's own is
    // replaced. From "openai" to "gemini", "gpt-4o" becomes "gemini-2.0-flash" and "my-tune"
    // stays. If the new provider is unknown, the model stays as well.
    if (!model.isEmpty() && !(previous && previous->models.contains(model)))
        return model;
    const auto next = find(now);
    if (next && !next->models.isEmpty())
        return next->models.first();
    return model;
}

} // namespace Pelorin
