#pragma once

// Include QCustomPlot through this header. Two inline templates of
// qcustomplot.h use the foreach keyword, which this program switches off
// (QT_NO_FOREACH); a range loop stands in for it while the header is read.
#ifndef foreach
#define foreach(declaration, container) for (declaration : container)
#define CORVANE_CUSTOMPLOT_FOREACH
#endif

#include <qcustomplot.h>

#ifdef CORVANE_CUSTOMPLOT_FOREACH
#undef foreach
#undef CORVANE_CUSTOMPLOT_FOREACH
#endif
