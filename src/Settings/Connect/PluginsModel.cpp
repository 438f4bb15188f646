/*
 * Reads the runner's plugins and skills, words each record as a ready-to-show row, and fetches a
 * skill's workflow YAML on request. load() hands fetch() to the pane state, which supplies the
 * client and carries the outcome. fetch() replaces each list only when its own request succeeded,
 * then emits changed() so the view can rebuild from both. The row builders are static and see only
 * the record passed in, so they can run without a model. A row's optional id or ref tells the view
 * whether it has an action to offer.
 */
#include "Settings/Connect/PluginsModel.h"

#include "Runner/RunnerEndpoint.h"
#include "Settings/Connect/ConnOutsideList.h"
#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"
#include "Shared/JSONReply.h"
#include "Shared/OutsideText.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using PluginsList = ListUnder<"plugins", ConnPlugin>;
using SkillsList = ListUnder<"skills", ConnSkill>;

// The page's two lists, each read on its own.
struct PluginsParts
{
    // Each request fills only its own member and leaves the other empty, so a reply must be read
    // through the member its call was given.
    std::optional<PluginsList> plugins;
    std::optional<SkillsList> skills;
};

} // namespace

PluginsModel::PluginsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

// A space arms the next character for upper case, and the first character after it disarms that,
// letter or not. "LOADED" gives "Loaded" and "step-up now" gives "Step-up Now", as a hyphen starts
// no word.
QString PluginsModel::titleCase(const QString &text)
{
    QString out = text;
    bool start = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            start = true;
            continue;
        }
        c = start ? c.toUpper() : c.toLower();
        start = false;
    }
    return out;
}

PluginsModel::PluginRow PluginsModel::pluginRow(const ConnPlugin &p)
{
    PluginRow row;
    const std::optional<Outside> &id = p.id;
    const std::optional<Outside> &name = p.name;
    // Falls back from the name to the id, then to a word of ours, so a record with neither still
    // has a title.
    row.title = name ? name->row() : id ? id->row() : ShownText::ours(tr("Plugin"));
    if (p.version)
        row.version = OutsideText::sentence(QStringLiteral("v%1"), *p.version);
    // A missing status becomes "unknown", which falls through to the warning triangle in red. The
    // tests below compare the runner's own word; the title-cased text is only for display.
    const Outside status = p.status.value_or(Outside(QStringLiteral("unknown")));
    row.status = Outside(titleCase(status.row())).row(); // a status of the runner's own by its start
    if (status == u"loaded") {
        row.symbol = QStringLiteral("checkmark.circle.fill");
        row.tint = NamedColor::Green;
    } else {
        row.symbol = QStringLiteral("exclamationmark.triangle.fill");
        row.tint = status == u"gated" ? NamedColor::Orange : NamedColor::Red;
    }
    QList<ShownText> lines;
    // Each line made once as the row shows it: one line, bounded, and isolated, so a line that
    // starts right to left turns neither the breaks nor our lines after it.
    for (const std::optional<Outside> &line : { p.description, p.statusReason })
        if (line && !line->isEmpty())
            lines.append(OutsideText::isolated(line->row()));
    if (const QList<Outside> steps = p.stepTypes.value_or(QList<Outside>()); !steps.isEmpty())
        lines.append(OutsideText::joined({ ShownText::ours(tr("Steps:")), connShownList(steps) }, u" "_s));
    if (const QList<Outside> channels = p.channels.value_or(QList<Outside>()); !channels.isEmpty())
        lines.append(
            OutsideText::joined({ ShownText::ours(tr("Channels:")), connShownList(channels) }, u" "_s));
    row.detail = std::move(lines);
    // The ref keeps the id as the runner sent it, apart from the text shown, because it names the
    // plugin to the configuration sheet. Without an id it stays empty and the pane ignores the
    // row's action.
    if (id)
        row.ref = ConnPluginRef { id->wire(), name.value_or(Outside(tr("Plugin"))) };
    return row;
}

PluginsModel::SkillRow PluginsModel::skillRow(const ConnSkill &s)
{
    SkillRow row;
    const std::optional<Outside> &id = s.id;
    const std::optional<Outside> &name = s.name;
    row.title = name ? name->row() : id ? id->row() : ShownText::ours(tr("Skill"));
    QList<ShownText> parts;
    if (s.description)
        parts.append(s.description->isEmpty() ? ShownText() : OutsideText::isolated(s.description->row()));
    if (s.pluginId)
        parts.append(OutsideText::sentence(tr("from %1"), *s.pluginId));
    row.subtitle = OutsideText::joined(parts, QString::fromUtf8(" · "));
    // The id doubles as permission to export: it is set only for a skill that has an id and says
    // it has a workflow, and a missing flag counts as no.
    if (id && s.hasWorkflow.value_or(false))
        row.id = id->wire();
    // A file name, made safe when saved.
    row.exportName = name ? name->wire() : id ? id->wire() : QString();
    return row;
}

