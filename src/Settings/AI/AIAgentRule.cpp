/*
 * Carries an agent rule between its stored JSON, the request body and the texts the settings show.
 * One constant table supplies the raw name and texts of a category, and the lookups in both
 * directions read it. Decoding fills the fields whatever the category is, while the body, the
 * summary and the check for problems switch on the category and take up only what it uses.
 * Building the body checks nothing, so problem() has to be asked first. The only state kept
 * between calls is constant lists.
 */
#include "Settings/AI/AIAgentRule.h"

#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using AIRuleCategory = AIAgentRule::Category;

// One row of the table below. The pointers refer to null-terminated UTF-16 literals, which is why
// fromUtf16() and the QStringView comparison need no length.
struct AIRuleCategoryText
{
    AIRuleCategory category;
    const char16_t *raw;
    const char16_t *title;
    const char16_t *symbol;
    const char16_t *hint;
};

// Rows must stand in the order of the enumerators, because aiRuleText() uses the enum value as the
// index: KeywordGuard is 3 and takes the fourth row. A category inserted into the enum without a
// row at the same place would shift the raw names and texts of those after it.
constexpr AIRuleCategoryText aiRuleCategoryTexts[] = {
    { AIRuleCategory::AppBlocklist, u"appBlocklist", u"App blocklist", u"app.badge.checkmark",
        u"Apps the agent may never open or focus (e.g. 1Password, Keychain Access)." },
    { AIRuleCategory::UrlBlocklist, u"urlBlocklist", u"URL blocklist", u"link",
        u"Sites the agent may not visit, as domains or wildcards (*.example-bank.com)." },
    { AIRuleCategory::ActionRestriction, u"actionRestriction", u"Action restrictions", u"hand.raised",
        u"Block actions outright, or make them ask first." },
    { AIRuleCategory::KeywordGuard, u"keywordGuard", u"Keyword guards", u"textformat.abc",
        u"Stop typing or terminal commands that contain these words (rm -rf, DROP TABLE)." },
    { AIRuleCategory::ScreenRegionLock, u"screenRegionLock", u"Screen region locks", u"rectangle.dashed",
        u"Screen rectangles the agent may not click or drag into." },
    { AIRuleCategory::CustomRule, u"customRule", u"Custom rules", u"text.bubble",
        u"Plain-language instructions added to the agent's prompt." },
};

// The index is not range-checked, so the category must be a declared enumerator and not a number
// cast to one.
const AIRuleCategoryText &aiRuleText(AIRuleCategory category)
{
    return aiRuleCategoryTexts[int(category)];
}

bool aiRuleUsesPatterns(AIRuleCategory category)
{
    return category == AIRuleCategory::AppBlocklist || category == AIRuleCategory::UrlBlocklist
        || category == AIRuleCategory::KeywordGuard;
}

// Each break is a single UTF-16 unit, so splitPatterns() can step over it with i + 1. A "\r\n"
// pair counts as two breaks with an empty line between them, which is dropped there.
bool aiRuleIsNewline(char16_t c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\u0085' || c == u'\u2028'
        || c == u'\u2029';
}

// The action types the set holds, in the list's order; others are left out.
QStringList aiRuleOrderedActions(const QSet<Outside> &types)
{
    // Walks the fixed list and not the set, because a QSet has no dependable order. A set of
    // "type" and "click" gives click, type each time, so equal selections give equal bodies and
    // summaries.
    QStringList ordered;
    for (const QString &action : AIAgentRule::actions()) {
        if (types.contains(Outside(action)))
            ordered.append(action);
    }
    return ordered;
}

// A coordinate or size as read: infinity (numeric text past the double range) counts as unreadable.
double aiRuleFinite(double number)
{
    // NaN becomes 0 as well. For a width or height that 0 is then reported by problem() as not
    // positive; for x or y it is an ordinary coordinate.
    return std::isfinite(number) ? number : 0;
}

QString aiRuleWhole(double value)
{
    return QString::number(saturatingInt64(value));
}

// An entry or a label inside the summary: isolated, its first line bounded, and breakable where it
// has no space, so the wrapping summary never asks for the width of a long entry.
ShownText aiRuleShown(const Outside &text)
{
    return OutsideText::isolated(text.wrapped(OutsideText::rowLimit, 1));
}

QList<QString> aiRuleWires(const QList<Outside> &texts)
{
    QList<QString> wires;
    wires.reserve(texts.size());
    for (const Outside &text : texts)
        wires.append(text.wire());
    return wires;
}

} // namespace

const QList<AIAgentRule::Category> &AIAgentRule::allCategories()
{
    // Written out by hand, so a new category has to be added here as well as to the enum and the
    // table.
    static const QList<Category> all { Category::AppBlocklist, Category::UrlBlocklist,
        Category::ActionRestriction, Category::KeywordGuard, Category::ScreenRegionLock,
        Category::CustomRule };
    return all;
}

QString AIAgentRule::rawValue(Category category)
{
    return QString::fromUtf16(aiRuleText(category).raw);
}

