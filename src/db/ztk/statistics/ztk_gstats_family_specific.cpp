/*
 * Turns the atoms of one group into logic statistics and writes them straight into a value table
 * that the caller owns. The family selects the way of counting, and the public update call
 * dispatches on it; ALM and logic element families share a first step that reads the packing from
 * the placement. Values are set in layers, where a later step may replace or read what an earlier
 * one stored, so the order of the steps matters. The counting paths also zero raw device element
 * counts, so that the same logic does not show up twice.
 */
#include "db/ztk/statistics/ztk_gstats_family_specific.h"

#include "platform/base/internal_error.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "platform/toolbox/cut_rpt_utility.h"

// Decides both how a family is counted and whether it needs a placement. A family that is not
// listed gets NONE, and its logic statistics are then left as they were.
ZTK_LOGIC_COUNTING ztk_get_logic_counting(DEV_FAMILY_ENUM family)
{
    switch (family) {
    case DEV_FAMILY_LOWBECK:
    case DEV_FAMILY_HALVERNIIJW:
    case DEV_FAMILY_HALVERNIIJW_LITE: return ZTK_LOGIC_COUNTING::ALMS;
    case DEV_FAMILY_WJW_LOGIC:
    case DEV_FAMILY_OBRELV:
    case DEV_FAMILY_HALVERNV_LITE:
    case DEV_FAMILY_PENDROWV:
    case DEV_FAMILY_BRINDLE_LITE:
    case DEV_FAMILY_GALTOR:
    case DEV_FAMILY_HALVERNV:
    case DEV_FAMILY_WJW:
    case DEV_FAMILY_BORELL: return ZTK_LOGIC_COUNTING::EXTENDED_ALMS;
    case DEV_FAMILY_HALVERNJW:
    case DEV_FAMILY_PENDROW:
    case DEV_FAMILY_DASKIN: return ZTK_LOGIC_COUNTING::FOUR_INPUT_CELLS;
    case DEV_FAMILY_SORREL:
    case DEV_FAMILY_PENDROWII:
    case DEV_FAMILY_SORREL_SECURE:
    case DEV_FAMILY_QUILLON:
    case DEV_FAMILY_SORREL_II: return ZTK_LOGIC_COUNTING::LOGIC_ELEMENTS;
    case DEV_FAMILY_MERROW:
    case DEV_FAMILY_CLX:
    case DEV_FAMILY_CLXIV: return ZTK_LOGIC_COUNTING::ASIC_CELLS;
    default: return ZTK_LOGIC_COUNTING::NONE;
    }
}

ZTK_GSTATS_FAMILY_SPECIFIC::ZTK_GSTATS_FAMILY_SPECIFIC(DEV_FAMILY_ENUM family,
                                                       std::span<const CDB_ATOM_NODE* const> atoms,
                                                       const CUT_RPT_ATOM_LOCATIONS* placement,
                                                       ZTK_GSTATS_VALUES& stats, int num_registers,
                                                       bool use_alm_utilization)
    : m_family(family), m_atoms(atoms), m_placement(placement), m_stats(stats), m_num_registers(num_registers),
      m_use_alm_utilization(use_alm_utilization)
{
    // The packing step dereferences the placement without a further test, so a family that reaches
    // it must be stopped here if there is none. The object keeps only a span, a pointer and a
    // reference, so atoms, placement and table have to outlive it.
    INTERNAL_ASSERT_TEXT(m_placement || !family_requires_placement(family), "m_placement");
}

bool ZTK_GSTATS_FAMILY_SPECIFIC::family_requires_placement(DEV_FAMILY_ENUM family)
{
    // These are the kinds whose update goes through set_packing_stats, the one place that reads
    // the placement. The other kinds count from the atoms alone. A new kind that uses the packing
    // step has to be added here too.
    const ZTK_LOGIC_COUNTING counting = ztk_get_logic_counting(family);
    return counting == ZTK_LOGIC_COUNTING::ALMS || counting == ZTK_LOGIC_COUNTING::EXTENDED_ALMS ||
           counting == ZTK_LOGIC_COUNTING::LOGIC_ELEMENTS;
}

