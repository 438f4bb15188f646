/*
 * Loads the page's figures in three steps: one gate request that shows whether the runner answers,
 * the table's requests together, then the ROI request. Results are published as one value, in
 * which a figure that could not be read again stays and is marked stale while it still belongs to
 * the same window and account. Tab and hourly rate live in the stored settings: the setters only
 * write them, and the model reacts when the change is reported back. The model may be destroyed
 * while a coroutine waits, so each one holds a QPointer and checks it before touching members
 * again.
 */
#include "Analytics/RunnerAnalyticsModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Shared/AllOf.h"
#include "Shared/OutsideText.h"

#include <QPointer>

namespace Pelorin {

RunnerAnalyticsModel::RunnerAnalyticsModel(AppModel &app, QObject *parent)
    : AnalyticsWindowModel(app, parent)
    , m_tab(AnalyticsTabs::parse(app.defaults().get(analyticsTabSetting)))
{ }

RunnerAnalyticsModel::~RunnerAnalyticsModel() = default;

void RunnerAnalyticsModel::setTab(AnalyticsTab tab)
{
    // m_tab is left alone here; settingChanged() updates it and emits the signal, so a change made
    // elsewhere takes the same path.
    m_app.defaults().set(analyticsTabSetting, AnalyticsTabs::rawValue(tab));
}

double RunnerAnalyticsModel::hourlyRate() const
{
    return m_app.defaults().get(analyticsHourlyRateSetting);
}

void RunnerAnalyticsModel::setHourlyRate(double rate)
{
    m_app.defaults().set(analyticsHourlyRateSetting, rate);
}

void RunnerAnalyticsModel::settingChanged(const QString &key)
{
    if (key == analyticsHourlyRateSetting.name()) {
        // Wherever the rate changed, the ROI figures follow it.
        Q_EMIT hourlyRateChanged();
        refreshROI();
    } else if (key == analyticsTabSetting.name()) {
        const AnalyticsTab tab = AnalyticsTabs::parse(m_app.defaults().get(analyticsTabSetting));
        // The stored value may change without changing the parsed tab, and tabChanged() must not
        // fire then.
        if (tab == m_tab)
            return;
        m_tab = tab;
        Q_EMIT tabChanged();
    }
}

void RunnerAnalyticsModel::openWorkflow(const QString &id, const Outside &name)
{
    m_path.push(QVariant::fromValue(WorkflowAnalyticsRoute { id, name, std::nullopt }));
}

void RunnerAnalyticsModel::openRun(const QString &id, const Outside &name, const QString &runId)
{
    m_path.push(QVariant::fromValue(WorkflowAnalyticsRoute { id, name, runId }));
}

bool RunnerAnalyticsModel::reloadsFor(const QString &eventType)
{
    // Any type beginning with "run_" reloads, except the start of a run.
    return eventType.startsWith(u"run_") && eventType != u"run_started";
}

QCoro::Task<> RunnerAnalyticsModel::load()
{
    // The window is fixed when the load begins, so that runLoad() can tell afterwards whether the
    // user has moved to another one.
    const AnalyticsPeriod period = this->period();
    return m_load.start([this, period](CancellationToken cancel) { return runLoad(period, cancel); });
}

QCoro::Task<> RunnerAnalyticsModel::runLoad(AnalyticsPeriod period, CancellationToken cancel)
{
    QPointer self(this);
    // A count and not a flag, since a cancelled load may still be finishing when the next has
    // begun. Every exit below that finds the model alive must take its one off again.
    setRunningLoads(m_runningLoads + 1);
    // Taken before the first wait, so the figures are labelled with the account and window they
    // were requested for, even if either changes meanwhile.
    const KeptFor owner = m_app.auth().keptFor(AnalyticsPeriods::rawValue(period));
    // One time for gate and table, so that their windows end at the same moment.
    const QDateTime now = m_app.clock().now();
    HttpRequest gate = AnalyticsRequests::get(
        UrlPath(QStringLiteral("/stats")), AnalyticsRequests::window(period, now), cancel);
    const RunnerClient client = m_app.auth().client(m_app.supervisor().endpoint());
    // The gate's figures are read again with the table's; it says only whether the runner answers.
    // Its failure goes to the account while the account lives, the page or not.
    auto gating = WFRunner::act(link(), std::move(gate)); // named: see Gcc12Coroutines.h
    const auto gateReply = co_await std::move(gating);
    // Nothing of the model may be used before this check, not even the counter, which is gone with
    // it.
    if (!self)
        co_return;
    if (!gateReply) {
        // A cancelled load leaves figures and message as they are and only gives back its count.
        if (!cancel.isCancelled() && !WFRunner::isCancellation(gateReply.error())) {
            // The figures shown stay beside the message, all of them stale, while they are this
            // window's and this account's.
            AnalyticsData kept = keptFor(owner);
            kept.stale = AnalyticsRequests::shownFigures(kept);
            kept.unread.clear(); // the error says it of every figure
            // Must follow keptFor(), which compares the old owner. Set earlier, it would pass
            // another window's figures off as this one's.
            m_dataFor = owner;
            setData(std::move(kept));
            setError(gateReply.error().errorDescription());
        }
        setRunningLoads(m_runningLoads - 1);
        co_return;
    }

    std::vector<CallMaker<AnalyticsData, RunnerError>> calls;
    const QList<AnalyticsRequest> table = AnalyticsRequests::table(period, now);
    // Each call carries the client, its position and its request by value, so none refers to the
    // model, which may go while they run.
    for (std::size_t i = 0; i < std::size_t(table.size()); ++i)
        calls.push_back([client, i, entry = table[qsizetype(i)]](CancellationToken token) {
            return AnalyticsRequests::fetch(
                client, i, AnalyticsRequests::get(UrlPath(entry.path), entry.query, token));
        });
    const std::vector<AnalyticsRequests::Figure> outcomes = co_await allOf(std::move(calls), cancel);
    if (!self)
        co_return;
    // Figures for a window no longer selected are dropped, even if the cancellation did not
    // arrive.
    if (cancel.isCancelled() || period != this->period()) {
        setRunningLoads(m_runningLoads - 1);
        co_return;
    }
    // A failed request keeps its figure of this window and account, which is then stale.
    const AnalyticsData kept = keptFor(owner);
    m_dataFor = owner;
    setData(AnalyticsRequests::assemble(outcomes, kept));
    // Past the gate the message goes, even if single requests failed; their figures are marked in
    // the data instead.
    setError(std::nullopt);
    // Awaited inside the load, so the page counts as loading until the ROI figures are settled
    // too.
    co_await loadROI();
    if (!self)
        co_return;
    setRunningLoads(m_runningLoads - 1);
}

QCoro::Task<> RunnerAnalyticsModel::loadROI()
{
    return m_roi.start([this](CancellationToken cancel) { return runROI(cancel); });
}

QCoro::Task<> RunnerAnalyticsModel::runROI(CancellationToken cancel)
{
    QPointer self(this);
    const QList<HttpQueryItem> query = AnalyticsRequests::roiQuery(hourlyRate());
    // The first query value is the key here, as the period is for the other figures: a reply for
    // one rate is not taken for another's.
    const KeptFor owner = m_app.auth().keptFor(query.first().value);
    HttpRequest request = AnalyticsRequests::get(UrlPath(QStringLiteral("/insights/roi")), query, cancel);
    auto getting = WFRunner::get<AnalyticsRequests::AnalyticsROIReply>(
        link(), std::move(request)); // named: see Gcc12Coroutines.h
    const auto reply = co_await std::move(getting);
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply && WFRunner::isCancellation(reply.error()))
        co_return;
    // A failed reload keeps the last figures, stale, unless another rate or account had them.
    const QString roi = AnalyticsRequests::figureNames().last();
    // Copied after the wait, so figures a load has published meanwhile are not overwritten with
    // older ones. The ROI name leaves both lists first and is put back into one at most.
    AnalyticsData data = m_data;
    data.stale.removeAll(roi);
    data.unread.removeAll(roi);
    // A reply of the wrong shape holds no figures: it fails like a failed request.
    if (reply) {
        data.roi = reply->record;
    } else if (m_roiFor == owner && data.roi) {
        // Same rate and account: the old figures are still right in kind, only not fresh.
        data.stale.append(roi);
    } else {
        // Figures for a rate of 50 must not stand beside a rate of 60, so after a failure they are
        // removed and marked unread.
        data.roi.reset();
        data.unread.append(roi);
    }
    m_roiFor = owner;
    setData(std::move(data));
}

