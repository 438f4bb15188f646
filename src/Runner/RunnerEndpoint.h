#pragma once
// One runner instance, named by its TCP port on the loopback interface, and every address derived
// from it; plus the home folder shared by the runner and the client, and the port file in which a
// running runner announces its port. A plain value: copy it freely, from any thread.
#include <QString>
#include <QUrl>
#include <optional>

namespace Pelorin {

class RunnerEndpoint
{
public:
    static constexpr int defaultPort = 3847;

    constexpr RunnerEndpoint() = default;
    constexpr explicit RunnerEndpoint(int port)
        : m_port(port)
    { }

    int port() const { return m_port; }

    QUrl api() const; // http://127.0.0.1:<port>/api
    QUrl events() const; // ws://127.0.0.1:<port>/events
    // The http(s) URL a record gives, or the runner's /artifacts URL for a path under the home
    // folder. Nothing for an empty path, an unparsable URL, or a path whose "." or ".." segments
    // would lead out of /artifacts.
    std::optional<QUrl> artifactURL(const std::optional<QString> &path) const;

    // PELORIN_HOME when set and not empty (verbatim; a relative path is taken from the current
    // directory), else ~/.pelorin. Read on every call; never created here.
    static QString pelorinHome();
    // The port in <home>/runner.port: whitespace around it ignored, an optional sign, decimal
    // digits and nothing else, 1 to 65535. Nothing otherwise (missing, unreadable, not UTF-8, not a
    // regular file).
    static std::optional<int> portFromFile();

    friend bool operator==(RunnerEndpoint, RunnerEndpoint) = default;
    friend size_t qHash(RunnerEndpoint endpoint, size_t seed = 0) noexcept
    {
        return ::qHash(endpoint.m_port, seed);
    }

private:
    QString base(QStringView scheme) const;
    int m_port = defaultPort;
};

} // namespace Pelorin
