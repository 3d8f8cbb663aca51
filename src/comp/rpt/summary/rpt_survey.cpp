/*
 * Gathers the figures of a resource usage summary in two passes over the netlist: the constructor
 * counts atoms, pins, registers and product terms itself, while walk_loads runs beside it over the
 * loads of the outputs. The first call of loads() waits for that walk, keeps its result and hands
 * the fan-outs and load lists to the collector, from which fanouts() then reads. The free
 * functions judge single atoms or work out from pads and element descriptions what the device
 * offers, to set against the counts of what is used.
 */
#include "comp/rpt/summary/rpt_survey.h"

#include "comp/rpt/rpt_collector.h"
#include "platform/base/run_beside.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_mcell_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

struct IO_REGISTERS {
    RPT_FAMILY_SET families;
    int per_user_pin;
    int per_input_only_pin;
};

// The rows are searched from the top and the first one whose set holds the family decides. A
// family in none of them gets an estimate of 0.
constexpr IO_REGISTERS k_io_registers[] = {
    {{rpt_families::LOWBECK, rpt_families::BORELL, rpt_families::CLX, rpt_families::HALVERNIIJW, DEV_FAMILY_HALVERNJW,
      DEV_FAMILY_DASKIN},
     6,
     2},
    {rpt_families::SORREL_VARIANTS, 5, 2},
    {{DEV_FAMILY_PENDROWII, DEV_FAMILY_PENDROW}, 3, 0},
};

const DEV_PAD_INFO& get_pads(const DEV_DEVICE* device)
{
    const DEV_PAD_INFO* pad_info = device->get_pad_info();
    INTERNAL_ASSERT(pad_info != NULL);
    return *pad_info;
}

// A pad without a partner answers DEV_ILLEGAL_PAD_ID, which callers must test before they use the
// result as a pad.
int get_partner_id(const DEV_PAD& pad)
{
    return pad.get_int_data_or(DEV_PAD_INT_PARTNER_PAD_ID, DEV_ILLEGAL_PAD_ID);
}

bool is_positive_half(const DEV_PAD& pad)
{
    return pad.get_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE) || pad.get_bool_data(DEV_PAD_BOOL_IS_HSSI_POSITIVE);
}

// Missing device information, or an element that the device does not describe, answers 0, so that
// its share drops out of the callers' sums and products.
int get_element_int(const DEV_BASIC_INFO* basic_info, DEV_ELEMENT_ENUM element, DEV_ELEMENT_DESC_INT_DATA_ENUM datum)
{
    const DEV_ELEMENT_DESC* desc = basic_info ? basic_info->get_element_by_enum(element) : nullptr;
    return desc ? desc->get_int_data(datum) : 0;
}

// A term counts when at least one of its literals comes in through a literal input of this atom.
// Constant terms are turned away first, because the assertions below allow no literal tied to VCC
// or GND.
bool counts_as_product_term(const CDB_ATOM_NODE* atom, const CUT_PRODUCT_TERM& term)
{
    if (CUT_MCELL_UTIL::is_pterm_vcc_or_gnd(term))
        return false;
    return std::ranges::any_of(term, [&](const CDB_ATOM_ITERM* current_iterm) {
        INTERNAL_ASSERT(current_iterm != 0);
        INTERNAL_ASSERT(cdb_is_connected(current_iterm));
        INTERNAL_ASSERT(!current_iterm->is_vcc_or_gnd());
        return atom->get_input_term_by_type(DB_PTERM_LITERAL, current_iterm->get_literal_index()) != nullptr;
    });
}

} // namespace

