/*
 * Turns one waiting request from the runner's JSON into a value and derives from it every text the
 * approval sheet shows. decode() and read() build the record. The label, title, symbol, detail,
 * payload and risk are then computed from its fields on each call, with nothing cached. Requests
 * whose source is "agent" describe themselves through their own label and summary, while the
 * others are looked up by action in a fixed table and described from their params. macroSteps()
 * reuses the same methods by treating each step of a macro as a small request of its own.
 */
#include "Approvals/DesktopConfirmation.h"

#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"

#include "Shared/OutsideText.h"

#include <QTextBoundaryFinder>

namespace Pelorin {

namespace {

// Counted in graphemes of the raw text, so the ellipsis and any codes the formatter writes come on
// top of it.
constexpr qsizetype detailLimit = 120;

// An exact match. A record without a source keeps the default "desktop" and so takes the table's
// path in every method below.
bool isAgent(const DesktopConfirmation &c)
{
    return c.source == u"agent";
}

// Lookups inside params only when params is an object.
std::optional<QString> param(const DesktopConfirmation &c, const char *key)
{
    if (!c.params.isObject())
        return std::nullopt;
    return c.params[key].string();
}

// A value the user approves, as the one formatter shows it.
std::optional<QString> shownParam(const DesktopConfirmation &c, const char *key)
{
    if (auto value = param(c, key))
        return OutsideText::shownExactly(*value);
    return std::nullopt;
}

// The first `detailLimit` characters as the user reads them (graphemes). They are looked for in the
// text's start first: a finder reads the whole text it is given, and a summary can be a megabyte.
QString clipped(const QString &text)
{
    // Gives no value when `part` is only the start of the text and ends before the limit is surely
    // reached. That means "can't tell from here", not "empty".
    const auto clip = [&](QStringView part) -> std::optional<QString> {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part.data(), part.size());
        qsizetype count = 0;
        while (finder.toNextBoundary() != -1) {
            const qsizetype end = finder.position();
            // A boundary at the part's end may fall inside a character the rest of the text goes on with.
            if (part.size() < text.size() && end == part.size())
                return std::nullopt;
            // The ellipsis appears only when something was left out: 121 plain letters become 120
            // and "…", while exactly 120 come back unchanged.
            if (++count == detailLimit)
                return end < text.size() ? text.left(end) + u'…' : text;
        }
        return part.size() < text.size() ? std::nullopt : std::optional(text);
    };
    // The start is 16 * 120 = 1920 UTF-16 units, so a text up to that size is settled in this one
    // pass. A longer one needs the second pass only when its characters are so long that 1920
    // units don't hold 120 whole ones.
    if (const auto start = clip(QStringView(text).first(std::min<qsizetype>(text.size(), 16 * detailLimit))))
        return *start;
    // Always has a value: both empty results need a part shorter than the text, and here the part
    // is the text.
    return *clip(text);
}

// Cuts first and formats afterwards, so the cut can't land inside a code the formatter wrote, and
// a huge text is never formatted whole.
QString shownClipped(const QString &text)
{
    return OutsideText::shownExactly(clipped(text));
}

// An approved value between quotes, isolated and whole: the box that shows it bounds it.
QString quoted(const QString &text)
{
    return u'“' + OutsideText::isolated(text) + u'”';
}

// A command wins over a text when both are there. It is marked by "$ " instead of quotes.
std::optional<QString> genericDetail(const DesktopConfirmation &c)
{
    if (const auto command = param(c, "command"))
        return QStringLiteral("$ ") + shownClipped(*command);
    if (const auto text = param(c, "text"))
        return quoted(shownClipped(*text));
    return std::nullopt;
}

std::optional<QString> macroDetail(const DesktopConfirmation &c)
{
    std::optional<QString> title;
    // The order is the preference: a readable name is taken before an identifier, and the search
    // stops at the first key that has a text.
    for (const char *key : { "name", "macro", "macroId" }) {
        if (auto value = param(c, key)) {
            title = quoted(shownClipped(*value));
            break;
        }
    }
    // Anything but an array counts as zero steps, which leaves the step count out of the detail.
    const JSONValue steps = c.params["steps"];
    const qsizetype n = steps.isArray() ? steps.count() : 0;
    QStringList parts;
    if (title)
        parts.append(*title);
    if (n > 0)
        parts.append(counted(n, u"step", u"steps"));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

// Says where and when, such as "in X after 5 s" for a terminalApp of X and a delaySeconds of 5;
// either half can stand alone. The prompt itself is left to payloadText().
std::optional<QString> promptQueueDetail(const DesktopConfirmation &c)
{
    QStringList parts;
    if (const auto app = shownParam(c, "terminalApp"))
        parts.append(OutsideText::sentence(QStringLiteral("in %1"), *app));
    if (c.params.isObject()) {
        if (const auto delay = c.params["delaySeconds"].intValue())
            parts.append(QStringLiteral("after ") + QString::number(*delay) + QStringLiteral(" s"));
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

// Plain pointers to UTF-16 literals let the table be built at compile time; a QString is made only
// when a row is used.
struct Kind
{
    const char16_t *action;
    const char16_t *label;
    const char16_t *symbol;
    // False doesn't settle the matter: isRisky() still returns true when the request also presses
    // Enter.
    bool risky;
};

// An action without a row here still works: its label is made from its name, its symbol is the
// raised hand and only pressing Enter makes it risky. A new action that does harm therefore needs
// a row, and one with params of its own needs a branch in detail() and perhaps payloadText().
constexpr Kind kinds[] = {
    { u"click", u"Click", u"cursorarrow.click.2", false },
    { u"double-click", u"Double-click", u"cursorarrow.click.2", false },
    { u"drag", u"Drag", u"cursorarrow.click.2", false },
    { u"type", u"Type text", u"keyboard", true },
    { u"key-press", u"Press keys", u"keyboard", true },
    { u"scroll", u"Scroll", u"scroll", false },
    { u"open-app", u"Open an app", u"macwindow", false },
    { u"focus-window", u"Focus a window", u"macwindow", false },
    { u"screenshot", u"Take a screenshot", u"camera.viewfinder", false },
    { u"read-screen", u"Read the screen", u"camera.viewfinder", false },
    { u"clipboard", u"Use the clipboard", u"doc.on.clipboard", true },
    { u"terminal", u"Run in a terminal", u"terminal", true },
    { u"process", u"Control a process", u"hand.raised", true },
    { u"run-macro", u"Run a macro", u"list.bullet.rectangle", true },
    { u"queue-prompt", u"Queue a prompt", u"terminal", true },
};

// The match is exact, case included. Callers must check for null, as the action is whatever the
// runner sent.
const Kind *kindOf(const QString &action)
{
    for (const Kind &kind : kinds) {
        if (action == QStringView(kind.action))
            return &kind;
    }
    return nullptr;
}

} // namespace

namespace TextShape {

// Everything is lowered first, so "delete all FILES" gives "Delete All Files". Only white space
// starts a new word, which is why actionLabel() turns underscores and hyphens into spaces before
// calling this.
QString capitalized(const QString &text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result[i].isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            result[i] = result[i].toUpper();
            wordStart = false;
        }
    }
    return result;
}

} // namespace TextShape

DesktopConfirmation DesktopConfirmation::decode(JSONDecoder &decoder)
{
    DesktopConfirmation c;
    // Its text form, a boolean's too; an empty one names no request the answer could address.
    Outside token;
    decoder.readMember("token", token, Wire::Sent {});
    // Checked only when reading went well, so a missing or unreadable token keeps its own error.
    if (!decoder.failed() && token.isEmpty())
        decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("An empty identity"));
    c.token = token.wire();
    // Falling back to the member itself keeps the default from the struct, here "action"; ruleName
    // and source below do the same.
    c.action = decoder.optional<Outside>("action").value_or(c.action);
    c.params = decoder.optional<JSONValue>("params").value_or(JSONValue());
    c.ruleId = decoder.optional<Outside>("ruleId").value_or(Outside());
    c.ruleName = decoder.optional<Outside>("ruleName").value_or(c.ruleName);
    c.reason = decoder.optional<Outside>("reason").value_or(Outside());
    // Epoch numbers or ISO texts; without a date in it, it is dated when received.
    if (const auto date = decoder.optional<JSONValue>("createdAt").value_or(JSONValue()).date())
        c.createdAt = *date;
    c.source = decoder.optional<Outside>("source").value_or(c.source);
    // These two stay optional because absent and empty differ: actionLabel() uses a label whenever
    // one was sent, and makes one from the action only when none was.
    c.label = decoder.optional<Outside>("label");
    c.summary = decoder.optional<Outside>("summary");
    return c;
}

