#pragma once
// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1.ShowItems).
// When no file manager answers on the session bus, `fallback` runs instead (the caller opens the
// folder). Returns at once; main thread.
#include <QString>
#include <functional>

namespace Pelorin {

void revealFile(const QString &path, std::function<void()> fallback);

} // namespace Pelorin
