#pragma once
// Installs AutoRefresh on a page widget: the page's show and hide events are its appearance and
// disappearance; its window's state comes from GuiApplicationState. Owned by the page. Its waits
// run on the boot clock, so a wait that ran out while the computer slept ends as it wakes.
#include "AutoRefresh.h"
#include "Shared/BootClock.h"

#include <QObject>

class QWidget;

namespace Pelorin {

AutoRefresh *installAutoRefresh(QWidget *page, std::chrono::milliseconds interval,
    std::function<bool()> isBusy, std::function<void()> refresh, Clock &clock = bootClock());

} // namespace Pelorin
