/*
 * Answers questions about RAM atoms from the parameters stored on the atom, and writes a few of
 * those parameters back. Most queries take a port, pick the parameter of port A or port B for it,
 * and use a default where the atom has none. The mode flags and the width setting depend on each
 * other: setting the width rewrites the width flags, and whether a port gets one depends on its
 * data width. The LUT-RAM check at the end combines several of these queries with the port widths
 * of the LUT-RAM primitive.
 */
#include "platform/toolbox/cut_ram_util.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_type.h"

#include <algorithm>
#include <utility>

namespace {

// A parameter that the atom lacks reads as 0, so a caller cannot tell it from a stored 0. A port
// other than A takes the port B parameter.
unsigned get_port_value(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CGA_UINT_DATA_ENUM of_port_a,
                        CGA_UINT_DATA_ENUM of_port_b)
{
    return atom->get_or(port == CDB_RAM_PORT_A ? of_port_a : of_port_b, 0);
}

CGA_FLAG_DATA_ENUM get_mode_parameter(CDB_RAM_PORT_ENUM port)
{
    return port == CDB_RAM_PORT_A ? CGA_FLAG_PORT_A_MODE : CGA_FLAG_PORT_B_MODE;
}

// Must stay in falling order of width: set_data_width_mode flags the first entry that is no wider
// than the requested width and clears the others.
constexpr std::pair<unsigned, CDB_RAM_FLAG_ENUM> k_width_flags[] = {
    {144, CDB_RAM_BY144}, {72, CDB_RAM_BY72}, {40, CDB_RAM_BY40}, {36, CDB_RAM_BY36}, {32, CDB_RAM_BY32},
    {20, CDB_RAM_BY20},   {18, CDB_RAM_BY18}, {16, CDB_RAM_BY16}, {10, CDB_RAM_BY10}, {9, CDB_RAM_BY9},
    {8, CDB_RAM_BY8},     {5, CDB_RAM_BY5},   {4, CDB_RAM_BY4},   {2, CDB_RAM_BY2},   {1, CDB_RAM_BY1},
};

// The pin of each bit of the input; null when the atom has no map for it.
const std::vector<int>* find_pins(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    constexpr std::pair<DB_INPUT_PORT_TYPE, CGA_INT_VEC_DATA_ENUM> maps[] = {
        {DB_PORT_A_ADDRESS, CGA_INT_VEC_PORT_A_ADDRESS_PINS},
        {DB_PORT_B_ADDRESS, CGA_INT_VEC_PORT_B_ADDRESS_PINS},
        {DB_PORT_A_DATA_IN, CGA_INT_VEC_PORT_A_DATA_IN_PINS},
        {DB_PORT_B_DATA_IN, CGA_INT_VEC_PORT_B_DATA_IN_PINS},
        {DB_PORT_A_BYTE_ENABLE, CGA_INT_VEC_PORT_A_BYTE_ENABLE_PINS},
        {DB_PORT_B_BYTE_ENABLE, CGA_INT_VEC_PORT_B_BYTE_ENABLE_PINS},
    };
    for (const auto& [input, parameter] : maps)
        if (input == port)
            return atom->parameters().find(parameter);
    // An input outside the table gives the same answer as one whose map is absent, so for both the
    // callers fall back to own_pin.
    return nullptr;
}

// Stands in for a pin map: the pin number equals the bit number, which makes it its own inverse,
// so both index conversions can use it. A bit above 65535 gives -1 before any terminal is looked
// up.
int own_pin(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned bit)
{
    return bit <= UINT16_MAX && cdb_is_connected(atom->get_input_term_by_type(port, bit)) ? static_cast<int>(bit) : -1;
}

// The widths of the LUT-RAM primitive's ports bound the memories that a logic block can hold.
unsigned lutram_port_width(const WYS_PORT* map_value)
{
    // The primitive must list the port that is asked for. Without it there is no limit to compare
    // a memory with.
    INTERNAL_ASSERT(map_value);
    return static_cast<unsigned>(map_value->width);
}

unsigned lutram_input_width(DB_INPUT_PORT_TYPE port)
{
    return lutram_port_width(WYS_INFO::get_input_port_map_value(CDB_ATOM_LUTRAM_ENUM, port));
}

unsigned lutram_output_width(DB_OUTPUT_PORT_TYPE port)
{
    return lutram_port_width(WYS_INFO::get_output_port_map_value(CDB_ATOM_LUTRAM_ENUM, port));
}

} // namespace

bool CUT_RAM_UTIL::family_uses_cut_ram_util(DEV_FAMILY_ENUM family)
{
    return DEV_FAMILY_MANAGER().has_new_ddb_support(family);
}

