/*
 * Flattens the nested step lists of a workflow document into list rows: steps, a header for each
 * of their slots, and one end row. reset() builds everything, setDocument() replaces only the rows
 * between the unchanged ends, and setIssues() repaints the badges that differ. m_rows, m_rowBadges
 * and m_topRows describe the same rows and must change together. m_shifts records how top-level
 * steps moved since m_placed was stored, so that old and new issues can be compared by place.
 * Drops end in the m_onMove callback, which does the actual move.
 */
#include "WFOutlineModel.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Workflows/WFStepCatalog.h"

#include <QMimeData>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace Pelorin {

namespace {

using OutlineBadges = QHash<WFStepPath, WFOutlineModel::Badge>;

// The badge of every step with issues (of the steps in `only`, when given): the worst of its errors
// and warnings, and every message. With `only`, `keys` (the issues' keys) pass over the issues of
// other top-level steps by their index, without hashing their paths.
OutlineBadges outlineBadges(const QList<WFIssue> &issues, const QSet<WFStepPath> *only = nullptr,
    const QList<WFOutlineModel::IssueKey> *keys = nullptr)
{
    QVarLengthArray<qsizetype, 16> tops;
    // The shortcut needs exactly one key per issue; without that, the paths alone decide.
    const bool byTop = only && keys && keys->size() == issues.size();
    if (byTop) {
        for (const WFStepPath &path : *only)
            tops.append(path.isEmpty() ? -1 : path.hops.at(0).index);
        // The binary search below relies on this order.
        std::sort(tops.begin(), tops.end());
    }
    OutlineBadges badges;
    for (qsizetype i = 0; i < issues.size(); ++i) {
        const WFIssue &issue = issues.at(i);
        if (!issue.path)
            continue;
        if (byTop && !std::binary_search(tops.cbegin(), tops.cend(), keys->at(i).top))
            continue;
        if (only && !only->contains(*issue.path))
            continue;
        WFOutlineModel::Badge &badge = badges[*issue.path];
        if (!badge.text.isEmpty())
            badge.text += u'\n';
        badge.text += issue.message.shown(); // for the row's tooltip, which escapes it
        // A lower severity value is the worse one. Info adds its message to the text but leaves
        // worst as it is, so a step with only infos has a text and no worst.
        if (issue.severity != WFIssue::Severity::Info && (!badge.worst || issue.severity < *badge.worst))
            badge.worst = issue.severity;
    }
    return badges;
}

// A step row's texts, bounded once here: a megabyte type or id was measured and elided at each paint.
WFOutlineModel::Row::Texts textsOf(const JSONValue &step)
{
    WFOutlineModel::Row::Texts texts;
    const std::optional<QString> type = step["type"].string();
    texts.kind = WFStepCatalog::kind(type);
    // A type the catalog knows shows the catalog's label, another type shows the document's own
    // text, and a missing one shows "Unknown".
    texts.title = texts.kind ? ShownText::ours(texts.kind->label)
        : type               ? Outside(*type).row()
                             : ShownText::ours(QStringLiteral("Unknown"));
    texts.summary = OutsideText::rowText(WFStepCatalog::describe(step));
    if (const std::optional<QString> id = step["stepId"].string(); id && !id->isEmpty())
        texts.tag = OutsideText::sentence(QStringLiteral("#%1"), OutsideText::rowText(*id));
    return texts;
}

// The steps [from, to) of the list (to < 0: all); the end row follows the whole top-level list.
void outlineWalk(QList<WFOutlineModel::Row> &rows, const JSONValue &container,
    const std::optional<WFStepPath> &parent, const WFSlot &slot, int depth, qsizetype from = 0,
    qsizetype to = -1)
{
    const JSONValue member = container[slot.key];
    // A slot with a branch holds a list of lists, and the branch picks one of them.
    const JSONValue list = slot.branch ? member.at(*slot.branch) : member;
    // Anything that is not an array counts as an empty list, so a malformed member gives no step
    // rows.
    const qsizetype count = list.isArray() ? list.count() : 0;
    const qsizetype until = to < 0 ? count : std::min(to, count);
    for (qsizetype i = from; i < until; ++i) {
        const JSONValue step = list.at(i);
        WFOutlineModel::Row row;
        row.kind = WFOutlineModel::Row::Kind::Step;
        row.path = parent ? parent->child(slot, i) : WFStepPath::top(i);
        // Copied before the row is moved away, because the slot headers and the recursion below
        // still need it.
        const WFStepPath path = row.path;
        rows.append(std::move(row));
        // Depth first: a step, then each slot header followed at once by that slot's steps. A
        // top-level step and everything nested in it therefore form one unbroken run of rows,
        // which the lookups and setDocument() build on.
        for (const WFSlot &child : WFTree::slotsOf(step)) {
            WFOutlineModel::Row header;
            header.kind = WFOutlineModel::Row::Kind::Slot;
            header.path = path;
            header.slot = child;
            const JSONValue childMember = step[child.key];
            const JSONValue childList = child.branch ? childMember.at(*child.branch) : childMember;
            header.count = childList.isArray() ? childList.count() : 0;
            header.depth = depth + 1;
            rows.append(std::move(header));
            outlineWalk(rows, step, path, child, depth + 2);
        }
    }
    // A partial walk leaves the end row out, since setDocument() keeps the one it already has.
    if (!parent && to < 0) {
        WFOutlineModel::Row end;
        end.kind = WFOutlineModel::Row::Kind::End;
        end.slot = WFSlot::steps();
        rows.append(std::move(end));
    }
}

} // namespace

