#pragma once
// What the GitHub sheet reads of the runner's GitHub object: whether it is connected, the active
// method's label, and the tab the sheet opens on. Pure; any thread.
#include "Shared/JSONValue.h"

#include <QList>
#include <QString>
#include <optional>

namespace Pelorin::ConnGitHubSheetModel {

enum class Tab { Token, OAuth, App, Repos };

inline const QList<Tab> allTabs { Tab::Token, Tab::OAuth, Tab::App, Tab::Repos };
// "Token", "OAuth App", "GitHub App", "Repositories": also the segment titles.
QString rawValue(Tab tab);
std::optional<Tab> tabFromRawValue(const QString &text);

bool connected(const JSONValue &github);
// "Token", "OAuth App" or "GitHub App" for "connectionMethod"; "Token" for anything else.
QString methodLabel(const JSONValue &github);
// "oauth" opens the OAuth tab, "github-app" the App tab (exact case); anything else the token tab.
Tab openingTab(const JSONValue &github);

} // namespace Pelorin::ConnGitHubSheetModel
