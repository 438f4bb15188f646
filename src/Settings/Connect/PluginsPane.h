#pragma once
// The Plugins pane: the runner's plugins with their status and configuration, its skills with the
// workflow each may carry, the folders both are loaded from, and a restart that loads new ones.
#include "Panes/PaneList.h"
#include "Settings/Connect/ConnPluginConfigSheet.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class PluginsModel;
class RunnerPane;

class PluginsPane : public QWidget
{
    Q_OBJECT
public:
    explicit PluginsPane(AppModel &app, QWidget *parent = nullptr);

    PluginsModel &model() const { return *m_model; }
    ConnPluginConfigSheet *configSheet() const { return m_configuring; }
    QPushButton *restartButton() const { return m_restart; }
    // The lists as last built; none while the runner's lists are empty.
    PaneList *plugins() const { return m_plugins; }
    PaneList *skills() const { return m_skills; }

    void configure(const ConnPluginRef &ref);
    // Creates the folder of the runner's home when missing and opens it.
    static void reveal(const QString &name);
    void exportSkill(const QString &id, const QString &name);

private:
    void rebuild();
    PaneList *pluginList();
    PaneList *skillList();
    void updateRestart();

    AppModel &m_app;
    PluginsModel *m_model;
    QVBoxLayout *m_sections;
    QPushButton *m_restart;
    RunnerPane *m_gate;
    QPointer<ConnPluginConfigSheet> m_configuring;
    QPointer<PaneList> m_plugins;
    QPointer<PaneList> m_skills;
};

} // namespace Pelorin
