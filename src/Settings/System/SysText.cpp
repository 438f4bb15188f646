/*
 * Formats dates and backup details for display, with a dash standing in for a missing value.
 */
#include "Settings/System/SysText.h"

#include "PelorinKit/PLFormat.h"
#include "Shared/JSONValue.h"
#include "Shared/OutsideText.h"
#include "Shared/StandardizedPath.h"

#include <QLocale>

namespace Pelorin::SysText {

QString dateTime(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return QStringLiteral("—");
    const QLocale locale;
    const QDateTime local = date->toLocalTime();
    // Day, month and year keep this order in every locale; the month name and the time follow the
    // locale.
    return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString relative(const QDateTime &date, const QDateTime &now)
{
    // Works both ways: 44 seconds ahead also counts as now, 45 does not.
    if (std::abs(date.secsTo(now)) < 45)
        return QStringLiteral("just now");
    return PLFormat::relative(date, now, PLFormat::RelativeStyle::Short);
}

ShownText backupFileText(const Outside &filename, std::optional<double> size)
{
    // A size of 0 is still formatted as a size.
    return OutsideText::sentence(QStringLiteral("%1 · %2"), filename,
        OutsideText::Ours { size ? Fmt::byteCount(saturatingInt64(*size)) : QStringLiteral("—") });
}

} // namespace Pelorin::SysText
