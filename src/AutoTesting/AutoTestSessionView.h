#pragma once
// The page of one Auto Testing session: four tiles, the five-phase Progress card, the Created
// Projects card with Open, the runner's error, and beside them the live Activity list, which stays
// at its newest line while the user is there; Stop (Ctrl+.) while the session runs and Refresh
// (Ctrl+R). It owns its model, which starts when the page is first shown.
#include "AutoTesting/AutoTestSessionModel.h"
#include "TestingKit/TestingLiveFrame.h"

#include <QPersistentModelIndex>
#include <QWidget>
#include <memory>

class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class AutoLogList;
class EmptyState;
class ErrorBanner;
class StatTile;

class AutoTestSessionView : public QWidget
{
    Q_OBJECT
public:
    AutoTestSessionView(AppModel &app, QString sessionId, QWidget *parent = nullptr);

    AutoTestSessionModel &model() const { return *m_model; }
    QListView *activity() const { return m_activity; }
    QPushButton *stopButton() const { return m_frame->stopButton(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildLeft();
    QWidget *buildActivity();
    void sync();
    void syncActivity();

    AppModel &m_app;
    AutoTestSessionModel *m_model;
    AutoLogList *m_lines;
    std::unique_ptr<TestingLiveFrame> m_frame;
    QList<StatTile *> m_tiles;
    QVBoxLayout *m_phases = nullptr;
    QVBoxLayout *m_projects = nullptr;
    ErrorBanner *m_error = nullptr;
    QListView *m_activity = nullptr;
    // The line at the top of the view while older lines are dropped, and where it was.
    QPersistentModelIndex m_topLine;
    int m_topLineY = 0;
    QLabel *m_count = nullptr;
    EmptyState *m_noActivity = nullptr;
};

} // namespace Pelorin
