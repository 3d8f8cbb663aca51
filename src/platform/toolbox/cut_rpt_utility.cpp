/*
 * Computes the figures that the stage reports print about a netlist and the current device: names,
 * locations, registers, pins, memory bits, DSP elements and logic cells. Most counts of use are a
 * small per-atom function handed to sum_over, which adds up its results, so the netlist and the
 * span overloads give the same figures for the same atoms. Logic cells, CLEs and memory blocks
 * fill a structure in one pass instead. The figures of what is available ask the current device on
 * each call and are 0 while there is none. Nothing is cached, so a caller that needs a figure
 * twice pays for a second pass.
 */
#include "platform/toolbox/cut_rpt_utility.h"

#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_capacity.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_core_registers.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

// Starts the translator's name of a package pin; as_atom_location_name() cuts it off unless the
// caller wants it.
constexpr std::string_view k_pin_prefix = "PIN_";
// The widest operand that still fits one element, whichever kind of element the family counts in.
constexpr int k_narrow_multiplier_bits = 9;
constexpr int k_multiplier_bits = 18;
// An 18 by 18 multiplier counts as two elements in a family that counts in 9-bit ones.
constexpr int k_narrow_elements_per_multiplier = 2;
// Both operands split in two halves give 2 x 2 partial products, each with a multiplier of its
// own.
constexpr int k_multipliers_per_wide_multiplier = 4;

// Null without a current device, so test the result before reading from it.
const DEV_ELEMENT_DESC* find_element(DEV_ELEMENT_ENUM element)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? device->get_basic_info()->get_element_by_enum(element) : nullptr;
}

// Of a netlist's atoms, or of some of them.
template <class ATOMS, class COUNT>
int sum_over(const ATOMS& atoms, COUNT count)
{
    // A count that returns bool adds 0 or 1, which lets plain predicates serve as counters.
    int sum = 0;
    for (const CDB_ATOM_NODE* atom : atoms)
        sum += count(atom);
    return sum;
}

template <class COUNT>
int sum_over_atoms(const CDB_ATOM_NETLIST* netlist, COUNT count)
{
    return sum_over(netlist->nodes(), count);
}

int count_pin(const CDB_ATOM_NODE* atom)
{
    return atom->is_pin();
}

int count_lutram_bits(const CDB_ATOM_NODE* atom)
{
    return atom->is_lutram() ? cut_get_memory_bits_in_atom(atom) : 0;
}

// cut_get_memory_bits_in_atom() covers block RAM and LUT RAM alike, so the LUT RAM share is taken
// off again. With 4096 bits in block RAM and 640 in LUT RAM this is 4736 - 640 = 4096. The atoms
// are walked twice, so the range must allow a second pass.
template <class ATOMS>
int sum_ram_bits(const ATOMS& atoms)
{
    return sum_over(atoms, cut_get_memory_bits_in_atom) - sum_over(atoms, count_lutram_bits);
}

// Several RAM atoms can share one physical block, so placed atoms are told apart by location:
// three atoms at one place count one block. An unplaced atom has no location to compare and counts
// by itself, so the figure can drop once the design is placed.
template <class ATOMS>
CUT_RAM_BLOCK_COUNTS count_memory_blocks(const ATOMS& atoms)
{
    CUT_RAM_BLOCK_COUNTS counts{};
    std::unordered_set<DEV_GLOBAL_ID> counted_blocks;
    for (const CDB_ATOM_NODE* atom : atoms) {
        // The insert runs only for a placed RAM atom, and its second member is false when the
        // location was seen before.
        if (!atom->is_ram() || (atom->is_placed() && !counted_blocks.insert(atom->get_location_index()).second))
            continue;
        if (const auto type = CUT_RAM_UTIL::get_target_block_type(atom); type != CDB_RAM_BLOCK_TYPE_AUTO)
            ++counts.at(type);
    }
    return counts;
}

bool is_driven(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    return cdb_is_driven(atom->get_any_input_term_at_type(port));
}

bool is_serdes_fifo(const CDB_ATOM_NODE* atom)
{
    return atom->is_serdes_dpa() || atom->is_ir_fifo_userdes();
}

// Tells the receiving FIFOs from the transmitting ones: one driven serial input of either kind is
// enough.
bool receives_serial_data(const CDB_ATOM_NODE* atom)
{
    return is_driven(atom, DB_SERDES_SERIAL_IN) || is_driven(atom, DB_IR_FIFO_RX_IN);
}

