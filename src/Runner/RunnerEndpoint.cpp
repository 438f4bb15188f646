/*
 * Builds the runner's loopback addresses from the stored port, and separately locates the home
 * folder and reads the port announced there. The addresses share one prefix builder, so the port
 * enters them in a single place. A port file passes a file check, strict UTF-8 decoding, decimal
 * parsing and a range check in turn; failing any of them gives nothing.
 */
#include "RunnerEndpoint.h"

#include "Shared/UrlPath.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <filesystem>
#include <limits>

namespace Pelorin {

namespace {

const QString portFileName = QStringLiteral("runner.port");
const QString homeMarker = QStringLiteral(".pelorin/");

// Optional sign and decimal digits only; nothing when it overflows 64 bits.
std::optional<qint64> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate negatively so that the 64-bit minimum fits.
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tested before the multiplication, since signed overflow is undefined. With value at
        // -922337203685477580 a digit 8 still passes and gives the 64-bit minimum, while 9 is
        // refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so negating it would overflow.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace

QString RunnerEndpoint::base(QStringView scheme) const
{
    return scheme % u"://127.0.0.1:" % QString::number(m_port);
}

QUrl RunnerEndpoint::api() const
{
    return QUrl(base(u"http") + u"/api");
}

QUrl RunnerEndpoint::events() const
{
    return QUrl(base(u"ws") + u"/events");
}

std::optional<QUrl> RunnerEndpoint::artifactURL(const std::optional<QString> &path) const
{
    if (!path || path->isEmpty())
        return std::nullopt;
    const QString &text = *path;
    if (text.startsWith(u"http://") || text.startsWith(u"https://")) {
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() ? std::optional(url) : std::nullopt;
    }
    // Whatever precedes the first marker is dropped: "/home/u/.pelorin/runs/7/a.png" becomes
    // "runs/7/a.png". Without a marker the text counts as relative to runs/, so "7/a.png" ends up
    // the same.
    const qsizetype marker = text.indexOf(homeMarker);
    QString relative = marker >= 0 ? text.mid(marker + homeMarker.size()) : text;
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    while (relative.endsWith(u'/'))
        relative.chop(1);
    if (!relative.startsWith(u"runs/") && marker < 0)
        relative.prepend(u"runs/");
    // Splitting an empty string yields one empty segment, so that case gets an empty path instead.
    const UrlPath segments = relative.isEmpty() ? UrlPath() : UrlPath::segments(relative.split(u'/'));
    return segments.appendedTo(base(u"http") + u"/artifacts");
}

QString RunnerEndpoint::pelorinHome()
{
    const QString configured = qEnvironmentVariable("PELORIN_HOME");
    if (!configured.isEmpty())
        return QDir::isAbsolutePath(configured) ? configured : QDir::currentPath() + u'/' + configured;
    return QDir::homePath() + u"/.pelorin";
}

std::optional<int> RunnerEndpoint::portFromFile()
{
    const QString path = pelorinHome() + u'/' + portFileName;
    // A FIFO or device in its place must not block or flood the caller.
    std::error_code error;
    if (!std::filesystem::is_regular_file(
            std::filesystem::path(QFile::encodeName(path).toStdString()), error))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString runs the decoder, so hasError() is meaningful only after it.
    // Stateless also makes a sequence cut off at the end of the file an error.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    const std::optional<qint64> value = parseDecimal(QStringView(text).trimmed());
    // Checked at 64 bits before narrowing: 4294971143 would otherwise turn into 3847.
    if (!value || *value < 1 || *value > 65535)
        return std::nullopt;
    return int(*value);
}

} // namespace Pelorin
