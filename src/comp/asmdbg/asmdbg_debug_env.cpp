#include "comp/asmdbg/asmdbg.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_section.h"

ASMDBG_COMPILER_PROXY& ASMDBG_COMPILER_PROXY::get_instance()
{
    static ASMDBG_COMPILER_PROXY* s_instance = new ASMDBG_COMPILER_PROXY;
    return *s_instance;
}

void ASMDBG_COMPILER_PROXY::init_chip_entry()
{
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT_TEXT(cap_inst != nullptr, "cap_inst != NULL");
    CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    INTERNAL_ASSERT_TEXT(db_entries != nullptr, "db_entries != NULL");
    m_chip = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT_TEXT(m_chip != nullptr, "chip != NULL");
}

const DEV_DEVICE* ASMDBG_COMPILER_PROXY::get_device()
{
    if (m_device == nullptr)
        m_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(m_device != nullptr, "m_device != NULL");
    return m_device;
}

DEV_DIE_INFO* ASMDBG_COMPILER_PROXY::get_die_info()
{
    if (m_die_info == nullptr) {
        INTERNAL_ASSERT_TEXT(get_device() != nullptr, "m_device != NULL");
        m_die_info = m_device->get_die_info();
    }
    INTERNAL_ASSERT_TEXT(m_die_info != nullptr, "m_die_info != NULL");
    return m_die_info;
}

ASMDBG_DEBUG_ENV& ASMDBG_DEBUG_ENV::get_instance()
{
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
