#pragma once
// One answer of the runner's release check (POST /api/version/check), read as the runner writes it:
// "hasUpdate" as "yes" or 1 too, and a member missing or unreadable reads as none (no update). A
// reply that is no object is unreadable. Whether an update exists is the runner's "hasUpdate"; we
// compare no versions.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Pelorin {

struct ReleaseCheck
{
    std::optional<Outside> latest; // "latest" as text (a number too)
    bool hasUpdate = false; // "hasUpdate"
    std::optional<QUrl> url; // "releaseUrl", text that parses as a URL, whatever its scheme
    Outside notes; // "changelog"
    std::optional<Outside> error; // "error"

    static ReleaseCheck decode(JSONDecoder &decoder);
    // A check that could not be made: only the error text.
    static ReleaseCheck failed(const QString &message);

    // The page a link may open: `url` only when it is http or https with a host. Anything else
    // (javascript:, file:, a bare word) is shown as plain text and never opened.
    std::optional<QUrl> releasePage() const;

    friend bool operator==(const ReleaseCheck &, const ReleaseCheck &) = default;
};

} // namespace Pelorin
