/*
 * Turns the inputs of RAM atoms into a table of physical lines for each port type and shares out
 * the PIA lines among the ports that need one. process_atom passes a RAM atom to process_ram_atom,
 * which loads the modes and data maps and then probes the atom for line after line;
 * cache_ram_input stores the result and asks for a PIA line where the port has a mask. Several
 * atoms can add to one model, and where they meet on a line they must agree. The look-up methods
 * read this state, so the atoms have to be processed first.
 */
#include "comp/asmram/asm_ram_util.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmram_single_model_export.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <bit>

namespace {

using enum ASM_RAM_MODEL_SPACE::RAM_INPUT_PORT_TYPE;
using RAM_SOURCE_SIGNAL_DATA = ASM_SINGLE_RAM_MODEL_BASE::RAM_SOURCE_SIGNAL_DATA;

// Tells the constructor which device constant holds the number of lines of a port type. A type
// that is not listed gets no lines there, and process_ram_atom passes over types with an empty
// list.
constexpr std::pair<ASM_RAM_MODEL_SPACE::RAM_INPUT_PORT_TYPE, ASMDB_DIRT_TYPE> k_line_counts[] = {
    {CLEAR, ASMDB_DIRT_CONST_NUM_RAM_CLEAR_LINES},
    {CLOCK, ASMDB_DIRT_CONST_NUM_RAM_CLOCK_LINES},
    {CLOCK_ENABLE, ASMDB_DIRT_CONST_NUM_RAM_CLOCK_ENABLE_LINES},
    {DATA, ASMDB_DIRT_CONST_NUM_RAM_DATA_LINES},
    {DATA_B, ASMDB_DIRT_CONST_NUM_RAM_DATA_B_LINES},
    {ADDRESS, ASMDB_DIRT_CONST_NUM_RAM_ADDRESS_LINES},
    {ADDRESS_B, ASMDB_DIRT_CONST_NUM_RAM_ADDRESS_B_LINES},
    {READ_ADDRESS, ASMDB_DIRT_CONST_NUM_RAM_READ_ADDRESS_LINES},
    {READ_ENABLE, ASMDB_DIRT_CONST_NUM_RAM_READ_ENABLE_LINES},
    {WRITE_ADDRESS, ASMDB_DIRT_CONST_NUM_RAM_WRITE_ADDRESS_LINES},
    {WRITE_ENABLE, ASMDB_DIRT_CONST_NUM_RAM_WRITE_ENABLE_LINES},
    {BYTE_ENABLE, ASMDB_DIRT_CONST_NUM_RAM_BYTE_ENABLE_LINES},
    {BYTE_ENABLE_B, ASMDB_DIRT_CONST_NUM_RAM_BYTE_ENABLE_B_LINES},
    {ADDRESS_STALL, ASMDB_DIRT_CONST_NUM_RAM_ADDRESS_STALL_LINES},
    {ADDRESS_STALL_B, ASMDB_DIRT_CONST_NUM_RAM_ADDRESS_STALL_B_LINES},
};

// How the debug lines of the routing begin.
const std::map<DB_INPUT_PORT_TYPE, const char*> k_control_labels = {
    {DB_CLOCK0, "CLOCK 0 : Global/Sec"},         {DB_CLOCK1, "CLOCK 1 : Global/Sec"},
    {DB_CLEAR0, "CLEAR 0 : Global/Sec"},         {DB_CLEAR1, "CLEAR 1 : Global/Sec"},
    {DB_ENABLE0, "CLOCK ENABLE0 : Sec"},         {DB_ENABLE1, "CLOCK ENABLE1 : Sec"},
    {DB_PORT_A_WRITE_ENABLE, "WE : Global/Sec"}, {DB_PORT_B_READ_ENABLE, "RE : Global/Sec"},
};
// Kept apart from the control labels because these ports are reported with the physical index and
// the lab line instead of the PIA flag.
const std::map<DB_INPUT_PORT_TYPE, const char*> k_bus_labels = {
    {DB_PORT_A_DATA_IN, "Port A Data Input"},
    {DB_PORT_B_DATA_IN, "Port B Data Input"},
    {DB_PORT_A_ADDRESS, "Port A Address"},
    {DB_PORT_B_ADDRESS, "Port B Address"},
    {DB_PORT_A_ADDRESS_STALL, "Port A Address Stall"},
    {DB_PORT_B_ADDRESS_STALL, "Port B Address Stall"},
    {DB_PORT_A_BYTE_ENABLE, "Port A BE"},
    {DB_PORT_B_BYTE_ENABLE, "Port B BE"},
};

// Needs a line with a source, which holds because probe_db_input returns early for constants. A
// port found in neither table prints nothing.
void dump_routing(const RAM_SOURCE_SIGNAL_DATA& line, DB_INPUT_PORT_TYPE port, uint32_t index)
{
    constexpr uint32_t left_secondary_inputs = 4;
    const CDB_RE_NODE* source = line.source_oterm->get_my_node();
    if (const auto label = k_control_labels.find(port); label != k_control_labels.end()) {
        const uint32_t first = source->get_re_type() == CDB_RE_MEAB_SEC_RIGHT_INPUT_ENUM ? left_secondary_inputs : 0;
        ramgen_debug_print("%s Index = %d , PIA = %d", label->second, first + asm_ram_get_line(source), line.is_pia);
    }
    if (const auto label = k_bus_labels.find(port); label != k_bus_labels.end())
        ramgen_debug_print("%s: Physical index = %d , Lab Line = %d", label->second, index, asm_ram_get_line(source));
}

// Goes from the atom's input to the routing output that drives it. The input must be routed;
// callers sort out unconnected and constant inputs first.
const CDB_RE_OBJECT* get_routed_source(const CDB_ATOM_ITERM* iterm)
{
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_OBJECT* re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(re_oterm != NULL);
    return re_oterm;
}

// The element's driver when it is of one of the types, and else the element itself.
const CDB_RE_NODE* skip(const CDB_RE_NODE* re_node, std::initializer_list<CDB_RE_TYPE> types)
{
    // Takes one step at most. To pass several elements in a row, the calls have to be chained as
    // in trace_leim_line.
    return is_one_of(re_node->get_re_type(), types) ? asm_ram_get_driver(re_node) : re_node;
}

// Uses find and not the index operator, so a question about an unknown line does not add an entry.
uint32_t find_or_none(const std::map<uint32_t, uint32_t>& lines, uint32_t key)
{
    const auto found = lines.find(key);
    return found == lines.end() ? ASM_RAM_NONE : found->second;
}

// Stops on any value other than the two ports, so that callers can treat "not B" as A.
bool is_port_b(ASM_RAM_MODEL_SPACE::PORT_NAME port)
{
    INTERNAL_ASSERT_TEXT(port == ASM_RAM_MODEL_SPACE::PORT_A || port == ASM_RAM_MODEL_SPACE::PORT_B, "Illegal port");
    return port == ASM_RAM_MODEL_SPACE::PORT_B;
}

} // namespace

