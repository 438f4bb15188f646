/*
 * Makes the structural edits of the workflow: adding, moving, deleting, duplicating, wrapping and
 * marking steps, and adding or removing slots. Apart from addSlot(), which goes through mutate(),
 * each edit changes a copy of m_doc and hands the old and new documents to store() with a title.
 * Steps are addressed by index paths, which an insertion or removal shifts. That is why several
 * loops run backwards and why most edits work out the keys to select in the new document.
 */
#include "WorkflowEditorModel.h"

#include "Workflows/WFStepCatalog.h"
#include "Workflows/WorkflowJSON.h"

namespace Pelorin {

namespace {

// Two top-level steps both have no parent and compare equal there, so the slot settles it.
bool editsSameList(const WFStepPath &a, const WFStepPath &b)
{
    return a.parent() == b.parent() && a.slot() == b.slot();
}

// A copy inserted at `index` of the list (`parent`, `slot`) pushes down the paths that pass through
// that list at or after it.
void editsShiftAfterInsert(
    QList<WFStepPath> &paths, const std::optional<WFStepPath> &parent, const WFSlot &slot, qsizetype index)
{
    // The depth is the position of the hop that indexes into the changed list. With no parent it
    // is 0, so the first hop of each path is checked.
    const qsizetype depth = parent ? parent->hops.size() : 0;
    for (WFStepPath &path : paths) {
        if (path.hops.size() <= depth)
            continue;
        bool under = true;
        for (qsizetype d = 0; d < depth && under; ++d)
            under = path.hops.at(d) == parent->hops.at(d);
        // With a copy inserted at top-level index 2, a path starting at 4 becomes 5 and one
        // starting at 1 stays. Deeper hops are untouched, since those lists did not change.
        if (under && path.hops.at(depth).slot == slot && path.hops.at(depth).index >= index)
            ++path.hops[depth].index;
    }
}

} // namespace

void WorkflowEditorModel::insert(
    const QString &type, const std::optional<WFStepPath> &parent, const WFSlot &slot, qsizetype at)
{
    JSONValue next = m_doc;
    const WFStepPath path = WFTree::insert(next, WFStepCatalog::newStep(type), parent, slot, at);
    // The selection uses the path returned by the insertion, so it names where the step really
    // went.
    store(m_doc, next, QStringLiteral("Add Step"), std::nullopt, QSet<QString> { path.key() });
    setShowInspector(true);
}

void WorkflowEditorModel::insertAfterSelection(const QString &type)
{
    const QList<WFStepPath> paths = selectedPaths();
    if (!paths.isEmpty()) {
        const WFStepPath &last = paths.last();
        // The new step becomes the next sibling of the last selected one, in the same slot, even
        // when that is nested.
        insert(type, last.parent(), last.slot(), last.hops.last().index + 1);
        return;
    }
    const JSONValue steps = m_doc["steps"];
    // A missing or non-array "steps" counts as empty, which gives index 0.
    insert(type, std::nullopt, WFSlot::steps(), steps.isArray() ? steps.count() : 0);
}

void WorkflowEditorModel::move(const WFStepPath &path, const std::optional<WFStepPath> &before,
    const std::optional<WFStepPath> &parent, const WFSlot &slot)
{
    JSONValue next = m_doc;
    const std::optional<WFStepPath> moved = WFTree::move(next, path, before, parent, slot);
    // A move without a resulting path passes no selection at all, which differs from the empty set
    // deleteSelected() passes.
    store(m_doc, next, QStringLiteral("Move Step"), std::nullopt,
        moved ? std::optional(QSet<QString> { moved->key() }) : std::nullopt);
}

void WorkflowEditorModel::deleteSelected()
{
    const QList<WFStepPath> paths = selectedPaths();
    if (paths.isEmpty())
        return;
    JSONValue next = m_doc;
    // Going from last to first keeps the remaining paths valid: removing index 4 does not disturb
    // index 2, while the reverse order would. This relies on selectedPaths() giving document
    // order.
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        const WFStepPath &path = paths.at(i);
        // A step inside another selected step goes away with it, so it is not removed separately.
        // The list also contains path itself, so isAncestor() has to be false for equal paths.
        const bool underAnother = std::any_of(
            paths.cbegin(), paths.cend(), [&](const WFStepPath &other) { return other.isAncestor(path); });
        if (!underAnother)
            WFTree::remove(next, path);
    }
    store(m_doc, next, paths.size() == 1 ? QStringLiteral("Delete Step") : QStringLiteral("Delete Steps"),
        std::nullopt, QSet<QString>());
}

