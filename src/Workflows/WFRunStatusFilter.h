#pragma once
// The status choices of the run-history filter, in menu order.
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin {

enum class WFRunStatusFilter { All, Running, Completed, Failed, Stopped, Pending };

namespace WFRunStatusFilters {
const QList<WFRunStatusFilter> &all();
// "all", "running", ...: also the identity.
QString rawValue(WFRunStatusFilter filter);
// "All statuses", "Running", ...
QString label(WFRunStatusFilter filter);
// Exact, case-sensitive match of a raw value.
std::optional<WFRunStatusFilter> fromRawValue(QStringView raw);
} // namespace WFRunStatusFilters

} // namespace Pelorin
