/*
 * Reads one webapp record member by member and reduces its address to the host.
 */
#include "Overview/TestingProjects.h"

#include <QUrl>

namespace Pelorin {

OverviewWebapp OverviewWebapp::decode(JSONDecoder &d)
{
    OverviewWebapp project;
    d.readMember("id", project.id, Wire::RowIdForm {});
    project.name = d.optional<Outside>("name").value_or(project.name);
    project.url = d.optional<Outside>("url").value_or(Outside());
    d.readMember("lastTestedAt", project.lastTestedAt, Wire::RunnerDate {});
    if (!project.lastTestedAt)
        d.readMember("lastRunAt", project.lastTestedAt, Wire::RunnerDate {});
    return project;
}

Outside OverviewWebapp::host() const
{
    const QUrl parsed(url.wire(), QUrl::StrictMode);
    // A text without a scheme, such as localhost/app, parses as a path with an empty host, so it
    // comes back whole.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    return Outside(parsed.host());
}

} // namespace Pelorin
