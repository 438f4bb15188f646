/*
 * Loads the rows for the chosen number of days and serves them as table cells. setDays or the pane
 * calls load, which takes a new generation number and runs connPerfFetch through PaneState; the
 * reply returns to apply, which replaces the rows inside a model reset. The generation ties a
 * reply to its request, so an answer overtaken by a newer load is dropped. m_days is the window
 * asked for and m_rowsDays the one the rows belong to; load brings them together again when a
 * request brings no rows.
 */
#include "Settings/Connect/ConnPerformanceModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/NamedColor.h"
#include "Shared/TaskRunner.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// A free coroutine with by-value parameters, so that client, token and numbers live in its own
// frame. The lambda in load merely calls it and may be gone before the reply arrives.
QCoro::Task<PaneResult> connPerfFetch(RunnerClient client, CancellationToken cancel,
    QPointer<ConnPerformanceModel> model, int days, quint64 generation)
{
    HttpRequest request;
    request.method = "GET";
    request.path = UrlPath(u"/analytics/performance"_s);
    request.query = { { u"days"_s, QString::number(days) } };
    request.timeout = std::chrono::seconds(30);
    request.cancel = cancel;
    auto fetch = client.get<QList<ConnPerfRow>>(std::move(request));
    auto rows = co_await std::move(fetch);
    if (!rows)
        co_return std::unexpected(PaneError(rows.error()));
    // The model may have been destroyed during the request. The reply is then dropped and counts
    // as a success with nothing to apply.
    if (model)
        co_return model->apply(std::move(*rows), generation);
    co_return PaneResult();
}

} // namespace

ShownText ConnPerfRow::title() const
{
    if (name)
        return name->row();
    // An id for which isMade() holds shows as a dash instead of its key.
    return id.isMade() ? ShownText::ours(u"\u2014"_s) : Outside(id.key()).row();
}

ConnPerformanceModel::Tint ConnPerformanceModel::tint(double success)
{
    // Both limits belong to the better colour: 95 is green, 94.9 and 80 are orange, 79.9 is red.
    if (success >= 95)
        return Tint::Green;
    return success >= 80 ? Tint::Orange : Tint::Red;
}

ConnPerformanceModel::ConnPerformanceModel(AppModel &app, QObject *parent)
    : QAbstractTableModel(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

void ConnPerformanceModel::setDays(int days)
{
    if (days == m_days)
        return;
    m_days = days;
    // Cancels just the load started by an earlier setDays. A load started elsewhere with its own
    // token keeps running, and the generation check in apply discards its rows.
    m_windowLoad.cancel();
    // The next load needs a fresh source, as the old one's token has been cancelled.
    m_windowLoad = CancellationSource();
    detach(load(m_windowLoad.token()));
}

QCoro::Task<> ConnPerformanceModel::load(CancellationToken cancel)
{
    QPointer self(this);
    // Taken before anything is awaited. setDays calls load right after changing m_days, so the
    // newest generation always stands for the current m_days.
    const quint64 generation = ++m_generation;
    auto loading = m_state->load(
        [self, days = m_days, generation](RunnerClient client, CancellationToken token) {
            return connPerfFetch(std::move(client), std::move(token), self, days, generation);
        },
        std::move(cancel));
    co_await std::move(loading);
    // The rows never show under another window's name.
    if (self && generation == m_generation && m_rowsDays != m_days
        && m_state->phase().kind == LoadState::Kind::Loaded) {
        // With 30-day rows on show, a failed setDays(90) arrives here with m_rowsDays 30 and
        // m_days 90, and goes back to 30. A load overtaken by a newer one must not do this, hence
        // the generation test. While the phase is not Loaded, the choice stays as made.
        m_days = m_rowsDays;
        Q_EMIT daysChanged();
    }
}

PaneResult ConnPerformanceModel::apply(const JSONValue &reply, quint64 generation)
{
    // Checked before decoding, so an outdated reply that is also unreadable raises no error.
    if (generation != m_generation)
        return PaneResult();
    auto rows = RunnerClient::decode<QList<ConnPerfRow>>(reply);
    if (!rows)
        return std::unexpected(PaneError(rows.error()));
    return apply(std::move(*rows), generation);
}

PaneResult ConnPerformanceModel::apply(QList<ConnPerfRow> rows, quint64 generation)
{
    if (generation != m_generation) // an older window's answer
        return PaneResult();
    beginResetModel();
    m_rows = std::move(rows);
    // Titles are built once per reset and share the row index with m_rows, so the two lists must
    // change together.
    m_titles.clear();
    for (const ConnPerfRow &row : m_rows)
        m_titles.append(row.title());
    // Correct because the generation matched: m_days is still the window this reply was requested
    // for. It is set before endResetModel, so listeners to modelReset see rows and window in step.
    m_rowsDays = m_days;
    endResetModel();
    return PaneResult();
}

int ConnPerformanceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ConnPerformanceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConnPerformanceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ConnPerfRow &row = m_rows.at(index.row());
    const auto column = Column(index.column());
    // A figure left out sorts before every one given.
    const auto sortKey = [](const auto &value) { return value ? double(*value) : -1.0; };
    const auto shown
        = [](const std::optional<double> &value) { return value ? Fmt::duration(*value) : u"\u2014"_s; };
    if (role == sortRole) {
        switch (column) {
        case Workflow:
            // Sorts by the name as received, and by the displayed title if there is none.
            return row.name ? row.name->wire() : m_titles.at(index.row()).text();
        case Runs:
            return sortKey(row.runs);
        case Success:
            return sortKey(row.success);
        case P50:
            return sortKey(row.p50);
        case P90:
            return sortKey(row.p90);
        case P99:
            return sortKey(row.p99);
        case Range:
            return sortKey(row.max); // the minimum plays no part
        case ColumnCount:
            break;
        }
        return {};
    }
    if (role == Qt::DisplayRole) {
        switch (column) {
        case Workflow:
            return m_titles.at(index.row());
        case Runs:
            return row.runs ? QString::number(*row.runs) : u"\u2014"_s;
        case Success:
            // The runner sends percent while Fmt::percent is given a fraction: 97.5 is passed as
            // 0.975.
            return row.success ? Fmt::percent(*row.success / 100) : u"\u2014"_s;
        case P50:
            return shown(row.p50);
        case P90:
            return shown(row.p90);
        case P99:
            return shown(row.p99);
        case Range:
            // Each end falls back to a dash on its own, so a row with just a minimum still shows
            // it.
            return QString(shown(row.min) + u" \u2013 "_s + shown(row.max));
        case ColumnCount:
            break;
        }
    }
    if (role == Qt::TextAlignmentRole && column != Workflow)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ConnPerformanceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must match the Column enum, since the section number is the index. value() gives
    // an empty string for a section out of range.
    static const QStringList titles { u"Workflow"_s, u"Runs"_s, u"Success"_s, u"p50"_s, u"p90"_s, u"p99"_s,
        u"Range"_s };
    return titles.value(section);
}

} // namespace Pelorin

#include "moc_ConnPerformanceModel.cpp"
