#pragma once
// QCustomPlot for the chart benchmarks. The library's header uses Qt's lower-case keywords, which
// this project turns off.
#define signals Q_SIGNALS
#define foreach Q_FOREACH
#include <qcustomplot.h>
#undef foreach
#undef signals
