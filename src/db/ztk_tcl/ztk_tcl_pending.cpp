// Commands whose handlers are still to come.
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/internal_error.h"

int ztk_on_tcl_export_partition(Tcl_Interp*, const KTCL_ARGS&)
{
    not_yet_supported("export_partition");
}
