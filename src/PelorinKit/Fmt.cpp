/*
 * Turns optional dates, fractions and millisecond counts into short display text. Each function
 * first answers absent or unusable input with the same dash. After that relative() relies on
 * PLFormat and percent() on ICU with the current locale, while duration() picks its units by size
 * and writes them itself.
 */
#include "PelorinKit/Fmt.h"

#include "PelorinKit/PLFormat.h"

#include <QLocale>
#include <cmath>
#include <unicode/numberformatter.h>

namespace Pelorin::Fmt {

namespace {

const QString dash = QStringLiteral("\u2014");

} // namespace

QString relative(const std::optional<QDateTime> &date, const QDateTime &now, PLFormat::RelativeWords words)
{
    if (!date || !date->isValid())
        return dash;
    // The bound is exclusive and ignores the direction: 44,999 ms ahead or behind is "just now",
    // 45,000 ms goes to PLFormat.
    if (std::abs(now.msecsTo(*date)) < 45'000)
        return QStringLiteral("just now");
    return PLFormat::relative(date, now, PLFormat::RelativeStyle::Short, words);
}

QString percent(std::optional<double> fraction)
{
    if (!fraction || !std::isfinite(*fraction))
        return dash;
    UErrorCode status = U_ZERO_ERROR;
    const QLocale locale;
    icu::Locale icuLocale = locale.language() == QLocale::C
        ? icu::Locale("en_US_POSIX")
        : icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    if (U_FAILURE(status)) {
        // ICU calls do nothing when handed a failed status, so it is cleared before the formatter
        // uses it again with the root locale.
        status = U_ZERO_ERROR;
        icuLocale = icu::Locale::getRoot();
    }
    // The percent unit only adds the sign; the scale does the multiplying, before the rounding:
    // 0.126 becomes 12.6 and then "13%".
    const auto formatted = icu::number::NumberFormatter::withLocale(icuLocale)
                               .unit(icu::NoUnit::percent())
                               .scale(icu::number::Scale::powerOfTen(2))
                               .precision(icu::number::Precision::integer())
                               .formatDouble(*fraction, status);
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status))
        return dash;
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString duration(std::optional<double> milliseconds)
{
    if (!milliseconds || std::isnan(*milliseconds) || *milliseconds < 0)
        return dash;
    const double x = *milliseconds;
    // The cast cuts the fraction off, so 999.9 gives "999ms": at most three digits and the unit,
    // which just fit the five characters of the buffer. Leading zeros are skipped, and 0 still
    // writes one digit.
    if (x < 1000) {
        // Written in place: live event rows format one of these per step event.
        const int ms = int(x);
        char16_t text[5];
        qsizetype size = 0;
        if (ms >= 100)
            text[size++] = char16_t(u'0' + ms / 100);
        if (ms >= 10)
            text[size++] = char16_t(u'0' + ms / 10 % 10);
        text[size++] = char16_t(u'0' + ms % 10);
        text[size++] = u'm';
        text[size++] = u's';
        return QString(reinterpret_cast<const QChar *>(text), size);
    }
    const double s = x / 1000;
    if (s < 60)
        return QString::asprintf("%.1fs", s);
    // Beyond what a 64-bit count of seconds holds (infinity included) there is nothing sensible to show.
    if (s >= 9.2e18)
        return dash;
    // Whole seconds, cut off: 61.9 s gives "1m 1s". From 3600 on the seconds are dropped, and
    // hours are the largest unit: 90,000 s gives "25h 0m".
    const qint64 n = qint64(s);
    if (n <= 3599)
        return QString::number(n / 60) + u"m " + QString::number(n % 60) + u's';
    return QString::number(n / 3600) + u"h " + QString::number((n / 60) % 60) + u'm';
}

} // namespace Pelorin::Fmt
