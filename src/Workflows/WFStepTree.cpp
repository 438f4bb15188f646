#include "WFStepTree.h"

#include "WFStepCatalog.h"
#include "WorkflowJSON.h"

#include "Shared/JSONValueEdits.h"

#include <QHash>
#include <QStringList>
#include <QVarLengthArray>

#include <charconv>
#include <compare>

namespace Pelorin {

using namespace Qt::StringLiterals;

namespace {

using Hop = WFStepPath::Hop;

// An optional sign, then ASCII digits; nothing on overflow.
std::optional<qsizetype> integer(QStringView text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    qsizetype value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (value > (std::numeric_limits<qsizetype>::max() - (c - u'0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

QList<QStringView> pieces(QStringView text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

// Slot tokens compared as text without building them: the key, then "#" and the branch's digits.
int compareTokens(const WFSlot &a, const WFSlot &b)
{
    const auto spell = [](const WFSlot &slot, QVarLengthArray<char16_t, 64> &out) {
        for (QChar c : slot.key)
            out.append(c.unicode());
        if (!slot.branch)
            return;
        out.append(u'#');
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, qint64(*slot.branch)).ptr;
        for (const char *p = digits; p != end; ++p)
            out.append(char16_t(*p));
    };
    QVarLengthArray<char16_t, 64> x, y;
    spell(a, x);
    spell(b, y);
    const auto order = std::lexicographical_compare_three_way(x.cbegin(), x.cend(), y.cbegin(), y.cend());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// n + 1 in decimal, also for the largest index a key can name.
QString oneBased(qsizetype n)
{
    return n >= 0 ? QString::number(quint64(n) + 1) : QString::number(n + 1);
}

bool isPlainSteps(const WFSlot &slot)
{
    return !slot.branch && slot.key == u"steps";
}

// wfSetting for the containers along an edited path: what the edit leaves alone is shared with
// the document it came from, not copied, so an edit costs what it changes and an unchanged step
// compares equal to its old self at once.
JSONValue treeSetting(const JSONValue &value, const QString &key, const std::optional<JSONValue> &member)
{
    return sharingObject(wfSettingMembers(value, key, member));
}

// Writes a slot; false when a branch write is refused, before anything changed.
bool writeSlot(JSONValue &value, const WFSlot &slot, const QList<JSONValue> &steps)
{
    if (!slot.branch) {
        const bool keep = !steps.isEmpty() || slot.key == u"steps" || slot.key == u"thenSteps";
        value = treeSetting(value, slot.key, keep ? std::optional(sharingArray(steps)) : std::nullopt);
        return true;
    }
    const qsizetype n = *slot.branch;
    const JSONValue member = value[slot.key];
    QList<JSONValue> branches = member.isArray() ? member.elements() : QList<JSONValue> {};
    if (n < 0 || n - branches.size() > WFTree::MaxBranchPadding)
        return false;
    while (branches.size() <= n)
        branches.append(JSONValue::array(QList<JSONValue> {}));
    branches[n] = sharingArray(steps);
    value = treeSetting(value, slot.key, sharingArray(branches));
    return true;
}

using Edit = std::function<bool(QList<JSONValue> &)>;

// Applies `body` to `slot` of the step reached by [hop, end) from `value` and writes every array on
// the way back up. False, with `value` unchanged, when the path does not resolve or `body` or a
// write declines.
bool editIn(JSONValue &value, const Hop *hop, const Hop *end, const WFSlot &slot, const Edit &body)
{
    if (hop == end) {
        QList<JSONValue> list = WFTree::steps(value, slot);
        return body(list) && writeSlot(value, slot, list);
    }
    QList<JSONValue> list = WFTree::steps(value, hop->slot);
    if (hop->index < 0 || hop->index >= list.size())
        return false;
    if (!editIn(list[hop->index], hop + 1, end, slot, body))
        return false;
    writeSlot(value, hop->slot, list); // a slot that resolved holds elements: never refused
    return true;
}

bool editAt(
    JSONValue &document, const std::optional<WFStepPath> &parent, const WFSlot &slot, const Edit &body)
{
    const Hop *begin = parent ? parent->hops.constData() : nullptr;
    const Hop *end = parent ? begin + parent->hops.size() : nullptr;
    return editIn(document, begin, end, slot, body);
}

// The parent, slot and index that address a path for replacing and removing.
struct Address
{
    std::optional<WFStepPath> parent;
    WFSlot slot;
    qsizetype index;
};

Address addressOf(const WFStepPath &path)
{
    return { path.parent(), path.slot(), path.isEmpty() ? 0 : path.hops.last().index };
}

std::optional<WFStepPath> nonEmpty(std::optional<WFStepPath> path)
{
    return path && !path->isEmpty() ? path : std::nullopt;
}

// One path grows and shrinks along the walk: a visitor that keeps a path copies it, every other
// step costs no allocation.
void walkSteps(const JSONValue &step, WFStepPath &path,
    const std::function<void(const WFStepPath &, const JSONValue &)> &visit)
{
    visit(path, step);
    for (const WFSlot &slot : WFTree::slotsOf(step)) {
        const JSONValue member = step[slot.key];
        const JSONValue children = slot.branch ? member.at(*slot.branch) : member;
        for (qsizetype j = 0, n = children.isArray() ? children.count() : 0; j < n; ++j) {
            path.hops.append({ slot, j });
            walkSteps(children.at(j), path, visit);
            path.hops.removeLast();
        }
    }
}

} // namespace

QString WFSlot::token() const
{
    return branch ? QString(key + u'#' + QString::number(*branch)) : key;
}

std::optional<WFSlot> WFSlot::fromToken(QStringView token)
{
    const QList<QStringView> parts = pieces(token, u'#');
    if (parts.isEmpty())
        return std::nullopt;
    WFSlot slot { parts.at(0).toString(), std::nullopt };
    if (parts.size() > 1)
        slot.branch = integer(parts.at(1));
    return slot;
}

QString WFSlot::label() const
{
    if (branch)
        return u"Branch " + oneBased(*branch);
    return WFStepCatalog::slotLabel(key);
}

WFStepPath WFStepPath::child(const WFSlot &slot, qsizetype index) const
{
    WFStepPath path = *this;
    path.hops.append({ slot, index });
    return path;
}

std::optional<WFStepPath> WFStepPath::parent() const
{
    if (hops.size() < 2)
        return std::nullopt;
    return WFStepPath { hops.first(hops.size() - 1) };
}

QString WFStepPath::key() const
{
    QStringList parts;
    parts.reserve(hops.size());
    for (const Hop &hop : hops) {
        const QString index = QString::number(hop.index);
        parts.append(isPlainSteps(hop.slot) ? index : QString(hop.slot.token() + u':' + index));
    }
    return parts.join(u'/');
}

std::optional<WFStepPath> WFStepPath::fromKey(QStringView key)
{
    const QList<QStringView> components = pieces(key, u'/');
    if (components.isEmpty())
        return std::nullopt;
    WFStepPath path;
    for (QStringView component : components) {
        const QList<QStringView> parts = pieces(component, u':');
        if (parts.size() == 1) {
            const std::optional<qsizetype> index = integer(parts.at(0));
            if (!index)
                return std::nullopt;
            path.hops.append({ WFSlot::steps(), *index });
        } else if (parts.size() == 2 && !path.isEmpty()) {
            const std::optional<WFSlot> slot = WFSlot::fromToken(parts.at(0));
            const std::optional<qsizetype> index = integer(parts.at(1));
            if (!slot || !index)
                return std::nullopt;
            path.hops.append({ *slot, *index });
        } else {
            return std::nullopt;
        }
    }
    return path;
}

QString WFStepPath::label() const
{
    QStringList parts;
    for (qsizetype i = 0; i < hops.size(); ++i) {
        const QString number = oneBased(hops.at(i).index);
        parts.append(i == 0 ? number : QString(hops.at(i).slot.label() + u' ' + number));
    }
    return parts.join(u" › "_s);
}

WFSlot WFStepPath::slot() const
{
    return hops.isEmpty() ? WFSlot::steps() : hops.last().slot;
}

bool WFStepPath::isAncestor(const WFStepPath &other) const
{
    return hops.size() < other.hops.size() && std::equal(hops.cbegin(), hops.cend(), other.hops.cbegin());
}

bool operator<(const WFStepPath &a, const WFStepPath &b)
{
    const qsizetype n = std::min(a.hops.size(), b.hops.size());
    for (qsizetype i = 0; i < n; ++i) {
        const Hop &x = a.hops.at(i);
        const Hop &y = b.hops.at(i);
        if (x == y)
            continue;
        const int tokens = compareTokens(x.slot, y.slot);
        if (tokens == 0) {
            if (x.index != y.index)
                return x.index < y.index;
            continue; // equal tokens of different slots ("a#1" as a key): not ordered by them
        }
        return tokens < 0;
    }
    return a.hops.size() < b.hops.size();
}

namespace WFTree {

QList<JSONValue> steps(const JSONValue &value, const WFSlot &slot)
{
    const JSONValue member = value[slot.key];
    if (!slot.branch)
        return member.elements(); // empty unless an array
    return member.at(*slot.branch).elements();
}

void setSteps(JSONValue &value, const WFSlot &slot, const QList<JSONValue> &steps)
{
    writeSlot(value, slot, steps);
}

std::optional<JSONValue> step(const JSONValue &document, const WFStepPath &path)
{
    JSONValue current = document;
    for (const Hop &hop : path.hops) {
        const JSONValue member = current[hop.slot.key];
        const JSONValue list = hop.slot.branch ? member.at(*hop.slot.branch) : member;
        if (!list.isArray() || hop.index < 0 || hop.index >= list.count())
            return std::nullopt;
        current = list.at(hop.index);
    }
    return current;
}

void setStep(JSONValue &document, const WFStepPath &path, const JSONValue &step)
{
    const Address at = addressOf(path);
    editAt(document, at.parent, at.slot, [&](QList<JSONValue> &list) {
        if (at.index < 0 || at.index >= list.size())
            return false;
        list[at.index] = step;
        return true;
    });
}

void editSteps(JSONValue &document, const std::optional<WFStepPath> &parent, const WFSlot &slot,
    const std::function<void(QList<JSONValue> &)> &body)
{
    editAt(document, nonEmpty(parent), slot, [&](QList<JSONValue> &list) {
        body(list);
        return true;
    });
}

std::optional<JSONValue> remove(JSONValue &document, const WFStepPath &path)
{
    const Address at = addressOf(path);
    std::optional<JSONValue> removed;
    editAt(document, at.parent, at.slot, [&](QList<JSONValue> &list) {
        if (at.index < 0 || at.index >= list.size())
            return false;
        removed = list.takeAt(at.index);
        return true;
    });
    return removed;
}

WFStepPath insert(JSONValue &document, const JSONValue &step, const std::optional<WFStepPath> &parent,
    const WFSlot &slot, qsizetype at)
{
    const std::optional<WFStepPath> owner = nonEmpty(parent);
    qsizetype index = std::max<qsizetype>(at, 0);
    editAt(document, owner, slot, [&](QList<JSONValue> &list) {
        index = std::clamp<qsizetype>(at, 0, list.size());
        list.insert(index, step);
        return true;
    });
    return owner ? owner->child(slot, index) : WFStepPath::top(index);
}

std::optional<WFStepPath> move(JSONValue &document, const WFStepPath &path,
    const std::optional<WFStepPath> &before, const std::optional<WFStepPath> &parent, const WFSlot &slot)
{
    if (path.isEmpty())
        return std::nullopt;
    if (before && (*before == path || path.isAncestor(*before)))
        return std::nullopt;
    if (parent && (*parent == path || path.isAncestor(*parent)))
        return std::nullopt;
    const std::optional<JSONValue> moved = step(document, path);
    if (!moved)
        return std::nullopt;

    std::optional<WFStepPath> destinationParent;
    WFSlot destinationSlot;
    qsizetype destinationIndex = 0;
    if (before) {
        destinationSlot = before->slot();
        destinationIndex = before->isEmpty() ? 0 : before->hops.last().index;
        destinationParent = nonEmpty(before->hops.size() >= 2 ? before->parent() : parent);
    } else {
        destinationParent = nonEmpty(parent);
        destinationSlot = slot;
    }
    // The destination is resolved before anything moves, so a move that cannot land leaves the
    // step where it is. Removing the step does not change whether it resolves: the parent is not
    // inside the moved step, and an index shifted by the removal is adjusted below.
    const std::optional<JSONValue> owner = destinationParent ? step(document, *destinationParent) : document;
    if (!owner)
        return std::nullopt;
    if (!before)
        destinationIndex = steps(*owner, destinationSlot).size();

    const std::optional<WFStepPath> sourceParent = nonEmpty(path.parent());
    const Hop &last = path.hops.last();
    if (destinationParent == sourceParent && destinationSlot == last.slot && last.index < destinationIndex)
        --destinationIndex;

    const qsizetype n = path.hops.size();
    if (destinationParent && destinationParent->hops.size() >= n
        && std::equal(path.hops.cbegin(), path.hops.cbegin() + (n - 1), destinationParent->hops.cbegin())
        && destinationParent->hops.at(n - 1).slot == last.slot
        && last.index < destinationParent->hops.at(n - 1).index)
        --destinationParent->hops[n - 1].index;

    JSONValue result = document;
    remove(result, path);
    qsizetype index = 0;
    const bool landed = editAt(result, destinationParent, destinationSlot, [&](QList<JSONValue> &list) {
        index = std::clamp<qsizetype>(destinationIndex, 0, list.size());
        list.insert(index, *moved);
        return true;
    });
    if (!landed)
        return std::nullopt;
    document = std::move(result);
    return destinationParent ? destinationParent->child(destinationSlot, index) : WFStepPath::top(index);
}

QList<WFSlot> slotsOf(const JSONValue &step)
{
    QList<WFSlot> slots;
    const WFStepKind *kind = step.isObject() ? WFStepCatalog::kind(step["type"].string()) : nullptr;
    if (!kind)
        return slots;
    if (kind->hasBranches) {
        const JSONValue branches = step["branches"];
        const qsizetype count = std::max<qsizetype>(branches.isArray() ? branches.count() : 0, 1);
        for (qsizetype i = 0; i < count; ++i)
            slots.append(WFSlot::branchOf(i));
    }
    static const QString then = u"thenSteps"_s;
    static const QString body = u"steps"_s;
    for (const QString &key : kind->slots) {
        if (key == then || key == body || !step[key].isNull())
            slots.append({ key, std::nullopt });
    }
    return slots;
}

void walk(const JSONValue &document, const std::function<void(const WFStepPath &, const JSONValue &)> &visit)
{
    const QList<JSONValue> top = steps(document, WFSlot::steps());
    WFStepPath path;
    for (qsizetype i = 0; i < top.size(); ++i) {
        path.hops.append({ WFSlot::steps(), i });
        walkSteps(top.at(i), path, visit);
        path.hops.removeLast();
    }
}

QList<WFStepPath> allPaths(const JSONValue &document)
{
    QList<WFStepPath> paths;
    walk(document, [&paths](const WFStepPath &path, const JSONValue &) { paths.append(path); });
    return paths;
}

std::optional<Location> locate(QStringView zodPath)
{
    static const QStringList listKeys { u"steps"_s, u"thenSteps"_s, u"elseSteps"_s, u"onError"_s };
    const QList<QStringView> parts = pieces(zodPath, u'.');
    WFStepPath path;
    qsizetype i = 0;
    while (i < parts.size()) {
        if (parts.at(i) == u"branches" && i + 2 < parts.size()) {
            const std::optional<qsizetype> branch = integer(parts.at(i + 1));
            const std::optional<qsizetype> index = integer(parts.at(i + 2));
            if (branch && index) {
                path.hops.append({ WFSlot::branchOf(*branch), *index });
                i += 3;
                continue;
            }
        }
        if (listKeys.contains(parts.at(i)) && i + 1 < parts.size()) {
            if (const std::optional<qsizetype> index = integer(parts.at(i + 1))) {
                const QString key = path.isEmpty() ? u"steps"_s : parts.at(i).toString();
                path.hops.append({ { key, std::nullopt }, *index });
                i += 2;
                continue;
            }
        }
        break;
    }
    if (path.isEmpty())
        return std::nullopt;
    return Location { path, i < parts.size() ? std::optional(parts.at(i).toString()) : std::nullopt };
}

} // namespace WFTree

} // namespace Pelorin
