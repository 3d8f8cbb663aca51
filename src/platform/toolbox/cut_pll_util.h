// Questions about PLL atoms. Like the other utilities it has no state and serves every family.
#pragma once

#include "platform/ids/dev_basic_info_data.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_pll_parameters.h"

enum CDB_PLL_TYPE_ENUM : int {
    CDB_PLL_TYPE_ENHANCED = 0,
    CDB_PLL_TYPE_FAST = 1,
    CDB_PLL_TYPE_AUTO = 2, // either of those two
    CDB_PLL_TYPE_CDR = 6,
    CDB_PLL_TYPE_GENERAL = 7, // the one kind of a family that has no others
    CDB_PLL_TYPE_CMU = 9,
    CDB_PLL_TYPE_ATX = 10,
    CDB_PLL_TYPE_HIGH_SPEED_ATX = 13,
    CDB_PLL_TYPE_GPLL = 15,
    CDB_PLL_TYPE_MPLL = 16,
};

enum CDB_PLL_SCAN_CHAIN_ENUM : int {
    CDB_PLL_SCAN_CHAIN_NONE = -1,
    CDB_PLL_SCAN_CHAIN_SHORT = 0,
    CDB_PLL_SCAN_CHAIN_LONG = 1
};

enum CDB_PLL_BANDWIDTH_TYPE_ENUM : int {
    CDB_PLL_BANDWIDTH_AUTO = 0,
    CDB_PLL_BANDWIDTH_LOW = 1,
    CDB_PLL_BANDWIDTH_MEDIUM = 2,
    CDB_PLL_BANDWIDTH_HIGH = 3,
};

// PLLs share the number of this bit with logic cells.
inline constexpr CDB_ATOM_BITS_ENUM CDB_ATOM_BITS_PLL_SOURCE_SYNCHRONOUS = CDB_ATOM_BITS_SHARED_ARITHMETIC;

class CUT_PLL_UTIL {
public:
    static CDB_PLL_TYPE_ENUM get_pll_type(const CDB_ATOM_NODE* atom)
    {
        return static_cast<CDB_PLL_TYPE_ENUM>(atom->get_or(CGA_ENUM_PLL_TYPE, CDB_PLL_TYPE_AUTO));
    }
    static void set_pll_type(CDB_ATOM_NODE* atom, CDB_PLL_TYPE_ENUM type) { atom->set(CGA_ENUM_PLL_TYPE, type); }

    // A PLL that is reconfigured needs the kind of enhanced PLL whose scan chain has the length that it was designed
    // for: a general-purpose one (GPP) for the short chain, an extended one (EGPP) for the long chain.
    static bool is_separate_gpp_egpp_supported(const CDB_ATOM_NODE* atom)
    {
        return atom->parameters().has(CGA_ENUM_PLL_SCAN_CHAIN);
    }
    static bool is_used_as_gpp_pll(const CDB_ATOM_NODE* atom)
    {
        return atom->get(CGA_ENUM_PLL_SCAN_CHAIN) == CDB_PLL_SCAN_CHAIN_SHORT;
    }
    static bool is_used_as_egpp_pll(const CDB_ATOM_NODE* atom)
    {
        return atom->get(CGA_ENUM_PLL_SCAN_CHAIN) == CDB_PLL_SCAN_CHAIN_LONG;
    }

    // What the PLLs of the base family of the atom's compile can do; nothing for an atom outside a compile.
    static bool is_multiple_pll_types_supported(const CDB_ATOM_NODE* atom);
    static bool is_external_feedback_mode_supported(const CDB_ATOM_NODE* atom);
    static bool is_feedback_source_specification_supported(const CDB_ATOM_NODE* atom);
    static bool is_multiple_switch_over_types_supported(const CDB_ATOM_NODE* atom);
    static bool is_auto_switch_over_supported(const CDB_ATOM_NODE* atom);
    static bool is_self_reset_supported(const CDB_ATOM_NODE* atom);
    static bool is_gated_lock_supported(const CDB_ATOM_NODE* atom);
    static bool is_primary_clock_specification_supported(const CDB_ATOM_NODE* atom);
    static bool is_vco_post_scale_supported(const CDB_ATOM_NODE* atom);
    static bool is_dpa_programmability_supported(const CDB_ATOM_NODE* atom);
    static bool is_time_delay_supported(const CDB_ATOM_NODE* atom);
    static bool is_spread_spectrum_supported(const CDB_ATOM_NODE* atom);
    static bool is_scan_reconfig_supported(const CDB_ATOM_NODE* atom);
    static bool is_counter_cascading_supported(const CDB_ATOM_NODE* atom);

