#pragma once
// One desktop action of the runner's agent that waits for the user's allow or deny, decoded strictly
// from the runner's JSON, with every text the approval sheet derives from it. A value; every member
// is a pure function of the ten fields and never fails. A value of `params` or `summary` in a text
// derived here shows as the one formatter shows it (OutsideText::shownExactly), so what is allowed
// is what reads.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct DesktopConfirmation
{
    QString token; // never empty; the identity
    Outside action { QStringLiteral("action") };
    JSONValue params;
    Outside ruleId;
    Outside ruleName { QStringLiteral("Agent rule") };
    Outside reason;
    QDateTime createdAt;
    Outside source { QStringLiteral("desktop") };
    std::optional<Outside> label;
    std::optional<Outside> summary;

    // "token" (a non-empty text, or a number or boolean as its text) is required; "createdAt" is an epoch
    // number or an ISO text, left invalid when there is no date in it.
    static DesktopConfirmation decode(JSONDecoder &decoder);
    // decode(), a missing "createdAt" taken as `receivedAt`; nothing when `json` isn't one.
    static std::optional<DesktopConfirmation> read(const JSONValue &json, const QDateTime &receivedAt);

    const QString &id() const { return token; }

    struct Payload
    {
        QString label;
        QString text;
        friend bool operator==(const Payload &, const Payload &) = default;
    };

    QString actionLabel() const;
    // "Allow the agent to <action label in lower case>?", the label isolated.
    QString title() const;
    QString symbol() const;
    std::optional<QString> detail() const;
    std::optional<Payload> payloadText() const;
    bool pressesEnter() const;
    // With a `limit`, the lines only until they pass `limit` characters, each step's text read only as
    // far as it shows there.
    QStringList macroSteps(qsizetype limit = -1) const;
    bool isRisky() const;

    // `text` as the approval shows it: a line break as "↵" and the break, a tab as "⇥"; every other
    // character as the one formatter shows it (OutsideText::shownExactly): a carriage return,
    // controls and what draws ambiguously or as another as their code, and the marks "↵", "⇥" and
    // "␍" themselves when written, so no two texts show alike.
    static QString visibleWhitespace(const QString &text);

    friend bool operator==(const DesktopConfirmation &, const DesktopConfirmation &) = default;
};

size_t qHash(const DesktopConfirmation &value, size_t seed = 0) noexcept;

namespace TextShape {
// Each space-separated word with its first letter upper case and the rest lower case.
QString capitalized(const QString &text);
} // namespace TextShape

} // namespace Pelorin