// Counts the connected inputs of the port, not its declared width: an 18-bit port with 9 bits
// connected gives 9.
int get_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    return static_cast<int>(std::ranges::count_if(
        atom->iterms(), [&](const CDB_ATOM_ITERM* input) { return input->is_used_as(port) && input->is_connected(); }));
}

// Sorts one cell into several independent breakdowns. It adds one to exactly one of no_register,
// lut_and_register and register_only, and to exactly one of arithmetic_mode and normal_mode, so
// each of these groups sums to lcells. The counts from qfbk_mode on can overlap, and a cell may be
// in none of them.
void count_dkn_lcell(const CDB_ATOM_NODE* atom, CUT_RPT_DKN_COUNT& count)
{
    // by_lut_inputs has five entries, so the index is held to 4 at most; a larger input count
    // lands in the last entry.
    const int inputs = std::min<int>(CUT_LCELL_UTIL::get_num_lut_inputs(atom), count.by_lut_inputs.size() - 1);
    const bool is_arithmetic = atom->test_bit(CDB_ATOM_BITS_ARITHMETIC_MODE);
    // A single input in normal mode with no connected combinational output merely passes data to
    // the register, so such a cell counts as register_only. Two inputs, arithmetic mode or a
    // connected DB_COMB_OUT each make it a use of the table.
    const bool uses_lut = inputs > 1 || is_arithmetic || cdb_is_connected(atom->get_output_term_by_type(DB_COMB_OUT));
    ++count.lcells;
    ++count.by_lut_inputs[inputs];
    ++(!atom->has_registered_oterm() ? count.no_register : uses_lut ? count.lut_and_register : count.register_only);
    ++(is_arithmetic ? count.arithmetic_mode : count.normal_mode);
    count.qfbk_mode += atom->test_bit(CDB_ATOM_BITS_QFBK_MODE);
    count.register_cascade_mode += is_driven(atom, DB_REG_CASCADE_IN);
    count.sync_mode += is_driven(atom, DB_SCLEAR) || is_driven(atom, DB_SLOAD);
    count.async_mode += is_driven(atom, DB_CLEAR) || is_driven(atom, DB_ALOAD);
}

// Null for an atom that is not built of CLEs.
CUT_RPT_CLE_COUNT::USE* find_cle_use(const CDB_ATOM_NODE* atom, CUT_RPT_CLE_COUNT& count)
{
    // The order of the tests decides where an atom that meets several of them is counted. The
    // router's wires come first, so one that is also a combinational cell counts as a routing
    // buffer and not as logic.
    if (CUT_LCELL_UTIL::atom_is_router_created_wire(atom))
        return &count.routing_buffers;
    if (atom->is_lcell_comb() || atom->is_lcell_hsadder())
        return &count.combinational;
    if (cut_is_core_ff(atom))
        return &count.registers;
    if (atom->is_mac() || atom->is_mac_mult() || atom->is_mac_out())
        return &count.dsp;
    if (atom->is_lutram())
        return &count.ram;
    // Clock buffers and delay chains count only when they carry a library cell ID; the kinds above
    // count without one.
    if (!atom->parameters().has(CGA_INT_CELL_ID))
        return nullptr;
    return atom->is_clkbuf() ? &count.clock_buffers : atom->is_delay_chain() ? &count.delay_buffers : nullptr;
}

CUT_RPT_CLE_COUNT::USE operator+(CUT_RPT_CLE_COUNT::USE a, CUT_RPT_CLE_COUNT::USE b)
{
    return {a.cles + b.cles, a.macros + b.macros};
}

// The name that the translator gave a place, as an atom's location is named.
std::string as_atom_location_name(std::string name, bool with_pin_prefix)
{
    // An empty name means that the translator knows none for the place, and the report then shows
    // it as unassigned.
    if (name.empty())
        return RDB_UNASSIGNED;
    // "PIN_A3" becomes "A3"; names without the prefix pass unchanged.
    if (!with_pin_prefix && name.starts_with(k_pin_prefix))
        name.erase(0, k_pin_prefix.size());
    return name;
}

} // namespace

// Empty when neither the atom nor its preferred output has a name.
std::string CUT_RPT_UTILITY::get_atom_name(const CDB_ATOM_NODE* atom)
{
    std::string name;
    append_atom_name(name, atom);
    return name;
}

