#pragma once
// The Permissions pane: whether this desktop lets automations drive other applications
// (Accessibility) and capture the screen (Screen Recording), a request for each that is missing,
// and the desktop's settings for each. It polls while shown and stops when hidden.
//
// There is no Automation (Apple Events) row: Linux has no per-application permission to control
// another application, so there is nothing to show or ask for. Main thread.
#include "Platform/PlatformPermissions.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace Pelorin {

class Clock;
class PermissionsModel;

class PermissionsView : public QWidget
{
    Q_OBJECT
public:
    // `platform` is owned by the view; `clock` must outlive it.
    PermissionsView(std::unique_ptr<PlatformPermissions> platform, Clock &clock, QWidget *parent = nullptr);
    ~PermissionsView() override;

    PermissionsModel &model() const { return *m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Row
    {
        PlatformPermissions::Permission permission;
        QLabel *icon = nullptr;
        QLabel *status = nullptr;
        QPushButton *request = nullptr;
        QPushButton *openSettings = nullptr;
    };
    void makeRow(Row &row, const QString &name);
    void refresh();

    std::unique_ptr<PlatformPermissions> m_platform;
    PermissionsModel *m_model;
    Row m_accessibility { PlatformPermissions::Permission::Accessibility };
    Row m_screenRecording { PlatformPermissions::Permission::ScreenRecording };
};

} // namespace Pelorin
