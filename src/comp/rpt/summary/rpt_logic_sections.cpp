// The logic section of the resource usage summary, in the form of each kind of family.
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/summary/rpt_summary_sections.h"
#include "comp/rpt/summary/rpt_survey.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

// Converts ALE counts into ALUT capacities in the ALUT form. The LE form uses the ALE count as it
// is.
constexpr int k_aluts_per_alm = 2;
// The Daskin section has no packing record to ask, so its capacity is the LAB count times this.
constexpr int k_daskin_lcells_per_lab = 10;

// Address bits of the three depths of LUT RAM.
constexpr int k_64_deep = 6;
// Five address bits reach 2 to the power of 5, or 32 addresses.
constexpr int k_32_deep = 5;
constexpr int k_16_deep = 4;

// These prefixes nest the rows of the ALM form; the other forms use RPT_SUB and RPT_SUB_SUB. The
// constants below are built from this one, so it must stay first.
const std::string k_tab = RDB_TAB;
const std::string k_two_tabs = k_tab + RDB_TAB;
const std::string k_item = k_tab + RDB_INDENT;
const std::string k_sub_item = k_two_tabs + RDB_INDENT;

int available(DEV_ELEMENT_ENUM element)
{
    return CUT_RPT_UTILITY::get_dev_elements_available(element);
}

std::string words(std::string_view first, std::string_view second)
{
    return fmt::format("{} {}", first, second);
}

std::string labs_of_kind(const char* kind)
{
    return words(kind, rpt_get_device_element_name(DEV_ELEMENT_LAB) + "s");
}

// How the design is packed: as placed, as clustered, or as estimated.
struct PACKING {
    // Members with initializers, including the clustering difficulty, are set before the body
    // runs. The body then fills the ALE counts and derives the flags and the capacity, so a
    // finished object needs no further setup.
    explicit PACKING(RPT_COLLECTOR& collector) : atoms(collector.get_netlist())
    {
        // The flag tells the collector whether to look for placed locations. Without a placement
        // the best it has may come from the clusterer.
        ales.update_ale_counts_from_placement(collector.get_netlist(),
                                              collector.get_best_atom_locations(collector.is_placed()));
        // A placement takes precedence: stored cluster locations count only while the design is
        // unplaced.
        clustered = !collector.is_placed() && CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations();
        // A placed design is therefore always clamped. An unplaced one is not if it was clustered
        // or if a routing netlist exists.
        unclamped = clustered || (!collector.is_placed() && !collector.is_routing_netlist_empty());
        ales_available = available(DEV_ELEMENT_LAB) *
                         collector.get_device()->get_basic_info()->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB);
    }

    // With 1200 needed and a capacity of 1000, a placed design shows 1000 and a clustered one
    // 1200, which tells the user how far the design is from fitting.
    int clamp(int needed, int capacity) const { return unclamped ? needed : std::min(needed, capacity); }
    // The difficulty alone is not enough, because the tracker is global: its verdict is believed
    // only when the counts come from clustering.
    bool clusterer_found_no_fit() const { return clustered && difficulty == CUT_RPT_WHITESPACE::NO_FIT; }

    CUT_RPT_ATOM_STATS atoms;
    CUT_RPT_ALE_COUNT ales;
    // Read once from the global tracker when the object is made, so all rows of a section show the
    // same difficulty.
    CUT_RPT_WHITESPACE::DIFFICULTY difficulty = cut_rpt_whitespace_tracker.get_clustering_difficulty_of_atoms();
    bool clustered;
    bool unclamped; // the need may be shown although it exceeds the device
    // In ALEs: the LABs of the device times the ALEs in each. The ALUT form doubles it, the LE
    // form does not.
    int ales_available;
};

// The wording of the difficulty, which differs between the ALM and the ALUT form. The members are
// filled by position, from low to no fit.
struct DIFFICULTY_TEXTS {
    const char* low;
    const char* medium;
    const char* high;
    const char* no_fit;

    const char* of(CUT_RPT_WHITESPACE::DIFFICULTY difficulty) const
    {
        switch (difficulty) {
        case CUT_RPT_WHITESPACE::LOW: return low;
        case CUT_RPT_WHITESPACE::MEDIUM: return medium;
        case CUT_RPT_WHITESPACE::NO_FIT: return no_fit;
        // Any value not named above reads as high, including ones added to the enumeration later.
        default: return high;
        }
    }
};

// Row groups that several sections share

void add_fill_rows(const RPT_SUMMARY_ROWS& rows, const std::string& prefix, int comb_only, int register_only, int both)
{
    rows.counts(prefix, {{RDB_LOGIC_CELLS_NO_REGISTER, comb_only},
                         {RDB_LOGIC_CELLS_ONLY_REGISTER, register_only},
                         {RDB_LOGIC_CELLS_COMB_REGISTER, both}});
}

