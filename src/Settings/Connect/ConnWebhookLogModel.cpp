/*
 * Reads, clears and tests the runner's webhook log and serves the records as a flat table. Each
 * load takes a new number from m_generation and carries it through webhookLogFetch to apply, which
 * drops a reply whose number is no longer the newest. Records enter the table through setEvents
 * alone, which resets the model and then the selection. m_direction is the filter asked for and
 * m_eventsDirection the one the shown records belong to; load brings them back together when a
 * request brings no records. Coroutines hold the model through a QPointer and test it after
 * waiting, since it may be deleted meanwhile.
 */
#include "Settings/Connect/ConnWebhookLogModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"
#include "Settings/System/SysText.h"
#include "Shared/JSONReply.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

const UrlPath webhookLogPath(u"/developer/webhook-log"_s);

using WebhookEvents = ListUnder<"events", ConnWebhookEvent>;

// The arguments are taken by value because the coroutine outlives the call that started it. "all"
// adds no query item, while "inbound" asks for direction=inbound. If the model is gone when the
// reply arrives, the records are dropped and the result counts as a success.
QCoro::Task<PaneResult> webhookLogFetch(RunnerClient client, CancellationToken cancel,
    QPointer<ConnWebhookLogModel> model, QString direction, quint64 generation)
{
    HttpRequest request = sysRequest("GET", webhookLogPath, std::nullopt, cancel);
    if (direction != u"all")
        request.query.append({ u"direction"_s, direction });
    auto fetch = client.get<WebhookEvents>(std::move(request));
    auto reply = co_await std::move(fetch);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    if (model)
        co_return model->apply(std::move(reply->items), generation);
    co_return PaneResult();
}

QCoro::Task<PaneResult> webhookLogDelete(RunnerClient client, CancellationToken cancel)
{
    HttpRequest request = sysRequest("DELETE", webhookLogPath, std::nullopt, cancel);
    auto call = connPaneDone(client.act(std::move(request)), cancel);
    co_return co_await std::move(call);
}

} // namespace

// The order matters: the view turns a segment's index into a direction by its position here, and
// back again.
const QStringList &ConnWebhookLogModel::directions()
{
    static const QStringList values { u"all"_s, u"inbound"_s, u"outbound"_s };
    return values;
}

bool ConnWebhookLogModel::urlValid(const QString &url)
{
    const QUrl parsed(trimmedHorizontally(url), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    return (parsed.scheme() == u"http" || parsed.scheme() == u"https") && !parsed.host().isEmpty();
}

JSONValue ConnWebhookLogModel::testBody(const QString &url, const QString &secret)
{
    // Trimmed the same way as in urlValid, so the address sent is the one that was checked. The
    // secret is sent exactly as typed, and an empty one leaves the member out altogether.
    QList<JSONValue::Member> members { { u"url"_s, trimmedHorizontally(url) } };
    if (!secret.isEmpty())
        members.append({ u"secret"_s, secret });
    return JSONValue::object(std::move(members));
}

namespace {

// Shared by testResult, which decodes the answer itself, and sendTest, whose reply arrives
// decoded. A status of 204 passes and shows the latency; 404 fails as "HTTP 404", and a missing
// status as "HTTP 0".
PaneTestResult webhookTestResult(const WebhookTestReply &reply)
{
    const qint64 status = reply.status.value_or(0);
    if (status >= 200 && status <= 299)
        return PaneTestResult::ok(
            ShownText::ours(u"HTTP %1 in %2"_s.arg(QString::number(status), Fmt::duration(reply.latency))));
    return PaneTestResult::failed(ShownText::ours(u"HTTP %1"_s.arg(status)));
}

} // namespace

PaneTestResult ConnWebhookLogModel::testResult(const JSONValue &answer)
{
    const auto reply = RunnerClient::decode<WebhookTestReply>(answer);
    if (!reply)
        return PaneTestResult::failed(reply.error().errorDescription());
    return webhookTestResult(*reply);
}

Outside ConnWebhookLogModel::pretty(const JSONValue &value)
{
    if (value.isString())
        return *value.text();
    if (value.isNull())
        return Outside(u"—"_s);
    // A value that can't be serialized gives an empty text, not the dash used for null.
    const std::optional<QByteArray> json
        = value.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document);
    return Outside(json ? QString::fromUtf8(*json) : QString());
}

