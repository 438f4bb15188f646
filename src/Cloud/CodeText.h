#pragma once
// The texts and rules of the code activity page: its subtitle, tiles, repository filter, status
// text, table size and footnote, and the one web page it opens. Pure functions.
#include "Cloud/InsightsText.h"
#include "PelorinKit/CodeStats.h"
#include "Shared/ShownText.h"

namespace Pelorin::CodeText {

// "Default branch of each repo · past 30 days vs the 30 before".
ShownText subtitle(InsightRange range);
QList<InsightsText::Tile> kpis(const CodeStats &stats);
// The filter applies only from six repositories on: trimmed of blanks and tabs, on the full name
// or the app name, case-insensitively.
QList<CodeRepo> matching(const QList<CodeRepo> &repos, const QString &filter);
QString trimmedFilter(const QString &filter);
QString noMatchText(const QString &filter);
// "Sync failed", "Reading history…", "No commits", or when the last commit was.
QString status(const CodeRepo &repo, const QDateTime &now = QDateTime::currentDateTimeUtc());
ShownText footnote(const QList<CodeInstallation> &installations);
// The production web page of code activity; also where "Connect in Browser" goes.
QUrl webUrl();
// Only an http or https address of a repository may open.
bool opensRepo(const QUrl &url);

} // namespace Pelorin::CodeText
