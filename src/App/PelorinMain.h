#pragma once
// What main() does once the QApplication exists: single instance, crash recording, the quit
// signals, the shell, its launch and the event loop. Returns the event loop's exit status.
#include <QApplication>
#include <functional>

namespace Pelorin {

class PelorinApp;

// `launched` runs right after the shell's launch, before the event loop starts.
int runPelorin(QApplication &app, const std::function<void(PelorinApp &)> &launched = {});

} // namespace Pelorin