// Adds to what the text already holds, so a caller can build a longer line in one string. Without
// a name the text stays as it was.
void CUT_RPT_UTILITY::append_atom_name(std::string& text, const CDB_ATOM_NODE* atom)
{
    const HDB_INSTANCE_NAME* own_name = atom->get_instance_name();
    // The output is looked up only when the atom has no name of its own.
    const CDB_ATOM_OTERM* output = own_name ? nullptr : atom->get_preferred_oterm();
    if (const HDB_INSTANCE_NAME* name = output ? output->get_instance_name() : own_name)
        name->append_short_hpath(text);
}

std::string CUT_RPT_UTILITY::get_atom_location_name(const CDB_ATOM_NODE* atom, bool with_pin_prefix,
                                                    bool of_enclosing_block)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (!atom->is_placed() || !device || !device->get_die_info())
        return RDB_UNASSIGNED;
    DEV_GLOBAL_ID place = atom->get_location_index();
    // Climbs from the atom's place to the block around it. A place with no enclosing block keeps
    // its own name.
    if (of_enclosing_block)
        if (const DEV_GLOBAL_ID block = device->get_die_info()->get_enclosing_block(place);
            block != DEV_ILLEGAL_GLOBAL_ID)
            place = block;

    return as_atom_location_name(device->get_translator()->get_location_name(place), with_pin_prefix);
}

// Does the same without the step to the enclosing block. The location and the element kind come
// from the table, which must therefore belong to the atom's own netlist.
std::string CUT_RPT_UTILITY::get_atom_location_name(const CDB_ATOM_NODE* atom, bool with_pin_prefix,
                                                    const CDB_ATOM_LOCATIONS& locations)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (!atom->is_placed() || !device || !device->get_die_info())
        return RDB_UNASSIGNED;
    return as_atom_location_name(device->get_translator()->get_location_name(atom->get_location_index(),
                                                                             locations.get_location(*atom),
                                                                             locations.get_element_enum(*atom)),
                                 with_pin_prefix);
}

int CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_ENUM element)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? dev_count_available_elements(*device->get_basic_info(), element) : 0;
}

int CUT_RPT_UTILITY::get_logic_elements_used(const CDB_ATOM_NETLIST* netlist)
{
    return sum_over_atoms(netlist, [](const CDB_ATOM_NODE* atom) { return atom->is_lcell(); });
}

namespace {

// Virtual I/O cells are left out, as get_registers_used_in_atom() leaves them out of the
// registers.
template <class ATOMS>
CUT_RPT_DKN_COUNT count_dkn_cells(const ATOMS& atoms)
{
    CUT_RPT_DKN_COUNT count;
    for (const CDB_ATOM_NODE* atom : atoms)
        if (atom->is_lcell() && !atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO))
            count_dkn_lcell(atom, count);
    return count;
}

// Counts each atom twice over: as one macro, and as the CLEs that its library cell is built of.
// Atoms that find_cle_use() gives no place are in no figure, the total included.
template <class ATOMS>
CUT_RPT_CLE_COUNT count_cles(const ATOMS& atoms)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_CL_INFO* library = device ? device->get_cl_info() : nullptr;
    CUT_RPT_CLE_COUNT count;
    for (const CDB_ATOM_NODE* atom : atoms) {
        if (CUT_RPT_CLE_COUNT::USE* use = find_cle_use(atom, count)) {
            const int cell = atom->get_or(CGA_INT_CELL_ID, DEV_ILLEGAL_CL_ID);
            // An atom takes at least one CLE, even with no library or with a building block count
            // of 0. A cell of 6 building blocks adds 6 CLEs and one macro.
            use->cles += std::max(1, library ? library->get_building_block_count(cell) : 0);
            ++use->macros;
        }
    }
    // The buffers must be summed before the total, which adds them as one figure.
    count.buffers = count.routing_buffers + count.clock_buffers + count.delay_buffers;
    count.total = count.combinational + count.registers + count.dsp + count.ram + count.buffers;
    // Stays 0 when there is no device or the device has no CLE element.
    if (const DEV_ELEMENT_DESC* cle = find_element(DEV_ELEMENT_CLE))
        count.reserved_cles = cle->get_int_data(DEV_ELEMENT_DESC_INT_EXTRA_COUNT);
    return count;
}

} // namespace

CUT_RPT_DKN_COUNT CUT_RPT_UTILITY::calculate_dkn_count(const CDB_ATOM_NETLIST* netlist)
{
    return count_dkn_cells(netlist->nodes());
}

