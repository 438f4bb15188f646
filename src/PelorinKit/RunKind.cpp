#include "PelorinKit/RunKind.h"

namespace Pelorin {

QString rawValue(RunKind kind)
{
    switch (kind) {
    case RunKind::Workflow:
        return QStringLiteral("workflow");
    case RunKind::AppTest:
        return QStringLiteral("app_test");
    case RunKind::BetaTest:
        return QStringLiteral("beta_test");
    case RunKind::LoadTest:
        return QStringLiteral("load_test");
    case RunKind::BrowserTest:
        return QStringLiteral("browser_test");
    case RunKind::AutoTest:
        return QStringLiteral("auto_test");
    }
    return {};
}

std::optional<RunKind> runKindFromRawValue(QStringView text)
{
    for (RunKind kind : allRunKinds) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

} // namespace Pelorin
