#pragma once
// What the App Testing pages' views share: a toolbar button, and the panels, clipboard and file
// opener a page model is given.
#include "AppTesting/AppTestFiles.h"

#include <QPointer>
#include <memory>

class QToolButton;
class QWidget;

namespace Pelorin {

// Text beside its symbol, flat, with the pointing hand.
QToolButton *appTestToolButton(const QString &text, const QString &symbol, const QString &help);

// The kit's save panel over whatever widget `host` holds when it opens, the clipboard as plain text
// and the desktop's file opener.
AppTestFiles appTestDesktopFiles(std::shared_ptr<QPointer<QWidget>> host);

} // namespace Pelorin
