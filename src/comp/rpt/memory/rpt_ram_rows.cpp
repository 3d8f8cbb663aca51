/*
 * Turns block RAM and LUT RAM atoms into the rows of the RAM summary, with one row for each
 * logical memory name. An atom enters through one of three process methods, which go over its
 * outputs, look for the row by the slice's name, and either start a row or merge into the one
 * found. The rows and the map from names to rows are shared by all three, so a memory that is
 * spread over many atoms gathers in a single row. Its descriptive texts come mostly from the atom
 * that started it, while blocks, locations, address ranges and bits add up over the later ones.
 */
#include "comp/rpt/memory/rpt_ram_rows.h"

#include "comp/rpt/rpt_collector.h"
#include "platform/base/text.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_ram_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;
using ROW = RPT_RAM_STANDARD_ROW;

constexpr char k_not_applicable[] = "n/a";
constexpr char k_old_data[] = "Old data";
constexpr char k_new_data[] = "New data";
constexpr char k_dont_care[] = "Don't care";

// Texts

std::string rpt_memory_get_block_type_text(ATOM atom)
{
    const CDB_RAM_BLOCK_TYPE_ENUM type = CUT_RAM_UTIL::get_block_type(atom);
    // Relies on the block types from small to large being consecutive values. Outside that range
    // only the automatic type is expected, and the assertion holds to that.
    if (type >= CDB_RAM_BLOCK_TYPE_SMALL && type <= CDB_RAM_BLOCK_TYPE_LARGE)
        return rpt_get_device_element_name(cdb_get_ram_element(type));
    INTERNAL_ASSERT(CUT_RAM_UTIL::get_block_type(atom) == CDB_RAM_BLOCK_TYPE_AUTO);
    return RDB_RAM_BLKTYPE_AUTO;
}

const char* rpt_memory_get_mode_text(ATOM atom)
{
    const CDB_RAM_MODE mode = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
    // Several flags may be set, so the order decides: the first match names the mode. A LUT RAM is
    // not called true dual-port even with the bidirectional flag; it goes on to the later tests
    // and ends as simple dual-port if none of them fits.
    if (mode.test(CDB_RAM_DUAL_PORT))
        return RDB_RAM_MODE_SIMPLE_DUAL_PORT;
    if (mode.test(CDB_RAM_BIDIR_DUAL_PORT) && !atom->is_lutram())
        return RDB_RAM_MODE_TRUE_DUAL_PORT;
    if (mode.test(CDB_RAM_ROM))
        return RDB_RAM_MODE_ROM;
    if (mode.test(CDB_RAM_SINGLE_PORT))
        return RDB_RAM_MODE_SINGLE_PORT;
    return atom->is_lutram() ? RDB_RAM_MODE_SIMPLE_DUAL_PORT : "I don't know";
}

const char* rpt_memory_get_clock_mode_text(ATOM atom)
{
    constexpr const char* by_clock_count[] = {"No clocks.", RDB_RAM_CLOCK_MODE_SINGLE_CLOCK,
                                              RDB_RAM_CLOCK_MODE_DUAL_CLOCK};
    // The two tests add up to 0, 1 or 2, which picks the text. A memory with just the second clock
    // connected therefore also reads as single-clock.
    return by_clock_count[(atom->get_source_node(DB_CLOCK0) != nullptr) +
                          (atom->get_source_node(DB_CLOCK1) != nullptr)];
}

const char* rpt_memory_get_mixed_port_rdw_text(ATOM atom)
{
    switch (CUT_RAM_UTIL::get_mixed_port_feed_through_mode(atom)) {
    case CDB_RAM_FEED_THROUGH_OLD_DATA: return k_old_data;
    case CDB_RAM_FEED_THROUGH_NEW_DATA: return k_new_data;
    case CDB_RAM_FEED_THROUGH_DONT_CARE:
    case CDB_RAM_FEED_THROUGH_CONSTRAINED_DONT_CARE: return k_dont_care;
    }
    // Reached for a value outside the cases above; the cell then stays blank.
    return "";
}