void ZTK_GSTATS_FAMILY_SPECIFIC::update_lab_stats()
{
    switch (ztk_get_logic_counting(m_family)) {
    // Nothing is written or cleared, so the table keeps the values it came with.
    case ZTK_LOGIC_COUNTING::NONE: break;
    case ZTK_LOGIC_COUNTING::ALMS: update_lab_stats_using_ale_count(false); break;
    case ZTK_LOGIC_COUNTING::EXTENDED_ALMS: update_lab_stats_using_ale_count(true); break;
    case ZTK_LOGIC_COUNTING::LOGIC_ELEMENTS: update_lab_stats_using_le_count(); break;
    case ZTK_LOGIC_COUNTING::FOUR_INPUT_CELLS: update_lab_stats_using_dkn_count(); break;
    case ZTK_LOGIC_COUNTING::ASIC_CELLS: update_lab_stats_using_cle_count(); break;
    }
}

/// What ALMs and logic elements have in common.
CUT_RPT_ALE_COUNT ZTK_GSTATS_FAMILY_SPECIFIC::set_packing_stats(const CUT_RPT_ATOM_STATS& atoms)
{
    CUT_RPT_ALE_COUNT ales;
    // The pair statistics are counts of half ALEs. For ALM families, set_alm_utilization_stats may
    // later replace the three partial ones with whole ALMs.
    ales.update_ale_counts_from_placement(m_atoms, *m_placement);
    set({{ZTK_STAT_PAIRS, ales.get_half_ale_count()},
         {ZTK_STAT_PAIRS_COMB_ONLY, ales.get_comb_only_half_ale_count()},
         {ZTK_STAT_PAIRS_REGISTER_ONLY, ales.get_reg_only_half_ale_count()},
         {ZTK_STAT_PAIRS_COMB_AND_REGISTER, ales.get_comb_with_reg_half_ale_count()},
         {ZTK_STAT_LUTS, atoms.get_lut_count()},
         {ZTK_STAT_4_LUTS, atoms.get_nlut_count(4)},
         {ZTK_STAT_NORMAL_MODE, atoms.get_normal_mode_lut_count()},
         {ZTK_STAT_ARITHMETIC_MODE, atoms.get_arithmetic_mode_lut_count()},
         {ZTK_STAT_REGISTERS, m_num_registers},
         {ZTK_STAT_LAB_REGISTERS, atoms.get_lab_dff_count()},
         {ZTK_STAT_IO_REGISTERS, m_num_registers - atoms.get_lab_dff_count()}});
    // The I/O registers stored above are a remainder: of 100 registers with 90 in LABs, 10 are
    // left. Extended ALMs, the ALM utilization step and the later logic element families replace
    // this value with one of their own.
    clear_cell_elements();
    return ales;
}

void ZTK_GSTATS_FAMILY_SPECIFIC::update_lab_stats_using_ale_count(bool extended)
{
    const CUT_RPT_ATOM_STATS atoms(m_atoms);
    // Has to come first, because the steps below read or replace what it stores.
    const CUT_RPT_ALE_COUNT ales = set_packing_stats(atoms);
    // The tracker lives outside this object; it is handed this group's packing counts to work out
    // what is lost or recoverable.
    const CUT_ALE_UTILIZATION_STATISTICS losses =
        cut_rpt_whitespace_tracker.get_logic_utilization_stats(ales, false, true);
    set({{ZTK_STAT_LOGIC_CELLS, atoms.get_total_used_alut_count()},
         {ZTK_STAT_7_LUTS, atoms.get_nlut_count(7)},
         {ZTK_STAT_6_LUTS, atoms.get_nlut_count(6)},
         {ZTK_STAT_5_LUTS, atoms.get_nlut_count(5)},
         {ZTK_STAT_UP_TO_3_LUTS, atoms.get_nlut_count_up_to(3)},
         {ZTK_STAT_EXTENDED_MODE, atoms.get_extended_mode_lut_count()},
         {ZTK_STAT_SHARED_ARITHMETIC_MODE, atoms.get_shared_arithmetic_mode_lut_count()},
         {ZTK_STAT_ALMS, ales.get_ale_count()},
         {ZTK_STAT_PACKING_DIFFICULTY,
          ZTK_PACKING_DIFFICULTY_BIAS + cut_rpt_whitespace_tracker.get_clustering_difficulty_of_atoms()}});
    // Reads ZTK_STAT_PAIRS back from the table, so it depends on set_packing_stats having run. The
    // packing difficulty stored just above includes ZTK_PACKING_DIFFICULTY_BIAS, so the table
    // value is not the difficulty itself.
    set_unavailable_stats(losses);
    // Replaces the remainder for I/O registers with a direct count, so it must follow the packing
    // step.
    if (extended)
        set_extended_stats(atoms);
    set_capped_lab_stats(ales);
    // Memory LABs are now reported by ZTK_STAT_MEMORY_LABS, so the raw element count goes.
    clear({DEV_ELEMENT_MEMLAB});
    // Must stay last: it overwrites pair and unavailability statistics set above, and running it
    // earlier would bring the values in halves back.
    if (m_use_alm_utilization)
        set_alm_utilization_stats(atoms, ales, losses);
}

