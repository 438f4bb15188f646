#include "BetaTesting/BetaGeoRegion.h"

#include "BetaTesting/BetaRecordReading.h"

#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace BetaRecordReading;

namespace {

QString regionCoordinate(JSONDecoder &d, const char *key)
{
    const std::optional<double> value = d.optional<double>(key);
    // JSON carries no NaN or infinity, so such a value could never be saved back.
    return value && std::isfinite(*value) ? BetaGeo::coordinateText(*value) : QString();
}

} // namespace

BetaGeoRegion BetaGeoRegion::decode(JSONDecoder &d)
{
    BetaGeoRegion region;
    d.readMember("id", region.id, Wire::Id {});
    region.name = orDefault(d, "name", Outside());
    region.countryCode = orDefault(d, "countryCode", Outside());
    region.proxyUrl = orDefault(d, "proxyUrl", Outside());
    region.proxyUsername = orDefault(d, "proxyUsername", QString());
    region.hasProxyPassword = !orDefault(d, "proxyPasswordKey", QString()).isEmpty();
    region.timezone = orDefault(d, "timezone", Outside());
    region.locale = orDefault(d, "locale", Outside());
    region.latitude = regionCoordinate(d, "latitude");
    region.longitude = regionCoordinate(d, "longitude");
    return region;
}

ShownText BetaGeoRegion::proxyCell() const
{
    if (proxyUrl.isEmpty())
        return ShownText::ours(u"Direct"_s);
    // Only the host: user name and password stay out of the table.
    const QUrl parsed(proxyUrl.wire(), QUrl::StrictMode);
    const QString host = parsed.isValid() ? parsed.host(QUrl::FullyEncoded) : QString();
    return host.isEmpty() ? proxyUrl.row() : Outside(host).row();
}

ShownText BetaGeoRegion::localeCell() const
{
    if (!locale.isEmpty() && !timezone.isEmpty())
        return OutsideText::sentence(u"%1 · %2"_s, locale, timezone);
    return locale.isEmpty() ? timezone.row() : locale.row();
}

size_t qHash(const BetaGeoRegion &region, size_t seed)
{
    return mixAll(seed, region.id, region.name, region.countryCode, region.proxyUrl, region.proxyUsername,
        region.hasProxyPassword, region.timezone, region.locale, region.latitude, region.longitude);
}

QString BetaGeo::coordinateText(double value)
{
    char buffer[64];
    char *const end = buffer + sizeof buffer;
    const char *scientific = std::to_chars(buffer, end, value, std::chars_format::scientific).ptr;
    const auto *e = static_cast<const char *>(std::memchr(buffer, 'e', size_t(scientific - buffer)));
    int exponent = 0;
    if (e)
        std::from_chars(e + (e[1] == '+' ? 2 : 1), scientific, exponent);
    if (value != 0 && (exponent < -4 || exponent >= 16))
        return QString::fromLatin1(buffer, scientific - buffer);
    const char *fixed = std::to_chars(buffer, end, value, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(buffer, fixed - buffer);
    if (!text.contains(u'.'))
        text += u".0";
    return text;
}

std::optional<double> BetaGeo::coordinate(QStringView text)
{
    QVarLengthArray<char, 64> ascii;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    double value = 0;
    const auto [ptr, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || ptr != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void BetaGeo::sortRuns(QList<BetaRun> &runs)
{
    std::stable_sort(runs.begin(), runs.end(),
        [](const BetaRun &a, const BetaRun &b) { return a.startedSortKey() > b.startedSortKey(); });
}

} // namespace Pelorin
