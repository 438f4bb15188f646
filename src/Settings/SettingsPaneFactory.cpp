/*
 * Turns a pane identifier from the settings catalog into the widget that shows it. A single switch
 * picks the class and builds it without a parent, and the parent is attached once at the end, so
 * it applies to each branch alike. A value with no case of its own gets a placeholder made from
 * its catalog symbol and title plus a text from owner().
 */
#include "Settings/SettingsPaneFactory.h"

#include "AppModel/AppModel.h"

#include "Settings/AI/AIModelsPane.h"
#include "Settings/AI/AIProvidersPane.h"
#include "Settings/AI/AISafetyPane.h"
#include "Settings/AI/AgentRulesPane.h"
#include "Settings/AI/OptikonPane.h"
#include "Settings/AI/PromptLibraryPane.h"
#include "Settings/Accounts/AccountSettingsView.h"
#include "Settings/Connect/AnalyticsPane.h"
#include "Settings/Connect/DeveloperPane.h"
#include "Settings/Connect/IntegrationsPane.h"
#include "Settings/Connect/PluginsPane.h"
#include "Settings/Connect/SecretsPane.h"
#include "Settings/Connect/SecurityPane.h"
#include "Settings/General/AboutPane.h"
#include "Settings/GeneralSettingsView.h"
#include "Settings/PanePlaceholder.h"
#include "Settings/PermissionsView.h"
#include "Settings/RunnerSettingsView.h"
#include "Settings/System/BackupsPane.h"
#include "Settings/System/BrowserPane.h"
#include "Settings/System/ExecutionPane.h"
#include "Settings/System/HealthPane.h"
#include "Settings/System/LogsPane.h"
#include "Settings/System/MCPPane.h"
#include "Settings/System/NotificationChannelsPane.h"
#include "Settings/System/StoragePane.h"

namespace Pelorin {

namespace {

// The owner named by a pane's stand-in until its view lands.
QString owner(SettingsPane pane)
{
    using P = SettingsPane;
    // Cases that break reach the return below the switch and give an empty string. There is no
    // default, so a compiler that warns about unhandled enumerators can point out a new pane here.
    switch (pane) {
    case P::General:
        break;
    case P::About:
        return QStringLiteral("Comes with the About & Updates pane.");
    case P::Permissions:
        return QStringLiteral("Comes with the Permissions pane.");
    case P::Runner:
        return QStringLiteral("Comes with the Runner pane.");
    case P::Logs:
    case P::Backups:
    case P::Storage:
    case P::Health:
    case P::Execution:
    case P::Browser:
    case P::Notifications:
    case P::MCP:
        break;
    case P::Accounts:
        return QStringLiteral("Comes with the account settings and cloud sync.");
    case P::Security:
    case P::Secrets:
        break;
    case P::AIProviders:
        break;
    case P::AIModels:
    case P::AISafety:
    case P::AgentRules:
    case P::PromptLibrary:
    case P::Optikon:
        break;
    case P::Developer:
        break;
    case P::Analytics:
        break;
    case P::Integrations:
    case P::Plugins:
        break;
    }
    return {};
}

// The symbol and title come from the catalog table, which is indexed by the enum value, so a pane
// needs its table row even while it has only a placeholder.
QWidget *placeholder(SettingsPane pane)
{
    return panePlaceholder(SettingsCatalog::symbol(pane), ShownText::ours(SettingsCatalog::title(pane)),
        ShownText::ours(owner(pane)));
}

} // namespace

// Makes a new view on each call and keeps no reference to it; with a null parent, the caller owns
// the result. RunnerSettingsView, for one, stores a reference to model, so model must outlive the
// returned widget.
QWidget *createSettingsPane(
    SettingsPane pane, AppModel &model, const DiagnosticsExporter &exportDiagnostics, QWidget *parent)
{
    QWidget *view = nullptr;
    switch (pane) {
    case SettingsPane::General:
        view = new GeneralSettingsView(model);
        break;
    case SettingsPane::About:
        // This pane and LogsPane are the two that also take the exporter.
        view = new AboutPane(model, exportDiagnostics);
        break;
    case SettingsPane::Permissions:
        // The one view here that is not given the whole model: it gets a permissions object for
        // this desktop and the model's clock.
        view = new PermissionsView(PlatformPermissions::forThisDesktop(), model.clock());
        break;
    case SettingsPane::Runner:
        view = new RunnerSettingsView(model);
        break;
    case SettingsPane::Accounts:
        view = new AccountSettingsView(model);
        break;
    case SettingsPane::Logs:
        view = new LogsPane(model, exportDiagnostics);
        break;
    case SettingsPane::Backups:
        view = new BackupsPane(model);
        break;
    case SettingsPane::Storage:
        view = new StoragePane(model);
        break;
    case SettingsPane::Health:
        view = new HealthPane(model);
        break;
    case SettingsPane::Browser:
        view = new BrowserPane(model);
        break;
    case SettingsPane::Execution:
        view = new ExecutionPane(model);
        break;
    case SettingsPane::MCP:
        view = new MCPPane(model);
        break;
    case SettingsPane::Notifications:
        view = new NotificationChannelsPane(model);
        break;
    case SettingsPane::AIProviders:
        view = new AIProvidersPane(model);
        break;
    case SettingsPane::AIModels:
        view = new AIModelsPane(model);
        break;
    case SettingsPane::AISafety:
        view = new AISafetyPane(model);
        break;
    case SettingsPane::AgentRules:
        view = new AgentRulesPane(model);
        break;
    case SettingsPane::PromptLibrary:
        view = new PromptLibraryPane(model);
        break;
    case SettingsPane::Optikon:
        view = new OptikonPane(model);
        break;
    case SettingsPane::Integrations:
        view = new IntegrationsPane(model);
        break;
    case SettingsPane::Plugins:
        view = new PluginsPane(model);
        break;
    case SettingsPane::Secrets:
        view = new SecretsPane(model);
        break;
    case SettingsPane::Security:
        view = new SecurityPane(model);
        break;
    case SettingsPane::Developer:
        view = new DeveloperPane(model);
        break;
    case SettingsPane::Analytics:
        view = new AnalyticsPane(model);
        break;
    // Because of this default, the usual compiler warning about an unhandled enumerator stays
    // silent; a newly added pane shows the placeholder until it gets a case.
    default:
        view = placeholder(pane);
        break;
    }
    // view is non-null here, as each branch assigns it. Qt does not show a child added to a parent
    // that is already visible, so the caller still has to show it or place it in a layout.
    view->setParent(parent);
    return view;
}

} // namespace Pelorin
