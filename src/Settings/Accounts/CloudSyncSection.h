#pragma once
// The "Pelorin Cloud sync" group of the Accounts pane over a CloudSyncSectionModel: the switch, the
// rows the runner reports while linked, Sync Now and the error line. It polls while shown. The
// model is shared with the actions the switch and Sync Now start, so they finish after the pane
// closes. Main thread.
#include <QTimer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace Pelorin {

class AppModel;
class CloudSyncSectionModel;

class CloudSyncSection : public QWidget
{
    Q_OBJECT
public:
    explicit CloudSyncSection(AppModel &app, QWidget *parent = nullptr);
    ~CloudSyncSection() override;

    CloudSyncSectionModel &model() const { return *m_model; }
    QCheckBox *toggle() const { return m_toggle; }
    QPushButton *syncNowButton() const { return m_syncNow; }
    // Shown while the status couldn't be read.
    QPushButton *readAgainButton() const { return m_readAgain; }
    // Reads the status again when it couldn't be read.
    void readAgainIfFailed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void update();
    void updateTimes();

    AppModel &m_app;
    std::shared_ptr<CloudSyncSectionModel> m_model;
    QLabel *m_busy;
    QLabel *m_notReady;
    QWidget *m_ready;
    QCheckBox *m_toggle;
    QLabel *m_toggleDetail;
    QWidget *m_details;
    QLabel *m_dispatchSymbol;
    QLabel *m_dispatch;
    QLabel *m_bridgeDetail;
    QLabel *m_syncSymbol;
    QLabel *m_sync;
    QLabel *m_lastSync;
    QLabel *m_pending;
    QLabel *m_sent;
    QLabel *m_lastError;
    QPushButton *m_syncNow;
    QWidget *m_errorRow;
    QLabel *m_error;
    QPushButton *m_readAgain;
    QTimer m_tick;
};

} // namespace Pelorin
