#pragma once
// The audit log of the secrets vault (one secret's or all) in a read-only table, loaded once when
// shown and again through Try Again.
#include "Shared/Cancellation.h"
#include "Shared/TaskRunner.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace Pelorin {

class AppModel;
class ConnAuditModel;
class LoadingOverlay;
struct ConnAuditTarget;

class ConnSecretAuditSheet : public QDialog
{
    Q_OBJECT
public:
    ConnSecretAuditSheet(AppModel &app, const ConnAuditTarget &target, QWidget *parent = nullptr);

    ConnAuditModel &model() const { return *m_model; }
    QLabel *title() const { return m_title; }
    QTreeWidget *table() const { return m_table; }
    LoadingOverlay *overlay() const { return m_overlay; }
    QPushButton *doneButton() const { return m_done; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    ConnAuditModel *m_model;
    QLabel *m_title;
    QTreeWidget *m_table;
    LoadingOverlay *m_overlay;
    QPushButton *m_done;
    bool m_started = false;
    TaskRunner m_load; // ends with the sheet
};

} // namespace Pelorin