RPT_SURVEY::RPT_SURVEY(const RPT_COLLECTOR& collector) : m_collector(collector)
{
    // The walk's lambda copies this pointer and the netlist's, not what they point to, so both
    // objects must outlive the walk. The two flags are settled here, before the walk starts, so
    // that the walk itself has no need to ask the collector.
    const RPT_LOAD_KINDS* kinds = &collector.get_load_kinds();
    const CDB_ATOM_NETLIST* netlist = collector.get_netlist();
    const bool counts_fanouts = !collector.has_fanout_survey();
    const bool no_placement = !collector.get_routing();
    m_walk = gen_start_beside([=] { return walk_loads(*netlist, *kinds, counts_fanouts, no_placement); });

    // Only the summary of that family has a row of them, and a cell's carries are a walk over its terminals.
    const bool counts_carry_chains = collector.get_base_family() == k_carry_chain_family;
    // The walk may be reading the same netlist during this loop, so nothing in here may change an
    // atom.
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        ++atom_count;
        if (atom->is_pin())
            count_pin(atom, collector.get_device(), collector.get_internal_family());
        if (atom->is_mcell() || atom->is_sexp())
            count_product_terms(atom);
        if (atom->is_lcell() || atom->is_lcell_comb() || atom->is_lcell_ff() || atom->is_ff()) {
            if (counts_carry_chains)
                carry_chain_cells += rpt_is_carry_chain_atom(atom);
            virtual_pins += atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
        }
        register_count += rpt_count_atom_registers(atom);
        user_inserted_atoms += atom->is_user_inserted();
        // Whether the bit is legal is kept apart from whether it is set: a summary can then tell a
        // netlist where no cell uses multiplier mode from one where no atom could have it.
        any_multiplier_bit |= atom->bit_is_legal(CDB_ATOM_BITS_MULTIPLIER_MODE);
        multiplier_mode_cells += atom->test_bit(CDB_ATOM_BITS_MULTIPLIER_MODE);
        unvm_atoms += atom->is_unvm();
    }
}

// Each output's loads are walked for its fan-outs and then, while they are at hand, for the clock regions they reach.
// Only an output with a load on a global network counts for the regions, and the fan-out survey counts those outputs:
// an atom that adds none to its count is passed by, where a second walk over its loads found none either.
RPT_SURVEY::LOADS RPT_SURVEY::walk_loads(const CDB_ATOM_NETLIST& netlist, const RPT_LOAD_KINDS& kinds,
                                         bool counts_fanouts, bool no_placement)
{
    // The fan-outs stay empty when the collector already has a survey. No global signal count is
    // then at hand to pass atoms by, and every atom goes on to the checks for clock regions.
    LOADS loads;
    if (counts_fanouts)
        loads.fanouts.emplace();
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        bool may_reach_regions = true;
        if (loads.fanouts) {
            // The count is taken before and after the atom is added. If it is 7 both times, no
            // output of the atom has a load on a global network and the regions are skipped; if it
            // rises to 8, they are counted.
            const int global_signals = loads.fanouts->global_signals;
            loads.fanouts->add_atom(atom, kinds, loads.lists);
            // The survey counts the outputs of every atom but the router's wires.
            may_reach_regions = kinds.is_router_wire(atom) || loads.fanouts->global_signals != global_signals;
        }
        if (may_reach_regions && !CUT_LCELL_UTIL::atom_is_router_created_wire(atom) &&
            !CUT_CLKBUF_UTIL::is_pll_clock_feedback_clkbuf(atom))
            rpt_count_clock_region_usage(atom, loads.clock_regions, no_placement, loads.lists);
    }
    return loads;
}

const RPT_SURVEY::LOADS& RPT_SURVEY::loads() const
{
    // The result is taken from the walk once and kept in m_loads, so later calls return at once
    // with the same object.
    if (!m_loads) {
        m_loads = m_walk.get();
        // The table of high fan-out signals may have walked the survey meanwhile, to the same counts.
        if (m_loads->fanouts && !m_collector.has_fanout_survey())
            m_collector.keep_fanout_survey(std::move(*m_loads->fanouts));
        // The lists leave m_loads here, and the fan-outs may have left it above. Both must be read
        // from the collector afterwards; the clock regions stay.
        m_collector.get_load_lists().keep_lists_of(std::move(m_loads->lists));
    }
    return *m_loads;
}

const RPT_FANOUT_SURVEY& RPT_SURVEY::fanouts() const
{
    // This has to come first, since it may give the collector the very survey that the next line
    // returns.
    loads();
    return m_collector.get_fanout_survey();
}

const RPT_CLOCK_REGION_USAGE& RPT_SURVEY::clock_regions() const
{
    return loads().clock_regions;
}