// Splits the lost space by cause and derives the logic utilization from it. Both recoverable and
// unavailable are added to the pairs as they come, and the sum is held at 0 or more: 120 pairs
// with -15 recoverable and 10 unavailable give 115, while 5 pairs with -15 and 0 give 0 instead of
// -10.
void ZTK_GSTATS_FAMILY_SPECIFIC::set_unavailable_stats(const CUT_ALE_UTILIZATION_STATISTICS& losses)
{
    set({{ZTK_STAT_UNAVAILABLE, losses.unavailable},
         {ZTK_STAT_UNAVAILABLE_MEMORY_LABS, losses.memory_labs},
         {ZTK_STAT_UNAVAILABLE_UNPARTNERED, losses.partial_logic},
         {ZTK_STAT_UNAVAILABLE_7_LUTS, losses.unpartnered_7_luts},
         {ZTK_STAT_UNAVAILABLE_6_LUTS, losses.unpartnered_6_luts},
         {ZTK_STAT_UNAVAILABLE_5_LUTS, losses.unpartnered_5_luts},
         {ZTK_STAT_UNAVAILABLE_LAB_SIGNALS, losses.lab_wide_signal_conflicts},
         {ZTK_STAT_UNAVAILABLE_LAB_INPUTS, losses.lab_input_limits},
         {ZTK_STAT_UNAVAILABLE_LOCATIONS, losses.location_constrained},
         {ZTK_STAT_UNAVAILABLE_VIRTUAL_IOS, losses.virtual_ios},
         {ZTK_STAT_UNAVAILABLE_OTHER, losses.miscellaneous_conflicts},
         {ZTK_STAT_RECOVERABLE, losses.recoverable},
         {ZTK_STAT_LOGIC_UTILIZATION, std::max(0, m_stats[ZTK_STAT_PAIRS] + losses.recoverable + losses.unavailable)}});
}

void ZTK_GSTATS_FAMILY_SPECIFIC::set_extended_stats(const CUT_RPT_ATOM_STATS& atoms)
{
    // Depths are asked for by their number of address bits: 6 bits address 64 words, 5 bits
    // address 32.
    constexpr int k_bits_for_64 = 6;
    constexpr int k_bits_for_32 = 5;
    const bool has_16_deep_mode = m_family == DEV_FAMILY_HALVERNV || m_family == DEV_FAMILY_HALVERNV_LITE;
    // Cells of at most 4 address bits, so up to 16 deep. Where there is no 16 deep mode they are
    // counted with the 32 deep ones. With 8 cells of 5 bits and 3 shallower ones, the two HALVERNV
    // families get 8 and 3, the others 11 and 0; the sum is the same.
    const int shallow = atoms.get_lutram_depth_count_up_to(k_bits_for_32 - 1);
    set({{ZTK_STAT_COMB_ALUTS, atoms.get_lut_count()},
         {ZTK_STAT_MEMORY_ALUTS, atoms.get_lutram_count()},
         {ZTK_STAT_LUTREG_ALUTS, atoms.get_lutreg_dff_count()},
         {ZTK_STAT_IO_REGISTERS, atoms.get_io_dff_count()},
         {ZTK_STAT_LUTREG_REGISTERS, atoms.get_lutreg_dff_count()},
         {ZTK_STAT_MEMORY_CELLS, atoms.get_lutram_count()},
         {ZTK_STAT_MEMORY_CELLS_64, atoms.get_lutram_depth_count(k_bits_for_64)},
         {ZTK_STAT_MEMORY_CELLS_32, atoms.get_lutram_depth_count(k_bits_for_32) + (has_16_deep_mode ? 0 : shallow)},
         {ZTK_STAT_MEMORY_CELLS_16, has_16_deep_mode ? shallow : 0}});
}

/// An estimate can come to more LABs than the device has; logic LABs give way, if there are enough of them.
void ZTK_GSTATS_FAMILY_SPECIFIC::set_capped_lab_stats(const CUT_RPT_ALE_COUNT& ales)
{
    const int memory = ales.get_memory_lab_count();
    int logic = ales.get_logic_lab_count();
    // With 95 logic and 10 memory LABs on a device of 100, the excess is 5 and logic falls to 90.
    // With 5 logic and 100 memory LABs the excess is also 5, but logic is not greater than it, so
    // nothing is cut and 105 is stored. Logic LABs are thus never cut down to 0, and memory LABs
    // are never reduced.
    const int excess = logic + memory - CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LAB);
    if (excess > 0 && logic > excess)
        logic -= excess;
    set({{ZTK_STAT_LABS, logic + memory}, {ZTK_STAT_LOGIC_LABS, logic}, {ZTK_STAT_MEMORY_LABS, memory}});
}

