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
    // The last round may read a reply that shows a widget; its layout is posted. These rounds read
    // nothing new, so what is measured next is laid out.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace Pelorin::Test
