#pragma once
// The Optikon Vision pane: the tool's status and model server (Stop Serving, Check Again), the
// connection settings with Save (disabled beside the reason while a name or the host is invalid),
// and the models with their downloads, Serve and the download-by-name line. Everything it shows
// lives in OptikonPaneModel; the view only redraws it. Main thread.
#include "Shared/Outside.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BusyIndicator;
class OptikonPaneModel;
class PaneActions;
class RunnerPane;

class OptikonPane : public QWidget
{
    Q_OBJECT
public:
    explicit OptikonPane(AppModel &app, QWidget *parent = nullptr);

    OptikonPaneModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QLabel *serverLabel() const { return m_server; }
    QLabel *servingLabel() const { return m_serving; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *checkButton() const { return m_check; }
    QLabel *problemLabel() const { return m_problem; }
    PaneActions *actions() const { return m_actions; }
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *modelsMessage() const { return m_modelsMessage; }
    QLineEdit *pullField() const { return m_pullField; }
    QPushButton *pullButton() const { return m_pullButton; }
    // The row of a model or download, by name (objectName "model:<name>").
    QWidget *row(const QString &name) const;

private:
    QWidget *statusSection();
    QWidget *connectionSection();
    QWidget *modelsSection();
    QWidget *modelRow(const Outside &model, const Outside &task, const Outside &description,
        const std::optional<QString> &size, bool downloaded);
    QWidget *rowControl(const QString &name, bool downloaded);
    void refresh();
    void rebuildRows();
    void tick();

    OptikonPaneModel *m_model;
    QLabel *m_serverIcons[3] = {};
    QLabel *m_server = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_loaded = nullptr;
    QLabel *m_serving = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_check = nullptr;
    BusyIndicator *m_spinner = nullptr;
    QLabel *m_starting = nullptr;
    QLabel *m_problem = nullptr;
    PaneActions *m_actions = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_modelsIcon = nullptr;
    QLabel *m_modelsMessage = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QVBoxLayout *m_otherRows = nullptr;
    QLineEdit *m_pullField = nullptr;
    QPushButton *m_pullButton = nullptr;
    QHash<QString, QLabel *> m_elapsed; // "Downloading · …" labels by model name
    QString m_shownRows; // what the rows were built from
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