// The identity of a row as text, which rowOf() reads back. A step's id is its path key, a header's
// is "slot|", the key of its step, a bar and the slot token. Ids follow the position, so a step
// that moves gets another one.
QString WFOutlineModel::Row::id() const
{
    switch (kind) {
    case Kind::Step:
        return path.key();
    case Kind::Slot:
        return QStringLiteral("slot|") + path.key() + u'|' + slot.token();
    case Kind::End:
        break;
    }
    return QStringLiteral("end|root|steps");
}

WFOutlineModel::WFOutlineModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

bool WFOutlineModel::hasSteps(const JSONValue &document)
{
    return document["steps"].isArray() && document["steps"].count() > 0;
}

QList<WFOutlineModel::Row> WFOutlineModel::rowsOf(const JSONValue &document)
{
    QList<Row> rows;
    outlineWalk(rows, document, std::nullopt, WFSlot::steps(), 0);
    return rows;
}

void WFOutlineModel::reset(
    const JSONValue &document, const QList<WFIssue> &issues, const QList<IssueKey> &keys)
{
    // Everything the view can ask for is rebuilt between the begin and end calls.
    beginResetModel();
    m_started = true;
    m_doc = document;
    m_issues = issues;
    m_placed = issues;
    // Keys that do not match the issues one to one are computed here instead.
    m_placedKeys = keys.size() == issues.size() ? keys : keysOf(issues);
    // The issues now belong to this very document, so earlier moves no longer apply to them.
    m_shifts.clear();
    m_rows.clear();
    outlineWalk(m_rows, document, std::nullopt, WFSlot::steps(), 0);
    const OutlineBadges badges = outlineBadges(m_issues);
    m_rowBadges = QList<Badge>(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).kind == Row::Kind::Step)
            m_rowBadges[i] = badges.value(m_rows.at(i).path);
    }
    m_hasSteps = hasSteps(document);
    indexTopRows();
    endResetModel();
}

void WFOutlineModel::indexTopRows()
{
    // Entry k becomes the row of top-level step k; a path of one hop marks such a step.
    m_topRows.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).kind == Row::Kind::Step && m_rows.at(i).path.hops.size() == 1)
            m_topRows.append(i);
    }
}

// Moves a run of rows by some top-level places. Nested steps and slot headers carry the top-level
// index in their first hop as well, so changing that one hop is enough for all of them. Cached
// texts stay, as they do not depend on the place.
void WFOutlineModel::renumber(int first, int count, qsizetype by)
{
    for (auto row = m_rows.begin() + first; row != m_rows.begin() + first + count; ++row) {
        if (row->kind != Row::Kind::End && !row->path.isEmpty())
            row->path.hops[0].index += by;
    }
}

