#pragma once
// The General pane: the application's appearance and the reference list of keyboard shortcuts.
#include <QWidget>

namespace Pelorin {

class AppModel;
class GeneralSettingsModel;
class SegmentedControl;

class GeneralSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit GeneralSettingsView(AppModel &app, QWidget *parent = nullptr);

    SegmentedControl *appearanceControl() const { return m_appearance; }

private:
    GeneralSettingsModel *m_model;
    SegmentedControl *m_appearance;
};

} // namespace Pelorin
