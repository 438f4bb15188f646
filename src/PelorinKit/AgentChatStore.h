#pragma once
// The cloud agent chat of the side panel, as far as its owner wires it: four hooks set once by the
// application model. The conversation itself lands with the agent chat. Main thread.
#include "PelorinKit/CloudClient.h"

#include <QObject>
#include <functional>
#include <optional>

namespace Pelorin {

class AgentChatStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The cloud client to stream through; nothing when no cloud user is signed in.
    std::function<std::optional<CloudClient>()> api;
    // Turns a failed call into the text to show (a 401 also signs out).
    std::function<QString(const CloudError &)> handle;
    // The web path of the page in view, sent with each message.
    std::function<QString()> pathname;
    // Opens an in-app path the agent asked to show.
    std::function<void(const QString &)> onNavigate;

    // Stops a running stream and empties the chat (messages, error, retry flag); the chat's id
    // stays. Until the conversation lands there is nothing to empty: cleared() tells the views.
    void clear() { Q_EMIT cleared(); }

Q_SIGNALS:
    void cleared();
};

} // namespace Pelorin
