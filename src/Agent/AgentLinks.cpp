/*
 * Judges an href by its scheme first, then by its leading slashes or host.
 */
#include "Agent/AgentLinks.h"

namespace Pelorin {

AgentLinks::Target AgentLinks::targetOf(const QString &href)
{
    const QUrl url(href);
    // "//host/x" has no scheme yet names another host, so it is no in-app path.
    if (url.scheme().isEmpty())
        return href.startsWith(u'/') && !href.startsWith(u"//") ? Target::InApp : Target::Nothing;
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && url.isValid() && !url.host().isEmpty())
        return Target::Browser;
    return Target::Nothing;
}

} // namespace Pelorin
