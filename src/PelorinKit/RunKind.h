#pragma once
// The kinds of run the runner keeps, as the cloud and in-app links name them.
#include "Shared/JSONDecoder.h"

#include <QString>
#include <array>
#include <optional>

namespace Pelorin {

enum class RunKind { Workflow, AppTest, BetaTest, LoadTest, BrowserTest, AutoTest };

inline constexpr std::array allRunKinds { RunKind::Workflow, RunKind::AppTest, RunKind::BetaTest,
    RunKind::LoadTest, RunKind::BrowserTest, RunKind::AutoTest };

// "workflow", "app_test", "beta_test", "load_test", "browser_test", "auto_test".
QString rawValue(RunKind kind);
// Exact, case-sensitive.
std::optional<RunKind> runKindFromRawValue(QStringView text);
// "Workflow", "App test", "Beta test", "Load test", "Browser test", "Auto test".
QString label(RunKind kind);
// The symbol name of the kind in the icon registry.
QString systemImage(RunKind kind);

template<> struct WireEnum<RunKind>
{
    static constexpr std::array cases { std::pair { RunKind::Workflow, "workflow" },
        std::pair { RunKind::AppTest, "app_test" }, std::pair { RunKind::BetaTest, "beta_test" },
        std::pair { RunKind::LoadTest, "load_test" }, std::pair { RunKind::BrowserTest, "browser_test" },
        std::pair { RunKind::AutoTest, "auto_test" } };
};

} // namespace Pelorin
