#pragma once
// A content filter of the runner's AI safety layer: a keyword or an ICU regular expression that AI
// output must not contain, with its action and switch. The runner addresses filters by their
// position in its list, so `id` is the position in the list as last read (-1 for a new one).
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QString>

namespace Pelorin {

struct AIContentFilter
{
    qint64 id = -1;
    Outside name;
    Outside pattern;
    Outside type = Outside(QStringLiteral("keyword"));
    Outside action = Outside(QStringLiteral("warn"));
    bool enabled = true;

    // One element of the runner's list: "pattern" required (what it filters), members left out
    // take the defaults above, one of the wrong type fails it; `id` is set by its list.
    static AIContentFilter decode(JSONDecoder &decoder);
    // The five fields the runner stores, as they stand; never the id.
    JSONValue json() const;

    bool isRegex() const { return type == u"regex"; }
    bool blocks() const { return action == u"block"; }
    // Whether the runner's element still is this filter: the same name, pattern, type and action.
    bool sameRule(const AIContentFilter &other) const;

    // Whether the sample would trip the filter: a keyword as a case-insensitive substring in the
    // current locale (accents count), a regex anywhere in the sample, case-sensitive. An empty
    // pattern or sample, or a regex that does not compile or runs too long, never matches.
    bool matches(const QString &sample) const;
    // A regex that does not compile (a keyword always passes).
    bool hasInvalidPattern() const;

    friend bool operator==(const AIContentFilter &, const AIContentFilter &) = default;
};

} // namespace Pelorin
