#pragma once
// The runner dashboard: six tiles, the error banner, the active jobs, then recent runs and failures
// beside anomalies, quick actions and the live feed. It owns its model, which starts loading when
// the page is first shown; each card is refilled when the state it shows changes, and one page
// timer (on the application's clock) redraws only the active jobs' elapsed times, once a second.
#include "Overview/OverviewCards.h"
#include "Shared/ShownText.h"

#include <QWidget>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class ErrorBanner;
class OverviewModel;
class RefreshButton;
class StatTile;

class OverviewView : public QWidget
{
    Q_OBJECT
public:
    explicit OverviewView(AppModel &app, QWidget *parent = nullptr);
    ~OverviewView() override;

    OverviewModel &model() const { return *m_model; }
    RefreshButton *refreshButton() const { return m_refresh; }
    ErrorBanner *errorBanner() const { return m_banner; }
    QLabel *subtitle() const { return m_subtitle; }
    const QList<StatTile *> &tiles() const { return m_tiles; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *addCard(
        QVBoxLayout *column, const QString &name, const ShownText &title, QWidget *trailing = nullptr);
    void syncTiles();
    void syncSubtitle();
    void syncBanner();
    void syncActive();
    void syncRuns();
    void syncSide();
    void syncFeed();
    void scheduleFeed();
    void tick();

    AppModel &m_app;
    OverviewModel *m_model;
    QLabel *m_subtitle;
    RefreshButton *m_refresh;
    ErrorBanner *m_banner;
    QList<StatTile *> m_tiles;
    QVBoxLayout *m_active = nullptr;
    QVBoxLayout *m_recent = nullptr;
    QVBoxLayout *m_failures = nullptr;
    QWidget *m_failuresCard = nullptr;
    QVBoxLayout *m_anomalies = nullptr;
    QWidget *m_anomaliesCard = nullptr;
    QVBoxLayout *m_feed = nullptr;
    bool m_feedScheduled = false;
    QList<OverviewCards::ElapsedLabel> m_elapsed;
    std::unique_ptr<QObject> m_timer; // the page timer's handle
};

} // namespace Pelorin
