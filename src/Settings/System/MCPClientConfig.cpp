#include "Settings/System/MCPClientConfig.h"

#include "Shared/JSONValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

namespace Pelorin {

namespace {

QString mcpHomeOr(const QString &home)
{
    return home.isEmpty() ? QDir::homePath() : home;
}

QString mcpTr(const char *text)
{
    return QCoreApplication::translate("MCPClientConfig", text);
}

// A decimal number as sign, significant digits and the power of ten before them: "120" and
// "1.2e2" are the same. Zero has no digits.
struct McpDecimal
{
    bool negative = false;
    QByteArray digits;
    qint64 exponent = 0;
    bool valid = true;
    friend bool operator==(const McpDecimal &, const McpDecimal &) = default;
};

McpDecimal mcpCanonical(QByteArrayView text)
{
    McpDecimal out;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        out.negative = text[i++] == '-';
    qint64 point = -1;
    QByteArray digits;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.')
            point = digits.size();
        else if (text[i] >= '0' && text[i] <= '9')
            digits.append(text[i]);
        else
            out.valid = false;
    }
    if (point < 0)
        point = digits.size();
    qint64 exponent = 0;
    if (i < text.size()) {
        bool ok = false;
        exponent = text.sliced(i + 1).toByteArray().toLongLong(&ok);
        out.valid = out.valid && ok;
    }
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits = digits.sliced(lead);
    point -= lead;
    while (!digits.isEmpty() && digits.endsWith('0'))
        digits.chop(1);
    if (digits.isEmpty())
        return McpDecimal { false, {}, 0, out.valid };
    out.digits = digits;
    out.exponent = point + exponent;
    return out;
}

bool mcpNumberSurvives(QByteArrayView token)
{
    // Whole numbers of up to 15 digits always survive a double.
    const qsizetype digits = token.size() - (token.startsWith('-') ? 1 : 0);
    if (digits <= 15 && !token.contains('.') && !token.contains('e') && !token.contains('E'))
        return true;
    bool ok = false;
    const double value = token.toByteArray().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    const QByteArray shortest = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    return mcpCanonical(token) == mcpCanonical(shortest);
}

std::optional<QByteArray> mcpRead(const QString &path, QString *error)
{
    if (QFileInfo(path).isDir()) {
        *error = mcpTr("It is a folder, not a file.");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

bool mcpRegistered(const JSONValue &document)
{
    const JSONValue servers = document["mcpServers"];
    return servers.isObject() && servers.contains(u"pelorin") && !servers["pelorin"].isNull();
}

// Writes `bytes` to `path` through a temporary file renamed over it, with `permissions`.
// `stillHolds`: the file must still hold these bytes at the moment of the rename.
std::expected<void, QString> mcpWrite(const QString &path, const QByteArray &bytes,
    QFileDevice::Permissions permissions, const std::optional<QByteArray> &stillHolds = std::nullopt,
    const std::function<void()> &beforeCommit = {})
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return std::unexpected(error);
    }
    file.setPermissions(permissions);
    if (beforeCommit)
        beforeCommit();
    if (stillHolds) {
        QString ignored;
        if (mcpRead(path, &ignored) != stillHolds) {
            file.cancelWriting();
            return std::unexpected(mcpTr("The file changed meanwhile; try again."));
        }
    }
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

} // namespace

bool mcpNumbersSurvive(QByteArrayView json)
{
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            qsizetype end = i;
            while (end < json.size() && QByteArrayView("+-.eE0123456789").contains(json[end]))
                ++end;
            if (!mcpNumberSurvives(json.sliced(i, end - i)))
                return false;
            i = end - 1;
        }
    }
    return true;
}

