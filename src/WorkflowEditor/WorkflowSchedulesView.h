#pragma once
#include "WFEditorSheets.h"
#include "WFScheduleModels.h"

#include <QWidget>
#include <functional>

class QLabel;
class QTableWidget;

namespace Pelorin {

class ErrorBanner;
class RefreshButton;
class SheetPresenter;

// The table of every workflow schedule: switch, workflow, cron with its preset, zone, last run;
// toggle, pause, resume and delete, and opening the workflow through `onOpen`.
class WorkflowSchedulesView : public QWidget
{
    Q_OBJECT
public:
    WorkflowSchedulesView(WorkflowLibrary &library, WFRunnerLink runner,
        std::function<void(const QString &)> onOpen, SheetPresenter &sheets, QWidget *parent = nullptr);
    WorkflowSchedulesModel &model() { return *m_model; }
    QString subtitle() const;
    RefreshButton *refreshButton() const { return m_refresh; }
    ErrorBanner *errorBanner() const { return m_error; }
    QLabel *emptyLine() const { return m_empty; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    WorkflowSchedulesModel *m_model;
    WFEditorSheets m_sheets;
    std::function<void(const QString &)> m_onOpen;
    QTableWidget *m_table;
    ErrorBanner *m_error;
    QLabel *m_empty;
    QLabel *m_subtitle;
    RefreshButton *m_refresh;
};

} // namespace Pelorin