// Decides whether two atoms agree on a line and which line look_up_port_index finds. The source
// and the clock enable are compared by address, not by content, and is_locked takes no part.
bool ASM_SINGLE_RAM_MODEL_BASE::RAM_SOURCE_SIGNAL_DATA::operator==(const RAM_SOURCE_SIGNAL_DATA& other) const
{
    return source_oterm == other.source_oterm && is_inverted == other.is_inverted && is_used == other.is_used &&
           is_pia == other.is_pia && clock_enable_signal == other.clock_enable_signal;
}

// Fixes the family's traits once, so that later code asks a flag instead of the family, and gives
// the line lists their sizes.
ASM_SINGLE_RAM_MODEL_BASE::ASM_SINGLE_RAM_MODEL_BASE(const PORT_MAPS& port_maps, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
    : m_block_type(block_type), m_port_maps(port_maps),
      m_cl_routing(base_family_is({DEV_FAMILY_MERROW, DEV_FAMILY_CLX, DEV_FAMILY_CLXIV})),
      m_has_address_lines(base_family_is(k_port_address_families)),
      m_constants_use_float_inverts(base_family_is({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV})),
      m_traces_leim_lines(s_base_family == DEV_FAMILY_HALVERNV)
{
    // The family must be in one of the two lists; the rest of the class knows no third way of
    // numbering the ports.
    INTERNAL_ASSERT_TEXT(m_has_address_lines || base_family_is(k_read_write_address_families), "Unexpected Family");
    for (const auto& [type, count] : k_line_counts)
        if (m_has_address_lines || (type != ADDRESS && type != ADDRESS_B))
            m_ram_input_lists[type].resize(get_constant(count));

    m_data_ina_physical_to_logical_map.assign(m_data_lines.size(), -1);
    m_data_inb_physical_to_logical_map.assign(m_data_b_lines.size(), -1);
    m_data_outa_physical_to_logical_map.assign(m_data_lines.size(), -1);
    m_data_outb_physical_to_logical_map.assign(m_data_lines.size(), -1);
}

// Asks for the value of this model's block type. cache_ram_input calls asm_ram_get_constant itself
// because it needs the value for BLOCK_DEVICE.
uint32_t ASM_SINGLE_RAM_MODEL_BASE::get_constant(ASMDB_DIRT_TYPE constant) const
{
    return asm_ram_get_constant(constant, m_block_type);
}

// The setting streams are not used here: an atom changes the state of the model and writes no
// settings.
void ASM_SINGLE_RAM_MODEL_BASE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    INTERNAL_ASSERT_TEXT(atom->is_ram(), "Unsupported atom type");
    process_ram_atom(atom);
}

