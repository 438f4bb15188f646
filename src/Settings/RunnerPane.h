#pragma once
// The gate of runner-backed panes lives in the pane kit, where every page with panes reaches it.
#include "Panes/RunnerPane.h"
