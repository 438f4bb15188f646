#pragma once
// The live page of one beta run: its header with counts and phase, the two-factor panel while the
// run waits for a code, the newest browser frame, and the findings table with its filters. A thin
// view over BetaRunDetailModel, which it owns and starts when it is made.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace Pelorin {

class AppModel;
class BetaFindingInspector;
class BetaFindingsModel;
class BetaRunDetailModel;
class Clock;
class ClockTicker;
class ErrorBanner;
class LoadingOverlay;
class RefreshButton;

// Asks for the code the webapp wants, with the time left to give it.
class BetaTwoFAPanel : public QWidget
{
    Q_OBJECT
public:
    BetaTwoFAPanel(BetaRunDetailModel &model, Clock &clock, QWidget *parent = nullptr);

    QLineEdit *codeField() const { return m_code; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *countdownLabel() const { return m_countdown; }
    void sync();

private:
    void submit();

    BetaRunDetailModel &m_model;
    Clock &m_clock;
    QLabel *m_ask;
    QLabel *m_countdown;
    QLineEdit *m_code;
    QPushButton *m_submit;
};

class BetaRunDetailView : public QWidget
{
    Q_OBJECT
public:
    BetaRunDetailView(AppModel &app, QString runId, std::optional<QString> title,
        std::optional<QString> selection = std::nullopt, QWidget *parent = nullptr);

    BetaRunDetailModel &model() const { return *m_model; }
    QTableView *table() const { return m_table; }
    BetaTwoFAPanel *twoFAPanel() const { return m_twoFA; }
    QLabel *frameLabel() const { return m_frame; }
    QLabel *countsLabel() const { return m_counts; }
    QToolButton *stopButton() const { return m_stop; }
    BetaFindingInspector *inspector() const { return m_inspector; }
    QStackedWidget *detail() const { return m_detail; }

private:
    void sync();
    void syncFrame();
    void syncDetail();
    void tick();

    AppModel &m_app;
    std::optional<QString> m_title;
    BetaRunDetailModel *m_model;
    BetaFindingsModel *m_rows = nullptr;
    QStackedWidget *m_detail = nullptr;
    QWidget *m_noSelection = nullptr;
    BetaFindingInspector *m_inspector = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_phase = nullptr;
    QLabel *m_frame = nullptr;
    QLabel *m_frameAge = nullptr;
    QWidget *m_live = nullptr;
    QToolButton *m_liveToggle = nullptr;
    QToolButton *m_stop = nullptr;
    RefreshButton *m_refresh = nullptr;
    ErrorBanner *m_banner = nullptr;
    BetaTwoFAPanel *m_twoFA = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    ClockTicker *m_ticker = nullptr;
};

} // namespace Pelorin
