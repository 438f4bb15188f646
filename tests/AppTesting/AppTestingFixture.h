#pragma once
// The testing pages' fixture answering the App Testing requests.
#include "TestingPagesFixture.h"

namespace Pelorin::Test {

struct AppTestingFixture : TestingPagesFixture
{
    AppTestingFixture()
        : TestingPagesFixture({ QStringLiteral("/api/app-testing/") })
    { }
};

} // namespace Pelorin::Test
