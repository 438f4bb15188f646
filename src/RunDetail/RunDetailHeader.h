#pragma once
// The block above the run detail's tabs: in the embedded form a title row with the actions, then
// the Status, Steps, Duration and Started tiles, the progress bar of an active run, the approval
// banner, the error banner with its resume button, the notice line and the tab picker. A thin view
// over RunDetailModel; it redraws once per turn of the event loop whatever changed, and only the
// Duration and Started tiles follow a one-second timer while the header is on screen.
#include "RunDetail/RunDetailKit.h"
#include "RunDetail/RunDetailModel.h"
#include "Widgets/Cards.h"
#include "Widgets/Labels.h"
#include "Widgets/SegmentedControl.h"

#include <QWidget>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace Pelorin {

// The tab picker: one segment per tab, whose labels may change in place.
class RunDetailTabPicker : public SegmentedControl
{
    Q_OBJECT
public:
    explicit RunDetailTabPicker(QWidget *parent = nullptr);
    void setLabels(const QStringList &labels);
};

// The run's actions by its status: Stop while it runs; Resume (with its menu) for a failed or
// stopped run, and Run Again, once it has finished. Everything is disabled while an action runs.
class RunDetailActionsBar : public QWidget
{
    Q_OBJECT
public:
    RunDetailActionsBar(RunDetailModel &model, bool compact, QWidget *parent = nullptr);
    void sync();
    QToolButton *stopButton() const { return m_stop; }
    QToolButton *resumeButton() const { return m_resume; }
    QToolButton *runAgainButton() const { return m_rerun; }
    QMenu *resumeMenu() const { return m_menu; }

private:
    RunDetailModel &m_model;
    QToolButton *m_stop;
    QToolButton *m_resume;
    QToolButton *m_rerun;
    QMenu *m_menu;
};

class RunDetailHeader : public QWidget
{
    Q_OBJECT
public:
    explicit RunDetailHeader(RunDetailModel &model, QWidget *parent = nullptr);

    void sync();
    void syncDuration();

    QLabel *titleLabel() const { return m_title; } // embedded only
    RunDetailActionsBar *actions() const { return m_actions; } // embedded only
    StatTile *tile(int index) const { return m_tiles[index]; } // Status, Steps, Duration, Started
    QProgressBar *progressBar() const { return m_progress; }
    QWidget *approvalBanner() const { return m_approval; }
    QPushButton *reviewButton() const { return m_review; }
    QWidget *errorBanner() const { return m_error; }
    QLabel *errorText() const { return m_errorText; }
    QPushButton *resumeStepButton() const { return m_resumeStep; }
    QWidget *noticeLine() const { return m_notice; }
    QLabel *noticeText() const { return m_noticeText; }
    QToolButton *noticeDismiss() const { return m_dismiss; }
    RunDetailTabPicker *tabPicker() const { return m_tabs; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildBanners();
    void syncTiles();
    void syncBanners();
    void setTile(int index, StatTile::Content content, int tint = -1);
    QString startedText(const WorkflowRun &run);

    // What a tile shows, less its fixed title.
    struct TileShown
    {
        ShownText value;
        std::optional<ShownText> detail;
        QString symbol;
        int tint = -1;
        friend bool operator==(const TileShown &, const TileShown &) = default;
    };

    RunDetailModel &m_model;
    QWidget *m_titleRow = nullptr;
    ElidedLabel *m_title = nullptr;
    RunDetailActionsBar *m_actions = nullptr;
    StatTile *m_tiles[4] = {};
    std::optional<TileShown> m_shown[4];
    struct StartedText
    {
        std::optional<QDateTime> at;
        qint64 second = 0;
        QString text;
    };
    std::optional<StartedText> m_started;
    QProgressBar *m_progress = nullptr;
    RunDetailBanner *m_approval = nullptr;
    QPushButton *m_review = nullptr;
    RunDetailBanner *m_error = nullptr;
    OutsideTextLabel *m_errorText = nullptr;
    QPushButton *m_resumeStep = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeIcon = nullptr;
    OutsideTextLabel *m_noticeText = nullptr;
    QToolButton *m_dismiss = nullptr;
    QPushButton *m_noticeRetry = nullptr;
    RunDetailTabPicker *m_tabs = nullptr;
    QTimer *m_tick = nullptr;
};

} // namespace Pelorin