CDB_RAM_MODE CUT_RAM_UTIL::get_ram_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    // An atom without a mode gets an empty one, so that set_ram_mode can start from it.
    return atom->get_or(get_mode_parameter(port), {});
}

bool CUT_RAM_UTIL::ram_mode_is(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag)
{
    return get_ram_mode(atom, port).test(flag);
}

CDB_RAM_FEED_THROUGH_MODE_ENUM CUT_RAM_UTIL::get_mixed_port_feed_through_mode(const CDB_ATOM_NODE* atom)
{
    return static_cast<CDB_RAM_FEED_THROUGH_MODE_ENUM>(
        atom->get_or(CGA_ENUM_MIXED_FEED_MODE, CDB_RAM_FEED_THROUGH_DONT_CARE));
}

CDB_RAM_BLOCK_TYPE_ENUM CUT_RAM_UTIL::get_block_type(const CDB_ATOM_NODE* atom)
{
    return static_cast<CDB_RAM_BLOCK_TYPE_ENUM>(atom->get_or(CGA_ENUM_RAM_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_AUTO));
}

// Where the atom sits outweighs what was chosen for it: one located in a medium block reports
// medium even if its target says large. Only without such a location does the target parameter
// count, and a target that is absent or automatic defers to the design's own request.
CDB_RAM_BLOCK_TYPE_ENUM CUT_RAM_UTIL::get_target_block_type(const CDB_ATOM_NODE* atom)
{
    for (const auto type : {CDB_RAM_BLOCK_TYPE_SMALL, CDB_RAM_BLOCK_TYPE_MEDIUM, CDB_RAM_BLOCK_TYPE_LARGE})
        if (atom->get_location_element() == cdb_get_ram_element(type))
            return type;
    const int target = atom->get_or(CGA_ENUM_RAM_TARGET_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_AUTO);
    return target == CDB_RAM_BLOCK_TYPE_AUTO ? get_block_type(atom) : static_cast<CDB_RAM_BLOCK_TYPE_ENUM>(target);
}

void CUT_RAM_UTIL::set_target_block_type(CDB_ATOM_NODE* atom, CDB_RAM_BLOCK_TYPE_ENUM type)
{
    atom->set(CGA_ENUM_RAM_TARGET_BLOCK_TYPE, type);
}

void CUT_RAM_UTIL::set_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_MODE& flags)
{
    // Flags already present stay, so switching between flags that exclude each other also takes a
    // call of clear_ram_mode.
    atom->set(get_mode_parameter(port), get_ram_mode(atom, port) | flags);
}

void CUT_RAM_UTIL::clear_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_MODE& flags)
{
    CDB_RAM_MODE mode = get_ram_mode(atom, port);
    // Goes through the flags by number and clears those in the given set; a flag in the set that
    // the mode lacks does no harm.
    for (int number = 0; number < CDB_RAM_FLAG_END; ++number)
        if (const auto flag = static_cast<CDB_RAM_FLAG_ENUM>(number); flags.test(flag))
            mode.clear(flag);
    atom->set(get_mode_parameter(port), mode);
}

// A write enable that is unconnected or tied to ground can never start a write. The ROM flag of
// port A settles the answer alone; otherwise neither port may have an enable that can become
// active.
bool CUT_RAM_UTIL::is_intrinsic_rom(const CDB_ATOM_NODE* atom)
{
    const auto can_write = [atom](DB_INPUT_PORT_TYPE port) {
        const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(port);
        return cdb_is_connected(enable) && !enable->is_logical_gnd();
    };
    return ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_ROM) ||
           (!can_write(DB_PORT_A_WRITE_ENABLE) && !can_write(DB_PORT_B_WRITE_ENABLE));
}

unsigned CUT_RAM_UTIL::get_data_width_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    return get_port_value(atom, port, CGA_UINT_DATA_WIDTH_MODE, CGA_UINT_PORT_B_DATA_WIDTH_MODE);
}

// The port's data width must be set before this call, because a data width of 0 leaves the port
// with no width flag. Flags that do not concern width are kept.
void CUT_RAM_UTIL::set_data_width_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, unsigned width)
{
    atom->set(port == CDB_RAM_PORT_A ? CGA_UINT_DATA_WIDTH_MODE : CGA_UINT_PORT_B_DATA_WIDTH_MODE, width);
    // A port that the atom does not use has no width flag.
    bool is_flagged = get_data_width(atom, port) == 0;
    CDB_RAM_MODE mode = get_ram_mode(atom, port);
    // With a width of 12 on a used port, the entries from 144 down to 16 are too wide, 10 gets the
    // flag, and 9 and below are cleared because is_flagged is by then true. The stored width stays
    // 12. On an unused port is_flagged starts out true, which clears every width flag.
    for (const auto& [flag_width, flag] : k_width_flags) {
        mode.set(flag, !is_flagged && flag_width <= width);
        is_flagged |= flag_width <= width;
    }
    atom->set(get_mode_parameter(port), mode);
}

