// The keep set of the empty-partition flow: the atoms that stay visible, each with the reasons why. The filter gives
// the first ones; the device's legality rules then add whatever shares a carry chain, a memory or DSP block, a LUT,
// a LAB's control signals, an I/O cell or a memory-mapped interface with a kept atom, until nothing more is added.
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_empty_util_impl.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_location.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"
#include "platform/project/hdb_section.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <set>

namespace {

/// The ports of a LAB's control signals, in the order in which a signature lists them.
constexpr DB_INPUT_PORT_TYPE k_lab_control_ports[] = {DB_CLOCK, DB_CLOCK_ENABLE, DB_SLOAD, DB_CLEAR, DB_SCLEAR};
/// The ports whose drivers must stay visible with their atom: clocks, enables and synchronous controls.
constexpr DB_INPUT_PORT_TYPE k_clock_ports[] = {DB_CLOCK,        DB_PLL_ENABLE, DB_SCLEAR, DB_SLOAD,
                                                DB_CLOCK_ENABLE, DB_CLOCK0,     DB_CLOCK1, DB_ENABLE0,
                                                DB_ENABLE1,      DB_ENABLE2,    DB_ENABLE3};
/// ... and, in the families whose LABs need their block configurations, the input clock.
constexpr DB_INPUT_PORT_TYPE k_bcm_clock_port = DB_IN_CLOCK;

/// The two inputs of a memory-mapped interface whose drivers walk back into the core.
constexpr DB_INPUT_PORT_TYPE k_trmm_ports[] = {DB_AVMM_WRITE_DATA, DB_AVMM_ADDRESS};
/// How far the walk goes: logic levels, and register stages.
constexpr int k_trmm_max_logic_depth = 20;
// With a limit of 1 the walk passes through one register. A second register behind it is still
// kept, but its own drivers are not visited.
constexpr int k_trmm_max_register_depth = 1;

/// A chain's sum output, whose absence ends a chain that starts from ground.
constexpr auto k_chain_sum_out = static_cast<DB_OUTPUT_PORT_TYPE>(8);

/// Two LUTs of one ALE with this many inputs between them share its LUT.
constexpr int k_shared_lut_inputs = 10;
/// The LUT inputs that two fractured LUTs of one ALE share.
constexpr DB_INPUT_PORT_TYPE k_shared_lut_ports[] = {DB_DATA_E, DB_DATA_F};
/// The atom parameter that keeps a LUT from sharing.
constexpr CGA_BOOL_DATA_ENUM k_unshareable_lut = CGA_BOOL_ROUTING_DEPENDENT_90;

/// The modes in which a register may be hidden; any other modal register must stay.
bool is_hideable_register_mode(DEV_PHYS_IMPL_ENUM mode)
{
    // The test is by exclusion, so a mode that is missing here makes expand_unsupported keep the
    // registers that use it.
    return mode == DEV_PHYS_IMPL_LAB_FF || mode == DEV_PHYS_IMPL_UNPACKED_FF;
}

// None of these modes is hideable, so a modal register in one of them is also caught by
// expand_unsupported. The separate test lets expand_ios keep such registers under its own reason.
bool is_io_register_mode(DEV_PHYS_IMPL_ENUM mode)
{
    return mode == DEV_PHYS_IMPL_IO_IN_FF || mode == DEV_PHYS_IMPL_IO_OUT_FF || mode == DEV_PHYS_IMPL_IO_OE_FF ||
           mode == DEV_PHYS_IMPL_IO_OCT_FF;
}

bool is_logic_cell(const CDB_ATOM_NODE* node)
{
    return node->is_lcell() || node->is_lcell_comb();
}

// Accepts both register kinds. is_hideable_node_type looks at the mode for the is_ff() kind and
// takes the other one as hideable without asking.
bool is_register(const CDB_ATOM_NODE* node)
{
    return node->is_lcell_ff() || node->is_ff();
}

// The terminal must have a source, because get_source() is dereferenced unchecked. Callers test
// get_source() first and skip unconnected inputs.
CDB_ATOM_NODE* source_node_of(const CDB_ATOM_ITERM* iterm)
{
    CDB_ATOM_NODE* src_node = iterm->get_source()->get_my_node();
    INTERNAL_ASSERT(src_node);
    return src_node;
}

/// A synthesis-preserve assignment that reaches the atom: on its name, else on the first output's name that has one.
const HDB_OPTION* find_syn_preserve(const CDB_ATOM_NODE* node)
{
    // Yields null for a missing name, for a name without the option and for an option that is
    // switched off. An assignment that is off on the atom's own name therefore does not end the
    // search: one that is on at an output still counts.
    auto preserved = [](const HDB_INSTANCE_NAME* name) -> const HDB_OPTION* {
        const HDB_BOOL_OPTION* option =
            name ? HDB_BOOL_OPTION::get_bool_option(name, ACF_PRESERVE_REGISTER, false) : nullptr;
        return option && option->get_value() ? option : nullptr;
    };
    if (const HDB_OPTION* option = preserved(node->get_instance_name()))
        return option;
    for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
        if (const HDB_OPTION* option = preserved(oterm->get_instance_name()))
            return option;
    }
    return nullptr;
}

} // namespace

/// A legality rule of the loop and the switch that turns it off.
struct ZTK_EMPTY_UTIL_BP_IMPL::EXPANSION_ROW {
    // expand_keep_set reads the switch with a default of on, so a rule runs unless the settings
    // turn it off.
    const char* switch_name;
    EXPANSION expansion;
};

