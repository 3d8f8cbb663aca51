// The small, medium and large memory blocks of the DKN families.
#pragma once

#include "comp/asmram/asm_ram_flags.h"
#include "comp/asmram/asm_ram_util.h"
#include "comp/h/asmram_single_model_export.h"
#include "platform/ids/db_output_port_type.h"

#include <functional>
#include <span>

// What the three sizes share. The routing decides which PIA line an input takes, and on which line a data bit leaves.
class ASM_SINGLE_RAM_MODEL_DKN : public ASM_SINGLE_RAM_MODEL_BASE {
protected:
    // The width of the block and that of the atom at one side, reading or writing, of a port; 0 where there is none.
    struct SIDE {
        uint32_t physical_width = 0;
        uint32_t data_width = 0;
    };
    // A port of the block whose registers may want one of the atom's clocks or clears.
    struct CONTROL_USER {
        const CDB_RAM_MODE* routing; // says on which line each of them arrives
        std::array<bool, 2> uses;
    };
    // The atom's ports for clocks, clock enables or clears 0 and 1.
    using CONTROL_PORTS = std::array<DB_INPUT_PORT_TYPE, 2>;
    using LINE_OF_CONTROL = bool (*)(const CDB_RAM_MODE&, bool);

    // The PIA lines after `last_pia_line` are blocked.
    ASM_SINGLE_RAM_MODEL_DKN(const PORT_MAPS& port_maps, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                             uint32_t last_pia_line);

    bool cache_pia_usage(DB_INPUT_PORT_TYPE port, const RAM_SOURCE_SIGNAL_DATA* signal_data) final;
    // The PIA line on which a signal arrives.
    virtual uint32_t get_pia_bit(const CDB_RE_OBJECT* source_oterm) const = 0;
    static uint32_t get_twelve_line_pia_bit(const CDB_RE_NODE* pia_re_node);

    // Modes. The checks name the flag in their error.
    static const char* get_mode_name(PORT_NAME port) { return port == PORT_A ? "m_ram_mode_a" : "m_ram_mode_b"; }
    void require_clear(PORT_NAME port, RAM_FLAG_LIST flags) const;
    void require_equal_on_both_ports(RAM_FLAG_LIST flags) const;
    void require_first_clock_and_clear(const RAM_REGISTER& reg) const;
    void decide_on_appending_data_inputs() const;
    // Port B gets the register too; neither port may have it on clock 1 or clear 1.
    void share_register(const RAM_REGISTER& reg);
    void move_address_register_to_port_b();
    void use_write_enable_register_for_reading();

    // Inputs.
    static CDB_ATOM_ITERM* probe_control(const CDB_ATOM_NODE* atom, bool line, const CONTROL_PORTS& ports,
                                         LINE_OF_CONTROL line_of, std::span<const CONTROL_USER> users);
    static CDB_ATOM_ITERM* probe_data(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, const DATA_MAP& data_in,
                                      uint32_t line);

    // Data maps.
    // The element that a data output drives; null when it drives none.
    static const CDB_RE_NODE* find_ram_driver(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, uint32_t index);
    DB_OUTPUT_PORT_TYPE get_read_port_of_port_a() const;
    void require_data_line(uint32_t driver_index) const;
    // The first of the narrowest.
    static SIDE find_word(std::span<const SIDE> sides);
    // Notes which bit of a word an output is. Every word must agree.
    static void record_word_bit(int32_t& pattern_entry, int32_t logical_bit, const SIDE& word);
    // Gives the lines without a driver the pattern's bits. The others must agree with it.
    static void complete_data_out(std::span<int32_t> data_out, const DATA_MAP& pattern);
    static void copy_lines(DATA_MAP& to, const DATA_MAP& from, uint32_t line_count);
    // A line whose bit is read must be written by the input that the atom has put there.
    static void check_data_in(const DATA_MAP& data_in, const DATA_MAP& of_atom, const DATA_MAP& data_out,
                              uint32_t line_count);
    void check_atom_map(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, ASMDB_DIRT_TYPE line_count) const;
    // Of a bus in groups of nine.
    static uint32_t get_spanned_lines(uint32_t width);