unsigned CUT_RAM_UTIL::get_address_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    // Port B falls back to port A's width only if its own parameter is absent; a stored 0 is
    // returned as 0.
    const unsigned of_port_a = atom->get_or(CGA_UINT_ADDRESS_WIDTH, 0);
    return port == CDB_RAM_PORT_A ? of_port_a : atom->get_or(CGA_UINT_PORT_B_ADDRESS_WIDTH, of_port_a);
}

unsigned CUT_RAM_UTIL::get_byte_enable_mask_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    unsigned width = 0;
    // The last matching input in the list decides, so this is the highest index plus one as long
    // as a port's bits are listed in rising order. With index 3 last, the width is 4. Unconnected
    // inputs count too.
    for (const CDB_ATOM_ITERM* input : atom->iterms())
        if (input->is_used_as(port == CDB_RAM_PORT_A ? DB_PORT_A_BYTE_ENABLE : DB_PORT_B_BYTE_ENABLE))
            width = input->get_literal_index() + 1;
    return width;
}

unsigned CUT_RAM_UTIL::get_data_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    return get_port_value(atom, port, CGA_UINT_DATA_WIDTH, CGA_UINT_PORT_B_DATA_WIDTH);
}

unsigned CUT_RAM_UTIL::get_first_address(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    return get_port_value(atom, port, CGA_UINT_FIRST_ADDRESS, CGA_UINT_PORT_B_FIRST_ADDRESS);
}

unsigned CUT_RAM_UTIL::get_last_address(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port)
{
    return get_port_value(atom, port, CGA_UINT_LAST_ADDRESS, CGA_UINT_PORT_B_LAST_ADDRESS);
}

const ZTL_BOOL_VECTOR& CUT_RAM_UTIL::get_content(const CDB_ATOM_NODE* atom)
{
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const ZTL_BOOL_VECTOR s_none;
    const ZTL_BOOL_VECTOR* content = atom->parameters().find(CGA_BITVEC_RAM_CONTENT);
    return content ? *content : s_none;
}

CDB_RAM_PORT_ENUM CUT_RAM_UTIL::get_content_view(const CDB_ATOM_NODE* atom)
{
    return static_cast<CDB_RAM_PORT_ENUM>(atom->get_or(CGA_ENUM_RAM_CONTENT_VIEW, CDB_RAM_PORT_A));
}

CDB_RAM_SLICE_INFO CUT_RAM_UTIL::get_slice_info(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output)
{
    // An output that is not port B data is treated as belonging to port A.
    const CDB_RAM_PORT_ENUM port = output->is_used_as(DB_PORT_B_DATA_OUT) ? CDB_RAM_PORT_B : CDB_RAM_PORT_A;
    const std::vector<CDB_RAM_SLICE_INFO>* slices = atom->parameters().find(port);
    if (slices && output->get_literal_index() < slices->size())
        return (*slices)[output->get_literal_index()];

    // Depth counts from address 0, so a last address of 1023 gives 1024 whatever the first address
    // is. The width is raised where needed to take in the output's own bit: a data width of 0 with
    // bit 3 gives 4.
    CDB_RAM_SLICE_INFO slice;
    slice.logical_name_id = atom->get_instance_name_id();
    slice.first_address = get_first_address(atom, port);
    slice.last_address = get_last_address(atom, port);
    slice.logical_depth = slice.last_address + 1;
    slice.bit_number = output->get_literal_index();
    slice.logical_width = std::max(get_data_width(atom, port), slice.bit_number + 1);
    return slice;
}

// Both ports of a dual-port memory see the same bits, so only port B's outputs count there, while
// a ROM or single-port memory is read through port A. The mode of port A decides for the whole
// atom, and without one of these four flags no output qualifies.
bool CUT_RAM_UTIL::output_covers_storage(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output)
{
    if (atom->is_lutram())
        return output->is_used_as(DB_PORT_B_DATA_OUT) || output->is_used_as(DB_DATA_OUT);
    const CDB_RAM_MODE mode = get_ram_mode(atom, CDB_RAM_PORT_A);
    if (mode.test(CDB_RAM_ROM) || mode.test(CDB_RAM_SINGLE_PORT))
        return output->is_used_as(DB_PORT_A_DATA_OUT);
    return (mode.test(CDB_RAM_DUAL_PORT) || mode.test(CDB_RAM_BIDIR_DUAL_PORT)) &&
           output->is_used_as(DB_PORT_B_DATA_OUT);
}

