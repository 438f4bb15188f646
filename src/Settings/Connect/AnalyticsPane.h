#pragma once
// The Analytics pane: Live, Performance, Errors, Log Search and SLA & Labels.
#include "Settings/Connect/ConnTabbedPane.h"

namespace Pelorin {

class AnalyticsPane : public ConnTabbedPane
{
    Q_OBJECT
public:
    enum class Tab { Live, Performance, Errors, Logs, Sla };
    static inline const Setting<QString> tabKey { "settings.analytics.tab", QStringLiteral("Live") };
    static QStringList titles();

    explicit AnalyticsPane(AppModel &app, QWidget *parent = nullptr);

    Tab tab() const { return Tab(tabIndex()); }
};

} // namespace Pelorin