// A derived class must override this, as reaching it is an internal error.
void ASM_SINGLE_RAM_MODEL_BASE::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    INTERNAL_ERROR("Implement function in derived class");
}

void ASM_SINGLE_RAM_MODEL_BASE::process_ram_atom(CDB_ATOM_NODE* atom)
{
    load_ram_modes(atom);
    build_data_maps(atom);

    // The order matters: the PIA lines go to those who ask first.
    for (size_t number = 0; number < m_ram_input_lists.size(); ++number) {
        LINES& lines = m_ram_input_lists[number];
        if (lines.empty())
            continue;
        const auto type = static_cast<RAM_INPUT_PORT_TYPE>(number);
        // A type that has lines must also have an entry in the usage map, even if that entry says
        // it is not used.
        const auto usage = m_port_maps.usage.find(type);
        INTERNAL_ASSERT_TEXT(usage != m_port_maps.usage.end(), "j != m_ram_port_usage_map.end()");
        // If the type is not in use, the loop ends before its first pass and the lines stay marked
        // as unused.
        for (uint32_t index = 0; usage->second && index < lines.size(); ++index)
            cache_ram_input(&lines[index], atom, type, index);
    }

    // Undriven inputs are left out since trace_leim_line insists on a routed source.
    if (m_traces_leim_lines)
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            if (cdb_is_driven(iterm))
                trace_leim_line(iterm);
}

