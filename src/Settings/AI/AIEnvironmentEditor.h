#pragma once
// The sheet that writes a prompt environment: name, one of seven colour swatches, the variables
// (key, value masked while secret, Secret, remove), Add Variable, the key hint or the duplicate
// key's message, the last save's error, Cancel and Create or Save. It closes itself after a
// successful save or on Cancel; a save still running then goes on in the caller. Main thread.
#include "Settings/AI/AIEnvironmentEditorModel.h"

#include "Widgets/EditSheet.h"
#include <QAbstractButton>

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

// The colour of an environment's text (#rrggbb, with or without "#"), or the accent colour.
QColor aiEnvironmentColor(const QString &text);

// A round colour swatch; the ring marks the chosen one.
class AIEnvironmentSwatch : public QAbstractButton
{
    Q_OBJECT
public:
    AIEnvironmentSwatch(QString color, QWidget *parent = nullptr);
    const QString &color() const { return m_color; }
    bool ringed() const { return m_ringed; }
    void setRinged(bool ringed);
    QSize sizeHint() const override { return { 16, 16 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_color;
    bool m_ringed = false;
};

class AIEnvironmentEditor : public EditSheet
{
    Q_OBJECT
public:
    // The widgets of one variable's row.
    struct VariableRow
    {
        QUuid id;
        QWidget *row = nullptr;
        QLineEdit *key = nullptr;
        QLineEdit *value = nullptr;
        QAbstractButton *secret = nullptr;
        QAbstractButton *remove = nullptr;
    };

    AIEnvironmentEditor(
        AIEnvironment env, bool isNew, AIEnvironmentEditorModel::Save save, QWidget *parent = nullptr);

    AIEnvironmentEditorModel &model() const { return *m_model; }
    QLineEdit *nameField() const { return m_name; }
    const QList<AIEnvironmentSwatch *> &swatches() const { return m_swatches; }
    const QList<VariableRow> &variableRows() const { return m_variables; }
    QPushButton *addButton() const { return m_add; }
    QLabel *footerLabel() const { return m_footer; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void refresh();
    void rebuildRows();
    VariableRow makeRow(const AIEnvVariable &variable);

    AIEnvironmentEditorModel *m_model;
    QLineEdit *m_name;
    QList<AIEnvironmentSwatch *> m_swatches;
    QVBoxLayout *m_rows;
    QList<VariableRow> m_variables;
    QPushButton *m_add;
    QLabel *m_footer;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

} // namespace Pelorin