void add_fill_rows(const RPT_SUMMARY_ROWS& rows, const std::string& prefix, const CUT_RPT_ALE_COUNT& ales)
{
    // Here the unit is the half ALE. The Daskin section calls the other overload with its own cell
    // counts.
    add_fill_rows(rows, prefix, ales.get_comb_only_half_ale_count(), ales.get_reg_only_half_ale_count(),
                  ales.get_comb_with_reg_half_ale_count());
}

std::vector<RPT_COUNT> get_alut_sizes(const CUT_RPT_ATOM_STATS& atoms)
{
    // Sizes from 7 down to 4 are exact counts, and the last row gathers the rest. A LUT with two
    // inputs lands in the row for three or fewer.
    return {{RDB_TOTAL_7LUTS, atoms.get_nlut_count(7)},
            {RDB_TOTAL_6LUTS, atoms.get_nlut_count(6)},
            {RDB_TOTAL_5LUTS, atoms.get_nlut_count(5)},
            {RDB_TOTAL_4LUTS, atoms.get_nlut_count(4)},
            {RDB_TOTAL_LTE_3LUTS, atoms.get_nlut_count_up_to(3)}};
}

// The labels are for 64, 32 and 16 addresses. Only some families have a mode of 16.
std::vector<RPT_COUNT> get_lutram_depths(const CUT_RPT_ATOM_STATS& atoms, DEV_FAMILY_ENUM base_family,
                                         const std::array<const char*, 3>& labels)
{
    // The first row asks for exactly six address bits. The last row of each variant is a count up
    // to a depth, so that shallower memories are not lost.
    const RPT_COUNT deepest = {labels[0], atoms.get_lutram_depth_count(k_64_deep)};
    // Without a mode of 16 there are two rows and the third label goes unused. A memory with four
    // address bits is then counted as 32 deep; in the other families it falls into the row for 16.
    if (!rpt_families::HALVERNV.contains(base_family))
        return {deepest, {labels[1], atoms.get_lutram_depth_count_up_to(k_32_deep)}};
    return {deepest,
            {labels[1], atoms.get_lutram_depth_count(k_32_deep)},
            {labels[2], atoms.get_lutram_depth_count_up_to(k_16_deep)}};
}

// What differs between the families in the register rows. The callers fill it by name, so the
// order of the members matters to them.
struct REGISTER_ROWS {
    int total;
    // Registers the LABs can hold. The I/O capacity is estimated separately and added to it for
    // the total.
    int lab_capacity;
    // I/O registers are atoms of their own. Otherwise they are whatever the total has beyond the LABs'.
    bool has_io_register_atoms;
    // The name of the packing record in the debug line.
    const char* debug_name;
    // When false, the total is printed as a bare count, without a capacity beside it.
    bool total_has_capacity = true;
};

void add_register_rows(const RPT_COLLECTOR& collector, const RPT_SUMMARY_ROWS& rows, const CUT_RPT_ATOM_STATS& atoms,
                       const REGISTER_ROWS& registers)
{
    // An estimate for the device and its internal family, used both for the I/O row and as part of
    // the total capacity.
    const int io_capacity =
        rpt_estimate_io_registers_available(collector.get_device(), collector.get_internal_family());
    const int in_labs = atoms.get_lab_dff_count();
    // Without I/O register atoms the figure is a remainder: 1000 registers in total and 900 in
    // LABs leave 100 in the I/Os. The total and the LAB count must then cover the same registers.
    const int in_ios = registers.has_io_register_atoms ? atoms.get_io_dff_count() : registers.total - in_labs;
    // The line compares the separately obtained counts, which is of interest only when the I/O
    // registers were not derived from the total.
    if (registers.has_io_register_atoms)
        rpt_debug_message("register_count = %d; %s.dff_count = %d; get_ddio_regs = %d", registers.total,
                          registers.debug_name, atoms.get_dff_count(),
                          CUT_RPT_UTILITY::get_ddio_registers_used(collector.get_netlist()));
    rpt_debug_message("LAB DFFs: %d", in_labs);
    rpt_debug_message("I/O DFFs: %d", in_ios);

    // The asterisk refers to the footnote set at the end of this function, so the two belong
    // together.
    const std::string total_label = fmt::format("{}*  ", RDB_TOTAL_REGISTERS);
    if (registers.total_has_capacity)
        rows.usage(total_label, registers.total, registers.lab_capacity + io_capacity);
    else
        rows.count(total_label, registers.total);
    rows.usage(RPT_SUB + RDB_TOTAL_LAB_REGISTERS, in_labs, registers.lab_capacity);
    rows.usage(RPT_SUB + RDB_TOTAL_IO_REGISTERS, in_ios, io_capacity);
    rows.set_footer(fmt::format("*{}\n", RDB_LU_FF_FOOTNOTE));
}