/// Some of these restate, in whole ALMs, what was counted in halves.
void ZTK_GSTATS_FAMILY_SPECIFIC::set_alm_utilization_stats(const CUT_RPT_ATOM_STATS& atoms,
                                                           const CUT_RPT_ALE_COUNT& ales,
                                                           const CUT_ALE_UTILIZATION_STATISTICS& losses)
{
    CUT_RPT_LOGIC_UTILIZATION alms;
    // The partial pair counts and the unavailability causes written below take the place of
    // earlier values. ZTK_STAT_PAIRS and ZTK_STAT_LOGIC_UTILIZATION are not among them and stay in
    // halves, so after this step they cannot be compared directly with the partial counts.
    alms.collect_counts(ales, losses);
    set({{ZTK_STAT_ALM_UTILIZATION, alms.needed_alms},
         {ZTK_STAT_ALMS_NEEDED, alms.needed_alms},
         {ZTK_STAT_ALMS_PLACED, alms.final_alms},
         {ZTK_STAT_PAIRS_COMB_ONLY, alms.lut_only_alms},
         {ZTK_STAT_PAIRS_COMB_AND_REGISTER, alms.lut_and_register_alms},
         {ZTK_STAT_PAIRS_REGISTER_ONLY, alms.register_only_alms},
         {ZTK_STAT_ALMS_MEMORY, alms.memory_alms},
         {ZTK_STAT_ALMS_RECOVERABLE, alms.recoverable_alms},
         {ZTK_STAT_ALMS_UNAVAILABLE, alms.unavailable_alms},
         {ZTK_STAT_UNAVAILABLE_LOCATIONS, alms.location_constrained_alms},
         {ZTK_STAT_UNAVAILABLE_LAB_SIGNALS, alms.lab_wide_signal_conflict_alms},
         {ZTK_STAT_UNAVAILABLE_LAB_INPUTS, alms.lab_input_limit_alms},
         {ZTK_STAT_UNAVAILABLE_VIRTUAL_IOS, alms.virtual_io_alms},
         {ZTK_STAT_ALM_COMB_ALUTS, atoms.get_total_used_alut_count()},
         {ZTK_STAT_WIRE_LUTS, atoms.get_wire_lut_count()},
         {ZTK_STAT_PRIMARY_REGISTERS, ales.get_primary_register_count()},
         {ZTK_STAT_SECONDARY_REGISTERS, ales.get_secondary_register_count()},
         {ZTK_STAT_DESIGN_REGISTERS, atoms.get_design_lab_ff_count()},
         {ZTK_STAT_ROUTER_REGISTERS, atoms.get_router_duplicated_lab_ff_count()},
         {ZTK_STAT_IO_REGISTERS, atoms.get_io_dff_count()}});
}

// Takes each occupied half ALE as one logic cell. Unlike the ALM path, it asks for no losses and
// does not cap the LABs at what the device has.
void ZTK_GSTATS_FAMILY_SPECIFIC::update_lab_stats_using_le_count()
{
    const CUT_RPT_ATOM_STATS atoms(m_atoms);
    // Leaves a first value for the I/O registers, which PENDROWII keeps. For the others the last
    // step adds registers that are no flip-flop atoms to the flip-flop atoms in I/O: 100 registers
    // with 92 such atoms, 4 of them in I/O, give 100 - 92 + 4 = 12.
    const CUT_RPT_ALE_COUNT ales = set_packing_stats(atoms);
    set({{ZTK_STAT_LOGIC_CELLS, ales.get_half_ale_count()},
         {ZTK_STAT_3_LUTS, atoms.get_nlut_count(3)},
         {ZTK_STAT_UP_TO_2_LUTS, atoms.get_nlut_count_up_to(2)},
         {ZTK_STAT_LABS, ales.get_logic_lab_count() + ales.get_memory_lab_count()}});
    // In the later families an I/O register is an atom of its own.
    if (m_family != DEV_FAMILY_PENDROWII)
        set({{ZTK_STAT_IO_REGISTERS, m_num_registers - atoms.get_dff_count() + atoms.get_io_dff_count()}});
}

