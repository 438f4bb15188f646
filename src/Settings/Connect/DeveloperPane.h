#pragma once
// The Developer pane: API Tokens, API Reference and Webhooks.
#include "Settings/Connect/ConnTabbedPane.h"

namespace Pelorin {

class DeveloperPane : public ConnTabbedPane
{
    Q_OBJECT
public:
    enum class Tab { Tokens, Api, Webhooks };
    static inline const Setting<QString> tabKey { "settings.developer.tab", QStringLiteral("API Tokens") };
    static QStringList titles();

    explicit DeveloperPane(AppModel &app, QWidget *parent = nullptr);

    Tab tab() const { return Tab(tabIndex()); }
};

} // namespace Pelorin