void WorkflowEditorModel::duplicateSelected()
{
    const QList<WFStepPath> paths = selectedPaths();
    if (paths.isEmpty())
        return;
    JSONValue next = m_doc;
    QList<WFStepPath> copies;
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        const WFStepPath &path = paths.at(i);
        std::optional<JSONValue> step = WFTree::step(next, path);
        if (!step)
            continue;
        JSONValue copy = *step;
        // The copy gives up its own stepId, so it does not share one with the step it came from.
        if (copy["stepId"].string())
            copy = wfSetting(copy, QStringLiteral("stepId"), std::nullopt);
        const std::optional<WFStepPath> parent = path.parent();
        const qsizetype at = path.hops.last().index + 1;
        // Copies made earlier lie further down and may have to shift. Duplicating steps 1 and 3
        // first puts a copy at 4; the copy of 1 then goes to 2 and moves the first to 5. The shift
        // must come before the append, or the new copy's own path would be moved too.
        editsShiftAfterInsert(copies, parent, path.slot(), at);
        copies.append(WFTree::insert(next, copy, parent, path.slot(), at));
    }
    QSet<QString> keys;
    for (const WFStepPath &copy : copies)
        keys.insert(copy.key());
    store(m_doc, next, QStringLiteral("Duplicate"), std::nullopt, keys);
}

void WorkflowEditorModel::toggleOptional()
{
    const QList<WFStepPath> paths = selectedPaths();
    // A mixed selection becomes optional as a whole; only when all the steps are optional already
    // does the toggle make them required.
    const bool makeRequired = std::all_of(paths.cbegin(), paths.cend(), [this](const WFStepPath &path) {
        const std::optional<JSONValue> step = WFTree::step(m_doc, path);
        return step && step->isObject() && (*step)["optional"].boolValue().value_or(false);
    });
    JSONValue next = m_doc;
    for (const WFStepPath &path : paths) {
        const std::optional<JSONValue> step = WFTree::step(next, path);
        if (!step)
            continue;
        const JSONValue object = step->isObject() ? *step : JSONValue::object({});
        WFTree::setStep(next, path,
            wfSetting(object, QStringLiteral("optional"),
                makeRequired ? std::nullopt : std::optional(JSONValue(true))));
    }
    store(m_doc, next, makeRequired ? QStringLiteral("Make Required") : QStringLiteral("Make Optional"),
        std::nullopt);
}

void WorkflowEditorModel::shiftSelected(int offset)
{
    const std::optional<WFStepPath> path = selectedPath();
    if (!path || path->isEmpty())
        return;
    const std::optional<WFStepPath> parent = path->parent();
    const WFSlot slot = path->slot();
    const std::optional<JSONValue> parentStep = parent ? WFTree::step(m_doc, *parent) : std::nullopt;
    const QList<JSONValue> list = WFTree::steps(parentStep ? *parentStep : m_doc, slot);
    const qsizetype target = path->hops.last().index + offset;
    // The step stays within its own list: moving index 0 up gives -1 and moving the last of three
    // down gives 3, and both leave the document alone.
    if (target < 0 || target >= list.size())
        return;
    // One rewrite of the list, not a removal and an insertion that each copy the document.
    const qsizetype from = path->hops.last().index;
    JSONValue next = m_doc;
    WFTree::editSteps(next, parent, slot, [&](QList<JSONValue> &steps) { steps.move(from, target); });
    // The step keeps its parent and slot, so its new path differs only in the last index. An empty
    // parent path is treated like none.
    const WFStepPath moved
        = parent && !parent->isEmpty() ? parent->child(slot, target) : WFStepPath::top(target);
    store(m_doc, next, QStringLiteral("Move Step"), std::nullopt, QSet<QString> { moved.key() });
}

