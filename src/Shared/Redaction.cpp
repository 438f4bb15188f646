#include "Shared/Redaction.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace Pelorin::Diagnostics {

namespace {

// ICU syntax, so the rules mean here what they mean in the other clients of the service.
struct Rule
{
    const char16_t *pattern;
    const char16_t *replacement;
};

constexpr Rule rules[] = {
    { uR"re((?i)(bearer\s+)[A-Za-z0-9._~+/=-]+)re", u"$1[redacted]" },
    // A double-quoted value after a key word; runs before the unquoted rule so the quotes stay.
    { uR"re((?i)((?:token|secret|password|api[_-]?key|ingest[_-]?key|authorization)["']?\s*[:=]\s*)"[^"]*")re",
        uR"re($1"[redacted]")re" },
    { uR"re((?i)((?:token|secret|password|api[_-]?key|ingest[_-]?key|authorization)["']?\s*[:=]\s*["']?)[^\s"',&]+)re",
        u"$1[redacted]" },
    // Pelorin's own keys: short form, personal access token, secret key, ingest key.
    { uR"re((?i)\b(?:pl|pat|sk|ik)_(?:[a-z]+_)?[A-Za-z0-9_-]{8,})re", u"[redacted-key]" },
    // AI providers' secret keys.
    { uR"re((?i)\bsk-(?:ant-)?[A-Za-z0-9_-]{12,})re", u"[redacted-key]" },
    // E-mail addresses come last, from redactEmails().
};

struct CompiledRule
{
    std::unique_ptr<icu::RegexPattern> pattern;
    icu::UnicodeString replacement;
};

const std::vector<CompiledRule> &compiledRules()
{
    static const std::vector<CompiledRule> compiled = [] {
        std::vector<CompiledRule> list;
        for (const Rule &rule : rules) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError;
            std::unique_ptr<icu::RegexPattern> pattern(
                icu::RegexPattern::compile(icu::UnicodeString(rule.pattern), 0, parseError, status));
            if (U_FAILURE(status) || !pattern)
                qFatal("Redaction rule does not compile: %s", u_errorName(status));
            list.push_back({ std::move(pattern), icu::UnicodeString(rule.replacement) });
        }
        return list;
    }();
    return compiled;
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}
bool isLocalPart(QChar c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}
bool isDomainPart(QChar c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'-';
}
bool isAsciiLetter(QChar c)
{
    return isAsciiAlnum(c) && !(c >= u'0' && c <= u'9');
}

// End of the greedy match of [A-Za-z0-9.-]+\.[A-Za-z]{2,} at `from`, or -1.
qsizetype emailDomainEnd(const QString &text, qsizetype from)
{
    qsizetype runEnd = from;
    while (runEnd < text.size() && isDomainPart(text.at(runEnd)))
        ++runEnd;
    for (qsizetype dot = runEnd - 1; dot > from; --dot) {
        if (text.at(dot) != u'.')
            continue;
        qsizetype letters = dot + 1;
        while (letters < text.size() && isAsciiLetter(text.at(letters)))
            ++letters;
        if (letters - dot - 1 >= 2)
            return letters;
    }
    return -1;
}

// The rule [A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,} -> "[email]", with the same leftmost,
// greedy matches as the regular expression, in linear time: a backtracking engine retries every
// start position of a long run of name characters, which freezes on a long token or blob.
QString redactEmails(const QString &text)
{
    QString result;
    qsizetype copied = 0;
    qsizetype searchFrom = 0;
    for (qsizetype at; (at = text.indexOf(u'@', searchFrom)) >= 0;) {
        qsizetype start = at;
        while (start > copied && isLocalPart(text.at(start - 1)))
            --start;
        const qsizetype end = start < at ? emailDomainEnd(text, at + 1) : -1;
        if (end < 0) {
            searchFrom = at + 1;
            continue;
        }
        result += QStringView(text).mid(copied, start - copied);
        result += u"[email]";
        copied = searchFrom = end;
    }
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

QString redact(const QString &text)
{
    icu::UnicodeString current(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    for (const CompiledRule &rule : compiledRules()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString replaced;
        {
            // The matcher reads `current` in place; it must be gone before `current` changes.
            std::unique_ptr<icu::RegexMatcher> matcher(rule.pattern->matcher(current, status));
            if (U_SUCCESS(status))
                replaced = matcher->replaceAll(rule.replacement, status);
        }
        if (U_FAILURE(status))
            return QStringLiteral("[redacted]"); // never let an unredacted text through
        current = std::move(replaced);
    }
    return redactEmails(QString(reinterpret_cast<const QChar *>(current.getBuffer()), current.length()));
}

} // namespace Pelorin::Diagnostics
