/*
 * Makes the wording, web addresses and table sizes for the error list and the detail page, with no
 * state of its own. Text that comes from an app, such as a culprit or a release, goes through
 * OutsideText or its own shown form, while the program's own words are marked with
 * ShownText::ours. Callers can pass the current time in, so relative dates in one text share one
 * reference point.
 */
#include "Cloud/ErrorsText.h"

#include "PelorinKit/CloudClient.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"

#include <QLocale>

namespace Pelorin::ErrorsText {

QString listTitle(bool scoped)
{
    return scoped ? QStringLiteral("Issues") : QStringLiteral("Errors");
}

// Both values go in through one arg() call, so a percent sign in the first could not be taken for
// the second placeholder.
ShownText listSubtitle(bool productionOnly, InsightRange range)
{
    return ShownText::ours(
        QStringLiteral("%1 · exceptions grouped into issues · %2")
            .arg(productionOnly ? QStringLiteral("Production apps") : QStringLiteral("All environments"),
                label(range).toLower()));
}

// Only the Open filter gets the cheerful text. No filter at all compares unequal to Open, so "All"
// gives "Nothing here."
ShownText emptyText(std::optional<ErrorStatus> status)
{
    return ShownText::ours(status == ErrorStatus::Open ? QStringLiteral("No open issues — nice.")
                                                       : QStringLiteral("Nothing here."));
}

// The doubled backslash before n stays in the text as a JSON escape inside the stack string, while
// the single ones are real line breaks that lay out the sample.
QString sampleBody()
{
    return QStringLiteral(
        "{ \"errors\": [{ \"type\": \"TypeError\", \"message\": \"Cannot read properties of undefined "
        "(reading "
        "'id')\",\n  \"stack\": \"TypeError: …\\n    at checkout (/app/routes/checkout.ts:42:13)\", \"url\": "
        "\"/checkout\", \"user_id\": \"u_123\", \"release\": \"1.4.2\" }] }");
}

QString copyText(const ErrorGroup &group)
{
    return group.type.wire() + QStringLiteral(": ") + group.message.wire(); // not shown: Copy's text, as sent
}

// Open is the usual state and gets no pill, so callers must handle nullopt.
std::optional<QString> statusPill(const Outside &status)
{
    const ErrorStatus mapped = errorStatusFromText(status.wire());
    if (mapped == ErrorStatus::Open)
        return std::nullopt;
    return label(mapped);
}

// The culprit comes from outside and is set into the sentence as such; the two times are marked as
// ours. Without a culprit the whole line is our own text.
ShownText rowMeta(const ErrorGroup &group, const QDateTime &now)
{
    // Counted after "last" and "first": never "first last week".
    const auto when = [&now](const std::optional<QDateTime> &date) {
        return PLFormat::relative(date, now, PLFormat::RelativeStyle::Long, PLFormat::RelativeWords::Counted);
    };
    const QString last = when(group.lastSeenAt);
    const QString first = when(group.firstSeenAt);
    if (group.culprit)
        return OutsideText::sentence(QStringLiteral("· %1 · last %2 · first %3"), *group.culprit,
            OutsideText::Ours { last }, OutsideText::Ours { first });
    return ShownText::ours(QStringLiteral("· last %1 · first %2").arg(last, first));
}

namespace {

// The card names at most five, each isolated so that none reorders the list.
ShownText releaseList(const QList<Outside> &releases)
{
    // Each count has its own pattern so that every release is a separate argument. The default
    // case reads five entries and ignores further ones; detailRows() cuts the list to five
    // beforehand.
    switch (releases.size()) {
    case 0:
        return {};
    case 1:
        return OutsideText::sentence(QStringLiteral("%1"), releases[0]);
    case 2:
        return OutsideText::sentence(QStringLiteral("%1, %2"), releases[0], releases[1]);
    case 3:
        return OutsideText::sentence(QStringLiteral("%1, %2, %3"), releases[0], releases[1], releases[2]);
    case 4:
        return OutsideText::sentence(
            QStringLiteral("%1, %2, %3, %4"), releases[0], releases[1], releases[2], releases[3]);
    default:
        return OutsideText::sentence(QStringLiteral("%1, %2, %3, %4, %5"), releases[0], releases[1],
            releases[2], releases[3], releases[4]);
    }
}

} // namespace

// Dropping the final slash avoids a double one: a base path of "/" with id 42 gives "/errors/42".
// Without an id the address is that of the list.
QUrl webUrl(std::optional<qint64> id)
{
    QUrl url = CloudClient::productionBaseURL();
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    path += QStringLiteral("/errors");
    if (id)
        path += u'/' + QString::number(*id);
    url.setPath(path);
    return url;
}

// The order of the date's parts is fixed, but month names and the time format follow the user's
// locale.
QString dateTime(const QDateTime &date)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

// Resolved, Culprit and Releases appear only when there is a value; the other rows are always
// there, in this order. A fingerprint shorter than 16 characters is shown whole.
QList<DetailRow> detailRows(const ErrorGroupDetail &detail, const QDateTime &now)
{
    const QLocale locale;
    const ErrorGroupRow &g = detail.g;
    QList<DetailRow> rows {
        { ShownText::ours(QStringLiteral("Total events")), ShownText::ours(locale.toString(g.count)) },
        { ShownText::ours(QStringLiteral("Users (recent)")),
            ShownText::ours(locale.toString(detail.recentUsers())) },
        { ShownText::ours(QStringLiteral("First seen")), ShownText::ours(dateTime(g.firstSeenAt)) },
        { ShownText::ours(QStringLiteral("Last seen")),
            ShownText::ours(PLFormat::relative(g.lastSeenAt, now)) },
    };
    if (g.resolvedAt)
        rows.append(
            { ShownText::ours(QStringLiteral("Resolved")), ShownText::ours(dateTime(*g.resolvedAt)) });
    if (g.culprit)
        // Whole: the card's label shows its beginning and copies it all.
        rows.append({ ShownText::ours(QStringLiteral("Culprit")), g.culprit->shown(), *g.culprit, true });
    // Each release is the app's own name for it.
    if (const QList<Outside> releases = detail.releases().mid(0, 5); !releases.isEmpty())
        rows.append({ ShownText::ours(QStringLiteral("Releases")), releaseList(releases) });
    // Its short start, as a commit hash shows: the first 16 characters, on one line.
    rows.append({ ShownText::ours(QStringLiteral("Fingerprint")),
        Outside(g.fingerprint.wire().left(16)).row(), std::nullopt, true });
    return rows;
}

// Grows by 24 per event up to ten, plus a fixed 40: 3 events give 112, while 10 and 25 both give
// 280.
int eventsTableHeight(qsizetype events)
{
    return int(std::min<qsizetype>(events, 10)) * 24 + 40;
}

// Must use the same limit as the height above: ten events still fit, the eleventh needs scrolling.
bool eventsTableScrolls(qsizetype events)
{
    return events > 10;
}

} // namespace Pelorin::ErrorsText
