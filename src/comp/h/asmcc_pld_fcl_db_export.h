// FCL signals: the routing elements through which the programmable logic reaches the ports of hard blocks.
#pragma once

#include "comp/h/asmcc_model_export.h"
#include "platform/ids/db_input_port_type.h"

#include <string>

class CDB_RE_OBJECT;

struct ASMCC_PLD_FCL_ENTRY {
    bool is_input_port() const { return m_is_input_port; }
    // For the port of a family atom.
    DB_INPUT_PORT_TYPE get_input_port_type() const;

    uint32_t m_bvp_uid = 0; // names the block
    bool m_is_input_port = false;
    std::string m_db_portname;
    uint16_t m_port_index = 0;
};

// The FCL signals by the gid of their routing element, read from the DIRT tree. At most one exists at a time.
class ASMCC_PLD_FCL_DB_MODEL : public ASM_MODEL {
public:
    using UID_ATOM_MAP = std::map<uint32_t, CDB_ATOM_NODE*>;

    ASMCC_PLD_FCL_DB_MODEL();
    // A copy is not the instance.
    ASMCC_PLD_FCL_DB_MODEL(const ASMCC_PLD_FCL_DB_MODEL&) = default;
    ~ASMCC_PLD_FCL_DB_MODEL() override;

    static ASMCC_PLD_FCL_DB_MODEL* get_instance() { return m_instance; }

    bool fcl_signal_entry_exists(uint32_t re_gid) const { return m_fcl_signal_map.contains(re_gid); }
    ASMCC_PLD_FCL_ENTRY look_up_fcl_signal_entry(uint32_t re_gid) const;

    // Which BCM atom of the netlist each block is.
    void set_bvp_uid_atom_map(const UID_ATOM_MAP* map) { m_bvp_uid_atom_map = *map; }
    // Null for a uid that the map lacks.
    CDB_ATOM_NODE* get_bvp_bcm_atom(uint32_t uid) const;
    // In ascending order.
    std::vector<uint32_t> get_all_pld_fcl_gids_for_bvp_atom(const CDB_ATOM_NODE* atom) const;

    // Both are for signals that lead to an input.
    bool is_pld_port_connected_in_netlist(uint32_t re_gid) const;
    void tieoff_pld_port_in_netlist(uint32_t re_gid, bool vcc) const;

    // The first FCL signal upstream of the element that drives the input; null when there is none.
    CDB_RE_NODE* trace_fanin(const CDB_RE_OBJECT* re_iterm) const;
    // Appends the FCL signals downstream of the output, depth first.
    void trace_fanout(const CDB_RE_OBJECT* re_oterm, std::vector<CDB_RE_NODE*>& found) const;

private:
    void load_fcl_data_from_dirt();
    CDB_ATOM_NODE* get_atom_of_input(const ASMCC_PLD_FCL_ENTRY& fcl_entry) const;

    static inline ASMCC_PLD_FCL_DB_MODEL* m_instance = nullptr;
    std::map<uint32_t, ASMCC_PLD_FCL_ENTRY> m_fcl_signal_map;
    UID_ATOM_MAP m_bvp_uid_atom_map;
};