// The ALM form

void add_alm_need_rows(const RPT_SUMMARY_ROWS& rows, const PACKING& packing)
{
    // A no-fit verdict is not passed on when the stored locations came from the pre-checker. The
    // statistics are then computed as for a design that may fit.
    const bool no_fit = packing.clusterer_found_no_fit() &&
                        !CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_come_from_pre_checker();
    CUT_RPT_LOGIC_UTILIZATION alms;
    alms.collect_counts(packing.ales,
                        cut_rpt_whitespace_tracker.get_logic_utilization_stats(packing.ales, no_fit, false));
    const int capacity = packing.ales_available;
    // The same clamped value appears in the next two rows, once against the capacity and once by
    // itself, so they can't contradict each other.
    const int needed = packing.clamp(alms.needed_alms, capacity);

    rows.usage(RDB_LOGIC_UTILIZATION_ALM, needed, capacity);
    rows.number(RDB_LU_ALM_NEEDED, needed);
    // The rows at one tab are measured against the device. Those at two tabs split the row above
    // them into its parts and are plain numbers.
    rows.usage(k_tab + RDB_LU_ALM_FINAL + RDB_LU_ALM_EQN, alms.final_alms, capacity);
    rows.numbers(k_two_tabs, {{RDB_LU_ALM_LUT_FF, alms.lut_and_register_alms},
                              {RDB_LU_ALM_LUT, alms.lut_only_alms},
                              {RDB_LU_ALM_FF, alms.register_only_alms},
                              {words(RDB_LU_ALM_MEM, RDB_LU_ALMS_MEM_NOTE), alms.memory_alms}});
    rows.usage(k_tab + RDB_LU_ALM_RECOVERABLE, alms.recoverable_alms, capacity);
    rows.usage(k_tab + RDB_LU_ALM_UNAVAILABLE + RDB_LU_ALM_EQN, alms.unavailable_alms, capacity);
    // The reasons why ALMs are unavailable, as a breakdown of the row above.
    rows.numbers(k_two_tabs, {{RDB_LU_ALM_UNAVAILABLE_LOCATION_CONSTRAINED_LOGIC, alms.location_constrained_alms},
                              {RDB_LU_ALM_UNAVAILABLE_LAB_WIDE_SIGNALS, alms.lab_wide_signal_conflict_alms},
                              {RDB_LU_ALM_UNAVAILABLE_LAB_INPUT_LIMITS, alms.lab_input_limit_alms},
                              {RDB_LU_ALM_UNAVAILABLE_VIRTUAL_IOS, alms.virtual_io_alms}});
    rows.blank_row();
}

void add_packing_difficulty_rows(const RPT_SUMMARY_ROWS& rows, CUT_RPT_WHITESPACE::DIFFICULTY difficulty)
{
    constexpr DIFFICULTY_TEXTS texts = {RDB_LU_PACKING_DIFFICULTY_LOW, RDB_LU_PACKING_DIFFICULTY_MEDIUM,
                                        RDB_LU_PACKING_DIFFICULTY_HIGH, RDB_LU_PACKING_DIFFICULTY_NO_FIT};
    rows.text(RDB_LU_PACKING_DIFFICULTY, texts.of(difficulty));
    rows.blank_row();
}

void add_lab_split_rows(const RPT_SUMMARY_ROWS& rows, const PACKING& packing, int labs_available)
{
    int logic = packing.ales.get_logic_lab_count();
    const int memory = packing.ales.get_memory_lab_count();
    // Logic LABs give way when the two kinds together exceed the device. With 90 logic, 20 memory
    // and 100 available the excess is 10, so logic becomes 80 and the sum 100. The step is skipped
    // if it would leave no logic LABs, or if the packing is unclamped.
    if (const int excess = logic + memory - labs_available; excess > 0 && excess < logic && !packing.unclamped)
        logic -= excess;
    rows.numbers(k_item,
                 {{labs_of_kind(RDB_LOGIC), logic}, {words(labs_of_kind(RDB_MEMORY), RDB_LU_LABS_MEM_NOTE), memory}});
}

void add_alm_lut_size_rows(const RPT_SUMMARY_ROWS& rows, const CUT_RPT_ATOM_STATS& atoms)
{
    rows.number(words(RDB_LU_COMB_ALUT, RDB_LU_LUTS_LOGIC), atoms.get_lut_count());
    rows.numbers(k_item, get_alut_sizes(atoms));
    // LUTs used as wires are counted apart from the logic LUTs and are not part of the size
    // breakdown above.
    rows.number(words(RDB_LU_COMB_ALUT, RDB_LU_LUTS_WIRELUT), atoms.get_wire_lut_count());
}

