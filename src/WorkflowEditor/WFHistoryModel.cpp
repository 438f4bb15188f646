/*
 * Loads a workflow's versions from the runner, keeps the selection by id, and reverts by posting
 * to the runner, handing the resulting document to the restore callback and then loading the list
 * again. The work after each wait first tests a QPointer, since the model can be gone by then.
 * State is set before changed is emitted, so a listener can read it afresh from the getters.
 */
#include "WFHistoryModel.h"

#include "Runner/RunnerClient.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "WFPaneRunner.h"

namespace Pelorin {

namespace {

struct RevertReply
{
    std::optional<JSONValue> workflow;
    static constexpr FieldTable fields { field("workflow", &RevertReply::workflow) };
};

} // namespace

using namespace Qt::Literals::StringLiterals;

WFHistoryModel::WFHistoryModel(WFRunnerLink runner, QString workflowId, Restore onRestore, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_workflowId(std::move(workflowId))
    , m_onRestore(std::move(onRestore))
{ }

void WFHistoryModel::setSelection(std::optional<qint64> id)
{
    if (id == m_selection)
        return;
    m_selection = id;
    Q_EMIT changed();
}

std::optional<WFVersion> WFHistoryModel::selected() const
{
    if (!m_selection)
        return std::nullopt;
    // Looked up by id at each call, so a selection survives a reload that moves its row, and reads
    // as none once its version is no longer listed.
    for (const WFVersion &version : m_versions) {
        if (version.id == *m_selection)
            return version;
    }
    return std::nullopt;
}

ShownText WFHistoryModel::confirmTitle(const WFVersion &version)
{
    return OutsideText::sentence(u"Revert to version %1?"_s, version.version);
}

QCoro::Task<> WFHistoryModel::load()
{
    return m_load.start([this](CancellationToken cancel) { return loadTask(std::move(cancel)); });
}

QCoro::Task<> WFHistoryModel::loadTask(CancellationToken cancel)
{
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    const UrlPath path = UrlPath::segments({ u"workflows"_s, m_workflowId, u"history"_s });
    const QList<std::pair<QString, QString>> query { { u"limit"_s, u"100"_s } };
    const QByteArray method("GET");
    HttpRequest request = WFPaneRunner::request(method, path, std::nullopt, query, cancel);
    // Read as none, a history of another shape would say the workflow has no versions.
    auto history = co_await WFRunner::get<WFHistory>(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!history) {
        // A cancelled load leaves the state and the versions as they are, so it can't overwrite
        // what another load has set.
        if (WFRunner::isCancellation(history.error()))
            co_return;
        m_state = LoadState::failed(WFRunner::message(history.error()));
        Q_EMIT changed();
        co_return;
    }
    QList<WFVersion> versions = std::move(history->items);
    // Highest version first; versions with equal numbers keep the runner's order.
    std::stable_sort(versions.begin(), versions.end(),
        [](const WFVersion &a, const WFVersion &b) { return a.version > b.version; });
    m_versions = versions;
    m_state = LoadState::loaded();
    Q_EMIT changed();
}

QCoro::Task<> WFHistoryModel::revert(WFVersion version)
{
    // Set before the request starts, so listeners see the revert under way and the last error gone
    // at once. The coroutine is static and gets copies, as it may outlive the model.
    m_reverting = true;
    m_error.reset();
    Q_EMIT changed();
    return revertTask(QPointer(this), m_runner, m_workflowId, m_onRestore, std::move(version));
}

// Runs to its end when the tab goes away inside the restore; it touches the model only while it lives.
QCoro::Task<> WFHistoryModel::revertTask(QPointer<WFHistoryModel> self, WFRunnerLink runner,
    QString workflowId, Restore onRestore, WFVersion version)
{
    const UrlPath path
        = UrlPath::segments({ u"workflows"_s, workflowId, u"revert"_s, QString::number(version.version) });
    HttpRequest request = WFPaneRunner::request(QByteArray("POST"), path, JSONValue::emptyObject());
    // Any other answer to a revert done is no document of its own.
    auto reply = co_await WFRunner::get<IfObject<RevertReply>>(runner, std::move(request));
    if (!reply) {
        if (self) {
            self->m_error = WFRunner::message(reply.error());
            self->m_reverting = false;
            Q_EMIT self->changed();
        }
        co_return;
    }
    // The runner's restored document when it sends one, else the version's own.
    const std::optional<RevertReply> &answer = reply->record;
    // A missing or null workflow in the reply falls back: reverting to version 7 with such a reply
    // restores the document listed with version 7.
    const JSONValue restored
        = answer && answer->workflow && !answer->workflow->isNull() ? *answer->workflow : version.workflow;
    std::optional<ShownText> refused = onRestore ? onRestore(restored, version.version) : std::nullopt;
    if (!self)
        co_return;
    // A refusal doesn't end the task: the runner has already answered the revert, so the list is
    // still loaded again. The load leaves m_error alone, and the refusal stays shown.
    if (refused) {
        self->m_error = refused;
        Q_EMIT self->changed();
    }
    co_await self->load();
    if (!self)
        co_return;
    self->m_reverting = false;
    Q_EMIT self->changed();
}

} // namespace Pelorin

#include "moc_WFHistoryModel.cpp"
