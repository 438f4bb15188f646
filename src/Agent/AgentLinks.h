#pragma once
// What a link in the agent's chat may open: an in-app path ("/errors/42") goes to the application's
// navigation, an http or https address to the browser, anything else nowhere. Pure.
#include <QString>
#include <QUrl>

namespace Pelorin::AgentLinks {

enum class Target { InApp, Browser, Nothing };

Target targetOf(const QString &href);

} // namespace Pelorin::AgentLinks