// Builds a key per issue that survives a move of its top-level step. The digest covers the content
// and the path except the first index, which is kept apart in top. An issue that went from step 3
// to step 5 thus keeps its digest and differs only in top.
QList<WFOutlineModel::IssueKey> WFOutlineModel::keysOf(const QList<WFIssue> &issues)
{
    QList<IssueKey> keys;
    keys.reserve(issues.size());
    for (const WFIssue &issue : issues) {
        IssueKey key;
        key.digest = Internal::hashFields(
            0, int(issue.severity), issue.message, issue.field, issue.code, issue.path.has_value());
        if (issue.path) {
            const QList<WFStepPath::Hop> &hops = issue.path->hops;
            key.digest = Internal::hashFields(key.digest, hops.size());
            for (qsizetype i = 0; i < hops.size(); ++i) {
                key.digest = Internal::hashFields(key.digest, hops.at(i).slot);
                // The first hop's index stays out of the digest; the deeper ones count, since a
                // shift of top-level steps does not alter them.
                if (i > 0)
                    key.digest = Internal::hashFields(key.digest, hops.at(i).index);
            }
            if (!hops.isEmpty())
                key.top = hops.at(0).index;
        }
        keys.append(key);
    }
    return keys;
}

// Follows an index from the time of m_placed to the present by applying the recorded shifts in
// order. Take 10 steps with steps 2 and 3 removed, so same is 2, oldEnd 4, newEnd 2 and by -2:
// index 1 stays, 5 becomes 3, and 3 gives nothing because its step is gone. An index inside the
// replaced range but below newEnd keeps its place.
std::optional<qsizetype> WFOutlineModel::placedTop(qsizetype top) const
{
    for (const Shift &shift : m_shifts) {
        if (top >= shift.oldEnd)
            top += shift.by;
        else if (top >= shift.same && top >= shift.newEnd)
            return std::nullopt;
    }
    return top;
}

std::optional<WFStepPath> WFOutlineModel::placedPath(const WFStepPath &path) const
{
    if (path.isEmpty() || m_shifts.isEmpty())
        return path;
    const std::optional<qsizetype> top = placedTop(path.hops.at(0).index);
    if (!top)
        return std::nullopt;
    if (*top == path.hops.at(0).index)
        return path;
    WFStepPath moved = path;
    moved.hops[0].index = *top;
    return moved;
}

// Tells whether a stored issue and a new one are the same after the moves so far.
bool WFOutlineModel::samePlaced(const IssueKey &placed, const IssueKey &issue) const
{
    if (placed.digest != issue.digest)
        return false;
    // Issues without a top-level step match only each other.
    if (placed.top < 0)
        return issue.top < 0;
    // A removed step gives an empty optional, which equals no index.
    return placedTop(placed.top) == issue.top;
}

// Many edits before any issues land: the issues move now, and the removed steps' go.
void WFOutlineModel::settleShifts()
{
    // Only the placed copies and their keys are rewritten. m_issues stays as it was given, because
    // setDocument() and setIssues() compare incoming lists with it.
    QList<WFIssue> placed;
    QList<IssueKey> keys;
    placed.reserve(m_placed.size());
    keys.reserve(m_placed.size());
    for (qsizetype i = 0; i < m_placed.size(); ++i) {
        const WFIssue &issue = m_placed.at(i);
        if (!issue.path) {
            placed.append(issue);
            keys.append(m_placedKeys.at(i));
        } else if (std::optional<WFStepPath> path = placedPath(*issue.path)) {
            placed.append(issue);
            placed.last().path = std::move(path);
            keys.append(m_placedKeys.at(i));
            // The digest does not hold the top index, so the key needs only this update.
            if (!placed.last().path->isEmpty())
                keys.last().top = placed.last().path->hops.at(0).index;
        }
    }
    m_placed = std::move(placed);
    m_placedKeys = std::move(keys);
    m_shifts.clear();
}

