#pragma once
// The cloud analytics views an app's page and the cloud Overview open, made by the root view (they
// belong to another page group). An empty factory leaves its entry point out.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace Pelorin {

class CloudPageLoad;
class NavPath;

struct CloudAnalyticsViews
{
    // The error groups of one app (all apps for none); a row pushes its ErrorRoute on `path`.
    std::function<QWidget *(const std::optional<QString> &appId, NavPath &path)> errors;
    // One error group's page.
    std::function<QWidget *(qint64 id)> errorDetail;
    // The end users of one app, most recent first.
    std::function<QWidget *(const QString &appId)> users;
    // The metric explorer panel of one app; it follows the page's range and reloads on its refresh
    // (CloudPageLoad::rangeChanged, tickChanged).
    std::function<QWidget *(const QString &appId, CloudPageLoad &page)> explorerPanel;
};

} // namespace Pelorin