std::optional<AIAgentRule::Category> AIAgentRule::categoryFrom(const QString &raw)
{
    // Searches the same table rawValue() reads, so a name written by one is found by the other.
    // Text that matches no row gives nothing, which decode() turns into a failure.
    for (const AIRuleCategoryText &text : aiRuleCategoryTexts) {
        if (raw == QStringView(text.raw))
            return text.category;
    }
    return std::nullopt;
}

QString AIAgentRule::title(Category category)
{
    return QString::fromUtf16(aiRuleText(category).title);
}

QString AIAgentRule::symbol(Category category)
{
    return QString::fromUtf16(aiRuleText(category).symbol);
}

QString AIAgentRule::hint(Category category)
{
    return QString::fromUtf16(aiRuleText(category).hint);
}

const QStringList &AIAgentRule::actions()
{
    // These strings are sent as they stand, and the editor also uses them as checkbox labels and
    // object names. Changing one therefore changes the request, and a stored rule holding the old
    // spelling would lose that action when sent.
    static const QStringList list { u"click"_s, u"double-click"_s, u"type"_s, u"key-press"_s, u"scroll"_s,
        u"drag"_s, u"open-app"_s, u"focus-window"_s, u"screenshot"_s, u"read-screen"_s, u"terminal"_s,
        u"run-macro"_s };
    return list;
}

AIAgentRule AIAgentRule::make(Category category)
{
    AIAgentRule rule;
    rule.category = category;
    // The added region takes the defaults of Region, 100 by 100 at 0,0, which already passes the
    // size check. The name is still empty, so problem() asks for that first.
    if (category == Category::ScreenRegionLock)
        rule.regions.append(Region());
    return rule;
}

AIAgentRule AIAgentRule::decode(JSONDecoder &decoder)
{
    AIAgentRule rule;
    decoder.readMember("id", rule.id, Wire::Id {});
    // An unknown category is reported only if the decoder has not failed already, which leaves an
    // earlier error in place.
    const QString raw = decoder.required<QString>("category");
    if (const std::optional<Category> category = categoryFrom(raw))
        rule.category = *category;
    else if (!decoder.failed())
        decoder.fail(DecodingError::Kind::DataCorrupted, u"An unknown rule category"_s);
    rule.enabled = decoder.optional<bool>("enabled").value_or(true);
    rule.name = decoder.optional<Outside>("name").value_or(Outside());
    rule.patterns = decoder.optional<QList<Outside>>("patterns").value_or(QList<Outside>());
    const QList<Outside> types = decoder.optional<QList<Outside>>("actionTypes").value_or(QList<Outside>());
    // Duplicates collapse, and types outside our own list are kept here although body() leaves
    // them out: "click", "click", "hover" become a set of two, of which only click is sent.
    rule.actionTypes = QSet<Outside>(types.cbegin(), types.cend());
    // Any text is accepted as the mode, not just the three the editor offers, and body() sends it
    // back unchanged.
    rule.mode = decoder.optional<Outside>("mode").value_or(Outside(u"confirm"_s));
    rule.caseSensitive = decoder.optional<bool>("caseSensitive").value_or(false);
    for (const AIRuleRegionRecord &record :
        decoder.optional<QList<AIRuleRegionRecord>>("regions").value_or(QList<AIRuleRegionRecord>())) {
        // The region gets a fresh id from its default initializer. Since == compares ids too,
        // decoding the same stored region twice gives regions that are not equal.
        Region region;
        region.x = aiRuleFinite(record.x);
        region.y = aiRuleFinite(record.y);
        region.width = aiRuleFinite(record.width);
        region.height = aiRuleFinite(record.height);
        region.label = record.label.value_or(Outside());
        rule.regions.append(region);
    }
    rule.promptText = decoder.optional<Outside>("promptText").value_or(Outside());
    return rule;
}

JSONValue AIAgentRule::body() const
{
    // These three members go out for all categories; the switch appends the rest. Trimming works
    // on a copy, so the rule keeps the name as typed.
    QList<JSONValue::Member> members { { u"category"_s, rawValue(category) },
        { u"name"_s, trimmedHorizontally(name.wire()) }, { u"enabled"_s, enabled } };
    switch (category) {
    case Category::AppBlocklist:
    case Category::UrlBlocklist:
        members.append({ u"patterns"_s, JSONValue::strings(aiRuleWires(patterns)) });
        break;
    case Category::KeywordGuard:
        members.append({ u"patterns"_s, JSONValue::strings(aiRuleWires(patterns)) });
        members.append({ u"caseSensitive"_s, caseSensitive });
        break;
    case Category::ActionRestriction:
        members.append({ u"actionTypes"_s, JSONValue::strings(aiRuleOrderedActions(actionTypes)) });
        members.append({ u"mode"_s, mode.wire() });
        break;
    case Category::ScreenRegionLock: {
        QList<JSONValue> list;
        for (const Region &region : regions) {
            QList<JSONValue::Member> fields { { u"x"_s, JSONValue::number(region.x) },
                { u"y"_s, JSONValue::number(region.y) }, { u"width"_s, JSONValue::number(region.width) },
                { u"height"_s, JSONValue::number(region.height) } };
            // An empty label is left out of the request; decode() reads a missing label as empty,
            // so the round trip agrees.
            if (!region.label.isEmpty())
                fields.append({ u"label"_s, region.label.wire() });
            list.append(JSONValue::object(std::move(fields)));
        }
        members.append({ u"regions"_s, JSONValue::array(std::move(list)) });
        break;
    }
    case Category::CustomRule:
        members.append({ u"promptText"_s, promptText.wire() });
        break;
    }
    return JSONValue::object(std::move(members));
}