void add_alm_memory_mode_rows(const RPT_SUMMARY_ROWS& rows, const CUT_RPT_ATOM_STATS& atoms, DEV_FAMILY_ENUM family)
{
    // A design without LUT RAM gets no rows here, and no blank row either.
    if (atoms.get_lutram_count() == 0)
        return;
    rows.number(RDB_LU_ALUT_MEM_BY_MODE, atoms.get_lutram_count());
    rows.numbers(k_item, get_lutram_depths(atoms, family,
                                           {RDB_LU_MEM_BY_MODE_64, RDB_LU_MEM_BY_MODE_32, RDB_LU_MEM_BY_MODE_16}));
    rows.blank_row();
}

void add_alm_register_rows(const RPT_SUMMARY_ROWS& rows, const PACKING& packing, int registers_available)
{
    rows.number(RDB_LU_FF_LOGIC_REGISTERS, packing.atoms.get_lab_dff_count());
    // A heading among the number rows; the single space is the text of its value cell.
    rows.text(k_item + RDB_LU_FF_BY_TYPE, " ");
    // Half of the registers count as primary and half as secondary. With 400 available, both rows
    // have a capacity of 200.
    rows.usage(k_sub_item + RDB_LU_FF_BY_TYPE_PRIM, packing.ales.get_primary_register_count(), registers_available / 2);
    rows.usage(k_sub_item + RDB_LU_FF_BY_TYPE_SEC, packing.ales.get_secondary_register_count(),
               registers_available / 2);
    rows.text(k_item + RDB_LU_FF_BY_FUNCTION, " ");
    // A second breakdown, by purpose: registers of the design itself and copies made by the
    // router.
    rows.numbers(k_sub_item, {{RDB_LU_FF_BY_FUNCTION_DESIGN, packing.atoms.get_design_lab_ff_count()},
                              {RDB_LU_FF_BY_FUNCTION_ROUTER, packing.atoms.get_router_duplicated_lab_ff_count()}});
    rows.blank_row();
}

// The ALUT form

void print_alut_counts(const PACKING& packing)
{
    rpt_debug_message("Total Packed ALE count %d.", packing.ales.get_ale_count());
    rpt_debug_message("Total ALUT count, not including partial logic %d.", packing.ales.get_half_ale_count());
    // The upper bound is included, so LUTs with the largest number of inputs are printed too.
    for (int inputs = 0; inputs <= CUT_RPT_ATOM_STATS::k_max_lut_inputs; ++inputs)
        rpt_debug_message("Exact %dluts: %d", inputs, packing.atoms.get_nlut_count(inputs));
    rpt_debug_message("Exact DFFs: %d", packing.atoms.get_dff_count());
}

void add_alut_total_rows(const RPT_SUMMARY_ROWS& rows, const RPT_DEVICE_INFO& info, const PACKING& packing)
{
    const CUT_RPT_ATOM_STATS& atoms = packing.atoms;
    // 100 ALEs make 200 ALUTs. The capacities of the rows below are derived from this number.
    const int aluts = packing.ales_available * k_aluts_per_alm;
    rows.usage(info.is_lowbeck() ? RDB_TOTAL_COMB_ALUTS : RDB_LOGIC_CELLS_USED, atoms.get_total_used_alut_count(),
               aluts);
    // The other families show a total of used cells first, so the ALUT count becomes one of its
    // parts. For Lowbeck the total itself carries the ALUT label.
    if (!info.is_lowbeck()) {
        rows.usage(RPT_SUB + RDB_TOTAL_COMB_ALUTS, atoms.get_lut_count(), aluts);
        // Memory can occupy at most half of the ALUTs: 100 of the 200 in the example.
        rows.usage(RPT_SUB + RDB_TOTAL_MEMLAB_ALUTS, atoms.get_lutram_count(), aluts / 2);
    }
    if (info.is_borell())
        rows.usage(RPT_SUB + RDB_TOTAL_LUTREG_ALUTS, atoms.get_lutreg_dff_count(), aluts);
    // These families have two registers for each ALUT, so 200 ALUTs come with 400 registers. The
    // wording of the packing rows follows the same ratio.
    rows.usage(RDB_TOTAL_LAB_REGISTERS, atoms.get_lab_dff_count(), info.is_hv() ? 2 * aluts : aluts);
    rows.empty_row();
}

