/*
 * Keeps the edited flow behind its sheet and turns each change into signals. The action rows hold
 * no data: their item model reads and writes the editor's own m_flow through a reference back. The
 * text setters compare first and stay silent when nothing changed; real changes end in touched(),
 * which emits changed() last. User and sync point rows are announced by rowsChanged(), action rows
 * by the item model's own begin and end calls.
 */
#include "BetaTesting/BetaFlowEditorModel.h"
#include "Shared/OutsideText.h"

#include "BetaTesting/BetaRequests.h"
#include "Shared/TextTrim.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace BetaFlowEditing {

// Each entry gives the stored kind, its picker label, whether its row shows a selector, a value
// and a sync point picker, then the value's title. So "wait" shows just a value, titled "ms",
// while "navigate" keeps the default title "Value".
const QList<Kind> &kinds()
{
    // Built once and kept for the program's life, since kind() hands out pointers into it; a list
    // rebuilt per call would leave them dangling.
    static const QList<Kind> all {
        { u"navigate"_s, u"Navigate"_s, false, true, false },
        { u"click"_s, u"Click"_s, true, false, false },
        { u"type"_s, u"Type"_s, true, true, false },
        { u"wait"_s, u"Wait"_s, false, true, false, u"ms"_s },
        { u"assert"_s, u"Assert"_s, true, true, false },
        { u"sync"_s, u"Sync"_s, false, false, true },
    };
    return all;
}

// Matches the exact stored text, case included: "click" finds its entry, "Click" gives null.
// Callers must handle null, because a stored flow can name a kind outside the list.
const Kind *kind(const QString &name)
{
    for (const Kind &k : kinds())
        if (k.kind == name)
            return &k;
    return nullptr;
}

ShownText waitsFor(const BetaFlow::SyncPoint &point)
{
    if (point.requiredUsers.isEmpty())
        return ShownText::ours(u"waits for all users"_s);
    // Each key isolated on its own, so one that starts right to left cannot reorder the others.
    return OutsideText::sentence(u"waits for %1"_s, OutsideText::joined(point.requiredUsers, u", "_s));
}

} // namespace BetaFlowEditing

namespace {

// Spaces and tabs only: a name of line breaks still counts as typed.
bool flowNameBlank(const QString &text)
{
    return trimmedHorizontally(text).isEmpty();
}

} // namespace

// ---- actions ----

BetaFlowActionsModel::BetaFlowActionsModel(BetaFlowEditorModel &editor)
    : QAbstractListModel(&editor)
    , m_editor(editor)
{ }

int BetaFlowActionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_editor.m_flow.actions.size());
}

QVariant BetaFlowActionsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const BetaFlow::Action &action = m_editor.m_flow.actions[index.row()];
    switch (role) {
    case Qt::DisplayRole: {
        // A kind of the runner's own shows its bounded start.
        const BetaFlowEditing::Kind *kind = BetaFlowEditing::kind(action.action.wire());
        return kind ? kind->label : action.action.row();
    }
    case Uid:
        return action.uid;
    // What the pickers select by: the keys as stored.
    case UserId:
        return action.userId.wire();
    case Kind:
        return action.action.wire();
    // What the action's editor fields edit: the texts as stored.
    case Selector:
        return action.selector.wire();
    case Value:
        return action.value.wire();
    case SyncPointId:
        return action.syncPointId.wire();
    default:
        return {};
    }
}

bool BetaFlowActionsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    BetaFlow::Action &action = m_editor.m_flow.actions[index.row()];
    const QString text = value.toString();
    const auto edited = [&] {
        Q_EMIT dataChanged(index, index, { role });
        m_editor.touched();
        return true;
    };
    const auto editOutside = [&](Outside &field) {
        // Unchanged text counts as success but emits nothing, so an editor writing back what it
        // was just given sets off no further signals.
        if (field.wire() == text)
            return true;
        field = Outside(text);
        return edited();
    };
    switch (role) {
    case UserId:
        return editOutside(action.userId);
    case Kind:
        return editOutside(action.action);
    case Selector:
        return editOutside(action.selector);
    case Value:
        return editOutside(action.value);
    case SyncPointId:
        return editOutside(action.syncPointId);
    default:
        return false;
    }
}

Qt::ItemFlags BetaFlowActionsModel::flags(const QModelIndex &index) const
{
    // Drops land between rows, never on one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
        | Qt::ItemNeverHasChildren;
}

