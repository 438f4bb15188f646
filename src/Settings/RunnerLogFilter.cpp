/*
 * Decides line by line what the log list shows, asking the source model for the raw line instead
 * of going through item roles; each setter that changes a value makes Qt run that decision again
 * for the rows.
 */
#include "Settings/RunnerLogFilter.h"

#include "Settings/RunnerLogModel.h"

namespace Pelorin {

RunnerLogFilter::RunnerLogFilter(RunnerLogModel &source, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
    setSourceModel(&source);
}

void RunnerLogFilter::setFilterText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    refilter();
}

void RunnerLogFilter::setShowStdout(bool on)
{
    if (on == m_stdout)
        return;
    m_stdout = on;
    refilter();
}

void RunnerLogFilter::setShowStderr(bool on)
{
    if (on == m_stderr)
        return;
    m_stderr = on;
    refilter();
}

void RunnerLogFilter::refilter()
{
    // Qt 6.4 has no begin/endFilterChange; invalidateFilter() keeps the mapping of rows that stay.
    invalidateFilter();
}

bool RunnerLogFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // A row that the ring has already dropped has no line and is rejected.
    const LogLine *line = m_source.line(sourceRow);
    if (!line)
        return false;
    // Only the two named streams are tested, so a System line passes whatever the switches say.
    if ((line->stream == LogStream::Stdout && !m_stdout) || (line->stream == LogStream::Stderr && !m_stderr))
        return false;
    return m_text.isEmpty() || line->text.contains(m_text, Qt::CaseInsensitive);
}

} // namespace Pelorin

#include "moc_RunnerLogFilter.cpp"
