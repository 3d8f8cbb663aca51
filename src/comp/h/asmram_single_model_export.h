#pragma once

#include "comp/h/asmram_model_export.h"

#include <array>

class CDB_RE_OBJECT;

// One memory block: the modes of its two ports, what drives each of its physical input lines, and which data bit each
// data line carries. All of it accumulates over the atoms of the block.
class ASM_SINGLE_RAM_MODEL_BASE : public ASM_RAM_MODEL_SPACE {
public:
    // One physical input line.
    struct RAM_SOURCE_SIGNAL_DATA {
        const CDB_RE_OBJECT* source_oterm = nullptr; // null for a constant as well
        bool is_inverted = false;
        bool is_locked = false;
        bool is_used = false;
        bool is_pia = false; // the signal arrives on a PIA line
        const RAM_SOURCE_SIGNAL_DATA* clock_enable_signal = nullptr;

        // Disregards the lock.
        bool operator==(const RAM_SOURCE_SIGNAL_DATA& other) const;
    };
    using LINES = std::vector<RAM_SOURCE_SIGNAL_DATA>;
    // Who holds a PIA line.
    using PIA_USER = std::pair<DB_INPUT_PORT_TYPE, const RAM_SOURCE_SIGNAL_DATA*>;
    static constexpr PIA_USER UNUSED_PORT{static_cast<DB_INPUT_PORT_TYPE>(-1), nullptr};
    static constexpr PIA_USER BLOCKED_PORT{static_cast<DB_INPUT_PORT_TYPE>(-2), nullptr};

    // The maps must outlive the model.
    ASM_SINGLE_RAM_MODEL_BASE(const PORT_MAPS& port_maps, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    ASM_SINGLE_RAM_MODEL_BASE(const ASM_SINGLE_RAM_MODEL_BASE&) = delete;
    ASM_SINGLE_RAM_MODEL_BASE& operator=(const ASM_SINGLE_RAM_MODEL_BASE&) = delete;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

    const std::vector<DB_BIT_SETTING>& get_content() const { return m_content; }
    RAM_USAGE_TYPE get_ram_usage() const { return m_ram_usage; }
    const CDB_RAM_MODE& get_ram_mode(PORT_NAME port) const;
    const DATA_MAP& get_data_out_physical_to_logical_map(PORT_NAME port) const;
    // The routing element on a PIA line; null when the line is free.
    const CDB_RE_NODE* look_up_pia_connection(uint32_t pia_bit) const;
    // The line that carries the port's source; -1 when the port has none.
    int32_t look_up_port_index(DB_INPUT_PORT_TYPE port, RAM_INPUT_PORT_TYPE type, CDB_ATOM_NODE* atom) const;
    // Null for a line that is constant or unused. `pia_slot` gets the place of its PIA line on its side of the block.
    const CDB_RE_NODE* look_up_port_source(RAM_INPUT_PORT_TYPE type, uint32_t line_index, uint32_t* pia_slot) const;
    CDB_ATOM_ITERM* look_up_physical_iterm(DB_INPUT_PORT_TYPE port, uint32_t index, RAM_INPUT_PORT_TYPE type,
                                           CDB_ATOM_NODE* atom) const;
    bool port_is_inverted(RAM_INPUT_PORT_TYPE type, uint32_t line_index) const;
    bool port_is_used(RAM_INPUT_PORT_TYPE type, uint32_t line_index) const;
    // The block clock that drives a row-clock select, and the LAB line that drives a LEIM; or ASM_RAM_NONE.
    uint32_t get_rowclk_line(uint32_t rowclk_index) const;
    uint32_t get_leim_lab_line(uint32_t leim_index) const;

    // Nothing for a block that is not used.
    virtual void print(std::ostream& out, int indent, DEV_GLOBAL_ID location, int32_t asm_index) const;
    static void print_source_signal_data(const RAM_SOURCE_SIGNAL_DATA* source_signal, std::ostream& out, int tabs);

protected:
    virtual void process_ram_atom(CDB_ATOM_NODE* atom);
    // Sets the modes of the ports and the usage.
    virtual void load_ram_modes(CDB_ATOM_NODE* atom) = 0;
    virtual void build_data_maps(CDB_ATOM_NODE* atom) = 0;

    // The input of the atom that drives a physical port; null for none.
    virtual CDB_ATOM_ITERM* probe_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t index) const;
    // False when nothing drives the port.
    virtual bool probe_db_input(RAM_SOURCE_SIGNAL_DATA* probe, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                uint32_t index, RAM_INPUT_PORT_TYPE type) const;
    virtual void cache_ram_input(RAM_SOURCE_SIGNAL_DATA* source_signal, CDB_ATOM_NODE* atom, RAM_INPUT_PORT_TYPE type,
                                 uint32_t index);
    // The physical port of a line.
    virtual DB_INPUT_PORT_TYPE get_db_port(RAM_INPUT_PORT_TYPE type, uint32_t index) const;
    DB_INPUT_PORT_TYPE translate(RAM_INPUT_PORT_TYPE type) const;

