/*
 * Declares two dialogs that each create their model as a Qt child and mirror it through a private
 * sync(). Results leave through the callback given to the constructor, which runs just before the
 * dialog closes. The accessors hand out live widgets and the live model, so what they return is
 * valid only while the dialog exists.
 */
#pragma once
// The New App sheet (form, then the ready view with the one-time key) and the Edit App sheet, as
// window-modal dialogs over their models. Both delete themselves once closed.
#include "PelorinKit/MonitoredApp.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace Pelorin {

class AppModel;
class CreateAppSheetModel;
class EditAppSheetModel;

class CreateAppSheet : public EditSheet
{
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<CreateAppResponse> &)>;

    // `onDone` may be empty. It otherwise runs once, with no value if the form was cancelled.
    CreateAppSheet(AppModel &app, Done onDone, QWidget *parent);

    CreateAppSheetModel &model() const { return *m_model; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *environmentField() const { return m_environment; }
    QLineEdit *urlField() const { return m_url; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Null until the ready view has been built, as is openButton().
    QPushButton *sampleButton() const { return m_sample; }
    QPushButton *openButton() const { return m_open; }
    QLabel *errorLabel() const { return m_error; }
    bool showsReadyView() const;

protected:
    void rejectNow() override;

private:
    QWidget *buildForm();
    QWidget *buildReady();
    void sync();

    AppModel &m_app;
    // Owned through its QObject parent, this sheet; requests still running notice its end through
    // their QPointer.
    CreateAppSheetModel *m_model;
    QStackedWidget *m_pages;
    QLineEdit *m_name = nullptr;
    QComboBox *m_environment = nullptr;
    QLineEdit *m_url = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_sample = nullptr;
    QPushButton *m_open = nullptr;
};

// If the sheet goes while a save runs, the request still finishes but `onSaved` is not called.
class EditAppSheet : public EditSheet
{
    Q_OBJECT
public:
    // `accent` stands for a stored colour that is not hex.
    EditAppSheet(AppModel &app, const MonitoredApp &stored, std::function<void(const MonitoredApp &)> onSaved,
        QWidget *parent);

    EditAppSheetModel &model() const { return *m_model; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *environmentField() const { return m_environment; }
    QLineEdit *urlField() const { return m_url; }
    QList<QPushButton *> swatchButtons() const { return m_swatches; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }

private:
    void sync();

    EditAppSheetModel *m_model;
    // The widget pointers have no initial value: the constructor has to set them all before its
    // first sync().
    QLineEdit *m_name;
    QComboBox *m_environment;
    QLineEdit *m_url;
    // In the order of EditAppSheetModel::swatches().
    QList<QPushButton *> m_swatches;
    QPushButton *m_well;
    QLabel *m_error;
    QPushButton *m_save;
};

} // namespace Pelorin
