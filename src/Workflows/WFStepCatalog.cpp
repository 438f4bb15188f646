/*
 * Holds the table of workflow step kinds and answers lookups in it. Literal rows, grouped by
 * category, are turned into WFStepKind values by kindOf() and gathered by buildCatalog() into one
 * list, to which Catalog adds a hash table of pointers into that list. catalog() creates both on
 * its first call, and all(), kind() and newStep() read that one instance. selectorTypes() and
 * mouseButtons() keep statics of their own, since the rows read them while the catalog is still
 * being built. The category functions and commonFields() don't touch the instance and never cause
 * it to be built.
 */
#include "WFStepCatalog.h"

#include <QHash>

namespace Pelorin {

namespace {

using Kind = WFStepField::Kind;
using Type = Kind::Type;
using Category = WFStepKind::Category;

// A field as the tables write it: plain literals in a fixed order, with the optional ones last, so
// a row can stop after the last value it needs.
struct Field
{
    const char *key;
    const char *label;
    Kind kind;
    bool required = false;
    const char *placeholder = nullptr;
    const char *help = nullptr;

    // Implicit, which lets append() in fieldsOf() and selectorFields() take a Field where the list
    // holds WFStepField. With an explicit operator those calls would no longer compile.
    operator WFStepField() const
    {
        // The last two braces leave placeholder and help unset, and a null pointer keeps them so.
        // Unset and empty are different values to the comparison of WFStepField.
        WFStepField field { QString::fromUtf8(key), QString::fromUtf8(label), kind, required, {}, {} };
        if (placeholder)
            field.placeholder = QString::fromUtf8(placeholder);
        if (help)
            field.help = QString::fromUtf8(help);
        return field;
    }
};

// Stands for true in the fourth place of a Field, so that a row shows the word. Inside Field the
// member of the same name hides it, so the conversion passes on the field's own value.
constexpr bool required = true;

// Keeps the written order, which becomes the order of the form. The conversion to WFStepField
// happens in append().
QList<WFStepField> fieldsOf(std::initializer_list<Field> fields)
{
    QList<WFStepField> list;
    for (const Field &f : fields)
        list.append(f);
    return list;
}

// The first fields of the five browser kinds that address an element.
QList<WFStepField> selectorFields(bool timeout)
{
    // Only the selector is required. None of the five rows gives selectorType a default, so a new
    // step leaves that member out.
    QList<WFStepField> fields = fieldsOf({
        { "selector", "Selector", Kind::of(Type::Text), required, "[aria-label='Compose']",
            "Prefer aria-label or stable attributes over CSS classes." },
        { "selectorType", "Selector type", Kind::choice(WFStepCatalog::selectorTypes()) },
    });
    // Added last, so the timeout stands between the selector pair and whatever fields a row
    // appends with +. Zero is within the range, negative values are not, and there is no upper
    // bound.
    if (timeout)
        fields.append(Field { "timeout", "Timeout (ms)", Kind::integer(0) });
    return fields;
}

// Goes through mouseButtons(), so the four button fields of the catalog and the public list offer
// the same names in the same order.
Kind buttonChoice()
{
    return Kind::choice(WFStepCatalog::mouseButtons());
}

// One entry of the tables in buildCatalog(). The order differs from WFStepKind's: defaults come
// before slots, hasBranches and dangerous, so a row that needs none of those three can end after
// its defaults.
struct Row
{
    const char *type;
    const char *label;
    const char *symbol;
    const char *summary;
    QList<WFStepField> fields;
    // Has to be an object, because newStep() takes its members and adds the type to them.
    JSONValue defaults;
    // A row that sets a later value must write out the ones before it: an ending of {}, false,
    // true means no slots, no branches, dangerous.
    QStringList slots = {};
    bool hasBranches = false;
    bool dangerous = false;
};

// Takes the row by value, so the moves below empty a private copy. The rows themselves are
// elements of an initializer_list, which are const and can't be moved from.
WFStepKind kindOf(Category category, Row row)
{
    // Filled by position in WFStepKind's member order, with slots and hasBranches ahead of
    // defaults. A member added to that struct or moved within it needs the same change here.
    // hasBranches and dangerous are both bool, so swapping those two would still compile.
    return { QString::fromUtf8(row.type), QString::fromUtf8(row.label), category,
        QString::fromUtf8(row.symbol), QString::fromUtf8(row.summary), std::move(row.fields),
        std::move(row.slots), row.hasBranches, std::move(row.defaults), row.dangerous };
}

// An empty step list, the starting value of a nested list in a new step: thenSteps, steps, and the
// two entries of branches.
JSONValue emptyArray()
{
    return JSONValue::array(QList<JSONValue> {});
}

// The six add() calls follow the order of the Category enum, and the rows within a call keep their
// written order. all() promises that order to its callers, so moving a block or a row moves it in
// the menu too.
QList<WFStepKind> buildCatalog()
{
    using O = JSONValue;
    const Kind text = Kind::of(Type::Text);
    const Kind multiline = Kind::of(Type::Multiline);
    const Kind code = Kind::of(Type::Code);
    const Kind number = Kind::of(Type::Number);
    const Kind boolean = Kind::of(Type::Bool);
    const Kind stringList = Kind::of(Type::StringList);
    const Kind stringMap = Kind::of(Type::StringMap);
    // Lower bounds with no upper one. atLeast0 admits 0, as for a coordinate or a tab index;
    // atLeast1 rules it out, as for the duration of wait or the width of a viewport.
    const Kind atLeast0 = Kind::integer(0);
    const Kind atLeast1 = Kind::integer(1);
    QList<WFStepKind> all;
    // Gives one category to a whole group, so a row has no category of its own to get wrong. The
    // list is captured by reference; a capture by value would fill a copy and leave the returned
    // list empty.
    const auto add = [&all](Category category, std::initializer_list<Row> rows) {
        for (const Row &row : rows)
            all.append(kindOf(category, row));
    };

    // Each row gives type, label, symbol, summary, fields and defaults, in that order. The keys in
    // defaults must match field keys, since both name members of the same step object: wait has
    // the field ms and starts with ms at 1000. runShell is marked dangerous because it executes a
    // command.
    add(Category::Desktop,
        {
            { "moveMouse", "Move Mouse", "cursorarrow.motionlines", "Move the cursor to screen coordinates",
                fieldsOf({ { "x", "X", atLeast0, required }, { "y", "Y", atLeast0, required } }),
                O::object({ { "x", 0 }, { "y", 0 } }) },
            { "click", "Click", "cursorarrow.click", "Click a mouse button",
                fieldsOf({ { "button", "Button", buttonChoice() } }), O::object({ { "button", "left" } }) },
            { "type", "Type Text", "keyboard", "Type text on the keyboard",
                fieldsOf({ { "text", "Text", multiline, required } }), O::object({ { "text", "" } }) },
            { "press", "Press Keys", "command", "Press a key combination",
                fieldsOf({ { "keys", "Keys", stringList, required, "META, N",
                    "Comma-separated, e.g. META, SHIFT, S or ENTER." } }),
                O::object({ { "keys", O::array({ "ENTER" }) } }) },
            { "wait", "Wait", "hourglass", "Pause for a duration",
                fieldsOf({ { "ms", "Duration (ms)", atLeast1, required } }), O::object({ { "ms", 1000 } }) },
            { "screenshot", "Screenshot", "camera.viewfinder", "Capture the screen",
                fieldsOf({ { "name", "Name", text, required },
                    { "display", "Display ID", text, false, "Primary" } }),
                O::object({ { "name", "screenshot" } }) },
            { "runShell", "Run Shell", "apple.terminal", "Execute a shell command",
                fieldsOf({ { "command", "Command", text, required, "open" },
                    { "args", "Arguments", stringList, false, "-a, TextEdit" },
                    { "cwd", "Working directory", text } }),
                O::object({ { "command", "" } }), {}, false, true },
        });

    // The defaults here name exactly the required fields, with empty text. Optional members such
    // as maxAttempts (1 to 10) or maxSteps (1 to 100) are absent from a new step until something
    // sets them. Both bounds of a range are inclusive.
    add(Category::AI,
        {
            { "aiClick", "AI Click", "hand.tap", "Click an element described in plain language",
                fieldsOf({ { "description", "Element", multiline, required, "The blue Save button" },
                    { "confirmBefore", "Ask me before clicking", boolean },
                    { "maxAttempts", "Max attempts", Kind::integer(1, 10) },
                    { "verifyAfter", "Verify after", text, false, "The document is saved" } }),
                O::object({ { "description", "" } }) },
            { "aiVerify", "AI Verify", "checkmark.seal", "Verify a visual condition",
                fieldsOf({ { "condition", "Condition", multiline, required },
                    { "failOnMismatch", "Fail the run on mismatch", boolean },
                    { "saveResult", "Save result as", text } }),
                O::object({ { "condition", "" } }) },
            { "aiExtract", "AI Extract", "text.viewfinder", "Extract data from the screen",
                fieldsOf({ { "target", "What to extract", multiline, required },
                    { "saveAs", "Save as", text, required, "orderTotal" },
                    { "format", "Format", Kind::choice({ "text", "number", "json" }) } }),
                O::object({ { "target", "" }, { "saveAs", "" } }) },
            { "aiNavigate", "AI Navigate", "point.topleft.down.to.point.bottomright.curvepath",
                "Reach a goal with multi-step AI reasoning",
                fieldsOf({ { "goal", "Goal", multiline, required },
                    { "maxSteps", "Max steps", Kind::integer(1, 100) },
                    { "requireConfirmation", "Ask me before each action", boolean },
                    { "stopCondition", "Stop when", text } }),
                O::object({ { "goal", "" } }) },
        });

    // One, two or three clicks, shared by browserClick and browserClickAt so that their ranges
    // can't drift apart.
    const Kind clickCount = Kind::integer(1, 3);
    // Rows that address an element put selectorFields() first and add their own with +, so
    // browserType shows selector, selectorType, timeout, then text. browserUpload and browserFrame
    // list a plain selector and offer no selectorType. In browserWait just waitType is marked
    // required: whether selector or ms is needed depends on its value, which a fixed flag can't
    // express, so the help texts say it. The nullptr there skips the placeholder to reach the help
    // text.
    add(Category::Browser,
        {
            { "browserNavigate", "Navigate URL", "globe", "Open a URL in the browser",
                fieldsOf({ { "url", "URL", text, required, "https://example.com" },
                    { "waitUntil", "Wait until",
                        Kind::choice({ "load", "domcontentloaded", "networkidle" }) },
                    { "timeout", "Timeout (ms)", atLeast0 } }),
                O::object({ { "url", "https://" } }) },
            { "browserClick", "Browser Click", "cursorarrow.rays", "Click an element by selector",
                selectorFields(true)
                    + fieldsOf(
                        { { "button", "Button", buttonChoice() }, { "clickCount", "Click count", clickCount },
                            { "description", "Description", text } }),
                O::object({ { "selector", "" } }) },
            { "browserClickAt", "Click at Position", "scope", "Click at page coordinates",
                fieldsOf({ { "x", "X", atLeast0, required }, { "y", "Y", atLeast0, required },
                    { "button", "Button", buttonChoice() }, { "clickCount", "Click count", clickCount } }),
                O::object({ { "x", 0 }, { "y", 0 } }) },
            { "browserAiClick", "Browser AI Click", "sparkle.magnifyingglass",
                "Click an element described in plain language",
                fieldsOf({ { "description", "Element", multiline, required },
                    { "button", "Button", buttonChoice() }, { "verifyAfter", "Verify after", text } }),
                O::object({ { "description", "" } }) },
            { "browserType", "Browser Type", "character.cursor.ibeam", "Type into an input",
                selectorFields(true)
                    + fieldsOf(
                        { { "text", "Text", multiline, required }, { "delay", "Key delay (ms)", atLeast0 },
                            { "clearFirst", "Clear the field first", boolean },
                            { "description", "Description", text } }),
                O::object({ { "selector", "" }, { "text", "" } }) },
            { "browserSelect", "Browser Select", "filemenu.and.selection", "Choose a dropdown option",
                selectorFields(true)
                    + fieldsOf({ { "value", "Value", text }, { "label", "Label", text },
                        { "index", "Index", atLeast0 } }),
                O::object({ { "selector", "" } }) },
            { "browserWait", "Browser Wait", "clock.arrow.circlepath",
                "Wait for a selector, time, navigation or idle network",
                fieldsOf({ { "waitType", "Wait for",
                               Kind::choice({ "selector", "timeout", "navigation", "networkidle" }),
                               required },
                    { "selector", "Selector", text, false, nullptr, "Required when waiting for a selector." },
                    { "ms", "Duration (ms)", atLeast0, false, nullptr,
                        "Required when waiting for a timeout." },
                    { "state", "State", Kind::choice({ "attached", "visible", "hidden" }) },
                    { "timeout", "Timeout (ms)", atLeast0 }, { "description", "Description", text } }),
                O::object({ { "waitType", "selector" }, { "selector", "" } }) },
            { "browserScreenshot", "Browser Screenshot", "photo.on.rectangle", "Capture the page",
                fieldsOf({ { "name", "Name", text, required }, { "fullPage", "Full page", boolean } }),
                O::object({ { "name", "page" } }) },
            { "browserEvaluate", "Evaluate JS", "curlybraces", "Run JavaScript in the page",
                fieldsOf({ { "script", "Script", code, required }, { "saveAs", "Save result as", text } }),
                O::object({ { "script", "" } }), {}, false, true },
            { "browserExtract", "Extract Element", "doc.text.magnifyingglass",
                "Read text or an attribute into a variable",
                selectorFields(true)
                    + fieldsOf({ { "attribute", "Attribute", text, false, "Text content" },
                        { "saveAs", "Save as", text, required } }),
                O::object({ { "selector", "" }, { "saveAs", "" } }) },
            { "browserHover", "Hover", "hand.point.up", "Hover over an element", selectorFields(true),
                O::object({ { "selector", "" } }) },
            { "browserUpload", "Upload File", "square.and.arrow.up", "Upload through a file input",
                fieldsOf({ { "selector", "Selector", text, required },
                    { "filePath", "File path", text, required }, { "timeout", "Timeout (ms)", atLeast0 } }),
                O::object({ { "selector", "" }, { "filePath", "" } }) },
            { "browserFrame", "Switch Frame", "rectangle.inset.filled", "Enter or exit an iframe",
                fieldsOf({ { "selector", "Selector", text, required },
                    { "action", "Action", Kind::choice({ "enter", "exit" }), required } }),
                O::object({ { "selector", "iframe" }, { "action", "enter" } }) },
            { "browserTab", "Manage Tab", "rectangle.stack", "Open, switch or close a tab",
                fieldsOf({ { "action", "Action", Kind::choice({ "new", "switch", "close" }), required },
                    { "index", "Tab index", atLeast0 }, { "url", "URL", text } }),
                O::object({ { "action", "new" } }) },
        });

    // browserFill starts with an empty object under fields, matching the shape of a string map,
    // where an empty string would have the wrong type. browserWaitFor marks none of its fields
    // required, since text, selector and ms are alternatives. browserSetViewport starts at 1280 by
    // 800 and leaves the scale factor and the mobile flag unset.
    add(Category::BrowserMore,
        {
            { "browserDragDrop", "Drag & Drop", "arrow.up.and.down.and.arrow.left.and.right",
                "Drag one element onto another",
                fieldsOf({ { "source", "Source selector", text, required },
                    { "target", "Target selector", text, required } }),
                O::object({ { "source", "" }, { "target", "" } }) },
            { "browserFill", "Fill Form", "list.bullet.rectangle", "Fill several fields at once",
                fieldsOf({ { "fields", "Fields", stringMap, required, "[name='email'] = user@example.com",
                               "One `selector = value` per line." },
                    { "timeout", "Timeout (ms)", atLeast0 } }),
                O::object({ { "fields", O::object(QList<JSONValue::Member> {}) } }) },
            { "browserKeyPress", "Key Press", "keyboard.badge.ellipsis", "Press a key (Enter, Escape, Tab…)",
                fieldsOf({ { "key", "Key", text, required, "Enter" } }), O::object({ { "key", "Enter" } }) },
            { "browserWaitFor", "Wait For", "eye", "Wait for text, a selector or a timeout",
                fieldsOf({ { "text", "Text", text }, { "selector", "Selector", text },
                    { "ms", "Duration (ms)", atLeast0 }, { "timeout", "Timeout (ms)", atLeast0 } }),
                O::object({ { "text", "" } }) },
            { "browserHandleDialog", "Handle Dialog", "exclamationmark.bubble",
                "Accept or dismiss alert/confirm/prompt",
                fieldsOf({ { "action", "Action", Kind::choice({ "accept", "dismiss" }), required },
                    { "promptText", "Prompt text", text } }),
                O::object({ { "action", "accept" } }) },
            { "browserExportPdf", "Export PDF", "doc.richtext", "Save the page as PDF",
                fieldsOf({ { "outputPath", "Output path", text, required, "~/Desktop/page.pdf" } }),
                O::object({ { "outputPath", "" } }) },
            { "browserSnapshot", "Snapshot", "text.below.photo", "Capture an ARIA or text snapshot",
                fieldsOf({ { "format", "Format", Kind::choice({ "aria", "text" }), required },
                    { "saveAs", "Save as", text } }),
                O::object({ { "format", "aria" } }) },
            { "browserSetViewport", "Set Viewport", "rectangle.dashed", "Resize the browser viewport",
                fieldsOf(
                    { { "width", "Width", atLeast1, required }, { "height", "Height", atLeast1, required },
                        { "deviceScaleFactor", "Scale factor", number }, { "isMobile", "Mobile", boolean } }),
                O::object({ { "width", 1280 }, { "height", 800 } }) },
        });

    // The strings after the defaults are slots, the keys under which a step holds nested step
    // lists. A slot need not have a default: a new ifCondition carries an empty thenSteps but
    // neither elseSteps nor onError, so code that walks the slots has to cope with an absent key.
    // parallel has no fields of its own. Its branches are not a slot, because each entry is itself
    // a step list; hasBranches announces them, and a new step starts with two empty ones.
    add(Category::Control,
        {
            { "ifCondition", "If / Else", "arrow.triangle.branch", "Branch on a JavaScript condition",
                fieldsOf({ { "condition", "Condition", code, required, "vars.count > 0",
                    "Use vars.name or {{name}} to read variables." } }),
                O::object({ { "condition", "" }, { "thenSteps", emptyArray() } }),
                { "thenSteps", "elseSteps", "onError" } },
            { "forEach", "For Each", "repeat", "Repeat steps for every item of an array",
                fieldsOf({ { "arrayVar", "Array variable", text, required },
                    { "itemVar", "Item variable", text, required }, { "indexVar", "Index variable", text } }),
                O::object({ { "arrayVar", "" }, { "itemVar", "item" }, { "steps", emptyArray() } }),
                { "steps", "onError" } },
            { "transform", "Transform", "function", "Evaluate an expression into a variable",
                fieldsOf({ { "expression", "Expression", code, required },
                    { "storeAs", "Store as", text, required } }),
                O::object({ { "expression", "" }, { "storeAs", "" } }), { "onError" } },
            { "callWorkflow", "Call Workflow", "arrow.turn.down.right", "Run another workflow by id",
                fieldsOf({ { "workflowId", "Workflow", text, required },
                    { "inputs", "Inputs", stringMap, false, nullptr,
                        "One `name = value` per line; values may use {{var}}." },
                    { "storeResultAs", "Store result as", text }, { "exports", "Exports", stringList } }),
                O::object({ { "workflowId", "" } }), { "onError" } },
            { "waitForEvent", "Wait For Event", "bell.badge", "Pause until POST /api/events/:name",
                fieldsOf({ { "eventName", "Event name", text, required },
                    { "timeoutMs", "Timeout (ms)", atLeast1, required },
                    { "storeAs", "Store payload as", text } }),
                O::object({ { "eventName", "" }, { "timeoutMs", 60000 } }), { "onError" } },
            { "paginationLoop", "Pagination Loop", "book.pages", "Repeat steps across result pages",
                fieldsOf({ { "nextSelector", "Next-page selector", text, required },
                    { "maxPages", "Max pages", atLeast1, required } }),
                O::object({ { "nextSelector", "" }, { "maxPages", 5 }, { "steps", emptyArray() } }),
                { "steps", "onError" } },
            { "parallel", "Parallel", "square.split.2x1", "Run branches concurrently", {},
                O::object({ { "branches", O::array({ emptyArray(), emptyArray() }) } }), { "onError" },
                true },
        });

    // For the timeoutMs field of the three kinds below: at least 100 ms, with no upper bound of
    // its own.
    const Kind atLeast100 = Kind::integer(100);
    // All three rows are marked dangerous. Their defaults hold just the required prompt, which is
    // called initialPrompt in the interactive kind, so code that reads the prompt must pick the
    // key by type.
    add(Category::Claude,
        {
            { "claudeCodePrint", "Claude Code (Print)", "text.bubble", "Run claude -p and capture the output",
                fieldsOf({ { "prompt", "Prompt", multiline, required }, { "cwd", "Working directory", text },
                    { "model", "Model", text, false, "sonnet" }, { "maxTurns", "Max turns", atLeast1 },
                    { "allowedTools", "Allowed tools", stringList },
                    { "outputVariable", "Output variable", text },
                    { "timeoutMs", "Timeout (ms)", atLeast100 } }),
                O::object({ { "prompt", "" } }), {}, false, true },
            { "claudeCodeSdk", "Claude Code (SDK)", "cpu", "Multi-turn Claude Code through the SDK",
                fieldsOf({ { "prompt", "Prompt", multiline, required },
                    { "systemPrompt", "System prompt", multiline }, { "cwd", "Working directory", text },
                    { "model", "Model", text }, { "maxTurns", "Max turns", atLeast1 },
                    { "allowedTools", "Allowed tools", stringList },
                    { "outputVariable", "Output variable", text },
                    { "continueOnError", "Continue on error", boolean },
                    { "timeoutMs", "Timeout (ms)", atLeast100 } }),
                O::object({ { "prompt", "" } }), {}, false, true },
            { "claudeCodeInteractive", "Claude Code (Interactive)", "terminal.fill",
                "Interactive Claude Code session in a PTY",
                fieldsOf({ { "initialPrompt", "Initial prompt", multiline, required },
                    { "followUpPrompts", "Follow-up prompts", stringList },
                    { "stopPattern", "Stop pattern (regex)", text }, { "cwd", "Working directory", text },
                    { "model", "Model", text }, { "maxTurns", "Max turns", atLeast1 },
                    { "outputVariable", "Output variable", text },
                    { "timeoutMs", "Timeout (ms)", atLeast100 } }),
                O::object({ { "initialPrompt", "" } }), {}, false, true },
        });
    return all;
}

// Owns the kinds and the index over them. The index stores addresses of elements of the list, so
// the list must not grow, shrink or be reordered once the index is filled.
struct Catalog
{
    QList<WFStepKind> all = buildCatalog();
    // Declared after the list on purpose of order: members are initialised as declared, and this
    // initialiser reads the finished list. Swapped, it would read a list that has not been
    // constructed.
    QHash<QString, const WFStepKind *> byType = [this] {
        // insert() replaces an existing entry. If two rows shared a type, lookups would find the
        // later one while the list still showed both, so types have to stay unique.
        QHash<QString, const WFStepKind *> table;
        // The loop variable must be a reference. With a copy, the stored address would be that of
        // a local gone after each pass.
        for (const WFStepKind &kind : all)
            table.insert(kind.type, &kind);
        return table;
    }();
};

// A function-local static: initialised once, thread-safe.
const Catalog &catalog()
{
    // Const, so nothing can change the list under the pointers in byType. While this line runs,
    // buildCatalog() calls selectorTypes() and mouseButtons(); neither may call back into
    // catalog(), because re-entering the initialisation of a static is undefined behaviour.
    static const Catalog instance;
    return instance;
}

} // namespace

// Written out by hand, since C++ enums can't be iterated here. A category added to the enum must
// be added to this list as well, or categoryNamed() will not find it.
const QList<WFStepKind::Category> &WFStepKind::allCategories()
{
    static const QList<Category> categories { Category::Desktop, Category::AI, Category::Browser,
        Category::BrowserMore, Category::Control, Category::Claude };
    return categories;
}

// The names serve in both directions: categoryNamed() compares against them, so changing one also
// changes which text is recognised.
QString WFStepKind::categoryName(Category category)
{
    // There is no default label, which lets compilers that check switches over enums warn when a
    // new category has no name.
    switch (category) {
    case Category::Desktop:
        return QStringLiteral("Desktop");
    case Category::AI:
        return QStringLiteral("AI");
    case Category::Browser:
        return QStringLiteral("Browser");
    case Category::BrowserMore:
        return QStringLiteral("Browser helpers");
    case Category::Control:
        return QStringLiteral("Control flow");
    case Category::Claude:
        return QStringLiteral("Claude Code");
    }
    // Reached only with a value outside the enumerators, and gives a null string.
    return {};
}

// The inverse of categoryName(), done by trying the six categories in turn. The case must match
// and no part of a name is enough: "Browser" gives Browser, "Browser helpers" gives BrowserMore,
// and "browser" gives nothing.
std::optional<WFStepKind::Category> WFStepKind::categoryNamed(QStringView name)
{
    for (Category category : allCategories()) {
        if (categoryName(category) == name)
            return category;
    }
    return std::nullopt;
}

namespace WFStepCatalog {

// The reference leads into the shared instance, so no list is copied. The first call of this or of
// a lookup pays for building the catalog.
const QList<WFStepKind> &all()
{
    return catalog().all;
}

// The overload that does the lookup; the other two end up here. value() with a default adds no
// entry for an unknown type.
const WFStepKind *kind(const QString &type)
{
    return catalog().byType.value(type, nullptr);
}

// The table is keyed by QString, so the view is copied into one for the lookup.
const WFStepKind *kind(QStringView type)
{
    return kind(type.toString());
}

// Lets a caller pass on a type that may be missing. Without one the result is null and the table
// isn't consulted.
const WFStepKind *kind(const std::optional<QString> &type)
{
    return type ? kind(*type) : nullptr;
}

// Works for kinds the catalog doesn't know, so the result always has a type. For wait the members
// are ms with 1000, then type with "wait"; for an unknown "foo" there is just type with "foo".
// Required text often starts empty, so a new step may still need filling in.
JSONValue newStep(const QString &type)
{
    // Null for an unknown type, which the next line turns into an empty member list.
    const WFStepKind *k = kind(type);
    QList<JSONValue::Member> members = k ? k->defaults.members() : QList<JSONValue::Member> {};
    members.append({ QStringLiteral("type"), JSONValue(type) }); // a repeated key: the later value wins
    return JSONValue::object(std::move(members));
}

// Kept apart from the kinds, so WFStepKind::fields never includes these and a form has to add them
// itself. The step timeout runs from 100 ms to 3600000 ms, which is one hour; the heartbeat from
// 1000 ms to 300000 ms, which is five minutes. A key can occur in both lists: waitForEvent and the
// three Claude kinds have a timeoutMs among their own fields.
const QList<WFStepField> &commonFields()
{
    const Kind text = Kind::of(Type::Text);
    static const QList<WFStepField> fields = fieldsOf({
        { "timeoutMs", "Step timeout (ms)", Kind::integer(100, 3600000) },
        { "optional", "Optional (failure doesn't stop the run)", Kind::of(Type::Bool) },
        { "stepId", "Step ID", text, false, nullptr, "Letters, digits, - and _. Used by dependsOn." },
        { "dependsOn", "Depends on", Kind::of(Type::StringList) },
        { "idempotencyKey", "Idempotency key", text },
        { "transactionGroup", "Transaction group", text },
        { "heartbeatIntervalMs", "Heartbeat (ms)", Kind::integer(1000, 300000) },
    });
    return fields;
}

// Also the options of the selectorType field, in this order, so an entry added here appears in the
// five kinds that use selectorFields().
const QStringList &selectorTypes()
{
    static const QStringList types { "css", "xpath", "text", "aria-label" };
    return types;
}

// Supplies buttonChoice(). "left" must stay in the list, because it is the default button of a new
// click step.
const QStringList &mouseButtons()
{
    static const QStringList buttons { "left", "right", "middle" };
    return buttons;
}

} // namespace WFStepCatalog

} // namespace Pelorin
