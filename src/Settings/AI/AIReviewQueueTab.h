#pragma once
// The AI Safety pane's review queue: the status filter with a count per status, Clear Reviewed…,
// and a row per held AI output with Approve, Reject and Correct… while it is pending. Main thread.
#include "Settings/AI/AICorrectionSheet.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AICorrectionSheet;
class AIReviewQueueModel;
class AppModel;
class RunnerPane;
struct AIReviewItem;

class AIReviewQueueTab : public QWidget
{
    Q_OBJECT
public:
    explicit AIReviewQueueTab(AppModel &app, QWidget *parent = nullptr);

    AIReviewQueueModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QComboBox *statusPicker() const { return m_picker; }
    QPushButton *clearButton() const { return m_clear; }
    AICorrectionSheet *sheet() const { return m_sheet; }
    void openCorrection(const AIReviewItem &item);
    void confirmClear();

private:
    QWidget *row(const AIReviewItem &item);
    void rebuild();

    AIReviewQueueModel *m_model;
    QComboBox *m_picker;
    QPushButton *m_clear;
    QVBoxLayout *m_rows;
    QPointer<AICorrectionSheet> m_sheet;
    RunnerPane *m_gate;
};

} // namespace Pelorin