    // End of phase.
    void require_unused_from(RAM_INPUT_PORT_TYPE data_type, uint32_t first_line) const;
    uint32_t count_used_lines(RAM_INPUT_PORT_TYPE type) const;
    // A clock or clear line must be connected exactly when a register needs it.
    void check_line_use(RAM_INPUT_PORT_TYPE clock_or_clear, uint32_t line, bool is_needed) const;
};

class ASM_SINGLE_RAM_MODEL_DKN_SEAB : public ASM_SINGLE_RAM_MODEL_DKN {
public:
    explicit ASM_SINGLE_RAM_MODEL_DKN_SEAB(const PORT_MAPS& port_maps);

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    void load_ram_modes(CDB_ATOM_NODE* atom) override;
    void build_data_maps(CDB_ATOM_NODE* atom) override;
    CDB_ATOM_ITERM* probe_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t index) const override;
    uint32_t get_pia_bit(const CDB_RE_OBJECT* source_oterm) const override;

    void normalise_single_port();
    void normalise_rom();
    void remap_clocks();
    DATA_MAP derive_pattern(const CDB_ATOM_NODE* atom) const;
    void check_clocks_and_clears() const;
    void settle_enable_bypass();
    void check_address_count(RAM_INPUT_PORT_TYPE type, uint32_t width) const;
};

// What the medium and the large block share: both of their ports can read and write, and each can hold an atom of its
// own.
class ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT : public ASM_SINGLE_RAM_MODEL_DKN {
protected:
    enum SIDE_INDEX { WRITE_A, READ_A, WRITE_B, READ_B };
    using SIDES = std::array<SIDE, 4>;
    // Neither is set for an atom that has the block to itself.
    struct PACKING {
        bool on_a = false;
        bool on_b = false;
    };

    using ASM_SINGLE_RAM_MODEL_DKN::ASM_SINGLE_RAM_MODEL_DKN;

    void print_kind(std::ostream& out, int indent, const char* title) const;

    // Modes.
    static PACKING get_packing(const CDB_ATOM_NODE* atom);
    // An atom on port B loses the `dropped_widths` of its port A, and gets the `taken_widths` of its port B.
    void read_atom_modes(const CDB_ATOM_NODE* atom, RAM_FLAG_LIST dropped_widths, RAM_FLAG_LIST taken_widths);
    // Answers whether the atom's own mode is 0.
    bool read_feed_through_mode(const CDB_ATOM_NODE* atom);
    // The widths are those that a true dual-port RAM cannot have.
    void promote_dual_port_if_needed(RAM_FLAG_LIST too_wide);
    void normalise_packed_port_b();
    void check_rom_registers(const char* block_name) const;
    void move_rom_to_port_b();
    // Whether the atom at hand decides the clocks and clears of the port.
    bool remaps_port_a() const { return !m_packed_on_port_b; }
    bool remaps_port_b() const;

    // Inputs.
    using USES_CONTROL = std::function<bool(const CDB_RAM_MODE&, bool)>;
    CDB_ATOM_ITERM* probe_shared_control(const CDB_ATOM_NODE* atom, PACKING packing, bool line,
                                         const CONTROL_PORTS& ports, LINE_OF_CONTROL line_of,
                                         const USES_CONTROL& uses) const;
    // Clocks, clock enables and clears by the rules of most families, and else what probe_port_input answers.
    CDB_ATOM_ITERM* probe_any_input(const CDB_ATOM_NODE* atom, PACKING packing, DB_INPUT_PORT_TYPE port, uint32_t index,
                                    const USES_CONTROL& uses_clear) const;
    // The inputs that belong to one of the two ports.
    CDB_ATOM_ITERM* probe_port_input(const CDB_ATOM_NODE* atom, PACKING packing, DB_INPUT_PORT_TYPE port,
                                     uint32_t index) const;

    // Data maps.
    bool maps_port_a() const { return !m_packed_on_port_b; }
    bool maps_port_b() const { return m_native_bidir_dual || m_packed_on_port_b; }
    // The atom's data ports that port B of the block serves.
    DB_INPUT_PORT_TYPE get_write_port_of_port_b() const;
    DB_OUTPUT_PORT_TYPE get_read_port_of_port_b() const;
    SIDES get_sides(const CDB_ATOM_NODE* atom) const;
    DATA_MAP& get_data_in(PORT_NAME port);
    DATA_MAP& get_data_out(PORT_NAME port);
    void check_atom_maps(const CDB_ATOM_NODE* atom) const;
    // Copies a data input to another lane of the bus, which must be free. `index_text` is the line as the error has it.
    void replicate_data_in(PORT_NAME port, uint32_t from, uint32_t to, uint32_t bit_offset,
                           const std::string& index_text = "i");

