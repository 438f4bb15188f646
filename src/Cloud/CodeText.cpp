/*
 * Turns loaded code activity figures into the texts the page shows, and holds its small rules:
 * which repositories a filter keeps and which addresses may open. The functions keep no state.
 * matching and noMatchText both go through trimmedFilter, so the message quotes the very text that
 * was searched for. CodeModel uses the filter and address rules, and CodeView the subtitle, tiles,
 * footnote and web address.
 */
#include "Cloud/CodeText.h"

#include "PelorinKit/CloudClient.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/JSONValue.h"
#include "Shared/OutsideText.h"

#include <cmath>

namespace Pelorin::CodeText {

ShownText subtitle(InsightRange range)
{
    return ShownText::ours(QStringLiteral("Default branch of each repo · %1 vs the %2 before")
                               .arg(label(range).toLower(), QString::number(days(range))));
}

QList<InsightsText::Tile> kpis(const CodeStats &stats)
{
    const CodeTotals &t = stats.totals;
    const auto plain = [](QString text) { return GrowthLine { std::move(text), NamedColor::Secondary }; };
    const QString bots = t.botCommits > 0 ? PLFormat::compact(t.botCommits) + QStringLiteral(" by bots")
                                          : QStringLiteral("No prior data");
    // The sign is chosen from the net and the size formatted without it, so no second sign can
    // appear. With 120 added and 200 removed the net is -80: a minus sign, then 80. A net of 0
    // gets a plus.
    const double net = t.additions - t.deletions;
    const QString netText
        = (net >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + PLFormat::compact(std::fabs(net));
    // Connected repos are counted from the whole list, quiet ones included. The days come from the
    // range carried by the stats, not from the picker, so they belong to the figures beside them.
    return {
        { QStringLiteral("Commits"), PLFormat::compact(t.commits),
            growthLine(t.commits, t.prevCommits, true, bots),
            QStringLiteral("point.3.connected.trianglepath.dotted") },
        { QStringLiteral("Lines added"), PLFormat::compact(t.additions),
            growthLine(t.additions, t.prevAdditions, true), QStringLiteral("plus.forwardslash.minus") },
        { QStringLiteral("Lines removed"), PLFormat::compact(t.deletions),
            growthLine(t.deletions, t.prevDeletions, false), QStringLiteral("minus") },
        { QStringLiteral("Net lines"), netText, plain(QStringLiteral("Added minus removed")),
            QStringLiteral("equal") },
        { QStringLiteral("Active repos"), PLFormat::compact(t.activeRepos),
            growthLine(t.activeRepos, t.prevActiveRepos, true,
                QStringLiteral("of ") + QString::number(stats.repos.size()) + QStringLiteral(" connected")),
            QStringLiteral("folder") },
        { QStringLiteral("Contributors"), PLFormat::compact(t.contributors),
            growthLine(t.contributors, t.prevContributors, true,
                QString::number(saturatingInt64(t.activeDays)) + QStringLiteral(" of ")
                    + QString::number(days(stats.range)) + QStringLiteral(" days with commits")),
            QStringLiteral("person.2") },
    };
}

// Only spaces and tabs at the ends go; blanks inside the text and other white space stay. Two
// spaces, "my app" and a tab make 9 characters: start stops at 2, end at 8, and mid(2, 6) gives
// "my app".
QString trimmedFilter(const QString &filter)
{
    qsizetype start = 0;
    qsizetype end = filter.size();
    const auto blank = [&](qsizetype i) { return filter.at(i) == u' ' || filter.at(i) == u'\t'; };
    while (start < end && blank(start))
        ++start;
    // The bound against start matters for a text of blanks only: the first loop has already moved
    // start up to end, so this one does not run and the result is empty.
    while (end > start && blank(end - 1))
        --end;
    return filter.mid(start, end - start);
}

QList<CodeRepo> matching(const QList<CodeRepo> &repos, const QString &filter)
{
    const QString needle = trimmedFilter(filter);
    // The model keeps its filter across reloads, but the page offers a filter field only from six
    // repositories on. Without this limit, a filter typed over eight repositories would still hide
    // rows after a reload brought four, with no field to clear it. The limit must agree with the
    // one in CodeView::reposCard.
    if (needle.isEmpty() || repos.size() <= 5)
        return repos;
    QList<CodeRepo> kept;
    for (const CodeRepo &repo : repos) {
        if (repo.fullName.wire().contains(needle, Qt::CaseInsensitive)
            || (repo.appName && repo.appName->wire().contains(needle, Qt::CaseInsensitive)))
            kept.append(repo);
    }
    return kept;
}

QString noMatchText(const QString &filter)
{
    return OutsideText::sentence(QStringLiteral("No repos match “%1”."), trimmedFilter(filter));
}

QString status(const CodeRepo &repo, const QDateTime &now)
{
    // The order of the tests sets which state wins. A failed sync hides all others, and a
    // repository still reading its history says so even while it has no last commit, instead of
    // claiming "No commits".
    if (repo.syncError)
        return QStringLiteral("Sync failed");
    if (repo.backfilling)
        return QStringLiteral("Reading history…");
    if (!repo.lastCommitAt)
        return QStringLiteral("No commits");
    return PLFormat::relative(repo.lastCommitAt, now);
}

ShownText footnote(const QList<CodeInstallation> &installations)
{
    // Each account isolated, and broken inside a long run: a long name reordered the note and
    // widened the page past the window. The list goes in as made: each entry is a sentence already.
    QStringList entries;
    for (const CodeInstallation &installation : installations)
        entries.append(OutsideText::sentence(
            installation.suspended ? QStringLiteral("%1 (suspended)") : QStringLiteral("%1"),
            installation.account.wrapped()));
    return OutsideText::sentence(
        QStringLiteral("Lines leave out merge commits and, on commits over 1,500 lines, lockfiles, schema "
                       "snapshots, build output and other generated files. Connected: %1."),
        OutsideText::Ours { entries.join(QStringLiteral(", ")) });
}

QUrl webUrl()
{
    QUrl url = CloudClient::productionBaseURL();
    QString path = url.path();
    // Keeps the joined path from getting a double slash: "/" becomes empty and then "/code", and
    // "/x/" becomes "/x/code".
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/code"));
    return url;
}

bool opensRepo(const QUrl &url)
{
    // The address comes from the loaded data and goes to the browser, so other schemes, such as
    // file, are refused, and so is an address without a host. Comparing with lower case is enough,
    // as QUrl stores the scheme that way.
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
}

} // namespace Pelorin::CodeText
