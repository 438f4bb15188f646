#pragma once
// The generic form of one catalog entry: its fields, the problems found while typing, the result
// of the last save or test, and Disconnect…, Cancel, Save & Test and Save. The work is the
// model's; the sheet closes itself when the model says so.
#include "Settings/Connect/ConnServiceSheetModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;

namespace Pelorin {

class ConnStatusPill;
class PaneTestResultLabel;

class ConnServiceSheet : public EditSheet
{
    Q_OBJECT
public:
    ConnServiceSheet(AppModel &app, ConnServiceSpec spec, JSONValue section,
        ConnServiceSheetModel::Reload reload, QWidget *parent = nullptr);

    ConnServiceSheetModel &model() const { return *m_model; }
    // The opener's member after a reload.
    void setSection(const JSONValue &section) { m_model->setSection(section); }

    QPushButton *saveButton() const { return m_save; }
    QPushButton *testButton() const { return m_saveAndTest; }
    QPushButton *disconnectButton() const { return m_disconnect; }
    QLabel *problemsLabel() const { return m_problems; }
    QLabel *errorLabel() const { return m_error; }
    PaneTestResultLabel *testResultLabel() const { return m_test; }

private:
    void update();
    void confirmDisconnect();

    std::shared_ptr<ConnServiceSheetModel> m_model;
    ConnStatusPill *m_pill;
    QLabel *m_problems;
    QLabel *m_error;
    PaneTestResultLabel *m_test;
    QPushButton *m_disconnect;
    QPushButton *m_cancel;
    QPushButton *m_saveAndTest = nullptr;
    QPushButton *m_save;
};

} // namespace Pelorin
