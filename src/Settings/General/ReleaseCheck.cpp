#include "Settings/General/ReleaseCheck.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

ReleaseCheck ReleaseCheck::decode(JSONDecoder &d)
{
    ReleaseCheck check;
    if (const auto latest = d.optional<JSONValue>("latest")) {
        if (latest->isString() || latest->isNumber())
            check.latest = Outside(latest->string().value_or(QString()));
        else
            d.fail(DecodingError::Kind::TypeMismatch, u"A version that is no text"_s);
    }
    check.error = d.optional<Outside>("error");
    // Without a verdict, a reply that names no failure says nothing of an update.
    check.hasUpdate
        = check.error ? d.optional<bool>("hasUpdate").value_or(false) : d.required<bool>("hasUpdate");
    if (const auto page = d.optional<QString>("releaseUrl"); page && !page->trimmed().isEmpty()) {
        const QUrl url(page->trimmed(), QUrl::StrictMode);
        if (url.isValid())
            check.url = url;
    }
    check.notes = d.optional<Outside>("changelog").value_or(Outside());
    return check;
}

ReleaseCheck ReleaseCheck::failed(const QString &message)
{
    ReleaseCheck check;
    check.error = Outside(message);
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
