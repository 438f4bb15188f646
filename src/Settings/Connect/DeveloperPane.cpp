/*
 * Builds a three-tab pane by giving ConnTabbedPane its titles and a factory that makes the view
 * for a tab index.
 */
#include "Settings/Connect/DeveloperPane.h"

#include "Settings/Connect/ConnOpenAPIView.h"
#include "Settings/Connect/ConnTokensView.h"
#include "Settings/Connect/ConnWebhookLogView.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

QStringList DeveloperPane::titles()
{
    // The order follows Tab, since the factory casts the index straight to it: 2 is Webhooks.
    return { u"API Tokens"_s, u"API Reference"_s, u"Webhooks"_s };
}

DeveloperPane::DeveloperPane(AppModel &app, QWidget *parent)
    : ConnTabbedPane(
        app, tabKey, titles(), 420,
        [&app](int tab) -> QWidget * {
            switch (Tab(tab)) {
            case Tab::Api:
                return new ConnOpenAPIView(app);
            case Tab::Webhooks:
                return new ConnWebhookLogView(app);
            // Tokens shares the return below with an index outside Tab.
            case Tab::Tokens:
                break;
            }
            return new ConnTokensView(app);
        },
        parent)
{ }

} // namespace Pelorin

#include "moc_DeveloperPane.cpp"
