#pragma once
// What the main window applies once, so a waiting approval is reachable on every page: each queue's
// first (desktop) or presented (workflow) item as a sheet through the window's sheet presenter, and
// the centers' notices as alerts once nothing waits. They start nothing and send nothing themselves.
#include <QObject>
#include <QPointer>
#include <optional>

class QMessageBox;
class QWidget;

namespace Pelorin {

class ApprovalHost;
class Clock;
class DesktopConfirmationCenter;
class SheetPresenter;
class WorkflowConfirmationCenter;

class DesktopConfirmationsModifier : public QObject
{
    Q_OBJECT
public:
    DesktopConfirmationsModifier(
        SheetPresenter &presenter, DesktopConfirmationCenter &center, Clock &clock, QWidget *window);

private:
    void update();
    void updateAlert();

    SheetPresenter &m_presenter;
    DesktopConfirmationCenter &m_center;
    Clock &m_clock;
    QWidget *m_window;
    std::optional<QString> m_shownToken;
    QPointer<QMessageBox> m_alert;
};

class WorkflowConfirmationsModifier : public QObject
{
    Q_OBJECT
public:
    WorkflowConfirmationsModifier(
        SheetPresenter &presenter, WorkflowConfirmationCenter &center, ApprovalHost &host, QWidget *window);

private:
    void update();
    void updateAlert();

    SheetPresenter &m_presenter;
    WorkflowConfirmationCenter &m_center;
    ApprovalHost &m_host;
    QWidget *m_window;
    std::optional<QString> m_shownID;
    QPointer<QMessageBox> m_alert;
};

} // namespace Pelorin
