#pragma once
// The Webhooks tab's state: the runner's webhook log (filtered by direction, the newest load's
// reply wins, a reload or a new filter clears the selection) as a table model, the test webhook's
// address, secret and result, and clearing the log. Widget-free, main thread.
#include "Panes/PaneState.h"
#include "Panes/PaneTestResult.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QAbstractTableModel>

namespace Pelorin {

class AppModel;

struct WebhookTestReply
{
    std::optional<qint64> status;
    std::optional<double> latency;
    PELORIN_JSON_READ_RECORD(WebhookTestReply)
    static constexpr FieldTable fields {
        field("status", &WebhookTestReply::status),
        field("latency", &WebhookTestReply::latency),
    };
};

// One record of the webhook log; what is left out shows as "—".
struct ConnWebhookEvent
{
    std::optional<Outside> direction;
    std::optional<Outside> method;
    std::optional<Outside> endpoint;
    std::optional<qint64> responseStatus;
    std::optional<QDateTime> createdAt;
    std::optional<double> latencyMs;
    std::optional<JSONValue> payload; // shown as it came
    std::optional<JSONValue> responseBody;
    PELORIN_JSON_READ_RECORD(ConnWebhookEvent)
    static constexpr FieldTable fields {
        field("direction", &ConnWebhookEvent::direction),
        field("method", &ConnWebhookEvent::method),
        field("endpoint", &ConnWebhookEvent::endpoint),
        field("response_status", &ConnWebhookEvent::responseStatus),
        field("created_at", &ConnWebhookEvent::createdAt, Wire::RunnerDate {}),
        field("latency_ms", &ConnWebhookEvent::latencyMs),
        field("payload", &ConnWebhookEvent::payload),
        field("response_body", &ConnWebhookEvent::responseBody),
    };
};

class ConnWebhookLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { When, Direction, Endpoint, Status, Latency, ColumnCount };
    // The cell's colour: ToneRole carries a Tone.
    static constexpr int ToneRole = Qt::UserRole + 1;
    // The direction column's symbol name.
    static constexpr int SymbolRole = Qt::UserRole + 2;
    enum class Tone { Plain, Secondary, Green, Red };

    static const QStringList &directions(); // "all", "inbound", "outbound"

    // http or https with a host, after trimming spaces and tabs.
    static bool urlValid(const QString &url);
    static JSONValue testBody(const QString &url, const QString &secret);
    // "HTTP 200 in 250ms" passes; any status outside 200-299 (0 without one) fails.
    static PaneTestResult testResult(const JSONValue &reply);
    // A string as it stands, "—" for null, else indented JSON with sorted keys and "/" escaped: the
    // runner's text, shown bounded.
    static Outside pretty(const JSONValue &value);
    // "POST /hooks/x": the record's method (POST without one) and endpoint.
    static QString requestLine(const ConnWebhookEvent &record);

    explicit ConnWebhookLogModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QList<ConnWebhookEvent> &events() const { return m_events; }
    const QString &direction() const { return m_direction; }
    // Clears the selection and reloads with the new filter; the same filter does nothing.
    // Reloads; a direction that fails or doesn't read goes back to the events' (directionChanged).
    void setDirection(const QString &direction);
    // The selected record's position; none when nothing is selected or it lies outside the list.
    std::optional<int> selected() const;
    void setSelected(std::optional<int> row);
    std::optional<ConnWebhookEvent> selectedEvent() const;

    QString url;
    QString secret;
    const std::optional<PaneTestResult> &result() const { return m_result; }
    bool canSend() const
    {
        return urlValid(url) && !(m_result && m_result->kind == PaneTestResult::Kind::Testing);
    }

    QCoro::Task<> load(CancellationToken cancel = {});
    // Applies `reply` when it answers the newest load: its `events`, or unreadable (nothing
    // changes).
    PaneResult apply(QList<ConnWebhookEvent> events, quint64 generation);
    PaneResult apply(const JSONValue &reply, quint64 generation);
    // Sets the result, then reloads whatever the outcome.
    QCoro::Task<> sendTest();
    // DELETE, then an empty list and no selection on success.
    QCoro::Task<> clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void selectionChanged();
    void resultChanged();
    void directionChanged();

private:
    void setEvents(QList<ConnWebhookEvent> events);
    void setResult(std::optional<PaneTestResult> result);

    AppModel &m_app;
    PaneState *m_state;
    QList<ConnWebhookEvent> m_events;
    QList<ShownText> m_endpoints; // each record's endpoint cell, made when the records are set
    QString m_direction = QStringLiteral("all");
    QString m_eventsDirection = QStringLiteral("all"); // the direction m_events were read for
    std::optional<int> m_selected;
    std::optional<PaneTestResult> m_result;
    quint64 m_generation = 0;
};

} // namespace Pelorin
