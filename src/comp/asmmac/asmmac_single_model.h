// The model of one DSP block: what the families record while they see its atoms, and what the writers read of it.
#pragma once

#include "comp/asmmac/asmmac_register_stats.h"
#include "comp/h/asmmac_export.h"
#include "platform/base/internal_error.h"

#include <bitset>

class ASM_MAC_ARITHMETIC_STATS;

// The numbers are settings. Those from 7 up are the modes of the CLX and BORELL blocks.
enum ASM_MAC_MODE_ENUM : uint32_t {
    ASM_MAC_MODE_OUTPUT_ONLY = 0,
    ASM_MAC_MODE_ACCUM = 1,
    ASM_MAC_MODE_1ADDER = 2,
    ASM_MAC_MODE_2ADDER = 3,
    ASM_MAC_MODE_36X36 = 4,
    ASM_MAC_MODE_DYNAMIC = 5,
    ASM_MAC_MODE_UNKNOWN = 6,
    ASM_MAC_MODE_CLX_9X9 = 7,
    ASM_MAC_MODE_CLX_12X12 = 8,
    ASM_MAC_MODE_CLX_18X18 = 9,
    ASM_MAC_MODE_CLX_1ADDER = 10,
    ASM_MAC_MODE_CLX_LOOPBACK = 11,
    ASM_MAC_MODE_CLX_ACCUM = 12,
    ASM_MAC_MODE_CLX_ACCUM_CHAINOUT = 13,
    ASM_MAC_MODE_CLX_2ADDER = 14,
    ASM_MAC_MODE_CLX_2ADDER_CHAINOUT = 15,
    ASM_MAC_MODE_CLX_36X36 = 16,
    ASM_MAC_MODE_CLX_SHIFT = 17,
    ASM_MAC_MODE_CLX_DOUBLE = 18,
};

// The kinds of control line that enter a block.
enum class MAC_INPUT_PORT_TYPE {
    ADD_NSUB,
    CE,
    CLK,
    CLR,
    SIGN,
    ZERO_ACC,
    SMODE,
    ROUNDAC,
    ROUNDRS,
    SATAC,
    SATRS,
    SCAN_LOWER,
    SCAN_UPPER,
    LOOPZERO,
    ZERO_CHAINOUT,
    SHFTR,
    ROTATE,
};

// The selects of blocks whose rows have one clock and one clear for each register stage.
enum class MAC_REG_CONTROL_TYPE { IREG_CLK, IREG_CLR, PREG_CLK, PREG_CLR, OREG_CLK, OREG_CLR };

// The dedicated paths from the input registers of rows G and H to those rows' outputs.
enum MAC_SCAN_CONNECTION {
    MAC_GROW_LOWER_IREG_TO_GROW_LOWER_OUT,
    MAC_GROW_UPPER_IREG_TO_HROW_LOWER_OUT,
    MAC_HROW_LOWER_IREG_TO_GROW_UPPER_OUT,
    MAC_HROW_UPPER_IREG_TO_HROW_UPPER_OUT,
    MAC_SCAN_CONNECTION_COUNT,
};

// What drives one line.
struct MAC_SOURCE_SIGNAL_DATA {
    const CDB_RE_OBJECT* source_oterm = nullptr; // null for a constant
    bool is_inverted = false;                    // of a constant: it is not the level that the port floats to
    bool is_used = false;

    // The element that drives the line; null for a constant and for an unused line.
    const CDB_RE_NODE* get_source() const;
    bool operator==(const MAC_SOURCE_SIGNAL_DATA&) const = default;
};

// What drives one output of a row.
struct MAC_OUTPUT_DATA {
    uint32_t logical_index = k_mac_none;
    bool is_inverted = false;
    bool is_used = false;
};

struct MAC_MULT_PLACE {
    uint32_t mac_index = 0;
    uint32_t row = 0;
    uint32_t position = 0; // among the multipliers of the row
    int block_x = 0;
    int block_y = 0;
};

// A control input of an output atom, and the line that it takes in some mode.
struct MAC_CONTROL_INPUT {
    enum USE {
        REQUIRED,
        OPTIONAL,      // low when it is not connected
        PIPELINE_ONLY, // the multipliers have the line; the output atom adds the pipeline register
        LOW,           // the mode needs this level, whatever the atom has
        HIGH,
    };
    // The line of the half of the block that the atom lies in.
    static constexpr uint32_t OWN_LINE = k_mac_none;

    USE use;
    MAC_INPUT_PORT_TYPE kind;
    uint32_t line;
    DB_INPUT_PORT_TYPE port;
};

// A data row, or half of one, whose output register holds a part of a result.
struct MAC_RESULT_ROW {
    enum HALVES { BOTH, LOWER, UPPER };

    uint32_t row;
    HALVES halves = BOTH;
};

class ASM_SINGLE_MAC_MODEL : public ASM_MAC_MODEL_SPACE {
public:
    using ATOM = const CDB_ATOM_NODE*;
    using SIGNAL = MAC_SOURCE_SIGNAL_DATA;
    using ROW_STATS = ASM_MAC_ROW_DATA_REG_STATS;

