#pragma once
// The Performance tab's state: duration percentiles per workflow over 7, 30 or 90 days, as a table
// model whose sort role carries the raw numbers. The newest window's reply wins. Widget-free.
#include "Panes/PaneState.h"

#include <QAbstractTableModel>

namespace Pelorin {

class AppModel;

struct ConnPerfRow
{
    QString id;
    QString name;
    qint64 runs = 0;
    double success = 0; // percent
    double p50 = 0;
    double p90 = 0;
    double p99 = 0;
    double min = 0;
    double max = 0;

    static ConnPerfRow fromJSON(const JSONValue &json);
};

class ConnPerformanceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Workflow, Runs, Success, P50, P90, P99, Range, ColumnCount };
    static constexpr int sortRole = Qt::UserRole + 1;
    // Green, orange or red by the raw percentage.
    enum class Tint { Green, Orange, Red };
    static Tint tint(double success);

    explicit ConnPerformanceModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QList<ConnPerfRow> &rows() const { return m_rows; }
    int days() const { return m_days; }
    // Reloads for a new window; the same window sends nothing. A window that fails or doesn't
    // read goes back to the window of the rows shown (daysChanged).
    void setDays(int days);

    QCoro::Task<> load(CancellationToken cancel = {});
    // Applies `reply`, a list of rows, when it answers the newest request; unreadable otherwise
    // (nothing changes).
    PaneResult apply(const JSONValue &reply, quint64 generation);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void daysChanged();

private:
    AppModel &m_app;
    PaneState *m_state;
    QList<ConnPerfRow> m_rows;
    int m_days = 30;
    int m_rowsDays = 30; // the window m_rows were read for
    quint64 m_generation = 0;
    CancellationSource m_windowLoad;
};

} // namespace Pelorin