const char* rpt_memory_get_port_rdw_text(ATOM atom, CDB_RAM_PORT_ENUM port)
{
    const CDB_RAM_MODE mode = CUT_RAM_UTIL::get_ram_mode(atom, port);
    // Old data wins over new data when flags for both are set, and the mixed-port flag counts as
    // old data here too. With none of the flags the port reads as don't care.
    if (mode.test(CDB_RAM_SAME_PORT_OLD_DATA) || mode.test(CDB_RAM_MIXED_PORT_OLD_DATA))
        return k_old_data;
    return mode.test(CDB_RAM_SAME_PORT_NEW_DATA) ? k_new_data : k_dont_care;
}

// The place of the LAB that holds a LUT RAM cell.
std::string rpt_memory_get_lutram_block_location(ATOM atom, const std::string& location, const DEV_DEVICE* dev_device)
{
    INTERNAL_ASSERT(dev_device != 0);
    const DDKN_DIE_INFO* die_info =
        dev_device->get_die_info() ? dev_device->get_die_info()->get_ddkn_die_info() : nullptr;
    INTERNAL_ASSERT(die_info != 0);
    // An unplaced atom has no location index to look up, so this must come before the queries
    // below.
    if (!atom->is_placed())
        return RDB_UNASSIGNED;
    // The cell lies inside a larger block, so the utility can name its place directly.
    if (die_info->get_enclosing_block(atom->get_location_index()) != DEV_ILLEGAL_GLOBAL_ID)
        return CUT_RPT_UTILITY::get_atom_location_name(atom, false, true);

    const DDKN_PLACE_BLOCK* place_block = die_info->get_place_info()->get_place_block(atom->get_location_index());
    INTERNAL_ASSERT(place_block != 0);
    const DEV_PHYS_IMPL_ENUM form = place_block->get_phys_impl_enum();
    // Without an enclosing block, the cell's own location stands if the place is itself a memory
    // block. Any other form has no block to name and is reported as unassigned.
    return form == DEV_PHYS_IMPL_MEMLAB || form == DEV_PHYS_IMPL_LUTRAM_BLOCK ? location : RDB_UNASSIGNED;
}

// Counts

// Of a dual-port memory only port B counts, so that no bit counts twice.
int rpt_memory_get_bits_used(ATOM atom, const CDB_ATOM_OTERM* oterm)
{
    if (oterm->is_used_as(DB_DATA_OUT)) {
        // Just these two LUT RAM types keep their bits behind the plain data output; for the rest,
        // that output adds nothing to the total.
        if (atom->get_atom_type() != CDB_ATOM_LUTRAM_ENUM && atom->get_atom_type() != CDB_ATOM_BORELL_LUTRAM_ENUM)
            return 0;
    } else if (atom->is_lutram() && oterm->is_used_as(DB_PORT_A_DATA_OUT)) {
        INTERNAL_ERROR("oterm->is_used_as(DB_PORT_B_DATA_OUT)");
    }
    // An output that does not cover storage counts 0, which keeps the sum over the outputs from
    // taking the same bits twice.
    return CUT_RAM_UTIL::output_covers_storage(atom, oterm) ? CUT_RPT_UTILITY::get_ram_bits_used_in_atom(atom, oterm)
                                                            : 0;
}

// The input leads, through wire LUTs and at most one register, to nothing.
bool is_dangling(const CDB_ATOM_ITERM* input)
{
    ATOM atom = input->get_my_node();
    // Each wire LUT passes its input on unchanged, so the walk goes through it, along its first
    // fanout. The connection is tested first, because an output without fanout has no next node to
    // go to.
    while (CUT_LCELL_UTIL::atom_is_wire_lut(atom)) {
        const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(DB_COMB_OUT);
        if (!cdb_is_connected(output))
            return true;
        atom = output->get_first_fanout()->get_my_node();
    }
    // The walk has ended at a real user. It counts as nothing only if it is a register whose own
    // output is unconnected; registers further on are not looked at.
    return atom->is_ff() && !cdb_is_connected(atom->get_output_term_by_type(DB_REG_OUT));
}

std::string get_full_name(ATOM atom)
{
    return atom->get_instance_name() ? atom->get_instance_name()->get_hpath_to_root() : std::string();
}

int get_size(const CDB_RAM_SLICE_INFO& slice)
{
    // The size in bits of the whole logical memory, not of the slice: 1024 words of 8 bits give
    // 8192, whichever part the slice holds.
    return static_cast<int>(slice.logical_depth * slice.logical_width);
}

// Block RAM

