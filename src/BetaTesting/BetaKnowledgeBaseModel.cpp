/*
 * Runs a free-text search and holds its state: the typed text, the submitted text, the webapp
 * filter and the load state. search() checks the text and hands run() to m_search, which supplies
 * the cancellation token; run() then fills the browser model, and emptyState() words the outcome.
 * The browser model holds the findings and the selection, and its signals are passed on as
 * changed().
 */
#include "BetaTesting/BetaKnowledgeBaseModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaInsights.h"
#include "BetaTesting/BetaRequests.h"
#include "BetaTesting/BetaTestingModel.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QPointer>

namespace Pelorin {

BetaKnowledgeBaseModel::BetaKnowledgeBaseModel(BetaTestingModel &page, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_browser(new BetaFindingBrowserModel(page, this))
{
    connect(m_browser, &BetaFindingBrowserModel::findingsChanged, this, &BetaKnowledgeBaseModel::changed);
    connect(m_browser, &BetaFindingBrowserModel::selectionChanged, this, &BetaKnowledgeBaseModel::changed);
}

BetaKnowledgeBaseModel::~BetaKnowledgeBaseModel() = default;

QString BetaKnowledgeBaseModel::trimmed(const QString &text)
{
    return trimmedHorizontally(text);
}

void BetaKnowledgeBaseModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT changed();
}

void BetaKnowledgeBaseModel::setProjectId(const QString &id)
{
    if (id == m_projectId)
        return;
    m_projectId = id;
    Q_EMIT changed();
    // Submitted text exists only once a search has run, so before that a new choice of webapp is
    // merely remembered.
    if (!m_submitted.isEmpty())
        detach(search());
}

// The order of the tests matters: no search yet, then running, then failed, and only what remains
// counts as no results.
BetaKnowledgeBaseModel::EmptyState BetaKnowledgeBaseModel::emptyState() const
{
    if (m_submitted.isEmpty())
        return { ShownText::ours(QStringLiteral("Search past findings")), QStringLiteral("books.vertical"),
            ShownText::ours(
                QStringLiteral("Find out whether a bug was seen before, who fixed it and how.")) };
    const ShownText hint
        = ShownText::ours(QStringLiteral("Try a page path, an error message or a component name."));
    if (m_state.kind == LoadState::Kind::Loading)
        return { ShownText::ours(QStringLiteral("Searching…")), QStringLiteral("magnifyingglass"), hint };
    // A failed search found nothing out: it never reads as a search without results.
    if (m_state.isFailed())
        return { OutsideText::sentence(QStringLiteral("Couldn't search for “%1”"), m_submitted),
            QStringLiteral("exclamationmark.triangle"), m_state.message };
    // What was typed may be pasted from anywhere: it stays inside the quotes whatever its direction.
    return { OutsideText::sentence(QStringLiteral("No results for “%1”"), m_submitted),
        QStringLiteral("magnifyingglass"), hint };
}

QCoro::Task<> BetaKnowledgeBaseModel::search()
{
    const QString text = trimmed(m_query);
    if (text.isEmpty())
        co_return;
    // Named: see Gcc12Coroutines.h.
    const auto make
        = [this, text, id = m_projectId](CancellationToken cancel) { return run(text, id, cancel); };
    co_await m_search.run(make);
}

QCoro::Task<> BetaKnowledgeBaseModel::run(QString text, QString projectId, CancellationToken cancel)
{
    QPointer self(this);
    m_submitted = text;
    m_state = LoadState::loading();
    Q_EMIT changed();
    HttpRequest request = BetaRequests::make(
        "GET", { QStringLiteral("findings"), QStringLiteral("search") }, std::nullopt, cancel);
    request.query = { { QStringLiteral("q"), text } };
    // With text "login" and webapp "p1" the query is q=login and projectId=p1; an empty id,
    // meaning all webapps, leaves projectId out.
    if (!projectId.isEmpty())
        request.query.append({ QStringLiteral("projectId"), projectId });
    auto found = co_await BetaRequests::get<BetaFindingsReply>(m_page.app(), std::move(request));
    // The model may be gone or a newer search started during the wait. self is tested before any
    // member is touched.
    if (!self || cancel.isCancelled())
        co_return;
    if (!found) {
        m_browser->setFindings({});
        m_state = LoadState::failed(BetaRequests::failureText(found.error()));
    } else {
        m_browser->setFindings(std::move(found->items));
        // The list has just been moved into the browser model, so the first finding is read back
        // from there and not from the reply.
        setSelection(findings().isEmpty() ? std::nullopt : std::optional(findings().first().id.key()));
        m_state = LoadState::loaded();
    }
    // Sent last, when findings, selection and state agree; a changed() forwarded from the browser
    // earlier can still meet the loading state.
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_BetaKnowledgeBaseModel.cpp"
