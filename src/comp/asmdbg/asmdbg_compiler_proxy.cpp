/*
 * Gives the debug flows one shared access to the project's chip entry and device. init_chip_entry
 * has to run before get_chip_entry returns anything but null, while the device and its die
 * information are fetched on first use and then kept.
 */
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
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static ASMDBG_COMPILER_PROXY* s_instance = new ASMDBG_COMPILER_PROXY;
    return *s_instance;
}

void ASMDBG_COMPILER_PROXY::init_chip_entry()
{
    // The checks follow the chain of lookups, so the text names the first link that is absent.
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "hdb_mgr");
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
        // This call also fills m_device, which the next line reads directly.
        INTERNAL_ASSERT_TEXT(get_device() != nullptr, "m_device != NULL");
        m_die_info = m_device->get_die_info();
    }
    INTERNAL_ASSERT_TEXT(m_die_info != nullptr, "m_die_info != NULL");
    return m_die_info;
}
