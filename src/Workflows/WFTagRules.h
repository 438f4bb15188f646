#pragma once
// The rules behind the tag views, without widgets: what the tag editor adds, removes and suggests.
// Pure; any thread.
#include <QStringList>

namespace Pelorin::WFTagRules {

// The suggestions menu lists at most this many.
inline constexpr qsizetype MenuLimit = 30;
inline constexpr qsizetype MaxTagLength = 100;

// The suggestions in their order, without those equal to a tag (case-sensitive), and, when the
// draft is not empty, only those that contain it as typed, ignoring case. Not capped.
QStringList filteredSuggestions(
    const QStringList &suggestions, const QStringList &tags, const QString &draft);
// The tags after submitting the draft: trimmed, added at the end unless empty, longer than 100
// characters or already present (case-sensitive). Tags are never case-normalised.
QStringList adding(const QStringList &tags, const QString &draft);
// The tags without every entry equal to `tag`.
QStringList removing(const QStringList &tags, const QString &tag);

} // namespace Pelorin::WFTagRules
