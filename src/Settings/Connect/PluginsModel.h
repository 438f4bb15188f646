#pragma once
// The Plugins pane's state: the plugins and skills of the runner's last load and the texts of
// their rows, the folders the runner loads them from, and the export of a skill's workflow. The
// runner owns both lists; nothing is kept across loads. Main thread.
#include "Panes/PaneState.h"
#include "Shared/NamedColor.h"

#include <QObject>

namespace Pelorin {

class AppModel;

// The plugin whose configuration sheet is open.
struct ConnPluginRef
{
    QString id;
    QString name;
    friend bool operator==(const ConnPluginRef &, const ConnPluginRef &) = default;
};

class PluginsModel : public QObject
{
    Q_OBJECT
public:
    struct PluginRow
    {
        QString title;
        QString version; // "v1.2", or "" when none
        QString status; // title-cased
        QString symbol;
        NamedColor tint = NamedColor::Red;
        QString detail;
        std::optional<ConnPluginRef> ref; // none without an id: nothing to configure
    };
    struct SkillRow
    {
        QString title;
        QString subtitle;
        std::optional<QString> id; // set only when the workflow can be saved
        QString exportName;
    };

    explicit PluginsModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    PaneState &state() const { return *m_state; }
    const QList<JSONValue> &plugins() const { return m_plugins; }
    const QList<JSONValue> &skills() const { return m_skills; }
    // Whether each list was read: a list never read is no "No plugins installed" or "No skills found".
    bool pluginsRead() const { return m_pluginsRead; }
    bool skillsRead() const { return m_skillsRead; }

    static PluginRow pluginRow(const JSONValue &plugin);
    static SkillRow skillRow(const JSONValue &skill);
    // Each white-space separated word with its first letter in upper case, the rest lower.
    static QString titleCase(const QString &text);
    // "plugins" or "skills" in the runner's home folder.
    static QString folder(const QString &name);
    // The save panel's suggestion: the name as one bare file name, then ".workflow.yaml".
    static QString workflowFileName(const QString &name);
    static QString exportBusyId(const QString &id) { return QStringLiteral("skill-") + id; }

    QCoro::Task<> load(CancellationToken cancel = {});
    // The skill's workflow YAML; none when the request failed (the banner says why) or had none.
    QCoro::Task<std::optional<QString>> fetchWorkflow(QString id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    static QCoro::Task<PaneResult> fetchWorkflowOperation(RunnerClient client, CancellationToken cancel,
        QString id, std::shared_ptr<std::optional<QString>> out);

    AppModel &m_app;
    PaneState *m_state;
    QList<JSONValue> m_plugins;
    QList<JSONValue> m_skills;
    bool m_pluginsRead = false;
    bool m_skillsRead = false;
};

} // namespace Pelorin
