#pragma once
// The Errors tab's state: the runner's daily error rows, kept as sent and read at display time, with
// the totals over them. Widget-free, main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

namespace Pelorin {

class AppModel;

class ConnErrorTrendsModel : public QObject
{
    Q_OBJECT
public:
    struct Tile
    {
        ShownText title;
        ShownText value;
    };
    // Sums over every row, drawn or not; they stop at the ends of the 64-bit range. A count no row
    // gave is absent, never a made-up zero; no rows at all are no runs.
    struct Totals
    {
        std::optional<qint64> runs;
        std::optional<qint64> failures;
    };
    // The rows whose "date" reads as a day, in reply order.
    struct Days
    {
        // Local midnight of each row's date: the chart puts the day on its own date in every time zone.
        QList<QDateTime> starts;
        QList<std::optional<double>> failures;
        QList<std::optional<double>> rates;
    };

    explicit ConnErrorTrendsModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    // One day of the trend; a count left out adds nothing to the sums.
    struct Row
    {
        std::optional<Outside> date; // only read as a day
        std::optional<qint64> totalRuns;
        std::optional<qint64> errorCount;
        std::optional<double> errorRate;
        PELORIN_JSON_READ_RECORD(Row)
        static constexpr FieldTable fields {
            field("date", &Row::date),
            field("totalRuns", &Row::totalRuns),
            field("errorCount", &Row::errorCount),
            field("errorRate", &Row::errorRate),
        };
    };

    const QList<Row> &rows() const { return m_rows; }

    // A "date" text of the form year-month-day ("2024-03-07"; a two-digit year is one of 1970 to 2069).
    static std::optional<QDate> day(const JSONValue &date);

    Totals totals() const;
    // Failures over runs, nothing when there are no runs.
    std::optional<double> errorRate() const;
    // Runs (30d), Failures (30d), Error rate.
    QList<Tile> tiles() const;
    Days days() const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // The reply, a list of days, or unreadable (nothing changes).
    PaneResult apply(QList<Row> rows);
    PaneResult apply(const JSONValue &reply);

Q_SIGNALS:
    void changed();

private:
    PaneState *m_state;
    QList<Row> m_rows;
};

} // namespace Pelorin