std::optional<DesktopConfirmation> DesktopConfirmation::read(
    const JSONValue &json, const QDateTime &receivedAt)
{
    auto record = JSONDecoder::decode<DesktopConfirmation>(json);
    if (!record)
        return std::nullopt;
    // Expiry is counted from createdAt, so a record must leave here with a usable time.
    if (!record->createdAt.isValid())
        record->createdAt = receivedAt;
    return std::move(*record);
}

QString DesktopConfirmation::actionLabel() const
{
    // A label that was sent is used as it is, its case untouched. Without one, "delete_old_files"
    // becomes "Delete Old Files".
    if (isAgent(*this))
        return label ? label->wire() : TextShape::capitalized(QString(action.row()).replace(u'_', u' '));
    // The table comes first because its wording differs from the derived one: "double-click" reads
    // "Double-click" here and would read "Double Click" below.
    if (const Kind *kind = kindOf(action.wire()))
        return QString::fromUtf16(kind->label);
    return TextShape::capitalized(QString(action.row()).replace(u'-', u' '));
}

QString DesktopConfirmation::title() const
{
    // Lower case lets the label run on in the sentence: the action "type" has the label "Type
    // text" and asks "Allow the agent to type text?".
    return OutsideText::sentence(
        QStringLiteral("Allow the agent to %1?"), OutsideText::shownPart(actionLabel()).toLower());
}