bool is_port_output(const CDB_ATOM_OTERM* output)
{
    return output->is_used_as(DB_PORT_A_DATA_OUT) || output->is_used_as(DB_PORT_B_DATA_OUT);
}

RPT_RAM_PORT& get_port(ROW& row, const CDB_ATOM_OTERM* output)
{
    // An output that is not port A is taken for port B, so callers test is_port_output first.
    return output->is_used_as(DB_PORT_A_DATA_OUT) ? row.porta : row.portb;
}

void rpt_memory_merge_ram_slice(ROW& row, ATOM atom, const CDB_ATOM_OTERM* output, const CDB_RAM_SLICE_INFO& slice,
                                const std::string& location)
{
    // A block has many outputs at one location, and `add` is true for the first of them only.
    // Eight outputs of one placed block thus raise the count by 1, not by 8.
    if (row.locations.add(location)) {
        const DEV_ELEMENT_ENUM element = atom->get_location_element();
        // An ESB is counted in the EAB column, as there is no column for ESBs. Elements other than
        // those named here are not counted.
        if (element == DEV_ELEMENT_ESB)
            ++row.blocks[DEV_ELEMENT_EAB];
        else if (element == DEV_ELEMENT_SMALL_EAB || element == DEV_ELEMENT_MEDIUM_EAB ||
                 element == DEV_ELEMENT_LARGE_EAB)
            ++row.blocks[element];
    }
    if (is_port_output(output))
        get_port(row, output).add_slice(slice);
    else if (location == RDB_UNASSIGNED)
        ++row.blocks[DEV_ELEMENT_EAB];
}

// LUT RAM

CDB_RAM_SLICE_INFO get_lutram_slice(ATOM atom)
{
    CDB_RAM_SLICE_INFO slice;
    // Parameters that the atom lacks read as 0, or as no name, so a slice is always filled in
    // completely.
    slice.logical_name_id = atom->get_or(CGA_HDBID_LOGICAL_RAM_NAME, HDB_NO_NAME_ID);
    slice.logical_depth = atom->get_or(CGA_UINT_LOGICAL_DEPTH, 0);
    slice.logical_width = atom->get_or(CGA_UINT_LOGICAL_WIDTH, 0);
    slice.first_address = atom->get_or(CGA_UINT_FIRST_ADDRESS, 0);
    slice.last_address = atom->get_or(CGA_UINT_LAST_ADDRESS, 0);
    slice.bit_number = atom->get_or(CGA_UINT_BIT_NUMBER, 0);
    return slice;
}

ROW describe_lutram_atom(ATOM atom, const CDB_RAM_SLICE_INFO& slice, const std::string& block_location)
{
    // Holds what both kinds of LUT RAM have in common. Port sizes, block counts and bits are left
    // to the caller, which adds them output by output.
    ROW row;
    row.name = slice.get_logical_name_str();
    row.type = RDB_RAM_LUTRAM_NAME;
    row.mode = rpt_memory_get_mode_text(atom);
    row.n_size = get_size(slice);
    row.porta.reg_input = true;
    row.locations.add(block_location);
    return row;
}

void rpt_memory_merge_lutram_slice(ROW& row, ATOM atom, const std::string& location, const std::string& block_location)
{
    // The test is by the cell's own location, while a cell in a LAB enters the list under its
    // block's. Where the two names differ, two cells of one LAB raise the count to 2 but show a
    // single location.
    if (!row.locations.contains(location)) {
        const DEV_ELEMENT_ENUM site = atom->get_location_element();
        const bool lies_in_lab = (site == DEV_ELEMENT_MEMLAB_COMB || site == DEV_ELEMENT_LAB) &&
                                 atom->get_default_dev_element() == DEV_ELEMENT_LUTRAM;
        row.blocks[DEV_ELEMENT_LUTRAM] += lies_in_lab;
        row.locations.add(lies_in_lab ? block_location : location);
    }
    // Adds 1 for an unplaced cell and 0 otherwise. Such cells share one location text, so the test
    // above would let just the first of them in.
    row.blocks[DEV_ELEMENT_LUTRAM] += location == RDB_UNASSIGNED;
}

