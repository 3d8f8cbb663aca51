// How the signal settings of a block reach the inputs of its BCM atom.
#include "comp/h/asmcc_caddy_export.h"

#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_rpi_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_views.h"

namespace {

// Spelled out as constants because the assertions and the combined message in
// retrieve_iterm_for_signal_data quote the same conditions.
constexpr const char* k_config_data_expected =
    "single_block_signal_setting.signal_data_type == ASMDB_BLOCK_SIGNAL_CONFIG_DATA";
constexpr const char* k_polarity_data_expected =
    "single_block_signal_setting.signal_data_type == ASMDB_BLOCK_SIGNAL_POLARITY_DATA";

bool is_config(const ASMDB_BLOCK_SIGNAL_SETTING& setting)
{
    return setting.signal_data_type == ASMDB_BLOCK_SIGNAL_CONFIG_DATA;
}

bool is_polarity(const ASMDB_BLOCK_SIGNAL_SETTING& setting)
{
    return setting.signal_data_type == ASMDB_BLOCK_SIGNAL_POLARITY_DATA;
}

// Turns "d[12]" into the name "d" and the index 12. A name without a bracket leaves both arguments
// as they were, so the caller's starting index of 0 stands.
void split_off_index(std::string& port_name, uint16_t& literal_index)
{
    const size_t bracket_pos = port_name.find('[');
    if (bracket_pos == std::string::npos)
        return;
    const size_t end_bracket_pos = port_name.find(']');
    INTERNAL_ASSERT_TEXT(end_bracket_pos != std::string::npos, "end_bracket_pos != -1");
    // Both searches find the first bracket of their kind, so "a]b[1]" fails here, with the closing
    // one at 1 and the opening one at 3.
    INTERNAL_ASSERT(end_bracket_pos > bracket_pos);
    // The text passed on still ends in the bracket, as in "12]", so the conversion relies on
    // stopping there. The name is cut only afterwards, because the view reads from it.
    literal_index = static_cast<uint16_t>(gen_atoi(std::string_view(port_name).substr(bracket_pos + 1)));
    port_name.resize(bracket_pos);
}

DB_INPUT_PORT_TYPE find_port_type(const CDB_ATOM_NODE* atom, const ASMDB_BLOCK_SIGNAL_SETTING& setting,
                                  const std::string& dest_signal_portname)
{
    // Polarities that were read from an image name the port type itself, not the primitive's port.
    if (is_polarity(setting) && ASMCC_RPI_BIT_DB_MODEL::is_auto_rpi_netlist_enabled()) {
        const DBS_TRANSLATOR translator;
        INTERNAL_ASSERT(translator.exists_input_port_type_by_string(dest_signal_portname.c_str()));
        return translator.get_input_port_type_by_string(dest_signal_portname.c_str());
    }
    // The maximum doubles as the mark for no match. Names are compared without regard to case, and
    // if several inputs match, the lowest type is taken.
    DB_INPUT_PORT_TYPE lowest = DB_MAX_INPUT_PORT_TYPE;
    for (const WYS_PORT& port : WYS_INFO::get_port_map(atom->get_wysiwyg_type()))
        if (port.is_input() && gen_stricmp(port.name, dest_signal_portname) == 0)
            lowest = std::min(lowest, port.get_input_type());
    const bool found_dest_port = lowest != DB_MAX_INPUT_PORT_TYPE;
    INTERNAL_ASSERT(found_dest_port);
    return lowest;
}

// Prints the names that would have matched before raising the error, since nothing after the error
// runs.
[[noreturn]] void report_missing_port(const ASMDB_BLOCK_INFO& block_info, const std::string& port)
{
    asmcc_debug_print("Missing port = %s", port.c_str());
    asmcc_debug_print("Exporting icd block name = %s", block_info.get_icd_block_name().c_str());
    asmcc_debug_print("Exported ports:");
    for (const auto& [name, bit] : block_info.exported_ports)
        asmcc_debug_print(" %s", name.c_str());
    INTERNAL_ERROR("Port not found");
}

uint32_t find_exported_bit(const ASMDB_BLOCK_INFO& block_info, const CDB_ATOM_OTERM* oterm)
{
    // The name is put in lower case, so the keys of exported_ports have to be in lower case to be
    // found.
    const std::string port = gen_tolower(oterm->get_wysiwyg_port_name());
    std::string key = fmt::format("{}[{}]", port, oterm->get_literal_index());
    // Bit 0 may be exported under the bare name: "q[0]" is tried first, then "q". Bit 3 has no
    // such second try, and a failure reports "q[3]".
    if (!block_info.exported_ports.contains(key) && oterm->get_literal_index() == 0)
        key = port;
    const auto found = block_info.exported_ports.find(key);
    if (found == block_info.exported_ports.end())
        report_missing_port(block_info, key);
    return found->second;
}

// The output is a configuration bit of its block, which both that block's image and the chip's must hold.
void set_exported_bit(const CDB_ATOM_OTERM* oterm, bool level, bool silent, const ASMCC_CADDY_SHACK_BASE* shack,
                      ASM_BITFIELD* fullchip_bitfield)
{
    const CDB_ATOM_NODE* exporting_bcm_atom = oterm->get_my_node();
    INTERNAL_ASSERT(exporting_bcm_atom->is_bcm());
    // The source atom must have been registered with the shack, as the search does not tolerate a
    // missing entry.
    ASMCC_ATOM_CADDY* exporting_caddy = shack->find_exporting_caddy(exporting_bcm_atom);
    const ASMDB_BLOCK_INFO* exporting_block_info = exporting_caddy->get_block_info();
    INTERNAL_ASSERT(exporting_block_info != NULL);

    // The bit number is relative to the block, as its block info lists it.
    const DB_BIT_SETTING bit{find_exported_bit(*exporting_block_info, oterm), level};
    std::vector<DB_BIT_SETTING> block_bits{bit};
    exporting_caddy->set_bits(block_bits, silent);
    // The chip's list goes through calculate_bits with the block index, while the block's own
    // image takes the bit as exported. One shared list would mix the two numberings.
    std::vector<DB_BIT_SETTING> chip_bits{bit};
    exporting_block_info->calculate_bits(chip_bits, exporting_caddy->get_block_index());
    fullchip_bitfield->set_bits(chip_bits, silent);
}

} // namespace

