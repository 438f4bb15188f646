#include "Settings/System/MCPClientConfig.h"

#include "Shared/FreshPages.h"
#include "Shared/JSONValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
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
    // Up to 15 digits without an exponent always come back: a double carries 15 significant
    // digits, and such a number lies well inside its normal range.
    int digits = 0;
    bool exponent = false;
    for (const char c : token) {
        digits += c >= '0' && c <= '9';
        exponent = exponent || c == 'e' || c == 'E';
    }
    if (digits <= 15 && !exponent)
        return true;
    bool ok = false;
    const double value = token.toByteArray().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    const QByteArray shortest = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    return mcpCanonical(token) == mcpCanonical(shortest);
}

// A file's bytes in memory mapped for them alone (FreshPages), placed for the parser to read in
// place.
class McpBytes
{
public:
    McpBytes() = default;
    McpBytes(McpBytes &&other) noexcept
        : m_map(std::exchange(other.m_map, nullptr))
        , m_mapped(std::exchange(other.m_mapped, 0))
        , m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_room(std::exchange(other.m_room, 0))
    { }
    McpBytes &operator=(McpBytes &&) = delete;
    ~McpBytes() { FreshPages::unmap(m_map, m_mapped); }

    QByteArrayView view() const { return { m_data, m_size }; }

    static std::optional<McpBytes> read(const QString &path, QString *error)
    {
        if (QFileInfo(path).isDir()) {
            *error = mcpTr("It is a folder, not a file.");
            return std::nullopt;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            *error = file.errorString();
            return std::nullopt;
        }
        // Nothing that large is a client's configuration (nor would the parser take it), and a
        // device without an end stops there.
        constexpr size_t largest = 0x7FFFFFFF;
        const auto expected = size_t(std::max<qint64>(file.size(), 0));
        McpBytes bytes;
        // Room for a file that grows meanwhile; more is made when it fills.
        if (expected < largest && !bytes.reserve(std::min(expected + 64 * 1024, largest), expected)) {
            *error = mcpTr("Not enough memory to read the file.");
            return std::nullopt;
        }
        for (;;) {
            if (bytes.m_size == qsizetype(bytes.m_room)) {
                if (bytes.m_room >= largest || expected >= largest) {
                    *error = mcpTr("The file is too large.");
                    return std::nullopt;
                }
                if (!bytes.reserve(std::min(bytes.m_room * 2, largest), 0)) {
                    *error = mcpTr("Not enough memory to read the file.");
                    return std::nullopt;
                }
            }
            const qint64 n = file.read(bytes.m_data + bytes.m_size, qint64(bytes.m_room) - bytes.m_size);
            if (n < 0) {
                *error = file.errorString();
                return std::nullopt;
            }
            if (n == 0)
                return bytes;
            bytes.m_size += qsizetype(n);
        }
    }

private:
    // Room for `bytes`, the bytes read so far kept. A JSON parser may read up to 64 bytes past
    // the end, and reads the text in place (rather than copying it) when they lie on the text's
    // own last page: the text starts a little in where an `expected` size would end too close.
    bool reserve(size_t bytes, size_t expected)
    {
        static const auto page = size_t(::sysconf(_SC_PAGESIZE));
        constexpr size_t padding = 64;
        const size_t offset = (expected % page == 0 || expected % page > page - padding) ? 2 * padding : 0;
        const size_t size = offset + bytes + padding;
        auto *start = static_cast<char *>(FreshPages::map(size));
        if (!start)
            return false;
        if (m_size)
            std::memcpy(start + offset, m_data, size_t(m_size));
        FreshPages::unmap(m_map, m_mapped);
        m_map = start;
        m_mapped = size;
        m_data = start + offset;
        m_room = bytes;
        return true;
    }

    void *m_map = nullptr;
    size_t m_mapped = 0; // as given to FreshPages::map
    char *m_data = nullptr;
    qsizetype m_size = 0;
    size_t m_room = 0; // bytes that fit at m_data
};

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
bool mcpRegistered(QByteArrayView bytes)
{
    const auto type = JSONValue::typeAt(bytes, { "mcpServers", "pelorin" });
    return type && *type != JSONValue::Type::Null;
}