// The top-level steps that compare equal at the front and at the back keep their rows; only the
// rows of the ones between are replaced, in place where the row kinds (so the heights) agree. Until
// the issues of the new document land, a badge stays with its step: the rows after the change take
// theirs along, the replaced rows keep the badges of the paths that remain.
void WFOutlineModel::setDocument(
    const JSONValue &document, const QList<WFIssue> &issues, const QList<IssueKey> &keys)
{
    const JSONValue before = m_doc["steps"];
    const JSONValue after = document["steps"];
    // Patching needs a model already filled, a step array on both sides and an index that fits the
    // old list; otherwise all is rebuilt.
    if (!m_started || !before.isArray() || !after.isArray() || m_topRows.size() != before.count()) {
        reset(document, issues, keys);
        return;
    }
    const qsizetype oldSteps = before.count();
    const qsizetype newSteps = after.count();
    // Say steps A B C D E become A B X Y D E: same is 2 and tail is 2, so oldEnd is 3, newEnd is 4
    // and the shift is 1. C's rows are replaced by those of X and Y, and D goes from index 3 to 4.
    const auto [same, tail] = JSONValue::commonEnds(before, after);
    m_doc = document;
    m_hasSteps = hasSteps(document);
    // The steps are equal, but other parts of the document may differ, so m_doc was already
    // replaced above.
    if (same == oldSteps && same == newSteps) {
        setIssues(issues, keys);
        return;
    }
    const qsizetype oldEnd = oldSteps - tail;
    const qsizetype newEnd = newSteps - tail;
    // The end row is always last and stands in as the boundary when the change reaches the end of
    // the list.
    const int endRow = int(m_rows.size()) - 1;
    const int first = same < oldSteps ? m_topRows.at(same) : endRow;
    const int last = oldEnd < oldSteps ? m_topRows.at(oldEnd) : endRow;
    OutlineBadges kept;
    for (int i = first; i < last; ++i) {
        // From newEnd on, an index belongs to a step after the change or to none, so a badge kept
        // under it would land on the wrong step.
        if (m_rowBadges.at(i) != Badge() && m_rows.at(i).path.hops.at(0).index < newEnd)
            kept.insert(m_rows.at(i).path, m_rowBadges.at(i));
    }
    QList<Row> fresh;
    outlineWalk(fresh, document, std::nullopt, WFSlot::steps(), 0, same, newEnd);
    QList<Badge> freshBadges(fresh.size());
    if (!kept.isEmpty()) {
        for (qsizetype i = 0; i < fresh.size(); ++i) {
            if (fresh.at(i).kind == Row::Kind::Step)
                freshBadges[i] = kept.value(fresh.at(i).path);
        }
    }
    const int oldCount = last - first;
    const int newCount = int(fresh.size());
    // Only the overlapping rows are compared by kind; surplus rows are inserted or removed behind
    // them.
    const int inPlace = std::min(oldCount, newCount);
    bool kindsAgree = true;
    for (int i = 0; i < inPlace && kindsAgree; ++i)
        kindsAgree = m_rows.at(first + i).kind == fresh.at(i).kind;
    // The rows and their badges change together, before the view hears of it.
    const auto insertRows = [&](int at, int from, int count) {
        beginInsertRows({}, at, at + count - 1);
        m_rows.insert(at, count, Row());
        std::move(fresh.begin() + from, fresh.begin() + from + count, m_rows.begin() + at);
        m_rowBadges.insert(at, count, Badge());
        std::move(freshBadges.begin() + from, freshBadges.begin() + from + count, m_rowBadges.begin() + at);
        endInsertRows();
    };
    const auto removeRows = [&](int at, int count) {
        beginRemoveRows({}, at, at + count - 1);
        m_rows.remove(at, count);
        m_rowBadges.remove(at, count);
        endRemoveRows();
    };
    if (kindsAgree) {
        std::move(fresh.begin(), fresh.begin() + inPlace, m_rows.begin() + first);
        std::move(freshBadges.begin(), freshBadges.begin() + inPlace, m_rowBadges.begin() + first);
        if (newCount > oldCount)
            insertRows(first + inPlace, inPlace, newCount - oldCount);
        else if (oldCount > newCount)
            removeRows(first + inPlace, oldCount - newCount);
    } else {
        // Kinds that differ force a removal and an insertion, so the view lays these rows out
        // anew.
        if (oldCount > 0)
            removeRows(first, oldCount);
        if (newCount > 0)
            insertRows(first, 0, newCount);
    }
    // The steps after the change move by as many places as the list grew, their rows by as many
    // rows.
    const int after0 = first + newCount;
    const int afterCount = int(m_rows.size()) - 1 - after0;
    const qsizetype shift = newSteps - oldSteps;
    if (shift != 0) {
        renumber(after0, afterCount, shift);
        // Lets placedTop() carry the stored issues over this edit. An edit that keeps the step
        // count moves nothing and needs no entry.
        m_shifts.append({ same, oldEnd, newEnd, shift });
        constexpr qsizetype KeptShifts = 8;
        // The ninth pending shift folds them all into m_placed, which keeps the loop in
        // placedTop() short.
        if (m_shifts.size() > KeptShifts)
            settleShifts();
    }
    QList<int> freshTops;
    for (int i = 0; i < newCount; ++i) {
        if (m_rows.at(first + i).kind == Row::Kind::Step && m_rows.at(first + i).path.hops.size() == 1)
            freshTops.append(first + i);
    }
    // The entries of the replaced steps give way to the fresh ones, newEnd - same of them. Those
    // from newEnd on belong to the steps behind and move by rows, not by steps: one step with two
    // headers accounts for three rows.
    m_topRows.remove(same, oldEnd - same);
    m_topRows.insert(same, freshTops.size(), 0);
    std::copy(freshTops.cbegin(), freshTops.cend(), m_topRows.begin() + same);
    if (const int moved = newCount - oldCount; moved != 0) {
        for (auto it = m_topRows.begin() + newEnd; it != m_topRows.end(); ++it)
            *it += moved;
    }
    // Only rows overwritten in place are announced here; inserted and removed ones were reported
    // by their own signals.
    if (kindsAgree && inPlace > 0)
        Q_EMIT dataChanged(index(first), index(first + inPlace - 1));
    // The steps after the change show other places, nothing else.
    if (shift != 0 && afterCount > 0)
        Q_EMIT dataChanged(index(after0), index(after0 + afterCount - 1), { IdRole, NumberRole });
    // Comes last because setIssues() finds rows through m_topRows and compares through m_shifts,
    // and both must fit the new document by then.
    if (issues != m_issues)
        setIssues(issues, keys);
}

