#pragma once
// The Load Testing sheets: a project (create or edit), a stress configuration's editor and the
// generation of a configuration by the runner's AI. Window-modal dialogs over their models; each
// deletes itself once closed. The model may outlive its sheet: a request in flight when the sheet
// closes runs to its end (its model goes once it has), so its result still reaches the page.
#include "LoadTesting/LoadTestingSheetModels.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <QPointer>
#include <QSpinBox>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class EnvVarsEditor;

// A spin box whose model decides each press (`stepper`), and whose range widens to show a stored
// value outside it, so that value is shown and kept until the user steps it.
class LoadStepSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    using Stepper = std::function<qint64(qint64 value, int steps)>;
    LoadStepSpinBox(int minimum, int maximum, Stepper stepper, QWidget *parent = nullptr);
    void setStoredValue(qint64 value);
    void stepBy(int steps) override;

private:
    int m_minimum;
    int m_maximum;
    Stepper m_stepper;
};

namespace Internal {
// Deletes `model` now, or once it is no longer busy.
void releaseSheetModel(QObject *model, std::function<bool()> busy);
} // namespace Internal

class LoadProjectSheet : public EditSheet
{
    Q_OBJECT
public:
    // `chooseFolder` asks for a folder starting at the given path (the file dialog when empty).
    using ChooseFolder = std::function<std::optional<QString>(const QString &startingAt, QWidget *parent)>;
    LoadProjectSheet(LoadProjectSheetModel *model, ChooseFolder chooseFolder = {}, QWidget *parent = nullptr);
    ~LoadProjectSheet() override;

    LoadProjectSheetModel &model() const { return *m_model; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    void sync();

    QPointer<LoadProjectSheetModel> m_model;
    ChooseFolder m_chooseFolder;
    QLineEdit *m_workingDir = nullptr;
    QLineEdit *m_target = nullptr;
    QWidget *m_suiteRow = nullptr;
    QLabel *m_modeFooter = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_confirm = nullptr;
};

class StressConfigSheet : public EditSheet
{
    Q_OBJECT
public:
    StressConfigSheet(StressConfigSheetModel *model, QWidget *parent = nullptr);
    ~StressConfigSheet() override;

    StressConfigSheetModel &model() const { return *m_model; }
    QPushButton *confirmButton() const { return m_confirm; }
    LoadStepSpinBox *concurrencyBox() const { return m_concurrency; }

private:
    void rebuildEndpoints();
    void sync();

    QPointer<StressConfigSheetModel> m_model;
    QVBoxLayout *m_endpoints = nullptr;
    LoadStepSpinBox *m_concurrency = nullptr;
    QWidget *m_stepsRow = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_confirm = nullptr;
};

class GenerateStressConfigSheet : public EditSheet
{
    Q_OBJECT
public:
    GenerateStressConfigSheet(GenerateStressConfigModel *model, QWidget *parent = nullptr);
    ~GenerateStressConfigSheet() override;

    GenerateStressConfigModel &model() const { return *m_model; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    void sync();

    QPointer<GenerateStressConfigModel> m_model;
    QWidget *m_progress = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace Pelorin
