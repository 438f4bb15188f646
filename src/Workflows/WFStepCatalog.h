#pragma once
// The fixed vocabulary of workflow steps: the 43 step kinds the client knows, with their fields,
// child slots and the members of a new step. Built once on first use (safe from any thread) and
// read-only afterwards; lookups by type go through one hash table.
#include "RecordHash.h"
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

// One editable member of a step. The kind fixes the member's JSON shape and its editor.
struct WFStepField
{
    struct Kind
    {
        enum class Type { Int, Choice, Text, Multiline, Code, Number, Bool, StringList, StringMap };
        Type type = Type::Text;
        std::optional<qint64> min; // Int only; inclusive
        std::optional<qint64> max; // Int only; inclusive
        QStringList options; // Choice only, in menu order

        static Kind integer(std::optional<qint64> min = {}, std::optional<qint64> max = {})
        {
            return { Type::Int, min, max, {} };
        }
        static Kind choice(QStringList options) { return { Type::Choice, {}, {}, std::move(options) }; }
        static Kind of(Type type) { return { type, {}, {}, {} }; }

        friend bool operator==(const Kind &, const Kind &) = default;
        friend size_t qHash(const Kind &k, size_t seed = 0) noexcept
        {
            return Internal::hashFields(seed, int(k.type), k.min, k.max, k.options);
        }
    };

    QString key; // the member name in the step object
    QString label;
    Kind kind;
    bool required = false;
    std::optional<QString> placeholder;
    std::optional<QString> help;

    friend bool operator==(const WFStepField &, const WFStepField &) = default;
    friend size_t qHash(const WFStepField &f, size_t seed = 0) noexcept
    {
        return Internal::hashFields(seed, f.key, f.label, f.kind, f.required, f.placeholder, f.help);
    }
};

struct WFStepKind
{
    // Declaration order is the order of the add-step menu's sections.
    enum class Category { Desktop, AI, Browser, BrowserMore, Control, Claude };
    static const QList<Category> &allCategories();
    static QString categoryName(Category category); // "Desktop", "AI", "Browser helpers", ...
    static std::optional<Category> categoryNamed(QStringView name); // exact match of a name

    QString type; // the step object's "type"; unique, and the kind's identity
    QString label;
    Category category = Category::Desktop;
    QString symbol;
    QString summary;
    QList<WFStepField> fields; // form order
    QStringList slots; // keys of the nested step lists, in order
    bool hasBranches = false; // owns "branches", an array of step arrays
    JSONValue defaults; // an object: the members of a new step besides "type"
    bool dangerous = false; // runs code or commands on this computer

    const QString &id() const { return type; }
    friend bool operator==(const WFStepKind &, const WFStepKind &) = default;
    friend size_t qHash(const WFStepKind &k, size_t seed = 0) noexcept
    {
        seed = Internal::hashFields(seed, k.type, k.label, int(k.category), k.symbol, k.summary);
        seed = qHashRange(k.fields.cbegin(), k.fields.cend(), seed);
        return Internal::hashFields(seed, k.slots, k.hasBranches, k.defaults, k.dangerous);
    }
};

namespace WFStepCatalog {

// The 43 kinds in catalog order; the categories follow one another in menu order.
const QList<WFStepKind> &all();
// The kind whose type is exactly `type` (case-sensitive); null when absent or unknown. The pointer
// stays valid for the life of the process.
const WFStepKind *kind(const std::optional<QString> &type);
const WFStepKind *kind(const QString &type);
const WFStepKind *kind(QStringView type);
// A new step: the kind's defaults plus "type" (just "type" for an unknown type).
JSONValue newStep(const QString &type);

// The seven fields any step may carry, shown and checked after the kind's own.
const QList<WFStepField> &commonFields();
const QStringList &selectorTypes();
const QStringList &mouseButtons();

// One line about a step, shown next to its kind's label; may be empty. Never fails.
ShownText describe(const JSONValue &step);
// "Then", "Else", "On error", "Steps"; any other key unchanged.
QString slotLabel(const QString &key);

} // namespace WFStepCatalog

} // namespace Pelorin