// Walks back from an atom input to the element that selects its signal and records which line
// feeds it: a block clock buffer for a row clock, or a lab line for a LEIM.
void ASM_SINGLE_RAM_MODEL_BASE::trace_leim_line(const CDB_ATOM_ITERM* iterm)
{
    constexpr uint32_t last_leim = 87;
    const CDB_RE_NODE* node = get_routed_source(iterm)->get_my_node();
    // Each step passes over an element only if it is there, so short and long routes end at the
    // same kind of node. On the route LEIM, LEIMSEL, GLOBAL_LOCAL_SEL, MEDIUM_RAM_INPUT all three
    // steps apply and leave the LEIM; without the GLOBAL_LOCAL_SEL the second step passes the
    // LEIMSEL and the third does nothing.
    node = skip(node, {CDB_RE_MEDIUM_RAM_INPUT});
    node = skip(node, {CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIMSEL});
    node = skip(node, {CDB_RE_LEIMSEL});

    // A row clock has no LEIM index, so it goes into its own map and must return before the checks
    // below.
    if (node->get_re_type() == CDB_RE_ROWCLKSEL) {
        const CDB_RE_NODE* clock = skip(asm_ram_get_driver(node), {CDB_RE_ROWCLK_BUFFER_ENUM});
        const CDB_RE_TYPE previous_re_type = clock->get_re_type();
        INTERNAL_ASSERT(previous_re_type == CDB_RE_BLK_CLK_BUF_ENUM);
        m_rowclk_line_map[asm_ram_get_line(node)] = asm_ram_get_line(clock);
        return;
    }

    INTERNAL_ASSERT_TEXT(is_one_of(node->get_re_type(), {CDB_RE_LEIM_ENUM, CDB_RE_LEIM_INPUT_ENUM}),
                         "previous_re_type==CDB_RE_LEIM_ENUM || previous_re_type==CDB_RE_LEIM_INPUT_ENUM");
    const uint32_t leim_index = asm_ram_get_line(node);
    INTERNAL_ASSERT_TEXT(leim_index <= last_leim, "(leim_index >=0) && (leim_index<=87)");
    // The LEIM has to be driven by a lab line directly, as no element is skipped at this point.
    const CDB_RE_NODE* lab_line = asm_ram_get_driver(node);
    const CDB_RE_TYPE previous_re_type = lab_line->get_re_type();
    INTERNAL_ASSERT(previous_re_type == CDB_RE_DKN_LAB_LINE_ENUM);
    m_leim_lab_line_map[leim_index] = asm_ram_get_line(lab_line);
}

// Gives the port of the type's first line. A type without a translation is an internal error, not
// an unused port.
DB_INPUT_PORT_TYPE ASM_SINGLE_RAM_MODEL_BASE::translate(RAM_INPUT_PORT_TYPE type) const
{
    const auto port = m_port_maps.translation.find(type);
    INTERNAL_ASSERT_TEXT(port != m_port_maps.translation.end(), "map_iter != m_port_translation_map.end()");
    return port->second;
}

// Turns a port type and a line index into the atom's port. For control signals each line is a port
// of its own, while for buses all lines share the base port and the index is used later to pick
// the input.
DB_INPUT_PORT_TYPE ASM_SINGLE_RAM_MODEL_BASE::get_db_port(RAM_INPUT_PORT_TYPE type, uint32_t index) const
{
    const DB_INPUT_PORT_TYPE base = translate(type);
    const auto counted = static_cast<DB_INPUT_PORT_TYPE>(base + index);
    // The older families number their third and fourth lines apart from the first two.
    const auto control = [&](DB_INPUT_PORT_TYPE third) {
        // For CLEAR in a family without plain address lines, index 1 gives the base port plus 1,
        // index 2 gives DB_CLEAR2 and index 3 the port after it. With address lines, index 3 is
        // simply the base port plus 3.
        return index < 2 || m_has_address_lines ? counted : static_cast<DB_INPUT_PORT_TYPE>(third + index - 2);
    };
    // In families with address lines, the second read or write enable is that of port B, whose
    // number does not follow from the base port.
    const bool is_of_port_b = m_has_address_lines && index == 1;
    switch (type) {
    case CLEAR: return control(DB_CLEAR2);
    case CLOCK: return control(DB_CLOCK2);
    case CLOCK_ENABLE: return control(DB_LARGE_RAM_ENABLE2);
    case READ_ENABLE: return is_of_port_b ? DB_PORT_B_READ_ENABLE : counted;
    case WRITE_ENABLE: return is_of_port_b ? DB_PORT_B_WRITE_ENABLE : counted;
    case READ_ENABLE_B:
    case WRITE_ENABLE_B: return counted;
    default: return base;
    }
}