// The rows are as they were; the steps whose badge differs are repainted, one by one when they
// are few (a view repaints all it shows for a range). The new issues are compared with the ones
// shown, moved with their steps: only the steps of issues between the runs both lists share at
// their front and back can have another badge.
void WFOutlineModel::setIssues(const QList<WFIssue> &issues, const QList<IssueKey> &given)
{
    if (issues == m_issues)
        return;
    QList<IssueKey> keys = given.size() == issues.size() ? given : keysOf(issues);
    const qsizetype placedCount = m_placedKeys.size();
    qsizetype head = 0;
    while (head < placedCount && head < keys.size() && samePlaced(m_placedKeys.at(head), keys.at(head)))
        ++head;
    qsizetype tail = 0;
    // Subtracting head keeps the two runs from overlapping when a list repeats an issue: with x, x
    // against x, head takes the single new entry and tail stays 0.
    while (tail < placedCount - head && tail < keys.size() - head
        && samePlaced(m_placedKeys.at(placedCount - 1 - tail), keys.at(keys.size() - 1 - tail)))
        ++tail;
    QSet<WFStepPath> touched;
    // The old issues name the steps that may lose a badge, at their present place; the new ones
    // below name those that may gain one.
    for (qsizetype i = head; i < m_placed.size() - tail; ++i) {
        if (!m_placed.at(i).path)
            continue;
        if (const std::optional<WFStepPath> path = placedPath(*m_placed.at(i).path))
            touched.insert(*path);
    }
    for (qsizetype i = head; i < issues.size() - tail; ++i) {
        if (issues.at(i).path)
            touched.insert(*issues.at(i).path);
    }
    m_issues = issues;
    // From here on the stored issues are placed in the current document, so the shifts are dropped
    // with them.
    m_placed = issues;
    m_placedKeys = std::move(keys);
    m_shifts.clear();
    constexpr qsizetype FewSteps = 64;
    // Up to 64 touched steps are looked up one by one; beyond that, badges are built for all
    // issues and all step rows are compared.
    const bool few = touched.size() <= FewSteps;
    const OutlineBadges next = outlineBadges(m_issues, few ? &touched : nullptr, &m_placedKeys);
    QList<int> changed;
    const auto follow = [&](int row) {
        // A step without issues gets the default badge here, which clears what it showed before.
        const Badge badge = next.value(m_rows.at(row).path);
        if (badge == m_rowBadges.at(row))
            return;
        m_rowBadges[row] = badge;
        changed.append(row);
    };
    if (few) {
        for (const WFStepPath &path : std::as_const(touched)) {
            // An issue may name a step that has no row; it is passed over.
            if (const int row = stepRowOf(path); row >= 0)
                follow(row);
        }
    } else {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row).kind == Row::Kind::Step)
                follow(row);
        }
    }
    if (changed.isEmpty())
        return;
    // The set yields its paths in no fixed order, while first() and last() below must bound the
    // range.
    std::sort(changed.begin(), changed.end());
    constexpr qsizetype OneByOne = 16;
    if (changed.size() <= OneByOne) {
        for (int i : std::as_const(changed))
            Q_EMIT dataChanged(index(i), index(i));
        return;
    }
    Q_EMIT dataChanged(index(changed.first()), index(changed.last()));
}

