#pragma once
// The stored configuration of one runner plugin as editable JSON text beside the schema the
// plugin publishes: loaded from the runner, checked as the user types (parsed once per text),
// written back as one object. Owned by a shared pointer so a save outlives a closed sheet. Main
// thread.
#include "Settings/Connect/PluginsModel.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/LoadState.h"

#include <QCoroTask>
#include <QObject>
#include <expected>
#include <memory>
#include <optional>

namespace Pelorin {

class AppModel;

// A plugin's configuration: "config" must be there (null while the plugin has none yet), so a
// reply without it never shows as "{}" to save over it; the schema, when given, is an object.
struct PluginConfigReply
{
    std::optional<JSONValue> config;
    std::optional<JSONValue> configSchema;

    static PluginConfigReply decode(JSONDecoder &d)
    {
        PluginConfigReply reply;
        if (!d.value().contains(u"config"))
            d.fail(DecodingError::Kind::KeyNotFound, QStringLiteral("No config"));
        reply.config = d.optional<JSONValue>("config");
        reply.configSchema = d.optional<QMap<QString, JSONValue>>("configSchema")
            ? d.value()["configSchema"]
            : std::optional<JSONValue>();
        return reply;
    }
    friend bool operator==(const PluginConfigReply &, const PluginConfigReply &) = default;
};

namespace ConnPluginConfig {
// The value of `text`, or "Invalid JSON: line L, column C: reason".
std::expected<JSONValue, QString> parse(const QString &text);
// Pretty, sorted keys, a scalar allowed at the top; "" when it cannot be written.
QString display(const JSONValue &value);
} // namespace ConnPluginConfig

class ConnPluginConfigModel : public QObject, public std::enable_shared_from_this<ConnPluginConfigModel>
{
    Q_OBJECT
public:
    ConnPluginConfigModel(AppModel &app, ConnPluginRef ref);

    const ConnPluginRef &ref() const { return m_ref; }
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const JSONValue &schema() const { return m_schema; }
    const LoadState &phase() const { return m_phase; }
    bool busy() const { return m_busy; }
    const std::optional<ShownText> &error() const { return m_error; }
    // The text's problem; none when blank or an object.
    const std::optional<ShownText> &parseError() const { return m_parseError; }
    // The line under the editor: the text's problem first, else the last failed save.
    std::optional<ShownText> message() const { return m_parseError ? m_parseError : m_error; }
    bool canSave() const { return m_phase.kind == LoadState::Kind::Loaded && !m_parseError && !m_busy; }

    QCoro::Task<> load();
    void startLoad();
    void startSave();
    QCoro::Task<> save();

Q_SIGNALS:
    void changed();
    void finished();

private:
    void check();
    UrlPath path() const;

    AppModel &m_app;
    ConnPluginRef m_ref;
    QString m_text;
    JSONValue m_schema;
    LoadState m_phase = LoadState::loading();
    bool m_busy = false;
    std::optional<ShownText> m_error;
    std::optional<ShownText> m_parseError;
    std::optional<JSONValue> m_parsed; // of m_text; none when blank or invalid
};

} // namespace Pelorin
