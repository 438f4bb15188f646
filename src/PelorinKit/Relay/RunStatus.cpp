/*
 * Interprets the status words of runs: sorts them into tones, derives from the tone whether a run
 * has ended, and makes a readable label. It also settles between a status and a separate outcome,
 * and reads a progress pair as a fraction from 0 to 1.
 */
#include "PelorinKit/Relay/RunStatus.h"

#include <QSet>

#include <cmath>

namespace Pelorin::Relay {

RunStatus::Tone RunStatus::tone() const
{
    // Built once, on the first call. Keys must be lower case, because the lookup lowers the status
    // first.
    static const QHash<QString, Tone> tones = [] {
        QHash<QString, Tone> map;
        for (const char *word : { "completed", "passed", "success", "succeeded", "done", "healthy" })
            map.insert(QString::fromLatin1(word), Tone::Success);
        for (const char *word : { "failed", "error", "errored", "timeout", "timed_out", "crashed" })
            map.insert(QString::fromLatin1(word), Tone::Failure);
        for (const char *word : { "stopped", "cancelled", "canceled", "aborted", "skipped" })
            map.insert(QString::fromLatin1(word), Tone::Stopped);
        for (const char *word : { "twofa_pending", "waiting", "awaiting_confirmation", "paused", "blocked" })
            map.insert(QString::fromLatin1(word), Tone::Waiting);
        for (const char *word : { "pending", "queued", "scheduled" })
            map.insert(QString::fromLatin1(word), Tone::Neutral);
        return map;
    }();
    // An unlisted word, such as "running" or an empty text, counts as active, and isTerminal is
    // then false.
    return tones.value(m_rawValue.toLower(), Tone::Active);
}

bool RunStatus::isTerminal() const
{
    const Tone t = tone();
    return t == Tone::Success || t == Tone::Failure || t == Tone::Stopped;
}

QString RunStatus::label() const
{
    if (m_rawValue.toLower() == u"twofa_pending")
        return QStringLiteral("Waiting for 2FA");
    // Only the first character changes case: "timed_out" becomes "Timed out".
    QString text = m_rawValue;
    text.replace(u'_', u' ').replace(u'-', u' ');
    if (!text.isEmpty()) {
        // The first character, which may be a surrogate pair.
        const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
        text.replace(0, length, text.left(length).toUpper());
    }
    return text;
}

RunStatus RunStatus::preferringOutcome(
    const std::optional<RunStatus> &status, const std::optional<QString> &outcome)
{
    // The outcome refines a run that has ended or has no status: "failed" replaces "completed" but
    // not "running". The comparison is exact, so "Passed" is ignored.
    if (outcome && (*outcome == u"passed" || *outcome == u"failed" || *outcome == u"stopped")
        && (!status || status->isTerminal()))
        return RunStatus(*outcome);
    return status.value_or(RunStatus(QStringLiteral("unknown")));
}

std::expected<RunProgress, DecodingError> RunProgress::decode(const JSONValue &value)
{
    const JSONValue done = value[u"done"];
    const JSONValue total = value[u"total"];
    // Stricter than flexDouble: a number sent as text is refused.
    if (!value.isObject() || !done.isNumber() || !total.isNumber())
        return std::unexpected(DecodingError { DecodingError::Kind::TypeMismatch, {}, QStringList(),
            QStringLiteral("Expected numbers done and total") });
    return RunProgress { done.doubleValue().value_or(0), total.doubleValue().value_or(0) };
}

std::optional<double> RunProgress::fraction() const
{
    // Written as a negation so that a NaN total is caught along with zero and negative ones.
    if (!(total > 0))
        return std::nullopt;
    const double ratio = done / total;
    // Clamps the ratio: -1 of 5 gives 0 and 7 of 5 gives 1.
    if (std::isnan(ratio) || ratio < 0)
        return 0.0;
    return std::min(ratio, 1.0);
}

} // namespace Pelorin::Relay
