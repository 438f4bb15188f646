/*
 * Answers whether a pattern compiles and whether it matches somewhere in a text. Both entry points
 * go through one function-local cache of compiled patterns, which also remembers the failures, so
 * a bad pattern is not compiled again while its entry lasts.
 */
#include "Shared/ICURegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QHash>
#include <QList>

namespace Pelorin::ICURegex {

namespace {

// ICU counts the limit in steps of its engine, roughly milliseconds on a current machine.
constexpr int32_t icuRegexStepLimit = 50;
constexpr qsizetype icuRegexCacheSize = 64;

// The explicit length keeps embedded NUL characters as part of the text.
icu::UnicodeString icuRegexText(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

// Both members hold the same keys; a change to one must be made to the other, or eviction would
// miss entries.
struct IcuRegexCache
{
    // A null pattern remembers that the text does not compile.
    QHash<QString, std::shared_ptr<icu::RegexPattern>> patterns;
    QList<QString> order; // oldest first
};

std::shared_ptr<icu::RegexPattern> icuRegexCompiled(const QString &pattern)
{
    static IcuRegexCache cache;
    // A hit does not move the key in `order`, so eviction goes by age of insertion, not by last
    // use.
    if (const auto found = cache.patterns.constFind(pattern); found != cache.patterns.cend())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icuRegexText(pattern), 0, parseError, status));
    if (U_FAILURE(status))
        compiled.reset();
    // Making room before the insert keeps the cache at 64 entries or fewer. A caller still holding
    // an evicted pattern keeps it alive through its shared_ptr.
    if (cache.order.size() >= icuRegexCacheSize)
        cache.patterns.remove(cache.order.takeFirst());
    cache.patterns.insert(pattern, compiled);
    cache.order.append(pattern);
    return compiled;
}

} // namespace

bool compiles(const QString &pattern)
{
    return icuRegexCompiled(pattern) != nullptr;
}

bool findsIn(const QString &pattern, const QString &text)
{
    const std::shared_ptr<icu::RegexPattern> compiled = icuRegexCompiled(pattern);
    if (!compiled)
        return false;
    // The matcher refers to this string without copying it, so it needs a named variable that
    // outlives the matcher; a temporary would dangle.
    const icu::UnicodeString input = icuRegexText(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    matcher->setTimeLimit(icuRegexStepLimit, status);
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found; // U_REGEX_TIME_OUT and U_REGEX_STACK_OVERFLOW: no match
}

} // namespace Pelorin::ICURegex