// A file's new text, written through a small buffer: the text of a large document is never held
// whole, and the system starts writing it out while later pieces are still being made.
class McpWriter
{
public:
    explicit McpWriter(QFileDevice &file)
        : m_file(file)
        , m_buffer(new char[Chunk])
    { }

    void append(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            if (m_used == Chunk)
                flush();
            const size_t n = std::min(Chunk - m_used, size_t(bytes.size()));
            std::memcpy(m_buffer.get() + m_used, bytes.data(), n);
            m_used += n;
            bytes = bytes.sliced(qsizetype(n));
        }
    }
    // A line break and the indentation of `depth` levels.
    void lineBreak(int depth)
    {
        append("\n");
        for (int level = 0; level < depth; ++level)
            append("  ");
    }
    // `text` set `depth` levels in: each of its lines after the first starts that much further.
    void appendIndented(QByteArrayView text, int depth)
    {
        for (qsizetype at; depth > 0 && (at = text.indexOf('\n')) >= 0;) {
            append(text.first(at));
            lineBreak(depth);
            text = text.sliced(at + 1);
        }
        append(text);
    }
    // Writes what is left; false when a write failed.
    bool finish()
    {
        flush();
        return m_ok;
    }

private:
    static constexpr size_t Chunk = 256 * 1024;

    void flush()
    {
        if (m_ok && m_used > 0) {
            m_ok = m_file.write(m_buffer.get(), qint64(m_used)) == qint64(m_used) && m_file.flush();
            // Only a head start: the commit still waits until all of it is on the disk.
            if (m_ok && m_file.handle() >= 0)
                ::sync_file_range(m_file.handle(), m_written, off64_t(m_used), SYNC_FILE_RANGE_WRITE);
            m_written += off64_t(m_used);
        }
        m_used = 0;
    }

    QFileDevice &m_file;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
    off64_t m_written = 0;
    bool m_ok = true;
};

// Writes an object exactly as JSONValue serializes it pretty, sorted and in document style, but
// in pieces: a large object among the top-level members is written member by member too, so that
// no text near the size of the file is ever built (on a fresh process its pages cost more than
// the writing itself).
class McpDocumentWriter
{
public:
    explicit McpDocumentWriter(McpWriter &out)
        : m_out(out)
    { }

    // The object of `members` (the later of repeated keys wins), `depth` levels in.
    bool object(const QList<JSONValue::Member> &members, int depth)
    {
        if (members.isEmpty()) {
            m_out.append("{}");
            return true;
        }
        // Keys sort as their UTF-8 bytes, that is in code point order; repeated ones by place.
        struct McpKey
        {
            QByteArray utf8;
            qsizetype index;
        };
        std::vector<McpKey> keys;
        keys.reserve(size_t(members.size()));
        for (qsizetype i = 0; i < members.size(); ++i)
            keys.push_back({ members.at(i).first.toUtf8(), i });
        std::sort(keys.begin(), keys.end(), [](const McpKey &a, const McpKey &b) {
            return a.utf8 < b.utf8 || (a.utf8 == b.utf8 && a.index < b.index);
        });
        m_out.append("{");
        bool first = true;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i + 1 < keys.size() && keys[i + 1].utf8 == keys[i].utf8)
                continue;
            if (!std::exchange(first, false))
                m_out.append(",");
            m_out.lineBreak(depth + 1);
            appendKey(keys[i].utf8);
            m_out.append(" : ");
            if (!value(members.at(keys[i].index).second, depth + 1))
                return false;
        }
        m_out.lineBreak(depth);
        m_out.append("}");
        return true;
    }

private:
    static constexpr qsizetype SplitFrom = 8;

    bool value(const JSONValue &value, int depth)
    {
        if (depth == 1 && value.isObject() && value.count() >= SplitFrom)
            return object(value.members(), depth);
        const auto text = value.serialize(
            JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document);
        if (!text)
            return false;
        m_out.appendIndented(*text, depth);
        return true;
    }

    // In document style: "/" is escaped too.
    void appendKey(QByteArrayView utf8)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out.append("\"");
        const char *run = utf8.cbegin();
        for (const char *p = run; p != utf8.cend(); ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
                continue;
            m_out.append(QByteArrayView(run, p));
            run = p + 1;
            const char named = c == '"' ? '"'
                : c == '\\'             ? '\\'
                : c == '/'              ? '/'
                : c == '\b'             ? 'b'
                : c == '\f'             ? 'f'
                : c == '\n'             ? 'n'
                : c == '\r'             ? 'r'
                : c == '\t'             ? 't'
                                        : 0;
            if (named) {
                const char escaped[] = { '\\', named };
                m_out.append(QByteArrayView(escaped, 2));
            } else {
                const char escaped[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF] };
                m_out.append(QByteArrayView(escaped, 6));
            }
        }
        m_out.append(QByteArrayView(run, utf8.cend()));
        m_out.append("\"");
    }

    McpWriter &m_out;
};