int CUT_RAM_UTIL::get_logical_index(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned physical_index)
{
    const std::vector<int>* pins = find_pins(atom, port);
    if (!pins)
        return own_pin(atom, port, physical_index);
    // The map is indexed by logical bit, so the reverse direction has to search it. With pins {2,
    // 0, -1}, physical 2 gives logical 0 and physical 1 gives -1. If a pin occurs twice, the
    // lowest logical bit wins.
    const auto found = std::ranges::find(*pins, static_cast<int>(physical_index));
    // A huge physical index turns negative in the cast and could match an entry of -1, which marks
    // a bit without a pin.
    return found == pins->end() || *found < 0 ? -1 : static_cast<int>(found - pins->begin());
}

int CUT_RAM_UTIL::get_physical_index(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned logical_index)
{
    const std::vector<int>* pins = find_pins(atom, port);
    if (!pins)
        return own_pin(atom, port, logical_index);
    // A bit past the end of the map has no pin, just like one whose entry is -1.
    return logical_index < pins->size() ? (*pins)[logical_index] : -1;
}

CDB_RAM_PORT_ENUM CUT_RAM_UTIL::get_physical_port(const CDB_ATOM_NODE* atom)
{
    return static_cast<CDB_RAM_PORT_ENUM>(atom->get_or(CGA_ENUM_RAM_PHYSICAL_PORT, CDB_RAM_PORT_A));
}

bool CUT_RAM_UTIL::ram_requires_slow_read_settings(const CDB_ATOM_NODE* atom)
{
    return atom->get_or(CGA_BOOL_RAM_SLOW_READ, false);
}

bool CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(const CDB_ATOM_NODE* atom, std::string* reason,
                                                   bool ignore_block_type_assignment)
{
    INTERNAL_ASSERT(atom);
    // The two ports have separate limits because a LUT-RAM is written through port A and read
    // through port B: data is held against the input width on A and the output width on B.
    const auto exceeds = [atom](unsigned (*width_of)(const CDB_ATOM_NODE*, CDB_RAM_PORT_ENUM), unsigned port_a_limit,
                                unsigned port_b_limit) {
        return width_of(atom, CDB_RAM_PORT_A) > port_a_limit || width_of(atom, CDB_RAM_PORT_B) > port_b_limit;
    };
    // A connected port B data input counts as a second write port even when the mode flags do not
    // say so.
    const auto writes_through_port_b = [atom] {
        const CDB_RAM_MODE mode = get_ram_mode(atom, CDB_RAM_PORT_A);
        return mode.test(CDB_RAM_BIDIR_DUAL_PORT) || mode.test(CDB_RAM_QUAD_PORT) ||
               std::ranges::any_of(atom->iterms(), [](const CDB_ATOM_ITERM* input) {
                   return input->is_used_as(DB_PORT_B_DATA_IN) && cdb_is_connected(input);
               });
    };
    // An atom that is already a LUT-RAM is refused here as well. All conditions in the table below
    // are evaluated before the loop looks at the first, so each query in it also runs on atoms
    // that are not RAM blocks.
    const bool is_ram_block = atom->is_ram() && !atom->is_lutram();
    // In order: the first rule that the memory breaks is its reason.
    const std::pair<bool, const char*> rules[] = {
        {!is_ram_block, "not a RAM block"},
        {!ignore_block_type_assignment && get_block_type(atom) != CDB_RAM_BLOCK_TYPE_AUTO,
         "the design assigns a RAM block type"},
        {ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_ENABLE_ECC) || ram_mode_is(atom, CDB_RAM_PORT_B, CDB_RAM_ENABLE_ECC),
         "error correction needs a RAM block"},
        {writes_through_port_b(), "a LUT-RAM has one write port"},
        {exceeds(get_address_width, lutram_input_width(DB_PORT_A_ADDRESS), lutram_input_width(DB_PORT_B_ADDRESS)),
         "too deep for a LUT-RAM"},
        {exceeds(get_data_width, lutram_input_width(DB_PORT_A_DATA_IN), lutram_output_width(DB_PORT_B_DATA_OUT)),
         "too wide for a LUT-RAM"},
        {get_byte_enable_mask_width(atom, CDB_RAM_PORT_A) > lutram_input_width(DB_PORT_A_BYTE_ENABLE),
         "more byte enables than a LUT-RAM has"},
    };
    for (const auto& [broken, why] : rules) {
        if (broken) {
            // The string is written only on refusal; after a success it still holds what the
            // caller had in it.
            if (reason)
                *reason = why;
            return false;
        }
    }
    return true;
}
