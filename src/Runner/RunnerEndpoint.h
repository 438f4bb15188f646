#pragma once
// One runner instance, named by its TCP port on the loopback interface, and every address derived
// from it; plus the home folder shared by the runner and the client, and the port file in which a
// running runner announces its port. A plain value: copy it freely, from any thread.
//
// An endpoint a supervisor hands out also follows that supervisor's RunnerAddress: RunnerClient
// sends through it only to the port the runner confirmed (see RunnerAddress.h), while port() and
// the addresses below show where the runner is expected.
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace Pelorin {

class RunnerAddress;

class RunnerEndpoint
{
public:
    static constexpr int defaultPort = 3847;

    RunnerEndpoint() = default;
    explicit RunnerEndpoint(int port, std::shared_ptr<const RunnerAddress> address = {})
        : m_port(port)
        , m_address(std::move(address))
    { }

    int port() const { return m_port; }
    // The supervisor's address a request through this endpoint waits for; nothing for a plain one.
    const std::shared_ptr<const RunnerAddress> &address() const { return m_address; }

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

    // The same instance: the port alone.
    friend bool operator==(const RunnerEndpoint &a, const RunnerEndpoint &b) { return a.m_port == b.m_port; }
    friend size_t qHash(const RunnerEndpoint &endpoint, size_t seed = 0) noexcept
    {
        return ::qHash(endpoint.m_port, seed);
    }

private:
    QString base(QStringView scheme) const;
    int m_port = defaultPort;
    std::shared_ptr<const RunnerAddress> m_address;
};

} // namespace Pelorin
