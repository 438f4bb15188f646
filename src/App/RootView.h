#pragma once
// The main window's content: the rail, the side panel and the page in a split view, the agent
// column, the notice bar above the page, the command palette over everything, and the window's
// sheet presenter. It reads and writes AppModel; its own state lives in its RootModel.
#include "App/CommandPaletteModel.h"
#include "AppModel/SidebarItem.h"
#include "Settings/DiagnosticsExporter.h"

#include <QWidget>

class QLabel;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class CloudGate;
class CommandPaletteOverlay;
class NavRail;
class NavigationNoticeBar;
class RootModel;
class SheetPresenter;
class SidebarPanel;

class RootView : public QWidget
{
    Q_OBJECT
public:
    RootView(AppModel &model, QWidget *parent = nullptr);
    ~RootView() override;

    // What the shell offers the palette (settings window, diagnostics export, …); set before showing.
    void setPaletteHooks(CommandPaletteModel::Hooks hooks);
    // How the Settings page's panes export the diagnostics report.
    void setDiagnosticsExporter(DiagnosticsExporter exporter) { m_exportDiagnostics = std::move(exporter); }
    // Every URL the platform hands the main window.
    void openUrl(const QUrl &url);

    RootModel &rootModel() const { return *m_root; }
    NavRail *rail() const { return m_rail; }
    SidebarPanel *sidebar() const { return m_sidebar; }
    // Null until the first notice.
    NavigationNoticeBar *noticeBar() const { return m_notice; }
    QWidget *detail() const { return m_detail; }
    QWidget *agentColumn() const { return m_agent; }
    // The page's navigation title, which the window carries in its title bar.
    const QString &detailTitle() const { return m_title; }
    QToolButton *askButton() const { return m_ask; }
    CommandPaletteOverlay *paletteOverlay() const { return m_palette; }
    SheetPresenter &sheets() const { return *m_sheets; }
    QSplitter *splitter() const { return m_splitter; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncNavigation();
    void syncDetail();
    void syncNotice();
    // Presses the Refresh of the page shown, as Ctrl+R.
    void refreshPage();
    void syncAgent();
    void syncAgentPrompt();
    void syncSidebarVisible();
    QWidget *pageFor(SidebarItem item);
    QWidget *pinnedView();

    AppModel &m_app;
    DiagnosticsExporter m_exportDiagnostics;
    std::unique_ptr<RootModel> m_root;
    NavRail *m_rail;
    SidebarPanel *m_sidebar;
    QSplitter *m_splitter;
    QWidget *m_detailColumn;
    QVBoxLayout *m_detailLayout;
    QString m_title;
    QToolButton *m_ask;
    NavigationNoticeBar *m_notice = nullptr;
    QWidget *m_detail = nullptr;
    QString m_detailKey;
    QWidget *m_agent;
    CloudGate *m_agentGate = nullptr;
    CommandPaletteOverlay *m_palette = nullptr;
    SheetPresenter *m_sheets;
};

} // namespace Pelorin