using McpFill = std::function<std::expected<void, QString>(McpWriter &)>;

McpFill mcpBytesFill(QByteArrayView bytes)
{
    return [bytes](McpWriter &out) -> std::expected<void, QString> {
        out.append(bytes);
        return {};
    };
}

// Writes `path` through a temporary file renamed over it, with `permissions`: `fill` writes the
// text, and `beforeCommit` runs last and may still call the replacement off.
std::expected<void, QString> mcpWrite(const QString &path, QFileDevice::Permissions permissions,
    const McpFill &fill, const std::function<std::expected<void, QString>()> &beforeCommit = {})
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    McpWriter out(file);
    auto filled = fill(out);
    if (filled && !out.finish())
        filled = std::unexpected(file.errorString());
    if (!filled) {
        file.cancelWriting();
        return filled;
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
std::expected<void, QString> mcpBackUp(const QString &source, const QString &backup, QByteArrayView bytes,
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
    return mcpWrite(backup, permissions, mcpBytesFill(bytes));
}

} // namespace

bool mcpNumbersSurvive(QByteArrayView json)
{
    const auto inNumber = [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    };
    const char *p = json.data();
    const char *const end = p + json.size();
    while (p < end) {
        if (*p == '"') {
            // The string ends at the first quote after an even run of backslashes (the opening
            // quote stops the run at the latest).
            const char *quote = p + 1;
            for (;;) {
                quote = static_cast<const char *>(std::memchr(quote, '"', size_t(end - quote)));
                if (!quote)
                    return true;
                const char *run = quote;
                while (run[-1] == '\\')
                    --run;
                if ((quote - run) % 2 == 0)
                    break;
                ++quote;
            }
            p = quote + 1;
        } else if (*p == '-' || (*p >= '0' && *p <= '9')) {
            const char *number = p;
            while (p < end && inNumber(*p))
                ++p;
            if (!mcpNumberSurvives(QByteArrayView(number, p)))
                return false;
        } else {
            ++p;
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
        const auto bytes = McpBytes::read(client.path, &error);
        client.registered = bytes && mcpRegistered(bytes->view());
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
    const auto original = McpBytes::read(target, &error);
    if (!original)
        return std::unexpected(error);
    const QByteArrayView originalText = original->view();
    const auto document = JSONValue::parse(originalText);
    if (!document)
        return std::unexpected(mcpTr("The file isn't valid JSON."));
    if (!document->isObject())
        return std::unexpected(mcpTr("The file doesn't hold a JSON object."));
    if (!mcpNumbersSurvive(originalText))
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
    const auto writeDocument = [&members](McpWriter &out) -> std::expected<void, QString> {
        if (!McpDocumentWriter(out).object(members, 0))
            return std::unexpected(mcpTr("The file holds a value JSON cannot write back."));
        return {};
    };

    const QFileDevice::Permissions permissions = QFile::permissions(target);
    const QString backup = backupPath();
    // The backup is taken only once the file is known to still hold what was read.
    bool linked = false;
    const auto beforeReplacing = [&]() -> std::expected<void, QString> {
        if (beforeCommit)
            beforeCommit();
        if (!mcpStillHolds(target, originalText))
            return std::unexpected(mcpTr("The file changed meanwhile; try again."));
        // Our backup name is never followed elsewhere.
        if (QFileInfo(backup).isSymLink() && !QFile::remove(backup))
            return std::unexpected(mcpTr("Couldn't replace the old backup."));
        return mcpBackUp(target, backup, originalText, permissions, linked);
    };
    auto written = mcpWrite(target, permissions, writeDocument, beforeReplacing);
    // Not replaced after all: the backup must not stay a second name of the live file.
    if (!written && linked)
        (void)mcpWrite(backup, permissions, mcpBytesFill(originalText));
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
