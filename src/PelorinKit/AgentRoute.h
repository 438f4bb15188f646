#pragma once
// An in-app link of the cloud agent ("/apps/site-1", "/runs/app_test/42") read as a destination.
// Parsing never fails: whatever names nothing the client can show is Unknown. Pure; any thread.
#include "PelorinKit/RunKind.h"

#include <QString>
#include <optional>

namespace Pelorin {

struct AgentRoute
{
    enum class Kind {
        Apps,
        Insights,
        Users,
        Explorer,
        Projects,
        Code,
        Developers,
        Billing,
        Settings,
        Errors,
        Runs,
        Run,
        Report,
        Agent,
        Docs,
        Findings,
        Finding,
        Macs,
        Prompts,
        Prompt,
        Inbox,
        Unknown,
    };

    Kind kind = Kind::Unknown;
    // The id of Apps, Errors (digits), Run, Finding and Prompt; the run id of Report; the path
    // of Unknown.
    std::optional<QString> id;
    // Run and Report only.
    std::optional<RunKind> runKind;

    static AgentRoute fromHref(QStringView href);

    friend bool operator==(const AgentRoute &, const AgentRoute &) = default;
};

namespace Internal {
// An id piece as links may carry it: present, at most 200 characters, not "." or "..", and free of
// "/", "\" and control characters (checked after percent decoding).
bool isValidRoutePiece(const QString &piece);
} // namespace Internal

} // namespace Pelorin