QString DesktopConfirmation::symbol() const
{
    if (isAgent(*this)) {
        // Compared with the start of the raw action, case included, so "clear_cache" gets the
        // trash symbol. All prefixes give the same symbol, so their order doesn't matter.
        for (const char *prefix : { "delete", "cleanup", "purge", "clear", "remove" }) {
            if (action.wire().startsWith(QLatin1String(prefix)))
                return QStringLiteral("trash");
        }
        return QStringLiteral("exclamationmark.shield");
    }
    if (const Kind *kind = kindOf(action.wire()))
        return QString::fromUtf16(kind->symbol);
    return QStringLiteral("hand.raised");
}

std::optional<QString> DesktopConfirmation::detail() const
{
    if (isAgent(*this)) {
        if (summary && !summary->isEmpty())
            return shownClipped(summary->wire());
        return std::nullopt;
    }
    // A place is named only when both coordinates are there; half of one would mislead, so nothing
    // is shown. The drag below asks for all four in the same way.
    if (action == u"click" || action == u"double-click") {
        const auto x = shownParam(*this, "x"), y = shownParam(*this, "y");
        if (x && y)
            return OutsideText::sentence(QStringLiteral("at (%1, %2)"), *x, *y);
        return std::nullopt;
    }
    if (action == u"drag") {
        const auto fx = shownParam(*this, "fromX"), fy = shownParam(*this, "fromY");
        const auto tx = shownParam(*this, "toX"), ty = shownParam(*this, "toY");
        if (fx && fy && tx && ty)
            return OutsideText::sentence(QStringLiteral("from (%1, %2) to (%3, %4)"), *fx, *fy, *tx, *ty);
        return std::nullopt;
    }
    if (action == u"type") {
        if (const auto text = param(*this, "text"))
            return quoted(shownClipped(*text));
        return std::nullopt;
    }
    if (action == u"key-press") {
        // A list of keys wins over a single "key". It is joined before it is formatted, so "ctrl"
        // and "c" show as one text, "ctrl + c".
        const QStringList keys = params.isObject() ? params["keys"].stringArray() : QStringList();
        if (!keys.isEmpty())
            return OutsideText::shownExactly(keys.join(QStringLiteral(" + ")));
        return shownParam(*this, "key");
    }
    if (action == u"scroll") {
        // This branch always gives a detail: with neither value sent it reads "down 3 steps".
        return shownParam(*this, "direction").value_or(QStringLiteral("down")) + u' '
            + shownParam(*this, "amount").value_or(QStringLiteral("3")) + QStringLiteral(" steps");
    }
    if (action == u"open-app" || action == u"focus-window") {
        for (const char *key : { "name", "app", "bundleId" }) {
            if (auto value = shownParam(*this, key))
                return value;
        }
        return std::nullopt;
    }
    if (action == u"clipboard") {
        // Whether a text is present is all that tells writing from reading. The text itself is
        // shown through payloadText().
        return param(*this, "text") ? QStringLiteral("Replace the clipboard contents")
                                    : QStringLiteral("Read what's on the clipboard");
    }
    if (action == u"run-macro")
        return macroDetail(*this);
    if (action == u"queue-prompt")
        return promptQueueDetail(*this);
    return genericDetail(*this);
}

// The full text the request would act with, neither clipped nor formatted, unlike detail().
// Whoever shows it has to format it, as macroSteps() does with visibleWhitespace().
std::optional<DesktopConfirmation::Payload> DesktopConfirmation::payloadText() const
{
    if (isAgent(*this))
        return std::nullopt;
    const auto payload = [this](const char *caption, const char *key) -> std::optional<Payload> {
        if (auto text = param(*this, key))
            return Payload { QString::fromUtf8(caption), *text };
        return std::nullopt;
    };
    if (action == u"type")
        return payload("Text to type", "text");
    if (action == u"terminal") {
        // A terminal request carries either a command or raw keystrokes; the caption tells the
        // user which, and the command is taken when both are there.
        if (auto command = payload("Command", "command"))
            return command;
        return payload("Keystrokes", "text");
    }
    if (action == u"queue-prompt")
        return payload("Prompt", "prompt");
    if (action == u"clipboard")
        return payload("New clipboard text", "text");
    if (auto text = payload("Text", "text"))
        return text;
    return payload("Command", "command");
}

