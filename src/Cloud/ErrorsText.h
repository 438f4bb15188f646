#pragma once
// The texts and sizes of the error pages: the list's title, subtitle, empty state and sample body,
// the detail's header, details grid and events table. Pure functions of their input and the locale.
#include "PelorinKit/ErrorGroup.h"
#include "Shared/ShownText.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace Pelorin::ErrorsText {

// The list: "Errors" across all apps, "Issues" for one app.
QString listTitle(bool scoped);
// "Production apps · exceptions grouped into issues · past 7 days".
ShownText listSubtitle(bool productionOnly, InsightRange range);
// "No open issues — nice." under the Open filter, "Nothing here." otherwise.
ShownText emptyText(std::optional<ErrorStatus> status);
// The sample error report of the empty list.
QString sampleBody();
// "TypeError: message" for the clipboard.
QString copyText(const ErrorGroup &group);
// The group's pill ("Resolved", "Ignored"); nothing for an open group.
std::optional<QString> statusPill(const Outside &status);
// "· last 5 minutes ago · first 2 days ago", with "· culprit " before it when there is one.
ShownText rowMeta(const ErrorGroup &group, const QDateTime &now = QDateTime::currentDateTimeUtc());

// The production web page of the list ("/errors") or of one group ("/errors/42").
QUrl webUrl(std::optional<qint64> id = std::nullopt);

struct DetailRow
{
    ShownText label;
    ShownText value;
    std::optional<Outside> whole; // the cloud's text, for the card's label to bound and copy whole
    bool mono = false;
    friend bool operator==(const DetailRow &, const DetailRow &) = default;
};
// Total events, Users (recent), First seen, Last seen, Resolved?, Culprit?, Releases?, Fingerprint.
QList<DetailRow> detailRows(
    const ErrorGroupDetail &detail, const QDateTime &now = QDateTime::currentDateTimeUtc());
// "Dec 5, 2026, 14:05" in the local zone.
QString dateTime(const QDateTime &date);
// The events table: min(n, 10) rows of 24 plus 40; it scrolls past 10 events.
int eventsTableHeight(qsizetype events);
bool eventsTableScrolls(qsizetype events);

} // namespace Pelorin::ErrorsText
