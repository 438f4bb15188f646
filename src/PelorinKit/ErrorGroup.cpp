/*
 * Maps the status and sort values of error groups to texts and icon names, and sums up a group's
 * event list. The summaries cover only the events in the list, which may be fewer than the group
 * has had.
 */
#include "PelorinKit/ErrorGroup.h"

#include <QSet>

namespace Pelorin {

QString label(ErrorStatus status)
{
    switch (status) {
    case ErrorStatus::Open:
        return QStringLiteral("Open");
    case ErrorStatus::Resolved:
        return QStringLiteral("Resolved");
    case ErrorStatus::Ignored:
        return QStringLiteral("Ignored");
    }
    return {};
}

ErrorStatus errorStatusFromText(QStringView text)
{
    if (text == u"resolved")
        return ErrorStatus::Resolved;
    if (text == u"ignored")
        return ErrorStatus::Ignored;
    // Unknown text, including other capitalisation such as "Resolved", counts as open.
    return ErrorStatus::Open;
}

QString label(ErrorSort sort)
{
    switch (sort) {
    case ErrorSort::Events:
        return QStringLiteral("Most events");
    case ErrorSort::Recent:
        return QStringLiteral("Last seen");
    case ErrorSort::New:
        return QStringLiteral("First seen");
    }
    return {};
}

QString systemImage(ErrorSort sort)
{
    switch (sort) {
    case ErrorSort::Events:
        return QStringLiteral("bolt");
    case ErrorSort::Recent:
        return QStringLiteral("clock");
    case ErrorSort::New:
        return QStringLiteral("sparkle");
    }
    return {};
}

std::optional<Outside> ErrorGroupDetail::latestStack() const
{
    if (events.isEmpty())
        return std::nullopt;
    // Nothing is sorted here: the first event is taken as the latest, so the list must come newest
    // first.
    return events.first().stack;
}

qint64 ErrorGroupDetail::recentUsers() const
{
    QSet<Outside> users;
    for (const ErrorEvent &event : events) {
        // Events without a user are left out: users a, b, a and one unknown give 2.
        if (event.userExternalId)
            users.insert(*event.userExternalId);
    }
    return users.size();
}

QList<Outside> ErrorGroupDetail::releases() const
{
    QList<Outside> result;
    for (const ErrorEvent &event : events) {
        // Keeps the order of first appearance, so 1.2, 1.1, 1.2 gives 1.2, 1.1.
        if (event.release && !result.contains(*event.release))
            result.append(*event.release);
    }
    return result;
}

} // namespace Pelorin
