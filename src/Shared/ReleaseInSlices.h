#pragma once
// Frees a large container a slice at a time on later turns of the main event loop, so dropping a
// list of 100,000 rows is not one long step. The container is moved out at once; the caller's
// object is left empty and may go. Main thread only.
#include "Shared/NextTurn.h"

#include <memory>

namespace Pelorin {

template<typename Container> void releaseInSlices(Container &&container, qsizetype slice = 10'000)
{
    if (qsizetype(container.size()) <= slice) {
        Container gone = std::move(container);
        return;
    }
    auto held = std::make_shared<Container>(std::move(container));
    struct Step
    {
        std::shared_ptr<Container> held;
        qsizetype slice;
        void operator()() const
        {
            for (qsizetype i = 0; i < slice && !held->empty(); ++i)
                held->pop_back();
            if (!held->empty())
                runOnNextTurn(*this);
        }
    };
    runOnNextTurn(Step { held, slice });
}

} // namespace Pelorin
