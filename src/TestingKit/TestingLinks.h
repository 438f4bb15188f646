#pragma once
// What the Browser, Load and Auto Testing pages share about addresses and folders the user or the
// runner names: whether a typed address has a host, and revealing a project folder.
#include <QString>
#include <QUrl>
#include <functional>

namespace Pelorin::TestingLinks {

// True when `text`, as typed, parses strictly as a URL that has a host: "https://app.test:3000"
// does; "localhost:3000" (read as a scheme) and "https://" do not.
bool hasHost(const QString &text);

// Opens the file manager on `path` when it names an existing folder; a file, a missing path or an
// empty text opens nothing and gives false. `open` receives the folder's file URL (the desktop's
// handler when empty). Main thread.
using Opener = std::function<bool(const QUrl &)>;
bool openFolder(const QString &path, const Opener &open = {});

} // namespace Pelorin::TestingLinks
