#pragma once
// A project's route coverage inside its "Route coverage" section: before a coverage, the request's
// state in one line; with one, the gauge and caption, the All / Covered / Untested filter (starting
// at All and kept while the view lives) and at most 200 route rows. It changes nothing outside
// itself.
#include "Shared/LoadState.h"
#include "TestingKit/AppTestStats.h"

#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace Pelorin {

class BusyIndicator;
class SegmentedControl;

class AppTestCoverageView : public QWidget
{
    Q_OBJECT
public:
    explicit AppTestCoverageView(QWidget *parent = nullptr);

    void setCoverage(const std::optional<AppTestCoverage> &coverage, const LoadState &state);
    int filterIndex() const;
    void setFilterIndex(int index);
    // The route rows shown: each row's path and detail, for tests and accessibility.
    QStringList rowTexts() const;
    QString statusText() const;

Q_SIGNALS:
    void filterChanged(int index); // the user's choice

private:
    void rebuildRows();

    std::optional<AppTestCoverage> m_coverage;
    QWidget *m_status;
    BusyIndicator *m_spinner;
    QLabel *m_statusLabel;
    QWidget *m_content;
    QProgressBar *m_gauge;
    QLabel *m_percent;
    QLabel *m_caption;
    SegmentedControl *m_filter;
    QLabel *m_noRoutes;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
};

} // namespace Pelorin
