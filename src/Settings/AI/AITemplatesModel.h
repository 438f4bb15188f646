#pragma once
// A settings tab's prompt templates, from one runner collection (`basePath`): the list as the last
// load returned it, the search over names and prompts, and create, update, duplicate and delete,
// each followed by a reload. The newest reload wins. Main thread.
#include "Panes/PaneState.h"
#include "Settings/AI/AIPromptTemplate.h"
#include "Shared/TaskRunner.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class AITemplatesModel : public QObject
{
    Q_OBJECT
public:
    AITemplatesModel(AppModel &app, QString basePath, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QString &basePath() const { return m_basePath; }
    const QList<AIPromptTemplate> &templates() const { return m_templates; }
    QString search() const { return m_search; }
    void setSearch(const QString &text);
    // The templates whose name or prompt holds the search text, in the runner's order.
    QList<AIPromptTemplate> visible() const;
    // The line above the rows, or nothing.
    std::optional<QString> emptyText() const;

    // Locale-aware, case-insensitive; accents count.
    static bool containsText(const QString &text, const QString &search);
    static JSONValue body(const AIPromptTemplate &draft);

    QCoro::Task<> load(CancellationToken cancel = {});
    // The reply, a list of templates, or unreadable (nothing changes).
    PaneResult apply(const JSONValue &reply);
    // The editor's save: nothing on success (after the reload), else the failure's text.
    QCoro::Task<std::optional<ShownText>> save(AIPromptTemplate draft, bool isNew);
    void duplicate(const AIPromptTemplate &item);
    void remove(const AIPromptTemplate &item);

Q_SIGNALS:
    void changed();

private:
    UrlPath path(const QStringList &tail = {}) const;
    QCoro::Task<> actionTask(
        QString id, ShownText notice, QByteArray method, UrlPath path, std::optional<JSONValue> body);
    QCoro::Task<> reload();
    PaneResult show(const QList<AIPromptTemplate> &templates);

    PaneState *m_state;
    QString m_basePath;
    QList<AIPromptTemplate> m_templates;
    QString m_search;
    TaskRunner m_reload;
};

} // namespace Pelorin