AnalyticsData RunnerAnalyticsModel::keptFor(const KeptFor &owner) const
{
    AnalyticsData kept = m_dataFor == owner ? m_data : AnalyticsData();
    // The ROI figures, stale or not, follow the rate and the account, not the window.
    const QString roi = AnalyticsRequests::figureNames().last();
    // Only the account is compared, not the rate: a change of window must not blank the ROI
    // figures, which runROI() judges by rate itself.
    const bool roiKept = m_roiFor.account == owner.account && m_data.roi;
    kept.roi = roiKept ? m_data.roi : std::nullopt;
    // The general figures may come from an empty value, so the ROI marks are cleared and then
    // carried over from m_data, but only for the same account.
    kept.stale.removeAll(roi);
    kept.unread.removeAll(roi);
    if (roiKept && m_data.stale.contains(roi))
        kept.stale.append(roi);
    if (m_roiFor.account == owner.account && m_data.unread.contains(roi))
        kept.unread.append(roi);
    return kept;
}

QCoro::Task<> RunnerAnalyticsModel::exportRuns(bool csv)
{
    QPointer self(this);
    const AnalyticsPeriod period = this->period();
    QMap<QString, QString> query;
    for (const HttpQueryItem &item : AnalyticsRequests::exportQuery(csv, period, m_app.clock().now()))
        query.insert(item.name, item.value);
    // The token is m_lifetime's and not a load's, so a reload does not cancel an export under way.
    const auto text = co_await WFRunner::text(
        link(), UrlPath(QStringLiteral("/stats/export")), std::move(query), m_lifetime.token());
    if (!self)
        co_return;
    if (!text) {
        if (!WFRunner::isCancellation(text.error()))
            setError(OutsideText::sentence(tr("Export failed: %1"), text.error().errorDescription()));
        co_return;
    }
    if (!m_saveExport)
        co_return;
    // The saver is outside code that may bring about the model's end, hence the check after it.
    const auto saved = m_saveExport(text->toUtf8(), AnalyticsRequests::exportName(csv, period), csv);
    if (!self)
        co_return;
    if (!saved)
        setError(OutsideText::sentence(tr("Export failed: %1"), saved.error()));
}

