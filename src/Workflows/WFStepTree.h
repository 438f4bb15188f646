#pragma once
// The steps of a workflow document as a tree: every nested step has a path, with a text key that
// identifies it in selections and lists, and WFTree reads and rewrites steps anywhere in the tree.
//
// All values; every operation is a pure function of its arguments (the editing ones take the
// document by reference) and never fails: a path that does not resolve reads as nothing and
// changes nothing. A structural edit builds new containers along the path only and shares every
// step it leaves alone with the document it edited (so an unchanged step compares equal to its old
// self at once); it costs about the length of the lists it rewrites, fine once per user edit but
// never in a loop over steps: walk() visits every step once with its value in hand.
#include "RecordHash.h"
#include "Shared/JSONValue.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace Pelorin {

// One child slot of a step: "thenSteps", "elseSteps", "steps", "onError", or branch n of "branches".
struct WFSlot
{
    QString key;
    std::optional<qsizetype> branch;

    static WFSlot steps() { return { QStringLiteral("steps"), std::nullopt }; }
    static WFSlot branchOf(qsizetype branch) { return { QStringLiteral("branches"), branch }; }

    // "thenSteps", or "branches#1" with a branch. fromToken() reads it back; a branch part that is
    // not a number leaves the branch absent. Nothing when there is no key.
    QString token() const;
    static std::optional<WFSlot> fromToken(QStringView token);
    // "Branch 2" for branch 1; "Then", "Else", "On error", "Steps"; other keys unchanged.
    QString label() const;

    friend bool operator==(const WFSlot &, const WFSlot &) = default;
    friend size_t qHash(const WFSlot &slot, size_t seed = 0) noexcept
    {
        return Internal::hashFields(seed, slot.key, slot.branch);
    }
};

struct WFStepPath
{
    struct Hop
    {
        WFSlot slot;
        qsizetype index = 0;
        friend bool operator==(const Hop &, const Hop &) = default;
    };

    // From the document down; the first hop is in the document's own "steps".
    QList<Hop> hops;

    static WFStepPath top(qsizetype index) { return { { { WFSlot::steps(), index } } }; }
    bool isEmpty() const { return hops.isEmpty(); }
    WFStepPath child(const WFSlot &slot, qsizetype index) const;
    // Without the last hop; nothing for a path of one hop or none.
    std::optional<WFStepPath> parent() const;

    // "2/thenSteps:0/branches#1:3"; hops in "steps" without a branch are the bare index.
    QString key() const;
    static std::optional<WFStepPath> fromKey(QStringView key);
    // "3 › Then 1 › Branch 2 4": one-based, for messages and lists.
    QString label() const;
    // The slot of the last hop ("steps" for the empty path).
    WFSlot slot() const;
    // Strictly above `other` in the tree; the empty path is an ancestor of every other path.
    bool isAncestor(const WFStepPath &other) const;

    friend bool operator==(const WFStepPath &, const WFStepPath &) = default;
    // Document order within one parent: slots by token text (so "branches#10" < "branches#2"),
    // then by index; an ancestor before its descendants.
    friend bool operator<(const WFStepPath &a, const WFStepPath &b);
    friend bool operator>(const WFStepPath &a, const WFStepPath &b) { return b < a; }
    friend bool operator<=(const WFStepPath &a, const WFStepPath &b) { return !(b < a); }
    friend bool operator>=(const WFStepPath &a, const WFStepPath &b) { return !(a < b); }
    friend size_t qHash(const WFStepPath &path, size_t seed = 0) noexcept
    {
        for (const Hop &hop : path.hops)
            seed = Internal::hashFields(seed, hop.slot, hop.index);
        return seed;
    }
};

namespace WFTree {

// The steps in a slot of `value` (a step or the document); empty when the member is missing or
// not an array, or the branch is not an array element that is itself an array.
QList<JSONValue> steps(const JSONValue &value, const WFSlot &slot);
// Writes a slot (a non-object `value` becomes an object). An empty list removes the member, except
// for "steps" and "thenSteps"; a branch pads "branches" with empty branches up to it. A negative
// branch, or one that would add more than MaxBranchPadding empty branches, changes nothing.
void setSteps(JSONValue &value, const WFSlot &slot, const QList<JSONValue> &steps);
inline constexpr qsizetype MaxBranchPadding = 1000;

// The step at `path`; the document itself for the empty path.
std::optional<JSONValue> step(const JSONValue &document, const WFStepPath &path);
// Replaces the step at `path` (the empty path names the first top-level step); nothing when absent.
void setStep(JSONValue &document, const WFStepPath &path, const JSONValue &step);
// Lets `body` change the list in `slot` of the step at `parent` (of the document when absent or
// empty) and writes it back through every ancestor. Nothing when `parent` does not resolve.
void editSteps(JSONValue &document, const std::optional<WFStepPath> &parent, const WFSlot &slot,
    const std::function<void(QList<JSONValue> &)> &body);
// Removes the step at `path` and returns it.
std::optional<JSONValue> remove(JSONValue &document, const WFStepPath &path);
// Inserts at `at`, clamped to the list, and returns the new step's path. When `parent` does not
// resolve nothing is inserted (and the path returned does not resolve).
WFStepPath insert(JSONValue &document, const JSONValue &step, const std::optional<WFStepPath> &parent,
    const WFSlot &slot, qsizetype at);
// Moves the step at `path` before the step at `before`, or to the end of `slot` of `parent`, and
// returns its new path. Refused (nothing returned, document unchanged) when the step does not
// exist, when it would move into itself, or when its destination does not resolve: a move never
// loses the step.
std::optional<WFStepPath> move(JSONValue &document, const WFStepPath &path,
    const std::optional<WFStepPath> &before, const std::optional<WFStepPath> &parent, const WFSlot &slot);

// The slots a step shows: branches (at least branch 0) for a kind with branches, then the kind's
// slots the step holds, with "thenSteps" and "steps" always. None for an unknown kind.
QList<WFSlot> slotsOf(const JSONValue &step);
// Every step in document order, a parent before its descendants, with its value in hand.
void walk(const JSONValue &document, const std::function<void(const WFStepPath &, const JSONValue &)> &visit);
QList<WFStepPath> allPaths(const JSONValue &document);

struct Location
{
    WFStepPath path;
    std::optional<QString> field;
    friend bool operator==(const Location &, const Location &) = default;
};
// A runner schema path ("steps.1.branches.0.2.url") as the step it points into and the member
// after it; nothing when it names no step.
std::optional<Location> locate(QStringView zodPath);

} // namespace WFTree

} // namespace Pelorin
