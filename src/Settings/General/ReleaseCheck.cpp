/*
 * Turns the runner's reply into a value whose missing members simply stay empty, and narrows its
 * address in a second step, so a page can be stored yet refused as a link.
 */
#include "Settings/General/ReleaseCheck.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

ReleaseCheck ReleaseCheck::decode(JSONDecoder &d)
{
    ReleaseCheck check;
    check.latest = d.optional<Outside>("latest");
    check.error = d.optional<Outside>("error");
    check.hasUpdate = d.optional<bool>("hasUpdate").value_or(false);
    if (const auto page = d.optional<QString>("releaseUrl"); page && !page->trimmed().isEmpty()) {
        // Strict parsing drops malformed text, but a bare word like "notes" still parses as a
        // relative URL; releasePage() refuses it later for its empty scheme.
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