bool hram_output_is_used(ATOM atom, const CDB_ATOM_OTERM* output)
{
    if (!output->is_used_as(DB_PORT_B_DATA_OUT) || !output->has_fanout())
        return false;
    // A registered output counts as used without following its fanouts, so the walk below is for
    // unregistered outputs.
    if (CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_REG_DATA_OUT))
        return true;
    // One live fanout is enough. Unlike the plain LUT RAM way, which tests the first fanout, this
    // goes through them until it finds one.
    for (const CDB_ATOM_ITERM* input : output->fanouts()) {
        if (!is_dangling(input))
            return true;
        rpt_debug_message("HRAM %s oterm not counted due to dangling output.", get_full_name(atom).c_str());
    }
    return false;
}

ROW describe_hram_atom(ATOM atom, const CDB_RAM_SLICE_INFO& slice, const std::string& block_location)
{
    ROW row = describe_lutram_atom(atom, slice, block_location);
    row.clock_mode = rpt_memory_get_clock_mode_text(atom);
    // Port B takes its register flags from the mode of port A, as the atom is read through the one
    // port mode here.
    row.portb.reg_input = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_REG_READ_ADDRESS);
    row.portb.reg_output = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_REG_DATA_OUT);
    const std::string& file = slice.mif_filename;
    // "unused" and "none", in upper or lower case, stand for no file, so the row keeps its default
    // text.
    if (!file.empty() && gen_stricmp(file, "unused") != 0 && gen_stricmp(file, "none") != 0)
        row.mif = file;
    return row;
}

} // namespace

bool RPT_LOCATION_LIST::add(const std::string& text)
{
    // The set finds repeats and the vector keeps the order of arrival, so both must be filled
    // together. The answer tells callers whether the location is new, and they count blocks by it.
    if (!m_members.insert(text).second)
        return false;
    m_texts.push_back(text);
    return true;
}

void RPT_RAM_PORT::add_slice(const CDB_RAM_SLICE_INFO& slice)
{
    const auto first = static_cast<int>(slice.first_address);
    // Both still 0 means that no slice has come yet. The first one sets the logical size, which
    // later slices do not change, and gives the minimum below a real address to start from.
    if (depth == 0 && width == 0) {
        depth = static_cast<int>(slice.logical_depth);
        width = static_cast<int>(slice.logical_width);
        first_address = first;
    }
    // The range grows to take in each slice: 0 to 511 followed by 512 to 1023 ends as 0 to 1023.
    first_address = std::min(first_address, first);
    last_address = std::max(last_address, static_cast<int>(slice.last_address));
    bits.insert(slice.bit_number);
}

ROW* RPT_RAM_ROWS::find_row(const std::string& name) const
{
    const auto found = m_row_by_name.find(name);
    return found == m_row_by_name.end() ? nullptr : found->second;
}

ROW& RPT_RAM_ROWS::add_row(ROW row)
{
    ROW& added = m_rows.emplace_back(std::move(row));
    // The map keeps the address of the stored row, so m_rows must be a container that does not
    // move its elements as it grows. An entry already there for the name would stay, which is why
    // callers look for the row first.
    m_row_by_name.emplace(added.name, &added);
    return added;
}

// What a new row takes from the atom, whichever output starts it.
ROW RPT_RAM_ROWS::describe_ram_atom(ATOM atom) const
{
    ROW row;
    // These texts stay for families and devices that do not support the settings read below.
    row.dcd_mode = row.mixed_rdw_mode = row.porta_rdw_mode = row.portb_rdw_mode = k_not_applicable;
    if (CUT_RAM_UTIL::family_uses_cut_ram_util(m_collector.get_internal_family())) {
        row.porta.reg_input = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_REG_READ_ADDRESS);
        row.porta.reg_output = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_REG_DATA_OUT);
        row.portb.reg_input = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_B, CDB_RAM_REG_READ_ADDRESS);
        row.portb.reg_output = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_B, CDB_RAM_REG_DATA_OUT);
        row.mixed_rdw_mode = rpt_memory_get_mixed_port_rdw_text(atom);
        row.porta_rdw_mode = rpt_memory_get_port_rdw_text(atom, CDB_RAM_PORT_A);
        row.portb_rdw_mode = rpt_memory_get_port_rdw_text(atom, CDB_RAM_PORT_B);
    }
    if (m_collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_RAM_DUTY_CYCLE_DEPENDENCE))
        row.dcd_mode = astr_get_user_string("CDB_CLOCK_DUTY_CYCLE_DEPENDENCE_ENUM",
                                            atom->get_or(CGA_ENUM_CLOCK_DUTY_CYCLE_DEPENDENCE, 0));
    return row;
}

