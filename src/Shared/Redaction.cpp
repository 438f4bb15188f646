#include "Shared/Redaction.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Pelorin::Diagnostics {

namespace {

// ICU syntax, so the rules mean here what they mean in the other clients of the service.
struct Rule
{
    const char16_t *pattern;
    const char16_t *replacement;
    bool key = false; // a key form: whole words only, so it may start right after an e-mail domain
};

// Private key blocks come first, from redactPrivateKeys().
constexpr Rule rules[] = {
    { uR"re((?i)(bearer\s+)[A-Za-z0-9._~+/=-]+)re", u"$1[redacted]" },
    // A double-quoted value after a key word; runs before the unquoted rule so the quotes stay.
    { uR"re((?i)((?:token|secret|password|api[_-]?key|ingest[_-]?key|authorization)["']?\s*[:=]\s*)"[^"]*")re",
        uR"re($1"[redacted]")re" },
    { uR"re((?i)((?:token|secret|password|api[_-]?key|ingest[_-]?key|authorization)["']?\s*[:=]\s*["']?)[^\s"',&]+)re",
        u"$1[redacted]" },
    // Pelorin's own keys: short form, personal access token, secret key, ingest key.
    { uR"re((?i)\b(?:pl|pat|sk|ik)_(?:[a-z]+_)?[A-Za-z0-9_-]{8,})re", u"[redacted-key]", true },
    // AI providers' secret keys.
    { uR"re((?i)\bsk-(?:ant-)?[A-Za-z0-9_-]{12,})re", u"[redacted-key]", true },
    // Tokens of services a workflow commonly talks to: GitHub, Slack, Google API keys and
    // Telegram bots (alone or in the bot API's address).
    // Their prefixes are rare enough to count after a word character too ("token%3Dxoxb-…",
    // "SLACK_xoxb-…").
    { uR"re((?:gh[pousr]_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,}))re", u"[redacted-key]" },
    { uR"re((?:xox[abposre]|xapp)-[A-Za-z0-9-]{10,})re", u"[redacted-key]" },
    { uR"re(AIza[0-9A-Za-z_-]{30,})re", u"[redacted-key]" },
    { uR"re((?:\b|(?<=bot))[0-9]{6,12}:[A-Za-z0-9_-]{30,})re", u"[redacted-key]" },
    // Webhook addresses carry their secret in the path.
    { uR"re((?i)(hooks\.slack\.com/(?:services|workflows|triggers)/)[A-Za-z0-9/_-]+)re", u"$1[redacted]" },
    { uR"re((?i)(discord(?:app)?\.com/api/webhooks/)[A-Za-z0-9/_-]+)re", u"$1[redacted]" },
    // E-mail addresses come last, from redactEmails().
};

struct CompiledRule
{
    std::unique_ptr<icu::RegexPattern> pattern;
    icu::UnicodeString replacement;
    bool key;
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
            list.push_back({ std::move(pattern), icu::UnicodeString(rule.replacement), rule.key });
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

// True when a key form matches at `at`. The region's bounds are opaque, so its start counts as the
// start of a word.
bool keyStartsAt(const QString &text, qsizetype at)
{
    const icu::UnicodeString input(
        false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    for (const CompiledRule &rule : compiledRules()) {
        if (!rule.key)
            continue;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(rule.pattern->matcher(input, status));
        if (U_SUCCESS(status))
            matcher->region(int32_t(at), input.length(), status);
        if (U_SUCCESS(status) && matcher->lookingAt(status) && U_SUCCESS(status))
            return true;
    }
    return false;
}

// End of the greedy match of [A-Za-z0-9.-]+\.[A-Za-z]{2,} at `from`, or -1. A key glued to the
// top-level domain ("example.comsk-ant-…") is left out of the address, so it is removed whole
// rather than losing its first letters to the address.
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
        if (letters - dot - 1 < 2)
            continue;
        // A key's letters before its '_' or '-' are "pl", "pat", "sk" or "ik": they end the run.
        for (qsizetype keyStart = std::max(dot + 3, letters - 3); keyStart <= letters - 2; ++keyStart) {
            if (keyStartsAt(text, keyStart))
                return keyStart;
        }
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

bool isArmourLabelCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ';
}

// The end of "-----<kind> <label>-----" at `at`, where the label is "PRIVATE KEY" or "PRIVATE KEY
// BLOCK" after words of capitals and digits each followed by one space; -1 when it is no such
// line. Reads at most the label's run of characters.
qsizetype privateArmourEnd(QStringView text, qsizetype at, QStringView kind)
{
    qsizetype p = at + 5 + kind.size() + 1;
    const qsizetype labelStart = p;
    while (p < text.size() && isArmourLabelCharacter(text[p]))
        ++p;
    if (!text.sliced(p).startsWith(u"-----"))
        return -1;
    QStringView label = text.sliced(labelStart, p - labelStart);
    if (label.endsWith(u" BLOCK"))
        label.chop(6);
    if (!label.endsWith(u"PRIVATE KEY"))
        return -1;
    label.chop(11);
    // What is left is empty or words each followed by one space.
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u' ' && (i == 0 || label[i - 1] == u' '))
            return -1;
    }
    if (!label.isEmpty() && !label.endsWith(u' '))
        return -1;
    return p + 5;
}

