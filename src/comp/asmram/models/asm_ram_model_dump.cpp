// The text form of the models, for developers.
#include "comp/asmram/asm_ram_util.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmram_single_model_export.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/version_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_instance_name.h"

#include <ostream>

namespace {

// print_header writes these lines one by one with the indent in front of each, so each string
// brings its own line end. The last one ends in two more, which leaves blank lines below the
// guide.
constexpr const char* k_guide[] = {
    "--\n",
    "-- \"PHYSICAL RAM PORT MAPPING\" Guide:\n",
    "-- IND:  physical index\n",
    "-- INV:  is inverted\n",
    "-- LOCK:  sometimes used to tie down clocks and clock enables\n",
    "-- USED:  port is utilized\n",
    "-- PIA:  sometimes used to mean signal comes from LAB line and not global line\n",
    "-- CE:  sometimes used as placeholder for a clock enable signal\n",
    "-- NAME:  name of port's immediate routing resource\n",
    "-- SRC:  name of port's logical source\n",
    "--\n",
    "-- \"SECONDARY MUX PORT MAP\" Guide:\n",
    "-- PIAI:  physical id for secondary mux lab line input\n",
    "-- PORT:  input port type\n\n\n",
};

// Writes one tab per level and returns the stream, so the caller can go on with the same line. A
// negative indent counts as 0; without the clamp it would turn into a huge unsigned length for the
// string.
std::ostream& indented(std::ostream& out, int indent)
{
    return out << std::string(std::max(indent, 0), '\t');
}

// The to_text overloads let print_map handle maps with different key and value types through one
// template. The enum overloads give names.
std::string to_text(ASM_RAM_MODEL_SPACE::RAM_INPUT_PORT_TYPE type)
{
    return asm_ram_input_port_type_name(type);
}

std::string to_text(DB_INPUT_PORT_TYPE port)
{
    return DBS_TRANSLATOR::get_debug_string_name(port);
}

// An enum does not satisfy std::integral, so it cannot slip in here and be shown as a bare number.
// A bool comes out as true or false, unlike the 1 and 0 that the stream writes in the signal
// tables.
std::string to_text(std::integral auto value)
{
    return fmt::format("{}", value);
}

// The title must end its own line, as nothing is added after it. An empty map prints nothing at
// all, title included.
template <class MAP>
void print_map(std::ostream& out, int indent, const char* title, const MAP& map)
{
    if (!map.empty())
        indented(out, indent) << title;
    for (const auto& [key, value] : map)
        indented(out, indent + 1) << to_text(key) << '\t' << to_text(value) << '\n';
}

void print_header(std::ostream& out, int indent)
{
    indented(out, indent) << "-- Assembler RAM modeling debug information\n";
    // Without device information this line is left out and the rest of the header still appears.
    if (const DEV_BASIC_INFO* device = ASM_MODEL::s_ddb_proxy->get_basic_info())
        indented(out, indent) << "-- Device: " << device->get_string_data(DEV_BASIC_INFO_STRING_DEVICE_NAME) << '\n';
    indented(out, indent) << "-- Design Name: " << asm_ram_get_chip_name() << '\n';
    indented(out, indent) << "-- Generated on: " << gen_get_current_date_and_time() << '\n';
    indented(out, indent) << "-- " << ver_get_full_version() << '\n';
    for (const char* line : k_guide)
        indented(out, indent) << line;
}

// The short form lists the names of the set flags and no values; the long form gives a row with 0
// or 1 for each flag number below CDB_RAM_FLAG_END. With two flags set, the short form has two
// rows below the title.
void print_flags(std::ostream& out, int indent, const char* title, const CDB_RAM_MODE& mode)
{
    const bool is_short = ASM_RAM_MODEL_SPACE::s_dump_ram_flags_in_short_form;
    indented(out, indent) << title << (is_short ? " (view set HIGH flags only)" : "") << '\n';
    for (int number = 0; number < CDB_RAM_FLAG_END; ++number) {
        const auto flag = static_cast<CDB_RAM_FLAG_ENUM>(number);
        if (!is_short)
            indented(out, indent + 1) << id_text(flag) << '\t' << mode.test(flag) << '\n';
        else if (mode.test(flag))
            indented(out, indent + 1) << id_text(flag) << '\n';
    }
}

void print_data_map(std::ostream& out, int indent, const char* name, const ASM_RAM_MODEL_SPACE::DATA_MAP& map)
{
    if (!map.empty())
        indented(out, indent) << "DATA " << name << " PHYSICAL TO LOGICAL MAP\n";
    for (size_t line = 0; line < map.size(); ++line)
        indented(out, indent + 1) << line << '\t' << map[line] << '\n';
}

// Tries the most exact name first that the data allows: without die information the name of the
// element's type, with a global ID the location name from the die, and else a name put together
// from the location data.
std::string get_element_name(const CDB_RE_NODE* re_node)
{
    const DEV_DIE_INFO* die = ASM_MODEL::s_ddb_proxy->get_die_info();
    if (!die)
        return re_node->get_string_type_name();
    if (re_node->get_global_id() != DEV_ILLEGAL_GLOBAL_ID)
        return die->get_location_name(re_node->get_global_id());

    // From here on the element has no global ID. A turn at x 3 and y 5 becomes CL_TURN_X3_Y5; for
    // a buffer the location data holds a port type and an offset instead, which is why the type
    // must be checked before the name is built.
    const CDB_RE_LOCATION_DATA& location = re_node->get_location_data();
    if (re_node->get_re_type() == CDB_RE_CL_TURN_ENUM)
        return fmt::format("CL_TURN_X{}_Y{}", location.x, location.y);
    INTERNAL_ASSERT_TEXT(re_node->get_re_type() == CDB_RE_CL_BUFFER_ENUM, "bad RE type found in RAM model dumper");
    return fmt::format("CL_BUFFER_{}_{}", to_text(static_cast<DB_INPUT_PORT_TYPE>(location.get_port_type())),
                       location.get_port_offset());
}

// The port of the atom at which the signal ends, unless it branches before.
std::string get_destination_name(const CDB_RE_OBJECT* re_oterm)
{
    // Follows the route forward as long as there is exactly one way to go. A route through two
    // wires into one atom gives that atom's port name; if the second wire feeds two elements, the
    // loop stops there and the result is MULTI. An output with no fanout gives MULTI as well.
    while (re_oterm->get_number_of_fanout() == 1) {
        const CDB_RE_OBJECT* re_iterm = re_oterm->get_first_fanout();
        if (re_iterm->get_my_node()->is_src_or_dest()) {
            const CDB_ATOM_ITERM* atom_iterm = re_iterm->get_equivalent_atom_iterm();
            INTERNAL_ASSERT(atom_iterm != NULL);
            return to_text(atom_iterm->get_any_usage_as());
        }
        // A routing element on the way must have a single output, through which the walk goes on.
        re_oterm = re_iterm->get_my_node()->get_single_oterm();
    }
    return "MULTI";
}

// Walks against the signal until it reaches the atom that drives it. Unlike the forward walk this
// needs no case for branches, because a routing element is entered through its single input. If
// the given output already belongs to a source, no step is taken.
std::string get_source_name(const CDB_RE_OBJECT* re_oterm)
{
    while (!re_oterm->get_my_node()->is_src_or_dest()) {
        re_oterm = re_oterm->get_my_node()->get_single_iterm()->get_source();
        INTERNAL_ASSERT(re_oterm != NULL);
    }
    const CDB_ATOM_OTERM* atom_oterm = re_oterm->get_equivalent_atom_oterm();
    INTERNAL_ASSERT(atom_oterm != NULL);
    const HDB_INSTANCE_NAME* hdb_instance_name = atom_oterm->get_instance_name();
    INTERNAL_ASSERT(hdb_instance_name != NULL);
    return hdb_instance_name->get_short_hpath();
}

} // namespace

