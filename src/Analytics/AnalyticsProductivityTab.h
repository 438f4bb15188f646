#pragma once
// The Productivity tab of the Analytics page: what the runner learned from the last seven days of
// recording sessions, or "Productivity Unavailable" without a reply. Rebuilt when the page's
// record changes.
#include <QWidget>

class QVBoxLayout;

namespace Pelorin {

class RunnerAnalyticsModel;

class AnalyticsProductivityTab : public QWidget
{
    Q_OBJECT
public:
    AnalyticsProductivityTab(RunnerAnalyticsModel &page, QWidget *parent = nullptr);

private:
    void rebuild();

    RunnerAnalyticsModel &m_page;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
};

} // namespace Pelorin
