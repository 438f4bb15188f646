#pragma once
// The settings window's content, also the main window's Settings page: a 210-pixel sidebar with
// the search field and the grouped pane list ("No matches" over it when nothing passes), a divider,
// and the selected pane. The selected pane is the user default `settingsTab`, so every settings
// view on screen follows it at once; a pane is built when selected, and the previous one hides at
// once and is deleted on the next turn.
#include "Settings/DiagnosticsExporter.h"
#include "Settings/SettingsPane.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class SettingsViewModel;

class SettingsView : public QWidget
{
    Q_OBJECT
public:
    SettingsView(AppModel &model, DiagnosticsExporter exportDiagnostics, QWidget *parent = nullptr);

    SettingsViewModel &viewModel() const { return *m_viewModel; }
    QLineEdit *searchField() const { return m_search; }
    QListWidget *paneList() const { return m_list; }
    QLabel *noMatchesLabel() const { return m_noMatches; }
    QWidget *currentPaneView() const { return m_paneView; }
    SettingsPane shownPane() const { return m_shown; }

    static constexpr int sidebarWidth = 210;
    // Narrower than this (a page of the smallest window beside the agent), the list takes
    // `narrowSidebarWidth` and leaves the pane the rest.
    static constexpr int narrowWidth = 640;
    static constexpr int narrowSidebarWidth = 160;
    static constexpr int paneRole = Qt::UserRole + 1; // the row's raw value

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildList();
    void syncSelection();
    void showPane();

    AppModel &m_model;
    DiagnosticsExporter m_exportDiagnostics;
    SettingsViewModel *m_viewModel;
    QLineEdit *m_search;
    QListWidget *m_list;
    QLabel *m_noMatches;
    QWidget *m_sidebar = nullptr;
    QVBoxLayout *m_detail;
    QPointer<QWidget> m_paneView;
    SettingsPane m_shown = SettingsPane::General;
};

} // namespace Pelorin