// Prints one block without header. The illegal ID makes the block leave out its LOCATION row, so
// the index is what identifies it.
void ASM_RAM_MODEL_BASE::print(std::ostream& out, int indent, uint32_t eab_index) const
{
    get_block(eab_index).print(out, indent, DEV_ILLEGAL_GLOBAL_ID, static_cast<int32_t>(eab_index));
}

void ASM_RAM_MODEL_BASE::print(std::ostream& out, int indent) const
{
    print_header(out, indent);
    if (m_block_type != BLOCK_NO_TYPE)
        indented(out, indent) << "RAM BLOCK TYPE: " << asmdb_get_user_string(m_block_type) << '\n';
    out << '\n';

    // These maps belong to the whole model and not to one block, so they are printed once, ahead
    // of the blocks, and only if the setting is on.
    if (cfg_is_on("asm_dump_ram_model_global_data")) {
        print_map(out, indent, "RAM PORT TRANSLATIONS:\n", m_port_maps.translation);
        print_map(out, indent, "RAM PORT IS INVERTIBLE:\n", m_port_maps.is_invertible);
        print_map(out, indent, "RAM PORT IS USED:\n", m_port_maps.usage);
        print_map(out, indent, "RAM PORT TO PIA MAP:\n", m_port_maps.pia_masks);
    }

    if (!m_ram_model_list.empty())
        indented(out, indent) << "PRINTING ALL SINGLE RAM MODELS:\n\n\n";
    // There may be no die information. The blocks then get the illegal ID and are printed without
    // a location.
    const DEV_DIE_INFO* die = s_ddb_proxy->get_die_info();
    const DEV_ELEMENT_ENUM element = asm_ram_get_element(m_block_type);
    // The position in the list is both the assembler index and the element's index on the die.
    // Empty entries are skipped but still counted, so the printed indices can have gaps.
    for (int index = 0; index < std::ssize(m_ram_model_list); ++index)
        if (const auto& block = m_ram_model_list[index])
            block->print(out, indent + 1, die ? die->get_global_id(element, index) : DEV_ILLEGAL_GLOBAL_ID, index);
}

