#pragma once
// The form that registers a client-credentials OAuth app with the runner: name, client id, client
// secret, token URL, scopes and description. The client secret is sent to the token URL later, so
// the URL must be https with a host, or http to this computer. The secret goes only into the
// request body: an error that echoes it is masked. Owned by a shared pointer so that a save
// started before the sheet closes still runs the reload. Main thread.
#include "Shared/JSONValue.h"

#include "Settings/Connect/ConnTasks.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class AppModel;

class ConnOAuthAppModel : public QObject, public std::enable_shared_from_this<ConnOAuthAppModel>
{
    Q_OBJECT
public:
    using Reload = ConnReload;

    struct Form
    {
        QString name;
        QString clientId;
        QString clientSecret;
        QString tokenUrl;
        QString scopes;
        QString description;
        friend bool operator==(const Form &, const Form &) = default;
    };

    ConnOAuthAppModel(AppModel &app, Reload reload);

    const Form &form() const { return m_form; }
    void setForm(const Form &form);

    // The reason the token URL is refused; none when it is acceptable or still empty.
    static std::optional<QString> urlProblem(const QString &tokenUrl);
    static bool urlValid(const QString &tokenUrl);
    bool canSave() const;
    static JSONValue body(const Form &form);

    bool busy() const { return m_busy; }
    const std::optional<ShownText> &error() const { return m_error; }

    void startSave();
    QCoro::Task<> save();

Q_SIGNALS:
    void changed();
    void finished();

private:
    AppModel &m_app;
    Reload m_reload;
    Form m_form;
    bool m_busy = false;
    std::optional<ShownText> m_error;
};

} // namespace Pelorin