void WorkflowEditorModel::wrapSelected(const QString &type)
{
    const QList<WFStepPath> paths = selectedPaths();
    // An empty selection also counts as not being at the same level, so it gets the message too,
    // and first() below has an element to read.
    const bool sameList = !paths.isEmpty()
        && std::all_of(paths.cbegin(), paths.cend(),
            [&](const WFStepPath &path) { return editsSameList(path, paths.first()); });
    if (!sameList) {
        setMessage(Message {
            ShownText::ours(QStringLiteral("Select steps at the same level to wrap them.")), true });
        return;
    }
    // The steps all sit in one list: one rewrite of it takes them out and puts the wrapper in.
    const WFStepPath &first = paths.first();
    const std::optional<WFStepPath> parent = first.parent();
    const WFSlot slot = first.slot();
    // The wrapper takes the place of the first selected step. The callback below may clamp this
    // value, and the path selected afterwards uses the result.
    qsizetype at = first.hops.last().index;
    JSONValue next = m_doc;
    WFTree::editSteps(next, parent, slot, [&](QList<JSONValue> &steps) {
        QList<JSONValue> collected;
        // The steps are collected before any is removed, in selection order, so they keep that
        // order inside the wrapper.
        for (const WFStepPath &path : paths) {
            const qsizetype index = path.hops.last().index;
            if (index >= 0 && index < steps.size())
                collected.append(steps.at(index));
        }
        // Removal runs backwards so that the lower indexes still point at the right steps.
        for (qsizetype i = paths.size() - 1; i >= 0; --i) {
            const qsizetype index = paths.at(i).hops.last().index;
            if (index >= 0 && index < steps.size())
                steps.removeAt(index);
        }
        JSONValue wrapper = WFStepCatalog::newStep(type);
        if (type == u"ifCondition") {
            wrapper = wfSetting(wrapper, QStringLiteral("thenSteps"), JSONValue::array(collected));
        } else if (type == u"parallel") {
            QList<JSONValue> branches;
            // Each step gets a branch of its own. A single step is given an empty second branch,
            // so the wrapper starts with at least two.
            for (const JSONValue &step : collected)
                branches.append(JSONValue::array({ step }));
            if (branches.size() == 1)
                branches.append(JSONValue::array(QList<JSONValue>()));
            wrapper = wfSetting(wrapper, QStringLiteral("branches"), JSONValue::array(branches));
        } else {
            wrapper = wfSetting(wrapper, QStringLiteral("steps"), JSONValue::array(collected));
        }
        // Wrapping steps 1 and 3 of four leaves two steps, and the wrapper goes in at 1, between
        // them. The clamp keeps an index beyond the shortened list from reaching insert().
        at = std::clamp<qsizetype>(at, 0, steps.size());
        steps.insert(at, wrapper);
    });
    const WFStepPath wrapped = parent && !parent->isEmpty() ? parent->child(slot, at) : WFStepPath::top(at);
    store(m_doc, next, QStringLiteral("Wrap Steps"), std::nullopt, QSet<QString> { wrapped.key() });
    setShowInspector(true);
}

void WorkflowEditorModel::removeBranch(const WFStepPath &path, const WFSlot &slot)
{
    JSONValue next = m_doc;
    if (const std::optional<JSONValue> step = WFTree::step(next, path)) {
        const JSONValue object = step->isObject() ? *step : JSONValue::object({});
        JSONValue changed;
        // A named slot is removed as a member, together with the steps in it. A numbered branch is
        // taken out of the "branches" array, so the ones after it move down by one; a number out
        // of range removes nothing.
        if (!slot.branch) {
            changed = wfSetting(object, slot.key, std::nullopt);
        } else {
            QList<JSONValue> branches
                = object["branches"].isArray() ? object["branches"].elements() : QList<JSONValue>();
            if (*slot.branch >= 0 && *slot.branch < branches.size())
                branches.removeAt(*slot.branch);
            changed = wfSetting(object, QStringLiteral("branches"), JSONValue::array(branches));
        }
        WFTree::setStep(next, path, changed);
    }
    // The selection is emptied because it may point into the removed steps or into branches that
    // have been renumbered.
    store(m_doc, next, QStringLiteral("Remove Branch"), std::nullopt, QSet<QString>());
}

void WorkflowEditorModel::addSlot(const WFStepPath &path, const WFSlot &slot)
{
    mutate(QStringLiteral("Add Branch"), std::nullopt, [&](JSONValue &doc) {
        const std::optional<JSONValue> step = WFTree::step(doc, path);
        if (!step)
            return;
        const JSONValue object = step->isObject() ? *step : JSONValue::object({});
        // The slot starts as an empty list under its key. When the path leads to no step, the
        // document is left unchanged.
        WFTree::setStep(doc, path, wfSetting(object, slot.key, JSONValue::array(QList<JSONValue>())));
    });
}

} // namespace Pelorin
