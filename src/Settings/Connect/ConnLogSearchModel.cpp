/*
 * Builds the search and export queries from the public filter fields, fetches the lines and keeps
 * the newest result for the view. search() raises the generation, sends the query through
 * PaneState and ends in apply(), which drops a reply whose generation has been passed. m_lines,
 * m_rows and m_total change together there, so a failed or outdated search leaves the earlier
 * result standing. The export uses the date range alone and puts its failure on the same
 * PaneState.
 */
#include "Settings/Connect/ConnLogSearchModel.h"

#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"

#include "AppModel/AppModel.h"
#include "Settings/Connect/ConnHTTP.h"
#include "Settings/System/SysRunner.h"
#include "Shared/Clock.h"
#include "Shared/TextTrim.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QString connLogIso(const QDateTime &date)
{
    // The quoted Z is literal text, so the conversion to UTC has to come first: 14:30 at UTC+2
    // goes out as 12:30:00Z.
    return date.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

QCoro::Task<PaneResult> connLogFetch(RunnerClient client, CancellationToken cancel,
    QPointer<ConnLogSearchModel> model, QList<std::pair<QString, QString>> query, quint64 generation)
{
    HttpRequest request;
    request.method = "GET";
    request.path = UrlPath(u"/analytics/logs/search"_s);
    for (const auto &[name, value] : query)
        request.query.append({ name, value });
    request.timeout = std::chrono::seconds(30);
    request.cancel = cancel;
    auto fetch = client.get<ConnLogPage>(std::move(request));
    auto lines = co_await std::move(fetch);
    if (!lines)
        co_return std::unexpected(PaneError(lines.error()));
    if (model)
        co_return model->apply(*lines, generation);
    co_return PaneResult();
}

} // namespace

ConnLogSearchModel::Tone ConnLogSearchModel::tone(const QString &line)
{
    // Tested from most to least severe, so a line holding both "[ERROR" and "[WARN" is an Error.
    // Without a closing bracket the marker also matches longer tags such as "[WARNING]".
    if (line.contains(u"[ERROR"))
        return Tone::Error;
    if (line.contains(u"[WARN"))
        return Tone::Warn;
    return line.contains(u"[DEBUG") ? Tone::Debug : Tone::Plain;
}

const QStringList &ConnLogSearchModel::levels()
{
    static const QStringList values { u"all"_s, u"debug"_s, u"info"_s, u"warn"_s, u"error"_s };
    return values;
}

const QList<int> &ConnLogSearchModel::limits()
{
    static const QList<int> values { 100, 200, 500, 1000 };
    return values;
}

ConnLogSearchModel::ConnLogSearchModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{
    to = app.clock().now();
    from = to.addSecs(-86400);
}

QString ConnLogSearchModel::caption() const
{
    // 500 lines of 1200 give "Showing 500 of 1200 matches"; once the page holds them all, the
    // count stands alone.
    if (m_lines.size() < m_total)
        return u"Showing %1 of %2 matches"_s.arg(m_lines.size()).arg(m_total);
    return counted(m_total, u"match", u"matches");
}

QList<std::pair<QString, QString>> ConnLogSearchModel::rangeQuery() const
{
    if (!useRange)
        return {};
    return { { u"from"_s, connLogIso(from) }, { u"to"_s, connLogIso(to) } };
}

QList<std::pair<QString, QString>> ConnLogSearchModel::searchQuery() const
{
    QList<std::pair<QString, QString>> items = rangeQuery();
    items.append({ u"limit"_s, QString::number(limit) });
    if (level != u"all")
        items.append({ u"level"_s, level });
    // A keyword that trims to nothing is left out, and the search goes by the other filters.
    const QString keyword = trimmedHorizontally(query);
    if (!keyword.isEmpty())
        items.append({ u"q"_s, keyword });
    return items;
}

QCoro::Task<> ConnLogSearchModel::search(CancellationToken cancel)
{
    return searchTask(std::move(cancel));
}

QCoro::Task<> ConnLogSearchModel::searchTask(CancellationToken cancel)
{
    QPointer self(this);
    const quint64 generation = ++m_generation;
    // A count, not a flag: an older search may still be running when a newer one starts, and
    // searching() has to hold until both are done.
    ++m_searching;
    Q_EMIT changed();
    // The query is copied in here, so filters edited during the wait do not reach this request.
    auto operation = [self, query = searchQuery(), generation](RunnerClient client, CancellationToken token) {
        return connLogFetch(std::move(client), std::move(token), self, query, generation);
    };
    if (m_state->phase().kind == LoadState::Kind::Loaded) {
        auto ran = m_state->run(u"search"_s, std::nullopt, operation);
        co_await std::move(ran);
    } else {
        auto loaded = m_state->load(operation, std::move(cancel));
        co_await std::move(loaded);
    }
    // The model may be gone after the wait, and the lines below touch its members.
    if (!self)
        co_return;
    --m_searching;
    Q_EMIT changed();
}

PaneResult ConnLogSearchModel::apply(const JSONValue &reply, quint64 generation)
{
    // Checked before decoding too, so an outdated reply that can't be read raises no error.
    if (generation != m_generation) // a newer search answers instead
        return PaneResult();
    auto lines = RunnerClient::decode<ConnLogPage>(reply);
    if (!lines)
        return std::unexpected(PaneError(lines.error()));
    return apply(*lines, generation);
}

PaneResult ConnLogSearchModel::apply(const ConnLogPage &lines, quint64 generation)
{
    // With searches 4 and 5 under way m_generation is 5, so the reply to 4 is dropped whichever
    // comes first.
    if (generation != m_generation)
        return PaneResult();
    if (!lines.lines)
        return std::unexpected(PaneError(RunnerError::unreadable()));
    m_lines = *lines.lines;
    m_rows.clear();
    m_rows.reserve(m_lines.size());
    for (const Outside &line : std::as_const(m_lines))
        m_rows.append(line.row());
    // Without a total the page's own line count stands in, and caption() then reports nothing as
    // cut off.
    m_total = lines.total.value_or(m_lines.size());
    Q_EMIT changed();
    return PaneResult();
}

QCoro::Task<std::optional<QByteArray>> ConnLogSearchModel::fetchExport()
{
    QPointer self(this);
    QMap<QString, QString> query;
    for (const auto &[name, value] : rangeQuery())
        query.insert(name, value);
    auto call = ConnHTTP::raw(m_app, UrlPath(u"/analytics/logs/export"_s), query, std::chrono::seconds(120));
    auto bytes = co_await std::move(call);
    if (!self)
        co_return std::nullopt;
    if (!bytes) {
        sysReport(m_app, bytes.error());
        if (self)
            m_state->setError(PaneState::message(PaneError(bytes.error())));
        co_return std::nullopt;
    }
    co_return std::move(*bytes);
}

QString ConnLogSearchModel::exportName(const QDateTime &now)
{
    // The day is the UTC one: an export at 01:00 local time at UTC+2 carries the previous day's
    // date.
    return u"pelorin-logs-"_s + now.toUTC().date().toString(Qt::ISODate) + u".log"_s;
}

} // namespace Pelorin

#include "moc_ConnLogSearchModel.cpp"
