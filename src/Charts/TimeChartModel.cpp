/*
 * Keeps the inputs, the hidden set and the hovered bucket, and derives from them what the chart
 * shows. Replacing the inputs or changing the hidden set runs recompute() and then emits changed,
 * so listeners read fresh values; a hover change emits hoverChanged and recomputes nothing. The
 * derived lists point into the series held by the inputs, so they must be rebuilt whenever those
 * inputs are replaced. Pointer positions become buckets, and clicks become app ids, through the
 * ChartGeometry the caller passes in.
 */
#include "TimeChartModel.h"

#include "BucketLabel.h"
#include "PelorinKit/PLFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Pelorin {

namespace {

QStringList keysOf(const QList<ChartSeriesData> &series)
{
    QStringList keys;
    for (const auto &s : series)
        keys << s.key;
    return keys;
}

// Largest first; absent and NaN sort as minus infinity. Stable, so ties keep their order.
template<typename Row> void sortByValue(QList<Row> &rows)
{
    // NaN has to be mapped to something ordered: comparing it directly would give the sort an
    // inconsistent ordering.
    const auto rank = [](const Row &row) {
        return row.value && !std::isnan(*row.value) ? *row.value : -std::numeric_limits<double>::infinity();
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) { return rank(a) > rank(b); });
}

} // namespace

TimeChartModel::TimeChartModel(QObject *parent)
    : QObject(parent)
{
    recompute();
}

void TimeChartModel::setInputs(TimeChartInputs inputs)
{
    const QStringList newKeys = keysOf(inputs.series);
    // Compared before the move below, while the old series are still there. The lists are ordered,
    // so the same keys in another order count as a change.
    const bool keysChanged = newKeys != keysOf(m_inputs.series);
    const bool bucketsChanged = inputs.buckets.size() != m_inputs.buckets.size();
    m_inputs = std::move(inputs);
    if (keysChanged) {
        QSet<QString> kept;
        for (const auto &key : newKeys)
            if (m_hidden.contains(key))
                kept.insert(key);
        // With a and b hidden out of a, b, c, new inputs holding just a and b would hide
        // everything, so both are shown. The set drops duplicate keys, so the two sizes compare
        // like with like.
        m_hidden = (!newKeys.isEmpty() && kept.size() == QSet<QString>(newKeys.begin(), newKeys.end()).size())
            ? QSet<QString>()
            : kept;
    }
    // No hoverChanged follows this reset; a listener to changed has to read the hover again.
    if (keysChanged || bucketsChanged)
        m_hover.reset();
    recompute();
    Q_EMIT changed();
}

void TimeChartModel::toggle(const QString &key, bool solo)
{
    const auto &series = m_inputs.series;
    if (solo) {
        // True when key is the one visible series: it is not hidden and each other series is. A
        // second solo on the same key then shows everything again.
        const bool isolated = std::all_of(series.begin(), series.end(),
            [&](const ChartSeriesData &s) { return (s.key == key) != m_hidden.contains(s.key); });
        m_hidden.clear();
        if (!isolated && !series.isEmpty())
            for (const auto &s : series)
                if (s.key != key)
                    m_hidden.insert(s.key);
    } else {
        QSet<QString> next = m_hidden;
        if (!next.remove(key))
            next.insert(key);
        // Hiding the last visible series shows all instead: with three series and two hidden,
        // toggling the third brings the set to three and clears it.
        m_hidden = next.size() < series.size() ? next : QSet<QString>();
    }
    recompute();
    Q_EMIT changed();
}

void TimeChartModel::showAll()
{
    if (m_hidden.isEmpty())
        return;
    m_hidden.clear();
    recompute();
    Q_EMIT changed();
}

void TimeChartModel::setHover(std::optional<int> index)
{
    // Pointer moves inside one bucket end here, so they cause no repaint. The index is stored
    // without a range check; readers check it against the bucket count.
    if (index == m_hover)
        return;
    m_hover = index;
    Q_EMIT hoverChanged();
}

ChartSummaryMode TimeChartModel::summaryMode(const ChartSeriesData &series) const
{
    if (m_inputs.summary)
        return *m_inputs.summary;
    return kindOf(series) == ChartKind::StackedBar ? ChartSummaryMode::Sum : ChartSummaryMode::Avg;
}

