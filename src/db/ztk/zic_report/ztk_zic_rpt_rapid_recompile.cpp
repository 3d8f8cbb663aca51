// What a rapid recompile kept of the previous fit's placement and routing.
#include "db/ztk/zic_report/ztk_zic_rpt_impl.h"

#include "platform/base/internal_error.h"

void ZTK_ZIC_RPT_IMPL::update_rapid_recompile_placement_preservation(const BPM_BOUNDARY_PORT_MANAGER*)
{
    not_yet_supported("rapid-recompile placement preservation");
}

void ZTK_ZIC_RPT_IMPL::update_rapid_recompile_routing_preservation(const BPM_BOUNDARY_PORT_MANAGER*)
{
    not_yet_supported("rapid-recompile routing preservation");
}
