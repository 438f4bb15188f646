#pragma once
// The outcome of a pane's connection test, as PaneTestResultLabel shows it.
#include "Shared/ShownText.h"

namespace Pelorin {

struct PaneTestResult
{
    enum class Kind { Ok, Failed, Testing };
    Kind kind = Kind::Testing;
    ShownText text; // Ok and Failed: our words, or a sentence or a failure's message from outside

    static PaneTestResult ok(ShownText text) { return { Kind::Ok, std::move(text) }; }
    static PaneTestResult failed(ShownText text) { return { Kind::Failed, std::move(text) }; }
    static PaneTestResult testing() { return {}; }
    friend bool operator==(const PaneTestResult &, const PaneTestResult &) = default;
};

} // namespace Pelorin