/// The packing rule of memories and DSP blocks: what the block's atoms are, and why their neighbours stay.
struct ZTK_EMPTY_UTIL_BP_IMPL::BLOCK_RULE {
    const char* profile_name;
    /// Whose neighbours stay with it.
    bool (*is_member)(const CDB_ATOM_NODE*);
    /// Which of them pack into one block.
    bool (*is_packed)(const CDB_ATOM_NODE*);
    // The three reasons are kept apart so that dump_keep_set can tell an atom that drives a block
    // from one that the block drives and from one that is packed with it.
    ZTK_KEEP_SET_REASON fanin;
    ZTK_KEEP_SET_REASON fanout;
    ZTK_KEEP_SET_REASON packed;
    /// The block that a placement stands for: the location itself, or its top-level block.
    DEV_GLOBAL_ID (*block_of)(const DEV_DIE_INFO&, DEV_GLOBAL_ID);
};

// The set itself.

bool ZTK_EMPTY_UTIL_BP_IMPL::add_to_keep_set(const CDB_ATOM_NODE* node, ZTK_KEEP_SET_REASON reason)
{
    // The reasons of an atom form a 64-bit mask, one bit per enum value, so reason values must
    // stay below 64. Reason 3 on an atom with mask 1 gives 1 | 8 = 9 and returns true; the same
    // call again returns false. True can thus mean a new reason on an atom that was already kept,
    // which is why expand_keep_set compares sizes rather than results.
    INTERNAL_ASSERT(node);
    // The set is created on first use. Until then the null pointer makes is_in_keep_set answer
    // false for the atoms it is asked about.
    if (!m_keep_set) {
        m_keep_set = std::make_unique<KEEP_SET>();
        INTERNAL_ASSERT(m_keep_set);
    }
    const std::uint64_t bit = std::uint64_t{1} << reason;
    // try_emplace stores the bit when the atom is new and leaves an existing mask untouched, so
    // one lookup serves both cases and earlier reasons survive.
    auto [entry, inserted] = m_keep_set->try_emplace(node->get_id(), bit);
    if (inserted)
        return true;
    if (entry->second & bit)
        return false;
    entry->second |= bit;
    return true;
}

// A missing set gives false, although build_keep_set drops the set when nothing is to be hidden.
// After build_keep_set has returned false, this answer must not be read as "hidden".
bool ZTK_EMPTY_UTIL_BP_IMPL::is_in_keep_set(const CDB_ATOM_NODE* node) const
{
    INTERNAL_ASSERT(node);
    return m_keep_set && m_keep_set->contains(node->get_id());
}

// Unconnected inputs are skipped. The result is true if at least one driver was new or gained the
// reason; the |= does not short-circuit, so the remaining drivers are still added after the first
// change.
bool ZTK_EMPTY_UTIL_BP_IMPL::add_drivers(const CDB_ATOM_NODE* node, ZTK_KEEP_SET_REASON reason)
{
    bool changed = false;
    for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
        if (iterm->get_source())
            changed |= add_to_keep_set(source_node_of(iterm), reason);
    }
    return changed;
}

// Reaches one level of fan-out across the outputs of the atom. An atom that reads several outputs
// is met several times, which is harmless because the same bit is set again. missing_atom is the
// text of the assertion for a fan-out without an atom.
bool ZTK_EMPTY_UTIL_BP_IMPL::add_fanouts(const CDB_ATOM_NODE* node, ZTK_KEEP_SET_REASON reason,
                                         const char* missing_atom)
{
    bool changed = false;
    for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
        for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
            const CDB_ATOM_NODE* dest_node = fanout->get_my_node();
            INTERNAL_ASSERT_TEXT(dest_node, missing_atom);
            changed |= add_to_keep_set(dest_node, reason);
        }
    }
    return changed;
}

// Returns true if the filter rejected at least one atom, so that there is something to expand and
// hide. Both counts are reset first and add up to the size of the netlist: with 100 atoms of which
// 30 are accepted, kept is 30 and excluded is 70.
bool ZTK_EMPTY_UTIL_BP_IMPL::build_keep_set(ZTK_EMPTY_FILTER* filter, int* excluded, int* kept)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL_BP_IMPL::build_keep_set");
    INTERNAL_ASSERT(m_netlist);
    INTERNAL_ASSERT(filter);
    *excluded = 0;
    *kept = 0;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (filter->accept(node)) {
            add_to_keep_set(node, ZTK_KEEP_SET_INITIAL);
            ++*kept;
        } else {
            ++*excluded;
        }
    }
    ztk_debug_print("EMPTY_UTIL[INIT] ex: %d, %d", *excluded, *kept);
    if (*excluded > 0)
        return true;
    // The filter accepted the whole netlist, so the set is dropped. dump_keep_set reads the
    // missing set as "keep all nodes".
    m_keep_set.reset();
    INTERNAL_ASSERT_TEXT(!m_hidden_ids, "m_hidden_ids == NULL");
    return false;
}

