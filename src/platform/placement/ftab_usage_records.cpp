/*
 * Fills process-wide records of fit attempts, memory atoms and PLL messages, each reached through
 * an instance created on first use. Memory counts are rebuilt for the netlist passed in, while
 * message counts add up over calls.
 */
#include "platform/placement/ftab_usage_records.h"

#include "platform/base/message.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_usage_data.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

bool FTAB_UTIL::tv2_enabled()
{
    return ZCU_TV2_UTIL::tv2_enabled();
}

FTAB_INTERNALS* FTAB_INTERNALS::get_instance()
{
    static FTAB_INTERNALS s_instance;
    return &s_instance;
}

FTAB_INTERNALS::ATTEMPT* FTAB_INTERNALS::get_current_attempt()
{
    // The word must hold an integer, or std::get throws. An unset word reads as 0 and gives null.
    const int attempt = std::get<int>(get_word(FIT_ATTEMPTS));
    // Indexing creates an empty attempt the first time that its number is asked for.
    return attempt > 0 ? &m_attempts[attempt] : nullptr;
}

FTAB_RAM_USAGE* FTAB_RAM_USAGE::get_instance()
{
    static FTAB_RAM_USAGE s_instance;
    return &s_instance;
}

void FTAB_RAM_USAGE::collect_tv2_data(const CDB_ATOM_NETLIST* netlist)
{
    m_atom_counts.clear();
    for (const CDB_ATOM_NODE* atom : netlist->nodes())
        if (atom->is_ram() || atom->is_lutram())
            ++m_atom_counts[dstr_get_debug_string(atom->get_default_dev_element())];
}

FTAB_PLL_USAGE* FTAB_PLL_USAGE::get_instance()
{
    static FTAB_PLL_USAGE s_instance;
    return &s_instance;
}

void FTAB_PLL_USAGE::collect_msg(const MSG_POST& message)
{
    if (message.get_id_name().find("PLL") != std::string::npos)
        ++m_message_counts[message.get_id()];
}