QString ConnWebhookLogModel::requestLine(const ConnWebhookEvent &record)
{
    // Its label wraps: a long endpoint breaks anywhere instead of widening the pane.
    return OutsideText::sentence(u"%1 %2"_s, record.method.value_or(Outside(u"POST"_s)),
        record.endpoint.value_or(Outside()).wrapped());
}

ConnWebhookLogModel::ConnWebhookLogModel(AppModel &app, QObject *parent)
    : QAbstractTableModel(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

void ConnWebhookLogModel::setDirection(const QString &direction)
{
    if (direction == m_direction || !directions().contains(direction))
        return;
    // Set before load(), which captures m_direction for its request.
    m_direction = direction;
    setSelected(std::nullopt);
    auto reload = load();
    detach(std::move(reload));
}

// setSelected stores a row unchecked, so the range is tested here on each read: a stored 7 counts
// as no selection once the list has 3 records.
std::optional<int> ConnWebhookLogModel::selected() const
{
    if (m_selected && *m_selected >= 0 && *m_selected < m_events.size())
        return m_selected;
    return std::nullopt;
}

void ConnWebhookLogModel::setSelected(std::optional<int> row)
{
    // An unchanged row emits nothing, so a selection that is handed back and forth between table
    // and model comes to rest.
    if (row == m_selected)
        return;
    m_selected = row;
    Q_EMIT selectionChanged();
}

std::optional<ConnWebhookEvent> ConnWebhookLogModel::selectedEvent() const
{
    const std::optional<int> row = selected();
    return row ? std::optional(m_events.at(*row)) : std::nullopt;
}

QCoro::Task<> ConnWebhookLogModel::load(CancellationToken cancel)
{
    QPointer self(this);
    // Numbered before the request starts, so any load still under way becomes outdated at once.
    const quint64 generation = ++m_generation;
    auto loading = m_state->load(
        [self, direction = m_direction, generation](RunnerClient client, CancellationToken token) {
            return webhookLogFetch(std::move(client), std::move(token), self, direction, generation);
        },
        std::move(cancel));
    co_await std::move(loading);
    // The events never show under another direction's name.
    if (self && generation == m_generation && m_eventsDirection != m_direction
        && m_state->phase().kind == LoadState::Kind::Loaded) {
        m_direction = m_eventsDirection;
        Q_EMIT directionChanged();
    }
}

PaneResult ConnWebhookLogModel::apply(QList<ConnWebhookEvent> events, quint64 generation)
{
    if (generation != m_generation) // a newer load answers instead
        return PaneResult();
    // m_direction is still the filter this reply was requested with: setDirection, which changes
    // it, also starts a load, and then the generation would no longer match.
    m_eventsDirection = m_direction;
    setEvents(std::move(events));
    return PaneResult();
}

PaneResult ConnWebhookLogModel::apply(const JSONValue &reply, quint64 generation)
{
    // Tested before decoding, so an outdated reply that is also unreadable raises no error.
    if (generation != m_generation)
        return PaneResult();
    auto events = RunnerClient::decode<WebhookEvents>(reply);
    if (!events)
        return std::unexpected(PaneError(events.error()));
    return apply(std::move(events->items), generation);
}

QCoro::Task<> ConnWebhookLogModel::sendTest()
{
    QPointer self(this);
    // secret is a public field that can be edited during the wait. The copy makes sure that the
    // secret scrubbed from an error is the one that was sent.
    const QString typedSecret = secret;
    // While this result stands canSend() is false, which keeps a second test from starting.
    setResult(PaneTestResult::testing());
    // A reply of the wrong shape fails as unreadable, said in the result line.
    auto call = sysClient(m_app).get<WebhookTestReply>(
        sysRequest("POST", UrlPath(u"/developer/test-webhook"_s), testBody(url, typedSecret)));
    const auto reply = co_await std::move(call);
    if (!self)
        co_return;
    if (reply) {
        setResult(webhookTestResult(*reply));
    } else {
        // A runner that echoes the secret in its error must not carry it further.
        const RunnerError error = sysScrubbed(reply.error(), { typedSecret });
        sysReport(m_app, error);
        // Reporting runs code outside this class, so the model's existence is tested again before
        // it is used.
        if (!self)
            co_return;
        setResult(PaneTestResult::failed(PaneState::message(PaneError(error))));
    }
    auto reload = load();
    co_await std::move(reload);
}

QCoro::Task<> ConnWebhookLogModel::clear()
{
    QPointer self(this);
    auto ran = m_state->run(u"clear"_s, ShownText::ours(u"Webhook log cleared."_s),
        [](RunnerClient client, CancellationToken cancel) {
            return webhookLogDelete(std::move(client), cancel);
        });
    // On failure the records and the selection stay as they were.
    const bool ok = co_await std::move(ran);
    if (!self || !ok)
        co_return;
    ++m_generation; // a load sent before the clear must not bring the records back
    setEvents({});
}

void ConnWebhookLogModel::setEvents(QList<ConnWebhookEvent> events)
{
    beginResetModel();
    m_events = std::move(events);
    // Rebuilt inside the reset, one entry per record in the same order: data() looks up both lists
    // with the same row.
    m_endpoints.clear();
    for (const ConnWebhookEvent &event : m_events)
        m_endpoints.append(event.endpoint ? event.endpoint->row() : ShownText::ours(u"—"_s));
    endResetModel();
    // Comes after the reset, so slots on modelReset can still meet the old row number; selected()
    // checks it against the new list.
    setSelected(std::nullopt);
}

void ConnWebhookLogModel::setResult(std::optional<PaneTestResult> result)
{
    m_result = std::move(result);
    Q_EMIT resultChanged();
}

int ConnWebhookLogModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_events.size());
}

int ConnWebhookLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConnWebhookLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_events.size())
        return {};
    const ConnWebhookEvent &record = m_events.at(index.row());
    const auto column = Column(index.column());
    // A record without a direction counts as not inbound and gets the outbound arrow.
    const bool inbound = record.direction == u"inbound"_s;
    const std::optional<qint64> &status = record.responseStatus;
    if (role == ToneRole) {
        switch (column) {
        case Direction:
        case Latency:
            return int(Tone::Secondary);
        case Status:
            // 204 is green and 302 red. A missing status is red too, matching the "error" text
            // shown for it below.
            return int(status && *status >= 200 && *status <= 299 ? Tone::Green : Tone::Red);
        default:
            return int(Tone::Plain);
        }
    }
    if (role == SymbolRole && column == Direction)
        return inbound ? u"arrow.down.left"_s : u"arrow.up.right"_s;
    if (role == Qt::ToolTipRole && column == Direction)
        return record.direction.value_or(Outside()).toolTip();
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case When:
        return SysText::dateTime(record.createdAt);
    case Endpoint:
        return m_endpoints.at(index.row());
    case Status:
        return status ? QString::number(*status) : u"error"_s;
    case Latency:
        return Fmt::duration(record.latencyMs);
    // The direction column has no text, just its symbol and tooltip.
    default:
        return {};
    }
}

QVariant ConnWebhookLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Titles follow the order of Column. The blank one belongs to the direction column, and
    // value() gives an empty title for a section past the end.
    static const QStringList titles { u"When"_s, QString(), u"Endpoint"_s, u"Status"_s, u"Latency"_s };
    return titles.value(section);
}

} // namespace Pelorin

#include "moc_ConnWebhookLogModel.cpp"
