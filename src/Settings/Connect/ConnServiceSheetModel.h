#pragma once
// The state of the generic service form: filled once from the runner's stored settings of one
// catalog entry, checked as the user types, saved with one PUT (then the connection test when
// asked), or disconnected. Stored secrets never come back: the form knows only that one is
// stored, and sends a secret only when one was typed, or "" when the user cleared it. Typed
// secrets reach nothing but the request body: a runner error that echoes one is masked.
//
// Owned by a shared pointer: a save or disconnect keeps the model alive to its end, reload
// included, when the sheet is gone. Main thread; changed() follows every change.
#include "Panes/PaneTestResult.h"
#include "Settings/Connect/ConnServiceSpec.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include "Settings/Connect/ConnTasks.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class AppModel;
class RunnerError;

// What a connection test's answer says: the runner's own words, or who it signed in as ("login",
// else "displayName", else the name of its "viewer" object). A name of another type, or a viewer
// that is no object, says nothing.
struct ConnServiceTested
{
    std::optional<Outside> message;
    std::optional<Outside> login;
    std::optional<Outside> displayName;
    std::optional<Outside> viewerName;
    static ConnServiceTested decode(JSONDecoder &decoder);
};

class ConnServiceSheetModel : public QObject, public std::enable_shared_from_this<ConnServiceSheetModel>
{
    Q_OBJECT
public:
    using Reload = ConnReload;

    ConnServiceSheetModel(AppModel &app, ConnServiceSpec spec, JSONValue section, Reload reload);

    const ConnServiceSpec &spec() const { return m_spec; }
    const JSONValue &section() const { return m_section; }
    // The opener's fresh member after a reload; the typed values stay.
    void setSection(const JSONValue &section);

    QString text(const QString &key) const { return m_text.value(key); }
    void setText(const QString &key, const QString &value);
    bool toggle(const QString &key) const { return m_toggles.value(key, false); }
    void setToggle(const QString &key, bool on);
    QString secret(const QString &key) const { return m_secrets.value(key); }
    void setSecret(const QString &key, const QString &value);
    // The clear action of an optional secret: "" is sent for it unless a new value is typed.
    void clearSecret(const QString &key);

    // The runner holds a value of `key` (a masked sentinel counts) and the user did not clear it.
    bool stored(const QString &key) const;
    // Services always; a storage target while its switch is on.
    bool isActive() const;
    bool connected() const;
    std::optional<QString> problem(const ConnFieldSpec &field) const;
    QStringList problems() const;
    // The save body; "connected" last when `connectedFlag` is given.
    JSONValue payload(std::optional<bool> connectedFlag = std::nullopt) const;
    // The "connected" member a save sends, from what the form holds now.
    std::optional<bool> connectedFlag() const;
    bool canSave() const { return !m_busy && problems().isEmpty(); }
    bool offersDisconnect() const;

    bool busy() const { return m_busy; }
    const std::optional<ShownText> &error() const { return m_error; }
    const std::optional<PaneTestResult> &test() const { return m_test; }

    void startSave(bool thenTest);
    void startDisconnect();
    QCoro::Task<> save(bool thenTest);
    QCoro::Task<> disconnect();

    // "Connected as …", the reply's message, or "Connection works".
    static ShownText testText(const ConnServiceTested &reply);
    static ShownText testText(const JSONValue &reply);

Q_SIGNALS:
    void changed();
    // The sheet closes itself.
    void finished();
    // The form as it is was stored (a Save & Test stays open for its test).
    void formStored();

private:
    void fill();
    void fail(const RunnerError &error, bool asTest);
    void setBusy(bool busy);
    RunnerError scrubbed(const RunnerError &error) const;

    AppModel &m_app;
    ConnServiceSpec m_spec;
    JSONValue m_section;
    Reload m_reload;
    QHash<QString, QString> m_text;
    QHash<QString, bool> m_toggles;
    QHash<QString, QString> m_secrets;
    QSet<QString> m_cleared;
    bool m_busy = false;
    std::optional<ShownText> m_error;
    std::optional<PaneTestResult> m_test;
};

} // namespace Pelorin
