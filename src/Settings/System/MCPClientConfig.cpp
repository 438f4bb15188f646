#include "Settings/System/MCPClientConfig.h"

#include "Shared/JSONValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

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

// Whether the file at `path` still holds exactly `bytes`; read in small pieces, nothing kept.
bool mcpStillHolds(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    char chunk[64 * 1024];
    qsizetype at = 0;
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0 || at + n > bytes.size())
            return false;
        if (n == 0)
            return at == bytes.size();
        if (std::memcmp(chunk, bytes.data() + at, size_t(n)) != 0)
            return false;
        at += qsizetype(n);
    }
}

// Whether the text is a JSON object whose mcpServers object holds a pelorin member that is not
// null. Looked up without building the document: a client's file may be large.
bool mcpRegistered(const QByteArray &bytes)
{
    const auto type = JSONValue::typeAt(bytes, { "mcpServers", "pelorin" });
    return type && *type != JSONValue::Type::Null;
}

// `document` with its member `key` set to `value`, written pretty and sorted. Rebuilding a large
// document node by node costs as much as parsing it, so the top level is written as a small
// skeleton whose values are unique stand-ins, and each member's own text takes its stand-in's place.
std::optional<QByteArray> mcpDocumentWith(
    const JSONValue &document, const QString &key, const JSONValue &value)
{
    const QString nonce = QUuid::createUuid().toString(QUuid::Id128);
    QList<JSONValue::Member> members = document.members();
    members.append({ key, value });
    QList<JSONValue::Member> skeleton;
    QHash<QByteArray, JSONValue> standIns;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QString token = QStringLiteral("@%1-%2@").arg(nonce).arg(i);
        skeleton.append({ members.at(i).first, JSONValue(token) });
        standIns.insert('"' + token.toUtf8() + '"', members.at(i).second);
    }
    const auto frame = JSONValue::object(skeleton).serialize(
        JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document);
    if (!frame)
        return std::nullopt;
    // The output in order: a piece of the frame, a member's text, ..., the frame's last piece.
    struct McpPiece
    {
        QByteArrayView frame;
        QByteArray text;
        qsizetype lines = 0;
    };
    std::vector<McpPiece> pieces;
    const QByteArray marker = "\"@" + nonce.toUtf8() + '-';
    qsizetype from = 0;
    qsizetype total = 0;
    size_t largest = 0;
    while (true) {
        const qsizetype at = frame->indexOf(marker, from);
        if (at < 0)
            break;
        const qsizetype end = frame->indexOf("@\"", at + marker.size()) + 2;
        const auto found = standIns.constFind(frame->sliced(at, end - at));
        if (found == standIns.cend())
            return std::nullopt;
        auto text = found->serialize(
            JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document);
        if (!text)
            return std::nullopt;
        // A member sits one level in; a JSON text holds no raw line break but between its lines.
        const auto lines = qsizetype(std::count(text->cbegin(), text->cend(), '\n'));
        total += at - from + text->size() + 2 * lines;
        if (!pieces.empty() && text->size() > pieces[largest].text.size())
            largest = pieces.size();
        pieces.push_back({ QByteArrayView(*frame).sliced(from, at - from), std::move(*text), lines });
        from = end;
    }
    const QByteArrayView last = QByteArrayView(*frame).sliced(from);
    total += last.size();
    if (pieces.empty())
        return frame;
    // The largest member's text (most of a large file) grows into the whole output where it
    // lies rather than being copied into fresh memory: everything after it is written from the
    // end, it moves right in place, and what comes before it is written in front.
    QByteArray out = std::move(pieces[largest].text);
    const qsizetype largestSize = out.size();
    out.resize(total);
    char *const base = out.data();
    const auto indentInto = [](char *dst, QByteArrayView text) {
        const char *p = text.data();
        const char *const end = p + text.size();
        for (const char *line; (line = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))));) {
            const auto n = size_t(line + 1 - p);
            std::memcpy(dst, p, n);
            dst[n] = ' ';
            dst[n + 1] = ' ';
            dst += n + 2;
            p = line + 1;
        }
        std::memcpy(dst, p, size_t(end - p));
    };
    qsizetype w = total - last.size();
    std::memcpy(base + w, last.data(), size_t(last.size()));
    for (size_t i = pieces.size() - 1; i > largest; --i) {
        w -= pieces[i].text.size() + 2 * pieces[i].lines;
        indentInto(base + w, pieces[i].text);
        w -= pieces[i].frame.size();
        std::memcpy(base + w, pieces[i].frame.data(), size_t(pieces[i].frame.size()));
    }
    // In place, from the last line back: every line moves right, onto bytes already moved.
    const char *src = base + largestSize;
    char *d = base + w;
    for (qsizetype lines = pieces[largest].lines; lines > 0; --lines) {
        const auto *line = static_cast<const char *>(::memrchr(base, '\n', size_t(src - base)));
        const auto tail = size_t(src - (line + 1));
        d -= tail;
        std::memmove(d, line + 1, tail);
        d -= 3;
        d[0] = '\n';
        d[1] = ' ';
        d[2] = ' ';
        src = line;
    }
    d -= src - base;
    std::memmove(d, base, size_t(src - base));
    w = 0;
    for (size_t i = 0; i <= largest; ++i) {
        std::memcpy(base + w, pieces[i].frame.data(), size_t(pieces[i].frame.size()));
        w += pieces[i].frame.size();
        if (i == largest)
            break;
        indentInto(base + w, pieces[i].text);
        w += pieces[i].text.size() + 2 * pieces[i].lines;
    }
    Q_ASSERT(base + w == d);
    return out;
}

