#pragma once
// The AI providers this client offers, with the model ids each is known to accept. The table only
// offers choices: a provider or model id outside it is shown and saved unchanged.
#include "Shared/Outside.h"
#include "Shared/ShownText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct AIProviderOption
{
    QString id; // as the runner knows it
    QString label;
    QStringList models; // the first is the one a provider change fills in

    // openai, claude, gemini, ollama, in the order they are offered.
    static const QList<AIProviderOption> &all();
    // Exact, case-sensitive; nothing for any other text.
    static std::optional<AIProviderOption> find(const QString &id);
    // The option's label, else the id's row form with each word capitalised ("my provider" → "My
    // Provider").
    static ShownText displayName(const QString &id);
    // Each word's first letter in upper case, the rest in lower case.
    static QString capitalized(const QString &text);
    // The same of a text of the runner's own, cased from its bounded start: still its row form.
    static ShownText capitalized(const Outside &text);
    // The model after the provider changed from `old` to `now`: a model outside the old provider's
    // known ones (typed or loaded) stays; an empty or known one becomes the new provider's first.
    static QString modelAfterChange(const QString &old, const QString &now, const QString &model);

    friend bool operator==(const AIProviderOption &, const AIProviderOption &) = default;
};

} // namespace Pelorin
