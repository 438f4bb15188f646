// The one-line summaries of steps and the labels of slots.
#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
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
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

QString textOr(const JSONValue &step, const char *key, const QString &fallback)
{
    return memberText(step, key).value_or(fallback);
}

QString integerText(const JSONValue &step, const char *key)
{
    return QString::number(step[key].intValue().value_or(0));
}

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
    while (clusters < count && finder.toNextBoundary() != -1)
        ++clusters;
    return clusters < count ? text : text.left(finder.position());
}

QString prefixOf(const JSONValue &step, const char *key, int count)
{
    return prefix(textOr(step, key, {}), count);
}

// A member's text isolated, so a text of the workflow's can't reorder its neighbours.
std::optional<QString> outsideText(const JSONValue &step, const char *key)
{
    const std::optional<QString> text = memberText(step, key);
    return text ? std::optional(OutsideText::isolated(*text)) : std::nullopt;
}

// The texts that exist, joined.
QString joined(std::initializer_list<std::optional<QString>> parts, const QString &separator)
{
    QStringList present;
    for (const std::optional<QString> &part : parts) {
        if (part)
            present.append(*part);
    }
    return present.join(separator);
}

QString extract(const JSONValue &step, const char *source)
{
    const std::optional<QString> saveAs = memberText(step, "saveAs");
    const std::optional<QString> from = memberText(step, source);
    const QString to = saveAs ? OutsideText::sentence(u"→ %1"_s, *saveAs) : QString();
    if (!from)
        return to;
    return saveAs ? OutsideText::isolated(*from) + u' ' + to : *from;
}

QString actionSelectorURL(const JSONValue &step)
{
    return joined(
        { outsideText(step, "action"), outsideText(step, "selector"), outsideText(step, "url") }, u" "_s);
}

QString coordinates(const JSONValue &step)
{
    return u"(" + integerText(step, "x") + u", " + integerText(step, "y") + u")";
}

QString quotedText(const JSONValue &step)
{
    const std::optional<QString> text = memberText(step, "text");
    return text ? OutsideText::sentence(u"“%1”"_s, prefix(*text, 60)) : QString();
}

using Describe = QString (*)(const JSONValue &);

const QHash<QString, Describe> &formats()
{
    static const QHash<QString, Describe> table {
        { "moveMouse", coordinates },
        { "browserClickAt", coordinates },
        { "click",
            [](const JSONValue &s) -> QString {
                return OutsideText::sentence(u"%1 button"_s, textOr(s, "button", u"left"_s));
            } },
        { "type", quotedText },
        { "browserType", quotedText },
        { "press", [](const JSONValue &s) { return s["keys"].stringArray().join(u'+'); } },
        { "wait", [](const JSONValue &s) { return Fmt::duration(s["ms"].doubleValue()); } },
        { "screenshot", [](const JSONValue &s) { return textOr(s, "name", {}); } },
        { "browserScreenshot", [](const JSONValue &s) { return textOr(s, "name", {}); } },
        { "runShell",
            [](const JSONValue &s) {
                QStringList words = s["args"].stringArray();
                if (const std::optional<QString> command = memberText(s, "command"))
                    words.prepend(*command);
                return words.join(u' ');
            } },
        { "aiClick", [](const JSONValue &s) { return textOr(s, "description", {}); } },
        { "browserAiClick", [](const JSONValue &s) { return textOr(s, "description", {}); } },
        { "aiVerify", [](const JSONValue &s) { return textOr(s, "condition", {}); } },
        { "aiExtract", [](const JSONValue &s) { return extract(s, "target"); } },
        { "aiNavigate", [](const JSONValue &s) { return textOr(s, "goal", {}); } },
        { "browserNavigate", [](const JSONValue &s) { return textOr(s, "url", {}); } },
        { "browserWait",
            [](const JSONValue &s) {
                return joined(
                    { outsideText(s, "waitType"), outsideText(s, "selector"), durationText(s, "ms") },
                    u" · "_s);
            } },
        { "browserEvaluate", [](const JSONValue &s) { return prefixOf(s, "script", 60); } },
        { "browserExtract", [](const JSONValue &s) { return extract(s, "selector"); } },
        { "browserFill",
            [](const JSONValue &s) -> QString {
                const JSONValue fields = s["fields"];
                return counted(fields.isObject() ? fields.count() : 0, u"field", u"fields");
            } },
        { "browserKeyPress", [](const JSONValue &s) { return textOr(s, "key", {}); } },
        { "browserWaitFor",
            [](const JSONValue &s) {
                if (std::optional<QString> text = memberText(s, "text"))
                    return *text;
                if (std::optional<QString> selector = memberText(s, "selector"))
                    return *selector;
                return durationText(s, "ms").value_or(QString());
            } },
        { "browserHandleDialog", actionSelectorURL },
        { "browserTab", actionSelectorURL },
        { "browserFrame", actionSelectorURL },
        { "browserExportPdf", [](const JSONValue &s) { return textOr(s, "outputPath", {}); } },
        { "browserSnapshot", [](const JSONValue &s) { return textOr(s, "format", {}); } },
        { "browserSetViewport",
            [](const JSONValue &s) -> QString {
                return integerText(s, "width") + u"×" + integerText(s, "height");
            } },
        { "browserDragDrop",
            [](const JSONValue &s) -> QString {
                return OutsideText::sentence(
                    u"%1 → %2"_s, textOr(s, "source", u"?"_s), textOr(s, "target", u"?"_s));
            } },
        { "ifCondition", [](const JSONValue &s) { return textOr(s, "condition", {}); } },
        { "forEach",
            [](const JSONValue &s) -> QString {
                return OutsideText::sentence(
                    u"%1 in %2"_s, textOr(s, "itemVar", u"item"_s), textOr(s, "arrayVar", u"?"_s));
            } },
        { "transform",
            [](const JSONValue &s) -> QString {
                return OutsideText::sentence(
                    u"%1 = %2"_s, textOr(s, "storeAs", u"?"_s), prefixOf(s, "expression", 50));
            } },
        { "callWorkflow", [](const JSONValue &s) { return textOr(s, "workflowId", {}); } },
        { "waitForEvent",
            [](const JSONValue &s) -> QString {
                return OutsideText::sentence(u"%1 · %2"_s, textOr(s, "eventName", u"?"_s),
                    OutsideText::Ours { Fmt::duration(s["timeoutMs"].doubleValue()) });
            } },
        { "paginationLoop",
            [](const JSONValue &s) -> QString {
                return OutsideText::sentence(u"%1 · up to %2 pages"_s, textOr(s, "nextSelector", u"?"_s),
                    s["maxPages"].intValue().value_or(0));
            } },
        { "parallel",
            [](const JSONValue &s) -> QString {
                const JSONValue branches = s["branches"];
                return counted(branches.isArray() ? branches.count() : 0, u"branch", u"branches");
            } },
        { "claudeCodePrint", [](const JSONValue &s) { return prefixOf(s, "prompt", 60); } },
        { "claudeCodeSdk", [](const JSONValue &s) { return prefixOf(s, "prompt", 60); } },
        { "claudeCodeInteractive", [](const JSONValue &s) { return prefixOf(s, "initialPrompt", 60); } },
    };
    return table;
}

} // namespace

QString describe(const JSONValue &step)
{
    const QString type = step["type"].string().value_or(u"?"_s);
    if (const Describe format = formats().value(type, nullptr))
        return format(step);
    return textOr(step, "selector", {});
}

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
