#pragma once
// The flow editor's state: its own copy of the flow, the rows added and removed, the actions as an
// item model whose rows move (the list's drags), the rule that lets the flow be saved, and the save.
// The flows tab owns it, so a save that ends after its sheet closed lands here, never in a widget.
//
// Rules:
// - Rows are removed by identity: a user or an action by its uid, a sync point by its id. Nothing
//   else follows a removal or a key change: actions and sync points keep the keys they name.
// - A new sync point takes the first "s<n>" not in use, from the count plus one, so two rows never
//   share an id (they would be removed together).
// - Save sends the whole flow (POST when it has no id, PUT to its id); the id goes into the path as
//   one segment. A failed save keeps every edit; its message stays until clearError().
//
// Main thread only.
#include "BetaTesting/BetaFlow.h"
#include "BetaTesting/BetaSheetModel.h"
#include "BetaTesting/BetaTestingRecords.h"

#include <QAbstractListModel>
#include <QObject>
#include <functional>

namespace Pelorin {

class AppModel;
class BetaFlowEditorModel;

namespace BetaFlowEditing {
// One kind of action the picker offers, and the inputs its row shows.
struct Kind
{
    QString kind;
    QString label;
    bool selector = false;
    bool value = false;
    bool syncPoint = false;
    QString valueTitle = QStringLiteral("Value");
};
const QList<Kind> &kinds(); // in picker order
const Kind *kind(const QString &kind); // null for one the picker does not offer
// "waits for u1, u2", or "waits for all users".
ShownText waitsFor(const BetaFlow::SyncPoint &point);
inline constexpr qint64 timeoutStep = 5000;
inline constexpr qint64 minTimeout = 5000;
inline constexpr qint64 maxTimeout = 600000;
} // namespace BetaFlowEditing

// The edited flow's actions, in execution order; one row each. Rows move with moveRows() (what an
// internal drag in a list view calls); they are never inserted or removed through the model API.
class BetaFlowActionsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { Uid = Qt::UserRole + 1, UserId, Kind, Selector, Value, SyncPointId };

    explicit BetaFlowActionsModel(BetaFlowEditorModel &editor);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
        const QModelIndex &destinationParent, int destinationChild) override;

private:
    friend class BetaFlowEditorModel;
    BetaFlowEditorModel &m_editor;
};

class BetaFlowEditorModel : public BetaSheetModel
{
    Q_OBJECT
public:
    BetaFlowEditorModel(AppModel &app, BetaProject project, BetaFlow flow, std::function<void()> onSaved,
        QObject *parent = nullptr);

    const BetaFlow &flow() const { return m_flow; }
    BetaFlowActionsModel *actions() const { return m_actions; }
    bool isNew() const { return m_flow.id.isEmpty(); }
    ShownText title() const; // "New Concurrent Flow", or "Edit " and the name as typed
    QString timeoutLabel() const; // "Timeout 60s"
    bool canStepTimeout(int direction) const;
    void stepTimeout(int direction); // ±5 s within 5 s to 10 min

    void setName(const QString &name);
    void setDescription(const QString &description);

    bool canRemoveUsers() const { return m_flow.users.size() >= 3; }
    void addUser();
    void removeUser(const QUuid &uid);
    void editUser(const QUuid &uid, const std::function<void(BetaFlow::User &)> &change);
    void addAction();
    void removeAction(const QUuid &uid);
    void addSyncPoint();
    void removeSyncPoint(const QString &id);
    void renameSyncPoint(const QString &id, const QString &name);

    bool canSave() const override;
    QCoro::Task<> save() override;

Q_SIGNALS:
    void rowsChanged(); // a user or sync point was added or removed

private:
    friend class BetaFlowActionsModel;
    void touched(bool rows = false);
    void pickersChanged();

    BetaProject m_project;
    BetaFlow m_flow;
    BetaFlowActionsModel *m_actions;
};

} // namespace Pelorin