// An unused block prints nothing, not even its index.
void ASM_SINGLE_RAM_MODEL_BASE::print(std::ostream& out, int indent, DEV_GLOBAL_ID location, int32_t asm_index) const
{
    if (m_ram_usage == NOT_USED)
        return;
    indented(out, indent) << "******** SINGLE RAM MODEL ***********\n";
    indented(out, indent) << "USAGE:\tRAM_OR_ROM\n";
    // The die information is used here without a check. Whoever passes a legal ID must know that
    // it exists, as ASM_RAM_MODEL_BASE::print does by making the ID from it.
    if (location != DEV_ILLEGAL_GLOBAL_ID)
        indented(out, indent) << "LOCATION:\t" << s_ddb_proxy->get_die_info()->get_location_name(location) << ", GID:\t"
                              << location << '\n';
    indented(out, indent) << "ASSEMBLER INDEX:\t" << asm_index << '\n';
    print_flags(out, indent, "PORT A RAM FLAGS", m_ram_mode_a);
    print_flags(out, indent, "PORT B RAM FLAGS", m_ram_mode_b);
    print_lines(out, indent);
    print_pia_cache(out, indent);
    if (s_dump_ram_data_logical_to_physical_maps) {
        print_data_map(out, indent, "INPUT A", m_data_ina_physical_to_logical_map);
        print_data_map(out, indent, "INPUT B", m_data_inb_physical_to_logical_map);
        print_data_map(out, indent, "OUTPUT A", m_data_outa_physical_to_logical_map);
        print_data_map(out, indent, "OUTPUT B", m_data_outb_physical_to_logical_map);
    }
    out << "\n\n";
}

// The position in the outer list is the port type itself, hence the cast. Types without lines get
// no table.
void ASM_SINGLE_RAM_MODEL_BASE::print_lines(std::ostream& out, int indent) const
{
    for (size_t type = 0; type < m_ram_input_lists.size(); ++type) {
        const LINES& lines = m_ram_input_lists[type];
        if (lines.empty())
            continue;
        indented(out, indent) << "PHYSICAL RAM PORT MAPPING: " << to_text(static_cast<RAM_INPUT_PORT_TYPE>(type))
                              << '\n';
        indented(out, indent + 1) << "IND\tINV\tLOCK\tUSED\tPIA\tCE\tNAME\tPORT\tSRC\n";
        for (size_t index = 0; index < lines.size(); ++index) {
            // The index is written while the arguments are evaluated, so it stands in front of the
            // signal's columns; the one tab then separates the two.
            print_source_signal_data(&lines[index], indented(out, indent + 1) << index, 1);
            out << '\n';
        }
    }
}

void ASM_SINGLE_RAM_MODEL_BASE::print_pia_cache(std::ostream& out, int indent) const
{
    if (m_pia_to_db_port_data_pair_map.empty())
        return;
    indented(out, indent) << "SECONDARY MUX PORT MAP:\n";
    indented(out, indent + 1) << "PIAI\tPORT\tINV\tLOCK\tUSED\tPIA\tCE\tNAME\tSRC\n";
    // The key is the bit of the line and not its number: bit 5 shows up as 32.
    for (const auto& [pia_bit, user] : m_pia_to_db_port_data_pair_map) {
        const auto [port, line] = user;
        // A negative port marks an entry without a real port, so it is not passed on to the name
        // lookup.
        indented(out, indent + 1) << pia_bit << '\t' << (port < 0 ? "ILLEGAL_PORT" : to_text(port)) << '\t';
        if (line)
            print_source_signal_data(line, out, 0);
        else
            out << "NULL";
        out << '\n';
    }
}

// Appends the columns of one signal to the current row and leaves the line end to the caller,
// which lets both tables and the nested clock enable share it.
void ASM_SINGLE_RAM_MODEL_BASE::print_source_signal_data(const RAM_SOURCE_SIGNAL_DATA* source_signal, std::ostream& out,
                                                         int tabs)
{
    INTERNAL_ASSERT(source_signal != NULL);
    indented(out, tabs);
    // The order must match the headings INV, LOCK, USED, PIA and CE. The last value says whether a
    // clock enable signal is attached.
    for (const bool flag : {source_signal->is_inverted, source_signal->is_locked, source_signal->is_used,
                            source_signal->is_pia, source_signal->clock_enable_signal != nullptr})
        out << flag << '\t';

    const CDB_RE_OBJECT* source = source_signal->source_oterm;
    // Both an unused line and one tied to a constant have no source. The USED column tells them
    // apart: 0 for the first, 1 for the second.
    if (!source) {
        out << "NULL";
        return;
    }
    out << get_element_name(source->get_my_node()) << '\t' << get_destination_name(source) << '\t'
        << get_source_name(source);
    // The clock enable is a signal of the same type, so it is printed by recursion in the same
    // row, which ends at a signal that has none.
    if (source_signal->clock_enable_signal)
        print_source_signal_data(source_signal->clock_enable_signal, out << "\tClock Enable Signal:", 1);
}