QCoro::Task<> RunnerAnalyticsModel::followEvents(EventStream::Subscription events, CancellationToken cancel)
{
    QPointer self(this);
    std::optional<qint64> lastReload;
    while (std::optional<RunnerEvent> event = co_await events.next(cancel)) {
        if (!self)
            co_return;
        if (!reloadsFor(event->type().wire()))
            continue;
        const qint64 now = m_app.clock().monotonicMs();
        // Events within the gap after a reload began are dropped, not queued; the first one always
        // passes. A monotonic clock keeps changes of the system time out of the measure.
        if (lastReload && now - *lastReload <= eventReloadGapMs)
            continue;
        lastReload = now;
        // The next event is taken only when this load is done, so the loop has one reload running
        // at a time.
        co_await load();
        if (!self)
            co_return;
    }
}

void RunnerAnalyticsModel::setData(AnalyticsData data)
{
    if (data == m_data)
        return;
    // Stored before the signal, because listeners read the data back from the model.
    m_data = std::move(data);
    Q_EMIT dataChanged();
}

void RunnerAnalyticsModel::setError(std::optional<ShownText> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void RunnerAnalyticsModel::setRunningLoads(int count)
{
    const bool was = loading();
    m_runningLoads = count;
    // Overlapping loads take the count from 1 to 2 and back without a signal; only a changed
    // answer of loading() is reported.
    if (was != loading())
        Q_EMIT loadingChanged();
}

} // namespace Pelorin

#include "moc_RunnerAnalyticsModel.cpp"