// Returns the input that a setting names. It strips the index from port_name, fills literal_index,
// and reports in already_connected whether the input was connected before this call.
CDB_ATOM_ITERM* ASMCC_ATOM_CADDY::retrieve_iterm_for_signal_data(CDB_ATOM_NODE* atom,
                                                                 const ASMDB_BLOCK_SIGNAL_SETTING& setting,
                                                                 std::string& port_name, uint16_t& literal_index,
                                                                 bool& already_connected)
{
    if (!is_config(setting) && !is_polarity(setting))
        INTERNAL_ERROR_FMT("({}) || ({})", k_config_data_expected, k_polarity_data_expected);
    split_off_index(port_name, literal_index);

    const auto retrieve = [&](auto* target, const auto& port) {
        already_connected = cdb_is_connected(target->get_input_term_by_type(port, literal_index));
        if (!already_connected) {
            // Only a configuration value can tie an open input. A polarity has nothing to invert
            // there and fails.
            INTERNAL_ASSERT_TEXT(is_config(setting), k_config_data_expected);
            asmcc_clu_tie_iterm_to_vcc_or_gnd(target, port, literal_index, setting.value,
                                              get_netlist_faq().source_netlist_contains_routing_data());
        }
        // Fetched again instead of reusing the earlier result, because the tie may have changed
        // what the port holds.
        return target->get_input_term_by_type(port, literal_index);
    };
    // Generic atoms are addressed by port name, the others by the port type that belongs to the
    // name.
    if (atom->is_generic())
        return retrieve(atom->cast_to_generic(), port_name);
    return retrieve(atom, find_port_type(atom, setting, port_name));
}