std::optional<QString> MCPLocator::server(
    const QString &override, const std::optional<QString> &runnerExecutable, const QString &home)
{
    if (!override.isEmpty()) {
        QString path = override;
        if (path == u"~" || path.startsWith(u"~/"))
            path = mcpHomeOr(home) + path.sliced(1);
        return QFileInfo::exists(path) ? std::optional(path) : std::nullopt;
    }
    if (!runnerExecutable)
        return std::nullopt;
    // The executable's folder and its five nearest ancestors, nearest first.
    QString folder = QFileInfo(*runnerExecutable).absolutePath();
    for (int level = 0; level < 6; ++level) {
        const QString candidate = QDir(folder).filePath(scriptPath.toString());
        if (QFileInfo::exists(candidate))
            return candidate;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return std::nullopt;
}

QList<MCPClientConfig> MCPClientConfig::detect(const QString &home, const QString &configHome)
{
    const QString base = mcpHomeOr(home);
    QString config = configHome;
    if (config.isEmpty())
        config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = base + QStringLiteral("/.config");
    QList<MCPClientConfig> clients {
        { QStringLiteral("Claude Desktop"), config + QStringLiteral("/Claude/claude_desktop_config.json") },
        { QStringLiteral("Claude Code"), base + QStringLiteral("/.claude.json") },
        { QStringLiteral("Cursor"), base + QStringLiteral("/.cursor/mcp.json") },
    };
    for (MCPClientConfig &client : clients) {
        client.exists = QFileInfo::exists(client.path);
        if (!client.exists)
            continue;
        QString error;
        const auto bytes = mcpRead(client.path, &error);
        const auto document = bytes ? JSONValue::parse(*bytes) : std::nullopt;
        client.registered = document && mcpRegistered(*document);
    }
    return clients;
}

std::expected<void, QString> MCPClientConfig::registerServer(
    const QString &serverPath, const std::function<void()> &beforeCommit) const
{
    QString error;
    // A link is the user's own: its target is the file to update.
    const QFileInfo info(path);
    const QString target
        = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : path;
    const auto original = mcpRead(target, &error);
    if (!original)
        return std::unexpected(error);
    const auto document = JSONValue::parse(*original);
    if (!document)
        return std::unexpected(mcpTr("The file isn't valid JSON."));
    if (!document->isObject())
        return std::unexpected(mcpTr("The file doesn't hold a JSON object."));
    if (!mcpNumbersSurvive(*original))
        return std::unexpected(
            mcpTr("The file holds a number that would change when written back (a long id?)."));

    const JSONValue entry
        = JSONValue::object({ { QStringLiteral("args"), JSONValue::strings({ serverPath }) },
            { QStringLiteral("command"), "node" } });
    const JSONValue old = (*document)["mcpServers"];
    QList<JSONValue::Member> servers = old.isObject() ? old.members() : QList<JSONValue::Member>();
    servers.append({ QStringLiteral("pelorin"), entry });
    QList<JSONValue::Member> members = document->members();
    members.append({ QStringLiteral("mcpServers"), JSONValue::object(servers) });
    const auto bytes = JSONValue::object(members).serialize(
        JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document);
    if (!bytes)
        return std::unexpected(mcpTr("The file holds a value JSON cannot write back."));

    const QFileDevice::Permissions permissions = QFile::permissions(target);
    const QString backup = backupPath();
    // Our backup name is never followed elsewhere.
    if (QFileInfo(backup).isSymLink() && !QFile::remove(backup))
        return std::unexpected(mcpTr("Couldn't replace the old backup."));
    if (auto saved = mcpWrite(backup, *original, permissions); !saved)
        return saved;
    return mcpWrite(target, *bytes, permissions, *original, beforeCommit);
}

QString MCPText::jsonQuoted(const QString &path)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    return out + u'"';
}

QString MCPText::snippet(const std::optional<QString> &server)
{
    const QString path = server.value_or(QStringLiteral("/path/to/packages/mcp-server/dist/index.js"));
    return QStringList { QStringLiteral("{"), QStringLiteral("  \"mcpServers\": {"),
        QStringLiteral("    \"pelorin\": {"), QStringLiteral("      \"command\": \"node\","),
        QStringLiteral("      \"args\": [") + jsonQuoted(path) + u']', QStringLiteral("    }"),
        QStringLiteral("  }"), QStringLiteral("}") }
        .join(u'\n');
}

QString MCPText::shellQuoted(const QString &path)
{
    QString quoted = path;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString MCPText::commandLine(const std::optional<QString> &server)
{
    return QStringLiteral("claude mcp add pelorin -- node ")
        + shellQuoted(server.value_or(QStringLiteral("/path/to/index.js")));
}

QString MCPHome::folder(const QString &home)
{
    return mcpHomeOr(home) + QStringLiteral("/.pelorin");
}

std::optional<qint64> MCPHome::portFile(const QString &home)
{
    QFile file(folder(home) + QStringLiteral("/runner.port"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(4096)).trimmed();
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 port = text.toLongLong(&ok);
    return ok ? std::optional(port) : std::nullopt;
}

bool MCPHome::tokenPresent(const QString &home)
{
    return QFileInfo::exists(folder(home) + QStringLiteral("/runner-token"));
}

} // namespace Pelorin
