#include "Settings/Connect/ConnErrorTrendsModel.h"

#include "PelorinKit/Fmt.h"
#include "Settings/System/SysRunner.h"

#include <QPointer>
#include <QRegularExpression>
#include <QtNumeric>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QCoro::Task<PaneResult> connErrFetch(
    RunnerClient client, CancellationToken cancel, QPointer<ConnErrorTrendsModel> model)
{
    auto call
        = sysSend(std::move(client), sysRequest("GET", UrlPath(u"/analytics/error-trends"_s), {}, cancel));
    const SysReply reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    if (model)
        co_return model->apply(*reply);
    co_return PaneResult();
}

qint64 connErrSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!qAddOverflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 connErrCount(const JSONValue &row, const char *key)
{
    return row[key].intValue().value_or(0);
}

} // namespace

ConnErrorTrendsModel::ConnErrorTrendsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{ }

std::optional<QDate> ConnErrorTrendsModel::day(const JSONValue &date)
{
    static const QRegularExpression form(u"^([0-9]{1,9})-([0-9]{1,2})-([0-9]{1,2})$"_s);
    const std::optional<QString> text = date.string();
    if (!text)
        return std::nullopt;
    const QRegularExpressionMatch match = form.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    int year = match.capturedView(1).toInt();
    if (match.capturedLength(1) == 2)
        year += year < 70 ? 2000 : 1900;
    const QDate parsed(year, match.capturedView(2).toInt(), match.capturedView(3).toInt());
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

ConnErrorTrendsModel::Totals ConnErrorTrendsModel::totals() const
{
    Totals totals;
    for (const JSONValue &row : m_rows) {
        totals.runs = connErrSum(totals.runs, connErrCount(row, "totalRuns"));
        totals.failures = connErrSum(totals.failures, connErrCount(row, "errorCount"));
    }
    return totals;
}

std::optional<double> ConnErrorTrendsModel::errorRate() const
{
    const Totals sums = totals();
    if (sums.runs == 0)
        return std::nullopt;
    return double(sums.failures) / double(sums.runs);
}

QList<ConnErrorTrendsModel::Tile> ConnErrorTrendsModel::tiles() const
{
    const Totals sums = totals();
    const std::optional<double> rate = errorRate();
    return { { u"Runs (30d)"_s, QString::number(sums.runs) },
        { u"Failures (30d)"_s, QString::number(sums.failures) },
        { u"Error rate"_s, rate ? Fmt::percent(*rate) : u"—"_s } };
}

ConnErrorTrendsModel::Days ConnErrorTrendsModel::days() const
{
    Days out;
    for (const JSONValue &row : m_rows) {
        const std::optional<QDate> date = day(row["date"]);
        if (!date)
            continue;
        const double rate = row["errorRate"].doubleValue().value_or(0);
        out.starts.append(date->startOfDay());
        out.failures.append(double(connErrCount(row, "errorCount")));
        out.rates.append(std::isfinite(rate) ? rate : 0);
    }
    return out;
}

QCoro::Task<> ConnErrorTrendsModel::load(CancellationToken cancel)
{
    return m_state->load(
        [self = QPointer(this)](RunnerClient client, CancellationToken token) {
            return connErrFetch(std::move(client), std::move(token), self);
        },
        std::move(cancel));
}

PaneResult ConnErrorTrendsModel::apply(const JSONValue &reply)
{
    const auto rows = RunnerClient::listIn(reply, nullptr);
    if (!rows)
        return std::unexpected(PaneError(rows.error()));
    m_rows = rows->elements();
    Q_EMIT changed();
    return PaneResult();
}

} // namespace Pelorin

#include "moc_ConnErrorTrendsModel.cpp"