int WFOutlineModel::stepRowOf(const WFStepPath &path) const
{
    if (path.isEmpty() || path.hops.at(0).index < 0 || path.hops.at(0).index >= m_topRows.size())
        return -1;
    const qsizetype top = path.hops.at(0).index;
    // Looks only through the rows of one top-level step, up to the next one. For the last step
    // that takes in the end row, which the test for the kind passes over.
    const int until = top + 1 < m_topRows.size() ? m_topRows.at(top + 1) : int(m_rows.size());
    for (int i = m_topRows.at(top); i < until; ++i) {
        if (m_rows.at(i).kind == Row::Kind::Step && m_rows.at(i).path == path)
            return i;
    }
    return -1;
}

int WFOutlineModel::slotRowOf(const WFStepPath &path, const WFSlot &slot) const
{
    const int step = stepRowOf(path);
    if (step < 0)
        return -1;
    const qsizetype top = path.hops.at(0).index;
    const int until = top + 1 < m_topRows.size() ? m_topRows.at(top + 1) : int(m_rows.size());
    // A header carries the path of the step that owns it and stands below that step's row, so the
    // search starts there.
    for (int i = step + 1; i < until; ++i) {
        const Row &r = m_rows.at(i);
        if (r.kind == Row::Kind::Slot && r.slot == slot && r.path == path)
            return i;
    }
    return -1;
}

int WFOutlineModel::rowOf(const QString &id) const
{
    if (id == u"end|root|steps")
        return !m_rows.isEmpty() && m_rows.last().kind == Row::Kind::End ? int(m_rows.size()) - 1 : -1;
    QStringView key(id);
    std::optional<WFSlot> slot;
    if (key.startsWith(u"slot|")) {
        key = key.mid(5);
        // The token follows the last bar; everything before it is left to the path parser.
        const qsizetype bar = key.lastIndexOf(u'|');
        if (bar < 0)
            return -1;
        slot = WFSlot::fromToken(key.mid(bar + 1));
        key = key.left(bar);
        if (!slot)
            return -1;
    }
    const std::optional<WFStepPath> path = WFStepPath::fromKey(key);
    if (!path)
        return -1;
    const int row = slot ? slotRowOf(*path, *slot) : stepRowOf(*path);
    // A key read leniently ("+1", "01") names no row: ids are compared as they are spelt.
    return row >= 0 && m_rows.at(row).id() == id ? row : -1;
}

JSONValue WFOutlineModel::stepAt(int index) const
{
    const Row *r = row(index);
    if (!r || r->kind != Row::Kind::Step)
        return {};
    return WFTree::step(m_doc, r->path).value_or(JSONValue());
}