bool BetaFlowActionsModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
    const QModelIndex &destinationParent, int destinationChild)
{
    QList<BetaFlow::Action> &actions = m_editor.m_flow.actions;
    // destinationChild counts rows as they stand before the move, and the block lands in front of
    // that row. A place from sourceRow to sourceRow + count would leave the order as it is;
    // beginMoveRows() refuses those too, and carrying on after a refusal would put the views out
    // of step.
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0
        || sourceRow + count > actions.size() || destinationChild < 0 || destinationChild > actions.size()
        || (destinationChild >= sourceRow && destinationChild <= sourceRow + count))
        return false;
    beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild);
    const QList<BetaFlow::Action> moved = actions.mid(sourceRow, count);
    actions.remove(sourceRow, count);
    // With the block taken out, a later destination has shifted up by count. Moving row 0 of A B C
    // D to 3 gives 3 - 1 = 2, so B C A D; moving row 3 to 1 needs no shift and gives A D B C.
    const int at = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        actions.insert(at + i, moved[i]);
    endMoveRows();
    m_editor.touched();
    return true;
}

// ---- editor ----

BetaFlowEditorModel::BetaFlowEditorModel(
    AppModel &app, BetaProject project, BetaFlow flow, std::function<void()> onSaved, QObject *parent)
    : BetaSheetModel(app, std::move(onSaved), parent)
    , m_project(std::move(project))
    , m_flow(std::move(flow))
    , m_actions(new BetaFlowActionsModel(*this))
{ }

ShownText BetaFlowEditorModel::title() const
{
    return isNew() ? ShownText::ours(u"New Concurrent Flow"_s)
                   : OutsideText::sentence(u"Edit %1"_s, m_flow.name);
}

QString BetaFlowEditorModel::timeoutLabel() const
{
    return u"Timeout "_s + QString::number(m_flow.timeoutMs / 1000) + u's';
}

bool BetaFlowEditorModel::canStepTimeout(int direction) const
{
    // A positive direction asks about longer, zero or negative about shorter. A stored limit
    // outside the range can still step back towards it: at 700000 longer is refused and shorter
    // allowed.
    return direction > 0 ? m_flow.timeoutMs < BetaFlowEditing::maxTimeout
                         : m_flow.timeoutMs > BetaFlowEditing::minTimeout;
}

void BetaFlowEditorModel::stepTimeout(int direction)
{
    if (!canStepTimeout(direction))
        return;
    // The clamp matters for limits less than a step from an end or beyond it: 7000 stepped down
    // would be 2000 and becomes 5000, and 700000 stepped down would be 695000 and becomes 600000.
    m_flow.timeoutMs = std::clamp(m_flow.timeoutMs + (direction > 0 ? 1 : -1) * BetaFlowEditing::timeoutStep,
        BetaFlowEditing::minTimeout, BetaFlowEditing::maxTimeout);
    touched();
}

void BetaFlowEditorModel::setName(const QString &name)
{
    if (m_flow.name.wire() == name)
        return;
    m_flow.name = Outside(name);
    touched();
}

void BetaFlowEditorModel::setDescription(const QString &description)
{
    if (m_flow.description.wire() == description)
        return;
    m_flow.description = Outside(description);
    touched();
}

void BetaFlowEditorModel::addUser()
{
    BetaFlow::User user;
    user.key = Outside(u'u' + QString::number(m_flow.users.size() + 1));
    m_flow.users.append(user);
    touched(true);
}

void BetaFlowEditorModel::removeUser(const QUuid &uid)
{
    // Keeps at least the two users canSave() asks for: with three, one may go; with two, the call
    // does nothing.
    if (!canRemoveUsers())
        return;
    if (m_flow.users.removeIf([&](const BetaFlow::User &user) { return user.uid == uid; }) > 0)
        touched(true);
}

void BetaFlowEditorModel::editUser(const QUuid &uid, const std::function<void(BetaFlow::User &)> &change)
{
    for (BetaFlow::User &user : m_flow.users) {
        if (user.uid != uid)
            continue;
        const BetaFlow::User before = user;
        change(user);
        // The uid is put back whatever the callback did to it, so removeUser() and later edits
        // still find the row.
        user.uid = before.uid;
        if (!(user == before)) {
            pickersChanged();
            touched();
        }
        return;
    }
}

