#include "WFOutlineModel.h"

#include <QMimeData>

namespace Pelorin {

namespace {

// Keys grow along the walk as WFStepPath::key() spells them, without rebuilding each from its hops.
void outlineWalk(QList<WFOutlineModel::Row> &rows, const JSONValue &container,
    const std::optional<WFStepPath> &parent, const QString &parentKey, const WFSlot &slot, int depth,
    const QHash<WFStepPath, QList<WFIssue>> &issues)
{
    const JSONValue member = container[slot.key];
    const JSONValue list = slot.branch ? member.at(*slot.branch) : member;
    const qsizetype count = list.isArray() ? list.count() : 0;
    const bool plain = !slot.branch && slot.key == u"steps";
    const QString prefix
        = parentKey.isEmpty() ? QString() : parentKey + u'/' + (plain ? QString() : slot.token() + u':');
    for (qsizetype i = 0; i < count; ++i) {
        const JSONValue step = list.at(i);
        WFOutlineModel::Row row;
        row.kind = WFOutlineModel::Row::Kind::Step;
        row.path = parent ? parent->child(slot, i) : WFStepPath::top(i);
        row.step = step;
        row.id = prefix + QString::number(i);
        if (!issues.isEmpty()) {
            if (const auto found = issues.constFind(row.path); found != issues.cend()) {
                QStringList messages;
                for (const WFIssue &issue : *found) {
                    messages.append(issue.message);
                    if (issue.severity != WFIssue::Severity::Info
                        && (!row.worst || issue.severity < *row.worst))
                        row.worst = issue.severity;
                }
                row.issueText = messages.join(u'\n');
            }
        }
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
    if (!parent) {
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
    QHash<WFStepPath, QList<WFIssue>> byStep;
    for (const WFIssue &issue : issues) {
        if (issue.path)
            byStep[*issue.path].append(issue);
    }
    QList<Row> rows;
    outlineWalk(rows, document, std::nullopt, QString(), WFSlot::steps(), 0, byStep);
    return rows;
}

void WFOutlineModel::setDocument(const JSONValue &document, const QList<WFIssue> &issues)
{
    beginResetModel();
    m_rows = rowsOf(document, issues);
    m_hasSteps = hasSteps(document);
    m_index.clear();
    m_index.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).id, i);
    endResetModel();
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
        return r->kind == Row::Kind::Step ? r->step["type"].string().value_or(QString()) : r->slot.label();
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
