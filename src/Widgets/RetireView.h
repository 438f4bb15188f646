#pragma once
// Retiring a view that a host swaps out (a gate's page, a settings pane, a wizard's step). The
// call that changed the host's state may come from inside that view: its button's click, or its
// model's load, which signed out and still runs on below the host. So the view leaves its layout
// and hides at once, and is deleted once control is back in the event loop, when nothing of it is
// on the stack any more. Main thread.
class QWidget;

namespace Pelorin {

// Takes `view` out of whichever layout of its parent holds it, hides it and deletes it later.
// Null does nothing.
void retireView(QWidget *view);

} // namespace Pelorin
