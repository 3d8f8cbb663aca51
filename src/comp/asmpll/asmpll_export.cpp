// The operations that only a family's model answers.
#include "comp/h/asmpll_export.h"
#include "platform/base/internal_error.h"

namespace {

constexpr const char* k_illegal_call = "Illegal function call";

} // namespace

// ASMPLL_MODEL_RECORD_GROUP::get_records asks for this list, so a model used with those groups has
// to supply its own. No return follows the macro, which therefore must not hand control back.
ASMPLL_SETTING_LIST ASMPLL_MODEL_BASE::get_clkbuf_ag_index_and_setting(uint32_t, ASMDB_ARCH_GROUP_TYPE, uint32_t)
{
    INTERNAL_ERROR(k_illegal_call);
}

ASMPLL_28NM_MODEL_BASE* ASMPLL_MODEL_BASE::get_28nm_model()
{
    INTERNAL_ERROR(k_illegal_call);
}

// Being void, this would return quietly with an empty body; the error exposes the call instead.
void ASMPLL_28NM_MODEL_BASE::build_blc_to_archgroup_type_map()
{
    INTERNAL_ERROR(k_illegal_call);
}

void ASMPLL_28NM_MODEL_BASE::process_lvds_rxtx_atom(const CDB_ATOM_NODE*)
{
    INTERNAL_ERROR(k_illegal_call);
}

void ASMPLL_28NM_MODEL_BASE::process_serdes_dpa_atom(const CDB_ATOM_NODE*)
{
    INTERNAL_ERROR(k_illegal_call);
}

void ASMPLL_28NM_MODEL_BASE::process_leveling_delay_chain_atom(const CDB_ATOM_NODE*)
{
    INTERNAL_ERROR(k_illegal_call);
}
