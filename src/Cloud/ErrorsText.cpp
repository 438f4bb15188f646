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

QString listSubtitle(bool productionOnly, InsightRange range)
{
    return (productionOnly ? QStringLiteral("Production apps") : QStringLiteral("All environments"))
        + QStringLiteral(" · exceptions grouped into issues · ") + label(range).toLower();
}

QString emptyText(std::optional<ErrorStatus> status)
{
    return status == ErrorStatus::Open ? QStringLiteral("No open issues — nice.")
                                       : QStringLiteral("Nothing here.");
}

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

std::optional<QString> statusPill(const Outside &status)
{
    const ErrorStatus mapped = errorStatusFromText(status.wire());
    if (mapped == ErrorStatus::Open)
        return std::nullopt;
    return label(mapped);
}

QString rowMeta(const ErrorGroup &group, const QDateTime &now)
{
    QString text;
    if (group.culprit)
        text = OutsideText::sentence(QStringLiteral("· %1 "), *group.culprit);
    // Counted after "last" and "first": never "first last week".
    const auto when = [&now](const std::optional<QDateTime> &date) {
        return PLFormat::relative(date, now, PLFormat::RelativeStyle::Long, PLFormat::RelativeWords::Counted);
    };
    return text + QStringLiteral("· last ") + when(group.lastSeenAt) + QStringLiteral(" · first ")
        + when(group.firstSeenAt);
}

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

QString dateTime(const QDateTime &date)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QList<DetailRow> detailRows(const ErrorGroupDetail &detail, const QDateTime &now)
{
    const QLocale locale;
    const ErrorGroupRow &g = detail.g;
    QList<DetailRow> rows {
        { QStringLiteral("Total events"), locale.toString(g.count) },
        { QStringLiteral("Users (recent)"), locale.toString(detail.recentUsers()) },
        { QStringLiteral("First seen"), dateTime(g.firstSeenAt) },
        { QStringLiteral("Last seen"), PLFormat::relative(g.lastSeenAt, now) },
    };
    if (g.resolvedAt)
        rows.append({ QStringLiteral("Resolved"), dateTime(*g.resolvedAt) });
    if (g.culprit)
        // Whole: the card's label shows its beginning and copies it all.
        rows.append({ QStringLiteral("Culprit"), g.culprit->wire(), true });
    // Each release is the app's own name for it, isolated so that none reorders the list.
    QStringList releases;
    for (const Outside &release : detail.releases().mid(0, 5))
        releases.append(OutsideText::sentence(QStringLiteral("%1"), release));
    if (!releases.isEmpty())
        rows.append({ QStringLiteral("Releases"), releases.join(QStringLiteral(", ")) });
    // Its short start, as a commit hash shows: the first 16 characters, on one line.
    rows.append({ QStringLiteral("Fingerprint"), Outside(g.fingerprint.wire().left(16)).row(), true });
    return rows;
}

int eventsTableHeight(qsizetype events)
{
    return int(std::min<qsizetype>(events, 10)) * 24 + 40;
}

bool eventsTableScrolls(qsizetype events)
{
    return events > 10;
}

} // namespace Pelorin::ErrorsText