void ASMCC_ATOM_CADDY::apply_signal_config_setting_to_atom(CDB_ATOM_NODE* target_atom,
                                                           const ASMDB_BLOCK_SIGNAL_SETTING& setting, bool silent,
                                                           const ASMCC_CADDY_SHACK_BASE* shack,
                                                           ASM_BITFIELD* fullchip_bitfield)
{
    INTERNAL_ASSERT(target_atom->is_bcm());
    INTERNAL_ASSERT_TEXT(is_config(setting), k_config_data_expected);
    std::string port_name = setting.dest_port_name;
    uint16_t literal_index = 0;
    bool already_connected = false;
    CDB_ATOM_ITERM* dest_iterm =
        retrieve_iterm_for_signal_data(target_atom, setting, port_name, literal_index, already_connected);

    const bool signal_setting = setting.value;
    // The input is driven by another block's output, so the value becomes a bit of that block. An
    // input tied just above is a constant and never takes this path.
    if (!dest_iterm->is_vcc_or_gnd())
        return set_exported_bit(dest_iterm->get_source(), signal_setting, silent, shack, fullchip_bitfield);

    // The first tie of an open input is only a default, which one later setting may replace.
    if (!already_connected) {
        // On an open input, a setting of 1 ties it to VCC and sets the flag. A following 0 clears
        // the flag and drives it to GND. From then on another 0 is accepted and a 1 fails the
        // assertion below.
        dest_iterm->set_flags(CDB_ATOM_ITERM::FLAG_TIED_BY_DEFAULT);
    } else if (dest_iterm->test_flags(CDB_ATOM_ITERM::FLAG_TIED_BY_DEFAULT)) {
        dest_iterm->clear_flags(CDB_ATOM_ITERM::FLAG_TIED_BY_DEFAULT);
        asmcc_drive_iterm_to_vcc_or_gnd(dest_iterm, signal_setting,
                                        get_netlist_faq().source_netlist_contains_routing_data());
    } else {
        // Once the default is used up, or when the constant was there from the start, a setting
        // may only confirm the value.
        INTERNAL_ASSERT(dest_iterm->is_vcc() == signal_setting);
    }
    get_netlist_faq().flag_that_configuration_data_is_unsafe();
}

void ASMCC_ATOM_CADDY::apply_signal_polarity_setting_to_atom(CDB_ATOM_NODE* target_atom,
                                                             const ASMDB_BLOCK_SIGNAL_SETTING& setting)
{
    INTERNAL_ASSERT(target_atom->is_bcm());
    INTERNAL_ASSERT_TEXT(is_polarity(setting), k_polarity_data_expected);
    std::string port_name = setting.dest_port_name;
    uint16_t literal_index = 0;
    bool signal_is_already_connected = false;
    CDB_ATOM_ITERM* dest_iterm =
        retrieve_iterm_for_signal_data(target_atom, setting, port_name, literal_index, signal_is_already_connected);
    // Polarity changes an existing connection, so the configuration that ties the input must be
    // applied earlier.
    INTERNAL_ASSERT(signal_is_already_connected);

    // A real signal keeps its source, and the inversion is noted on the input. Setting the same
    // value twice does no harm.
    if (!dest_iterm->is_vcc_or_gnd())
        return dest_iterm->set_invert(setting.value);

    // A constant is inverted by flipping it. The flag records that this has been done.
    constexpr uint8_t k_flipped = CDB_ATOM_ITERM::FLAG_TIED_BY_DEFAULT;
    // Makes repeated settings harmless. A GND input with the flag clear goes to VCC on the first
    // true, stays there on a second true, and returns to GND on false.
    if (dest_iterm->test_flags(k_flipped) == setting.value)
        return;
    if (setting.value)
        dest_iterm->set_flags(k_flipped);
    else
        dest_iterm->clear_flags(k_flipped);
    // The new level is the opposite of the current one, which is read before the input is driven.
    asmcc_drive_iterm_to_vcc_or_gnd(dest_iterm, !dest_iterm->is_vcc(),
                                    get_netlist_faq().source_netlist_contains_routing_data());
}