void RPT_RAM_ROWS::add_ram_row(ATOM atom, ROW row, const CDB_ATOM_OTERM* output, const CDB_RAM_SLICE_INFO& slice,
                               const std::string& location)
{
    const DEV_FAMILY_ENUM family = m_collector.get_internal_family();
    // Only a port output of a family with slices has a slice that can fill the texts and sizes;
    // other rows keep their defaults apart from what the description brought.
    const bool is_described = is_port_output(output) && CUT_RAM_UTIL::family_uses_cut_ram_util(family);
    row.locations.add(location);
    if (is_described) {
        row.type = rpt_memory_get_block_type_text(atom);
        row.mode = rpt_memory_get_mode_text(atom);
        row.clock_mode = rpt_memory_get_clock_mode_text(atom);
        row.n_size = get_size(slice);
        get_port(row, output).add_slice(slice);
    }

    const bool is_placed = location != RDB_UNASSIGNED;
    // The target block type is asked for only when the atom is placed. In the other cases the
    // automatic type leads to the general EAB count below.
    const auto type = is_described && is_placed ? CUT_RAM_UTIL::get_target_block_type(atom) : CDB_RAM_BLOCK_TYPE_AUTO;
    if (is_port_output(output) && !is_placed && RUTIL_RAM_ESTIMATOR::works_on_this_family(family)) {
        // Nothing is placed yet, so the blocks are estimated from the slice's logical memory,
        // once, when the row is made. Without an estimator the counts come from a default object.
        const CUT_RAM_BLOCK_COUNTS estimate = m_estimator ? m_estimator->get_eab_count(slice) : CUT_RAM_BLOCK_COUNTS{};
        for (const auto each : {CDB_RAM_BLOCK_TYPE_SMALL, CDB_RAM_BLOCK_TYPE_MEDIUM, CDB_RAM_BLOCK_TYPE_LARGE})
            row.blocks[cdb_get_ram_element(each)] = estimate[each];
    } else {
        // A placed atom starts the row with one block of its own size; merging adds the others as
        // new locations turn up.
        row.blocks[type == CDB_RAM_BLOCK_TYPE_AUTO ? DEV_ELEMENT_EAB : cdb_get_ram_element(type)] = 1;
    }
    add_row(std::move(row));
}

void RPT_RAM_ROWS::process_ram_atom(ATOM atom)
{
    const bool has_slices = CUT_RAM_UTIL::family_uses_cut_ram_util(m_collector.get_internal_family());
    const std::string location = CUT_RPT_UTILITY::get_atom_location_name(atom, false, true);
    // Its name is that of the last slice read, which also serves the outputs that have none.
    ROW description = describe_ram_atom(atom);
    // Lives across the loop on purpose: an output that has no slice of its own is merged with the
    // last one read.
    CDB_RAM_SLICE_INFO slice;

    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        INTERNAL_ASSERT_TEXT(has_slices || !output->is_used_as(DB_PORT_B_DATA_OUT), "Unrecognized ram");
        // The name has to be set before the lookup below, as it decides which row the output goes
        // to. One atom can hold slices of several memories, so it is read again for each port
        // output.
        if (has_slices && is_port_output(output)) {
            slice = CUT_RAM_UTIL::get_slice_info(atom, output);
            description.name = slice.get_logical_name_str();
            // The file is also read from the slices of port B, whose outputs are all that a simple dual-port memory
            // has: "None" would deny a file that the memory has.
            if (CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_INIT_FILE) && !slice.mif_filename.empty())
                description.mif = slice.mif_filename;
        }
        if (is_port_output(output) || output->is_used_as(DB_RAM_DATA_OUT)) {
            if (ROW* row = find_row(description.name))
                rpt_memory_merge_ram_slice(*row, atom, output, slice, location);
            else
                add_ram_row(atom, description, output, slice, location);
        }
        // Looked up again, because the row may have been made just above. An output that starts no
        // row can still find one here through the name left by an earlier output.
        if (ROW* row = find_row(description.name)) {
            row->n_implementation_bits += rpt_memory_get_bits_used(atom, output);
            // A row started by this atom has the same text. The two differ when atoms of one
            // memory disagree, and then neither text would be true of the whole memory.
            if (row->dcd_mode != description.dcd_mode)
                row->dcd_mode = "Mixed";
        }
    }
}

