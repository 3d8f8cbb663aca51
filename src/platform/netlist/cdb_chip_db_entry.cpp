/*
 * Carries out the ownership moves of the chip entry, above all the replacement of its atom
 * netlist. A new netlist is attached only after release_atom_netlist() has cut the old one off
 * from its routing, this entry and the hierarchy. The smaller records beside it are created,
 * replaced or dropped on demand.
 */
#include "platform/netlist/cdb_chip_db_entry.h"

#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/msf_mask_file.h"

CDB_CHIP_DB_ENTRY::CDB_CHIP_DB_ENTRY()
    : m_re_netlist(std::make_unique<CDB_RE_NETLIST>()), m_dfp_result(std::make_unique<CDB_DFP_RESULT>()),
      m_power_tiles(std::make_unique<CDB_PWR_TILE_SETTING_INFO>())
{}

// Defaulted here because the unique_ptr members need complete types to delete what they hold.
CDB_CHIP_DB_ENTRY::~CDB_CHIP_DB_ENTRY() = default;

void CDB_CHIP_DB_ENTRY::set_pr_masks(MSF_PR_MASKS* masks)
{
    m_pr_masks.reset(masks);
}

void CDB_CHIP_DB_ENTRY::set_asd_masks(MSF_MASKS* masks)
{
    m_asd_masks.reset(masks);
}

std::string CDB_CHIP_DB_ENTRY::get_device_name() const
{
    // Both bounds are exclusive, so the invalid part and everything from DEV_PART_GENERIC up give
    // an empty name.
    return m_part > DEV_PART_INVALID && m_part < DEV_PART_GENERIC ? dstr_get_user_string(m_part) : std::string();
}

CDB_ATOM_NETLIST* CDB_CHIP_DB_ENTRY::set_atom_netlist(std::unique_ptr<CDB_ATOM_NETLIST> netlist)
{
    // Must be read before the release, which leaves m_atom_netlist null.
    const bool was_current = m_atom_netlist && CDB_ATOM_NODE::get_netlist() == m_atom_netlist.get();
    // The returned pointer is dropped, so the old netlist is destroyed here.
    release_atom_netlist();
    m_atom_netlist = std::move(netlist);
    m_re_netlist->set_associated_atom_netlist(m_atom_netlist.get());
    if (m_atom_netlist)
        m_atom_netlist->move_to_chip_entry(this);
    if (was_current)
        CDB_ATOM_NODE::set_netlist(m_atom_netlist.get());
    return m_atom_netlist.get();
}

void CDB_CHIP_DB_ENTRY::set_atom_netlist(CDB_ATOM_NETLIST* netlist)
{
    // Without this test the entry's own netlist would be released, destroyed and then stored
    // again.
    if (netlist != m_atom_netlist.get())
        set_atom_netlist(std::unique_ptr<CDB_ATOM_NETLIST>(netlist));
}

std::unique_ptr<CDB_ATOM_NETLIST> CDB_CHIP_DB_ENTRY::release_atom_netlist()
{
    m_re_netlist->clear_all_data();
    m_re_netlist->set_associated_atom_netlist(nullptr);
    if (m_atom_netlist) {
        m_atom_netlist->move_to_chip_entry(nullptr);
        // The hierarchy belongs to the database entries, which the netlist may now outlive.
        for (CDB_ATOM_NODE* atom : *m_atom_netlist)
            atom->set_hierarchy(nullptr);
    }
    return std::move(m_atom_netlist);
}

bool CDB_CHIP_DB_ENTRY::is_re_netlist_empty() const
{
    return !m_re_netlist->has_nodes();
}

CDB_BRACKWEN_INFO* CDB_CHIP_DB_ENTRY::initialize_brackwen_info()
{
    if (!m_brackwen_info)
        m_brackwen_info = std::make_unique<CDB_BRACKWEN_INFO>();
    return m_brackwen_info.get();
}

void CDB_CHIP_DB_ENTRY::clear_brackwen_info()
{
    // A saved list protects the record even when it holds no names.
    if (m_brackwen_info && !m_brackwen_info->unused_pins)
        m_brackwen_info.reset();
}

void CDB_CHIP_DB_ENTRY::set_default_io_standard(DEV_IO_STANDARD_ENUM standard, int bank_count, DEV_VOLTAGE_ENUM voltage)
{
    m_default_io_standard = standard;
    // Old banks must go: after 8 banks, a call with 4 would otherwise still leave 8 entries.
    m_bank_voltages.clear();
    for (int bank = 0; bank < bank_count; ++bank)
        m_bank_voltages[bank] = voltage;
}