    // End of phase.
    void check_usage() const;
    static bool have_same_source(const LINES& lines, uint32_t first, uint32_t second);
    static void report_improper_demux(bool is_fatal);
    bool needs_clock(bool line) const;
    bool needs_clear(bool line, RAM_REGISTER_LIST registers) const;
    // Whether port B has input registers on the clock of those of port A.
    bool shares_input_clock(RAM_REGISTER_LIST registers_of_port_a) const;
    // For the families with address lines.
    void settle_clock_enables();
    void tie_read_enables(RAM_FLAG_LIST widths_using_port_b);

    bool m_packed_mode = false;
    // Of the atom at hand.
    bool m_packed_on_port_a = false;
    bool m_packed_on_port_b = false;
    bool m_native_bidir_dual = false;
    bool m_feed_through_mode_zero = false;
    // Narrow data is repeated over the whole data bus.
    bool m_check_data_demux = false;
    bool m_promote_dual_to_bidir = false;

private:
    void merge_input_enables();
    void assign_output_enables_to_clocks();
    void check_borell_enables(PORT_NAME port) const;
    void check_wjw_enables(PORT_NAME port) const;
};

class ASM_SINGLE_RAM_MODEL_DKN_MEAB : public ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT {
public:
    explicit ASM_SINGLE_RAM_MODEL_DKN_MEAB(const PORT_MAPS& port_maps);

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    void print(std::ostream& out, int indent, DEV_GLOBAL_ID location, int32_t asm_index) const override;
    bool is_intrinsic_rom(PORT_NAME port) const { return port == PORT_A ? m_is_intrinsic_rom_a : m_is_intrinsic_rom_b; }

private:
    void load_ram_modes(CDB_ATOM_NODE* atom) override;
    void build_data_maps(CDB_ATOM_NODE* atom) override;
    CDB_ATOM_ITERM* probe_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t index) const override;
    uint32_t get_pia_bit(const CDB_RE_OBJECT* source_oterm) const override;

    // Modes.
    void normalise_kind();
    void normalise_single_port();
    void normalise_dual_port();
    void normalise_rom();
    void remap_port_a();
    void remap_port_b();
    void remap_output_register(CDB_RAM_MODE& mode) const;
    bool can_clear_output(const CDB_RAM_MODE& mode) const;

    // The data bus: groups of data lines, each with one parity or extra line.
    uint32_t get_group_lines() const;
    bool is_extra_line(uint32_t line) const;
    // The line of a data bit in a mode that leaves the extra lines out.
    uint32_t get_position(uint32_t bit) const;
    bool counts_extra_lines(uint32_t width) const;
    uint32_t round_up(uint32_t width) const;

    // Data maps.
    bool fill_rule_applies(const CDB_ATOM_NODE* atom) const;
    uint32_t get_driver_index(const CDB_RE_NODE* driver, PORT_NAME port) const;
    uint32_t swap_port_a_halves(uint32_t driver_index) const;
    // Answers the atom's data input on each line.
    DATA_MAP place_data_outputs(const CDB_ATOM_NODE* atom, PORT_NAME port, bool fill);
    DATA_MAP derive_pattern(PORT_NAME port, const SIDES& sides) const;
    void apply_pattern(PORT_NAME port, const DATA_MAP& pattern, const DATA_MAP& of_atom);
    void widen_data_in(PORT_NAME port, uint32_t width);

    // End of phase.
    void check_data_lines(RAM_INPUT_PORT_TYPE type, const CDB_RAM_MODE& mode) const;
    void check_demux(const LINES& lines, uint32_t width) const;
    bool needs_medium_clear(bool line) const;
    void settle_enable_bypass();
    void check_address_count(PORT_NAME port) const;
    void check_intrinsic_roms() const;

    bool m_is_intrinsic_rom_a = false;
    bool m_is_intrinsic_rom_b = false;
    // Port A reads through the other half of the bus: as a simple dual-port RAM, and as anything else.
    bool m_swap_dual_data_out_halves;
    bool m_swap_single_data_out_halves;
    bool m_port_b_drivers_in_upper_half;
    bool m_five_line_groups;
};