bool ZTK_EMPTY_UTIL_BP_IMPL::expand_keep_set()
{
    // Growth of the first four does not count towards convergence: they only follow what the others add.
    static constexpr EXPANSION_ROW k_followers[] = {
        {"zic_empty_expand_unsupported", &ZTK_EMPTY_UTIL_BP_IMPL::expand_unsupported},
        {"zic_empty_expand_syn_preserve", &ZTK_EMPTY_UTIL_BP_IMPL::expand_syn_preserve_ffs},
        {"zic_empty_expand_clocks", &ZTK_EMPTY_UTIL_BP_IMPL::expand_clock_drivers},
        {"zic_empty_expand_pins", &ZTK_EMPTY_UTIL_BP_IMPL::expand_io_pins},
    };
    // Unlike the followers, these decide whether another round is needed. A round in which they
    // add no atom ends the loop, so a new rule whose additions can trigger other rules belongs in
    // this table.
    static constexpr EXPANSION_ROW k_rules[] = {
        {"zic_empty_expand_rams", &ZTK_EMPTY_UTIL_BP_IMPL::expand_rams},
        {"zic_empty_expand_macs", &ZTK_EMPTY_UTIL_BP_IMPL::expand_macs},
        {"zic_empty_expand_trmm", &ZTK_EMPTY_UTIL_BP_IMPL::expand_trmm},
        {"zic_empty_expand_chain", &ZTK_EMPTY_UTIL_BP_IMPL::expand_chains},
        {"zic_empty_expand_extended_lut", &ZTK_EMPTY_UTIL_BP_IMPL::expand_extended_luts},
        {"zic_empty_expand_shared_lut", &ZTK_EMPTY_UTIL_BP_IMPL::expand_shared_luts},
        {"zic_empty_expand_lab_control_signal", &ZTK_EMPTY_UTIL_BP_IMPL::expand_lab_control_signals},
    };
    // The switches are read once before the loop, so the same choice of rules holds for each
    // round.
    std::vector<EXPANSION> followers;
    for (const EXPANSION_ROW& row : k_followers) {
        if (cfg_is_on(row.switch_name, true))
            followers.push_back(row.expansion);
    }
    std::vector<EXPANSION> rules;
    for (const EXPANSION_ROW& row : k_rules) {
        if (cfg_is_on(row.switch_name, true))
            rules.push_back(row.expansion);
    }

    // The placement of the logic does not change while the set grows, so it is indexed once.
    const ZTK_EMPTY_BLOCK_INDEX block_index = build_block_index(get_geometry(false));
    // The member points at a local object and is valid up to the reset below. expand_shared_luts
    // and expand_lab_control_signals dereference it without a check, so they can run only while it
    // is set.
    m_block_index = &block_index;

    // These three run once, ahead of the loop, so that the legality rules also see the atoms they
    // add. The size printed after each one is the running total, not its own share.
    expand_keep_set_for_timing_paths();
    ztk_debug_print("%s: %d", "ZTK_KEEP_SET_ACC_TIMING", keep_set_size());
    expand_keep_set_for_unconstrained_routes();
    ztk_debug_print("%s: %d", "ZTK_KEEP_SET_ACC_UNCONSTRAINED_ROUTING", keep_set_size());
    expand_partial_labs();
    ztk_debug_print("%s: %d", "ZTK_KEEP_SET_ACC_PARTIAL_LABS", keep_set_size());

    // The loop ends because a round either adds at least one atom or is the last one, and the set
    // cannot outgrow the netlist. If the rules take the set from 500 to 520 atoms, a second round
    // runs; if that one starts at 525 after the followers and stays at 525, the loop stops after
    // two attempts.
    for (int attempts = 1;; ++attempts) {
        for (const EXPANSION expansion : followers)
            (this->*expansion)();
        // Measured after the followers, so their additions do not count as growth in this round.
        // Size counts atoms, so a round that merely gives kept atoms further reasons also ends the
        // loop.
        const int initial_size = keep_set_size();
        for (const EXPANSION expansion : rules)
            (this->*expansion)();
        const int final_size = keep_set_size();
        if (final_size == initial_size) {
            ztk_debug_print("EMPTY_UTIL: converged after %d attempts", attempts);
            break;
        }
        // The rules only add atoms, so a smaller set would mean that one of them removed some.
        INTERNAL_ASSERT(final_size > initial_size);
    }
    // block_index dies when the function returns; without this reset the member would dangle.
    m_block_index = nullptr;
    return true;
}

void ZTK_EMPTY_UTIL_BP_IMPL::dump_keep_set() const
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL_BP_IMPL::dump_keep_set");
    if (!m_keep_set) {
        ztk_debug_print("ZTK_EMPTY: Keep all nodes!");
        return;
    }
    if (!cfg_is_on("ztk_empty_debug_keep_set", true))
        return;
    const bool verbose = cfg_is_on("ztk_empty_debug_keep_set_verbose");
    INTERNAL_ASSERT(m_netlist);
    // An atom is counted once for each of its reasons, so the counts can add up to more than the
    // number of kept atoms.
    std::array<int, ZTK_KEEP_SET_NUM_REASONS> counts{};
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        const auto kept = m_keep_set->find(node->get_id());
        if (kept == m_keep_set->end())
            continue;
        if (verbose)
            ztk_debug_print("KEEP ATOM %d (%s)", node->get_id(), node->get_string_hpath().c_str());
        // Bit number and index into k_ztk_keep_set_reason_names are the same enum value, so the
        // name table must follow the order of the enum.
        for (int reason = 0; reason < ZTK_KEEP_SET_NUM_REASONS; ++reason) {
            if (!((kept->second >> reason) & 1))
                continue;
            ++counts[reason];
            if (verbose)
                ztk_debug_print("\t%s", k_ztk_keep_set_reason_names[reason]);
        }
    }
    for (int reason = 0; reason < ZTK_KEEP_SET_NUM_REASONS; ++reason)
        ztk_debug_print("%s: %d", k_ztk_keep_set_reason_names[reason], counts[reason]);
}

