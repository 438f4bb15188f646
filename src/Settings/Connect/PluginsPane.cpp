#include "Settings/Connect/PluginsPane.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Panes/SaveWithPanel.h"
#include "Settings/Connect/ConnPluginConfigSheet.h"
#include "Settings/Connect/PluginsModel.h"
#include "Settings/System/SysWidgets.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Layout.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

namespace {

QWidget *pluginsGroup(const QString &title, QWidget *action, QWidget *content, const QString &footer)
{
    auto *box = new QWidget;
    auto *caption = PaneStyle::captionLabel(footer);
    caption->setWordWrap(true);
    caption->setVisible(!footer.isEmpty());
    auto *header = Row { PaneStyle::plainLabel(title), Stretch(), action, margins(0) }.emerge();
    Column { header, Group { QString(), Column { content } }, caption, spacing(4), margins(0) }.attachTo(box);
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

QCoro::Task<> pluginsExport(QPointer<PluginsPane> pane, PluginsModel *model, QString id, QString name)
{
    auto fetch = model->fetchWorkflow(id);
    const std::optional<QString> yaml = co_await std::move(fetch);
    if (!pane || !yaml)
        co_return;
    const auto saved = saveWithPanel(pane, yaml->toUtf8(), PluginsModel::workflowFileName(name),
        { PluginsPane::tr("YAML (*.yaml *.yml)") });
    if (!pane)
        co_return;
    if (!saved)
        model->state().setError(saved.error());
    else if (*saved)
        model->state().flash(PluginsPane::tr("Saved %1's workflow.").arg(name));
}

QCoro::Task<> pluginsRestart(AppModel *app)
{
    auto restart = app->supervisor().restart();
    co_await std::move(restart);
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
    PluginsModel *model = m_model;
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);
    connect(m_restart, &QPushButton::clicked, this, [this] { detach(pluginsRestart(&m_app)); });
    connect(&app, &AppModel::activeRunsChanged, this, &PluginsPane::updateRestart);
    connect(model, &PluginsModel::changed, this, &PluginsPane::rebuild);
    connect(&model->state(), &PaneState::busyChanged, this, &PluginsPane::rebuild);
    rebuild();
}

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
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }

    auto *plugins = new QWidget;
    auto *pluginRows = new QVBoxLayout(plugins);
    pluginRows->setContentsMargins(0, 0, 0, 0);
    if (m_model->plugins().isEmpty())
        pluginRows->addWidget(PaneStyle::secondaryLabel(tr("No plugins installed.")));
    int index = 0;
    for (const JSONValue &plugin : m_model->plugins()) {
        const auto row = PluginsModel::pluginRow(plugin);
        auto *title = Row { PaneStyle::plainLabel(row.title), PaneStyle::captionLabel(row.version), Stretch(),
            spacing(6), margins(0) }
                          .emerge();
        auto *detail = PaneStyle::captionLabel(row.detail);
        detail->setWordWrap(true);
        detail->setVisible(!row.detail.isEmpty());
        auto *status = Row { PaneStyle::symbolLabel(row.symbol, row.tint, 12),
            sysTinted(PaneStyle::captionLabel(row.status), row.tint), spacing(3), margins(0) }
                           .emerge();
        status->setObjectName(QStringLiteral("status"));
        auto *configure = new QPushButton(tr("Configure…"));
        configure->setObjectName(QStringLiteral("configure"));
        configure->setEnabled(row.ref.has_value());
        if (row.ref)
            connect(configure, &QPushButton::clicked, this, [this, ref = *row.ref] { this->configure(ref); });
        auto *line = Row { sysGrow(Column { title, detail, spacing(1), margins(0) }.emerge()), status,
            configure, margins(0, 4) }
                         .emerge();
        line->setObjectName(QStringLiteral("plugin%1").arg(index++));
        pluginRows->addWidget(line);
    }
    auto *showPlugins = pluginsLinkButton(tr("Show Folder"));
    showPlugins->setObjectName(QStringLiteral("showPlugins"));
    connect(showPlugins, &QPushButton::clicked, this, [] { reveal(QStringLiteral("plugins")); });
    m_sections->addWidget(pluginsGroup(tr("Plugins"), showPlugins, plugins,
        tr("Drop a plugin folder (with pelorin.plugin.json and index.js) into ~/.pelorin/plugins, then "
           "restart "
           "the runner to load it.")));

    auto *skills = new QWidget;
    auto *skillRows = new QVBoxLayout(skills);
    skillRows->setContentsMargins(0, 0, 0, 0);
    if (m_model->skills().isEmpty())
        skillRows->addWidget(PaneStyle::secondaryLabel(tr("No skills found.")));
    index = 0;
    for (const JSONValue &skill : m_model->skills()) {
        const auto row = PluginsModel::skillRow(skill);
        auto *subtitle = PaneStyle::captionLabel(row.subtitle);
        subtitle->setWordWrap(true);
        auto *line = new QWidget;
        Row layout {
            sysGrow(Column { PaneStyle::plainLabel(row.title), subtitle, spacing(1), margins(0) }.emerge()),
            margins(0, 4)
        };
        if (row.id) {
            const bool busy = m_model->state().isBusy(PluginsModel::exportBusyId(*row.id));
            auto *save = new QPushButton(busy ? tr("Saving…") : tr("Save Workflow…"));
            save->setObjectName(QStringLiteral("saveWorkflow"));
            connect(save, &QPushButton::clicked, this,
                [this, id = *row.id, name = row.exportName] { exportSkill(id, name); });
            layout.layout()->addWidget(save);
        }
        layout.attachTo(line);
        line->setObjectName(QStringLiteral("skill%1").arg(index++));
        skillRows->addWidget(line);
    }
    auto *showSkills = pluginsLinkButton(tr("Show Folder"));
    showSkills->setObjectName(QStringLiteral("showSkills"));
    connect(showSkills, &QPushButton::clicked, this, [] { reveal(QStringLiteral("skills")); });
    m_sections->addWidget(pluginsGroup(tr("Skills"), showSkills, skills,
        tr("Skills bundle instructions and, optionally, a workflow.yaml you can save and import into "
           "Workflows.")));

    m_sections->addWidget(Row { Stretch(), m_restart, margins(0) }.emerge());
    m_sections->addStretch();
    updateRestart();
}

void PluginsPane::configure(const ConnPluginRef &ref)
{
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
    QDir().mkpath(path);
    sysOpenFolder(path);
}

void PluginsPane::exportSkill(const QString &id, const QString &name)
{
    detach(pluginsExport(QPointer<PluginsPane>(this), m_model, id, name));
}

} // namespace Pelorin

#include "moc_PluginsPane.cpp"