    ASM_SINGLE_MAC_MODEL(const ASM_SINGLE_MAC_MODEL&) = delete;
    ASM_SINGLE_MAC_MODEL& operator=(const ASM_SINGLE_MAC_MODEL&) = delete;

    virtual void process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place) = 0;
    virtual void process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index) = 0;
    // Checks that the recorded signals enter where the block has their lines.
    virtual void process_end_of_phase(const DEV_LOCATION& block_loc) = 0;
    using ASM_MODEL::process_end_of_phase;

    bool is_used() const { return m_used; }
    // Whether the block has the mode and width that the block type of an arch group stands for.
    bool is_mode(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual ASM_MAC_MODE_ENUM get_mode(uint32_t row) const = 0;
    virtual uint32_t get_base_width(uint32_t row) const = 0;
    virtual bool get_reset_pipeline(uint32_t half) const;
    // The cell has its first two rows exchanged.
    virtual bool mode_has_cast_line_style_shifting() const { return false; }
    virtual const ASM_MAC_ARITHMETIC_STATS& get_arithmetic_stats() const;
    bool is_connected(MAC_SCAN_CONNECTION connection) const { return m_scan_connections[connection]; }

    // Only structured ASICs answer these two: the number of multipliers, and the lines of each atom's controls.
    uint32_t get_num_rows() const;
    const MAC_LINE_MAP& get_map(ATOM atom, DB_INPUT_PORT_TYPE port, uint32_t row) const;

    // A kind, row or line that the block lacks is an internal error.
    const SIGNAL& look_up_port_stats(MAC_INPUT_PORT_TYPE kind, uint32_t line_index) const;
    const MAC_SIGNAL_REG_STATS& look_up_signal_reg_stats(MAC_INPUT_PORT_TYPE kind, uint32_t line_index) const;
    const uint32_t& look_up_reg_control_stats(MAC_REG_CONTROL_TYPE kind, uint32_t line_index) const;
    const SIGNAL& look_up_row_data_stats(uint32_t row_index, uint32_t line_index) const;
    const MAC_OUTPUT_DATA& look_up_row_output_stats(uint32_t row_index, uint32_t driver_index) const;
    const ROW_STATS& look_up_row_reg_stats(uint32_t row_index) const;

    // All but the position.
    static MAC_MULT_PLACE calculate_mac_stats_for_mult(ATOM mult, const DEV_LOCATION& location,
                                                       const DEV_DIE_INFO* die_info, CUT_MAC_MODE_ENUM mode);
    // The multiplier whose scan output drives the whole of the operand, bit for bit; null when there is none.
    static ATOM get_scan_in_mult_extra(ATOM node, DB_INPUT_PORT_TYPE port);

protected:
    // For each line of a kind, how many rows above the block's y it enters.
    using ENTRY_ROWS = std::vector<std::pair<MAC_INPUT_PORT_TYPE, std::vector<uint32_t>>>;

    // The table must outlive the model.
    ASM_SINGLE_MAC_MODEL(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check);

    // For constructors.
    void add_lines(MAC_INPUT_PORT_TYPE kind, uint32_t count);
    void add_registered_lines(MAC_INPUT_PORT_TYPE kind, ASMDB_DIRT_TYPE count);
    void add_reg_controls(MAC_REG_CONTROL_TYPE kind, ASMDB_DIRT_TYPE count);
    void keep_line_maps(uint32_t num_mults);

    // The look-ups, for writing.
    SIGNAL& control_line(MAC_INPUT_PORT_TYPE kind, uint32_t line);
    MAC_SIGNAL_REG_STATS& signal_reg_stats(MAC_INPUT_PORT_TYPE kind, uint32_t line);
    uint32_t& reg_control(MAC_REG_CONTROL_TYPE kind, uint32_t line);
    SIGNAL& data_line(uint32_t row, uint32_t line);
    MAC_OUTPUT_DATA& row_output(uint32_t row, uint32_t line);
    ROW_STATS& row_stats(uint32_t row);

    // The first atom sets a width or a mode, and later ones must agree.
    static void set_base_width(uint32_t& stored, uint32_t width, const char* conflict_text);
    void set_mode(ASM_MAC_MODE_ENUM& stored, ASM_MAC_MODE_ENUM mode, const char* conflict_text);
    // The mode of an output atom in the blocks before CLX.
    static ASM_MAC_MODE_ENUM translate_mode(ATOM mac_out);

    // Probing records what drives an input, and answers whether it is connected. A line carries one signal only.
    static bool probe_db_input(SIGNAL& signal, ATOM atom, DB_INPUT_PORT_TYPE port, uint32_t bit = 0);
    static bool probe_db_input_bypass_scan_sel(SIGNAL& signal, ATOM atom, DB_INPUT_PORT_TYPE port);
    static void set_input_via_invert(SIGNAL& signal, ATOM atom, DB_INPUT_PORT_TYPE port, bool level);
    // None of the ports may carry a signal.
    static void assert_no_input(ATOM atom, const std::vector<DB_INPUT_PORT_TYPE>& ports);
    void cache_sign_inputs(ATOM mult, uint32_t first_line = 0);
    void cache_control_inputs(ATOM mac_out, const std::vector<MAC_CONTROL_INPUT>& inputs, uint32_t own_line = 0);
    // Operand A lies in data row `row_a` and B in the next. Position 1 is their upper half.
    void cache_operands(ATOM mult, uint32_t row_a, uint32_t position, uint32_t width);

    // Gives lines to the atom's clocks, enables and clears. Its registers can be recorded until the next atom's call.
    void cache_register_controls(ATOM atom, int block_y);
    // Keeps those lines for get_map.
    void store_line_maps(ATOM atom, uint32_t row = 0);
    virtual uint32_t look_up_register_control_physical_index(const CDB_RE_NODE* source, DB_INPUT_PORT_TYPE port,
                                                             int block_y) const;
    virtual bool fills_constant_clears_upwards() const { return false; }

    void cache_signal_register(MAC_REGISTER_STATS& stats, const CUT_MAC_REGISTER& logical) const;
    void cache_mac_signal_ireg_stats(MAC_SIGNAL_REG_STATS& stats, ATOM atom, DB_INPUT_PORT_TYPE port) const;
    void cache_mac_signal_preg_stats(MAC_SIGNAL_REG_STATS& stats, ATOM atom, DB_INPUT_PORT_TYPE port) const;
    void cache_mac_signal_oreg_stats(MAC_SIGNAL_REG_STATS& stats, ATOM atom, DB_INPUT_PORT_TYPE port) const;
    void cache_row_register(uint32_t row, ROW_STATS::MAC_ROW_REGISTER_TYPE type, const CUT_MAC_REGISTER& logical);
    // A bypassed multiplier leaves a pipeline register that is in use as it is.
    void cache_mult_registers(ATOM mult, uint32_t row_a, uint32_t position, uint32_t width, bool is_bypassed = false);
    void cache_result_registers(ATOM mac_out, const std::vector<MAC_RESULT_ROW>& rows);
    // A bare product takes one data row for every nine bits of an operand.
    void cache_product_registers(ATOM mac_out, uint32_t first_row, uint32_t width);
    static void check_accumulator_registers(ATOM mac_out);

    void cache_mac_driver_data(const CDB_RE_NODE* element, int block_y, uint32_t expected_row, uint32_t driver_index,
                               bool inverted);
    uint32_t get_row_of_element(const CDB_RE_NODE* element, int block_y) const;
    // Of these control lines and of all data lines.
    void check_pia_connections(const DEV_LOCATION& block_loc, const ENTRY_ROWS& entry_rows) const;

    const bool m_skip_scan_chain_clock_check;
    const uint32_t m_num_block_rows;
    const uint32_t m_lines_per_row;
    std::bitset<MAC_SCAN_CONNECTION_COUNT> m_scan_connections;

private:
    struct ATOM_LINE_MAPS {
        MAC_LINE_MAP clk, clr;
    };

    template <class SELF>
    static auto& map_of(SELF& self, ATOM atom, DB_INPUT_PORT_TYPE port, uint32_t row);
    // get_map, for writing.
    MAC_LINE_MAP& line_map(ATOM atom, DB_INPUT_PORT_TYPE port, uint32_t row);
    std::span<SIGNAL> control_lines(MAC_INPUT_PORT_TYPE kind);
    void cache_register_control(MAC_INPUT_PORT_TYPE kind, ATOM atom, DB_INPUT_PORT_TYPE port, MAC_LINE_MAP& map,
                                int block_y);
    uint32_t assign_const_clk_and_ce_to_cache(const SIGNAL& clk_signal, const SIGNAL& ce_signal);
    uint32_t assign_const_clr_to_cache(const SIGNAL& signal);
    void assign_register_control_to_cache(const SIGNAL& signal, MAC_INPUT_PORT_TYPE kind, uint32_t line,
                                          uint32_t logical_index);
    void renumber_line(MAC_REGISTER_STATS::LINE field, uint32_t from, uint32_t to, uint32_t logical_index);

    // Of the atom that is being processed.
    static inline MAC_LINE_MAP s_ce_logical_to_physical_map;
    static inline MAC_LINE_MAP s_clk_logical_to_physical_map;
    static inline MAC_LINE_MAP s_clr_logical_to_physical_map;

    const SECONDARY_INPUTS& m_secondary_inputs;
    bool m_used = false;
    // A kind without lines has no entry.
    std::map<MAC_INPUT_PORT_TYPE, std::vector<SIGNAL>> m_mac_input_lists;
    std::map<MAC_INPUT_PORT_TYPE, std::vector<MAC_SIGNAL_REG_STATS>> m_mac_reg_stats_lists;
    std::map<MAC_REG_CONTROL_TYPE, std::vector<uint32_t>> m_mac_reg_control_lists;
    std::vector<std::vector<SIGNAL>> m_row_data_lines;
    std::vector<std::vector<MAC_OUTPUT_DATA>> m_row_outputs;
    std::vector<ROW_STATS> m_row_data_reg_stats;
    std::vector<ATOM_LINE_MAPS> m_atom_line_maps; // of each multiplier, then of the output atom
};