// Turns the finished keep set into its complement: what is not kept is hidden. It must run after
// the expansion, since atoms added to the keep set later would stay in m_hidden_ids. The two
// counts from build_keep_set serve the debug line alone, where they show how far the expansion
// moved the split.
bool ZTK_EMPTY_UTIL_BP_IMPL::build_hidden_ids(int excluded, int kept, NODE_VECTOR* hidden)
{
    INTERNAL_ASSERT_TEXT(!m_hidden_ids, "m_hidden_ids == NULL");
    m_hidden_ids = std::make_unique<std::unordered_set<int>>();
    INTERNAL_ASSERT(m_hidden_ids);
    int num_kept = 0;
    for (CDB_ATOM_NODE* node : *m_netlist) {
        if (is_in_keep_set(node)) {
            ++num_kept;
            continue;
        }
        m_hidden_ids->insert(node->get_id());
        // The list is optional. It receives the same atoms as m_hidden_ids, in netlist order, and
        // is appended to without being cleared first.
        if (hidden)
            hidden->push_back(node);
    }
    ztk_debug_print("EMPTY_UTIL[FINAL] base: %d, %d; ex: %d, %d", excluded, kept,
                    static_cast<int>(m_hidden_ids->size()), num_kept);
    // With nothing hidden the pointer goes back to null, so a non-null m_hidden_ids from here
    // holds at least one atom.
    if (m_hidden_ids->empty())
        m_hidden_ids.reset();
    return true;
}

// The device's geometry, and where the logic stands.

ZTK_EMPTY_UTIL_BP_IMPL::GEOMETRY ZTK_EMPTY_UTIL_BP_IMPL::get_geometry(bool need_ale_size)
{
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(dev_device);
    const DEV_DIE_INFO* die_info = dev_device->get_die_info();
    INTERNAL_ASSERT(die_info);
    const DEV_BASIC_INFO* basic_info = dev_device->get_basic_info();
    INTERNAL_ASSERT(basic_info);
    // 0 stands for a device that reports no ALE size. build_block_index then fills in the LABs and
    // leaves the ALEs empty.
    const int ale_size = basic_info->get_int_data_or(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE, 0);
    // Callers that work on ALEs ask for this check. The others accept the 0 and must not divide by
    // it.
    if (need_ale_size)
        INTERNAL_ASSERT(ale_size == 2 || ale_size == 4 || ale_size == 6);
    return {die_info, basic_info, ale_size};
}

// The third coordinate is fixed at 0, so atoms at different sub-locations of one LAB get the same
// key.
ZTK_NODE_LOC ZTK_EMPTY_UTIL_BP_IMPL::lab_of(const DEV_LOCATION& location)
{
    return {location[DEV_LOCATION_X], location[DEV_LOCATION_Y], 0};
}

// The sub-location is the device's third coordinate, which its basic information names.
ZTK_NODE_LOC ZTK_EMPTY_UTIL_BP_IMPL::ale_of(const GEOMETRY& geometry, const DEV_LOCATION& location)
{
    // Integer division groups neighbouring sub-locations. With an ALE size of 4, sub-locations 4
    // to 7 all give ALE 1. The size must not be 0, which build_block_index tests before it calls
    // this.
    const int sub_location = location[geometry.basic_info->get_third_coordinate_enum()];
    return {location[DEV_LOCATION_X], location[DEV_LOCATION_Y], sub_location / geometry.ale_size};
}

ZTK_EMPTY_BLOCK_INDEX ZTK_EMPTY_UTIL_BP_IMPL::build_block_index(const GEOMETRY& geometry) const
{
    ZTK_EMPTY_BLOCK_INDEX index;
    for (CDB_ATOM_NODE* node : *m_netlist) {
        // Unplaced atoms have no location to index. expand_lab_control_signals uses the same test
        // to pick its atoms and relies on finding their LABs here, so the two conditions must
        // change together.
        if (!node->is_placed() || !(is_logic_cell(node) || is_register(node)))
            continue;
        const DEV_LOCATION location = geometry.die_info->get_location(node->get_location_index());
        // Atoms are appended in netlist order. The LUT and LAB rules take the first match in these
        // lists, so the order decides which atom stands for the others.
        index.labs[lab_of(location)].push_back(node);
        if (geometry.ale_size > 0)
            index.ales[ale_of(geometry, location)].push_back(node);
    }
    return index;
}

// The legality rules.

bool ZTK_EMPTY_UTIL_BP_IMPL::is_hideable_node_type(const CDB_ATOM_NODE* node)
{
    INTERNAL_ASSERT(node);
    if (is_logic_cell(node))
        return true;
    // A register is refused only if it is of the is_ff() kind, is modal and has a mode outside the
    // hideable ones. The mode is read last, after is_modal() has confirmed that there is one to
    // judge.
    if (is_register(node))
        return !(node->is_ff() && node->is_modal() && !is_hideable_register_mode(node->get_mode()));
    return node->is_ram() || node->is_mac_mult() || node->is_mac_out() || node->is_pin() || node->is_io_pad() ||
           node->is_io_ibuf() || node->is_io_obuf();
}

bool ZTK_EMPTY_UTIL_BP_IMPL::expand_unsupported()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::expand_unsupported");
    bool changed = false;
    int count = 0;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (is_hideable_node_type(node))
            continue;
        // Counts the atoms found, including those that were already kept, so the printed number is
        // not the growth of the set.
        ++count;
        changed |= add_to_keep_set(node, ZTK_KEEP_SET_LEGALITY_UNSUPPORTED_NODE_TYPE);
    }
    ztk_debug_print("Keeping %d UNSUPPORTED nodes", count);
    return changed;
}

