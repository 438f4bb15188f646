#pragma once
// One answer of the runner's release check (POST /api/version/check), read leniently: a member that
// is missing or of another shape keeps its default, a reply that is not an object gives the
// defaults. Whether an update exists is the runner's "hasUpdate"; we compare no versions.
#include "Shared/JSONValue.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Pelorin {

struct ReleaseCheck
{
    std::optional<QString> latest; // "latest" as text (a number too); none for arrays and objects
    bool hasUpdate = false; // "hasUpdate": true, "true"/"1"/"yes" in any case, or a non-zero number
    std::optional<QUrl> url; // "releaseUrl", text that parses as a URL, whatever its scheme
    QString notes; // "changelog"
    std::optional<QString> error; // "error"

    static ReleaseCheck fromJSON(const JSONValue &reply);
    // A check that could not be made: only the error text.
    static ReleaseCheck failed(const QString &message);

    // The page a link may open: `url` only when it is http or https with a host. Anything else
    // (javascript:, file:, a bare word) is shown as plain text and never opened.
    std::optional<QUrl> releasePage() const;

    friend bool operator==(const ReleaseCheck &, const ReleaseCheck &) = default;
};

} // namespace Pelorin
