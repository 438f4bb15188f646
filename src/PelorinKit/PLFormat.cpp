/*
 * Formats numbers, money, durations and relative dates for display, and parses hex colours. Most
 * number formatters build an ICU formatter for the current locale and pass it to one helper, which
 * falls back to plain digits when ICU reports an error. Relative dates first reduce two moments to
 * one signed count of the largest fitting unit, then let ICU word it. Values that cannot be shown
 * sensibly become a dash or a fixed word in the functions that check for them.
 */
#include "PLFormat.h"
#include "Shared/HexDigit.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>

#include <algorithm>
#include <cmath>

namespace Pelorin {

namespace {

// The C locale is mapped by hand to ICU's POSIX locale. A language tag that ICU cannot read gives
// the root locale rather than an error.
icu::Locale currentLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? result : icu::Locale::getRoot();
}

// Both types hold UTF-16, so the units are copied unchanged. The length is passed because ICU's
// buffer need not end in a zero.
QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString format(const icu::number::LocalizedNumberFormatter &formatter, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    // Both calls share one status: after a failed formatDouble, toString does nothing and the
    // error is still there to be tested.
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? toQString(text) : QString::number(value);
}

// Ties go to the even digit: with at most two fraction digits, 0.125 gives 0.12 and 0.375 gives
// 0.38.
icu::number::LocalizedNumberFormatter decimal(int minFraction, int maxFraction)
{
    return icu::number::NumberFormatter::withLocale(currentLocale())
        .precision(icu::number::Precision::minMaxFraction(minFraction, maxFraction))
        .roundingMode(UNUM_ROUND_HALFEVEN);
}

// The number of whole `add` steps from `now` towards `date` (never past it).
template<typename Add>
qint64 wholeSteps(const QDateTime &now, const QDateTime &date, qint64 estimate, Add add)
{
    const bool forward = date >= now;
    // Every try adds all n steps to `now` at once. Adding months one by one would drift at month
    // ends: 31 January plus two months is 31 March, but by way of 28 February it would be 28
    // March.
    const auto within = [&](qint64 n) { return forward ? add(now, n) <= date : add(now, -n) >= date; };
    qint64 n = std::max<qint64>(estimate, 0);
    // The estimate may be off either way. From 31 January to 1 March of a common year it is 2
    // months, but 31 March lies past the date, so n drops to 1.
    while (n > 0 && !within(n))
        --n;
    while (within(n + 1))
        ++n;
    return n;
}

struct Offset
{
    // Positive for the future, negative for the past.
    double value;
    URelativeDateTimeUnit unit;
};

// The largest calendar unit in which `date` differs from `now`, as the platform's relative
// formatter chooses it: years, months, weeks, days, hours, minutes, seconds.
Offset largestUnit(const QDateTime &now, const QDateTime &date)
{
    const double sign = date >= now ? 1 : -1;
    // Counts calendar months only, without day or time: 31 December to 1 January gives 1, which
    // wholeSteps brings down to 0.
    const qint64 monthEstimate = std::abs(
        qint64(date.date().year() - now.date().year()) * 12 + (date.date().month() - now.date().month()));
    if (const qint64 years = wholeSteps(
            now, date, monthEstimate / 12, [](const QDateTime &d, qint64 n) { return d.addYears(int(n)); }))
        return { sign * double(years), UDAT_REL_UNIT_YEAR };
    if (const qint64 months = wholeSteps(
            now, date, monthEstimate, [](const QDateTime &d, qint64 n) { return d.addMonths(int(n)); }))
        return { sign * double(months), UDAT_REL_UNIT_MONTH };
    // From 23:00 to 01:00 the next day the estimate is 1, but a full day would pass the date, so
    // the result is 0 and the hours below report 2.
    const qint64 days = wholeSteps(now, date, std::abs(now.date().daysTo(date.date())),
        [](const QDateTime &d, qint64 n) { return d.addDays(n); });
    // Whole months have been ruled out by now, so this covers 7 days up to just under a month: 20
    // days make 2 weeks.
    if (days >= 7)
        return { sign * double(days / 7), UDAT_REL_UNIT_WEEK };
    if (days > 0)
        return { sign * double(days), UDAT_REL_UNIT_DAY };
    // Fractions are cut, not rounded: 1999 ms is 1 second, and 3599 seconds are 59 minutes.
    const qint64 seconds = std::abs(now.msecsTo(date)) / 1000;
    if (seconds >= 3600)
        return { sign * double(seconds / 3600), UDAT_REL_UNIT_HOUR };
    if (seconds >= 60)
        return { sign * double(seconds / 60), UDAT_REL_UNIT_MINUTE };
    // Zero is returned without a sign, as the caller decides how it is worded.
    return { seconds == 0 ? 0.0 : sign * double(seconds), UDAT_REL_UNIT_SECOND };
}

} // namespace