bool ZTK_EMPTY_UTIL_BP_IMPL::expand_syn_preserve_ffs()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::expand_syn_preserve_ffs");
    bool changed = false;
    int count = 0;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        const HDB_OPTION* option = find_syn_preserve(node);
        // An assignment that produced more than one option is passed over; only one that produced
        // a single option keeps its atom.
        if (!option || option->get_assignment()->get_generated_options().size() != 1)
            continue;
        ++count;
        // Shares its reason with expand_unsupported, so dump_keep_set reports both groups under
        // one count.
        changed |= add_to_keep_set(node, ZTK_KEEP_SET_LEGALITY_UNSUPPORTED_NODE_TYPE);
    }
    ztk_debug_print("Keeping %d SYN_PRESERVE nodes", count);
    return changed;
}

// Looks only at atoms that are kept when the pass reaches them. It therefore runs again in each
// round, to fetch the clock and enable drivers of whatever the other rules have added.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_clock_drivers()
{
    std::unordered_set<int> ports(std::begin(k_clock_ports), std::end(k_clock_ports));
    if (has_family_trait_150())
        ports.insert(k_bcm_clock_port);
    return expand_iterm_by_type(&ports);
}

bool ZTK_EMPTY_UTIL_BP_IMPL::expand_iterm_by_type(const std::unordered_set<int>* ports_to_expand)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::expand_iterm_by_type");
    INTERNAL_ASSERT(ports_to_expand);
    INTERNAL_ASSERT(m_netlist);
    bool changed = false;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!is_in_keep_set(node))
            continue;
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (!iterm->get_source())
                continue;
            const CDB_ATOM_NODE* src_node = source_node_of(iterm);
            // Drivers that are already kept are left alone, so the clock-driver reason marks the
            // atoms that came in through this rule, not every kept driver of a clock port.
            if (!is_in_keep_set(src_node) && ports_to_expand->contains(iterm->get_any_usage_as()))
                changed |= add_to_keep_set(src_node, ZTK_KEEP_SET_LEGALITY_CLK_DRIVER);
        }
    }
    return changed;
}

bool ZTK_EMPTY_UTIL_BP_IMPL::expand_io_pins()
{
    // With the switch at its default, expand_ios goes through the I/O atoms of the whole netlist
    // and not just those that are already kept.
    return expand_ios(cfg_is_on("zic_empty_keep_pins", true));
}

bool ZTK_EMPTY_UTIL_BP_IMPL::expand_ios(bool keep_pins)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::expand_ios");
    bool changed = false;
    // Accepts null, so pad and cell lookups need no test of their own. Membership must be checked
    // before the add, since afterwards it would hold in any case. Here changed means a new atom; a
    // further reason on a kept one does not count.
    auto keep = [&](const CDB_ATOM_NODE* node) {
        if (node && !is_in_keep_set(node))
            changed = true;
        if (node)
            add_to_keep_set(node, ZTK_KEEP_SET_LEGALITY_PINS);
    };
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        // Without keep_pins, an I/O cell stays only if one of its atoms is kept. With it, an atom
        // outside the set passes this line too and can bring in its pad and the rest of its cell.
        if (!keep_pins && !is_in_keep_set(node))
            continue;
        const CDB_ATOM_NODE* pad = nullptr;
        if (node->is_io_pad())
            pad = node;
        else if (node->is_io_ibuf() || node->is_io_obuf())
            pad = CUT_ATOM_IO::get_pad_from_buffer(node);
        else if (node->is_ddio_in() || node->is_ddio_out() || node->is_ddio_oe())
            pad = CUT_ATOM_IO::get_pad_from_ddio(node);
        // Buffers and DDIO atoms are first traced to their pad, and the cell is then collected
        // from the pad. Whichever of these atoms is met, the same whole cell is kept, so no part
        // of it is left visible alone.
        if (pad) {
            INTERNAL_ASSERT(pad->is_io_pad());
            keep(pad);
            for (const CDB_ATOM_NODE* cell_atom : CUT_ATOM_IO::get_io_cell_atoms(pad))
                keep(cell_atom);
        }
        if (node->is_pseudo_diff_out()) {
            for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
                if (iterm->get_source())
                    keep(source_node_of(iterm));
            }
        }
        if (keep_pins && node->is_ff() && is_io_register_mode(node->get_mode()))
            keep(node);
    }
    return changed;
}

// LUT RAMs count as members but not as packed: a kept one keeps its drivers and fan-outs, but does
// not pull in atoms by location. For RAM atoms the placement itself is the block, so two of them
// belong together when their location indices are equal.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_rams()
{
    static const BLOCK_RULE k_ram_rule = {
        "ZTK_EMPTY_UTIL::expand_rams",
        [](const CDB_ATOM_NODE* node) { return node->is_ram() || node->is_lutram(); },
        [](const CDB_ATOM_NODE* node) { return node->is_ram(); },
        ZTK_KEEP_SET_LEGALITY_RAM_FANIN,
        ZTK_KEEP_SET_LEGALITY_RAM_FANOUT,
        ZTK_KEEP_SET_LEGALITY_RAM_PACKED,
        [](const DEV_DIE_INFO&, DEV_GLOBAL_ID gid) { return gid; },
    };
    return expand_packed_blocks(k_ram_rule);
}

