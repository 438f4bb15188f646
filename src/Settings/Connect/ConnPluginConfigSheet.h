#pragma once
// The sheet that edits one plugin's stored configuration as JSON, with the plugin's schema beside
// the editor for reference. It loads when shown and closes itself after a successful save.
#include "Settings/Connect/ConnPluginConfigModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedLayout;

namespace Pelorin {

class ErrorBanner;
class OutsideTextLabel;

class ConnPluginConfigSheet : public EditSheet
{
    Q_OBJECT
public:
    ConnPluginConfigSheet(AppModel &app, ConnPluginRef ref, QWidget *parent = nullptr);

    ConnPluginConfigModel &model() const { return *m_model; }
    QPlainTextEdit *editor() const { return m_editor; }
    OutsideTextLabel *schemaText() const { return m_schema; }
    QLabel *captionLabel() const { return m_caption; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *saveButton() const { return m_save; }
    ErrorBanner *banner() const { return m_banner; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void update();

    std::shared_ptr<ConnPluginConfigModel> m_model;
    QStackedLayout *m_phase;
    ErrorBanner *m_banner;
    QPlainTextEdit *m_editor;
    QWidget *m_schemaPane;
    OutsideTextLabel *m_schema;
    QLabel *m_caption;
    QLabel *m_message;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QString m_textShown; // the text the editor was last given or last edited to
    bool m_loadStarted = false;
};

} // namespace Pelorin
