#pragma once
// The Events tab's table: the page model's event rows as five columns (Time, Level, Step, Event,
// Detail), and the filter of the tab (a level matched exactly, a text contained in the type or the
// message, case-insensitively). Rows the page appends reach the table once per turn of the event
// loop, in one insertion; a reload resets it; rows the page drops past its cap are removed.
// Main thread.
#include "RunDetail/RunRefreshPacer.h"
#include "Workflows/RunRecords.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace Pelorin {

class RunDetailModel;

namespace RunEvents {
// Whether an event passes the level ("all" or an exact level) and the search (as typed; empty
// passes everything).
bool passes(const WorkflowEventRow &event, const QString &level, const QString &search);
// The events that pass, in order.
QList<WorkflowEventRow> visible(
    const QList<WorkflowEventRow> &events, const QString &level, const QString &search);
// The level picker: (shown text, value) in order.
const QList<std::pair<QString, QString>> &levels();
// "12 of 40"
QString countText(qsizetype visible, qsizetype total);
} // namespace RunEvents

class RunEventsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Time, Level, Step, Event, Detail, ColumnCount };
    enum Role { IdRole = Qt::UserRole + 1, LevelRole, SearchRole };

    explicit RunEventsTableModel(RunDetailModel &page, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const WorkflowEventRow *event(int row) const;
    int rowOf(const QString &id) const;
    // Appended rows not yet in the table go in now.
    void flush();

private:
    void scheduleFlush();
    // The rows' detail cells from the page's events up to m_rows, made when the rows come.
    void takeDetails();

    RunDetailModel &m_page;
    int m_rows = 0;
    QStringList m_details;
    RunRefreshPacer m_flushPacer { this, [this] { flush(); } };
};

class RunEventsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit RunEventsFilter(QObject *parent = nullptr);
    void setLevel(const QString &level);
    void setSearch(const QString &search);
    const QString &level() const { return m_level; }
    const QString &search() const { return m_search; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_level = QStringLiteral("all");
    QString m_search;
};

} // namespace Pelorin