// Stores what the atom has on this line. An unconnected input leaves the line as it was, so an
// atom can fill in lines that an earlier one did not use.
void ASM_SINGLE_RAM_MODEL_BASE::cache_ram_input(RAM_SOURCE_SIGNAL_DATA* source_signal, CDB_ATOM_NODE* atom,
                                                RAM_INPUT_PORT_TYPE type, uint32_t index)
{
    const DB_INPUT_PORT_TYPE db_input_port = get_db_port(type, index);
    if ((type == DATA || type == DATA_B) && s_ddb_proxy->ram_atom_is_per_slice() &&
        index != s_eab_cell_index % asm_ram_get_constant(ASMDB_DIRT_CONST_NUM_CELLS_PER_EAB, BLOCK_DEVICE))
        return;

    RAM_SOURCE_SIGNAL_DATA probe_data;
    if (!probe_db_input(&probe_data, atom, db_input_port, index, type))
        return;
    // The line was filled by an earlier atom. The signal must be the same, and its PIA line has
    // already been dealt with, so nothing is requested again.
    if (source_signal->is_used) {
        INTERNAL_ASSERT(*source_signal == probe_data);
        return;
    }
    *source_signal = probe_data;
    // The cache gets the address of the entry in the list, not of the local probe, which ends with
    // this call. The lists must therefore not be resized once atoms have been processed.
    if (probe_data.is_pia && m_port_maps.pia_masks.contains(db_input_port))
        INTERNAL_ASSERT(this->cache_pia_usage(db_input_port, source_signal));
}

// Both the probing and look_up_physical_iterm get their input here, so the two cannot disagree on
// which input belongs to a port and index.
CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_BASE::probe_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                       uint32_t index) const
{
    return asm_ram_get_iterm(atom, port, index);
}

// Describes an input without changing the model, which is why look_up_port_index can use it again
// later. When it returns false, the probe is left untouched.
bool ASM_SINGLE_RAM_MODEL_BASE::probe_db_input(RAM_SOURCE_SIGNAL_DATA* probe, CDB_ATOM_NODE* atom,
                                               DB_INPUT_PORT_TYPE port, uint32_t index, RAM_INPUT_PORT_TYPE type) const
{
    const CDB_ATOM_ITERM* iterm = probe_iterm(atom, port, index);
    if (!cdb_is_connected(iterm))
        return false;
    // Constants must be handled before the source is fetched, since that step demands a routed
    // input.
    if (iterm->is_vcc_or_gnd()) {
        *probe = probe_constant(iterm, port, type);
        return true;
    }

    if (iterm->is_inverted())
        require_invertible(type);
    const CDB_RE_OBJECT* source = get_routed_source(iterm);
    // The type of the last routing element before the atom decides whether the signal came over a
    // PIA line; the route further back does not matter.
    const CDB_RE_TYPE re_type = source->get_my_node()->get_re_type();
    *probe = {.source_oterm = source,
              .is_inverted = iterm->is_inverted(),
              .is_used = true,
              .is_pia = is_common_pia(re_type) || is_read_control_pia(re_type) || is_write_control_pia(re_type) ||
                        is_secondary_input(re_type)};
    if (s_dump_ram_routing)
        dump_routing(*probe, port, index);
    return true;
}

// A constant is the level at which the line floats, inverted if need be.
auto ASM_SINGLE_RAM_MODEL_BASE::probe_constant(const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE db_input_port,
                                               RAM_INPUT_PORT_TYPE type) const -> RAM_SOURCE_SIGNAL_DATA
{
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    // A VCC on a line that floats high needs nothing, and neither does a GND on one that floats
    // low. The two mixed cases need the inverter: a GND on a line that floats high gives false !=
    // true, so it is inverted.
    const bool is_inverted = iterm->is_vcc() != atom->floats_high(db_input_port);
    // In these families the atom itself says whether the floating level can be inverted. In the
    // others the same table applies as for routed signals.
    if (is_inverted && m_constants_use_float_inverts)
        INTERNAL_ASSERT_TEXT(atom->float_has_programmable_invert(db_input_port), "float_inverts");
    else if (is_inverted)
        require_invertible(type);
    INTERNAL_ASSERT(db_input_port != DB_CLOCK_ENABLE);
    // No source is set. look_up_port_source therefore returns null for such a line although it
    // counts as used.
    return {.is_inverted = is_inverted, .is_used = true};
}

