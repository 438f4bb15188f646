#pragma once
// The pages of the cloud apps area that the analytics pages open, injected by the root view: an
// app's page pushed on the opener's stack (it may push ErrorRoute values on `path`), and the
// new-app sheet, which calls `onDone` once with the created app's id, or nothing when cancelled.
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace Pelorin {

class NavPath;

struct CloudPageFactories
{
    std::function<QWidget *(const QString &appId, NavPath &path)> appPage;
    std::function<QDialog *(QWidget *parent, std::function<void(std::optional<QString> createdAppId)> onDone)>
        createApp;
};

} // namespace Pelorin
