#pragma once
// The Plugins pane's state: the plugins and skills of the runner's last load and the texts of
// their rows, the folders the runner loads them from, and the export of a skill's workflow. The
// runner owns both lists; nothing is kept across loads. Main thread.
#include "Panes/PaneState.h"
#include "Settings/System/SysRunner.h"
#include "Shared/NamedColor.h"
#include "Shared/Outside.h"

#include <QObject>

namespace Pelorin {

class AppModel;

struct SkillWorkflow
{
    std::optional<QString> rawYaml;
    PELORIN_JSON_READ_RECORD(SkillWorkflow)
    static constexpr FieldTable fields { field("rawYaml", &SkillWorkflow::rawYaml) };
};

// The plugin whose configuration sheet is open.
struct ConnPluginRef
{
    QString id;
    Outside name;
    friend bool operator==(const ConnPluginRef &, const ConnPluginRef &) = default;
};

// A version the runner may send as a number, read as the text it writes.
struct ConnScalarText
{
    bool decode(JSONDecoder &decoder, Outside &out) const
    {
        QString text;
        if (!SysScalarText {}.decode(decoder, text))
            return false;
        out = Outside(std::move(text));
        return true;
    }
    JSONValue encode(const Outside &item) const { return JSONValue(item.wire()); }
};

// A plugin as the runner lists it; one without an id shows but has nothing to configure.
struct ConnPlugin
{
    std::optional<Outside> id;
    std::optional<Outside> name;
    std::optional<Outside> version;
    std::optional<Outside> status;
    std::optional<Outside> description;
    std::optional<Outside> statusReason;
    std::optional<QList<Outside>> stepTypes;
    std::optional<QList<Outside>> channels;
    PELORIN_JSON_READ_RECORD(ConnPlugin)
    static constexpr FieldTable fields {
        field("id", &ConnPlugin::id, Wire::Id {}),
        field("name", &ConnPlugin::name),
        field("version", &ConnPlugin::version, ConnScalarText {}),
        field("status", &ConnPlugin::status),
        field("description", &ConnPlugin::description),
        field("statusReason", &ConnPlugin::statusReason),
        field("stepTypes", &ConnPlugin::stepTypes),
        field("channels", &ConnPlugin::channels),
    };
};

// A skill; only one with an id and a workflow can be exported.
struct ConnSkill
{
    std::optional<Outside> id;
    std::optional<Outside> name;
    std::optional<Outside> description;
    std::optional<Outside> pluginId;
    std::optional<bool> hasWorkflow;
    PELORIN_JSON_READ_RECORD(ConnSkill)
    static constexpr FieldTable fields {
        field("id", &ConnSkill::id, Wire::Id {}),
        field("name", &ConnSkill::name),
        field("description", &ConnSkill::description),
        field("pluginId", &ConnSkill::pluginId),
        field("hasWorkflow", &ConnSkill::hasWorkflow),
    };
};

class PluginsModel : public QObject
{
    Q_OBJECT
public:
    struct PluginRow
    {
        ShownText title;
        ShownText version; // "v1.2", or "" when none
        ShownText status; // title-cased
        QString symbol;
        NamedColor tint = NamedColor::Red;
        QList<ShownText> detail; // one line each
        std::optional<ConnPluginRef> ref; // none without an id: nothing to configure
    };
    struct SkillRow
    {
        ShownText title;
        ShownText subtitle;
        std::optional<QString> id; // set only when the workflow can be saved
        QString exportName;
    };

    explicit PluginsModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    PaneState &state() const { return *m_state; }
    const QList<ConnPlugin> &plugins() const { return m_plugins; }
    const QList<ConnSkill> &skills() const { return m_skills; }
    // Whether each list was read: a list never read is no "No plugins installed" or "No skills found".
    bool pluginsRead() const { return m_pluginsRead; }
    bool skillsRead() const { return m_skillsRead; }

    static PluginRow pluginRow(const ConnPlugin &plugin);
    static SkillRow skillRow(const ConnSkill &skill);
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
    QList<ConnPlugin> m_plugins;
    QList<ConnSkill> m_skills;
    bool m_pluginsRead = false;
    bool m_skillsRead = false;
};

} // namespace Pelorin
