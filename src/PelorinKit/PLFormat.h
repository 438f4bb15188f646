#pragma once
// Text formatters for the numbers and dates of the cloud dashboards. Pure functions of their input,
// the current QLocale (read on every call, so a changed default locale applies at once) and, for
// relative dates, "now". Thread-safe.
#include "Shared/Outside.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace Pelorin {

namespace PLFormat {

// Compact short notation, 0 or 1 fraction digits: 12.34 -> "12.3", 1234 -> "1.2K", 1000000 -> "1M".
QString compact(double value);
// A fraction as percent: 1 fraction digit, 2 when strictly between 0 and 0.01 (0.005 -> "0.50%").
QString percent(double fraction);
// A fraction as a whole percent in the locale's own form: 0.383 -> "38%".
QString wholePercent(double fraction);
// "—" without a value; below 1000 whole milliseconds ("13ms"), else seconds with two decimals
// ("1.23s"), both independent of the locale. A value that is not finite gives "—".
QString latency(std::optional<double> milliseconds);
// Decimal with grouping and 0 to 2 fraction digits: 1234.5 -> "1,234.5".
QString credits(double amount);
// An amount in the main unit of an ISO currency, in the locale's currency style: 49 in "usd" gives
// "$49.00" in English (US). The code is upper-cased; a code that is not three letters gives the
// amount with two fraction digits and the code after it. A value that is not finite gives "—".
QString money(double amount, QStringView currency);
// The same with the cloud's currency code, which goes in only as its isolated start.
QString money(double amount, const Outside &currency);
// "never" without a date; else the date relative to `now` in words ("5 minutes ago", "yesterday",
// "in 2 hours"), in the largest calendar unit that is not zero. The short style abbreviates the
// units ("5 min. ago"). Counted words never name the day or the week ("1 day ago", "1 week ago",
// "0 seconds ago"), for a date that follows words of a sentence: "first 1 week ago", where the
// named words read "first last week".
enum class RelativeStyle { Long, Short };
enum class RelativeWords { Named, Counted };
QString relative(const std::optional<QDateTime> &date, const QDateTime &now = QDateTime::currentDateTimeUtc(),
    RelativeStyle style = RelativeStyle::Long, RelativeWords words = RelativeWords::Named);

} // namespace PLFormat

// sRGB components from 0 to 1.
struct RGB
{
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const RGB &, const RGB &) = default;
};

// A colour written as six hexadecimal digits, with an optional leading "#" and surrounding blanks:
// "#2563eb", " 2563EB ". Nothing for any other text.
std::optional<RGB> hexRGB(QStringView text);

} // namespace Pelorin
