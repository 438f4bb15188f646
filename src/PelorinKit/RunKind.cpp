/*
 * Turns a run kind into its wire text, display label and icon symbol, and wire text back into a
 * kind. The wire texts are spelled out here and again in the header's WireEnum table, so a rename
 * has to change both.
 */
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
    // Reached only by a value outside the enumerators, such as a cast integer. With no default
    // case above, a compiler that checks enum switches can point out a kind without a text.
    return {};
}

std::optional<RunKind> runKindFromRawValue(QStringView text)
{
    // Searches through rawValue, so both directions share one spelling: "app_test" matches on the
    // second pass, "App_Test" never does. A kind left out of allRunKinds would not be found.
    for (RunKind kind : allRunKinds) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QString label(RunKind kind)
{
    switch (kind) {
    case RunKind::Workflow:
        return QStringLiteral("Workflow");
    case RunKind::AppTest:
        return QStringLiteral("App test");
    case RunKind::BetaTest:
        return QStringLiteral("Beta test");
    case RunKind::LoadTest:
        return QStringLiteral("Load test");
    case RunKind::BrowserTest:
        return QStringLiteral("Browser test");
    case RunKind::AutoTest:
        return QStringLiteral("Auto test");
    }
    return {};
}

QString systemImage(RunKind kind)
{
    switch (kind) {
    case RunKind::Workflow:
        return QStringLiteral("point.3.connected.trianglepath.dotted");
    case RunKind::AppTest:
        return QStringLiteral("checklist");
    case RunKind::BetaTest:
        return QStringLiteral("ladybug");
    case RunKind::LoadTest:
        return QStringLiteral("gauge.with.dots.needle.67percent");
    case RunKind::BrowserTest:
        return QStringLiteral("safari");
    case RunKind::AutoTest:
        return QStringLiteral("wand.and.stars");
    }
    return {};
}

} // namespace Pelorin
