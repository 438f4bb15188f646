#pragma once
// The visible lines of the runner output view: a stdout line only while stdout is shown, a stderr
// line only while stderr is shown, the supervisor's own lines always; then, with a filter text,
// only lines whose text contains it, ignoring case (time and stream are not searched).
//
// Main thread only. The source must be a RunnerLogModel. Setting a value equal to the current one
// does nothing; any other change refilters at once.
#include <QSortFilterProxyModel>

namespace Pelorin {

class RunnerLogModel;

class RunnerLogFilter final : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit RunnerLogFilter(RunnerLogModel &source, QObject *parent = nullptr);

    QString filterText() const { return m_text; }
    void setFilterText(const QString &text);
    bool showStdout() const { return m_stdout; }
    void setShowStdout(bool on);
    bool showStderr() const { return m_stderr; }
    void setShowStderr(bool on);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void refilter();

    RunnerLogModel &m_source;
    QString m_text;
    bool m_stdout = true;
    bool m_stderr = true;
};

} // namespace Pelorin
