// What the transceiver tables share: reading parameters, and the cells that mean the same in every generation.
#pragma once

#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_node.h"

#include <array>
#include <optional>
#include <string>
#include <variant>

inline constexpr char k_rpt_not_applicable[] = "N/A";
inline constexpr int k_rpt_bits_per_serial_clock = 2;

using RPT_PARAMETER = std::variant<CGA_BOOL_DATA_ENUM, CGA_ENUM_DATA_ENUM, CGA_INT_DATA_ENUM, CGA_UINT_DATA_ENUM,
                                   CGA_STRING_DATA_ENUM, CGA_TIME_DATA_ENUM>;

// An atom, possibly null, and what internal errors call it.
struct RPT_ATOM {
    RPT_ATOM(const CDB_ATOM_NODE* atom, const char* atom_role = "atom") : node(atom), role(atom_role) {}
    explicit operator bool() const { return node != nullptr; }

    // An internal error unless the atom has the parameter. Its text calls the value `variable`, or after its type.
    void require(RPT_PARAMETER parameter, const char* variable = nullptr) const;
    template <class ID>
    CGA_VALUE_OF<ID> read(ID id, const char* variable = nullptr) const
    {
        require(id, variable);
        return *node->get(id);
    }

    const CDB_ATOM_NODE* node;
    const char* role;
};

bool rpt_has_parameter(const CDB_ATOM_NODE* atom, RPT_PARAMETER parameter);
// "On" or "Off", a number, the text of an enumerated value, or a time in its own unit with two decimals. An absent
// parameter reads as false, 0 or empty.
std::string rpt_get_parameter_text(const CDB_ATOM_NODE* atom, RPT_PARAMETER parameter);
const char* rpt_on_or_off(bool value);
const char* rpt_enabled_or_disabled(bool value);
// "Off", a resistance, or "Unknown".
const char* rpt_get_termination_text(int termination);
// A pre-emphasis tap with its sign.
std::string rpt_get_tap_text(std::uint32_t tap, bool inverted);
const char* rpt_get_word_aligner_text(bool uses_state_machine, bool bit_slip);

// "125 MHz" for a period in picoseconds.
std::string rpt_get_frequency_text(int period);
// Two bits for each period of the serial clock. The rate is rounded to `precision` decimals, which are then dropped.
std::string rpt_get_data_rate_text(int serial_period, int precision);

// The clock comes from the divided output of a reference-clock divider that is switched on.
bool rpt_uses_refclk_divider(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, std::uint32_t index = 0);
// The atom that drives a clock buffer. Any other atom, and a buffer that nothing drives, stands for itself.
const CDB_ATOM_NODE* rpt_look_through_clock_buffer(const CDB_ATOM_NODE* atom);

// An equalizer setting is not stored, only its controls A, B, C, D and V.
struct RPT_EQUALIZER {
    static constexpr std::size_t k_controls = 5;
    static constexpr std::size_t k_settings = 16;

    const char* generation;
    std::array<CGA_UINT_DATA_ENUM, k_controls> controls;
    std::uint32_t settings[k_settings][k_controls];
};
// Nothing when the controls are those of no setting.
std::optional<unsigned> rpt_infer_equalizer_setting(const RPT_EQUALIZER& equalizer, const CDB_ATOM_NODE* receiver);
std::string rpt_get_equalizer_text(const RPT_EQUALIZER& equalizer, const CDB_ATOM_NODE* receiver);

// These answer null when there is no such atom, and for an atom of another kind.
const CDB_ATOM_NODE* rpt_get_first_fanout_atom(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
const CDB_ATOM_NODE* rpt_get_pma_pad_atom(const CDB_ATOM_NODE* pma);
const CDB_ATOM_NODE* rpt_get_tx_pma_output_buffer(const CDB_ATOM_NODE* pma);
const CDB_ATOM_NODE* rpt_get_rx_pma_pcs_atom(const CDB_ATOM_NODE* pma);
const CDB_ATOM_NODE* rpt_get_cdr_pll_refclk_source_atom(const CDB_ATOM_NODE* pll);
const CDB_ATOM_NODE* rpt_get_fractional_pll_refclk_source_atom(const CDB_ATOM_NODE* pll);
