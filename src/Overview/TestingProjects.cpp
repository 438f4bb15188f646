#include "Overview/TestingProjects.h"

#include <QUrl>
#include <QUuid>

namespace Pelorin {

namespace {
QString projectId(const JSONValue &json)
{
    return json["id"].string().value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

std::optional<QDateTime> lastTested(const JSONValue &json)
{
    if (auto date = json["lastTestedAt"].date())
        return date;
    return json["lastRunAt"].date();
}
} // namespace

OverviewWebapp OverviewWebapp::fromJSON(const JSONValue &json)
{
    OverviewWebapp project;
    project.id = projectId(json);
    project.name = json["name"].string().value_or(project.name);
    project.url = json["url"].string().value_or(QString());
    project.lastTestedAt = lastTested(json);
    return project;
}

QString OverviewWebapp::host() const
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    return parsed.host();
}

} // namespace Pelorin
