// The one-line summaries of steps and the labels of slots.
#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "WFStepCatalog.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <functional>

namespace Pelorin::WFStepCatalog {

using namespace Qt::StringLiterals;

namespace {

// A member's text: booleans, numbers and non-empty strings; nothing for anything else.
std::optional<QString> memberText(const JSONValue &step, const char *key)
{
    std::optional<QString> text = step[key].string();
    // An empty string counts as no text. newStep() starts many members empty, so a fresh step
    // shows a fallback or nothing instead of a blank piece.
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// The fallback covers a missing and an empty member alike.
QString textOr(const JSONValue &step, const char *key, const QString &fallback)
{
    return memberText(step, key).value_or(fallback);
}

// Falls back to 0 when the member gives no integer, so a pair of numbers keeps its shape.
QString integerText(const JSONValue &step, const char *key)
{
    return QString::number(step[key].intValue().value_or(0));
}

// Nothing when the member is no number, which lets a caller leave the duration out.
std::optional<QString> durationText(const JSONValue &step, const char *key)
{
    const std::optional<double> ms = step[key].doubleValue();
    return ms ? std::optional(Fmt::duration(ms)) : std::nullopt;
}

// The first `count` characters as the user sees them (grapheme clusters), without an ellipsis.
QString prefix(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    // The count is tested before the finder moves; the other way round it would end one cluster
    // too far. toNextBoundary() gives -1 at the end of the text.
    while (clusters < count && finder.toNextBoundary() != -1)
        ++clusters;
    // Fewer clusters than asked for means the text ran out, so all of it is returned: 12 clusters
    // with a count of 60 come back whole. Otherwise position() is the index just after the last
    // counted cluster, so a surrogate pair or a combining mark is never cut apart.
    return clusters < count ? text : text.left(finder.position());
}

// An empty string stands for a missing member, so callers that want no line at all must test for
// it.
QString prefixOf(const JSONValue &step, const char *key, int count)
{
    return prefix(textOr(step, key, {}), count);
}

// A member's text as the workflow wrote it, bounded; nothing when it has none.
ShownText shownText(const std::optional<QString> &text)
{
    return text ? Outside(*text).shown() : ShownText();
}

ShownText shownMember(const JSONValue &step, const char *key)
{
    return shownText(memberText(step, key));
}

// A piece of a line: the workflow's text, or a word of ours (a duration).
struct Part
{
    // When set, this is the part and ours is ignored. When unset, ours holds our own word.
    std::optional<Outside> text;
    QString ours;
};

// An absent member gives no part, and joined() then leaves out its separator as well.
std::optional<Part> outsidePart(const JSONValue &step, const char *key)
{
    const std::optional<QString> text = memberText(step, key);
    return text ? std::optional(Part { Outside(*text), {} }) : std::nullopt;
}

std::optional<Part> durationPart(const JSONValue &step, const char *key)
{
    const std::optional<QString> text = durationText(step, key);
    return text ? std::optional(Part { std::nullopt, *text }) : std::nullopt;
}

// The two sorts of part have different types, so the choice made at run time is turned into a call
// with the right one. Use has to be a generic callable that accepts both and returns a ShownText.
template<typename Use> ShownText withPart(const Part &part, Use use)
{
    if (part.text)
        return use(*part.text);
    return use(OutsideText::Ours { part.ours });
}

// The parts that exist, between `separator`s: each of the workflow's isolated, so none can reorder
// its neighbours.
ShownText joined(std::initializer_list<std::optional<Part>> parts, const QString &separator)
{
    // Absent parts are dropped first, so separators stand only between parts that exist.
    QList<Part> present;
    for (const std::optional<Part> &part : parts) {
        if (part)
            present.append(*part);
    }
    // The switch below handles up to three. Q_ASSERT does nothing in release builds, where a
    // fourth part would reach the default case and be left out of the line.
    Q_ASSERT(present.size() <= 3);
    switch (present.size()) {
    case 0:
        return {};
    case 1:
        return withPart(present.at(0), [](const auto &a) { return OutsideText::sentence(u"%1"_s, a); });
    case 2:
        // One nested call for each part, so every mix of workflow text and our own words reaches
        // sentence() with its proper types. The separator becomes part of the pattern and must not
        // contain a place marker such as %1.
        return withPart(present.at(0), [&](const auto &a) {
            return withPart(present.at(1),
                [&](const auto &b) { return OutsideText::sentence(u"%1" + separator + u"%2", a, b); });
        });
    default:
        return withPart(present.at(0), [&](const auto &a) {
            return withPart(present.at(1), [&](const auto &b) {
                return withPart(present.at(2), [&](const auto &c) {
                    return OutsideText::sentence(u"%1" + separator + u"%2" + separator + u"%3", a, b, c);
                });
            });
        });
    }
}

// With both members the line reads source → name; with only saveAs it keeps the arrow, so a lone
// name is still seen as the destination. A lone source is shown bare.
ShownText extract(const JSONValue &step, const char *source)
{
    const std::optional<QString> saveAs = memberText(step, "saveAs");
    const std::optional<QString> from = memberText(step, source);
    if (saveAs && from)
        return OutsideText::sentence(u"%1 → %2"_s, *from, *saveAs);
    if (saveAs)
        return OutsideText::sentence(u"→ %1"_s, *saveAs);
    return shownText(from);
}

// Shared by three kinds that have different subsets of these members. A new browserFrame step
// gives "enter iframe"; a dialog step, which has just the action among its fields, gives one word.
ShownText actionSelectorURL(const JSONValue &step)
{
    return joined(
        { outsidePart(step, "action"), outsidePart(step, "selector"), outsidePart(step, "url") }, u" "_s);
}

// Can be marked as ours because integerText() yields nothing but numbers, even if the members hold
// other text.
ShownText coordinates(const JSONValue &step)
{
    return ShownText::ours(QStringLiteral("(%1, %2)").arg(integerText(step, "x"), integerText(step, "y")));
}

// Cut to 60 characters before quoting, so the closing quote is kept. Without text there is no
// line, not an empty pair of quotes.
ShownText quotedText(const JSONValue &step)
{
    const std::optional<QString> text = memberText(step, "text");
    return text ? OutsideText::sentence(u"“%1”"_s, prefix(*text, 60)) : ShownText();
}

ShownText member(const JSONValue &step, const char *key)
{
    return shownMember(step, key);
}

// The first `count` characters of a member's text, without an ellipsis.
ShownText member(const JSONValue &step, const char *key, int count)
{
    // The cut comes before the text is wrapped in Outside, so it counts the workflow's characters
    // alone.
    const QString start = prefixOf(step, key, count);
    return start.isEmpty() ? ShownText() : Outside(start).shown();
}

using Describe = ShownText (*)(const JSONValue &);

// Maps a step type to its formatter. The values are plain function pointers, so a lambda in the
// table can't capture anything. browserClick, browserSelect, browserHover and browserUpload have
// no entry, and describe() shows their selector.
const QHash<QString, Describe> &formats()
{
    static const QHash<QString, Describe> table {
        { "moveMouse", coordinates },
        { "browserClickAt", coordinates },
        { "click",
            [](const JSONValue &s) {
                return OutsideText::sentence(u"%1 button"_s, textOr(s, "button", u"left"_s));
            } },
        { "type", quotedText },
        { "browserType", quotedText },
        // The chord and the command line are each the workflow's one text, bounded as a whole.
        { "press",
            [](const JSONValue &s) {
                // META and N become META+N.
                const QStringList keys = s["keys"].stringArray();
                return keys.isEmpty() ? ShownText() : Outside(keys.join(u'+')).shown();
            } },
        { "wait", [](const JSONValue &s) { return ShownText::ours(Fmt::duration(s["ms"].doubleValue())); } },
        { "screenshot", [](const JSONValue &s) { return member(s, "name"); } },
        { "browserScreenshot", [](const JSONValue &s) { return member(s, "name"); } },
        { "runShell",
            [](const JSONValue &s) {
                // The command goes in front of its arguments: open with -a and TextEdit gives
                // "open -a TextEdit". Words are joined without quoting, so the line is for reading
                // and not for running. Arguments are shown even when the command is missing.
                QStringList words = s["args"].stringArray();
                if (const std::optional<QString> command = memberText(s, "command"))
                    words.prepend(*command);
                return words.isEmpty() ? ShownText() : Outside(words.join(u' ')).shown();
            } },
        { "aiClick", [](const JSONValue &s) { return member(s, "description"); } },
        { "browserAiClick", [](const JSONValue &s) { return member(s, "description"); } },
        { "aiVerify", [](const JSONValue &s) { return member(s, "condition"); } },
        { "aiExtract", [](const JSONValue &s) { return extract(s, "target"); } },
        { "aiNavigate", [](const JSONValue &s) { return member(s, "goal"); } },
        { "browserNavigate", [](const JSONValue &s) { return member(s, "url"); } },
        { "browserWait",
            [](const JSONValue &s) {
                // Empty members drop out: waitType "timeout" with an empty selector and a duration
                // gives two parts and one dot. A new step, with waitType "selector" and nothing
                // else filled in, shows that one word.
                return joined(
                    { outsidePart(s, "waitType"), outsidePart(s, "selector"), durationPart(s, "ms") },
                    u" · "_s);
            } },
        { "browserEvaluate", [](const JSONValue &s) { return member(s, "script", 60); } },
        { "browserExtract", [](const JSONValue &s) { return extract(s, "selector"); } },
        { "browserFill",
            [](const JSONValue &s) {
                // The type is checked before counting, so a value of the wrong shape counts as 0
                // fields.
                const JSONValue fields = s["fields"];
                return ShownText::ours(counted(fields.isObject() ? fields.count() : 0, u"field", u"fields"));
            } },
        { "browserKeyPress", [](const JSONValue &s) { return member(s, "key"); } },
        { "browserWaitFor",
            [](const JSONValue &s) {
                // The first member present wins, in the order text, selector, duration. With none
                // of them the line is empty.
                if (std::optional<QString> text = memberText(s, "text"))
                    return shownText(text);
                if (std::optional<QString> selector = memberText(s, "selector"))
                    return shownText(selector);
                return ShownText::ours(durationText(s, "ms").value_or(QString()));
            } },
        { "browserHandleDialog", actionSelectorURL },
        { "browserTab", actionSelectorURL },
        { "browserFrame", actionSelectorURL },
        { "browserExportPdf", [](const JSONValue &s) { return member(s, "outputPath"); } },
        { "browserSnapshot", [](const JSONValue &s) { return member(s, "format"); } },
        { "browserSetViewport",
            [](const JSONValue &s) {
                return ShownText::ours(
                    QStringLiteral("%1×%2").arg(integerText(s, "width"), integerText(s, "height")));
            } },
        { "browserDragDrop",
            [](const JSONValue &s) {
                return OutsideText::sentence(
                    u"%1 → %2"_s, textOr(s, "source", u"?"_s), textOr(s, "target", u"?"_s));
            } },
        { "ifCondition", [](const JSONValue &s) { return member(s, "condition"); } },
        { "forEach",
            [](const JSONValue &s) {
                // A new step, with itemVar "item" and an empty arrayVar, reads "item in ?".
                return OutsideText::sentence(
                    u"%1 in %2"_s, textOr(s, "itemVar", u"item"_s), textOr(s, "arrayVar", u"?"_s));
            } },
        { "transform",
            [](const JSONValue &s) {
                // Only the name has a fallback. Without an expression the line ends after the
                // equals sign.
                return OutsideText::sentence(
                    u"%1 = %2"_s, textOr(s, "storeAs", u"?"_s), prefixOf(s, "expression", 50));
            } },
        { "callWorkflow", [](const JSONValue &s) { return member(s, "workflowId"); } },
        { "waitForEvent",
            [](const JSONValue &s) {
                // The event name is the workflow's text while the duration is ours, hence the Ours
                // wrapper around the second argument only.
                return OutsideText::sentence(u"%1 · %2"_s, textOr(s, "eventName", u"?"_s),
                    OutsideText::Ours { Fmt::duration(s["timeoutMs"].doubleValue()) });
            } },
        { "paginationLoop",
            [](const JSONValue &s) {
                return OutsideText::sentence(u"%1 · up to %2 pages"_s, textOr(s, "nextSelector", u"?"_s),
                    s["maxPages"].intValue().value_or(0));
            } },
        { "parallel",
            [](const JSONValue &s) {
                // Counts the branches, not the steps in them, so a new parallel step with two
                // empty lists counts 2.
                const JSONValue branches = s["branches"];
                return ShownText::ours(
                    counted(branches.isArray() ? branches.count() : 0, u"branch", u"branches"));
            } },
        { "claudeCodePrint", [](const JSONValue &s) { return member(s, "prompt", 60); } },
        { "claudeCodeSdk", [](const JSONValue &s) { return member(s, "prompt", 60); } },
        { "claudeCodeInteractive", [](const JSONValue &s) { return member(s, "initialPrompt", 60); } },
    };
    return table;
}

} // namespace

ShownText describe(const JSONValue &step)
{
    // A step without a type gets "?", which matches no entry, so it takes the same path as an
    // unknown type.
    const QString type = step["type"].string().value_or(u"?"_s);
    if (const Describe format = formats().value(type, nullptr))
        return format(step);
    // Also serves unknown types. The line is empty if the step has no selector.
    return shownMember(step, "selector");
}

// Covers the four keys that the catalog uses as slots. A slot added there without a label here
// would show its raw key.
QString slotLabel(const QString &key)
{
    if (key == u"thenSteps")
        return QStringLiteral("Then");
    if (key == u"elseSteps")
        return QStringLiteral("Else");
    if (key == u"onError")
        return QStringLiteral("On error");
    if (key == u"steps")
        return QStringLiteral("Steps");
    return key;
}

} // namespace Pelorin::WFStepCatalog
