// The walks over the LABs' atoms that find their signals.
#pragma once

#include "comp/rpt/rpt_collector.h"

#include <span>

// Walks the LABs' atoms twice, once for the inputs and once for the outputs, and only reads them.
RPT_LAB_SIGNALS rpt_find_lab_signals(std::span<const RPT_LAB> labs);