// Adds one pin to the figures for I/O registers, dedicated inputs and clock pins. A pin on a clock
// pad is not counted as a dedicated input even if its pad is both, which matches how
// rpt_count_available_pads counts the pads on offer.
void RPT_SURVEY::count_pin(const CDB_ATOM_NODE* atom, const DEV_DEVICE* device, DEV_FAMILY_ENUM internal_family)
{
    io_register_count += CUT_ATOM_IO::get_number_of_io_registers(atom);
    // The answer is also false without a device and for an unplaced pin, so such pins add their
    // I/O registers and nothing else.
    if (!rpt_pin_pad_has_bool(atom, device, DEV_PAD_BOOL_IS_CLOCK_PAD)) {
        dedicated_inputs_used += rpt_pin_pad_has_bool(atom, device, DEV_PAD_BOOL_IS_DEDICATED_INPUT);
        return;
    }

    // The test above was true only because there is a device and the pad was found, so neither is
    // checked again.
    const DEV_PAD& pad = *get_pads(device).get_pad_by_global_id(atom->get_location_index());
    const bool is_half_of_a_pair =
        pad.get_bool_data(DEV_PAD_BOOL_IS_LVDS_RX) || pad.get_bool_data(DEV_PAD_BOOL_IS_HSSI_INPUT);
    // Macrocell families count each clock pin by itself. Elsewhere the two halves of a receiver
    // pair share one clock pin.
    if (rpt_families::MACROCELLS.contains(internal_family) || !is_half_of_a_pair) {
        ++clock_pins_used;
        return;
    }
    // A pair is known by the id of its positive pad. With pads 10 (positive) and 11, a pin on 11
    // looks up partner 10, inserts it and adds 1; a pin on 10 then finds 10 in the set and adds 0.
    // The illegal id is tested before the insertion, so a negative half without a partner adds
    // nothing.
    const int positive_pad = is_positive_half(pad) ? pad.get_id() : get_partner_id(pad);
    clock_pins_used += positive_pad != DEV_ILLEGAL_PAD_ID && m_counted_clock_pads.insert(positive_pad).second;
}

void RPT_SURVEY::count_product_terms(const CDB_ATOM_NODE* atom)
{
    // Turbo and lending figures belong to macrocells alone, whereas the product terms below are
    // counted for both kinds of atom that the constructor passes in.
    if (atom->is_mcell()) {
        turbo_mcells += atom->is_turbo();
        lending_mcells += cdb_is_connected(atom->get_output_term_by_type(DB_PEXP_OUT));
    }
    for (const CUT_PRODUCT_TERM& term : CUT_MCELL_UTIL::get_pterm_literal_set(atom))
        mcell_pterms += counts_as_product_term(atom, term);
}

int rpt_count_atom_registers(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT(atom != NULL);
    return CUT_RPT_UTILITY::get_registers_used_in_atom(atom);
}

// One carry port in use on either side is enough, so the first cell of a chain, with only a carry
// out, and the last, with only a carry in, both count.
bool rpt_is_carry_chain_atom(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "atom!=0");
    constexpr std::array k_carry_inputs{DB_CARRY_IN, DB_CARRY_IN0, DB_CARRY_IN1};
    constexpr std::array k_carry_outputs{DB_CARRY_OUT, DB_CARRY_OUT0, DB_CARRY_OUT1};
    if (atom->is_generic()) {
        // A generic atom's ports have names, and only those without one are carries.
        const auto uses_input = [&](auto port) { return cdb_is_connected(atom->get_input_term_by_type(port)); };
        const auto uses_output = [&](auto port) { return cdb_is_connected(atom->get_output_term_by_type(port)); };
        return std::ranges::any_of(k_carry_inputs, uses_input) || std::ranges::any_of(k_carry_outputs, uses_output);
    }
    // The summary asks this of every logic cell: one pass over its few terminals costs less than a search for each
    // carry port. A carry is the port's bit 0.
    const auto is_carry = [](const auto& ports, const CDB_ATOM_TERM& term, int port) {
        // The index is compared first, as the cheaper test: a terminal at index 1 is turned away
        // without a search of the ports.
        return term.get_literal_index() == 0 && std::ranges::find(ports, port) != ports.end();
    };
    return std::ranges::any_of(atom->iterms(),
                               [&](const CDB_ATOM_ITERM* input) {
                                   return is_carry(k_carry_inputs, *input, input->get_port_type()) &&
                                          input->is_connected();
                               }) ||
           std::ranges::any_of(atom->oterms(), [&](const CDB_ATOM_OTERM* output) {
               // An output has to drive something: a carry out terminal without fan-out does not
               // make its atom part of a chain.
               return is_carry(k_carry_outputs, *output, output->get_port_type()) && output->has_fanout();
           });
}

