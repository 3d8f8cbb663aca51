#pragma once

#include "comp/asmmac/asmmac_single_model.h"
#include "platform/ids/cdb_re_type.h"

// A block whose multipliers can pass their operands on to the next multiplier, and from the last rows to the outputs.
class ASM_MAC_SCAN_CHAIN_MODEL : public ASM_SINGLE_MAC_MODEL {
protected:
    struct RULES {
        CDB_RE_TYPE mult_node_type;
        // A multiplier spans this many of the rows that places count.
        uint32_t mult_height;
        // Scan data has ports of its own, and select lines choose between them and the operands.
        bool has_scan_selects;
        // The chain is laid out with the cell, so that there is no placement to check.
        bool is_cell;
    };

    ASM_MAC_SCAN_CHAIN_MODEL(const SECONDARY_INPUTS& secondary_inputs, bool skip_scan_chain_clock_check,
                             const RULES& rules);

    // For a data port, whose lines have been probed, or a scan port.
    void cache_input_scan_chain_data(ATOM mult, DB_INPUT_PORT_TYPE port, const MAC_MULT_PLACE& place);
    void cache_output_scan_chain_data(ATOM mult, DB_OUTPUT_PORT_TYPE port, const MAC_MULT_PLACE& place);

    // Only for blocks with scan selects.
    void add_round_and_saturate_lines();
    void cache_selected_operands(ATOM mult, const MAC_MULT_PLACE& place, bool is_bypassed);
    void cache_round_and_saturate_inputs(ATOM mult, uint32_t row);
    void cache_product_as_round_register(ATOM mult, uint32_t row);

private:
    enum HALF : uint32_t { LOWER, UPPER };

    uint32_t get_data_row(const MAC_MULT_PLACE& place, uint32_t side) const;
    std::vector<HALF> list_halves(const MAC_MULT_PLACE& place) const;
    SIGNAL& scan_select(HALF half, uint32_t data_row);
    void set_scan_in_feed(uint32_t data_row, HALF half, bool value, bool overwrite);
    void force_scan_select(ATOM mult, uint32_t data_row, HALF half, bool level);
    void cache_bypassed_operands(ATOM mult, const MAC_MULT_PLACE& place);

    ATOM find_upstream_mult(ATOM mult, DB_INPUT_PORT_TYPE port, const MAC_MULT_PLACE& place) const;
    bool check_upstream_place(ATOM upstream, const MAC_MULT_PLACE& place) const;
    void check_same_clock(ATOM mult, ATOM upstream, DB_INPUT_PORT_TYPE port) const;

    void check_downstream_mult(ATOM mult, const CDB_RE_OBJECT* fanout, uint32_t side,
                               const MAC_MULT_PLACE& place) const;
    void connect_to_outputs(ATOM mult, uint32_t side, const MAC_MULT_PLACE& place);
    void pass_scan_data_through(ATOM mult, uint32_t data_row, HALF half);
    void cache_scan_output_driver(const CDB_RE_NODE* buffer, uint32_t side, uint32_t bit, const MAC_MULT_PLACE& place);

    const RULES m_rules;
};