const WFOutlineModel::Row::Texts *WFOutlineModel::texts(int index) const
{
    const Row *r = row(index);
    if (!r || r->kind != Row::Kind::Step)
        return nullptr;
    // Filled on first use and kept in the row. A replaced row starts without texts, so an edited
    // step is described afresh. The pointer returned points into m_rows and lasts only until the
    // rows change.
    if (!r->texts)
        r->texts = textsOf(stepAt(index));
    return &*r->texts;
}

const WFOutlineModel::Row *WFOutlineModel::row(int index) const
{
    return index >= 0 && index < m_rows.size() ? &m_rows.at(index) : nullptr;
}

WFOutlineModel::Badge WFOutlineModel::badge(int index) const
{
    const Row *r = row(index);
    return r && r->kind == Row::Kind::Step ? m_rowBadges.at(index) : Badge();
}

int WFOutlineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant WFOutlineModel::data(const QModelIndex &index, int role) const
{
    const Row *r = row(index.row());
    if (!r || index.column() != 0)
        return {};
    switch (role) {
    case IdRole:
        return r->id();
    case KindRole:
        return int(r->kind);
    case NumberRole:
        // The place within the step's own list, counted from 1: the first step of a slot shows 1
        // wherever its parent stands.
        return r->kind == Row::Kind::Step ? QVariant(qlonglong(r->path.hops.last().index + 1)) : QVariant();
    case Qt::DisplayRole:
        return r->kind == Row::Kind::Step ? texts(index.row())->title : r->slot.label();
    case Qt::ToolTipRole: {
        const QString text = badge(index.row()).text;
        return text.isEmpty() ? QVariant() : QVariant(OutsideText::toolTip(text));
    }
    default:
        return {};
    }
}

Qt::ItemFlags WFOutlineModel::flags(const QModelIndex &index) const
{
    const Row *r = row(index.row());
    // No row means the free area of the view, which takes drops too.
    if (!r)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    if (r->kind == Row::Kind::Step)
        flags |= Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    return flags;
}

QStringList WFOutlineModel::mimeTypes() const
{
    return { QStringLiteral("text/plain") };
}

QMimeData *WFOutlineModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first step among the indexes is dragged; headers and the end row are passed over.
    for (const QModelIndex &index : indexes) {
        const Row *r = row(index.row());
        if (r && r->kind == Row::Kind::Step) {
            auto *data = new QMimeData;
            data->setText(r->id());
            return data;
        }
    }
    return nullptr;
}

bool WFOutlineModel::canDropMimeData(
    const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    // Accepts any text while dragging; drop() decides whether it names a step.
    return data && data->hasText();
}

bool WFOutlineModel::dropMimeData(
    const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent)
{
    if (!data || !data->hasText())
        return false;
    // A drop on a row targets that row, one between rows targets the row at that position, and one
    // in the free area targets the end row.
    const int target = parent.isValid() ? parent.row() : (row >= 0 ? row : int(m_rows.size()) - 1);
    // The move rewrote the document itself; a true here would make the view remove the dragged row.
    drop(data->text(), target);
    return false;
}

bool WFOutlineModel::drop(const QString &text, int target)
{
    // Only the first string counts.
    const std::optional<WFStepPath> moved = WFStepPath::fromKey(text.section(u'\n', 0, 0));
    const Row *r = row(target);
    if (!moved || !r || !m_onMove)
        return false;
    switch (r->kind) {
    case Row::Kind::Step:
        // A target step is handed over along with the list that holds it. A header or the end row
        // names only the list: the slot of its step, or the top-level steps.
        m_onMove(*moved, r->path, r->path.parent(), r->path.slot());
        break;
    case Row::Kind::Slot:
        m_onMove(*moved, std::nullopt, r->path, r->slot);
        break;
    case Row::Kind::End:
        m_onMove(*moved, std::nullopt, std::nullopt, WFSlot::steps());
        break;
    }
    return true;
}

} // namespace Pelorin

#include "moc_WFOutlineModel.cpp"
