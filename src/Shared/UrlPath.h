#pragma once
// An already percent-encoded URL path. Everything that puts text into a request path goes through
// this type, so an id holding "/", "..", "?" or "#" can never reach another endpoint.
//
//   client.send({ .path = "/runs" });                             // literal path text
//   client.send({ .path = UrlPath::segments({"runs", runId}) });  // "/runs/<runId as one segment>"
//
// Literal text (the implicit constructors) keeps "/" as the separator and percent-encodes every
// other character a path cannot hold ("?", "#", "%", space, non-ASCII as UTF-8 bytes, ...); a "%"
// in literal text is a percent sign, never the start of an escape. segments() encodes each element
// as exactly one segment: "/" inside it is encoded too, and a segment that is "." or ".." is written
// %2E / %2E%2E; an empty one (an id the caller does not have) leaves the path lacking a segment,
// which the one HTTP call refuses to send: it would name the collection above it. The encoded text
// is used as is, never encoded a second time.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace Pelorin {

class UrlPath
{
public:
    UrlPath() = default;
    UrlPath(const QString &literal);
    UrlPath(const char *literal)
        : UrlPath(QString::fromUtf8(literal))
    { }

    static UrlPath segments(const QStringList &segments);

    QString encoded() const { return m_encoded; }
    bool isEmpty() const { return m_encoded.isEmpty(); }
    // Made by segments() with an empty element.
    bool lacksSegment() const { return m_lacksSegment; }

    // `base` (an absolute URL in text form, without query) followed by this path: a leading "/"
    // joins without doubling. Nothing when the result is not a valid URL, or when the URL library
    // would turn an encoded "." or ".." segment back into a real one (it decodes %2E, and the
    // request line is normalised), which would make the request climb out of its endpoint.
    std::optional<QUrl> appendedTo(const QString &base) const;

    friend bool operator==(const UrlPath &, const UrlPath &) = default;

private:
    QString m_encoded;
    bool m_lacksSegment = false;
};

} // namespace Pelorin
