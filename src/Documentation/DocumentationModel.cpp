/*
 * Keeps the query and its results here, but the selected topic in the user defaults. A new query
 * is searched at once, its results are stored and announced, and the selection moves if the
 * current topic fell out. Topics are passed as pointers into the lasting list of DocTopics::all(),
 * so results can be compared by address.
 */
#include "Documentation/DocumentationModel.h"

namespace Pelorin {

namespace {

// Strips spaces and tabs at both ends and keeps inner ones; a query of blanks alone becomes empty
// and so matches all topics.
QString trimmedQuery(const QString &query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(query[begin]))
        ++begin;
    while (end > begin && blank(query[end - 1]))
        --end;
    return query.mid(begin, end - begin);
}

} // namespace

DocumentationModel::DocumentationModel(
    UserDefaults &defaults, std::function<QUrl()> cloudBase, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_cloudBase(std::move(cloudBase))
    , m_results(search({}))
{
    // setTopicID emits nothing itself: the signal comes from the defaults, so a change of the
    // setting made elsewhere is announced too.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key == DocumentationSettings::docsTopic.name())
            Q_EMIT topicChanged();
    });
}

QString DocumentationModel::topicID() const
{
    return m_defaults.get(DocumentationSettings::docsTopic);
}

void DocumentationModel::setTopicID(const QString &id)
{
    if (!id.isEmpty())
        m_defaults.set(DocumentationSettings::docsTopic, id);
}

const DocTopic &DocumentationModel::currentTopic() const
{
    const DocTopic *topic = DocTopics::find(topicID());
    return topic ? *topic : DocTopics::all().front();
}

bool DocumentationModel::hasKnownTopic() const
{
    return DocTopics::find(topicID()) != nullptr;
}

void DocumentationModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    const auto results = search(query);
    const bool resultsDiffer = results != m_results;
    m_results = results;
    Q_EMIT queryChanged();
    if (resultsDiffer)
        Q_EMIT resultsChanged();
    // Comes after the signals, so listeners have the new list before the topic changes. With no
    // results the stored topic is left as it is.
    if (!m_results.isEmpty() && !m_results.contains(&currentTopic()))
        setTopicID(m_results.front()->id);
}

QString DocumentationModel::highlight() const
{
    return trimmedQuery(m_query);
}

QList<const DocTopic *> DocumentationModel::search(const QString &query)
{
    const QString needle = trimmedQuery(query);
    QList<const DocTopic *> found;
    for (const DocTopic &topic : DocTopics::all()) {
        if (needle.isEmpty() || topic.title.contains(needle, Qt::CaseInsensitive)
            || topic.markdown.contains(needle, Qt::CaseInsensitive))
            found.append(&topic);
    }
    return found;
}

std::optional<QUrl> DocumentationModel::webDocsURL() const
{
    QUrl url = m_cloudBase ? m_cloudBase() : QUrl();
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http"))
        return std::nullopt;
    // A base path of "/v/" becomes "/v/docs", and "/" becomes "/docs".
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/docs");
    return url;
}

} // namespace Pelorin

#include "moc_DocumentationModel.cpp"