CUT_RPT_DKN_COUNT CUT_RPT_UTILITY::calculate_dkn_count(std::span<const CDB_ATOM_NODE* const> atoms)
{
    return count_dkn_cells(atoms);
}

CUT_RPT_CLE_COUNT CUT_RPT_UTILITY::calculate_cle_count(const CDB_ATOM_NETLIST* netlist)
{
    return count_cles(netlist->nodes());
}

CUT_RPT_CLE_COUNT CUT_RPT_UTILITY::calculate_cle_count(std::span<const CDB_ATOM_NODE* const> atoms)
{
    return count_cles(atoms);
}

// The tests run from the special case to the general one. Virtual I/O atoms count nothing whatever
// their kind, a pin can count several registers, and a logic cell or macrocell counts one at most,
// however many of its outputs are registered. What is left counts one if it is a core register.
int CUT_RPT_UTILITY::get_registers_used_in_atom(const CDB_ATOM_NODE* atom)
{
    if (atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO))
        return 0;
    if (atom->is_pin())
        return CUT_ATOM_IO::get_number_of_io_registers(atom);
    if (atom->is_lcell() || atom->is_mcell())
        return atom->has_registered_oterm();
    return cut_is_core_ff(atom);
}

int CUT_RPT_UTILITY::get_registers_used(const CDB_ATOM_NETLIST* netlist)
{
    return sum_over_atoms(netlist, get_registers_used_in_atom);
}

int CUT_RPT_UTILITY::get_registers_used(std::span<const CDB_ATOM_NODE* const> atoms)
{
    return sum_over(atoms, get_registers_used_in_atom);
}

int CUT_RPT_UTILITY::get_ddio_registers_used(const CDB_ATOM_NETLIST* netlist)
{
    // Flip-flop atoms are passed over, so the sum holds only registers that sit inside other I/O
    // atoms.
    return sum_over_atoms(netlist, [](const CDB_ATOM_NODE* atom) {
        return atom->is_ff() ? 0 : CUT_ATOM_IO::get_registers_in_io_atom(atom);
    });
}

int CUT_RPT_UTILITY::get_user_pins_used(const CDB_ATOM_NETLIST* netlist)
{
    return sum_over_atoms(netlist, count_pin);
}

int CUT_RPT_UTILITY::get_user_pins_used(std::span<const CDB_ATOM_NODE* const> atoms)
{
    return sum_over(atoms, count_pin);
}

// Counts bonded pads that can take a signal: user I/Os, clock pads and dedicated inputs. A pad
// that is several of these still counts once.
int CUT_RPT_UTILITY::get_user_pins_available()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_PAD_INFO* pads = device ? device->get_pad_info() : nullptr;
    int count = 0;
    for (int id = 0; pads && id < pads->get_number_of_pads(); ++id) {
        const DEV_PAD* pad = pads->get_pad(id);
        const bool takes_a_signal = pad->get_bool_data(DEV_PAD_BOOL_IS_USER_IO) ||
                                    pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD) ||
                                    pad->get_bool_data(DEV_PAD_BOOL_IS_DEDICATED_INPUT);
        const int pin = pad->get_int_data_or(DEV_PAD_INT_PIN_ID, DEV_ILLEGAL_PIN_ID);
        // The tests short-circuit, so the package is asked only about bonded pads; others may have
        // no pin, and their ID would be DEV_ILLEGAL_PIN_ID. Pins that serve configuration alone
        // are left out.
        count += takes_a_signal && pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED) &&
                 !device->get_pkg_info()->get_pin_bool_data(pin, DEV_PIN_BOOL_IS_CONFIG_ONLY);
    }
    return count;
}

// Whatever does not receive counts as transmitting: of 10 FIFOs with 6 that have a driven serial
// input, 4 are left. A FIFO with no driven serial input is therefore in this figure.
int CUT_RPT_UTILITY::get_serdes_tx_fifos_used(const CDB_ATOM_NETLIST* netlist)
{
    return sum_over_atoms(netlist, is_serdes_fifo) - get_serdes_rx_fifos_used(netlist);
}

int CUT_RPT_UTILITY::get_serdes_rx_fifos_used(const CDB_ATOM_NETLIST* netlist)
{
    return sum_over_atoms(netlist,
                          [](const CDB_ATOM_NODE* atom) { return is_serdes_fifo(atom) && receives_serial_data(atom); });
}

