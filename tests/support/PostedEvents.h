#pragma once
// Handles what is posted until nothing more is: layout requests, polish and style changes post
// more of their kind, a level of widgets a round. For pictures taken after a change.
#include <QCoreApplication>

namespace Pelorin::Test {

inline void handlePosted()
{
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace Pelorin::Test
