#pragma once
// A webapp's geographic region: from which proxy, locale, time zone and coordinates a
// geo-distributed run visits it. Decoded strictly from the runner, which must give its id; the
// stored proxy password never reaches the client, only whether there is one. Plain values; any thread.
#include "BetaTesting/BetaTestingRecords.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"

#include <QString>
#include <optional>

namespace Pelorin {

struct BetaGeoRegion
{
    Outside id; // empty for a region the runner has not stored yet
    Outside name;
    Outside countryCode;
    Outside proxyUrl;
    QString proxyUsername; // only sent back and edited, never shown
    bool hasProxyPassword = false;
    Outside timezone;
    Outside locale;
    QString latitude; // decimal text; empty when the runner gave no finite number
    QString longitude;

    static BetaGeoRegion decode(JSONDecoder &decoder);

    // "Direct" without a proxy; else the proxy's host, or the text when it has none; a row's bounded start.
    ShownText proxyCell() const;
    // Locale and time zone, the empty ones left out, joined by " · "; each a bounded start.
    ShownText localeCell() const;

    friend bool operator==(const BetaGeoRegion &, const BetaGeoRegion &) = default;
};

size_t qHash(const BetaGeoRegion &region, size_t seed = 0);

using BetaGeoRegionsReply = ListUnder<"regions", BetaGeoRegion>;

namespace BetaGeo {
// The shortest digits that read back as `value`: 48.0, 52.52, -0.1278, 5e-05 (exponent form below
// 1e-4 and from 1e16, two exponent digits at least).
QString coordinateText(double value);
// The whole text as a finite number, or nothing: no surrounding spaces, no decimal comma.
std::optional<double> coordinate(QStringView text);
// Latest start first; stable, so runs without a start come last in the order they came.
void sortRuns(QList<BetaRun> &runs);
} // namespace BetaGeo

} // namespace Pelorin