ShownText AIAgentRule::summary() const
{
    switch (category) {
    case Category::AppBlocklist:
    case Category::UrlBlocklist:
    case Category::KeywordGuard: {
        // Each entry isolated: one starting right to left would otherwise reorder the others.
        QList<ShownText> shown;
        // mid() copes with a shorter list. With six entries the first four are shown, followed by
        // " +2".
        for (const Outside &pattern : patterns.mid(0, 4))
            shown.append(aiRuleShown(pattern));
        QList<ShownText> text { OutsideText::joined(shown, u", "_s) };
        if (patterns.size() > 4)
            text.append(ShownText::ours(u" +%1"_s.arg(patterns.size() - 4)));
        if (category == Category::KeywordGuard && caseSensitive)
            text.append(ShownText::ours(u" \u00b7 case-sensitive"_s));
        return OutsideText::joined(text, QString());
    }
    case Category::ActionRestriction: {
        // A mode other than block or allow, one we do not know included, reads as "Ask before".
        // Block with click and type gives "Block: click, type".
        const QString modeName = mode == u"block" ? u"Block"_s
            : mode == u"allow"                    ? u"Allow without asking"_s
                                                  : u"Ask before"_s;
        // Only the action types of our own list are named.
        return ShownText::ours(u"%1: %2"_s.arg(modeName, aiRuleOrderedActions(actionTypes).join(u", "_s)));
    }
    case Category::ScreenRegionLock: {
        QList<ShownText> parts;
        for (const Region &region : regions) {
            // The default region labelled Dock reads "Dock 100×100 at 0,0"; without a label only
            // the place is shown.
            const ShownText place = ShownText::ours(u"%1\u00d7%2 at %3,%4"_s.arg(aiRuleWhole(region.width),
                aiRuleWhole(region.height), aiRuleWhole(region.x), aiRuleWhole(region.y)));
            parts.append(region.label.isEmpty()
                    ? place
                    : OutsideText::joined({ aiRuleShown(region.label), place }, u" "_s));
        }
        return OutsideText::joined(parts, u"; "_s);
    }
    case Category::CustomRule:
        break;
    }
    return promptText.wrapped();
}

std::optional<QString> AIAgentRule::problem() const
{
    // Tested after the same trimming body() applies, so a name of blanks, which would be sent
    // empty, is caught.
    if (trimmedHorizontally(name.wire()).isEmpty())
        return u"Give the rule a name."_s;
    if (aiRuleUsesPatterns(category) && patterns.isEmpty())
        return u"Add at least one entry."_s;
    switch (category) {
    case Category::ActionRestriction:
        if (actionTypes.isEmpty())
            return u"Choose at least one action."_s;
        break;
    case Category::ScreenRegionLock:
        if (regions.isEmpty())
            return u"Add at least one region."_s;
        // Only the size is tested. x and y may be negative, as for a screen to the left of or
        // above the primary one.
        for (const Region &region : regions) {
            // NaN fails too: it is not a positive size.
            if (!(region.width > 0) || !(region.height > 0))
                return u"Regions need a positive width and height."_s;
        }
        break;
    case Category::CustomRule:
        // Trimming serves the test alone; body() sends the instructions with their spacing intact.
        if (fullyTrimmed(promptText.wire()).isEmpty())
            return u"Write the rule's instructions."_s;
        break;
    default:
        break;
    }
    return std::nullopt;
}

QStringList AIAgentRule::splitPatterns(const QString &text)
{
    QStringList entries;
    qsizetype start = 0;
    // Takes the text from start up to, but not including, end.
    const auto take = [&](qsizetype end) {
        const QString entry = trimmedHorizontally(QStringView(text).sliced(start, end - start));
        if (!entry.isEmpty())
            entries.append(entry);
    };
    // For "a\r\n b \n\nc" the cuts give "a", an empty line, "b", another empty line and, after the
    // loop, "c"; the result is a, b, c.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (aiRuleIsNewline(text.at(i).unicode())) {
            take(i);
            start = i + 1;
        }
    }
    // The last line has no break after it, so the loop never takes it. If the text ends in a
    // break, this piece is empty and dropped.
    take(text.size());
    return entries;
}

} // namespace Pelorin
