/*
 * Converts a filter to and from the runner's JSON and tests sample text against it, by regex
 * search or by lowercased substring depending on its type.
 */
#include "Settings/AI/AIContentFilter.h"

#include "Shared/ICURegex.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace Pelorin {

AIContentFilter AIContentFilter::decode(JSONDecoder &decoder)
{
    AIContentFilter filter;
    filter.name = decoder.optional<Outside>("name").value_or(Outside());
    filter.pattern = decoder.required<Outside>("pattern");
    filter.type = decoder.optional<Outside>("type").value_or(filter.type);
    filter.action = decoder.optional<Outside>("action").value_or(filter.action);
    filter.enabled = decoder.optional<bool>("enabled").value_or(true);
    return filter;
}

JSONValue AIContentFilter::json() const
{
    return JSONValue::object({ { u"name"_s, name.wire() }, { u"pattern"_s, pattern.wire() },
        { u"type"_s, type.wire() }, { u"action"_s, action.wire() }, { u"enabled"_s, enabled } });
}

bool AIContentFilter::sameRule(const AIContentFilter &other) const
{
    // The switch and the id are left out, so a filter that was turned off or moved still counts as
    // the same rule.
    return name == other.name && pattern == other.pattern && type == other.type && action == other.action;
}

bool AIContentFilter::matches(const QString &sample) const
{
    // Any string contains the empty one, so without this check an empty keyword would match every
    // sample.
    if (pattern.isEmpty() || sample.isEmpty())
        return false;
    if (isRegex())
        return ICURegex::findsIn(pattern.wire(), sample);
    const QLocale locale;
    return locale.toLower(sample).contains(locale.toLower(pattern.wire()));
}

bool AIContentFilter::hasInvalidPattern() const
{
    return isRegex() && !ICURegex::compiles(pattern.wire());
}

} // namespace Pelorin
