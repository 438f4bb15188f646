#pragma once
// One desktop action of the runner's agent that waits for the user's allow or deny, read leniently
// from the runner's JSON, with every text the approval sheet derives from it. A value; every member
// is a pure function of the ten fields and never fails.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct DesktopConfirmation
{
    QString token; // never empty; the identity
    QString action = QStringLiteral("action");
    JSONValue params;
    QString ruleId;
    QString ruleName = QStringLiteral("Agent rule");
    QString reason;
    QDateTime createdAt;
    QString source = QStringLiteral("desktop");
    std::optional<QString> label;
    std::optional<QString> summary;

    // Nothing when `json` is not an object or has no non-empty text token.
    static std::optional<DesktopConfirmation> fromJSON(const JSONValue &json, const QDateTime &receivedAt);

    const QString &id() const { return token; }

    struct Payload
    {
        QString label;
        QString text;
        friend bool operator==(const Payload &, const Payload &) = default;
    };

    QString actionLabel() const;
    QString symbol() const;
    std::optional<QString> detail() const;
    std::optional<Payload> payloadText() const;
    bool pressesEnter() const;
    QStringList macroSteps() const;
    bool isRisky() const;

    // Line breaks, tabs and other control characters made visible.
    static QString visibleWhitespace(const QString &text);

    friend bool operator==(const DesktopConfirmation &, const DesktopConfirmation &) = default;
};

size_t qHash(const DesktopConfirmation &value, size_t seed = 0) noexcept;

namespace TextShape {
// Extended grapheme clusters in `text`.
qsizetype characterCount(const QString &text);
// Each space-separated word with its first letter upper case and the rest lower case.
QString capitalized(const QString &text);
} // namespace TextShape

} // namespace Pelorin