bool ZTK_EMPTY_UTIL_BP_IMPL::expand_macs()
{
    static const BLOCK_RULE k_mac_rule = {
        "ZTK_EMPTY_UTIL::expand_macs",
        [](const CDB_ATOM_NODE* node) { return node->is_mac_mult() || node->is_mac_out(); },
        [](const CDB_ATOM_NODE* node) { return node->is_mac_mult() || node->is_mac_out(); },
        ZTK_KEEP_SET_LEGALITY_MAC_FANIN,
        ZTK_KEEP_SET_LEGALITY_MAC_FANOUT,
        ZTK_KEEP_SET_LEGALITY_MAC_PACKED,
        [](const DEV_DIE_INFO& die_info, DEV_GLOBAL_ID gid) -> DEV_GLOBAL_ID {
            // DSP atoms of one block can have different locations, so the placement is mapped to
            // its top-level parent before it is compared. A null at any step of the lookup ends in
            // the one assertion below, because without the hierarchy the blocks cannot be told
            // apart.
            const DDKN_DIE_INFO* die = die_info.get_ddkn_die_info();
            const DDKN_PLACE_INFO* place_info = die ? die->get_place_info() : nullptr;
            const DDKN_PLACE_BLOCK_HIERARCHY_INFO* hierarchy_info =
                place_info ? place_info->get_hierarchy_info() : nullptr;
            INTERNAL_ASSERT(hierarchy_info);
            return hierarchy_info->get_top_level_parent(gid);
        },
    };
    return expand_packed_blocks(k_mac_rule);
}

// A kept block keeps its drivers and its fan-outs, and every other atom that shares its block: a memory its
// location, a DSP atom its top-level block.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_packed_blocks(const BLOCK_RULE& rule)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, rule.profile_name);
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(dev_device);
    const DEV_DIE_INFO* die_info = dev_device->get_die_info();
    INTERNAL_ASSERT(die_info);
    bool changed = false;
    std::unordered_set<DEV_GLOBAL_ID> kept_blocks;
    // The first pass collects the blocks that hold a kept atom, the second adds their other atoms.
    // One pass would not do, since an atom to be added may come before the kept one in the
    // netlist.
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!rule.is_member(node) || !is_in_keep_set(node))
            continue;
        changed |= add_drivers(node, rule.fanin);
        changed |= add_fanouts(node, rule.fanout, "dest_node");
        if (rule.is_packed(node) && node->is_placed())
            kept_blocks.insert(rule.block_of(*die_info, node->get_location_index()));
    }
    if (kept_blocks.empty())
        return changed;
    // Atoms added here have not had their own drivers and fan-outs kept yet. They are new, so the
    // set has grown and expand_keep_set runs another round, which handles them in the first pass.
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (rule.is_packed(node) && !is_in_keep_set(node) && node->is_placed() &&
            kept_blocks.contains(rule.block_of(*die_info, node->get_location_index())))
            changed |= add_to_keep_set(node, rule.packed);
    }
    return changed;
}

// Starts from the kept interfaces and keeps the direct driver of each selected input, whatever its
// type. The walk goes on only behind logic cells and registers; with another kind of driver it
// ends there.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_trmm()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::expand_trmm");
    bool changed = false;
    // The walk reaches an atom at a pair of depths once; without this, a mesh of logic is walked exponentially often.
    std::unordered_set<std::uint64_t> walked;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!node->is_hssi_trmm_interface() || !is_in_keep_set(node))
            continue;
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (!iterm->get_source() ||
                std::ranges::find(k_trmm_ports, iterm->get_any_usage_as()) == std::end(k_trmm_ports))
                continue;
            const CDB_ATOM_NODE* src_node = source_node_of(iterm);
            changed |= add_to_keep_set(src_node, ZTK_KEEP_SET_FANIN_TO_TRMM);
            // The driver itself uses up the first level. A logic cell starts at depths (1, 0) and
            // a register at (0, 1), which is already the register limit.
            if (is_logic_cell(src_node))
                changed |= expand_trmm_fanin(src_node, 1, 0, &walked);
            else if (is_register(src_node))
                changed |= expand_trmm_fanin(src_node, 0, 1, &walked);
        }
    }
    return changed;
}

// Logic cells and registers are kept and walked through, memories are kept but end the walk, and
// sources of other types are neither kept nor followed. Passing a register does not reset the
// logic depth, so the limit of 20 covers the whole path on both sides of it.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_trmm_fanin(const CDB_ATOM_NODE* node, int logic_depth, int register_depth,
                                               std::unordered_set<std::uint64_t>* walked)
{
    bool changed = false;
    // An explicit stack of (atom, logic depth, register depth), each triple walked once.
    struct STEP {
        const CDB_ATOM_NODE* node;
        int logic_depth;
        int register_depth;
    };
    std::vector<STEP> stack = {{node, logic_depth, register_depth}};
    while (!stack.empty()) {
        const STEP step = stack.back();
        stack.pop_back();
        // The atom's id fills the upper 32 bits, the logic depth starts at bit 8 and the register
        // depth takes the low 8 bits. Depths (3, 1) give 3 * 256 + 1 = 769 in the lower half.
        // Raising the register limit above 255 would make the two depths overlap.
        const std::uint64_t key = (std::uint64_t(std::uint32_t(step.node->get_id())) << 32) |
                                  (std::uint64_t(step.logic_depth) << 8) | std::uint64_t(step.register_depth);
        // The key includes the depths because an atom first reached near the limit may be reached
        // again by a shorter path, from which the walk can get further. Keying by atom alone would
        // make the result depend on the order of the walk.
        if (!walked->insert(key).second)
            continue;
        for (const CDB_ATOM_ITERM* iterm : step.node->iterms()) {
            if (!iterm->get_source())
                continue;
            const CDB_ATOM_NODE* src_node = source_node_of(iterm);
            if (is_logic_cell(src_node)) {
                // The source is kept before the depth is tested, so logic one step beyond the
                // limit still stays: an atom walked at depth 20 keeps its logic drivers, but they
                // are not pushed.
                changed |= add_to_keep_set(src_node, ZTK_KEEP_SET_FANIN_TO_TRMM);
                if (step.logic_depth < k_trmm_max_logic_depth)
                    stack.push_back({src_node, step.logic_depth + 1, step.register_depth});
            } else if (src_node->is_ram()) {
                changed |= add_to_keep_set(src_node, ZTK_KEEP_SET_FANIN_TO_TRMM);
            } else if (is_register(src_node)) {
                changed |= add_to_keep_set(src_node, ZTK_KEEP_SET_FANIN_TO_TRMM);
                if (step.register_depth < k_trmm_max_register_depth)
                    stack.push_back({src_node, step.logic_depth, step.register_depth + 1});
            }
        }
    }
    return changed;
}

