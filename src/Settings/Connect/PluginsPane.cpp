/*
 * Shows the model's plugins and skills as two sections and rebuilds both whenever the lists or the
 * busy state change, keeping only the restart button. Each list captures the refs or ids of its
 * rows when it is built, so a click's row number is looked up in the same data the row was made
 * from. An export runs from the click through exportSkill() to a detached coroutine, which fetches
 * the YAML, asks where to save it and reports through the model's state. The model is a child of
 * the pane, so code that resumes after a wait checks the pane before using either.
 */
#include "Settings/Connect/PluginsPane.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneList.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Panes/SaveWithPanel.h"
#include "Settings/Connect/ConnPluginConfigSheet.h"
#include "Settings/Connect/PluginsModel.h"
#include "Settings/System/SysWidgets.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Layout.h"
#include "Widgets/PageFrame.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

namespace {

// The title sits in a header row beside the action, which is why the group itself gets an empty
// one. An empty footer hides its label. The box is returned without a parent and gets one when the
// caller adds it to a layout.
QWidget *pluginsGroup(const ShownText &title, QWidget *action, QWidget *content, const ShownText &footer)
{
    auto *box = new QWidget;
    auto *caption = PaneStyle::captionLabel(footer);
    caption->setWordWrap(true);
    caption->setVisible(!footer.isEmpty());
    auto *header = Row { PaneStyle::plainLabel(title), Stretch(), action, margins(0) }.emerge();
    Column { header, Group { ShownText(), Column { content } }, caption, spacing(4), margins(0) }.attachTo(
        box);
    return box;
}

QPushButton *pluginsLinkButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setForegroundRole(QPalette::Link);
    return button;
}

// Everything is passed by value since the caller returns before the fetch ends. The model is a
// plain pointer, but it belongs to the pane, so testing the pane covers both.
QCoro::Task<> pluginsExport(QPointer<PluginsPane> pane, PluginsModel *model, QString id, QString name)
{
    auto fetch = model->fetchWorkflow(id);
    const std::optional<QString> yaml = co_await std::move(fetch);
    // Without YAML there is nothing to save, and no message is added here: a failed request is
    // already reported by the state that ran it.
    if (!pane || !yaml)
        co_return;
    const auto saved = saveWithPanel(pane, yaml->toUtf8(), PluginsModel::workflowFileName(name),
        { PluginsPane::tr("YAML (*.yaml *.yml)") });
    // Tested a second time because the pane may have been closed while the save panel was up, and
    // the model would have gone with it.
    if (!pane)
        co_return;
    // There are three outcomes: an error is shown, true flashes the notice, and false passes both
    // branches without a message.
    if (!saved)
        model->state().setError(Outside(saved.error()).detail()); // the file system's words
    else if (*saved)
        model->state().flash(OutsideText::sentence(PluginsPane::tr("Saved %1's workflow."), name));
}

} // namespace

PluginsPane::PluginsPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new PluginsModel(app, this))
    , m_restart(new QPushButton(tr("Restart Runner to Reload")))
{
    auto *content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setSpacing(16);
    m_restart->setObjectName(QStringLiteral("restart"));
    // A local copy lets the load callback capture the model itself instead of the pane.
    PluginsModel *model = m_model;
    // Dozens of plugins and skills are taller than the window: the pane scrolls.
    auto *scroll = new PageScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, scroll);
    Column { m_gate, margins(0) }.attachTo(this);
    connect(m_restart, &QPushButton::clicked, this, [this] { m_app.restartRunner(); });
    connect(&app, &AppModel::activeRunsChanged, this, &PluginsPane::updateRestart);
    connect(model, &PluginsModel::changed, this, &PluginsPane::rebuild);
    // Busy changes alter a skill's action text between "Save Workflow…" and "Saving…", so they
    // need a rebuild just as new lists do.
    connect(&model->state(), &PaneState::busyChanged, this, &PluginsPane::rebuild);
    // This first build happens before any list was read, so both sections start with neither rows
    // nor an empty message, and the restart button gets its place.
    rebuild();
}

// Restarting is blocked while jobs run. Both a change in active runs and each rebuild lead here,
// so the button and its tooltip follow the current count.
void PluginsPane::updateRestart()
{
    const bool jobs = m_app.runningJobs() > 0;
    m_restart->setEnabled(!jobs);
    m_restart->setToolTip(
        jobs ? tr("Wait for running jobs to finish") : tr("Plugins load when the runner starts"));
}