// Called only when an inversion is needed, so a type may lack an entry as long as its signals are
// not inverted.
void ASM_SINGLE_RAM_MODEL_BASE::require_invertible(RAM_INPUT_PORT_TYPE type) const
{
    const auto i = m_port_maps.is_invertible.find(type);
    INTERNAL_ASSERT_TEXT(i != m_port_maps.is_invertible.end(), "i != m_port_is_invertible_map.end()");
    INTERNAL_ASSERT((*i).second);
}

// Searches by port because the map is keyed by line. One line is enough for a port, however many
// of its signals ask.
bool ASM_SINGLE_RAM_MODEL_BASE::holds_pia_line(DB_INPUT_PORT_TYPE port) const
{
    return std::ranges::any_of(m_pia_to_db_port_data_pair_map,
                               [port](const auto& entry) { return entry.second.first == port; });
}

// The mask has one bit for each PIA line the port may use. Callers must ask only for ports that
// have a mask.
uint32_t ASM_SINGLE_RAM_MODEL_BASE::get_pia_mask(DB_INPUT_PORT_TYPE port) const
{
    const auto mask = m_port_maps.pia_masks.find(port);
    INTERNAL_ASSERT_TEXT(mask != m_port_maps.pia_masks.end(), "map_iter != m_port_to_pia_map.end()");
    return mask->second;
}

// Goes from cheap to costly: the port has a line already, a free line fits, or other ports must
// move. The order is also a condition, as the last step relies on there being no free line for
// this port.
bool ASM_SINGLE_RAM_MODEL_BASE::cache_pia_usage(DB_INPUT_PORT_TYPE port, const RAM_SOURCE_SIGNAL_DATA* signal_data)
{
    return holds_pia_line(port) || add_port_to_pia_cache(port, signal_data) ||
           jiggle_port_into_pia_cache(port, signal_data);
}

// Takes the lowest free line that the mask allows, without regard to ports that come later. That
// is why a port may have to be moved afterwards. Returns false and assigns nothing if no line is
// free.
bool ASM_SINGLE_RAM_MODEL_BASE::add_port_to_pia_cache(DB_INPUT_PORT_TYPE port,
                                                      const RAM_SOURCE_SIGNAL_DATA* signal_data)
{
    for (uint32_t line = PIA0; line <= MAX_PIA_MASK; line <<= 1) {
        if ((get_pia_mask(port) & line) && m_pia_to_db_port_data_pair_map[line] == UNUSED_PORT) {
            m_pia_to_db_port_data_pair_map[line] = {port, signal_data};
            return true;
        }
    }
    return false;
}

// Makes room by moving another port. Say port X may use just the first line, and Y holds it but
// may also use the second, which is free: Y moves to the second line and X takes the first. If Y
// finds no free line, it tries in the same way to push out a third port.
bool ASM_SINGLE_RAM_MODEL_BASE::jiggle_port_into_pia_cache(DB_INPUT_PORT_TYPE db_input_port,
                                                           const RAM_SOURCE_SIGNAL_DATA* signal_data)
{
    for (uint32_t line = PIA0; line <= MAX_PIA_MASK; line <<= 1) {
        // A blocked line belongs to a port that is being moved further up in the recursion, so it
        // can be neither taken nor emptied here.
        if (!(get_pia_mask(db_input_port) & line) || m_pia_to_db_port_data_pair_map[line] == BLOCKED_PORT)
            continue;
        PIA_USER& user = m_pia_to_db_port_data_pair_map[line];
        const PIA_USER blocking_port_data = user;
        // Holds because each caller has first tried add_port_to_pia_cache for this port without
        // success. Calling this method while a line is free would stop here.
        INTERNAL_ASSERT(blocking_port_data != UNUSED_PORT);

        // While its user looks for another, the line is blocked; that bounds the depth of the search.
        user = BLOCKED_PORT;
        const bool has_moved = add_port_to_pia_cache(blocking_port_data.first, blocking_port_data.second) ||
                               jiggle_port_into_pia_cache(blocking_port_data.first, blocking_port_data.second);
        // The block must be lifted in both cases: after a move so that the new port can take the
        // line, and after a failure so that the old user can return.
        user = UNUSED_PORT;
        if (has_moved) {
            // This cannot fail for want of a line, since the one just freed is within the port's
            // mask.
            INTERNAL_ASSERT(this->add_port_to_pia_cache(db_input_port, signal_data));
            return true;
        }
        // The old user must have a line again before the next candidate is tried, or its
        // assignment would be lost.
        if (!add_port_to_pia_cache(blocking_port_data.first, blocking_port_data.second))
            INTERNAL_ASSERT(this->jiggle_port_into_pia_cache(blocking_port_data.first, blocking_port_data.second));
    }
    return false;
}