QString TimeChartModel::format(double value) const
{
    return m_inputs.format ? m_inputs.format(value) : PLFormat::compact(value);
}

QList<int> TimeChartModel::ticksFor(int bucketCount)
{
    QList<int> ticks;
    if (bucketCount <= 0)
        return ticks;
    // The count divided by six, rounded up, which gives at most six ticks: 24 buckets step by 4
    // (0, 4, up to 20), and 7 buckets step by 2 (0, 2, 4, 6).
    const int step = std::max(1, (bucketCount + 5) / 6);
    for (int i = 0; i < bucketCount; i += step)
        ticks << i;
    return ticks;
}

QString TimeChartModel::tickLabel(int index) const
{
    const auto at = m_ticks.indexOf(index);
    return at >= 0 ? m_tickLabels.at(at) : computeTickLabel(index);
}

QString TimeChartModel::computeTickLabel(int index) const
{
    const auto &buckets = m_inputs.buckets;
    if (index < 0 || index >= buckets.size())
        return {};
    // From the start of the first bucket to the end of the last, hence the extra bucket: 24 hourly
    // buckets span 23 hours between starts, plus one, 86400 seconds.
    const double span = buckets.first().secsTo(buckets.last()) + double(m_inputs.bucketSeconds);
    std::optional<QDateTime> previous;
    // The nearest tick before this index, searched from the end. It reads m_ticks, so the ticks
    // must be set before any label is computed.
    for (auto it = m_ticks.crbegin(); it != m_ticks.crend(); ++it)
        if (*it < index) {
            previous = buckets.at(*it);
            break;
        }
    // The first tick has none before it and is given its own start as the previous one.
    if (!previous && !m_ticks.isEmpty() && m_ticks.first() == index)
        previous = buckets.at(index);
    return BucketLabel::tick(buckets.at(index), previous, m_inputs.bucketSeconds, span);
}

void TimeChartModel::recompute()
{
    const auto &series = m_inputs.series;
    const int n = bucketCount();

    m_visible.clear();
    for (const auto &s : series)
        if (!m_hidden.contains(s.key))
            m_visible << &s;

    // No visible series at all also counts as empty. A negative or NaN value does not equal zero,
    // so it makes the chart non-empty.
    m_isEmpty = m_inputs.empty.value_or(
        n == 0 || std::all_of(m_visible.begin(), m_visible.end(), [](const ChartSeriesData *s) {
            return std::all_of(
                s->values.begin(), s->values.end(), [](const auto &v) { return !v || *v == 0; });
        }));

    m_legend.clear();
    // Hidden series get a row too, so the legend can offer to show them again.
    for (const auto &s : series) {
        const bool average = summaryMode(s) == ChartSummaryMode::Avg;
        double sum = 0;
        int count = 0;
        for (const auto &v : s.values)
            if (v) {
                sum += *v;
                ++count;
            }
        std::optional<double> value;
        if (count > 0) {
            // Absent buckets are left out of the average: 2, absent, 4 averages 3, not 2. A series
            // with no values, or a result that is not finite, has no legend value and sorts last.
            const double result = average ? sum / count : sum;
            if (std::isfinite(result))
                value = result;
        }
        m_legend << LegendRow { &s, value };
    }
    sortByValue(m_legend);

    // The cached points hold views of the old keys and reflect the old hidden set; points() builds
    // them again when next asked.
    m_points.reset();

    m_ticks = ticksFor(n);
    m_tickLabels.clear();
    for (int tick : m_ticks)
        m_tickLabels << computeTickLabel(tick);
}

const QList<TimeChartModel::Point> &TimeChartModel::points() const
{
    if (m_points)
        return *m_points;
    const int n = bucketCount();
    QList<Point> &points = m_points.emplace();
    for (const auto *s : m_visible) {
        const bool bars = kindOf(*s) == ChartKind::StackedBar;
        int segment = 0;
        for (int k = 0; k < n; ++k) {
            const auto value = s->valueAt(k);
            if (!value) {
                // Each gap starts a new segment, so a line is not joined across it: 5, absent, 7
                // gives segments 0 and 1. A zero bar is skipped below without starting one.
                ++segment;
                continue;
            }
            if (bars && *value == 0)
                continue;
            points.append(Point { k, s->key, *value, segment, isolatedAt(*s, k) });
        }
    }
    return points;
}

