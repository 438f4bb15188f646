#pragma once
// The Knowledge Base pane's state: a free-text search over the findings of every past run, in all
// webapps or in one. Nothing is asked before the first search; after it, choosing another webapp
// searches again with the field's current text.
//
// Rules:
// - A search text is trimmed of spaces and tabs (not line breaks); a blank one starts nothing.
// - The newest search wins; a cancelled one changes nothing. A search keeps the earlier results on
//   screen until its reply; a failed one (a reply without its list of findings among them) empties
//   them, keeps the selection and says that the search failed, never that it found nothing.
// - After a search the first finding of the reply is selected, whatever the table's sort.
//
// Main thread only. changed() fires after every change.
#include "BetaTesting/BetaFindingBrowserModel.h"
#include "Shared/LoadState.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"

#include <QObject>

namespace Pelorin {

class BetaTestingModel;

class BetaKnowledgeBaseModel : public QObject
{
    Q_OBJECT
public:
    struct EmptyState
    {
        ShownText title;
        QString symbol;
        ShownText description;
        friend bool operator==(const EmptyState &, const EmptyState &) = default;
    };

    explicit BetaKnowledgeBaseModel(BetaTestingModel &page, QObject *parent = nullptr);
    ~BetaKnowledgeBaseModel() override;

    // Spaces and tabs off both ends.
    static QString trimmed(const QString &text);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    bool canSearch() const { return !trimmed(m_query).isEmpty(); }
    const QString &submitted() const { return m_submitted; }
    const QString &projectId() const { return m_projectId; }
    // Searches again when a search was started before.
    void setProjectId(const QString &id);
    BetaFindingBrowserModel &browser() const { return *m_browser; }
    const QList<BetaFinding> &findings() const { return m_browser->findings(); }
    const std::optional<QString> &selection() const { return m_browser->selection(); }
    void setSelection(std::optional<QString> id) { m_browser->setSelection(std::move(id)); }
    const LoadState &loadState() const { return m_state; }
    EmptyState emptyState() const;

    // Starts a search of the field's text; awaited to its end (nothing for a blank text).
    QCoro::Task<> search();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run(QString text, QString projectId, CancellationToken cancel);

    BetaTestingModel &m_page;
    BetaFindingBrowserModel *m_browser;
    QString m_query;
    QString m_submitted;
    QString m_projectId;
    LoadState m_state;
    NewestLoad m_search;
};

} // namespace Pelorin
