/*
 * Holds what a debug run shares in one object, including the flows it owns and the output path,
 * which joins the facade's output directory with the chip's name.
 */
#include "comp/asmdbg/asmdbg.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_section.h"

ASMDBG_DEBUG_ENV& ASMDBG_DEBUG_ENV::get_instance()
{
    // Nothing here deletes the instance, so the flows in m_flows are not destroyed at program
    // exit.
    static ASMDBG_DEBUG_ENV* s_instance = new ASMDBG_DEBUG_ENV;
    return *s_instance;
}

void ASMDBG_DEBUG_ENV::add_flow(std::unique_ptr<ASMDBG_DEBUG_FLOW> flow)
{
    m_flows.push_back(std::move(flow));
}

void ASMDBG_DEBUG_ENV::init_output_path(const CMP_FACADE& facade, const CDB_CHIP_DB_ENTRY& chip)
{
    const HDB_CHIP* hdb_chip = chip.get_chip();
    INTERNAL_ASSERT_TEXT(hdb_chip != nullptr, "hdb_chip != NULL");
    m_output_path = facade.get_output_directory().base(hdb_chip->get_name());
}
