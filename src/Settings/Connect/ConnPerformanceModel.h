#pragma once
// The Performance tab's state: duration percentiles per workflow over 7, 30 or 90 days, as a table
// model whose sort role carries the raw numbers. The newest window's reply wins. Widget-free.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QAbstractTableModel>

namespace Pelorin {

class AppModel;

// One workflow's figures; a figure the runner left out shows as "—".
struct ConnPerfRow
{
    RowId id;
    std::optional<Outside> name;
    std::optional<qint64> runs;
    std::optional<double> success; // percent
    std::optional<double> p50;
    std::optional<double> p90;
    std::optional<double> p99;
    std::optional<double> min;
    std::optional<double> max;

    // The workflow's name as a row shows it, else its id, else a dash.
    ShownText title() const;
    PELORIN_JSON_READ_RECORD(ConnPerfRow)
    static constexpr FieldTable fields {
        field("workflowId", &ConnPerfRow::id, Wire::RowIdForm {}),
        field("name", &ConnPerfRow::name),
        field("totalRuns", &ConnPerfRow::runs),
        field("successRate", &ConnPerfRow::success),
        field("p50ms", &ConnPerfRow::p50),
        field("p90ms", &ConnPerfRow::p90),
        field("p99ms", &ConnPerfRow::p99),
        field("minMs", &ConnPerfRow::min),
        field("maxMs", &ConnPerfRow::max),
    };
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
    PaneResult apply(QList<ConnPerfRow> rows, quint64 generation);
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
    QList<ShownText> m_titles; // each row's title, made when the rows are set
    int m_days = 30;
    int m_rowsDays = 30; // the window m_rows were read for
    quint64 m_generation = 0;
    CancellationSource m_windowLoad;
};

} // namespace Pelorin