// Looks at the element that drives the signal. Anything other than a far side PIA counts as near,
// including routing that is no PIA at all.
ASM_SIDE_TYPE ASM_SINGLE_RAM_MODEL_BASE::calculate_side(const CDB_RE_OBJECT* re_oterm) const
{
    INTERNAL_ASSERT(re_oterm != NULL);
    return re_oterm->get_my_node()->get_re_type() == CDB_RE_FAR_SIDE_PIA_ENUM ? ASM_SIDE_FAR : ASM_SIDE_NEAR;
}

const CDB_RAM_MODE& ASM_SINGLE_RAM_MODEL_BASE::get_ram_mode(PORT_NAME port) const
{
    return is_port_b(port) ? m_ram_mode_b : m_ram_mode_a;
}

auto ASM_SINGLE_RAM_MODEL_BASE::get_data_out_physical_to_logical_map(PORT_NAME port) const -> const DATA_MAP&
{
    return is_port_b(port) ? m_data_outb_physical_to_logical_map : m_data_outa_physical_to_logical_map;
}

// Tells three cases apart: a bit without an entry is an error, an entry without a user gives null,
// and a used one gives the node that drives the line.
const CDB_RE_NODE* ASM_SINGLE_RAM_MODEL_BASE::look_up_pia_connection(uint32_t pia_bit) const
{
    const auto i = m_pia_to_db_port_data_pair_map.find(pia_bit);
    INTERNAL_ASSERT(i != m_pia_to_db_port_data_pair_map.end());
    const PIA_USER& match = i->second;
    // Blocked entries exist only while jiggle_port_into_pia_cache is at work; finding one now
    // would mean that a search did not clean up.
    INTERNAL_ASSERT(match != BLOCKED_PORT);
    if (match == UNUSED_PORT)
        return nullptr;
    const CDB_RE_OBJECT* source_oterm = match.second ? match.second->source_oterm : nullptr;
    INTERNAL_ASSERT(source_oterm != NULL);
    return source_oterm->get_my_node();
}

// Finds the physical line that carries an atom's port by probing the atom again and comparing
// signals, since the line number is not stored with the atom. Returns -1 if the port is not
// connected.
int32_t ASM_SINGLE_RAM_MODEL_BASE::look_up_port_index(DB_INPUT_PORT_TYPE port, RAM_INPUT_PORT_TYPE type,
                                                      CDB_ATOM_NODE* atom) const
{
    RAM_SOURCE_SIGNAL_DATA probe;
    if (!probe_db_input(&probe, atom, port, ASM_RAM_NONE, type))
        return -1;
    const LINES& lines = get_lines(type);
    // If two lines carry equal signals, the lower index is returned. A connected port that matches
    // no line is an internal error, for instance when its atom was not processed.
    const auto line = std::ranges::find(lines, probe);
    INTERNAL_ASSERT_TEXT(line != lines.end(), "found");
    return static_cast<int32_t>(line - lines.begin());
}

// Gives null both for an unused line and for a constant; port_is_used tells them apart. In that
// case pia_slot is not written, so the caller has to set it beforehand.
const CDB_RE_NODE* ASM_SINGLE_RAM_MODEL_BASE::look_up_port_source(RAM_INPUT_PORT_TYPE type, uint32_t line_index,
                                                                  uint32_t* pia_slot) const
{
    const RAM_SOURCE_SIGNAL_DATA& line = get_line(type, line_index);
    if (!line.source_oterm)
        return nullptr;
    if (pia_slot)
        *pia_slot = find_pia_slot(type, line);
    return line.source_oterm->get_my_node();
}

