/*
 * Gives the display texts for end users and their sort orders, falling back from name to e-mail to
 * external id.
 */
#include "PelorinKit/EndUser.h"

#include "Shared/OutsideText.h"

namespace Pelorin {

QString label(EndUserSort sort)
{
    switch (sort) {
    case EndUserSort::Recent:
        return QStringLiteral("Recently active");
    case EndUserSort::Spend:
        return QStringLiteral("Top spend");
    case EndUserSort::New:
        return QStringLiteral("Newest");
    }
    return {};
}

Outside EndUser::displayName() const
{
    if (name)
        return *name;
    if (email)
        return *email;
    return externalId;
}

QString EndUser::twoLines() const
{
    if (email && name)
        return OutsideText::sentence(QStringLiteral("%1\n%2"), *name, *email);
    // At most one of name and e-mail is present here; with neither, the id fills both lines: "u7"
    // over "id u7".
    return OutsideText::sentence(QStringLiteral("%1\nid %2"), displayName(), externalId);
}

} // namespace Pelorin