// The closing quote of the JSON string a private key block sits in, when its newlines are escaped
// there ("\\n" right after its BEGIN line); the end of the text otherwise.
qsizetype jsonStringEnd(QStringView text, qsizetype afterBegin)
{
    const QStringView rest = text.sliced(afterBegin);
    if (!rest.startsWith(u"\\n") && !rest.startsWith(u"\\r\\n"))
        return text.size();
    for (qsizetype i = afterBegin; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i; // an escape: the next character is part of the string
        else if (text[i] == u'"')
            return i;
    }
    return text.size();
}

// Every private key in PEM or PGP armour, from its BEGIN line to its END line, becomes
// "[redacted-private-key]". A block without an END was cut short, and its lines may carry any
// prefix or have their newlines escaped, so it is removed to the end of the text: no key byte is
// left behind. One inside a JSON string (its newlines escaped, "\n") ends with that string, whose
// closing quote and what follows stay: the line is still valid JSON. Each character is read a
// bounded number of times, however many BEGIN lines there are.
QString redactPrivateKeys(const QString &text)
{
    const QStringView view(text);
    QString result;
    qsizetype copied = 0;
    qsizetype limit = -1, limitFrom = -1;
    for (qsizetype from = 0;;) {
        const qsizetype begin = text.indexOf(u"-----BEGIN ", from);
        if (begin < 0)
            break;
        const qsizetype beginEnd = privateArmourEnd(view, begin, u"BEGIN");
        if (beginEnd < 0) {
            from = begin + 1;
            continue;
        }
        // A block inside a JSON string ends with that string at the latest. Blocks of one string
        // share its end, so it is looked for once.
        if (!(limit < text.size() && beginEnd > limitFrom && beginEnd < limit)) {
            limitFrom = beginEnd;
            limit = jsonStringEnd(view, beginEnd);
        }
        const QStringView within = view.sliced(0, limit);
        qsizetype blockEnd = limit;
        for (qsizetype end = within.indexOf(u"-----END ", beginEnd); end >= 0;
             end = within.indexOf(u"-----END ", end + 1)) {
            if (const qsizetype endEnd = privateArmourEnd(within, end, u"END"); endEnd >= 0) {
                blockEnd = endEnd;
                break;
            }
        }
        result += view.sliced(copied, begin - copied);
        result += u"[redacted-private-key]";
        copied = from = blockEnd;
    }
    if (copied == 0)
        return text;
    result += view.sliced(copied);
    return result;
}

// One application of every rule. Its output can still hold something a rule matches: a
// replacement ends a word, so a key glued to what it replaced now starts one.
QString redactOnce(const QString &text)
{
    const QString keysOut = redactPrivateKeys(text);
    icu::UnicodeString current(reinterpret_cast<const char16_t *>(keysOut.utf16()), int32_t(keysOut.size()));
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

} // namespace

QString redact(const QString &text)
{
    // Applied until nothing changes, so that redacting the result again changes nothing. A pass
    // only replaces secrets by markers no rule takes apart, so two or three passes settle; the
    // fallback, like every result, is left alone by another pass.
    constexpr int MaxPasses = 8;
    QString current = text;
    for (int pass = 0; pass < MaxPasses; ++pass) {
        QString next = redactOnce(current);
        if (next == current)
            return next;
        current = std::move(next);
    }
    return QStringLiteral("[redacted]");
}

} // namespace Pelorin::Diagnostics