class ASM_SINGLE_RAM_MODEL_DKN_MRAM : public ASM_SINGLE_RAM_MODEL_DKN_TWO_PORT {
public:
    explicit ASM_SINGLE_RAM_MODEL_DKN_MRAM(const PORT_MAPS& port_maps);

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    void print(std::ostream& out, int indent, DEV_GLOBAL_ID location, int32_t asm_index) const override;
    RAM_LABCLK_CONNECTION_STATUS get_labclk_connection_status(DEV_GLOBAL_ID labclk) const;

private:
    // The three designs of the block. Lowbeck's has two clocks for each port, and Borell's has address lines.
    enum class DESIGN { LOWBECK, BORELL, DASKIN };

    void load_ram_modes(CDB_ATOM_NODE* atom) override;
    void build_data_maps(CDB_ATOM_NODE* atom) override;
    CDB_ATOM_ITERM* probe_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t index) const override;
    void cache_ram_input(RAM_SOURCE_SIGNAL_DATA* source_signal, CDB_ATOM_NODE* atom, RAM_INPUT_PORT_TYPE type,
                         uint32_t index) override;
    DB_INPUT_PORT_TYPE get_db_port(RAM_INPUT_PORT_TYPE type, uint32_t index) const override;
    uint32_t get_pia_bit(const CDB_RE_OBJECT* source_oterm) const override;

    // Modes.
    void normalise_kind();
    void normalise_dual_port();
    void normalise_rom();
    void move_clocks(CDB_RAM_MODE& mode, RAM_REGISTER_LIST input_registers, bool is_remapped) const;
    void move_clears();

    // Inputs.
    RAM_LABCLK_CONNECTION_STATUS get_labclk_status(RAM_INPUT_PORT_TYPE type, uint32_t index) const;
    CDB_ATOM_ITERM* probe_lowbeck(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t index) const;
    CDB_ATOM_ITERM* probe_lowbeck_clock(const CDB_ATOM_NODE* atom, PACKING packing, uint32_t index,
                                        bool is_enable) const;
    // The port that one of the four clock lines serves, and whether it is line 1 of that port.
    static std::pair<PORT_NAME, bool> get_lowbeck_clock_line(uint32_t index);
    CDB_ATOM_ITERM* probe_lowbeck_clear(const CDB_ATOM_NODE* atom, PACKING packing, PORT_NAME port) const;
    CDB_ATOM_ITERM* probe_daskin(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t index) const;
    // Whether the port's output register belongs to the atom.
    bool owns_output(PACKING packing, PORT_NAME port) const;

    // Data maps.
    uint32_t get_driver_index_a(const CDB_ATOM_NODE* atom, const CDB_RE_NODE* driver, uint32_t width) const;
    uint32_t get_driver_index_b(const CDB_ATOM_NODE* atom, const CDB_RE_NODE* driver, uint32_t width) const;
    DATA_MAP place_data_outputs(const CDB_ATOM_NODE* atom, PORT_NAME port, uint32_t width);
    DATA_MAP derive_pattern(PORT_NAME port, const SIDES& sides) const;
    void map_port_a(const SIDES& sides, const DATA_MAP& in_a, const DATA_MAP& in_b);
    void map_packed_port_b(const SIDES& sides, const DATA_MAP& in_b);
    // The lines over which a narrow word is repeated.
    static uint32_t get_demux_lines(PORT_NAME port);
    void spread_data_in(PORT_NAME port, uint32_t width);

    // End of phase.
    void check_data_lines(PORT_NAME port) const;
    bool needs_output_clear(PORT_NAME port) const;
    void check_lowbeck_controls() const;
    void check_borell_controls() const;
    void check_daskin_controls() const;

    DESIGN m_design;
    std::map<DEV_GLOBAL_ID, RAM_LABCLK_CONNECTION_STATUS> m_labclk_connection_map;
};
