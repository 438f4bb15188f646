#pragma once
// The stand-in of a pane whose owner has not landed: its title and one line naming the owner.
#include "Shared/ShownText.h"

#include <QWidget>

namespace Pelorin {

QWidget *panePlaceholder(const QString &symbol, const ShownText &title, const ShownText &line);

} // namespace Pelorin