// Follows the carry both ways from each kept atom. In a chain A, B, C, D with C kept, the backward
// walk adds B and A and the forward walk adds D. The two directions need separate sets: with one
// shared set, the backward walk would mark C and the forward walk would stop before its first
// step.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_chains()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::expand_chains");
    bool changed = false;
    // A chain is walked from the first of its kept atoms that the pass reaches; its other members are then known.
    std::unordered_set<int> walked_backwards;
    std::unordered_set<int> walked_forwards;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!is_in_keep_set(node))
            continue;
        // The insert is also the stop condition: the walk ends at an atom that an earlier walk has
        // covered, and so a closed loop of carries ends as well. The neighbour is added before the
        // step to it, so it is kept even when the walk stops there.
        for (const CDB_ATOM_NODE* at = node; walked_backwards.insert(at->get_id()).second;) {
            const CDB_ATOM_ITERM* carry_in = at->get_input_term_by_type(DB_CARRY_IN);
            if (!carry_in || !carry_in->get_source())
                break;
            const CDB_ATOM_NODE* src_node = source_node_of(carry_in);
            changed |= add_to_keep_set(src_node, ZTK_KEEP_SET_LEGALITY_CHAINS);
            const CDB_ATOM_ITERM* src_carry_in = src_node->get_input_term_by_type(DB_CARRY_IN);
            const CDB_ATOM_OTERM* sum_out = src_node->get_output_term_by_type(k_chain_sum_out);
            // A chain that starts from ground keeps the logic that feeds its first atom.
            if (src_carry_in && src_carry_in->is_gnd() && sum_out && !sum_out->has_fanout())
                changed |= add_drivers(src_node, ZTK_KEEP_SET_LEGALITY_CHAINS);
            at = src_node;
        }
        for (const CDB_ATOM_NODE* at = node; walked_forwards.insert(at->get_id()).second;) {
            const CDB_ATOM_OTERM* carry_out = at->get_output_term_by_type(DB_CARRY_OUT);
            if (!carry_out || !carry_out->has_fanout())
                break;
            // Follows the first fan-out of the carry output and no other, so the chain is treated
            // as a single line of atoms.
            const CDB_ATOM_NODE* dst_node = carry_out->get_first_fanout()->get_my_node();
            INTERNAL_ASSERT(dst_node);
            changed |= add_to_keep_set(dst_node, ZTK_KEEP_SET_LEGALITY_CHAINS);
            at = dst_node;
        }
    }
    return changed;
}

// For an atom in extended-LUT mode, all its driven inputs keep their drivers. bit_is_legal comes
// first so that the mode bit is tested only on atoms that can have it.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_extended_luts()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::expand_extended_luts");
    bool changed = false;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!is_in_keep_set(node) || !node->bit_is_legal(CDB_ATOM_BITS_EXTENDED_LUT) ||
            !node->test_bit(CDB_ATOM_BITS_EXTENDED_LUT))
            continue;
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (!iterm->get_source())
                continue;
            const CDB_ATOM_NODE* src_node = source_node_of(iterm);
            if (!is_in_keep_set(src_node))
                changed |= add_to_keep_set(src_node, ZTK_KEEP_SET_LEGALITY_EXTENDED_LUT);
        }
    }
    return changed;
}

