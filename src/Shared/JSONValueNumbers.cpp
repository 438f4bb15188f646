// Number and date texts shared by the JSON value: numeric text, number to text, saturation and
// the internet date-time parser and writer.
#include "Shared/ISODate.h"
#include "Shared/JSONValueStorage.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace Pelorin {

namespace {

constexpr double TwoTo63 = 9223372036854775808.0;

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

bool isCSpace(unsigned c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

struct CivilDate
{
    qint64 year;
    unsigned month;
    unsigned day;
};

// The proleptic Gregorian date of a day count since 1970-01-01; year 0 is the year before 1.
CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return { qint64(yoe) + era * 400 + (month <= 2), month, day };
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The instants a four-digit year in UTC can name.
constexpr qint64 FirstSecond = daysFromCivil(0, 1, 1) * 86400;
constexpr qint64 LastSecond = daysFromCivil(9999, 12, 31) * 86400 + 86399;

unsigned daysInMonth(unsigned year, unsigned month)
{
    static constexpr unsigned days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM), the whole text.
template<typename Char> std::optional<QDateTime> parseInternetDateTime(const Char *p, size_t n)
{
    size_t i = 0;
    const auto at = [&](char c) { return i < n && unsigned(p[i]) == unsigned(char16_t(c)) && (++i, true); };
    const auto number = [&](int width, unsigned &out) {
        out = 0;
        for (int k = 0; k < width; ++k, ++i) {
            if (i >= n || unsigned(p[i]) < '0' || unsigned(p[i]) > '9')
                return false;
            out = out * 10 + (unsigned(p[i]) - '0');
        }
        return true;
    };
    unsigned year, month, day, hour, minute, second;
    if (!number(4, year) || !at('-') || !number(2, month) || !at('-') || !number(2, day) || !at('T')
        || !number(2, hour) || !at(':') || !number(2, minute) || !at(':') || !number(2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59)
        return std::nullopt;
    qint64 millis = 0;
    if (at('.')) {
        const size_t start = i;
        for (qint64 scale = 100; i < n && unsigned(p[i]) >= '0' && unsigned(p[i]) <= '9'; ++i, scale /= 10)
            millis += scale * (unsigned(p[i]) - '0');
        if (i == start)
            return std::nullopt;
    }
    qint64 offsetMinutes = 0;
    if (!at('Z')) {
        const bool plus = at('+');
        if (!plus && !at('-'))
            return std::nullopt;
        unsigned zoneHours, zoneMinutes;
        if (!number(2, zoneHours) || !at(':') || !number(2, zoneMinutes) || zoneHours > 23
            || zoneMinutes > 59)
            return std::nullopt;
        offsetMinutes = (plus ? 1 : -1) * qint64(zoneHours * 60 + zoneMinutes);
    }
    if (i != n)
        return std::nullopt;
    const qint64 seconds
        = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
    // An offset can carry the instant out of the years that format() writes; refused, so that
    // every date read here is written back in a form read here.
    if (seconds < FirstSecond || seconds > LastSecond)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + millis, Qt::UTC);
}

} // namespace

namespace Internal {

int numberChars(double value, char *buf) noexcept
{
    char *const end = buf + 32;
    if (std::isnan(value)) {
        std::memcpy(buf, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        std::memcpy(buf, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
        return value < 0 ? 4 : 3;
    }
    if (value == std::trunc(value) && value >= -TwoTo63 && value < TwoTo63)
        return int(std::to_chars(buf, end, qint64(value)).ptr - buf);
    // Exponent form below 1e-4 and at 2^63 or beyond, like the C library's %g; shortest digits always.
    const char *sci = std::to_chars(buf, end, value, std::chars_format::scientific).ptr;
    const char *e = static_cast<const char *>(std::memchr(buf, 'e', size_t(sci - buf)));
    int exponent = 0;
    if (e)
        std::from_chars(e + (e[1] == '+' ? 2 : 1), sci, exponent); // the digits are not zero-terminated
    if (exponent < -4 || std::fabs(value) >= TwoTo63)
        return int(sci - buf);
    return int(std::to_chars(buf, end, value, std::chars_format::fixed).ptr - buf);
}

// Whether `text` is all one decimal number: an optional sign, digits with an optional fraction
// (at least one digit in all) and an optional exponent. Not the hexadecimal, infinity or NaN forms.
bool isDecimal(std::string_view text)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

std::optional<double> numericUtf8(std::string_view text)
{
    // Text from outside is a number only as a finite decimal: "nan" would make a record unequal to
    // itself and break every sort that compares with "<".
    if (!isDecimal(text))
        return std::nullopt;
    const std::optional<double> value = decimalUtf8(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<double> decimalUtf8(std::string_view text)
{
    if (text.empty() || isCSpace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    QVarLengthArray<char, 64> buffer(qsizetype(text.size() + 1));
    std::memcpy(buffer.data(), text.data(), text.size());
    buffer[qsizetype(text.size())] = '\0';
    char *end = nullptr;
    const double value = strtod_l(buffer.data(), &end, cLocale());
    if (end != buffer.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<QDateTime> isoDateUtf8(std::string_view text)
{
    return parseInternetDateTime(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

} // namespace Internal

qint64 saturatingInt64(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

QString numberToText(double value)
{
    char buf[32];
    return QString::fromLatin1(buf, Internal::numberChars(value, buf));
}

std::optional<double> numericText(QStringView text)
{
    QVarLengthArray<char, 64> latin1(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return std::nullopt;
        latin1[i] = char(c);
    }
    return Internal::numericUtf8(std::string_view(latin1.data(), size_t(latin1.size())));
}

std::optional<QDateTime> ISODate::parse(QStringView text)
{
    return parseInternetDateTime(text.utf16(), size_t(text.size()));
}

QString ISODate::format(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    // Computed here rather than by QDate, whose year numbering skips year 0 ("-0001" for it).
    const qint64 seconds = floorDiv(date.toMSecsSinceEpoch(), 1000);
    const qint64 days = floorDiv(seconds, 86400);
    const qint64 inDay = seconds - days * 86400;
    const CivilDate civil = civilFromDays(days);
    char year[24];
    if (civil.year >= 0 && civil.year <= 9999)
        std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(civil.year));
    else
        std::snprintf(year, sizeof year, "%+05lld", static_cast<long long>(civil.year));
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%s-%02u-%02uT%02u:%02u:%02uZ", year, civil.month,
        civil.day, unsigned(inDay / 3600), unsigned(inDay / 60 % 60), unsigned(inDay % 60));
    return QString::fromLatin1(text, n);
}

} // namespace Pelorin
