// The cells of the tables of transceivers and fractional PLLs.
#pragma once

#include "platform/ids/cga_bool_data.h"
#include "platform/ids/cga_enum_data.h"
#include "platform/ids/db_input_port_type.h"

#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class DEV_DIE_INFO;
class RPT_DEVICE_INFO;

// Each PLL that feeds others, with those others.
using RPT_PLL_CASCADE_MAP = std::vector<std::pair<const CDB_ATOM_NODE*, std::vector<const CDB_ATOM_NODE*>>>;

// Of the PLLs and transceiver PLLs of the netlist, in its order: each cascaded one joins the list of each of its
// sources, which stand in the order in which they are first met.
void rpt_fill_pll_cascade_map(const CDB_ATOM_NETLIST& netlist, RPT_PLL_CASCADE_MAP& src_to_dest_map);

class RPT_COLLECTOR_UTIL {
public:
    using ATOM = const CDB_ATOM_NODE*;
    using TEXTS = std::vector<std::string>;

    // A formatter replaces the text, with "N/A" when the atom has no such setting.
    using FORMATTER = void(ATOM atom, std::string& text);
    // A column getter appends the atom's cell to its row, and the column's title unless that is listed already. An
    // atom of a kind that the column is not for gets neither.
    using GETTER = void(ATOM atom, TEXTS& cells, TEXTS& titles);
    using DEVICE_GETTER = void(ATOM atom, TEXTS& cells, TEXTS& titles, const RPT_DEVICE_INFO* device_info);

    RPT_COLLECTOR_UTIL() = delete;

#define SETTING(name, ...) static FORMATTER name;
#include "comp/rpt/transceivers/rpt_settings.def"
#undef SETTING

    // These answer whether the atom has the parameter.
    static bool get_bool_setting(ATOM atom, CGA_BOOL_DATA_ENUM parameter, std::string& text);
    static bool get_enum_setting(ATOM atom, CGA_ENUM_DATA_ENUM parameter, std::string& text);

    static FORMATTER get_location_text;
    static FORMATTER get_protocol_mode;          // leaves the text alone unless the atom is a PCS
    static FORMATTER get_output_clock_frequency; // and this unless it is a PLL or a counter
    static FORMATTER get_reference_clock_frequency;
    static FORMATTER get_data_rate;

    static FORMATTER get_pma_direct_text;        // the atom must be a deserializer
    static FORMATTER get_tx_ser_pma_direct_text; // the atom must be a serializer
    static FORMATTER get_rx_deser_bit_slip_enable;
    static FORMATTER get_rx_buf_vccela_voltage;

    static FORMATTER get_pll_integer_mode_text;
    static FORMATTER get_fractional_pll_k_fraction;
    static FORMATTER get_fractional_pll_m_divider;
    static FORMATTER get_fractional_pll_n_divider;
    static FORMATTER get_fractional_pll_min_fref;
    static FORMATTER get_fractional_pll_max_fref;
    static FORMATTER get_pll_bandwidth_setting;
    static FORMATTER get_pll_operation_mode;
    static FORMATTER get_feedback_clock_type;
    static FORMATTER get_reference_clock_source_type;
    static FORMATTER get_counter_duty_cycle;
    static FORMATTER get_counter_phase_shift;
    static FORMATTER get_counter_c_divider;
    static FORMATTER get_clkin0_source;
    static FORMATTER get_clkin1_source;
    // The atom that drives an input of a reference-clock select block.
    static void get_input_source_name(ATOM atom, std::string& text, DB_INPUT_PORT_TYPE port, int index);

#define COLUMN(name, ...) static GETTER name;
#include "comp/rpt/transceivers/rpt_columns.def"
#undef COLUMN

    static bool is_string_in_list(const TEXTS& list, const std::string& text);

    static GETTER get_name_column;
    static GETTER get_transmitter_channel_location_column;
    static void get_transmitter_channel_id_location_column(ATOM atom, TEXTS& cells, TEXTS& titles,
                                                           const DEV_DIE_INFO* die_info);
    static GETTER get_receiver_channel_location_column;
    static GETTER get_cmu_location_column;
    static GETTER get_tx_pin_assignment_column;

    static DEVICE_GETTER get_effective_data_rate_column;
    static DEVICE_GETTER get_base_data_rate_column;
    static DEVICE_GETTER get_core_clock_frequency_column;
    static GETTER get_core_clock_source_column;
    static GETTER get_refclk_divider_used_column;
    static GETTER get_output_clock_frequency_column;
    static GETTER get_coreclk_out_frequency_column;
    static GETTER get_refclk_output_frequency_column;

    static GETTER get_run_length_column;
    static GETTER get_rate_match_fifo_mode_column;
    static DEVICE_GETTER get_word_aligner_mode_column;
    static DEVICE_GETTER get_align_loss_sync_error_num_column;
    static DEVICE_GETTER get_num_align_cons_good_data_column;
    static DEVICE_GETTER get_num_align_cons_pat_column;

    static GETTER get_preemphasis_tap2_column;
    static GETTER get_preemphasis_pretap_column;
    static GETTER get_equalizer_control_column;

    static GETTER get_quad_bonding_mode_column;
    // For these three the atom must be a transceiver PLL. The last appends two cells and two titles for each cascade.
    static GETTER get_rx_pll_name_column;
    static GETTER get_pfd_feedback_source_column;
    static void get_cascaded_pll_columns(ATOM atom, TEXTS& cells, TEXTS& titles,
                                         const RPT_PLL_CASCADE_MAP* src_to_dest_map);
};