bool DesktopConfirmation::pressesEnter() const
{
    if (!params.isObject())
        return false;
    // One true value among the three keys is enough; a missing one counts as false.
    for (const char *key : { "pressEnter", "submit", "enter" }) {
        if (params[key].boolValue().value_or(false))
            return true;
    }
    return false;
}

// A negative limit means no limit. The result is empty for other actions and when "steps" isn't an
// array.
QStringList DesktopConfirmation::macroSteps(qsizetype limit) const
{
    if (action != u"run-macro")
        return {};
    const JSONValue steps = params["steps"];
    if (!steps.isArray())
        return {};
    QStringList lines;
    qsizetype length = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const JSONValue &element : steps.elements()) {
        // Tested before each step, so the line that crosses the limit is still added whole. With a
        // limit of 10 and lines of 8 characters, each counted as 9 with its break, two lines come
        // back (9, then 18) and the third is never built.
        if (limit >= 0 && length > limit)
            break;
        DesktopConfirmation step;
        step.action = element["action"].text().value_or(Outside(QStringLiteral("step")));
        // The whole step serves as its params, since its values sit beside its "action". The
        // source stays "desktop", so a step is never described by a label or summary of its own.
        step.params = element;
        step.ruleName = Outside();
        step.createdAt = now;
        const auto start = [limit](const QString &text) { return OutsideText::exactStart(text, limit); };
        const QString action = OutsideText::shownExactly(start(step.action.wire()));
        if (const auto payload = step.payloadText()) {
            // Removing the breaks keeps a step on one line while their marks stay: typing "ls" and
            // a line break shows “ls↵”. A separate Enter key press is added after the closing
            // quote, so the two can be told apart.
            QString line = action + u' ' + quoted(visibleWhitespace(start(payload->text)).remove(u'\n'));
            if (step.pressesEnter())
                line += QStringLiteral(" ↵");
            lines.append(line);
            // The extra one stands for the break between this line and the next.
            length += line.size() + 1;
        } else if (const auto detail = step.detail()) {
            lines.append(action + u' ' + *detail);
            length += lines.last().size() + 1;
        } else {
            lines.append(action);
            length += lines.last().size() + 1;
        }
    }
    return lines;
}

// An agent's own action is always risky, whatever it is. For the rest, Enter can raise a harmless
// row: a click with "submit" set is risky.
bool DesktopConfirmation::isRisky() const
{
    if (isAgent(*this))
        return true;
    if (const Kind *kind = kindOf(action.wire()); kind && kind->risky)
        return true;
    return pressesEnter();
}

// Walks the text once, collecting runs of ordinary characters and writing a mark between them.
// `from` is where the run not yet written begins.
QString DesktopConfirmation::visibleWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A carriage return and line feed are taken as one break, shown as the return's code, "↵"
        // and a single new line. The loop then skips the line feed, which would otherwise be
        // marked a second time.
        const bool crlf = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        // A carriage return as its code: the control picture drew as an empty box in the default font.
        QString mark;
        if (c == u'\n')
            mark = QStringLiteral("↵\n");
        else if (crlf)
            mark = OutsideText::codeOf(c) + QStringLiteral("↵\n");
        else if (c == u'\r')
            mark = OutsideText::codeOf(c);
        else if (c == u'\t')
            mark = QStringLiteral("⇥");
        else if (c == u'↵' || c == u'␍' || c == u'⇥')
            mark = OutsideText::codeOf(c); // written, a mark would pass for what it marks
        else
            continue;
        // The run before the mark is formatted on its own, so the formatter never sees the mark
        // and can't turn it into a code.
        out += OutsideText::shownExactly(QStringView(text).sliced(from, i - from)) + mark;
        i += crlf ? 1 : 0;
        from = i + 1;
    }
    // The rest after the last mark; it is empty when the text ends with one.
    out += OutsideText::shownExactly(QStringView(text).sliced(from));
    // Each line in run order once, its marks with it: a piece's own would leave "⇥" between two.
    QStringList lines = out.split(u'\n');
    for (QString &line : lines)
        if (!line.isEmpty())
            line = OutsideText::inRunOrder(line);
    return lines.join(u'\n');
}

// Covers the same ten fields that equality compares. Whether label and summary are present is
// hashed beside their value, so an absent one and an empty one differ here too.
size_t qHash(const DesktopConfirmation &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.token, c.action, c.params, c.ruleId, c.ruleName, c.reason, c.createdAt,
        c.source, c.label.value_or(Outside()), c.label.has_value(), c.summary.value_or(Outside()),
        c.summary.has_value());
}

} // namespace Pelorin
