#include "BetaTesting/BetaGeoRegionEditorModel.h"
#include "Shared/OutsideText.h"

#include "BetaTesting/BetaRequests.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// White space but line breaks: a name of line breaks still counts as typed.
bool regionNameBlank(const QString &name)
{
    return std::all_of(name.cbegin(), name.cend(),
        [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar::LineSeparator; });
}

bool regionCoordinateAllowed(const QString &text)
{
    return text.isEmpty() || BetaGeo::coordinate(text);
}

} // namespace

BetaGeoRegionEditorModel::BetaGeoRegionEditorModel(
    AppModel &app, BetaProject project, BetaGeoRegion region, std::function<void()> onSaved, QObject *parent)
    : BetaSheetModel(app, std::move(onSaved), parent)
    , m_project(std::move(project))
    , m_region(std::move(region))
{ }

QString BetaGeoRegionEditorModel::title() const
{
    return isNew() ? u"Add Geo Region"_s : OutsideText::sentence(u"Edit %1"_s, m_region.name);
}

QString BetaGeoRegionEditorModel::passwordPlaceholder() const
{
    return m_region.hasProxyPassword ? u"Saved — type to replace"_s : u"Optional"_s;
}

void BetaGeoRegionEditorModel::edit(const std::function<void(BetaGeoRegion &)> &change)
{
    const BetaGeoRegion before = m_region;
    change(m_region);
    m_region.id = before.id;
    m_region.hasProxyPassword = before.hasProxyPassword;
    if (!(m_region == before))
        Q_EMIT changed();
}

void BetaGeoRegionEditorModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT changed();
}

std::optional<QString> BetaGeoRegionEditorModel::issue() const
{
    if (regionNameBlank(m_region.name.wire()))
        return u"Name is required"_s;
    if (!regionCoordinateAllowed(m_region.latitude))
        return u"Latitude must be a number"_s;
    if (!regionCoordinateAllowed(m_region.longitude))
        return u"Longitude must be a number"_s;
    if (!m_region.proxyUrl.isEmpty()) {
        const QUrl url(m_region.proxyUrl.wire(), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return u"Invalid proxy URL"_s;
    }
    return std::nullopt;
}

JSONValue BetaGeoRegionEditorModel::body() const
{
    QList<JSONValue::Member> members {
        { u"name"_s, m_region.name.wire() },
        { u"countryCode"_s, JSONValue::optionalString(m_region.countryCode.wire()) },
        { u"locale"_s, JSONValue::optionalString(m_region.locale.wire()) },
        { u"timezone"_s, JSONValue::optionalString(m_region.timezone.wire()) },
        { u"proxyUrl"_s, JSONValue::optionalString(m_region.proxyUrl.wire()) },
        { u"proxyUsername"_s, JSONValue::optionalString(m_region.proxyUsername) },
    };
    if (const std::optional<double> latitude = BetaGeo::coordinate(m_region.latitude))
        members.append({ u"latitude"_s, JSONValue::number(*latitude) });
    if (const std::optional<double> longitude = BetaGeo::coordinate(m_region.longitude))
        members.append({ u"longitude"_s, JSONValue::number(*longitude) });
    if (!m_password.isEmpty())
        members.append({ u"proxyPassword"_s, m_password });
    return JSONValue::object(std::move(members));
}

QCoro::Task<> BetaGeoRegionEditorModel::save()
{
    return send(isNew()
            ? BetaRequests::make("POST", { u"projects"_s, m_project.id.wire(), u"geo-regions"_s }, body())
            : BetaRequests::make("PUT", { u"geo-regions"_s, m_region.id.wire() }, body()));
}

} // namespace Pelorin

#include "moc_BetaGeoRegionEditorModel.cpp"
