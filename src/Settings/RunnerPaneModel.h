#pragma once
// The gate's pure rules live in the pane kit, beside the gate.
#include "Panes/RunnerPaneModel.h"
