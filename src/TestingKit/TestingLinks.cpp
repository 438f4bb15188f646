/*
 * Parses typed addresses strictly and hands existing folders to the desktop as file URLs.
 */
#include "TestingKit/TestingLinks.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace Pelorin::TestingLinks {

bool hasHost(const QString &text)
{
    // QUrl's default tolerant mode would repair some mistyped addresses instead of rejecting them.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

bool openFolder(const QString &path, const Opener &open)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    // fromLocalFile() keeps a relative path relative, so it is made absolute first.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return open ? open(url) : QDesktopServices::openUrl(url);
}

} // namespace Pelorin::TestingLinks
