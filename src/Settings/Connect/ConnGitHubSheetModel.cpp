/*
 * Translates between tabs, their titles and the runner's GitHub object, and keeps no state.
 * methodLabel() and openingTab() each compare "connectionMethod" themselves, so a new method has
 * to be added to both.
 */
#include "Settings/Connect/ConnGitHubSheetModel.h"

namespace Pelorin::ConnGitHubSheetModel {

QString rawValue(Tab tab)
{
    switch (tab) {
    case Tab::Token:
        return QStringLiteral("Token");
    case Tab::OAuth:
        return QStringLiteral("OAuth App");
    case Tab::App:
        return QStringLiteral("GitHub App");
    case Tab::Repos:
        return QStringLiteral("Repositories");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// Compares with each tab's rawValue(), so the two can't drift apart. The match is exact: "oauth
// app" gives nothing.
std::optional<Tab> tabFromRawValue(const QString &text)
{
    for (Tab tab : allTabs)
        if (rawValue(tab) == text)
            return tab;
    return std::nullopt;
}

// A missing "connected" counts as not connected.
bool connected(const JSONValue &github)
{
    return github["connected"].boolValue().value_or(false);
}

QString methodLabel(const JSONValue &github)
{
    // "pat" matches neither test below and so ends at "Token", like any unknown method.
    const QString method = github["connectionMethod"].string().value_or(QStringLiteral("pat"));
    if (method == u"oauth")
        return QStringLiteral("OAuth App");
    if (method == u"github-app")
        return QStringLiteral("GitHub App");
    return QStringLiteral("Token");
}

Tab openingTab(const JSONValue &github)
{
    const QString method = github["connectionMethod"].string().value_or(QString());
    if (method == u"oauth")
        return Tab::OAuth;
    if (method == u"github-app")
        return Tab::App;
    return Tab::Token;
}

} // namespace Pelorin::ConnGitHubSheetModel
