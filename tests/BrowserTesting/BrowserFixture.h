#pragma once
// The testing pages' fixture answering the Browser and Auto Testing requests.
#include "TestingPagesFixture.h"

namespace Pelorin::Test {

struct BrowserFixture : TestingPagesFixture
{
    BrowserFixture()
        : TestingPagesFixture(
            { QStringLiteral("/api/browser-testing/"), QStringLiteral("/api/auto-testing/") })
    { }
};

} // namespace Pelorin::Test
