#pragma once
// Regular expressions in ICU syntax for patterns users type (content filters and their preview).
// A pattern is compiled once and kept in a small cache; every search runs under a step limit, so a
// pattern that backtracks without end stops as "no match" instead of freezing the caller.
// Main thread only (the cache is not locked).
#include <QString>
#include <memory>

namespace Pelorin::ICURegex {

// True when `pattern` compiles with no options (case-sensitive).
bool compiles(const QString &pattern);
// True when `pattern` compiles and matches somewhere in `text` within the step limit.
bool findsIn(const QString &pattern, const QString &text);

} // namespace Pelorin::ICURegex