void add_alut_kind_rows(const RPT_SUMMARY_ROWS& rows, const CUT_RPT_ATOM_STATS& atoms)
{
    rows.text(words(RDB_COMBINATIONAL, RDB_TOTAL_LUT_USAGE));
    // The LUTs are listed twice, here by number of inputs and below by mode. The two lists are not
    // parts of one sum.
    rows.counts(RPT_SUB, get_alut_sizes(atoms));
    rows.empty_row();
    rows.text(words(RDB_COMBINATIONAL, RDB_ALUTS_BY_MODE));
    rows.counts(RPT_SUB, {{RDB_LCELLS_BY_MODE_NORMAL, atoms.get_normal_mode_lut_count()},
                          {RDB_LCELLS_BY_MODE_EXTENDED_LUT, atoms.get_extended_mode_lut_count()},
                          {RDB_LCELLS_BY_MODE_ARITHMETIC, atoms.get_arithmetic_mode_lut_count()},
                          {RDB_LCELLS_BY_MODE_SHARED_ARITHMETIC, atoms.get_shared_arithmetic_mode_lut_count()}});
    rows.empty_row();
}

void add_alut_loss_rows(const RPT_SUMMARY_ROWS& rows, const RPT_DEVICE_INFO& info,
                        const CUT_ALE_UTILIZATION_STATISTICS& stats)
{
    // The Lowbeck report has no rows for memory LABs, and so no loss caused by them.
    if (!info.is_lowbeck())
        rows.count(RPT_SUB_SUB + "Unavailable due to Memory LAB use", stats.memory_labs);
    rows.counts(RPT_SUB_SUB, {{"Unavailable due to unpartnered 7 LUTs", stats.unpartnered_7_luts},
                              {"Unavailable due to unpartnered 6 LUTs", stats.unpartnered_6_luts},
                              {"Unavailable due to unpartnered 5 LUTs", stats.unpartnered_5_luts},
                              {"Unavailable due to LAB-wide signal conflicts", stats.lab_wide_signal_conflicts},
                              {"Unavailable due to LAB input limits", stats.lab_input_limits}});
    // Unlike the causes above, which are listed even at zero, these appear only when they cost
    // something.
    const RPT_COUNT rare_losses[] = {{"Unavailable due to location constrained logic", stats.location_constrained},
                                     {"Unavailable due to Virtual IOs", stats.virtual_ios},
                                     {"Unavailable due to miscellaneous conflicts", stats.miscellaneous_conflicts}};
    for (const RPT_COUNT& loss : rare_losses)
        if (loss.value != 0)
            rows.count(RPT_SUB_SUB + loss.label, loss.value);
}

void add_alut_packing_rows(const RPT_SUMMARY_ROWS& rows, const RPT_DEVICE_INFO& info, const PACKING& packing)
{
    constexpr DIFFICULTY_TEXTS difficulty_texts = {"Low", "Medium", "High", "No-Fit"};
    // The verdict of the clusterer goes in directly. The ALM form first discounts one that came
    // from the pre-checker.
    const CUT_ALE_UTILIZATION_STATISTICS stats =
        cut_rpt_whitespace_tracker.get_logic_utilization_stats(packing.ales, packing.clusterer_found_no_fit(), false);
    const int aluts = packing.ales_available * k_aluts_per_alm;
    // Two registers per ALUT make the unit a triple instead of a pair, and the labels below are
    // built from these words.
    const char* groups = info.is_hv() ? "triples" : "pairs";
    const char* members = info.is_hv() ? "ALUT/register/register" : "ALUT/register";

    // The need is the figure that may exceed the device, so it goes through the clamp. The counts
    // further down are shown as they are.
    rows.usage(RDB_LOGIC_UTILIZATION, packing.clamp(stats.needed, aluts), aluts);
    rows.text("    -- Difficulty Clustering Design", difficulty_texts.of(packing.difficulty));
    rows.count(RPT_SUB + fmt::format("Combinational {} {} used in final Placement", members, groups),
               packing.ales.get_half_ale_count());
    if (!info.is_hv())
        add_fill_rows(rows, RPT_SUB_SUB, packing.ales);
    // The recoverable part is printed with a minus sign, as it reduces the need: 30 recoverable
    // pairs appear as -30. The unavailable part adds to it.
    rows.counts(RPT_SUB,
                {{fmt::format("Estimated {} recoverable by pairing ALUTs and registers as design grows", groups),
                  -stats.recoverable},
                 {fmt::format("Estimated Combinational {} {} unavailable", members, groups), stats.unavailable}});
    add_alut_loss_rows(rows, info, stats);
    rows.empty_row();
}

