#include "WFOutlineModel.h"

#include <QMimeData>

namespace Pelorin {

namespace {

using OutlineIssueIndex = QHash<WFStepPath, QList<const WFIssue *>>;

OutlineIssueIndex outlineIssueIndex(const QList<WFIssue> &issues)
{
    OutlineIssueIndex index;
    for (const WFIssue &issue : issues) {
        if (issue.path)
            index[*issue.path].append(&issue);
    }
    return index;
}

// The badge of a step row: the worst of its errors and warnings, and every message.
void outlineBadge(WFOutlineModel::Row &row, const OutlineIssueIndex &issues)
{
    row.worst.reset();
    row.issueText.clear();
    const auto found = issues.constFind(row.path);
    if (found == issues.cend())
        return;
    QStringList messages;
    for (const WFIssue *issue : *found) {
        messages.append(issue->message);
        if (issue->severity != WFIssue::Severity::Info && (!row.worst || issue->severity < *row.worst))
            row.worst = issue->severity;
    }
    row.issueText = messages.join(u'\n');
}

// Keys grow along the walk as WFStepPath::key() spells them, without rebuilding each from its hops.
// The steps [from, to) of the list (to < 0: all); the end row follows the whole top-level list.
void outlineWalk(QList<WFOutlineModel::Row> &rows, const JSONValue &container,
    const std::optional<WFStepPath> &parent, const QString &parentKey, const WFSlot &slot, int depth,
    const OutlineIssueIndex &issues, qsizetype from = 0, qsizetype to = -1)
{
    const JSONValue member = container[slot.key];
    const JSONValue list = slot.branch ? member.at(*slot.branch) : member;
    const qsizetype count = list.isArray() ? list.count() : 0;
    const bool plain = !slot.branch && slot.key == u"steps";
    const QString prefix
        = parentKey.isEmpty() ? QString() : parentKey + u'/' + (plain ? QString() : slot.token() + u':');
    const qsizetype until = to < 0 ? count : std::min(to, count);
    for (qsizetype i = from; i < until; ++i) {
        const JSONValue step = list.at(i);
        WFOutlineModel::Row row;
        row.kind = WFOutlineModel::Row::Kind::Step;
        row.path = parent ? parent->child(slot, i) : WFStepPath::top(i);
        row.id = prefix + QString::number(i);
        if (!issues.isEmpty())
            outlineBadge(row, issues);
        const WFStepPath path = row.path;
        const QString key = row.id;
        rows.append(std::move(row));
        for (const WFSlot &child : WFTree::slotsOf(step)) {
            WFOutlineModel::Row header;
            header.kind = WFOutlineModel::Row::Kind::Slot;
            header.path = path;
            header.slot = child;
            const JSONValue childMember = step[child.key];
            const JSONValue childList = child.branch ? childMember.at(*child.branch) : childMember;
            header.count = childList.isArray() ? childList.count() : 0;
            header.depth = depth + 1;
            header.id = QStringLiteral("slot|") + key + u'|' + child.token();
            rows.append(std::move(header));
            outlineWalk(rows, step, path, key, child, depth + 2, issues);
        }
    }
    if (!parent && to < 0) {
        WFOutlineModel::Row end;
        end.kind = WFOutlineModel::Row::Kind::End;
        end.slot = WFSlot::steps();
        end.id = QStringLiteral("end|root|steps");
        rows.append(std::move(end));
    }
}

} // namespace

WFOutlineModel::WFOutlineModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

bool WFOutlineModel::hasSteps(const JSONValue &document)
{
    return document["steps"].isArray() && document["steps"].count() > 0;
}

QList<WFOutlineModel::Row> WFOutlineModel::rowsOf(const JSONValue &document, const QList<WFIssue> &issues)
{
    QList<Row> rows;
    outlineWalk(rows, document, std::nullopt, QString(), WFSlot::steps(), 0, outlineIssueIndex(issues));
    return rows;
}

void WFOutlineModel::reset(const JSONValue &document, const QList<WFIssue> &issues)
{
    beginResetModel();
    m_started = true;
    m_doc = document;
    m_issues = issues;
    m_issueIndex = outlineIssueIndex(m_issues);
    m_rows.clear();
    outlineWalk(m_rows, document, std::nullopt, QString(), WFSlot::steps(), 0, m_issueIndex);
    m_hasSteps = hasSteps(document);
    indexTopRows();
    endResetModel();
}

void WFOutlineModel::indexTopRows()
{
    m_topRows.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).kind == Row::Kind::Step && m_rows.at(i).path.hops.size() == 1)
            m_topRows.append(i);
    }
}