std::optional<int> TimeChartModel::indexAtX(double x, const ChartGeometry &geometry) const
{
    const int n = bucketCount();
    if (n == 0)
        return std::nullopt;
    if (const auto category = geometry.categoryAt(x)) {
        bool ok = false;
        const int index = category->toInt(&ok);
        if (ok && index >= 0 && index < n)
            return index;
    }
    // Where no category answers, the nearest bucket is taken, so a position past either end
    // resolves to the end bucket. At equal distance the earlier one stays.
    std::optional<int> best;
    double bestDistance = 0;
    for (int i = 0; i < n; ++i) {
        const auto position = geometry.positionOf(QString::number(i));
        if (!position)
            continue;
        const double distance = std::abs(*position - x);
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

double TimeChartModel::calloutLeft(double x, double overlayWidth)
{
    // Past 60% of the width the callout goes left of the position, else right, with a gap of 12.
    // In a width of 800, x = 500 gives 268 and x = 100 gives 112. Both are clamped: in a width of
    // 300, x = 150 gives 80 rather than 162.
    if (x > 0.6 * overlayWidth)
        return std::max(x - calloutWidth - 12, 0.0);
    return std::min(x + 12, std::max(overlayWidth - calloutWidth, 0.0));
}

std::optional<double> TimeChartModel::calloutLeftFor(
    const QRectF &plot, double overlayWidth, const ChartGeometry &geometry) const
{
    if (!m_hover || *m_hover < 0 || *m_hover >= bucketCount())
        return std::nullopt;
    const auto position = geometry.positionOf(QString::number(*m_hover));
    if (!position)
        return std::nullopt;
    return calloutLeft(plot.left() + *position, overlayWidth);
}

QList<TimeChartModel::CalloutRow> TimeChartModel::calloutRows(int index) const
{
    QList<CalloutRow> rows;
    for (const auto *s : m_visible)
        rows << CalloutRow { s, s->valueAt(index) };
    sortByValue(rows);
    return rows;
}

bool TimeChartModel::drillOffered() const
{
    return m_inputs.onDrill && std::any_of(m_visible.begin(), m_visible.end(), [](const ChartSeriesData *s) {
        return s->appId.has_value();
    });
}

std::optional<QString> TimeChartModel::drillTarget(
    QPointF location, const QRectF &plot, const ChartGeometry &geometry) const
{
    if (!m_inputs.onDrill)
        return std::nullopt;
    const auto bucket = indexAtX(location.x() - plot.left(), geometry);
    if (!bucket)
        return std::nullopt;
    const auto y = geometry.valueAt(location.y() - plot.top());
    if (!y)
        return std::nullopt;
    // The bar under the pointer first, else the nearest line.
    const ChartSeriesData *hit = nullptr;
    double total = 0;
    for (const auto *s : m_visible) {
        if (kindOf(*s) != ChartKind::StackedBar)
            continue;
        // Bars are summed in drawing order, the order in which they stack, not by size. With bars
        // of 3, 5 and 2, a click at 6 passes the first top at 3 and hits the second, which reaches
        // 8; a click at 11 is above the stack and falls to the lines.
        const double top = total + s->valueAt(*bucket).value_or(0);
        if (top >= *y) {
            hit = s;
            break;
        }
        total = top;
    }
    if (!hit) {
        double bestDistance = 0;
        for (const auto *s : m_visible) {
            const auto value = s->valueAt(*bucket);
            if (kindOf(*s) != ChartKind::Line || !value)
                continue;
            const double distance = std::abs(*value - *y);
            if (!hit || distance < bestDistance) {
                hit = s;
                bestDistance = distance;
            }
        }
    }
    // A hit without an app id ends the search; no other series is tried in its place.
    if (!hit || !hit->appId)
        return std::nullopt;
    return hit->appId;
}

void TimeChartModel::drill(QPointF location, const QRectF &plot, const ChartGeometry &geometry) const
{
    // drillTarget() returns nothing when onDrill is empty, so the call below has a function to
    // run.
    if (const auto appId = drillTarget(location, plot, geometry))
        m_inputs.onDrill(*appId);
}

} // namespace Pelorin

#include "moc_TimeChartModel.cpp"