// Writes `bytes` to `path` through a temporary file renamed over it, with `permissions`.
// `beforeCommit` runs last and may still call the replacement off.
std::expected<void, QString> mcpWrite(const QString &path, const QByteArray &bytes,
    QFileDevice::Permissions permissions,
    const std::function<std::expected<void, QString>()> &beforeCommit = {})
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
    if (beforeCommit) {
        if (auto go = beforeCommit(); !go) {
            file.cancelWriting();
            return go;
        }
    }
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

// Makes `backup` a second name of the file at `source`, which the replacement of `source` then
// leaves alone: the backup costs no copy. Where no link can be made (another file system), the
// bytes are written instead. `linked`: whether the backup is still the live file.
std::expected<void, QString> mcpBackUp(const QString &source, const QString &backup, const QByteArray &bytes,
    QFileDevice::Permissions permissions, bool &linked)
{
    const QByteArray temp
        = QFile::encodeName(backup + u'.' + QUuid::createUuid().toString(QUuid::Id128).left(12));
    if (::link(QFile::encodeName(source).constData(), temp.constData()) == 0) {
        if (::rename(temp.constData(), QFile::encodeName(backup).constData()) == 0) {
            linked = true;
            return {};
        }
        ::unlink(temp.constData());
    }
    return mcpWrite(backup, bytes, permissions);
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
        client.registered = bytes && mcpRegistered(*bytes);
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
    const auto bytes = mcpDocumentWith(*document, QStringLiteral("mcpServers"), JSONValue::object(servers));
    if (!bytes)
        return std::unexpected(mcpTr("The file holds a value JSON cannot write back."));

    const QFileDevice::Permissions permissions = QFile::permissions(target);
    const QString backup = backupPath();
    // Our backup name is never followed elsewhere.
    if (QFileInfo(backup).isSymLink() && !QFile::remove(backup))
        return std::unexpected(mcpTr("Couldn't replace the old backup."));
    // The backup is taken only once the file is known to still hold what was read.
    bool linked = false;
    const auto beforeReplacing = [&]() -> std::expected<void, QString> {
        if (beforeCommit)
            beforeCommit();
        if (!mcpStillHolds(target, *original))
            return std::unexpected(mcpTr("The file changed meanwhile; try again."));
        return mcpBackUp(target, backup, *original, permissions, linked);
    };
    auto written = mcpWrite(target, *bytes, permissions, beforeReplacing);
    // Not replaced after all: the backup must not stay a second name of the live file.
    if (!written && linked)
        (void)mcpWrite(backup, *original, permissions);
    return written;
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
