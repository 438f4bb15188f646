#pragma once
// The live page of one beta run: the toolbar (filters, Live View, Stop, Report, Refresh, More), then
// the spinner, the failure view or the run: its header with status, duration, tiles, the
// two-factor panel and banners; the live view over the findings table; the inspector beside them.
// A thin view over BetaRunDetailModel, which it owns; the model works while the page is on screen.
#include "Shared/Outside.h"
#include "Widgets/Cards.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace Pelorin {

class AppModel;
class BetaFindingInspector;
class BetaFindingsModel;
class BetaRunDetailModel;
class BetaRunLiveView;
class BetaTwoFAPanel;
class BusyIndicator;
class Capsule;
class EmptyState;
class ClockTicker;
class ErrorBanner;
class NavPath;
class RefreshButton;

class BetaRunDetailView : public QWidget
{
    Q_OBJECT
public:
    // `path` takes the Report and Compare routes; none: they go nowhere.
    BetaRunDetailView(AppModel &app, QString runId, std::optional<Outside> title,
        std::optional<QString> selection = std::nullopt, NavPath *path = nullptr, QWidget *parent = nullptr);
    ~BetaRunDetailView() override;

    BetaRunDetailModel &model() const { return *m_model; }
    ShownText title() const;
    ShownText subtitle() const;
    QLabel *headingLabel() const { return m_heading; }
    QTableView *table() const { return m_table; }
    BetaTwoFAPanel *twoFAPanel() const { return m_twoFA; }
    QLabel *frameLabel() const;
    QLabel *liveSentenceLabel() const;
    QLabel *frameAgeLabel() const;
    QLabel *durationLabel() const { return m_duration; }
    QList<StatTile *> tiles() const { return m_tiles; }
    QToolButton *stopButton() const { return m_stop; }
    QToolButton *liveToggle() const { return m_liveToggle; }
    QToolButton *reportButton() const { return m_report; }
    QToolButton *moreButton() const { return m_more; }
    QPushButton *devToolsButton() const;
    QPushButton *webappButton() const;
    QWidget *liveView() const;
    QStackedWidget *content() const { return m_content; }
    BetaFindingInspector *inspector() const { return m_inspector; }
    QStackedWidget *detail() const { return m_detail; }
    ErrorBanner *runErrorBanner() const { return m_runError; }
    ErrorBanner *actionBanner() const { return m_banner; }
    ErrorBanner *loadErrorBanner() const { return m_loadError; }
    QLabel *cutNotice() const { return m_cutNotice; }
    // The More menu as it stands now; the caller owns it.
    QMenu *makeMoreMenu();
    // The menu of a finding's row; empty for an id no longer among the findings.
    QMenu *makeRowMenu(const QString &findingId);
    EmptyState *emptyTable() const { return m_emptyTable; }
    EmptyState *failureView() const { return m_failure; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QHBoxLayout *buildToolbar();
    QWidget *buildHeader();
    QWidget *buildTiles();
    QWidget *buildBody();
    QWidget *buildFindings();
    QWidget *buildDetail();
    void buildPage(QHBoxLayout *toolbar);
    void sync();
    void syncFrame();
    void syncDetail();
    void syncEmpty();
    void tick();
    void openReport();
    void compare();

    AppModel &m_app;
    std::optional<Outside> m_title;
    NavPath *m_path;
    BetaRunDetailModel *m_model;
    BetaFindingsModel *m_rows = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_subtitle = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_spinner = nullptr;
    EmptyState *m_failure = nullptr;
    QWidget *m_runView = nullptr;
    QWidget *m_statusRow = nullptr;
    QWidget *m_tilesRow = nullptr;
    Capsule *m_status = nullptr;
    QLabel *m_phase = nullptr;
    QLabel *m_duration = nullptr;
    QList<StatTile *> m_tiles;
    QList<StatTile::Content> m_tileLooks;
    BetaRunLiveView *m_live = nullptr;
    QWidget *m_liveDivider = nullptr;
    QToolButton *m_liveToggle = nullptr;
    QToolButton *m_stop = nullptr;
    QToolButton *m_report = nullptr;
    QToolButton *m_more = nullptr;
    RefreshButton *m_refresh = nullptr;
    ErrorBanner *m_runError = nullptr;
    ErrorBanner *m_banner = nullptr;
    ErrorBanner *m_loadError = nullptr;
    QLabel *m_cutNotice = nullptr;
    BetaTwoFAPanel *m_twoFA = nullptr;
    QTableView *m_table = nullptr;
    QStackedWidget *m_detail = nullptr;
    EmptyState *m_emptyTable = nullptr;
    EmptyState *m_noSelection = nullptr;
    BetaFindingInspector *m_inspector = nullptr;
    ClockTicker *m_ticker = nullptr;
};

} // namespace Pelorin
