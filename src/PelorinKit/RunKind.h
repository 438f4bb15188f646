#pragma once
// The kinds of run the runner keeps, as the cloud and in-app links name them.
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

} // namespace Pelorin