// Tells whether the pad under a placed pin has the given property. No device, an atom that is not
// a pin, a pin without a direction, an unplaced pin or an unknown pad all answer false.
bool rpt_pin_pad_has_bool(const CDB_ATOM_NODE* atom, const DEV_DEVICE* device, DEV_PAD_BOOL_DATA_ENUM datum)
{
    if (!device)
        return false;
    const bool use_dev = DEV_FAMILY_MANAGER().has_new_ddb_support(device->get_basic_info()->get_family_enum());
    INTERNAL_ASSERT(use_dev);
    const DEV_PAD_INFO& pads = get_pads(device);
    INTERNAL_ASSERT(atom != NULL);
    // The location index is used as a global pad id below, which makes sense only for a pin that
    // has been placed.
    if (!atom->is_pin() || !(atom->is_input() || atom->is_output() || atom->is_bidir()) || !atom->is_placed())
        return false;
    const DEV_PAD* pad = pads.get_pad_by_global_id(atom->get_location_index());
    return pad && pad->get_bool_data(datum);
}

// Counts bonded pads of the given kind whose pin is not reserved for configuration. Only the
// dedicated input and clock kinds are counted; any other kind gives 0.
int rpt_count_available_pads(const DEV_DEVICE* device, DEV_PAD_BOOL_DATA_ENUM kind, bool count_both_halves)
{
    const DEV_PAD_INFO& pads = get_pads(device);
    const DEV_PKG_INFO* pkg_info = device->get_pkg_info();
    INTERNAL_ASSERT(NULL != pkg_info);

    int count = 0;
    for (int id = 0; id < pads.get_number_of_pads(); ++id) {
        const DEV_PAD& pad = *pads.get_pad(id);
        const int pin = pad.get_int_data_or(DEV_PAD_INT_PIN_ID, DEV_ILLEGAL_PIN_ID);
        if (!pad.get_bool_data(DEV_PAD_BOOL_IS_BONDED) || !pad.get_bool_data(kind) ||
            pkg_info->get_pin_bool_data(pin, DEV_PIN_BOOL_IS_CONFIG_ONLY))
            continue;
        // A dedicated input that is also a clock pad is left to the clock kind, so callers can add
        // the two results without counting a pad twice.
        if (kind == DEV_PAD_BOOL_IS_DEDICATED_INPUT)
            count += !pad.get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD);
        else if (kind == DEV_PAD_BOOL_IS_CLOCK_PAD)
            count += count_both_halves || get_partner_id(pad) == DEV_ILLEGAL_PAD_ID || is_positive_half(pad);
    }
    return count;
}

// Both halves of a clock pair are asked for, because each pad is a pin with registers of its own
// here, even where the pair carries one clock.
int rpt_estimate_io_registers_available(const DEV_DEVICE* device, DEV_FAMILY_ENUM internal_family)
{
    const int input_only_pins = rpt_count_available_pads(device, DEV_PAD_BOOL_IS_CLOCK_PAD, true) +
                                rpt_count_available_pads(device, DEV_PAD_BOOL_IS_DEDICATED_INPUT, true);
    const int other_pins = CUT_RPT_UTILITY::get_user_pins_available() - input_only_pins;
    // With 100 user pins, 4 of them input only, a family of the first row gives 96 * 6 + 4 * 2 =
    // 584, and one of the last row 96 * 3 + 4 * 0 = 288.
    for (const IO_REGISTERS& registers : k_io_registers)
        if (registers.families.contains(internal_family))
            return other_pins * registers.per_user_pin + input_only_pins * registers.per_input_only_pin;
    return 0;
}

