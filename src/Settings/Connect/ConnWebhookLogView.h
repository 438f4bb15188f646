#pragma once
// The Webhooks tab: a test webhook sent through the runner with its result, and the runner's
// webhook log filtered by direction in a table with the selected record's detail. Main thread.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace Pelorin {

class AppModel;
class ConnWebhookLogModel;
class OutsideTextLabel;
class PaneTestResultLabel;
class RunnerPane;
class SegmentedControl;

class ConnWebhookLogView : public QWidget
{
    Q_OBJECT
public:
    explicit ConnWebhookLogView(AppModel &app, QWidget *parent = nullptr);

    ConnWebhookLogModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *secretField() const { return m_secret; }
    QPushButton *sendButton() const { return m_send; }
    PaneTestResultLabel *resultLabel() const { return m_result; }
    SegmentedControl *directionPicker() const { return m_direction; }
    QToolButton *refreshButton() const { return m_refresh; }
    QPushButton *clearButton() const { return m_clear; }
    QTableView *table() const { return m_table; }
    QWidget *emptyView() const { return m_empty; }
    QLabel *requestLine() const { return m_request; }
    OutsideTextLabel *payloadText() const { return m_payload; }
    OutsideTextLabel *responseText() const { return m_response; }
    // The detail's record, or "Select an event".
    QWidget *detailShown() const;

private:
    void refreshForm();
    void refreshLog();
    void refreshDetail();
    void confirmClear();

    ConnWebhookLogModel *m_model;
    QLineEdit *m_url;
    QLineEdit *m_secret;
    QPushButton *m_send;
    PaneTestResultLabel *m_result;
    SegmentedControl *m_direction;
    QToolButton *m_refresh;
    QPushButton *m_clear;
    QTableView *m_table;
    QSplitter *m_split;
    QWidget *m_empty;
    QStackedWidget *m_detail;
    QWidget *m_noSelection;
    QWidget *m_record;
    QLabel *m_request;
    OutsideTextLabel *m_payload;
    OutsideTextLabel *m_response;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