void add_alut_lab_rows(RPT_COLLECTOR& collector, const RPT_SUMMARY_ROWS& rows, const PACKING& packing)
{
    const bool is_lowbeck = collector.get_device_info().is_lowbeck();
    // The flag asks for split rows for Lowbeck only. The same choice is made for the LAB row below
    // and for the register rows.
    rows.with_split(is_lowbeck).usage(RDB_TOTAL_ALES, packing.ales.get_ale_count(), packing.ales_available);
    rows.empty_row();
    const RPT_COUNT labs = get_lab_usage_label_and_count(collector, &packing.ales);
    rows.with_split(is_lowbeck).usage(labs.label, labs.value, available(DEV_ELEMENT_LAB));
    if (!is_lowbeck) {
        for (const RPT_COUNT& kind : {RPT_COUNT{labs_of_kind(RDB_LOGIC), packing.ales.get_logic_lab_count()},
                                      RPT_COUNT{labs_of_kind(RDB_MEMORY), packing.ales.get_memory_lab_count()}}) {
            // The two kinds are measured against the LABs in use, not those of the device: 15
            // logic LABs of 20 used. With no LABs in use there is nothing to measure against, so a
            // bare count is printed.
            if (labs.value > 0)
                rows.usage(RPT_SUB + kind.label, kind.value, labs.value);
            else
                rows.count(RPT_SUB + kind.label, kind.value);
        }
    }
    rows.empty_row();
}

// A title row followed by the CLEs and the macros of one kind of use.
void add_cle_group(const RPT_SUMMARY_ROWS& rows, const std::string& title, const CUT_RPT_CLE_COUNT::USE& use)
{
    rows.text(title);
    rows.counts(RPT_SUB, {{RDB_CLES, use.cles}, {RDB_CLE_MACROS, use.macros}});
}

// The member pointer selects which of the two amounts of a USE record is read, so one function
// writes the CLE block and the macro block. The label has to match the pointer.
void add_cle_buffer_rows(const RPT_SUMMARY_ROWS& rows, const CUT_RPT_CLE_COUNT& count, const char* label,
                         int CUT_RPT_CLE_COUNT::USE::*amount)
{
    rows.count(RPT_SUB + label, count.buffers.*amount);
    rows.counts(RPT_SUB_SUB, {{"Routing", count.routing_buffers.*amount},
                              {"Clock", count.clock_buffers.*amount},
                              {"Delay", count.delay_buffers.*amount}});
}

} // namespace

// The count has two sources. With ALE counts it is the sum of logic and memory LABs; with null it
// is the size of the collector's LAB vector. That vector is built on demand, which is why the
// collector is not const.
RPT_COUNT get_lab_usage_label_and_count(RPT_COLLECTOR& collector, const CUT_RPT_ALE_COUNT* ale_count)
{
    RPT_COUNT labs = {labs_of_kind(RDB_TOTAL), 0};
    // Daskin keeps the short label; the others get the note on partly filled LABs.
    if (collector.get_base_family() != DEV_FAMILY_DASKIN)
        labs.label += RDB_LU_PARTIAL_OR_COMPLETE;
    if (ale_count)
        labs.value = ale_count->get_logic_lab_count() + ale_count->get_memory_lab_count();
    else if (collector.build_lab_vector() > 0)
        labs.value = static_cast<int>(collector.get_lab_vector().size());
    return labs;
}

// Returns the number of I/O register atoms. The caller keeps it for the pin rows, because this
// form shows no I/O registers of its own.
int add_alm_logic_utilization_section(RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table)
{
    INTERNAL_ASSERT_TEXT(collector.get_device_info().is_hv(), "is_hv");
    // True selects the fractional row style, which must match the table: it was created with a
    // percentage column.
    const RPT_SUMMARY_ROWS rows(table, true);
    const PACKING packing(collector);
    add_alm_need_rows(rows, packing);
    add_packing_difficulty_rows(rows, packing.difficulty);

    const RPT_COUNT labs = get_lab_usage_label_and_count(collector, &packing.ales);
    RPT_USAGE_ENTRY entry;
    // Fills the entry and returns the LAB capacity, which the split rows need as their limit.
    // Passing unclamped lets the count exceed the device under the same condition as the ALM rows.
    const int labs_available =
        RPT_COLLECTOR::set_usage_entry(entry, labs.label, labs.value, DEV_ELEMENT_LAB, packing.unclamped);
    rows.entry(entry);
    add_lab_split_rows(rows, packing, labs_available);
    rows.blank_row();

    add_alm_lut_size_rows(rows, packing.atoms);
    add_alm_memory_mode_rows(rows, packing.atoms, collector.get_base_family());
    const DEV_BASIC_INFO* basic_info = collector.get_device()->get_basic_info();
    // Register capacity is ALEs times registers per ALE. With 100 ALEs of 4 registers it is 400,
    // which the function splits into two halves.
    add_alm_register_rows(rows, packing,
                          packing.ales_available * basic_info->get_int_data(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE));

    // Prints a detailed account for debugging when the setting is on; it takes no part in filling
    // the table.
    if (cfg_is_on("logic_util_print_detailed_packing"))
        cut_rpt_whitespace_tracker.print_detailed_packing_details(collector.get_netlist(), collector.is_placed());
    return packing.atoms.get_io_dff_count();
}