void RPT_RAM_ROWS::process_lutram_atom(ATOM atom)
{
    INTERNAL_ASSERT(atom != 0 && atom->is_lutram());
    const std::string location = CUT_RPT_UTILITY::get_atom_location_name(atom);
    const std::string block_location = rpt_memory_get_lutram_block_location(atom, location, m_collector.get_device());
    // Read from the atom's own parameters rather than from an output, so one slice serves all its
    // outputs.
    const CDB_RAM_SLICE_INFO slice = get_lutram_slice(atom);

    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        if (!output->is_used_as(DB_DATA_OUT) || !output->has_fanout())
            continue;
        // An output that leads nowhere would inflate the block and bit counts, so it is left out
        // and noted in the debug messages.
        if (is_dangling(output->get_first_fanout())) {
            rpt_debug_message("Lutram %s not counted due to dangling output.", get_full_name(atom).c_str());
            continue;
        }
        ROW* row = find_row(slice.get_logical_name_str());
        if (row) {
            rpt_memory_merge_lutram_slice(*row, atom, location, block_location);
        } else {
            row = &add_row(describe_lutram_atom(atom, slice, block_location));
            row->clock_mode = RDB_NONE;
            row->portb.reg_input = true;
            // The first cell is counted here, and later ones by the merge, so a cell must go
            // through one of the two and not both.
            row->blocks[DEV_ELEMENT_LUTRAM] = 1;
            if (CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_INIT_FILE))
                row->mif = atom->get_or(CGA_STRING_INIT_FILE, row->mif);
        }
        // The cell is written through one port and read through the other at the same addresses,
        // so both ports get the slice and show the same size.
        row->porta.add_slice(slice);
        row->portb.add_slice(slice);
        row->n_implementation_bits += rpt_memory_get_bits_used(atom, output);
    }
}

void RPT_RAM_ROWS::process_hram_atom(ATOM atom)
{
    constexpr CDB_ATOM_TYPE types_with_slices[] = {CDB_ATOM_CLX_LUTRAM_ENUM, CDB_ATOM_HALVERNV_LUTRAM_ENUM,
                                                   CDB_ATOM_OBRELV_LUTRAM_ENUM, CDB_ATOM_BRINDLE_LUTRAM_ENUM};
    INTERNAL_ASSERT(atom != 0 && atom->is_lutram());
    const std::string location = CUT_RPT_UTILITY::get_atom_location_name(atom);
    const std::string block_location = rpt_memory_get_lutram_block_location(atom, location, m_collector.get_device());

    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        if (!hram_output_is_used(atom, output))
            continue;
        // Tested after the check for use, so an atom of another type passes through here unharmed
        // as long as none of its outputs is in use.
        INTERNAL_ASSERT_TEXT(std::ranges::count(types_with_slices, atom->get_atom_type()),
                             "Call to rpt_memory_process_hram_atom on unsupported lutram");
        const CDB_RAM_SLICE_INFO slice = CUT_RAM_UTIL::get_slice_info(atom, output);
        ROW* row = find_row(slice.get_logical_name_str());
        if (!row)
            row = &add_row(describe_hram_atom(atom, slice, block_location));
        // Counts used outputs rather than places: a new row goes from no entry to 1, and 20 used
        // outputs make 20, even if they lie in one LAB.
        ++row->blocks[DEV_ELEMENT_LUTRAM];
        // As in the other LUT RAM way, the cell's location is looked for but the block's is
        // listed; `add` ignores a block that is already there.
        if (!row->locations.contains(location))
            row->locations.add(block_location);
        row->porta.add_slice(slice);
        row->portb.add_slice(slice);
        // Bit numbers start at 0, so a width of 8 allows 0 to 7. The port keeps the width of its
        // first slice, and the maximum lets a later, wider slice pass.
        INTERNAL_ASSERT_TEXT(slice.bit_number < std::max<unsigned>(row->porta.width, slice.logical_width),
                             "bit_number < curr_ram_row->n_implementation_porta_width.size()");
        row->n_implementation_bits += CUT_RPT_UTILITY::get_ram_bits_used_in_atom(atom, output);
    }
}
