/*
 * Turns the productivity reply into tiles and short lists of rows, keeping the reply's order and
 * cutting each list to a fixed length. A missing summary or list is handled like an empty one, so
 * callers need no checks of their own. Runner text is passed on in its shown or wrapped form, and
 * ours() is kept for our own words and figures.
 */
#include "Analytics/AnalyticsProductivityText.h"

#include "PelorinKit/Fmt.h"

namespace Pelorin::AnalyticsProductivityText {

namespace {

// mid() stops at the list's end, so a list shorter than `limit` comes back whole.
template<class T> QList<T> productivityFirst(const std::optional<QList<T>> &list, qsizetype limit)
{
    return list.value_or(QList<T>()).mid(0, limit);
}

} // namespace

QList<AnalyticsOverviewText::Tile> tiles(const AnalyticsProductivity &productivity)
{
    const AnalyticsProductivitySummary summary
        = productivity.summary.value_or(AnalyticsProductivitySummary());
    const QString none = QStringLiteral("—");
    // Percent in the reply, a fraction for Fmt::percent(): 64 becomes 0.64 and reads "64% of
    // tracked time". The score is printed as it is, rounded to a whole number.
    const std::optional<double> active = summary.activePercentage;
    const std::optional<double> score = summary.averageProductivityScore;
    return {
        AnalyticsOverviewText::ourTile(QObject::tr("Sessions"),
            summary.totalSessions ? QString::number(*summary.totalSessions) : none,
            QObject::tr("last 7 days"), QStringLiteral("person.badge.clock"), NamedColor::Accent),
        AnalyticsOverviewText::ourTile(QObject::tr("Active time"), Fmt::duration(summary.totalActiveTime),
            QObject::tr("%1 of tracked time")
                .arg(Fmt::percent(active ? std::optional(*active / 100) : std::nullopt)),
            QStringLiteral("keyboard"), NamedColor::Accent),
        AnalyticsOverviewText::ourTile(QObject::tr("Productivity score"),
            score ? QString::asprintf("%.0f", *score) : none, QObject::tr("average"),
            QStringLiteral("gauge.with.dots.needle.50percent"), NamedColor::Accent),
        AnalyticsOverviewText::ourTile(QObject::tr("Automation opportunity"),
            Fmt::duration(summary.totalTimeSavingsOpportunity), QObject::tr("repetitive work found"),
            QStringLiteral("wand.and.stars"), NamedColor::Purple),
    };
}

QList<Row> topApps(const AnalyticsProductivity &productivity)
{
    QList<Row> rows;
    // An app without a name keeps its row, with an empty text beside its time.
    for (const AnalyticsProductivityApp &app : productivityFirst(productivity.topApps, 10))
        rows.append({ app.name ? app.name->shown() : ShownText(), ShownText::ours(Fmt::duration(app.time)) });
    return rows;
}

QList<Row> patterns(const AnalyticsProductivity &productivity)
{
    QList<Row> rows;
    for (const AnalyticsProductivityNote &pattern : productivityFirst(productivity.patterns, 10)) {
        // First one present wins: title, name, pattern, and last the inline text. A note with just
        // a name and a pattern is headed by its name.
        const std::optional<Outside> title
            = pattern.title ? pattern.title : (pattern.name ? pattern.name : pattern.pattern);
        rows.append({ title.value_or(pattern.inlineText).wrapped(),
            pattern.description ? pattern.description->wrapped() : ShownText() });
    }
    return rows;
}

QList<ShownText> insights(const AnalyticsProductivity &productivity)
{
    QList<ShownText> list;
    // Here the order is title, message, inline text; a description is not used.
    for (const AnalyticsProductivityNote &insight : productivityFirst(productivity.recentInsights, 8))
        list.append(insight.title.value_or(insight.message.value_or(insight.inlineText)).wrapped());
    return list;
}

} // namespace Pelorin::AnalyticsProductivityText