// Shared by three families, whose differences are settled in the row helpers through the device
// information. register_count is the survey's total.
void add_alut_logic_utilization_section(RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table, int register_count)
{
    const RPT_DEVICE_INFO& info = collector.get_device_info();
    INTERNAL_ASSERT_TEXT(info.is_lowbeck() || info.is_borell() || info.is_hv(), "is_lowbeck || is_borell || is_hv");
    const RPT_SUMMARY_ROWS rows(table);
    const PACKING packing(collector);
    const CUT_RPT_ATOM_STATS& atoms = packing.atoms;
    print_alut_counts(packing);
    add_alut_total_rows(rows, info, packing);
    add_alut_kind_rows(rows, atoms);
    add_alut_packing_rows(rows, info, packing);

    // Lowbeck has no I/O register atoms in the count, so they are derived from the total, which is
    // shown with a capacity. The others count them as atoms and show the total alone. The register
    // element that gives the LAB capacity differs as well.
    add_register_rows(collector, rows.with_split(info.is_lowbeck()), atoms,
                      {.total = register_count,
                       .lab_capacity = available(info.is_lowbeck() ? DEV_ELEMENT_LCELL_FF : DEV_ELEMENT_FF),
                       .has_io_register_atoms = !info.is_lowbeck(),
                       .debug_name = "ale_count",
                       .total_has_capacity = info.is_lowbeck()});
    // Has to follow the register rows directly, as it is one more item of their list.
    if (info.is_borell()) {
        rpt_debug_message("LUTreg DFFs: %d", atoms.get_lutreg_dff_count());
        rows.count(RPT_SUB + RDB_TOTAL_LUTREG_REGISTERS, atoms.get_lutreg_dff_count());
    }
    rows.empty_row();

    // Lowbeck is left out whatever the count, in line with its missing memory LAB rows.
    if (!info.is_lowbeck() && atoms.get_lutram_count() > 0) {
        rows.text("Memory LAB cells by mode");
        rows.counts(RPT_SUB, get_lutram_depths(atoms, collector.get_base_family(),
                                               {"64-address deep", "32-address deep", "16-address deep"}));
        rows.empty_row();
    }
    add_alut_lab_rows(collector, rows, packing);
}

void add_le_logic_utilization_section(RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table, int register_count)
{
    const RPT_DEVICE_INFO& info = collector.get_device_info();
    INTERNAL_ASSERT_TEXT(info.is_pendrowii() || info.is_sorrel(), "is_pendrowii || is_sorrel");
    const RPT_SUMMARY_ROWS rows(table);
    const PACKING packing(collector);
    const CUT_RPT_ATOM_STATS& atoms = packing.atoms;

    // A logic cell is counted as a half ALE, while the capacity is the ALE count as it stands,
    // without the doubling of the ALUT form.
    rows.usage(RDB_TOTAL_LCELLS, packing.ales.get_half_ale_count(), packing.ales_available);
    add_fill_rows(rows, RPT_SUB, packing.ales);
    rows.empty_row();
    rows.text(RDB_TOTAL_LCELL_LUT_USAGE);
    // The sizes stop at four inputs here, and two or fewer share a row. Cells that hold just a
    // register have no LUT, so they get a row of their own to complete the list.
    rows.counts(RPT_SUB, {{RDB_TOTAL_4LUTS, atoms.get_nlut_count(4)},
                          {RDB_TOTAL_3LUTS, atoms.get_nlut_count(3)},
                          {RDB_TOTAL_LTE_2LUTS, atoms.get_nlut_count_up_to(2)},
                          {RDB_LOGIC_CELLS_ONLY_REGISTER, packing.ales.get_reg_only_half_ale_count()}});
    rows.empty_row();
    rows.text(RDB_LCELLS_BY_MODE);
    rows.counts(RPT_SUB, {{RDB_LCELLS_BY_MODE_NORMAL, atoms.get_normal_mode_lut_count()},
                          {RDB_LCELLS_BY_MODE_ARITHMETIC, atoms.get_arithmetic_mode_lut_count()}});
    rows.empty_row();
    // Pendrowii takes its LAB capacity from the register elements and derives the I/O registers
    // from the total. Sorrel uses the ALE capacity and counts the I/O registers as atoms.
    add_register_rows(collector, rows, atoms,
                      {.total = register_count,
                       .lab_capacity = info.is_pendrowii() ? available(DEV_ELEMENT_LCELL_FF) : packing.ales_available,
                       .has_io_register_atoms = info.is_sorrel(),
                       .debug_name = "le_count"});
    rows.empty_row();
}

