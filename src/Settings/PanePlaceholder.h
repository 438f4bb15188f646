#pragma once
// The stand-in of a pane whose owner has not landed: its title and one line naming the owner.
#include <QWidget>

namespace Pelorin {

QWidget *panePlaceholder(const QString &symbol, const QString &title, const QString &line);

} // namespace Pelorin
