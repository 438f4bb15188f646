#pragma once
// The state of the documentation page: the selected topic (kept in the user defaults under
// "docsTopic"), the search text (fresh for every page) and the topics the search leaves.
//
// Main thread only. Signals fire only on real changes.
#include "Documentation/DocTopic.h"
#include "Shared/UserDefaults.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace Pelorin {

namespace DocumentationSettings {
inline const Setting<QString> docsTopic { "docsTopic", QStringLiteral("overview") };
}

class DocumentationModel : public QObject
{
    Q_OBJECT
public:
    // `cloudBase` gives the cloud's base address at the moment the web docs are asked for; the
    // owner passes e.g. the session's current base, so a changed setting is seen at once.
    DocumentationModel(UserDefaults &defaults, std::function<QUrl()> cloudBase, QObject *parent = nullptr);

    // The stored id, which may name no topic.
    QString topicID() const;
    // Choosing a row; an empty id (a cleared selection) is ignored.
    void setTopicID(const QString &id);
    // The topic shown: the stored one, or the first when it names none. Looked up in all topics,
    // so a topic stays shown while a search hides it from the list.
    const DocTopic &currentTopic() const;
    // Whether the stored id names a topic (a list row is selected only then).
    bool hasKnownTopic() const;

    QString query() const { return m_query; }
    // A new query that leaves results but not the current topic selects the first result.
    void setQuery(const QString &query);
    // The trimmed query the article highlights; empty for none.
    QString highlight() const;
    const QList<const DocTopic *> &results() const { return m_results; }

    // Topics whose title or text contains the trimmed query, case-insensitively, in list order; all
    // of them for an empty query.
    static QList<const DocTopic *> search(const QString &query);

    // The cloud's web docs (base + "/docs"); nothing unless the base is http or https.
    std::optional<QUrl> webDocsURL() const;

Q_SIGNALS:
    void topicChanged();
    void queryChanged();
    void resultsChanged();

private:
    UserDefaults &m_defaults;
    std::function<QUrl()> m_cloudBase;
    QString m_query;
    QList<const DocTopic *> m_results;
};

} // namespace Pelorin