QString PluginsModel::folder(const QString &name)
{
    // Only composes the path; PluginsPane::reveal() creates the folder.
    return QDir(RunnerEndpoint::pelorinHome()).filePath(name);
}

QString PluginsModel::workflowFileName(const QString &name)
{
    // A runner-given name must not pick the folder: separators and leading dots go.
    QString bare = name;
    // Separators are replaced before dots are stripped, so "../a/b" becomes "..-a-b", then "-a-b",
    // and ends as "-a-b.workflow.yaml".
    bare.replace(QRegularExpression(QStringLiteral("[/\\\\\\x00-\\x1f]")), QStringLiteral("-"));
    while (bare.startsWith(u'.'))
        bare.remove(0, 1);
    bare = bare.trimmed();
    // A blank name, or one such as "..." that loses all its characters, still gets a usable file
    // name.
    if (bare.isEmpty())
        bare = QStringLiteral("skill");
    return bare + QStringLiteral(".workflow.yaml");
}

QCoro::Task<> PluginsModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> PluginsModel::fetch(RunnerClient client, CancellationToken cancel)
{
    // The model can be destroyed while the requests are out, so this is tested before any member
    // is touched.
    QPointer self(this);
    // Neither list needs the other: a failed one leaves the other to finish and show.
    std::vector<CallMaker<PluginsParts, RunnerError>> calls;
    // The order of these two calls fixes the indexes used on the replies below.
    calls.push_back(connPartGet(client, UrlPath(QStringLiteral("/plugins")), &PluginsParts::plugins));
    calls.push_back(connPartGet(client, UrlPath(QStringLiteral("/plugins/skills")), &PluginsParts::skills));
    auto all = allOf(std::move(calls), cancel, 0);
    std::vector<std::expected<PluginsParts, RunnerError>> replies = co_await std::move(all);
    if (!self)
        co_return PaneResult();
    const auto &plugins = replies[0];
    const auto &skills = replies[1];
    // Only when both requests fail does the whole load fail, with the plugins' error standing for
    // both. The old lists stay and changed() is not emitted.
    if (!plugins && !skills)
        co_return std::unexpected(PaneError(plugins.error()));
    // A list that couldn't be read is named; the last one read stays, and the other list shows.
    PaneResult loaded;
    if (plugins) {
        // The read flag is set on success and never reset, so a later failure keeps both the last
        // list and the knowledge that it was read.
        m_plugins = plugins->plugins->items;
        m_pluginsRead = true;
    } else {
        loaded->failed(tr("plugins"), PaneError(plugins.error()));
    }
    if (skills) {
        m_skills = skills->skills->items;
        m_skillsRead = true;
    } else {
        loaded->failed(tr("skills"), PaneError(skills.error()));
    }
    Q_EMIT changed();
    co_return loaded;
}

QCoro::Task<std::optional<QString>> PluginsModel::fetchWorkflow(QString id)
{
    // An operation reports only success or failure, so the text travels through this shared slot,
    // which both the operation and this coroutine keep alive.
    auto out = std::make_shared<std::optional<QString>>();
    // The busy id is made per skill so that only the exported row shows as saving. No success
    // notice is given here because nothing is on disk yet; the pane reports that once the file is
    // written.
    auto run = m_state->run(
        exportBusyId(id), std::nullopt, [id, out](RunnerClient client, CancellationToken cancel) {
            return fetchWorkflowOperation(std::move(client), cancel, id, out);
        });
    const bool ok = co_await std::move(run);
    // Only locals are read after the wait. Reading a member here would need a QPointer check like
    // the one in fetch().
    co_return ok ? *out : std::nullopt;
}

// Parameters are taken by value because the coroutine outlives the call that starts it. The slot
// is written only after a good reply, so a failed request leaves it empty.
QCoro::Task<PaneResult> PluginsModel::fetchWorkflowOperation(
    RunnerClient client, CancellationToken cancel, QString id, std::shared_ptr<std::optional<QString>> out)
{
    auto request = sysRequest("POST",
        UrlPath::segments(
            { QStringLiteral("plugins"), QStringLiteral("skills"), id, QStringLiteral("import") }),
        JSONValue::object({}), cancel);
    auto call = client.get<SkillWorkflow>(std::move(request));
    const auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    *out = reply->rawYaml;
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_PluginsModel.cpp"
