#include "Settings/General/ReleaseCheck.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

ReleaseCheck ReleaseCheck::fromJSON(const JSONValue &reply)
{
    ReleaseCheck check;
    if (!reply.isObject())
        return check;
    check.latest = reply["latest"].string();
    check.hasUpdate = reply["hasUpdate"].boolValue().value_or(false);
    if (const JSONValue page = reply["releaseUrl"]; page.isString() && !page.string()->trimmed().isEmpty()) {
        const QUrl url(page.string()->trimmed(), QUrl::StrictMode);
        if (url.isValid())
            check.url = url;
    }
    if (const JSONValue notes = reply["changelog"]; notes.isString())
        check.notes = *notes.string();
    if (const JSONValue error = reply["error"]; error.isString())
        check.error = *error.string();
    return check;
}

ReleaseCheck ReleaseCheck::failed(const QString &message)
{
    ReleaseCheck check;
    check.error = message;
    return check;
}

std::optional<QUrl> ReleaseCheck::releasePage() const
{
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if ((scheme != u"http"_s && scheme != u"https"_s) || url->host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace Pelorin
