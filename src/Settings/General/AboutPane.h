#pragma once
// The About & Updates pane: which application and runner run, updates (our feed checker when the
// build has a feed, otherwise the runner's release check), the error-report switch, the
// diagnostics export, and links to the documentation, support and the runner's data folder.
// Main thread.
#include "Settings/DiagnosticsExporter.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace Pelorin {

namespace Layouting {
class Group;
}
class AboutModel;
class BusyIndicator;
class ErrorBanner;
class AppModel;
struct ReleaseCheck;

class AboutPane : public QWidget
{
    Q_OBJECT
public:
    // Without an exporter the diagnostics button stays disabled.
    AboutPane(AppModel &model, DiagnosticsExporter exportDiagnostics, QWidget *parent = nullptr);
    ~AboutPane() override;

    AboutModel &model() const { return *m_about; }

    // Opens a release page only when it is http or https; anything else is refused.
    static bool openReleasePage(const QUrl &url);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Layouting::Group identitySection();
    Layouting::Group updaterSection();
    Layouting::Group releaseCheckSection();
    Layouting::Group privacySection();
    Layouting::Group linksSection();
    void refresh();
    void refreshUpdater();
    void showRelease(const ReleaseCheck *check);

    AppModel &m_model;
    AboutModel *m_about;
    DiagnosticsExporter m_export;
    QLabel *m_runnerVersion = nullptr;
    ErrorBanner *m_versionError = nullptr;
    // With an update feed.
    QPushButton *m_checkForUpdates = nullptr;
    QCheckBox *m_autoCheck = nullptr;
    QCheckBox *m_autoDownload = nullptr;
    QLabel *m_lastChecked = nullptr;
    // Without one.
    QProgressBar *m_checking = nullptr;
    QWidget *m_releaseLabel = nullptr;
    QLabel *m_releaseText = nullptr;
    QLabel *m_releaseIcon = nullptr;
    QPushButton *m_releaseLink = nullptr;
    QPushButton *m_checkNow = nullptr;
    QLabel *m_notes = nullptr;
    QCheckBox *m_reportErrors = nullptr;
    QPushButton *m_exportButton = nullptr;
    BusyIndicator *m_exporting = nullptr;
    QTimer m_clockTick;
};

} // namespace Pelorin
