#pragma once

#include "comp/asmmac/families/asmmac_arithmetic_stats.h"

// A block made of halves, each a chain of four multipliers with two levels of adders, rounding and saturation. A BORELL
// block has two halves. A CLX cell is one, with its multipliers in four rows instead of two.
class ASM_MAC_ARITHMETIC_MODEL : public ASM_SINGLE_MAC_MODEL {
public:
    void process_atom_mac_mult(ATOM mult, const MAC_MULT_PLACE& place) override;
    void process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index) override;
    ASM_MAC_MODE_ENUM get_mode(uint32_t row) const override;
    // Of a pair of rows.
    uint32_t get_base_width(uint32_t half) const override;
    const ASM_MAC_ARITHMETIC_STATS& get_arithmetic_stats() const override { return m_stats; }

protected:
    static constexpr uint32_t MULTS_PER_HALF = 4;
    static constexpr uint32_t OUTPUTS_PER_HALF = 4;

    struct GEOMETRY {
        bool is_cell;
        uint32_t mults_per_row;
        uint32_t num_outputs;
        // From the row record of the first pair of products to that of the second.
        uint32_t second_record_offset;
    };

    // Where the operands of a multiplier enter.
    struct OPERAND_ROWS {
        uint32_t a, b;
        // The multiplier's input registers are those of these data rows and the next, whose clock and clear are
        // selected by these lines.
        struct REGISTERS {
            uint32_t row_a, select;
        };
        std::vector<REGISTERS> registers;
    };

    ASM_MAC_ARITHMETIC_MODEL(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check,
                             const GEOMETRY& geometry);

    virtual OPERAND_ROWS get_operand_rows(const MAC_MULT_PLACE& place, ASM_MAC_MODE_ENUM mode) const;
    static bool is_36x36_or_shift(ASM_MAC_MODE_ENUM mode);

private:
    // An output atom, and the lines and records that are its own.
    struct OUTPUT {
        ATOM atom;
        ASM_MAC_MODE_ENUM mode;
        uint32_t index;

        uint32_t row() const { return index / 2; }
        uint32_t half() const { return index / OUTPUTS_PER_HALF; }
        uint32_t record() const { return 4 * row(); }
        // It adds the products of both rows of its half.
        bool takes_whole_half() const { return mode > ASM_MAC_MODE_CLX_LOOPBACK; }
        bool has_chainout() const
        {
            return mode == ASM_MAC_MODE_CLX_ACCUM_CHAINOUT || mode == ASM_MAC_MODE_CLX_2ADDER_CHAINOUT;
        }
    };
    enum STAGES : uint32_t { IREG = 1, PREG = 2, OREG = 4, ALL_STAGES = IREG | PREG | OREG };
    enum class CONTROL { OFF, ALWAYS_ON, DRIVEN };

    ASM_MAC_MODE_ENUM cache_fundamentals(ATOM mult, ATOM mac_out);

    // Multipliers.
    uint32_t get_mult_index(const MAC_MULT_PLACE& place) const;
    void cache_mult_operands(ATOM mult, const MAC_MULT_PLACE& place, const OPERAND_ROWS& rows);
    void cache_cascade_stats(ATOM mult, const MAC_MULT_PLACE& place);
    void check_cascade(ATOM mult, const MAC_MULT_PLACE& place, const MAC_CASCADE_STATS& stats, bool is_last) const;
    void cache_switch_input_stats(ATOM mult, const MAC_MULT_PLACE& place, bool double_mode);
    void check_scanout_to_general_routing(ATOM mult, const MAC_MULT_PLACE& place);

    // Output atoms.
    void cache_mac_out_input_signals(const OUTPUT& out);
    void cache_mode_inputs(const OUTPUT& out);
    CONTROL cache_control(const OUTPUT& out, DB_INPUT_PORT_TYPE port, uint32_t line, uint32_t stages);
    void tie_control(const OUTPUT& out, DB_INPUT_PORT_TYPE port, uint32_t line, bool level = false);
    void cache_saturation(const OUTPUT& out, uint32_t row, DB_INPUT_PORT_TYPE port, bool needs_lsb_at_bit_0);
    void cache_round_and_saturate(const OUTPUT& out, uint32_t line, uint32_t row);
    void cache_accumulator_saturation(const OUTPUT& out);
    void cache_chainout_inputs(const OUTPUT& out);
    void cache_test_mode_inputs(const OUTPUT& out);
    void cache_first_level_add_sub_stats(const OUTPUT& out);
    void cache_second_level_add_sub_stats(const OUTPUT& out);
    void cache_mac_out_output_data(const OUTPUT& out);

    // All registers of one stage of a row share a clock select and a clear select.
    void fold_register(MAC_SIGNAL_REG_STATS::STAGE stage, uint32_t select, const MAC_REGISTER_STATS& stats,
                       const char* signal_name);
    void fold_signals(MAC_SIGNAL_REG_STATS::STAGE stage, uint32_t row, const std::vector<MAC_INPUT_PORT_TYPE>& kinds);
    void check_output_register_controls(const OUTPUT& out);

    const GEOMETRY m_geometry;
    std::vector<uint32_t> m_base_widths;
    std::vector<ASM_MAC_MODE_ENUM> m_modes;
    ASM_MAC_ARITHMETIC_STATS m_stats;
};

// Where the first multiplier that a scan output or a result drives directly lies; nothing when it drives none.
std::optional<DEV_LOCATION> asmmac_find_driven_mult(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
// A block must start at that location, `depth` rows below it, or two rows further down.
void asmmac_check_chain_target(const DEV_LOCATION& location, int depth);
