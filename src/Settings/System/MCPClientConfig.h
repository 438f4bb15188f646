#pragma once
// Where the MCP server's entry script is, which MCP clients are installed and carry our entry, and
// writing that entry into a client's configuration file: a byte-for-byte .bak first, every other
// member kept, the file replaced atomically and only while it still holds the bytes read. Also the
// two texts for registering by hand and the two files of ~/.pelorin the MCP server reads.
//
// Plain file work without a thread of its own: the pane runs detect() and write() off the main
// thread (a client's file may be large).
#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <optional>

namespace Pelorin {

namespace MCPLocator {

inline constexpr QStringView scriptPath = u"packages/mcp-server/dist/index.js";

// The entry script: the override when it is set (a leading "~" is the home folder; it never falls
// back to the search), else the first script found in the runner executable's folder or one of its
// five nearest ancestors. `runnerExecutable`: the runner the app would start, if any.
std::optional<QString> server(
    const QString &override, const std::optional<QString> &runnerExecutable, const QString &home = {});

} // namespace MCPLocator

struct MCPClientConfig
{
    QString name;
    QString path; // the client's configuration file
    bool exists = false;
    bool registered = false;

    // The three clients, in their order, as they stand now. `home`/`configHome`: the user's home
    // and XDG configuration folders (the environment's when empty).
    static QList<MCPClientConfig> detect(const QString &home = {}, const QString &configHome = {});
    // Writes the entry for `serverPath` into this client's file; the failure's user text.
    // `beforeCommit` runs just before the file is replaced (tests use it to write meanwhile).
    std::expected<void, QString> registerServer(
        const QString &serverPath, const std::function<void()> &beforeCommit = {}) const;

    QString backupPath() const { return path + QStringLiteral(".bak"); }
    friend bool operator==(const MCPClientConfig &, const MCPClientConfig &) = default;
};

namespace MCPText {

// The path in double quotes, quotes, backslashes and control characters escaped as JSON does.
QString jsonQuoted(const QString &path);
// The client configuration snippet, eight lines; a stand-in path when there is no script.
QString snippet(const std::optional<QString> &server);
// "claude mcp add pelorin -- node '<path>'": the path quoted for a POSIX shell.
QString commandLine(const std::optional<QString> &server);
// The path quoted for a POSIX shell: '…' with each ' written as '\''.
QString shellQuoted(const QString &path);

} // namespace MCPText

namespace MCPHome {

// ~/.pelorin, whatever PELORIN_HOME says: the MCP server reads only this folder.
QString folder(const QString &home = {});
// The port in runner.port: trimmed decimal digits with an optional sign; none otherwise.
std::optional<qint64> portFile(const QString &home = {});
bool tokenPresent(const QString &home = {});

} // namespace MCPHome

// Whether every number in `json` comes back exactly when read as a double and written in its
// shortest form: a 64-bit id does not, and rewriting the file would change it.
bool mcpNumbersSurvive(QByteArrayView json);

} // namespace Pelorin
