#include "UrlPath.h"

namespace Pelorin {

namespace {

// RFC 3986 pchar without "%": unreserved, sub-delims, ":" and "@".
bool isPathChar(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    static constexpr QByteArrayView allowed("-._~!$&'()*+,;=:@");
    return allowed.contains(c);
}

QString encodeText(const QString &text, bool keepSlash)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isPathChar(c) || (keepSlash && c == '/')) {
            out.append(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.append('%').append(hex[byte >> 4]).append(hex[byte & 0xF]);
        }
    }
    return QString::fromLatin1(out);
}

} // namespace

UrlPath::UrlPath(const QString &literal)
    : m_encoded(encodeText(literal, true))
{ }

UrlPath UrlPath::segments(const QStringList &segments)
{
    QString encoded;
    bool lacksSegment = false;
    for (const QString &segment : segments) {
        lacksSegment = lacksSegment || segment.isEmpty();
        encoded += u'/';
        if (segment == u"." || segment == u"..")
            encoded += QStringLiteral("%2E").repeated(segment.size());
        else
            encoded += encodeText(segment, false);
    }
    UrlPath path;
    path.m_encoded = encoded;
    path.m_lacksSegment = lacksSegment;
    return path;
}

std::optional<QUrl> UrlPath::appendedTo(const QString &base) const
{
    QString text = base;
    if (!m_encoded.isEmpty()) {
        if (text.endsWith(u'/') && m_encoded.startsWith(u'/'))
            text.chop(1);
        else if (!text.endsWith(u'/') && !m_encoded.startsWith(u'/'))
            text += u'/';
        text += m_encoded;
    }
    QUrl url = QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    if (url.adjusted(QUrl::NormalizePathSegments).path() != url.path())
        return std::nullopt;
    return url;
}

} // namespace Pelorin
