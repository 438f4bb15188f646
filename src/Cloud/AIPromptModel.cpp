/*
 * Builds the AI prompt and runs the fetch, copy and confirmation as one coroutine. copyWithDocs
 * raises m_loadingDocs and starts run, which hands the text out through copy and announces each
 * state through changed. The flag drops at once on failure, but only after the confirmation on
 * success, so presses until then are ignored.
 */
#include "Cloud/AIPromptModel.h"

#include "PelorinKit/DeveloperSnippets.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"

namespace Pelorin {

AIPromptModel::AIPromptModel(
    QUrl origin, QString appName, std::optional<QString> ingestKey, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_origin(std::move(origin))
    , m_appName(std::move(appName))
    , m_ingestKey(std::move(ingestKey))
    , m_clock(clock)
{ }

QString AIPromptModel::prompt() const
{
    return DeveloperSnippets::aiPrompt(m_origin, m_appName, m_ingestKey);
}

QUrl AIPromptModel::docsURL() const
{
    QUrl url = m_origin;
    QString path = url.path();
    // Path "/app/" becomes "/app/docs" and not "/app//docs"; an empty path becomes "/docs".
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/docs"));
    return url;
}

void AIPromptModel::copyWithDocs(QNetworkAccessManager *network)
{
    if (m_loadingDocs)
        return;
    m_loadingDocs = true;
    m_docsError.reset();
    Q_EMIT changed();
    detach(run(this, m_origin, m_appName, m_ingestKey, network, &m_clock));
}

// Static and given its own copies, because it can outlive the model: self is tested again after
// each wait before a member is touched. The clock is a plain pointer and must last as long as the
// coroutine.
QCoro::Task<> AIPromptModel::run(QPointer<AIPromptModel> self, QUrl origin, QString appName,
    std::optional<QString> key, QNetworkAccessManager *network, Clock *clock)
{
    auto text = co_await DeveloperSnippets::aiPromptWithDocs(origin, appName, key, network);
    if (!self)
        co_return;
    if (!text) {
        // A cancellation sets no error text, yet still ends the loading state below.
        if (!text.error().isCancellation())
            self->m_docsError
                = OutsideText::sentence(QStringLiteral("Nothing was copied: %1"), text.error().userMessage());
        self->m_loadingDocs = false;
        Q_EMIT self->changed();
        co_return;
    }
    Q_EMIT self->copy(*text);
    self->m_copiedDocs = true;
    Q_EMIT self->changed();
    co_await clock->sleep(copiedFor);
    if (!self)
        co_return;
    self->m_copiedDocs = false;
    self->m_loadingDocs = false;
    Q_EMIT self->changed();
}

} // namespace Pelorin

#include "moc_AIPromptModel.cpp"