void WFOutlineModel::renumber(int first, int count, qsizetype by)
{
    for (int i = first; i < first + count; ++i) {
        Row &row = m_rows[i];
        if (row.kind == Row::Kind::End || row.path.isEmpty())
            continue;
        row.path.hops[0].index += by;
        // Ids start with the top-level index ("slot|" first for a slot row): only that changes.
        const qsizetype start = row.kind == Row::Kind::Slot ? 5 : 0;
        qsizetype end = start;
        while (end < row.id.size() && row.id.at(end).isDigit())
            ++end;
        row.id.replace(start, end - start, QString::number(row.path.hops.at(0).index));
    }
}

// The top-level steps that compare equal at the front and at the back keep their rows; only the
// rows of the ones between are replaced, in place where the row kinds (so the heights) agree.
void WFOutlineModel::setDocument(const JSONValue &document, const QList<WFIssue> &issues)
{
    const JSONValue before = m_doc["steps"];
    const JSONValue after = document["steps"];
    if (!m_started || !before.isArray() || !after.isArray() || m_topRows.size() != before.count()) {
        reset(document, issues);
        return;
    }
    const qsizetype oldSteps = before.count();
    const qsizetype newSteps = after.count();
    qsizetype same = 0;
    while (same < oldSteps && same < newSteps && before.at(same) == after.at(same))
        ++same;
    qsizetype tail = 0;
    while (tail < oldSteps - same && tail < newSteps - same
        && before.at(oldSteps - 1 - tail) == after.at(newSteps - 1 - tail))
        ++tail;
    m_doc = document;
    m_hasSteps = hasSteps(document);
    if (same == oldSteps && same == newSteps) {
        setIssues(issues);
        return;
    }
    const int endRow = int(m_rows.size()) - 1;
    const int first = same < oldSteps ? m_topRows.at(same) : endRow;
    const int last = oldSteps - tail < oldSteps ? m_topRows.at(oldSteps - tail) : endRow;
    QList<Row> fresh;
    // Issues usually land after the document: the badges of the last ones serve the new rows.
    const OutlineIssueIndex freshIndex = issues == m_issues ? OutlineIssueIndex() : outlineIssueIndex(issues);
    outlineWalk(fresh, document, std::nullopt, QString(), WFSlot::steps(), 0,
        issues == m_issues ? m_issueIndex : freshIndex, same, newSteps - tail);
    const int oldCount = last - first;
    const int newCount = int(fresh.size());
    const int inPlace = std::min(oldCount, newCount);
    bool kindsAgree = true;
    for (int i = 0; i < inPlace && kindsAgree; ++i)
        kindsAgree = m_rows.at(first + i).kind == fresh.at(i).kind;
    if (kindsAgree) {
        std::move(fresh.begin(), fresh.begin() + inPlace, m_rows.begin() + first);
        if (newCount > oldCount) {
            beginInsertRows({}, first + inPlace, first + newCount - 1);
            m_rows.insert(first + inPlace, newCount - oldCount, Row());
            std::move(fresh.begin() + inPlace, fresh.end(), m_rows.begin() + first + inPlace);
            endInsertRows();
        } else if (oldCount > newCount) {
            beginRemoveRows({}, first + inPlace, first + oldCount - 1);
            m_rows.remove(first + inPlace, oldCount - newCount);
            endRemoveRows();
        }
    } else {
        if (oldCount > 0) {
            beginRemoveRows({}, first, last - 1);
            m_rows.remove(first, oldCount);
            endRemoveRows();
        }
        if (newCount > 0) {
            beginInsertRows({}, first, first + newCount - 1);
            m_rows.insert(first, newCount, Row());
            std::move(fresh.begin(), fresh.end(), m_rows.begin() + first);
            endInsertRows();
        }
    }
    // The steps after the change move by as many places as the list grew.
    const int after0 = first + newCount;
    const int afterCount = int(m_rows.size()) - 1 - after0;
    const qsizetype shift = newSteps - oldSteps;
    if (shift != 0)
        renumber(after0, afterCount, shift);
    indexTopRows();
    const int changedFrom = kindsAgree && inPlace > 0 ? first : after0;
    const int changedTo = shift != 0 && afterCount > 0 ? after0 + afterCount - 1
        : kindsAgree                                   ? first + inPlace - 1
                                                       : -1;
    if (changedTo >= changedFrom)
        Q_EMIT dataChanged(index(changedFrom), index(changedTo));
    if (issues != m_issues)
        setIssues(issues);
}

