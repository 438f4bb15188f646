#pragma once
// The Log Search tab's state: keyword, level, optional date range and limit, the lines of the
// newest search, and the export of the range's log. Widget-free, main thread.
#include "Panes/PaneState.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QObject>

namespace Pelorin {

class AppModel;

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