bool ZTK_EMPTY_UTIL_BP_IMPL::expand_shared_luts()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::expand_shared_luts");
    const bool fractured_check = cfg_is_on("zic_empty_fractured_check", true);
    // Called for its assertion on the ALE size. The index was built from the same device, so a
    // valid size here means that its ALE lists were filled.
    get_geometry(true);
    const CGA_INTERFACE* cga = cga_current_interface();
    INTERNAL_ASSERT(cga);
    auto is_unshareable = [cga](const CDB_ATOM_NODE* node) {
        bool value = false;
        return cga->get_bool_data(node, k_unshareable_lut, &value) && value;
    };
    auto uses_shared_inputs = [](const CDB_ATOM_NODE* node) {
        return std::ranges::any_of(k_shared_lut_ports, [node](DB_INPUT_PORT_TYPE port) {
            return cdb_is_connected(node->get_input_term_by_type(port));
        });
    };
    // Without the fractured check the input counts decide: 4 and 6 inputs reach 10 and share, 4
    // and 5 do not. With it, one of the two LUTs must use a shared input and neither may carry the
    // parameter that forbids sharing.
    auto share = [&](const CDB_ATOM_NODE* alpha, const CDB_ATOM_NODE* beta) {
        if (!fractured_check)
            return CUT_LCELL_UTIL::get_num_lut_inputs(alpha) + CUT_LCELL_UTIL::get_num_lut_inputs(beta) >=
                   k_shared_lut_inputs;
        return (uses_shared_inputs(alpha) || uses_shared_inputs(beta)) && !is_unshareable(alpha) &&
               !is_unshareable(beta);
    };

    bool changed = false;
    for (const auto& [ale, atoms] : m_block_index->ales) {
        const CDB_ATOM_NODE* alpha = nullptr;
        for (const CDB_ATOM_NODE* beta : atoms) {
            if (!is_logic_cell(beta))
                continue;
            // The first logic cell of the ALE becomes alpha and stays so; later ones are compared
            // with it and not with each other. Registers in the list are skipped.
            if (!alpha) {
                alpha = beta;
                continue;
            }
            // One kept LUT of a sharing pair is enough to keep both, along with the drivers of
            // both. A driver may sit in an ALE that this pass has already gone through; as a new
            // atom it causes another round, which looks at that ALE again.
            if (!share(alpha, beta) || !(is_in_keep_set(alpha) || is_in_keep_set(beta)))
                continue;
            changed |= add_to_keep_set(alpha, ZTK_KEEP_SET_LEGALITY_SHARED_LUT);
            changed |= add_to_keep_set(beta, ZTK_KEEP_SET_LEGALITY_SHARED_LUT);
            changed |= add_drivers(alpha, ZTK_KEEP_SET_LEGALITY_SHARED_LUT);
            changed |= add_drivers(beta, ZTK_KEEP_SET_LEGALITY_SHARED_LUT);
        }
    }
    return changed;
}

// For a LAB with a kept atom that has a driven control signal, one atom is kept for each distinct
// combination of control signals in the LAB, together with its drivers. If three registers are
// clocked by atoms 12, 12 and 15 and have no other control ports, the first and the third stay,
// with 12 and 15.
bool ZTK_EMPTY_UTIL_BP_IMPL::expand_lab_control_signals()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL::expand_lab_control_signals");
    if (has_family_trait_150())
        return false;
    const GEOMETRY geometry = get_geometry(false);
    const bool debug = cfg_is_on("ztk_empty_expand_lab_control_signals_debug");
    bool changed = false;
    std::unordered_set<ZTK_NODE_LOC, ZTK_NODE_LOC_OPS> expanded_labs;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!node->is_placed() || !(is_logic_cell(node) || is_register(node)) || !is_in_keep_set(node))
            continue;
        const bool has_control = std::ranges::any_of(k_lab_control_ports, [node](DB_INPUT_PORT_TYPE port) {
            return cdb_is_driven(node->get_input_term_by_type(port));
        });
        if (!has_control)
            continue;
        const DEV_LOCATION location = geometry.die_info->get_location(node->get_location_index());
        const ZTK_NODE_LOC lab = lab_of(location);
        // One kept atom is enough to expand its LAB, and the result does not depend on which one
        // it was, so the LAB is handled once per pass.
        if (!expanded_labs.insert(lab).second)
            continue;
        const auto list = m_block_index->labs.find(lab);
        // Cannot fail for an unchanged placement: the atom passed the same tests as in
        // build_block_index, so its LAB has an entry.
        INTERNAL_ASSERT_TEXT(list != m_block_index->labs.end(), "n");
        if (debug)
            ztk_debug_print("Expand control signals for LAB at (%d,%d) due to FF %d", lab.x, lab.y, node->get_id());
        std::set<std::string> signatures;
        for (const CDB_ATOM_NODE* member : list->second) {
            // The port number in front of the driver keeps roles apart: atom 12 as clock and atom
            // 12 as clear give different strings. A port that exists without a driver adds NULL
            // and so differs from a port that is absent. The fixed order of k_lab_control_ports
            // makes equal combinations give equal strings.
            std::string signature;
            for (const DB_INPUT_PORT_TYPE port : k_lab_control_ports) {
                const CDB_ATOM_ITERM* iterm = member->get_input_term_by_type(port);
                if (!iterm)
                    continue;
                signature += iterm->get_source()
                                 ? fmt::format("+{}:{}", static_cast<int>(port), source_node_of(iterm)->get_id())
                                 : fmt::format("+{}:NULL", static_cast<int>(port));
            }
            // An atom without control ports has an empty signature and is passed over. For the
            // others the first in index order represents its signature, whether or not it is kept
            // already. Later rounds thus pick the same atoms again and add nothing new for this
            // LAB, which lets the loop converge.
            if (signature.empty() || !signatures.insert(signature).second)
                continue;
            changed |= add_to_keep_set(member, ZTK_KEEP_SET_LAB_CONTROL_SIGNAL);
            for (const DB_INPUT_PORT_TYPE port : k_lab_control_ports) {
                const CDB_ATOM_ITERM* iterm = member->get_input_term_by_type(port);
                if (!iterm || !iterm->get_source())
                    continue;
                const CDB_ATOM_NODE* driver = source_node_of(iterm);
                changed |= add_to_keep_set(driver, ZTK_KEEP_SET_LAB_CONTROL_SIGNAL);
                if (debug)
                    ztk_debug_print("... keep FF %d and driver %d", member->get_id(), driver->get_id());
            }
        }
    }
    return changed;
}