// Only rows with a badge and the rows of steps with issues can change.
void WFOutlineModel::setIssues(const QList<WFIssue> &issues)
{
    if (issues == m_issues)
        return;
    m_issues = issues;
    m_issueIndex = outlineIssueIndex(m_issues);
    int from = -1;
    int to = -1;
    const auto touch = [&](int i) {
        Row &row = m_rows[i];
        const std::optional<WFIssue::Severity> worst = row.worst;
        const QString text = row.issueText;
        outlineBadge(row, m_issueIndex);
        if (row.worst != worst || row.issueText != text) {
            from = from < 0 ? i : std::min(from, i);
            to = std::max(to, i);
        }
    };
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).worst || !m_rows.at(i).issueText.isEmpty())
            touch(i);
    }
    for (auto it = m_issueIndex.cbegin(); it != m_issueIndex.cend(); ++it) {
        if (const int i = stepRowOf(it.key()); i >= 0)
            touch(i);
    }
    if (from >= 0)
        Q_EMIT dataChanged(index(from), index(to));
}

int WFOutlineModel::stepRowOf(const WFStepPath &path) const
{
    if (path.isEmpty() || path.hops.at(0).index < 0 || path.hops.at(0).index >= m_topRows.size())
        return -1;
    const qsizetype top = path.hops.at(0).index;
    const int until = top + 1 < m_topRows.size() ? m_topRows.at(top + 1) : int(m_rows.size());
    for (int i = m_topRows.at(top); i < until; ++i) {
        if (m_rows.at(i).kind == Row::Kind::Step && m_rows.at(i).path == path)
            return i;
    }
    return -1;
}

int WFOutlineModel::rowOf(const QString &id) const
{
    if (id == u"end|root|steps")
        return !m_rows.isEmpty() && m_rows.last().kind == Row::Kind::End ? int(m_rows.size()) - 1 : -1;
    // Every other row sits under the top-level step its id starts with.
    QStringView key(id);
    if (key.startsWith(u"slot|"))
        key = key.mid(5);
    qsizetype digits = 0;
    while (digits < key.size() && key.at(digits).isDigit())
        ++digits;
    bool ok = false;
    const qsizetype top = digits > 0 && digits < 10 ? key.left(digits).toLongLong(&ok) : -1;
    if (!ok || top < 0 || top >= m_topRows.size())
        return -1;
    const int until = top + 1 < m_topRows.size() ? m_topRows.at(top + 1) : int(m_rows.size());
    for (int i = m_topRows.at(top); i < until; ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

JSONValue WFOutlineModel::stepAt(int index) const
{
    const Row *r = row(index);
    if (!r || r->kind != Row::Kind::Step)
        return {};
    return WFTree::step(m_doc, r->path).value_or(JSONValue());
}

const WFOutlineModel::Row *WFOutlineModel::row(int index) const
{
    return index >= 0 && index < m_rows.size() ? &m_rows.at(index) : nullptr;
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
        return r->id;
    case KindRole:
        return int(r->kind);
    case Qt::DisplayRole:
        return r->kind == Row::Kind::Step ? stepAt(index.row())["type"].string().value_or(QString())
                                          : r->slot.label();
    case Qt::ToolTipRole:
        return r->issueText.isEmpty() ? QVariant() : QVariant(r->issueText);
    default:
        return {};
    }
}

Qt::ItemFlags WFOutlineModel::flags(const QModelIndex &index) const
{
    const Row *r = row(index.row());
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
    for (const QModelIndex &index : indexes) {
        const Row *r = row(index.row());
        if (r && r->kind == Row::Kind::Step) {
            auto *data = new QMimeData;
            data->setText(r->id);
            return data;
        }
    }
    return nullptr;
}

bool WFOutlineModel::canDropMimeData(
    const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    return data && data->hasText();
}

bool WFOutlineModel::dropMimeData(
    const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent)
{
    if (!data || !data->hasText())
        return false;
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