    // Each answers whether the port holds a PIA line afterwards: its old one, a free one, or one that others vacate.
    virtual bool cache_pia_usage(DB_INPUT_PORT_TYPE port, const RAM_SOURCE_SIGNAL_DATA* signal_data);
    virtual bool add_port_to_pia_cache(DB_INPUT_PORT_TYPE port, const RAM_SOURCE_SIGNAL_DATA* signal_data);
    virtual bool jiggle_port_into_pia_cache(DB_INPUT_PORT_TYPE port, const RAM_SOURCE_SIGNAL_DATA* signal_data);
    bool holds_pia_line(DB_INPUT_PORT_TYPE port) const;
    uint32_t get_pia_mask(DB_INPUT_PORT_TYPE port) const;
    virtual ASM_SIDE_TYPE calculate_side(const CDB_RE_OBJECT* re_oterm) const;

    // A line that the block lacks is an internal error.
    const RAM_SOURCE_SIGNAL_DATA& get_line(RAM_INPUT_PORT_TYPE type, uint32_t line_index) const;
    // Here it is an unused one.
    RAM_SOURCE_SIGNAL_DATA get_line_or_unused(RAM_INPUT_PORT_TYPE type, uint32_t line_index) const;
    uint32_t get_constant(ASMDB_DIRT_TYPE constant) const;

    const ASMDB_ARCH_GROUP_BLOCK_TYPE m_block_type;
    const PORT_MAPS& m_port_maps;
    // By input type; empty for one that the block lacks. Their sizes never change.
    std::array<LINES, ADDRESS_STALL_B + 1> m_ram_input_lists;
    const LINES& m_data_lines = m_ram_input_lists[DATA];
    const LINES& m_data_b_lines = m_ram_input_lists[DATA_B];
    // The subclass enters every line that a mask names.
    std::map<uint32_t, PIA_USER> m_pia_to_db_port_data_pair_map;
    std::vector<DB_BIT_SETTING> m_content;
    RAM_USAGE_TYPE m_ram_usage = NOT_USED;
    CDB_RAM_MODE m_ram_mode_a;
    CDB_RAM_MODE m_ram_mode_b;
    DATA_MAP m_data_ina_physical_to_logical_map;
    DATA_MAP m_data_inb_physical_to_logical_map;
    DATA_MAP m_data_outa_physical_to_logical_map;
    DATA_MAP m_data_outb_physical_to_logical_map;

    bool m_cl_routing; // the routing is that of a structured ASIC
    bool
        m_has_address_lines; // each port has an address and enables of its own, instead of one to read and one to write
    bool m_constants_use_float_inverts;
    bool m_traces_leim_lines;

private:
    const LINES& get_lines(RAM_INPUT_PORT_TYPE type) const;
    void require_invertible(RAM_INPUT_PORT_TYPE type) const;
    RAM_SOURCE_SIGNAL_DATA probe_constant(const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE db_input_port,
                                          RAM_INPUT_PORT_TYPE type) const;
    uint32_t find_pia_slot(RAM_INPUT_PORT_TYPE type, const RAM_SOURCE_SIGNAL_DATA& line) const;
    void trace_leim_line(const CDB_ATOM_ITERM* iterm);
    void print_lines(std::ostream& out, int indent) const;
    void print_pia_cache(std::ostream& out, int indent) const;

    std::map<uint32_t, uint32_t> m_leim_lab_line_map;
    std::map<uint32_t, uint32_t> m_rowclk_line_map;
};
