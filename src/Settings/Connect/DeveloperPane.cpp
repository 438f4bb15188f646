#include "Settings/Connect/DeveloperPane.h"

#include "Settings/Connect/ConnTokensView.h"
#include "Settings/PanePlaceholder.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

QStringList DeveloperPane::titles()
{
    return { u"API Tokens"_s, u"API Reference"_s, u"Webhooks"_s };
}

DeveloperPane::DeveloperPane(AppModel &app, QWidget *parent)
    : ConnTabbedPane(
        app, tabKey, titles(), 420,
        [&app](int tab) -> QWidget * {
            if (Tab(tab) == Tab::Tokens)
                return new ConnTokensView(app);
            return panePlaceholder(u"doc.text"_s, titles().at(tab), u"Not available yet."_s);
        },
        parent)
{ }

} // namespace Pelorin

#include "moc_DeveloperPane.cpp"
