/*
 * Fetches the runner's daily rows, keeps them as sent, and works out totals, rate, tiles and chart
 * columns from them on each call. A load goes through the pane state to the fetch, which decodes
 * the reply and hands the rows to apply; apply replaces the list and emits changed. Nothing
 * derived is cached, so a reader asks again after changed. A failed request or an unreadable reply
 * leaves the earlier rows in place.
 */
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
    auto call = client.get<QList<ConnErrorTrendsModel::Row>>(
        sysRequest("GET", UrlPath(u"/analytics/error-trends"_s), {}, cancel));
    auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    // The model may have been destroyed during the await. The reply is then dropped and an empty
    // result returned.
    if (model)
        co_return model->apply(std::move(*reply));
    co_return PaneResult();
}

// Adds without wrapping. Two numbers overflow only when their signs agree, so the sign of b tells
// which end was passed: the maximum plus 1 stays the maximum, the minimum plus -1 stays the
// minimum.
qint64 connErrSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!qAddOverflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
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
    // Nine digits at most keep toInt within range. The two-digit rule goes by the length of the
    // text: "69" becomes 2069 and "70" becomes 1970, while "0070" stays year 70.
    int year = match.capturedView(1).toInt();
    if (match.capturedLength(1) == 2)
        year += year < 70 ? 2000 : 1900;
    const QDate parsed(year, match.capturedView(2).toInt(), match.capturedView(3).toInt());
    // The pattern checks only the shape; QDate rejects days such as 2024-02-30.
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

ConnErrorTrendsModel::Totals ConnErrorTrendsModel::totals() const
{
    const auto sum = [this](std::optional<qint64> Row::*count) -> std::optional<qint64> {
        // Stays absent until a row gives the count: 3, absent, 5 sums to 8, and rows that all lack
        // it give no total.
        std::optional<qint64> total;
        for (const Row &row : m_rows)
            if (const std::optional<qint64> &value = row.*count)
                total = connErrSum(total.value_or(0), *value);
        if (m_rows.isEmpty())
            total = 0;
        return total;
    };
    return { sum(&Row::totalRuns), sum(&Row::errorCount) };
}

std::optional<double> ConnErrorTrendsModel::errorRate() const
{
    const Totals sums = totals();
    if (!sums.runs || !sums.failures || *sums.runs == 0)
        return std::nullopt;
    return double(*sums.failures) / double(*sums.runs);
}

QList<ConnErrorTrendsModel::Tile> ConnErrorTrendsModel::tiles() const
{
    const Totals sums = totals();
    const std::optional<double> rate = errorRate();
    const auto shown = [](std::optional<qint64> count) { return count ? QString::number(*count) : u"—"_s; };
    // Our labels over our counts.
    const auto tile = [](QString title, QString value) {
        return Tile { ShownText::ours(std::move(title)), ShownText::ours(std::move(value)) };
    };
    return { tile(u"Runs (30d)"_s, shown(sums.runs)), tile(u"Failures (30d)"_s, shown(sums.failures)),
        tile(u"Error rate"_s, rate ? Fmt::percent(*rate) : u"—"_s) };
}

ConnErrorTrendsModel::Days ConnErrorTrendsModel::days() const
{
    Days out;
    for (const Row &row : m_rows) {
        // A row is skipped before anything is appended, so index i means the same day in all three
        // lists. A missing count, or a rate that is missing or not finite, becomes a gap there.
        const std::optional<QDate> date = row.date ? day(JSONValue(row.date->wire())) : std::nullopt;
        if (!date)
            continue;
        out.starts.append(date->startOfDay());
        out.failures.append(row.errorCount ? std::optional(double(*row.errorCount)) : std::nullopt);
        out.rates.append(row.errorRate && std::isfinite(*row.errorRate) ? row.errorRate : std::nullopt);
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

PaneResult ConnErrorTrendsModel::apply(QList<Row> rows)
{
    // The rows must be in place before the signal, because listeners read them from their slots.
    m_rows = std::move(rows);
    Q_EMIT changed();
    return PaneResult();
}

PaneResult ConnErrorTrendsModel::apply(const JSONValue &reply)
{
    auto rows = RunnerClient::decode<QList<Row>>(reply);
    if (!rows)
        return std::unexpected(PaneError(rows.error()));
    return apply(std::move(*rows));
}

} // namespace Pelorin

#include "moc_ConnErrorTrendsModel.cpp"
