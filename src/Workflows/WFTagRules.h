#pragma once
// The rules behind the tag views, without widgets: what the tag editor adds, removes and suggests,
// and where the wrapping tag layout puts its children. Pure; any thread.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <optional>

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

// Wrapping rows: left to right, a new row when a child would pass the width, except for the first
// child of a row, which stays even when it is wider. `spacing` is both gaps.
// The size for a proposed width (open: wraps at 400 and reports the widest row).
QSizeF flowSize(const QList<QSizeF> &sizes, std::optional<double> width, double spacing);
// The top-left corner of each child inside `bounds`.
QList<QPointF> flowPlaces(const QList<QSizeF> &sizes, const QRectF &bounds, double spacing);

} // namespace Pelorin::WFTagRules