void BetaFlowEditorModel::addAction()
{
    BetaFlow::Action action;
    action.userId = m_flow.users.isEmpty() ? Outside() : m_flow.users.first().key;
    action.action = Outside(u"click"_s);
    const int row = int(m_flow.actions.size());
    // The append has to sit between the begin and end calls, with the row number taken before it,
    // or attached views lose step with the list.
    m_actions->beginInsertRows({}, row, row);
    m_flow.actions.append(action);
    m_actions->endInsertRows();
    touched();
}

void BetaFlowEditorModel::removeAction(const QUuid &uid)
{
    // Back to front, so each removal leaves the rows still to look at where they were.
    for (int row = int(m_flow.actions.size()) - 1; row >= 0; --row) {
        if (m_flow.actions[row].uid != uid)
            continue;
        m_actions->beginRemoveRows({}, row, row);
        m_flow.actions.removeAt(row);
        m_actions->endRemoveRows();
        touched();
    }
}

void BetaFlowEditorModel::addSyncPoint()
{
    QSet<Outside> taken;
    for (const BetaFlow::SyncPoint &point : m_flow.syncPoints)
        taken.insert(point.id);
    // With s1 and s3 present the count gives n = 3, which is taken, so the new id is s4. The gap
    // at s2 is not filled.
    qsizetype n = m_flow.syncPoints.size() + 1;
    while (taken.contains(Outside(u's' + QString::number(n))))
        ++n;
    // The present users are named one by one, because an empty list would read as all users. A
    // user added later is therefore not in this point's list.
    QList<Outside> keys;
    for (const BetaFlow::User &user : m_flow.users)
        keys.append(user.key);
    m_flow.syncPoints.append({ Outside(u's' + QString::number(n)), Outside(u"Together"_s), keys });
    touched(true);
}

void BetaFlowEditorModel::removeSyncPoint(const QString &id)
{
    if (m_flow.syncPoints.removeIf([&](const BetaFlow::SyncPoint &point) { return point.id == id; }) > 0)
        touched(true);
}

void BetaFlowEditorModel::renameSyncPoint(const QString &id, const QString &name)
{
    // The flag holds the signals back until the loop is over, so they go out once and not while
    // the list is being walked.
    bool renamed = false;
    for (BetaFlow::SyncPoint &point : m_flow.syncPoints) {
        if (point.id == id && point.name.wire() != name) {
            point.name = Outside(name);
            renamed = true;
        }
    }
    if (renamed) {
        pickersChanged();
        touched();
    }
}

void BetaFlowEditorModel::touched(bool rows)
{
    if (rows) {
        Q_EMIT rowsChanged();
        pickersChanged();
    }
    Q_EMIT changed();
}

void BetaFlowEditorModel::pickersChanged()
{
    // The user and sync point pickers of every action list the users and sync points.
    if (const int rows = m_actions->rowCount(); rows > 0)
        Q_EMIT m_actions->dataChanged(m_actions->index(0), m_actions->index(rows - 1),
            { BetaFlowActionsModel::UserId, BetaFlowActionsModel::SyncPointId });
}

bool BetaFlowEditorModel::canSave() const
{
    if (isSaving() || flowNameBlank(m_flow.name.wire()) || m_flow.users.size() < 2
        || m_flow.actions.isEmpty())
        return false;
    // Actions and sync points name users by key, so a key may be neither empty nor shared. Keys
    // u1, u2, u2 leave two in the set against three users, and the flow cannot be saved.
    QSet<Outside> keys;
    for (const BetaFlow::User &user : m_flow.users) {
        if (user.key.isEmpty())
            return false;
        keys.insert(user.key);
    }
    return keys.size() == m_flow.users.size();
}

QCoro::Task<> BetaFlowEditorModel::save()
{
    // The project's id is needed for a new flow alone, which is created under it; an existing flow
    // is addressed by its own id.
    return send(isNew()
            ? BetaRequests::make(
                "POST", { u"projects"_s, m_project.id.wire(), u"concurrent-flows"_s }, m_flow.json())
            : BetaRequests::make("PUT", { u"concurrent-flows"_s, m_flow.id.wire() }, m_flow.json()));
}

} // namespace Pelorin

#include "moc_BetaFlowEditorModel.cpp"