void add_daskin_lcell_section(const RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table, int register_count)
{
    const RPT_SUMMARY_ROWS rows(table);
    // The cell counts need a placement. Without one the section ends here, and the register row is
    // left out as well.
    if (!collector.is_placed()) {
        rows.text(RDB_TOTAL_LCELLS, RDB_NOT_AVAIL);
        rows.empty_row();
        return;
    }
    INTERNAL_ASSERT_TEXT(collector.get_base_family() == DEV_FAMILY_DASKIN, "m_base_device_family == DEV_FAMILY_DASKIN");
    const CUT_RPT_DKN_COUNT count = CUT_RPT_UTILITY::calculate_dkn_count(collector.get_netlist());

    // 50 LABs give a capacity of 500 cells.
    rows.usage(RDB_TOTAL_LCELLS, count.lcells, available(DEV_ELEMENT_LAB) * k_daskin_lcells_per_lab);
    add_fill_rows(rows, RPT_SUB, count.no_register, count.register_only, count.lut_and_register);
    rows.empty_row();
    rows.text(RDB_TOTAL_LCELL_LUT_USAGE);
    // The index is the number of LUT inputs, so the rows run from four inputs down to none.
    rows.counts(RPT_SUB, {{RDB_TOTAL_4LUTS, count.by_lut_inputs[4]},
                          {RDB_TOTAL_3LUTS, count.by_lut_inputs[3]},
                          {RDB_TOTAL_2LUTS, count.by_lut_inputs[2]},
                          {RDB_TOTAL_1LUTS, count.by_lut_inputs[1]},
                          {RDB_TOTAL_0LUTS, count.by_lut_inputs[0]}});
    rows.empty_row();
    rows.text(RDB_LCELLS_BY_MODE);
    rows.counts(RPT_SUB, {{RDB_LCELLS_BY_MODE_NORMAL, count.normal_mode},
                          {RDB_LCELLS_BY_MODE_ARITHMETIC, count.arithmetic_mode},
                          {RDB_LCELLS_BY_MODE_QFBK, count.qfbk_mode},
                          {RDB_LCELLS_BY_MODE_REGCASC, count.register_cascade_mode},
                          {RDB_LCELLS_BY_MODE_SYNC, count.sync_mode},
                          {RDB_LCELLS_BY_MODE_ASYNC, count.async_mode}});
    rows.empty_row();
    // The capacity adds the estimated I/O registers to the logic elements: 300 and 5000 make 5300.
    // There is no split into LAB and I/O rows in this form.
    rows.usage(RDB_TOTAL_REGISTERS, register_count,
               rpt_estimate_io_registers_available(collector.get_device(), collector.get_internal_family()) +
                   available(DEV_ELEMENT_LE));
}

void add_castline_cle_section(const RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table)
{
    INTERNAL_ASSERT_TEXT(collector.get_device_info().is_family_castline(), "m_device_info->is_family_castline()");
    const RPT_SUMMARY_ROWS rows(table);
    const CUT_RPT_CLE_COUNT count = CUT_RPT_UTILITY::calculate_cle_count(collector.get_netlist());

    // Reserved CLEs count as used: 300 occupied and 20 reserved show as 320. They are listed again
    // in the last row, so the groups in between don't add up to the total without them.
    rows.usage(RDB_TOTAL_CLES, count.total.cles + count.reserved_cles, available(DEV_ELEMENT_CLE));
    rows.count(RDB_TOTAL_CLE_MACROS, count.total.macros);
    add_cle_group(rows, words(RDB_COMB_CLES, ""), count.combinational);
    add_cle_group(rows, RDB_FF_CLES, count.registers);
    add_cle_group(rows, RDB_DSP_CLES, count.dsp);
    // The group is written only if the device describes LUT RAM, even when the count would be
    // zero.
    if (collector.find_element(DEV_ELEMENT_LUTRAM))
        add_cle_group(rows, RDB_HRAM_CLES, count.ram);
    rows.text(RDB_BUFFER_CLES);
    // Buffers are listed twice under one title, first in CLEs and then in macros, with the same
    // split into routing, clock and delay.
    add_cle_buffer_rows(rows, count, RDB_CLES, &CUT_RPT_CLE_COUNT::USE::cles);
    add_cle_buffer_rows(rows, count, RDB_CLE_MACROS, &CUT_RPT_CLE_COUNT::USE::macros);
    rows.count(RDB_RESERVED_CLES, count.reserved_cles);
    rows.empty_row();
}
