#pragma once
// The Log Search tab's state: keyword, level, optional date range and limit, the lines of the
// newest search, and the export of the range's log. Widget-free, main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QObject>

namespace Pelorin {

class AppModel;

// A page of matching lines, and how many matched in all.
struct ConnLogPage
{
    std::optional<QList<Outside>> lines; // none when left out or no list: never "0 matches"
    std::optional<qint64> total;
    PELORIN_JSON_READ_RECORD(ConnLogPage)
    static constexpr FieldTable fields {
        field("lines", &ConnLogPage::lines),
        field("total", &ConnLogPage::total),
    };
};

class ConnLogSearchModel : public QObject
{
    Q_OBJECT
public:
    enum class Tone { Error, Warn, Debug, Plain };
    static Tone tone(const QString &line);
    static const QStringList &levels(); // "all" first
    static const QList<int> &limits();

    explicit ConnLogSearchModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    QString query;
    QString level = QStringLiteral("all");
    bool useRange = false;
    QDateTime from;
    QDateTime to;
    int limit = 200;

    const QList<Outside> &lines() const { return m_lines; }
    // Each line as its row shows it, made when the lines are read: a megabyte line is never laid out.
    const QStringList &rows() const { return m_rows; }
    qint64 total() const { return m_total; }
    // True while any search runs.
    bool searching() const { return m_searching > 0; }
    QString caption() const;

    QList<std::pair<QString, QString>> rangeQuery() const;
    QList<std::pair<QString, QString>> searchQuery() const;
    // Through the gate's load before the first success, through run() after it.
    QCoro::Task<> search(CancellationToken cancel = {});
    // The reply's `lines`, or unreadable (nothing changes); an older search's reply is dropped.
    PaneResult apply(const ConnLogPage &lines, quint64 generation);
    PaneResult apply(const JSONValue &reply, quint64 generation);
    // The export's bytes; none once the failure is on the banner.
    QCoro::Task<std::optional<QByteArray>> fetchExport();
    static QString exportName(const QDateTime &now);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> searchTask(CancellationToken cancel);

    AppModel &m_app;
    PaneState *m_state;
    QList<Outside> m_lines;
    QStringList m_rows;
    qint64 m_total = 0;
    int m_searching = 0;
    quint64 m_generation = 0;
};

} // namespace Pelorin
