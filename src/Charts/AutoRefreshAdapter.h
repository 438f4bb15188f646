#pragma once
// Installs AutoRefresh on a page widget: the page's show and hide events are its appearance and
// disappearance; its window's state comes from GuiApplicationState. Owned by the page.
#include "AutoRefresh.h"

#include <QObject>

class QWidget;

namespace Pelorin {

AutoRefresh *installAutoRefresh(QWidget *page, std::chrono::milliseconds interval,
    std::function<bool()> isBusy, std::function<void()> refresh, Clock &clock = Clock::system());

} // namespace Pelorin
