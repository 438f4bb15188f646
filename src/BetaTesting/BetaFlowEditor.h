#pragma once
// The sheet that creates or edits a concurrent flow: name, description and time limit, the users,
// the actions in execution order (dragged by their grip to reorder; each row shows the inputs of
// its kind) and the sync points; Cancel and Save. A thin view over BetaFlowEditorModel, which its
// opener owns; the sheet closes when the model asks.
#include "Widgets/EditSheet.h"

#include <QDialog>
#include <QStyledItemDelegate>

class QLabel;
class QListView;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class BetaFlowEditorModel;
class ErrorBanner;

// Paints an action row's grip and gives each row its editor: pickers and fields by kind.
class BetaFlowActionDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 38;
    static constexpr int gripWidth = 24;

    BetaFlowActionDelegate(BetaFlowEditorModel &editor, QObject *parent);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override;
    // The rows are always open: Return and Escape reach the sheet (Save, Cancel) instead of
    // committing or closing a row.
    bool eventFilter(QObject *, QEvent *) override { return false; }

private:
    BetaFlowEditorModel &m_editor;
};

class BetaFlowEditor : public EditSheet
{
    Q_OBJECT
public:
    BetaFlowEditor(BetaFlowEditorModel &model, QWidget *parent = nullptr);

    BetaFlowEditorModel &model() const { return m_model; }
    QLabel *titleLabel() const { return m_title; }
    QPushButton *saveButton() const { return m_save; }
    QListView *actionsList() const { return m_actions; }
    ErrorBanner *banner() const { return m_banner; }
    // The remove buttons of the user rows, in order.
    QList<QToolButton *> userRemoveButtons() const;

private:
    QWidget *flowSection();
    QWidget *usersSection();
    QWidget *actionsSection();
    QWidget *syncPointsSection();
    void rebuildUsers();
    void rebuildSyncPoints();
    void openEditors();
    void sync();

    BetaFlowEditorModel &m_model;
    QLabel *m_title = nullptr;
    QLabel *m_timeout = nullptr;
    QToolButton *m_shorter = nullptr;
    QToolButton *m_longer = nullptr;
    QVBoxLayout *m_users = nullptr;
    QListView *m_actions = nullptr;
    QVBoxLayout *m_syncPoints = nullptr;
    ErrorBanner *m_banner = nullptr;
    QWidget *m_bannerBox = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace Pelorin