// Needs neither the placement nor the register count given to the constructor: cells and registers
// are both worked out from the atoms.
void ZTK_GSTATS_FAMILY_SPECIFIC::update_lab_stats_using_dkn_count()
{
    const CUT_RPT_DKN_COUNT cells = CUT_RPT_UTILITY::calculate_dkn_count(m_atoms);
    set({{ZTK_STAT_PAIRS, cells.lcells},
         {ZTK_STAT_PAIRS_COMB_ONLY, cells.no_register},
         {ZTK_STAT_PAIRS_REGISTER_ONLY, cells.register_only},
         {ZTK_STAT_PAIRS_COMB_AND_REGISTER, cells.lut_and_register},
         {ZTK_STAT_LAB_REGISTERS, CUT_RPT_UTILITY::get_registers_used(m_atoms)}});
    // The cells are reported as pairs here, so the raw logic element count is zeroed along with
    // the cell elements.
    clear({DEV_ELEMENT_LE});
    clear_cell_elements();
}

void ZTK_GSTATS_FAMILY_SPECIFIC::update_lab_stats_using_cle_count()
{
    // The total of the cells comes ready made, but the total of the macros is summed below from
    // four kinds. With 40 combinational, 30 register, 5 DSP and 12 buffer macros it is 87;
    // routing, clock and delay buffers have statistics of their own and are not added.
    const CUT_RPT_CLE_COUNT count = CUT_RPT_UTILITY::calculate_cle_count(m_atoms);
    set({{ZTK_STAT_CLES, count.total.cles},
         {ZTK_STAT_COMB_CLES, count.combinational.cles},
         {ZTK_STAT_REGISTER_CLES, count.registers.cles},
         {ZTK_STAT_DSP_CLES, count.dsp.cles},
         {ZTK_STAT_BUFFER_CLES, count.buffers.cles},
         {ZTK_STAT_ROUTING_CLES, count.routing_buffers.cles},
         {ZTK_STAT_CLOCK_CLES, count.clock_buffers.cles},
         {ZTK_STAT_DELAY_CLES, count.delay_buffers.cles},
         {ZTK_STAT_MACROS,
          count.combinational.macros + count.registers.macros + count.dsp.macros + count.buffers.macros},
         {ZTK_STAT_COMB_MACROS, count.combinational.macros},
         {ZTK_STAT_REGISTER_MACROS, count.registers.macros},
         {ZTK_STAT_DSP_MACROS, count.dsp.macros},
         {ZTK_STAT_BUFFER_MACROS, count.buffers.macros},
         {ZTK_STAT_ROUTING_MACROS, count.routing_buffers.macros},
         {ZTK_STAT_CLOCK_MACROS, count.clock_buffers.macros},
         {ZTK_STAT_DELAY_MACROS, count.delay_buffers.macros}});
    // A list of its own rather than clear_cell_elements, so I/O buffers and pads keep their raw
    // counts in this path.
    clear({DEV_ELEMENT_CLE, DEV_ELEMENT_MAC_MULT, DEV_ELEMENT_MAC_OUT, DEV_ELEMENT_LCELL_COMB, DEV_ELEMENT_LCELL_FF,
           DEV_ELEMENT_CLE_ADDER});
}

void ZTK_GSTATS_FAMILY_SPECIFIC::set(VALUES values)
{
    // Plain assignment, in list order: a statistic that was set before is replaced, and one that
    // is not listed keeps its value. The layering of the steps above rests on this.
    for (const auto& [statistic, value] : values)
        m_stats[statistic] = value;
}

void ZTK_GSTATS_FAMILY_SPECIFIC::clear(std::initializer_list<DEV_ELEMENT_ENUM> elements)
{
    // Zeroes the statistic that belongs to the element itself, not the derived ones such as
    // ZTK_STAT_LABS, so it may run before or after these are set.
    for (const DEV_ELEMENT_ENUM element : elements)
        m_stats[ztk_stat_of_element(element)] = 0;
}

void ZTK_GSTATS_FAMILY_SPECIFIC::clear_cell_elements()
{
    // Shared by the packing step and the four-input cell path, whose pair and register statistics
    // cover the logic among these elements.
    clear({DEV_ELEMENT_LCELL_COMB, DEV_ELEMENT_LCELL_FF, DEV_ELEMENT_FF, DEV_ELEMENT_LAB_COMB, DEV_ELEMENT_MEMLAB_COMB,
           DEV_ELEMENT_IO_INPUT_BUFFER, DEV_ELEMENT_IO_OUTPUT_BUFFER, DEV_ELEMENT_IO_PAD});
}