void PluginsPane::rebuild()
{
    // The restart button lives across rebuilds.
    m_restart->setParent(nullptr);
    // The button had to be detached first: it sits inside the last row's widget and would be
    // deleted with it. takeAt() hands over the layout item, so the item is deleted here, while its
    // widget waits for the event loop because a rebuild can follow from a click inside it. The
    // trailing stretch has no widget, hence the test.
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }

    auto *plugins = new QWidget;
    auto *pluginRows = new QVBoxLayout(plugins);
    pluginRows->setContentsMargins(0, 0, 0, 0);
    // An empty list that was never read gets no message, since "No plugins installed." would claim
    // something not yet known. The skills below follow the same rule.
    if (m_model->plugins().isEmpty() && m_model->pluginsRead())
        pluginRows->addWidget(new EmptyLine(ShownText::ours(tr("No plugins installed."))));
    else if (!m_model->plugins().isEmpty())
        pluginRows->addWidget(pluginList());
    auto *showPlugins = pluginsLinkButton(tr("Show Folder"));
    showPlugins->setObjectName(QStringLiteral("showPlugins"));
    connect(showPlugins, &QPushButton::clicked, this, [] { reveal(QStringLiteral("plugins")); });
    m_sections->addWidget(pluginsGroup(ShownText::ours(tr("Plugins")), showPlugins, plugins,
        ShownText::ours(
            tr("Drop a plugin folder (with pelorin.plugin.json and index.js) into ~/.pelorin/plugins, "
               "then restart the runner to load it."))));

    auto *skills = new QWidget;
    auto *skillRows = new QVBoxLayout(skills);
    skillRows->setContentsMargins(0, 0, 0, 0);
    if (m_model->skills().isEmpty() && m_model->skillsRead())
        skillRows->addWidget(new EmptyLine(ShownText::ours(tr("No skills found."))));
    else if (!m_model->skills().isEmpty())
        skillRows->addWidget(skillList());
    auto *showSkills = pluginsLinkButton(tr("Show Folder"));
    showSkills->setObjectName(QStringLiteral("showSkills"));
    connect(showSkills, &QPushButton::clicked, this, [] { reveal(QStringLiteral("skills")); });
    m_sections->addWidget(pluginsGroup(ShownText::ours(tr("Skills")), showSkills, skills,
        ShownText::ours(
            tr("Skills bundle instructions and, optionally, a workflow.yaml you can save and import "
               "into Workflows."))));

    // The kept button moves into a fresh row, and updateRestart() then sets its state again.
    m_sections->addWidget(Row { Stretch(), m_restart, margins(0) }.emerge());
    m_sections->addStretch();
    updateRestart();
}

PaneList *PluginsPane::pluginList()
{
    QList<PaneListRow> rows;
    QList<std::optional<ConnPluginRef>> refs;
    // Rows and refs grow together, with an empty ref for a plugin that has no id, so a row number
    // is valid in both.
    for (const ConnPlugin &plugin : m_model->plugins()) {
        const PluginsModel::PluginRow row = PluginsModel::pluginRow(plugin);
        rows.append({ row.title, row.version, row.detail, row.status, row.symbol, row.tint,
            ShownText::ours(tr("Configure…")), row.ref.has_value(), OutsideText::lines(row.detail) });
        refs.append(row.ref);
    }
    m_plugins = new PaneList;
    m_plugins->setObjectName(QStringLiteral("plugins"));
    m_plugins->setRows(std::move(rows));
    // The refs are captured by value and stay matched to this list even after the model loads new
    // ones. value() yields an empty ref for a row out of range, so such a click does nothing.
    connect(m_plugins, &PaneList::actionClicked, this, [this, refs](int row) {
        if (refs.value(row))
            configure(*refs.value(row));
    });
    return m_plugins;
}

PaneList *PluginsPane::skillList()
{
    QList<PaneListRow> rows;
    QList<std::pair<std::optional<QString>, QString>> exports;
    for (const ConnSkill &skill : m_model->skills()) {
        const PluginsModel::SkillRow row = PluginsModel::skillRow(skill);
        // The action stays empty for a skill that can't be exported. The busy test must use the
        // same exportBusyId() as fetchWorkflow(), or the row would never show "Saving…".
        ShownText action;
        if (row.id)
            action = ShownText::ours(m_model->state().isBusy(PluginsModel::exportBusyId(*row.id))
                    ? tr("Saving…")
                    : tr("Save Workflow…"));
        rows.append({ row.title, {}, row.subtitle.isEmpty() ? QList<ShownText>() : QList { row.subtitle }, {},
            {}, NamedColor::Secondary, action, true, row.subtitle });
        exports.append({ row.id, row.exportName });
    }
    m_skills = new PaneList;
    m_skills->setObjectName(QStringLiteral("skills"));
    m_skills->setRows(std::move(rows));
    // A row without an id, or one out of range, gives an empty optional and the click is ignored.
    connect(m_skills, &PaneList::actionClicked, this, [this, exports](int row) {
        if (const auto &[id, name] = exports.value(row); id)
            exportSkill(*id, name);
    });
    return m_skills;
}

void PluginsPane::configure(const ConnPluginRef &ref)
{
    // One sheet at a time: an open one is closed before the next is made. Sheets delete themselves
    // on close, and the QPointer then turns null, so configSheet() returns none.
    if (m_configuring)
        m_configuring->close();
    auto *sheet = new ConnPluginConfigSheet(m_app, ref, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_configuring = sheet;
    sheet->open();
}

void PluginsPane::reveal(const QString &name)
{
    const QString path = PluginsModel::folder(name);
    // mkpath() also creates missing parents and accepts a folder that already exists, so this
    // works before anything was installed.
    QDir().mkpath(path);
    sysOpenFolder(path);
}

void PluginsPane::exportSkill(const QString &id, const QString &name)
{
    // No one awaits the export, so it gets a QPointer and must cope with the pane closing midway.
    detach(pluginsExport(QPointer<PluginsPane>(this), m_model, id, name));
}

} // namespace Pelorin

#include "moc_PluginsPane.cpp"
