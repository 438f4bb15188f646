#pragma once
// The main window ("main"): the root view under the application's menu bar. Built on demand and
// deleted when closed; at most one exists (PelorinApp keeps it). Closing it takes the page on screen
// with it, so the unsaved edits in the window ask first (AppModel::edits).
#include <QMainWindow>

namespace Pelorin {

class AppModel;
class PelorinCommands;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize { 960, 600 };
    static constexpr QSize defaultSize { 1280, 820 };

    MainWindow(AppModel &model, const PelorinCommands &commands, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppModel &m_model;
};

// The settings window: the settings view under the same menu bar. Built on demand, deleted when
// closed; the unsaved edits in it ask first.
class SettingsWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize { 820, 560 };
    static constexpr QSize idealSize { 900, 640 };

    SettingsWindow(AppModel &model, const PelorinCommands &commands, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppModel &m_model;
};

} // namespace Pelorin
