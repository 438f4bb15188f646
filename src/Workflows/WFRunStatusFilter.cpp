/*
 * Keeps one list of the choices and one switch for their raw values; label() and fromRawValue()
 * are both derived from these. A new status must be added to the enum, the list and the switch, or
 * it cannot be matched from its raw value.
 */
#include "WFRunStatusFilter.h"

namespace Pelorin::WFRunStatusFilters {

const QList<WFRunStatusFilter> &all()
{
    using F = WFRunStatusFilter;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<F> filters { F::All, F::Running, F::Completed, F::Failed, F::Stopped, F::Pending };
    return filters;
}

QString rawValue(WFRunStatusFilter filter)
{
    switch (filter) {
    case WFRunStatusFilter::All:
        return QStringLiteral("all");
    case WFRunStatusFilter::Running:
        return QStringLiteral("running");
    case WFRunStatusFilter::Completed:
        return QStringLiteral("completed");
    case WFRunStatusFilter::Failed:
        return QStringLiteral("failed");
    case WFRunStatusFilter::Stopped:
        return QStringLiteral("stopped");
    case WFRunStatusFilter::Pending:
        return QStringLiteral("pending");
    }
    return {};
}

QString label(WFRunStatusFilter filter)
{
    if (filter == WFRunStatusFilter::All)
        return QStringLiteral("All statuses");
    // Relies on a non-empty raw value, as the first character is replaced: "running" becomes
    // "Running".
    QString text = rawValue(filter);
    text[0] = text[0].toUpper();
    return text;
}

std::optional<WFRunStatusFilter> fromRawValue(QStringView raw)
{
    for (WFRunStatusFilter filter : all()) {
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

} // namespace Pelorin::WFRunStatusFilters
