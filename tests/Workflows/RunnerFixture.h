#pragma once
// The fake runner fixture with the link the workflow models take.
#include "FakeRunnerFixture.h"
#include "Workflows/WFRunner.h"

namespace Pelorin::Test {

struct RunnerFixture : FakeRunnerFixture
{
    WFRunnerLink link() { return { *supervisor, auth }; }
};

} // namespace Pelorin::Test