    // -1 when the atom, which may be of any kind, lacks the parameter.
    static int get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) { return atom->get_or(id, -1); }
    static bool get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) { return atom->get_or(id, false); }

    // The counters, and the multiplication, division and shift of each output, that the fit gave the PLL.
    static CDB_ATOM_PLL_INTERNAL_PARAMETERS get_real_internal_parameters(const CDB_ATOM_NODE* atom)
    {
        return CDB_ATOM_PLL_INTERNAL_PARAMETERS(atom);
    }
    static CDB_ATOM_PLL_EXTERNAL_PARAMETERS get_real_external_parameters(const CDB_ATOM_NODE* atom)
    {
        return CDB_ATOM_PLL_EXTERNAL_PARAMETERS(atom);
    }
    // The parameters as the user entered them. The netlist keeps one set of external parameters for a PLL, so this
    // is a view of the same settings as the real ones.
    static CDB_ATOM_PLL_EXTERNAL_PARAMETERS get_user_external_parameters(const CDB_ATOM_NODE* atom)
    {
        return CDB_ATOM_PLL_EXTERNAL_PARAMETERS(atom);
    }

    // Settings of the PLL; one that the atom lacks is off, 0 or empty.
    static bool enable_switch_over_counter(const CDB_ATOM_NODE* atom)
    {
        return get_bool_data(atom, CGA_BOOL_PLL_ENABLE_SWITCH_OVER_COUNTER);
    }
    static bool get_switch_over_on_gated_lock(const CDB_ATOM_NODE* atom)
    {
        return get_bool_data(atom, CGA_BOOL_PLL_SWITCH_OVER_ON_GATED_LOCK);
    }
    static bool get_switch_over_on_lossclk(const CDB_ATOM_NODE* atom)
    {
        return get_bool_data(atom, CGA_BOOL_PLL_SWITCH_OVER_ON_LOSSCLK);
    }
    static int get_switch_over_counter(const CDB_ATOM_NODE* atom)
    {
        return atom->get_or(CGA_INT_PLL_SWITCH_OVER_COUNTER, 0);
    }
    /// A value of CDB_PLL_SWITCH_OVER_TYPE_ENUM.
    static int get_pll_switch_over_type_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id)
    {
        return atom->get_or(id, 0);
    }
    static bool get_gate_lock_signal(const CDB_ATOM_NODE* atom)
    {
        return get_bool_data(atom, CGA_BOOL_PLL_GATE_LOCK_SIGNAL);
    }
    static int get_glocked_counter(const CDB_ATOM_NODE* atom) { return atom->get_or(CGA_INT_PLL_GATE_LOCK_COUNTER, 0); }
    static int get_max_lock_period(const CDB_ATOM_NODE* atom) { return atom->get_or(CGA_INT_PLL_MAX_LOCK_PERIOD, 0); }
    static int get_min_lock_period(const CDB_ATOM_NODE* atom) { return atom->get_or(CGA_INT_PLL_MIN_LOCK_PERIOD, 0); }
    static int get_pll_clock_offset(const CDB_ATOM_NODE* atom) { return atom->get_or(CGA_INT_PLL_CLOCK_OFFSET, 0); }
    /// A value of CDB_PLL_CLOCK_TYPE_ENUM.
    static int get_compensate_clock(const CDB_ATOM_NODE* atom)
    {
        return atom->get_or(CGA_ENUM_PLL_COMPENSATE_CLOCK, 0);
    }
    static std::string get_scan_chain_mif_file(const CDB_ATOM_NODE* atom)
    {
        return atom->get_or(CGA_STRING_PLL_SCAN_CHAIN_MIF_FILE, "");
    }
    static bool is_force_user_counter_order(const CDB_ATOM_NODE* atom)
    {
        return get_bool_data(atom, CGA_BOOL_PLL_FORCE_USER_COUNTER_ORDER);
    }

    static std::string get_pll_type_user_name(const CDB_ATOM_NODE* atom);
    static CDB_PLL_SCAN_CHAIN_ENUM get_scan_chain(const CDB_ATOM_NODE* atom);
    static bool is_using_reconfig(const CDB_ATOM_NODE* atom);
    static bool is_using_switch_over(const CDB_ATOM_NODE* atom);

    // Ports. The sizes are those of the atom's type; where its type lists no such port but takes any, they are the
    // number of terms that the atom has of it.
    static int get_num_of_clk(const CDB_ATOM_NODE* atom);
    static int get_num_of_extclk(const CDB_ATOM_NODE* atom);
    static int get_input_port_size(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);

    // Outputs. The list has the clocks and external clocks for which the atom has a terminal.
    static std::vector<CUT_PLL_OUTPUT_CLOCK> get_used_output_clocks_list(const CDB_ATOM_NODE* atom);
    static std::string get_clock_port_name(CUT_PLL_OUTPUT_CLOCK clock);
    static bool is_separate_extclk_supported(const CDB_ATOM_NODE* atom);
    // The PLL has outputs of its own for the clocks and enables of a SERDES.
    static bool is_separate_sclkout_supported(const CDB_ATOM_NODE* atom);
    // The output, an external clock where there are such, that the board feeds back. When none is, it is the number
    // of those outputs (get_num_of_extclk or get_num_of_clk), one past the last.
    static int get_feedback_source(const CDB_ATOM_NODE* atom);

    // A PLL, or a transceiver PLL, is cascaded when another one drives one of its inputs; those are its sources,
    // each once, in the order of the inputs.
    static bool is_pll_cascaded(const CDB_ATOM_NODE* atom, std::vector<const CDB_ATOM_NODE*>& sources);
    // One PLL clocks the other without a clock network between them.
    static bool is_cascaded_through_dedicaded_path(const CDB_ATOM_NODE* destination, const CDB_ATOM_NODE* source);

    // The neighbours in the chain of output counters; CDB_PLL_NO_COUNTER at its ends.
    static CDB_PLL_COUNTER_TYPE_ENUM get_previous_casc_counter(CDB_PLL_COUNTER_TYPE_ENUM counter);
    static CDB_PLL_COUNTER_TYPE_ENUM get_next_casc_counter(CDB_PLL_COUNTER_TYPE_ENUM counter);

    // Periods are in picoseconds, and 0 when they are not known. They follow from the primary input.
    static int get_primary_clock(const CDB_ATOM_NODE* atom);
    static int get_inclk_input_period(const CDB_ATOM_NODE* atom, int input);
    static int get_nominal_pfd_period(const CDB_ATOM_NODE* atom);
    static int get_nominal_vco_period(const CDB_ATOM_NODE* atom);
    static int get_real_output_clock_period(const CDB_ATOM_NODE* atom, CUT_PLL_OUTPUT_CLOCK clock);
    // The same, unrounded.
    static BIG_TIME get_real_output_clock_period_big_time(const CDB_ATOM_NODE* atom, CUT_PLL_OUTPUT_CLOCK clock);
    // Between two neighbouring taps of the VCO.
    static BIG_TIME get_vco_phase_shift_step(const CDB_ATOM_NODE* atom);

    // From the current device's table, whose rows are (PLL type, value, setting); -1 when it has no such row.
    static int get_bit_setting_for_charge_pump_or_loop_filter_value(int value, DEV_ELEMENT_DESC_2D_INT_DATA_ENUM table,
                                                                    CDB_PLL_TYPE_ENUM type);
};