// Each channel is a pair of pads and is counted from its positive half, so the negative half is
// passed over when the loop reaches it.
RPT_LVDS_CHANNELS rpt_count_lvds_channels_available(const DEV_DEVICE* device)
{
    INTERNAL_ASSERT(device != 0);
    const DEV_PAD_INFO& pads = get_pads(device);
    RPT_LVDS_CHANNELS channels;
    for (int id = 0; id < pads.get_number_of_pads(); ++id) {
        const DEV_PAD& pad = *pads.get_pad(id);
        const auto has = [&](DEV_PAD_BOOL_DATA_ENUM datum) { return pad.get_bool_data(datum); };
        // The partner must be known to be valid here, since its id is used to fetch a pad right
        // after.
        if (!has(DEV_PAD_BOOL_IS_BONDED) || !has(DEV_PAD_BOOL_IS_USER_IO) ||
            !has(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE) || !pad.is_valid_int_enum(DEV_PAD_INT_PARTNER_PAD_ID))
            continue;
        const DEV_PAD* negative_lvds_pad = pads.get_pad(get_partner_id(pad));
        INTERNAL_ASSERT(negative_lvds_pad != 0);
        // A pair with just one half bonded out cannot serve as a channel.
        if (!negative_lvds_pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED))
            continue;
        // A receiver pad counts only with a SERDES on the left or right side of the device. One
        // that fails this is dropped and not tried as a transmitter.
        if (has(DEV_PAD_BOOL_IS_LVDS_RX))
            channels.receivers +=
                has(DEV_PAD_BOOL_HAS_SERDES_RX) && (has(DEV_PAD_BOOL_IS_LEFT) || has(DEV_PAD_BOOL_IS_RIGHT));
        else
            channels.transmitters += has(DEV_PAD_BOOL_IS_LVDS_TX) && has(DEV_PAD_BOOL_HAS_SERDES_TX);
    }
    return channels;
}

// Adds up the full capacity of the blocks in use, not the bits that the design stores in them.
// Without device information the sum is 0.
int rpt_compute_block_memory_bits(const CUT_RAM_BLOCK_COUNTS& blocks, int embedded_blocks,
                                  const DEV_BASIC_INFO* basic_info)
{
    const auto bits_of = [&](DEV_ELEMENT_ENUM element) {
        return get_element_int(basic_info, element, DEV_ELEMENT_DESC_INT_MAX_RAM_BITS);
    };
    // An element that the device lacks gives 0, so where only one of the two is described the sum
    // is its size: 10 blocks with 2048 bits for the EAB and no ESB make 10 * (2048 + 0) = 20480.
    int bits = embedded_blocks * (bits_of(DEV_ELEMENT_EAB) + bits_of(DEV_ELEMENT_ESB));
    // The position in the array is itself the RAM block type, so the order of the counts must
    // follow that enumeration.
    for (std::size_t type = 0; type < blocks.size(); ++type)
        bits += blocks[type] * bits_of(cdb_get_ram_element(static_cast<CDB_RAM_BLOCK_TYPE_ENUM>(type)));
    return bits;
}

// Both factors come from the EAB element, and a device that does not describe one answers 0.
int rpt_get_esb_bits(const DEV_BASIC_INFO* basic_info)
{
    return get_element_int(basic_info, DEV_ELEMENT_EAB, DEV_ELEMENT_DESC_INT_TOTAL_COUNT) *
           get_element_int(basic_info, DEV_ELEMENT_EAB, DEV_ELEMENT_DESC_INT_MAX_RAM_BITS);
}

// Takes the product terms of a block as its macrocells: 20 blocks with 16 each give 320.
int rpt_get_esb_macrocells(const DEV_BASIC_INFO* basic_info)
{
    return get_element_int(basic_info, DEV_ELEMENT_EAB, DEV_ELEMENT_DESC_INT_TOTAL_COUNT) *
           get_element_int(basic_info, DEV_ELEMENT_EAB, DEV_ELEMENT_DESC_INT_PRODUCT_TERMS);
}

// The answer is the number of blocks on the device, to compare with the atoms counted in
// unvm_atoms, and 0 where the device has none.
int rpt_get_unvm_blocks(const DEV_BASIC_INFO* basic_info)
{
    return get_element_int(basic_info, DEV_ELEMENT_UNVM, DEV_ELEMENT_DESC_INT_TOTAL_COUNT);
}