uint32_t ASM_SINGLE_RAM_MODEL_BASE::find_pia_slot(RAM_INPUT_PORT_TYPE type, const RAM_SOURCE_SIGNAL_DATA& line) const
{
    // Compares addresses, so the line must be the entry in the model's own list. A copy, such as
    // get_line_or_unused returns, would not be found.
    const auto entry = std::ranges::find(m_pia_to_db_port_data_pair_map, &line,
                                         [](const auto& candidate) { return candidate.second.second; });
    const bool found = entry != m_pia_to_db_port_data_pair_map.end();
    INTERNAL_ASSERT_TEXT(!found || (entry->first & (LPIA_MASK | RPIA_MASK)), "Illegal PIA port");
    // A type whose base port has no PIA mask gives slot 0, and no PIA line may point to its
    // signal. ASM_RAM_NONE means something else: the port could use a PIA line, but this signal
    // has none.
    if (!m_port_maps.pia_masks.contains(translate(type))) {
        INTERNAL_ASSERT(!found);
        return 0;
    }
    // Turns the line's bit into a slot counted from the start of its group. If LPIA_MASK had four
    // bits, bit 5 would give 5 % 4, which is slot 1.
    return found ? std::countr_zero(entry->first) % std::popcount(LPIA_MASK) : ASM_RAM_NONE;
}

CDB_ATOM_ITERM* ASM_SINGLE_RAM_MODEL_BASE::look_up_physical_iterm(DB_INPUT_PORT_TYPE port, uint32_t index,
                                                                  RAM_INPUT_PORT_TYPE, CDB_ATOM_NODE* atom) const
{
    return probe_iterm(atom, port, index);
}

// Types without lines are an error here, so callers that deal with several families should use
// get_line_or_unused for types that may be missing.
auto ASM_SINGLE_RAM_MODEL_BASE::get_lines(RAM_INPUT_PORT_TYPE type) const -> const LINES&
{
    INTERNAL_ASSERT_TEXT(static_cast<size_t>(type) < m_ram_input_lists.size() && !m_ram_input_lists[type].empty(),
                         "rilm_iter != m_ram_input_lists.end()");
    return m_ram_input_lists[type];
}

auto ASM_SINGLE_RAM_MODEL_BASE::get_line(RAM_INPUT_PORT_TYPE type, uint32_t line_index) const
    -> const RAM_SOURCE_SIGNAL_DATA&
{
    const LINES& source_lines = get_lines(type);
    INTERNAL_ASSERT(line_index < source_lines.size());
    return source_lines[line_index];
}

// For a type without lines or an index past the end this returns a default entry instead of
// stopping. It returns by value because that entry exists only for the call.
auto ASM_SINGLE_RAM_MODEL_BASE::get_line_or_unused(RAM_INPUT_PORT_TYPE type, uint32_t line_index) const
    -> RAM_SOURCE_SIGNAL_DATA
{
    const LINES& lines = m_ram_input_lists[type];
    return line_index < lines.size() ? lines[line_index] : RAM_SOURCE_SIGNAL_DATA{};
}

bool ASM_SINGLE_RAM_MODEL_BASE::port_is_inverted(RAM_INPUT_PORT_TYPE type, uint32_t line_index) const
{
    return get_line(type, line_index).is_inverted;
}

bool ASM_SINGLE_RAM_MODEL_BASE::port_is_used(RAM_INPUT_PORT_TYPE type, uint32_t line_index) const
{
    return get_line(type, line_index).is_used;
}

// Gives ASM_RAM_NONE for a row clock that no input came through, and for all of them in families
// where trace_leim_line does not run.
uint32_t ASM_SINGLE_RAM_MODEL_BASE::get_rowclk_line(uint32_t rowclk_index) const
{
    return find_or_none(m_rowclk_line_map, rowclk_index);
}

// Answers from the map that trace_leim_line fills, so ASM_RAM_NONE means that no traced input used
// this LEIM.
uint32_t ASM_SINGLE_RAM_MODEL_BASE::get_leim_lab_line(uint32_t leim_index) const
{
    return find_or_none(m_leim_lab_line_map, leim_index);
}
