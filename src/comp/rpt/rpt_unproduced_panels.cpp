/*
 * Gives RPT_COLLECTOR a builder returning a null table for each entry of the .def list.
 */
#include "comp/rpt/rpt_collector.h"

// Must be defined before the list is included; each name there needs a matching member declaration
// in RPT_COLLECTOR.
#define UNPRODUCED_PANEL(builder)                                                                                      \
    RPT_TABLE RPT_COLLECTOR::builder()                                                                                 \
    {                                                                                                                  \
        return nullptr;                                                                                                \
    }
#include "comp/rpt/rpt_unproduced_panels.def"
#undef UNPRODUCED_PANEL