// One output carries one bit per address, and both ends of the range are included: addresses 0 to
// 511 give 512 bits.
int CUT_RPT_UTILITY::get_ram_bits_used_in_atom(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output)
{
    const CDB_RAM_SLICE_INFO slice = CUT_RAM_UTIL::get_slice_info(atom, output);
    return static_cast<int>(slice.last_address - slice.first_address + 1);
}

// Adds up the outputs that output_covers_storage() accepts and passes over the others, so an
// atom's bits do not simply grow with its number of outputs.
int cut_get_memory_bits_in_atom(const CDB_ATOM_NODE* atom)
{
    if (!atom->is_ram() && !atom->is_lutram())
        return 0;
    int bits = 0;
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        if (CUT_RAM_UTIL::output_covers_storage(atom, output))
            bits += CUT_RPT_UTILITY::get_ram_bits_used_in_atom(atom, output);
    return bits;
}

int CUT_RPT_UTILITY::get_ram_bits_used(const CDB_ATOM_NETLIST* netlist)
{
    return sum_ram_bits(netlist->nodes());
}

int CUT_RPT_UTILITY::get_ram_bits_used(std::span<const CDB_ATOM_NODE* const> atoms)
{
    return sum_ram_bits(atoms);
}

int CUT_RPT_UTILITY::get_lutram_bits_used(const CDB_ATOM_NETLIST* netlist)
{
    return sum_over_atoms(netlist, count_lutram_bits);
}

int CUT_RPT_UTILITY::get_lutram_bits_used(std::span<const CDB_ATOM_NODE* const> atoms)
{
    return sum_over(atoms, count_lutram_bits);
}

int CUT_RPT_UTILITY::get_ram_bits_available()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? dev_count_memory_bits(*device->get_basic_info()) : 0;
}

CUT_RAM_BLOCK_COUNTS CUT_RPT_UTILITY::get_memory_block_counts(const CDB_ATOM_NETLIST* netlist)
{
    return count_memory_blocks(netlist->nodes());
}

CUT_RAM_BLOCK_COUNTS CUT_RPT_UTILITY::get_memory_block_counts(std::span<const CDB_ATOM_NODE* const> atoms)
{
    return count_memory_blocks(atoms);
}

// False also when no family is current, and the DSP figures are then in 9-bit elements.
bool CUT_RPT_UTILITY::mac_block_uses_18_bit_elements()
{
    const DEV_FAMILY_ENUM family = DMGR_UTILITY::get_current_family();
    return family != DEV_FAMILY_INVALID &&
           DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_18_BIT_DSP_ELEMENTS);
}

// The wider operand decides. A 9 by 9 multiplier takes 1 element in either kind of family. A 12 by
// 18 one takes 1 element of 18 bits or 2 of 9 bits. A 20 by 9 one spans 4 multipliers, so it takes
// 4 or 8. DSP output atoms count nothing, since the multipliers that feed them are atoms of their
// own.
int CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom(const CDB_ATOM_NODE* atom)
{
    if (!atom->is_mac_mult() && !atom->is_mac())
        return 0;
    const int bits = std::max(get_port_width(atom, DB_DATA_A), get_port_width(atom, DB_DATA_B));
    // A multiplier with no connected data input has width 0 and still takes an element.
    if (bits <= k_narrow_multiplier_bits)
        return 1;
    const int multipliers = bits <= k_multiplier_bits ? 1 : k_multipliers_per_wide_multiplier;
    return mac_block_uses_18_bit_elements() ? multipliers : multipliers * k_narrow_elements_per_multiplier;
}

int CUT_RPT_UTILITY::get_dsp_mac_elements_used(const CDB_ATOM_NETLIST* netlist)
{
    return sum_over_atoms(netlist, get_dsp_mac_elements_used_in_atom);
}

int CUT_RPT_UTILITY::get_dsp_mac_elements_used(std::span<const CDB_ATOM_NODE* const> atoms)
{
    return sum_over(atoms, get_dsp_mac_elements_used_in_atom);
}

// Each multiplier element of the device is one element of the kind that the family counts in: a narrow multiplier
// takes one, and a wider one takes the neighbours that it spans.
int CUT_RPT_UTILITY::get_dsp_mac_elements_available()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? dev_count_dsp_elements(*device->get_basic_info()) : 0;
}