namespace PLFormat {

QString compact(double value)
{
    // Building the formatter costs far more than formatting, and a chart formats a value per row
    // on every pointer move: one per thread, rebuilt when the locale changes.
    thread_local QLocale builtFor;
    thread_local std::optional<icu::number::LocalizedNumberFormatter> formatter;
    const QLocale locale;
    // The empty check is needed for the first call, when builtFor may already equal the current
    // locale.
    if (!formatter || locale != builtFor) {
        formatter = icu::number::NumberFormatter::withLocale(currentLocale())
                        .notation(icu::number::Notation::compactShort())
                        .precision(icu::number::Precision::minMaxFraction(0, 1))
                        .roundingMode(UNUM_ROUND_HALFEVEN);
        builtFor = locale;
    }
    return format(*formatter, value);
}

QString percent(double fraction)
{
    // The choice is made before rounding: 0.00999 gives "1.00%" in English, while 0.01 gives
    // "1.0%". Zero and negative fractions get one digit.
    const int digits = fraction > 0 && fraction < 0.01 ? 2 : 1;
    // ICU's percent unit only adds the sign; the scale multiplies by 100.
    return format(icu::number::NumberFormatter::withLocale(currentLocale())
                      .unit(icu::NoUnit::percent())
                      .scale(icu::number::Scale::powerOfTen(2))
                      .precision(icu::number::Precision::fixedFraction(digits))
                      .roundingMode(UNUM_ROUND_HALFEVEN),
        fraction);
}

// Ties go to the even number: 0.125 gives 12 percent and 0.375 gives 38.
QString wholePercent(double fraction)
{
    return format(icu::number::NumberFormatter::withLocale(currentLocale())
                      .unit(icu::NoUnit::percent())
                      .scale(icu::number::Scale::powerOfTen(2))
                      .precision(icu::number::Precision::integer())
                      .roundingMode(UNUM_ROUND_HALFEVEN),
        fraction);
}

QString latency(std::optional<double> milliseconds)
{
    if (!milliseconds || !std::isfinite(*milliseconds))
        return QStringLiteral("\u2014");
    const double ms = *milliseconds;
    // The unrounded value is tested, so 999.6 stays in milliseconds and reads "1000ms".
    if (ms >= 1000)
        return QString::number(ms / 1000, 'f', 2) + u's';
    // std::round halves away from zero; the range check keeps the conversion defined.
    const double rounded = std::round(ms);
    // Only the low end needs a check, as values from 1000 up have already returned.
    if (rounded < -9.2e18)
        return QStringLiteral("\u2014");
    return QString::number(qint64(rounded)) + u"ms";
}

QString credits(double amount)
{
    return format(decimal(0, 2), amount);
}

QString money(double amount, QStringView currency)
{
    if (!std::isfinite(amount))
        return QStringLiteral("\u2014");
    const QString code = currency.trimmed().toString().toUpper();
    // Checked after upper-casing, so " usd " passes as "USD". The size test also covers the three
    // reads by index below.
    const bool letters
        = code.size() == 3 && std::ranges::all_of(code, [](QChar c) { return c >= u'A' && c <= u'Z'; });
    if (letters) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU expects a zero-terminated code, hence the fourth element.
        const char16_t iso[4]
            = { char16_t(code[0].unicode()), char16_t(code[1].unicode()), char16_t(code[2].unicode()), 0 };
        const icu::CurrencyUnit unit(iso, status);
        // No precision is set, so ICU uses the currency's own number of decimals, such as none for
        // yen. If ICU rejects the code, the plain form below is used.
        if (U_SUCCESS(status))
            return format(icu::number::NumberFormatter::withLocale(currentLocale()).unit(unit), amount);
    }
    const QString number = format(decimal(2, 2), amount);
    // A code of the cloud's own goes in as its isolated start.
    return code.isEmpty()
        ? number
        : OutsideText::sentence(QStringLiteral("%1 %2"), OutsideText::Ours { number }, Outside(code));
}

QString money(double amount, const Outside &currency)
{
    // Its row is enough for a code and keeps a megabyte one from being cased whole.
    const QString code = currency.row();
    // The view points into the local string, which lives until the call has returned.
    return money(amount, QStringView(code));
}

QString relative(
    const std::optional<QDateTime> &date, const QDateTime &now, RelativeStyle style, RelativeWords words)
{
    if (!date || !date->isValid() || !now.isValid())
        return QStringLiteral("never");
    // Both go to local time first, because years, months and days are counted on the user's
    // calendar.
    const Offset offset = largestUnit(now.toLocalTime(), date->toLocalTime());
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(currentLocale(), nullptr,
        style == RelativeStyle::Short ? UDAT_STYLE_SHORT : UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE,
        status);
    icu::UnicodeString text;
    if (U_SUCCESS(status) && words == RelativeWords::Counted) {
        // The sign of a zero says which way: -0 reads "0 seconds ago", not "in 0 seconds".
        formatter.formatNumeric(offset.value == 0 ? -0.0 : offset.value, offset.unit, text, status);
    } else if (U_SUCCESS(status)) {
        formatter.format(offset.value, offset.unit, text, status);
    }
    // An ICU error gives an empty string, which differs from the "never" of a missing date.
    return U_SUCCESS(status) ? toQString(text) : QString();
}

} // namespace PLFormat

std::optional<RGB> hexRGB(QStringView text)
{
    text = trimmedHorizontallyView(text);
    if (text.startsWith(u'#'))
        text = text.mid(1);
    // Counted after the "#" is gone but with a sign still in place; it also ensures that front()
    // has a character to read.
    if (text.size() != 6)
        return std::nullopt;
    // Like the platform's integer reading, a sign may take the place of the first digit; a minus
    // is only readable as an unsigned number when the value is zero.
    const QChar sign = text.front();
    // After a sign five digits remain, so "+12345" reads as 0x012345.
    const QStringView digits = sign == u'+' || sign == u'-' ? text.mid(1) : text;
    quint32 value = 0;
    for (QChar c : digits) {
        const int nibble = hexDigit(c);
        if (nibble < 0)
            return std::nullopt;
        value = (value << 4) | quint32(nibble);
    }
    if (sign == u'-' && value != 0)
        return std::nullopt;
    // For "2563eb" the bytes are 37, 99 and 235, giving about 0.145, 0.388 and 0.922.
    return RGB { double((value >> 16) & 0xff) / 255.0, double((value >> 8) & 0xff) / 255.0,
        double(value & 0xff) / 255.0 };
}

} // namespace Pelorin
