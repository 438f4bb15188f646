#pragma once
// The testing pages' fixture answering the Browser and Auto Testing requests.
#include "Shared/LoadState.h"
#include "Shared/Outside.h"
#include "TestingPagesFixture.h"

namespace Pelorin::Test {

// A failed load showing exactly `text`: the runner's words and ours under them, as the page holds
// them (bounded as a peer's text is, which leaves a short one as it is).
inline LoadState failedShowing(const QString &text)
{
    return LoadState::failed(Outside(text).wrapped());
}

struct BrowserFixture : TestingPagesFixture
{
    BrowserFixture()
        : TestingPagesFixture(
            { QStringLiteral("/api/browser-testing/"), QStringLiteral("/api/auto-testing/") })
    { }
};

} // namespace Pelorin::Test
