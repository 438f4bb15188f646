#pragma once
// What a figure page says when some of the figures it shows are not fresh: a refresh failed for
// them and they are the ones an earlier load read. Every figure page says it in these words, under
// or in place of its error line. Pure functions.
#include "Shared/ShownText.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace Pelorin::StaleFigures {

// "The figures shown are from an earlier load." when `stale` holds all `shown` figures (a
// page whose refresh failed as a whole), else "Not refreshed: p50 / p95 and ROI. These show figures
// from an earlier load."; empty when nothing is stale.
QString text(const QStringList &stale, qsizetype shown);
// "Couldn't load: Anomalies and ROI." for figures whose request failed with nothing of an earlier
// load to show in their place; empty when there are none.
QString unread(const QStringList &figures);
// A figure's name in that line: a label of ours, or one of our sentences naming something from
// outside ("the run ⁨r2⁩").
using Figure = std::variant<QString, ShownText>;
// The same line over names some of which are shown texts: our labels go in as written, each shown
// one inside our sentence, so the line stays typed to the screen.
ShownText unreadNames(const QList<Figure> &figures);
// The sentence for a page whose figures all come from an earlier load.
QString all();
// A failed refresh's line over figures an earlier load read: `error`, then all() on a line of its
// own below it.
ShownText afterError(const ShownText &error);

} // namespace Pelorin::StaleFigures
