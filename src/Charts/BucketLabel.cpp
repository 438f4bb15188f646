#include "BucketLabel.h"

#include <QLocale>
#include <algorithm>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <vector>

namespace Pelorin::BucketLabel {

namespace {

icu::Locale currentLocale()
{
    return icu::Locale(QLocale().name().toUtf8().constData());
}

bool sameLocalDay(const QDateTime &a, const QDateTime &b)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(currentLocale(), status));
    if (U_FAILURE(status))
        return false;
    const auto dayOf = [&](const QDateTime &date) {
        calendar->setTime(UDate(date.toMSecsSinceEpoch()), status);
        return std::tuple(calendar->get(UCAL_ERA, status), calendar->get(UCAL_YEAR, status),
            calendar->get(UCAL_DAY_OF_YEAR, status));
    };
    const bool same = dayOf(a) == dayOf(b);
    return U_SUCCESS(status) && same;
}

// Makes a formatter's pattern with the locale's pattern generator, from the formatter's key.
using PatternMaker = icu::UnicodeString (*)(icu::DateTimePatternGenerator &, const char *key, UErrorCode &);

// The date by the pattern `make` makes for `key`. Building a pattern generator costs far more than
// formatting, and a chart formats a date on every pointer move: keep one formatter per locale and
// key, and hand it a zone only when ICU's default (the local zone) has changed since.
QString formatWith(const char *key, PatternMaker make, const QDateTime &date)
{
    struct Entry
    {
        QLocale locale;
        QByteArray key;
        PatternMaker make; // a skeleton and a joined pattern may share a key
        std::unique_ptr<icu::SimpleDateFormat> format;
        quint64 zoneGeneration = 0;
    };
    static std::vector<Entry> cache;
    static std::unique_ptr<icu::TimeZone> zone;
    static quint64 zoneGeneration = 0;
    const QLocale qtLocale;
    auto found = std::find_if(cache.begin(), cache.end(),
        [&](const Entry &e) { return e.locale == qtLocale && e.key == key && e.make == make; });
    if (found == cache.end()) {
        const icu::Locale locale = currentLocale();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            return {};
        const icu::UnicodeString pattern = make(*generator, key, status);
        auto created = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return {};
        cache.push_back({ qtLocale, QByteArray(key), make, std::move(created) });
        found = cache.end() - 1;
    }
    // Follow the local zone as it is now, not as it was when the formatter was made.
    std::unique_ptr<icu::TimeZone> current(icu::TimeZone::createDefault());
    if (!zone || *zone != *current) {
        zone = std::move(current);
        ++zoneGeneration;
    }
    if (found->zoneGeneration != zoneGeneration) {
        found->format->setTimeZone(*zone);
        found->zoneGeneration = zoneGeneration;
    }
    icu::UnicodeString text;
    found->format->format(UDate(date.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString withSkeleton(const char *skeleton, const QDateTime &date)
{
    return formatWith(
        skeleton,
        [](icu::DateTimePatternGenerator &generator, const char *key, UErrorCode &status) {
            return generator.getBestPattern(icu::UnicodeString(key), status);
        },
        date);
}

QString monthDay(const QDateTime &date)
{
    return withSkeleton("MMMd", date);
}

QString time(const QDateTime &date)
{
    return withSkeleton("jm", date);
}

QString monthDayTime(const QDateTime &date)
{
    // One pattern of the two joined: one format call, and the text of the two formatted apart.
    return formatWith(
        "MMMd, jm",
        [](icu::DateTimePatternGenerator &generator, const char *, UErrorCode &status) {
            icu::UnicodeString joined = generator.getBestPattern(icu::UnicodeString("MMMd"), status);
            joined += icu::UnicodeString("', '");
            joined += generator.getBestPattern(icu::UnicodeString("jm"), status);
            return joined;
        },
        date);
}

QString weekdayDate(const QDateTime &date)
{
    return withSkeleton("EEEMMMd", date);
}

QString shortLabel(const QDateTime &date, qint64 bucketSeconds)
{
    return bucketSeconds > 10799 ? monthDay(date) : time(date);
}

QString longLabel(const QDateTime &date, qint64 bucketSeconds)
{
    if (bucketSeconds >= 604800)
        return QStringLiteral("Week of ") + monthDay(date);
    if (bucketSeconds > 86399)
        return weekdayDate(date);
    return monthDayTime(date);
}

QString tick(
    const QDateTime &date, const std::optional<QDateTime> &previous, qint64 bucketSeconds, double span)
{
    if (bucketSeconds > 86399 || span > 172800.0)
        return shortLabel(date, bucketSeconds);
    if (previous && sameLocalDay(*previous, date))
        return time(date);
    return monthDayTime(date);
}

} // namespace Pelorin::BucketLabel
