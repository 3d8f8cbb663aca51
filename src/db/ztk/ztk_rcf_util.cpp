/*
 * Works out, when a helper object is built, which atom inputs have a constrained route and which
 * outputs have one to all their fanouts, and answers later queries from those two caches. The
 * build goes output by output: the destination steps of the output's net become text keys, the
 * fanouts are looked up among them, and matches are stored under packed 64-bit keys. The output
 * cache is derived from the finished input cache, so the two are built in that order. The netlist
 * and constraints are dropped afterwards, and a record can still be copied from one input to
 * another.
 */
#include "db/ztk/ztk_rcf_util.h"

#include "db/ztk/ztk_debug.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_location.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/toolbox/cut_atom_dumper.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

/// The families whose fits keep their routing constraints; and the traits that widen and narrow the list.
constexpr DEV_FAMILY_ENUM k_rcf_families[] = {DEV_FAMILY_WJW_LOGIC, DEV_FAMILY_SORREL,  DEV_FAMILY_SORREL_SECURE,
                                              DEV_FAMILY_GALTOR,    DEV_FAMILY_QUILLON, DEV_FAMILY_SORREL_II,
                                              DEV_FAMILY_WJW,       DEV_FAMILY_BORELL};
constexpr DEV_FAMILY_TRAIT_ENUM k_rcf_trait = DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT;
constexpr DEV_FAMILY_TRAIT_ENUM k_no_rcf_trait = DEV_FAMILY_TRAIT_IS_STRUCTURED_ASIC;

/// Read once for the whole run.
const CFG_READ_ONCE<bool> s_try_all_oterms_for_rams("ztk_rcf_try_all_oterms_for_rams");

/// A destination is looked for under the name of the port type that the input is used as, of its own port type, and
/// of its primitive's port.
constexpr int k_port_name_tries = 3;

/// The room that both caches start with.
constexpr std::size_t k_initial_entries = 48;

using TERMINAL_KEY = std::uint64_t;

// Packs a terminal into one integer: name id in the upper 32 bits, port type in the next 16, port
// index in the lowest 16. Name id 5, port type 3 and index 2 give 0x500030002.
TERMINAL_KEY make_key(HDB_NAME_ID name_id, int port_type, int port_index)
{
    // The masks keep a negative type or index from setting the bits of the fields above it: -1
    // becomes 0xFFFF instead of overwriting the name id. Two indexes give different keys as long
    // as both stay below 65536.
    return (TERMINAL_KEY{name_id} << 32) | (TERMINAL_KEY(port_type & 0xFFFF) << 16) | TERMINAL_KEY(port_index & 0xFFFF);
}

// The range check comes before packing, because the mask in make_key would otherwise turn an
// out-of-range type into a plausible one.
TERMINAL_KEY input_key(HDB_NAME_ID name_id, DB_INPUT_PORT_TYPE port_type, int port_index)
{
    INTERNAL_ASSERT_TEXT(port_type >= 0 && port_type < DB_MAX_INPUT_PORT_TYPE,
                         "input_port_type >= 0 && input_port_type < DB_MAX_INPUT_PORT_TYPE");
    return make_key(name_id, port_type, port_index);
}

// Has the same layout as an input key, so an input and an output can share a number. That does no
// harm, as m_iterm_set and m_oterm_set are separate containers.
TERMINAL_KEY output_key(const CDB_ATOM_OTERM* oterm)
{
    const DB_OUTPUT_PORT_TYPE port_type = oterm->get_any_usage_as();
    INTERNAL_ASSERT_TEXT(port_type >= 0 && port_type < DB_MAX_OUTPUT_PORT_TYPE,
                         "output_port_type >= 0 && output_port_type < DB_MAX_OUTPUT_PORT_TYPE");
    return make_key(oterm->get_my_node()->get_instance_name_id(), port_type, oterm->get_port_index());
}

/// The key text of a destination, "name_port_index", written into `key` without a format to parse: every input of
/// the netlist is looked up under a few of them, in one buffer. The part after the name is appended to it.
void append_destination_port(std::string_view port_name, int port_index, std::string& key)
{
    // The digits live in a buffer inside this object, so it has to stay in scope until they are
    // appended. Name "u1" with port "D" and index 3 ends up as "u1_D_3".
    const fmt::format_int index(port_index);
    key.append("_").append(port_name).append("_").append(index.data(), index.size());
}

void write_destination_key(std::string_view name, std::string_view port_name, int port_index, std::string& key)
{
    // Replaces whatever key the string held before, so a reused string needs no clearing by the
    // caller.
    key.assign(name);
    append_destination_port(port_name, port_index, key);
}

std::string destination_key(std::string_view name, std::string_view port_name, int port_index)
{
    std::string key;
    write_destination_key(name, port_name, port_index, key);
    return key;
}

/// The destination steps of one net, by the key text of the input that each names. One table serves every net in turn
/// and keeps the room of its keys, so that the keys of a whole netlist are written without an allocation each. A net
/// has few destinations, and its keys are searched in order; of equal keys, the one added first is found.
class DESTINATION_TABLE {
public:
    // Leaves m_keys alone on purpose: its strings are overwritten by the next net. After a net
    // with 4 destinations, a net with 6 rewrites those 4 strings and adds 2 more.
    void clear()
    {
        m_entries.clear();
        m_is_sorted = true;
    }
    void add(std::string_view name, std::string_view port_name, int port_index, int step_id)
    {
        const std::size_t key = m_entries.size();
        if (key == m_keys.size())
            m_keys.emplace_back();
        write_destination_key(name, port_name, port_index, m_keys[key]);
        m_entries.push_back({key, step_id});
        m_is_sorted = false;
    }
    bool empty() const { return m_entries.empty(); }

    // Once every destination of the net is added. A net has a few destinations, which an insertion sort puts in order
    // in place, where a stable sort would take a buffer for every net; either keeps equal keys in the order added.
    void sort()
    {
        // Sorting moves the small entries and not the strings, so the position that an entry holds
        // in m_keys stays right.
        const auto key = [&](const ENTRY& entry) { return key_of(entry); };
        // In the insertion branch, upper_bound gives the place behind any equal key in the sorted
        // front part, and rotate moves the next entry there. Keys b, a, a become a, b, a and then
        // a, a, b, with the second a still behind the first.
        if (m_entries.size() > k_insertion_sort_entries)
            std::ranges::stable_sort(m_entries, std::less<>(), key);
        else
            for (auto next = m_entries.begin(); next != m_entries.end(); ++next)
                std::rotate(std::ranges::upper_bound(m_entries.begin(), next, key(*next), std::less<>(), key), next,
                            next + 1);
        m_is_sorted = true;
    }
    std::optional<int> find(std::string_view key) const
    {
        INTERNAL_ASSERT(m_is_sorted);
        // lower_bound stops at the first entry that is not less than the key. Among equal keys
        // that is the one added first, which holds because sort() is stable. The test below tells
        // a real match from a mere insertion place.
        const auto found =
            std::ranges::lower_bound(m_entries, key, std::less<>(), [&](const ENTRY& entry) { return key_of(entry); });
        if (found == m_entries.end() || key_of(*found) != key)
            return std::nullopt;
        return found->step_id;
    }
    // Each key once, in order, with the step that it finds.
    template <class VISIT>
    void for_each_key(VISIT&& visit) const
    {
        INTERNAL_ASSERT(m_is_sorted);
        // Equal keys are neighbours once sorted, so comparing with the entry before is enough to
        // skip repeats. The entry visited is the one that find() would return.
        for (std::size_t entry = 0; entry < m_entries.size(); ++entry)
            if (entry == 0 || key_of(m_entries[entry]) != key_of(m_entries[entry - 1]))
                visit(key_of(m_entries[entry]), m_entries[entry].step_id);
    }

private:
    struct ENTRY {
        // A position and not a view: when m_keys grows, its strings move, and a short string
        // carries its characters inside itself, so a view could be left dangling.
        std::size_t key; // in m_keys
        int step_id;
    };
    // Up to and including 16 entries are sorted in place; from 17 on the stable sort takes over.
    static constexpr std::size_t k_insertion_sort_entries = 16;
    std::string_view key_of(const ENTRY& entry) const { return m_keys[entry.key]; }

    std::vector<std::string> m_keys; // the first as many as there are entries are the net's
    std::vector<ENTRY> m_entries;
    // An empty table counts as sorted, so a lookup before any add() passes the assertion and finds
    // nothing.
    bool m_is_sorted = true;
};

/// The short path of a name, empty without one, in `path`'s room.
void write_short_path(const HDB_INSTANCE_NAME* name, std::string& path)
{
    // The path is appended below, so the old text has to go first. It also keeps a nameless output
    // from being looked up under the name of the output before it.
    path.clear();
    if (name)
        name->append_short_hpath(path);
}

bool is_preserved_source(BPM_PARTITION_SOURCE source)
{
    return source == BPM_PARTITION_SOURCE_POST_FIT || source == BPM_PARTITION_SOURCE_POST_FIT_STRICT;
}

/// The switches that the input cache reads when it is built.
struct INPUT_CACHE_SWITCHES {
    bool debug = cfg_is_on("zic_rcf_util_debug");
    bool one_hop = cfg_is_on("zic_rcf_util_one_hop_hack");
    bool ram_hack = cfg_is_on("zic_rcf_util_ram_hack");
    bool mac_hack = cfg_is_on("zic_rcf_util_mac_hack");
    // Has no initializer here because its reading takes the constructor's require_placement as
    // second argument.
    bool check_gids;
    bool count_constrained = cfg_is_on("zid_debug_ini");

    explicit INPUT_CACHE_SWITCHES(bool require_placement)
        : check_gids(cfg_is_on("zic_rcf_check_gids", require_placement))
    {}
};

} // namespace

// Holds the caches and the scratch state that fills them. The constructor does all the reading of
// constraints; afterwards update() is the one method that adds records, and lookup() serves the
// queries. The scratch members are shared by the build methods, so the build handles one output
// and one destination at a time.
class ZTK_RCF_UTIL_IMPL {
public:
    ZTK_RCF_UTIL_IMPL(CDB_ATOM_NETLIST* netlist, RCF_INTERFACE_WRAPPER* rcf, bool require_placement);

    const ZTK_RCF_ITERM_INFO* lookup(const CDB_ATOM_ITERM* iterm) const;
    bool is_oterm_fully_routing_constrained(const CDB_ATOM_OTERM* oterm) const;
    void update(const CDB_ATOM_ITERM* old_iterm, const CDB_ATOM_ITERM* new_iterm);
    void set_try_harder_for_split_rams(bool enable) { m_try_harder_for_split_rams = enable; }

private:
    void cache_constrained_iterms();
    void cache_constrained_oterms();
    void dump_inputs() const;
    void build_placement_map();
    void cache_output(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, const INPUT_CACHE_SWITCHES& switches,
                      const DEV_LOCATION* source_position);
    bool fill_destination_table(const CDB_ATOM_NODE* atom, const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal,
                                const INPUT_CACHE_SWITCHES& switches, DESTINATION_TABLE* destinations) const;
    void cache_destination(const CDB_ATOM_ITERM* iterm, const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal,
                           const DESTINATION_TABLE& destinations, const INPUT_CACHE_SWITCHES& switches,
                           const DEV_LOCATION* source_position, bool* list_destinations);
    void find_candidate_names(const CDB_ATOM_NODE* destination);
    const std::string& port_type_name(DB_INPUT_PORT_TYPE port_type);
    bool is_one_hop_match(const CDB_ATOM_ITERM* iterm, const DEV_LOCATION& source_position) const;
    ZTK_RCF_ITERM_INFO make_record(const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal, int step_id,
                                   const std::vector<const HDB_INSTANCE_NAME*>& candidates) const;
    void cache_hacked_inputs(const INPUT_CACHE_SWITCHES& switches);
    void count_constrained_inputs(const INPUT_CACHE_SWITCHES& switches) const;

    const ZTK_RCF_ITERM_INFO* find(TERMINAL_KEY key) const;
    const ZTK_RCF_ITERM_INFO* find_at_index(const CDB_ATOM_ITERM* iterm, int port_index) const;
    bool may_sit_on_bit_zero(const CDB_ATOM_ITERM* iterm) const;
    bool should_preserve_routing(const CDB_ATOM_NODE* atom) const;
    int partition_of(const CDB_ATOM_NODE* atom) const;
    DEV_LOCATION location_of(DEV_GLOBAL_ID gid) const;

    // May be null. partition_of() then reports BPM_OPEN, which keeps should_preserve_routing()
    // from reaching through it.
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    CDB_ATOM_NETLIST* m_netlist;
    RCF_INTERFACE_WRAPPER* m_rcf;
    // That a key is present is what marks an input as constrained. The record may still hold
    // nothing but its default values, as for one-hop matches without a known placement and for the
    // RAM and MAC switches.
    std::unordered_map<TERMINAL_KEY, ZTK_RCF_ITERM_INFO> m_iterm_set;
    // Filled once by the constructor. Neither update() nor the split-RAM mode changes it later.
    std::unordered_set<TERMINAL_KEY> m_oterm_set;
    bool m_require_placement : 1;
    // Read at lookup time, so switching it affects later input queries at once. It is still off
    // while the constructor builds the output cache.
    bool m_try_harder_for_split_rams : 1 = false;

    // Only while the caches are built.
    const DEV_DIE_INFO* m_die_info = nullptr;
    // The axis that the device uses as its third coordinate, read from its basic info;
    // make_record() uses it to pick the third value of a location.
    DEV_LOCATION_ENUM m_third_coordinate = DEV_LOCATION_SUB_LOC;
    std::unordered_map<const HDB_INSTANCE_NAME*, DEV_GLOBAL_ID> m_placement_map;
    // Of the output at hand, and of its destination at hand.
    DESTINATION_TABLE m_destinations;
    std::vector<const HDB_INSTANCE_NAME*> m_candidates;
    std::string m_key;
    std::string m_net_name;
    std::vector<std::optional<std::string>> m_port_type_names; // by port type, as first asked for
    std::string m_other_port_type_name;
};

ZTK_RCF_UTIL_IMPL::ZTK_RCF_UTIL_IMPL(CDB_ATOM_NETLIST* netlist, RCF_INTERFACE_WRAPPER* rcf, bool require_placement)
    : m_bp_manager(CUT_UTIL::get_boundary_port_manager()), m_netlist(netlist), m_rcf(rcf),
      m_require_placement(require_placement)
{
    INTERNAL_ASSERT(m_netlist);
    INTERNAL_ASSERT(m_rcf);
    m_iterm_set.reserve(k_initial_entries);
    m_oterm_set.reserve(k_initial_entries);
    // The inputs must come first: cache_constrained_oterms() calls lookup() for the inputs, and
    // with an empty m_iterm_set every output that drives something would count as not fully
    // constrained.
    cache_constrained_iterms();
    cache_constrained_oterms();
    // Nothing after construction may use the netlist, the constraints or the die info.
    // location_of() dereferences m_die_info, so it and its callers belong to the build.
    m_netlist = nullptr;
    m_rcf = nullptr;
    m_die_info = nullptr;
    m_placement_map.clear();
    m_port_type_names.clear();
}

void ZTK_RCF_UTIL_IMPL::cache_constrained_iterms()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_RCF_UTIL_IMPL::cache_constrained_iterms");
    const INPUT_CACHE_SWITCHES switches(m_require_placement);
    if (switches.debug)
        dump_inputs();

    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device);
    m_die_info = device->get_die_info();
    INTERNAL_ASSERT_TEXT(m_die_info, "die_info");
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    INTERNAL_ASSERT_TEXT(basic_info && basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_THIRD_DIMENSION_ENUM),
                         "basic_info->is_valid_int_enum( DEV_BASIC_INFO_INT_THIRD_DIMENSION_ENUM )");
    m_third_coordinate = basic_info->get_third_coordinate_enum();

    build_placement_map();
    for (const CDB_ATOM_NODE* atom : *m_netlist) {
        if (!atom)
            continue;
        // Passing over an unplaced source leaves its fanouts without records, which also keeps its
        // driving outputs out of the fully constrained set.
        if (m_require_placement && !atom->is_placed()) {
            if (switches.debug && should_preserve_routing(atom))
                ztk_debug_print(
                    "Node %d should probably preserve routing but has no location constraint! (pid=%d) (%s)",
                    atom->get_id(), partition_of(atom), atom->get_string_hpath().c_str());
            continue;
        }
        DEV_LOCATION source_position;
        // One-hop matching compares positions, so it requires a placed source even when the caller
        // did not ask for placement.
        if (switches.one_hop) {
            INTERNAL_ASSERT_TEXT(atom->is_placed(), "gid != DEV_ILLEGAL_GLOBAL_ID");
            source_position = location_of(atom->get_location_index());
        }
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            cache_output(atom, oterm, switches, switches.one_hop ? &source_position : nullptr);
    }
    // Runs after the real matches, because records are inserted without replacing existing ones.
    // Run earlier, its default records would keep the real hop values and locations out.
    cache_hacked_inputs(switches);
    count_constrained_inputs(switches);
}

void ZTK_RCF_UTIL_IMPL::dump_inputs() const
{
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
    const HDB_CMP_ACTION_PT_INSTANCE* cap = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT(cap);
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap);
    INTERNAL_ASSERT(db_entries);
    const CDB_CHIP_DB_ENTRY* chip = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(chip);
    CUT_ATOM_DUMPER(chip).dump_current_atom_netlist("ztk_rcf_util-input.dump");
    m_rcf->write_text("ztk_rcf_util-input.rcf", false, nullptr, nullptr, false);
}

// Resolves the instance names of the placement records to name objects, so that make_record() can
// find a placement by pointer. Without records it returns before the name manager is needed.
void ZTK_RCF_UTIL_IMPL::build_placement_map()
{
    const std::vector<RCF_PLACEMENT_RECORD>& records = m_rcf->get_placement_records();
    if (records.empty())
        return;
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
    const HDB_CMP_ACTION_PT_INSTANCE* cap = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT(cap);
    const HDB_INSTANCE_NAME* root_iname = cap->get_rooted_at();
    INTERNAL_ASSERT(root_iname);
    for (const RCF_PLACEMENT_RECORD& record : records) {
        if (record.gid == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        // Names not found below the root are skipped. If two records resolve to the same instance,
        // the first one stays, as emplace does not overwrite.
        if (const HDB_INSTANCE_NAME* iname = root_iname->find_in_descendants(record.instance_name))
            m_placement_map.emplace(iname, record.gid);
    }
}

// Handles one output: builds the table of its net's destinations, sorts it, then offers each
// fanout to cache_destination(). A net without constraints leaves the table empty.
void ZTK_RCF_UTIL_IMPL::cache_output(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm,
                                     const INPUT_CACHE_SWITCHES& switches, const DEV_LOCATION* source_position)
{
    DESTINATION_TABLE& destinations = m_destinations;
    destinations.clear();
    write_short_path(oterm->get_instance_name(), m_net_name);
    const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal = m_rcf->get_signal_constraint(m_net_name);
    if (signal && !fill_destination_table(atom, signal, switches, &destinations))
        return;
    // Needed even for an empty or one-entry table, since find() asserts that nothing was added
    // after the last sort.
    destinations.sort();
    // An empty table can match nothing by name, so the fanouts are skipped. With one-hop matching
    // on, they are still visited, because a position alone can make a match.
    if (destinations.empty() && !switches.one_hop) {
        if (switches.debug && should_preserve_routing(atom) && oterm->has_fanout())
            ztk_debug_print("Node %d should probably preserve routing but has no RCF constraints (pid=%d) (%s)",
                            atom->get_id(), partition_of(atom), atom->get_string_hpath().c_str());
        return;
    }
    bool list_destinations = false;
    for (const CDB_ATOM_ITERM* iterm : oterm->fanouts())
        cache_destination(iterm, signal, destinations, switches, source_position, &list_destinations);
    // The flag collects the misses of all fanouts, so the table is printed once per output however
    // many inputs went unmatched.
    if (list_destinations) {
        // In key order, so that the listing does not depend on the table's layout.
        destinations.for_each_key([](std::string_view key, int step_id) {
            ztk_debug_print("CC includes dest %s %d", std::string(key).c_str(), step_id);
        });
    }
}

// False when the constraints were made for another placement of the source, so that the output is passed over.
bool ZTK_RCF_UTIL_IMPL::fill_destination_table(const CDB_ATOM_NODE* atom, const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal,
                                               const INPUT_CACHE_SWITCHES& switches,
                                               DESTINATION_TABLE* destinations) const
{
    // This ends the output even under one-hop matching, as the caller returns before it looks at
    // the fanouts.
    if (switches.check_gids && !m_rcf->node_placement_matches(atom))
        return false;
    for (const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& step : signal->steps()) {
        if (!step.is_destination())
            continue;
        const int step_id = step.get_id();
        const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP* rcf_step = signal->get_step(step_id);
        INTERNAL_ASSERT(rcf_step);
        INTERNAL_ASSERT_TEXT(rcf_step->get_bool_data(RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::IS_DESTINATION),
                             "rcf_step->get_bool_data( RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::IS_DESTINATION)");
        // The destination's name and port are read from the first choice, so a step without a
        // routing choice has nothing to make a key from.
        if (!rcf_step->has_routing_choice())
            continue;
        const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* rcf_choice = rcf_step->get_first_choice();
        INTERNAL_ASSERT(rcf_choice);
        // A negative port index is taken as 0, so a destination given with -1 gets a key ending in
        // "_0" and matches the input at index 0.
        const int port_index = std::max(rcf_choice->get_dest_port_index(), 0);
        destinations->add(rcf_choice->get_dest_instance_name(), rcf_choice->get_dest_port_name(), port_index, step_id);
    }
    return true;
}

// Looks for one fanout among the net's destination steps and stores a record when it is found. The
// order is fixed: placement checks, then names, then one-hop position. When all fail, nothing is
// stored, and that absence is what later marks the input as unconstrained.
void ZTK_RCF_UTIL_IMPL::cache_destination(const CDB_ATOM_ITERM* iterm, const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal,
                                          const DESTINATION_TABLE& destinations, const INPUT_CACHE_SWITCHES& switches,
                                          const DEV_LOCATION* source_position, bool* list_destinations)
{
    const CDB_ATOM_NODE* dest_node = iterm->get_my_node();
    INTERNAL_ASSERT(dest_node);
    if (m_require_placement && !dest_node->is_placed()) {
        if (switches.debug && should_preserve_routing(dest_node))
            ztk_debug_print("Dest node %d should probably preserve routing but has no location constraints (pid=%d) "
                            "(%s)",
                            dest_node->get_id(), partition_of(dest_node), dest_node->get_string_hpath().c_str());
        return;
    }
    if (switches.check_gids && !m_rcf->node_placement_matches(dest_node)) {
        if (switches.debug && should_preserve_routing(dest_node))
            ztk_debug_print("Dest node %d should probably preserve routing but is placed incorrectly (pid=%d) (%s)",
                            dest_node->get_id(), partition_of(dest_node), dest_node->get_string_hpath().c_str());
        return;
    }

    find_candidate_names(dest_node);
    const std::vector<const HDB_INSTANCE_NAME*>& candidates = m_candidates;
    // Made when first tried: the first name of the port nearly always finds the step.
    std::optional<std::string> primitive_port_name;
    // Try 0 is the usage type, try 1 the port's own type, and any later try the primitive's port
    // name. The result is a reference, so the text it refers to must live on in a member or in
    // primitive_port_name.
    const auto port_name = [&](int tried) -> const std::string& {
        if (tried == 0)
            return port_type_name(iterm->get_any_usage_as());
        if (tried == 1)
            return port_type_name(iterm->get_port_type());
        if (!primitive_port_name)
            primitive_port_name = iterm->get_wysiwyg_port_name();
        return *primitive_port_name;
    };
    std::optional<int> step_id;
    // Keeps the last key tried after the loops, which is the one that the debug message shows for
    // a miss.
    std::string& last_key = m_key;
    for (const HDB_INSTANCE_NAME* candidate : candidates) {
        last_key.clear();
        candidate->append_short_hpath(last_key);
        const std::size_t name_size = last_key.size();
        for (int tried = 0; tried < k_port_name_tries && !step_id; ++tried) {
            // Cuts the text back to the bare name, removing the port part of the previous try:
            // "u1_D_3" becomes "u1" again before the next port name is appended.
            last_key.resize(name_size);
            append_destination_port(port_name(tried), iterm->get_port_index(), last_key);
            step_id = destinations.find(last_key);
        }
        if (step_id)
            break;
    }
    // Step 0 stands for a match without a step. make_record() looks up a last hop for step ids
    // above 0, so such a record keeps its default hop values.
    if (!step_id && source_position && dest_node->is_placed() && is_one_hop_match(iterm, *source_position))
        step_id = 0;
    if (!step_id) {
        if (switches.debug) {
            ztk_debug_print("No RCF for iterm %d %d : %s -> %s", dest_node->get_id(),
                            static_cast<int>(iterm->get_any_usage_as()),
                            signal ? std::string(signal->get_name()).c_str() : "", last_key.c_str());
            *list_destinations = true;
        }
        return;
    }

    const ZTK_RCF_ITERM_INFO record = make_record(signal, *step_id, candidates);
    // An input already in the cache keeps its first record; try_emplace ignores later ones.
    m_iterm_set.try_emplace(
        input_key(dest_node->get_instance_name_id(), iterm->get_any_usage_as(), iterm->get_port_index()), record);
    // Files the same record under the candidates' names too. find_at_index() relies on this when
    // it looks for a RAM input under the names of the RAM's outputs.
    for (const HDB_INSTANCE_NAME* candidate : candidates)
        m_iterm_set.try_emplace(
            input_key(HDB_NAME_MGR::get_iname_id(candidate), iterm->get_any_usage_as(), iterm->get_port_index()),
            record);
}

// The name of a port type in destination keys, made once for the whole cache; one outside the enumeration is made
// each time it is asked for, as it has no place in the table.
const std::string& ZTK_RCF_UTIL_IMPL::port_type_name(DB_INPUT_PORT_TYPE port_type)
{
    // The check precedes any indexing, as a negative or too large type would reach outside the
    // table. The returned reference holds until the next out-of-range type is asked for, so
    // callers should use the text at once.
    if (port_type < 0 || port_type >= DB_MAX_INPUT_PORT_TYPE) {
        m_other_port_type_name = DBS_TRANSLATOR::get_debug_string_name(port_type);
        return m_other_port_type_name;
    }
    // Sized in one go to its final length, so references returned earlier stay valid while other
    // names are filled in. The constructor empties the table at its end.
    if (m_port_type_names.empty())
        m_port_type_names.resize(DB_MAX_INPUT_PORT_TYPE);
    std::optional<std::string>& name = m_port_type_names[port_type];
    if (!name)
        name = DBS_TRANSLATOR::get_debug_string_name(port_type);
    return *name;
}

// Into m_candidates, which keeps its room from one destination to the next.
void ZTK_RCF_UTIL_IMPL::find_candidate_names(const CDB_ATOM_NODE* destination)
{
    std::vector<const HDB_INSTANCE_NAME*>& candidates = m_candidates;
    candidates.clear();
    const HDB_INSTANCE_NAME* own = destination->get_instance_name();
    INTERNAL_ASSERT_TEXT(own, "iname");
    // The node's own name goes first because order is preference: cache_destination() stops at the
    // first name that finds a step, and make_record() at the first that has a placement.
    candidates.push_back(own);
    // With the setting on, a RAM offers the names of all its outputs, and each must exist.
    // Otherwise the preferred output is enough, and a missing output or name is passed over.
    if (destination->is_ram() && s_try_all_oterms_for_rams) {
        for (const CDB_ATOM_OTERM* oterm : destination->oterms()) {
            const HDB_INSTANCE_NAME* iname = oterm->get_instance_name();
            INTERNAL_ASSERT(iname);
            candidates.push_back(iname);
        }
    } else if (const CDB_ATOM_OTERM* preferred = destination->get_preferred_oterm()) {
        if (const HDB_INSTANCE_NAME* iname = preferred->get_instance_name())
            candidates.push_back(iname);
    }
}

bool ZTK_RCF_UTIL_IMPL::is_one_hop_match(const CDB_ATOM_ITERM* iterm, const DEV_LOCATION& source_position) const
{
    // Source and destination at the same X and Y match whatever their third coordinate is. For a
    // carry input, a source at Y 10 also matches a destination at Y 9 or 11.
    const DEV_LOCATION destination = location_of(iterm->get_my_node()->get_location_index());
    if (destination[DEV_LOCATION_X] == source_position[DEV_LOCATION_X] &&
        destination[DEV_LOCATION_Y] == source_position[DEV_LOCATION_Y])
        return true;
    // A carry input is reached from the row next to its source.
    return iterm->get_port_type() == DB_CARRY_IN &&
           std::abs(destination[DEV_LOCATION_Y] - source_position[DEV_LOCATION_Y]) == 1;
}

ZTK_RCF_ITERM_INFO ZTK_RCF_UTIL_IMPL::make_record(const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal, int step_id,
                                                  const std::vector<const HDB_INSTANCE_NAME*>& candidates) const
{
    ZTK_RCF_ITERM_INFO record;
    // The hop before a destination is the step with the id one lower. For destination step 7 that
    // is step 6; if step 6 is a branch with source step 3, the values come from the first choice
    // of step 3.
    if (signal && step_id > 0) {
        const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP* last_hop = signal->get_step(step_id - 1);
        if (last_hop && last_hop->get_bool_data(RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::IS_BRANCH))
            last_hop = signal->get_step(last_hop->get_int_data(RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::SOURCE_STEP_ID));
        const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* choice = last_hop ? last_hop->get_first_choice() : nullptr;
        if (choice && choice->is_valid()) {
            record.last_hop_value_0 = choice->get_value(0);
            record.last_hop_value_1 = choice->get_value(1);
        }
    }
    // The location comes from the first candidate with a placement record. If there is none, the
    // location fields keep their defaults, and the input still counts as constrained.
    for (const HDB_INSTANCE_NAME* candidate : candidates) {
        const auto placed = m_placement_map.find(candidate);
        if (placed == m_placement_map.end())
            continue;
        const DEV_LOCATION location = location_of(placed->second);
        record.dest_location_13 = location[DEV_LOCATION_X];
        record.dest_location_14 = location[DEV_LOCATION_Y];
        record.dest_location_third = location[m_third_coordinate];
        break;
    }
    return record;
}

void ZTK_RCF_UTIL_IMPL::cache_hacked_inputs(const INPUT_CACHE_SWITCHES& switches)
{
    // Comes before the assertion below, so a run without these switches does not need a boundary
    // port manager.
    if (!switches.ram_hack && !switches.mac_hack)
        return;
    INTERNAL_ASSERT(m_bp_manager);
    for (const CDB_ATOM_NODE* atom : *m_netlist) {
        if (!atom || !((switches.ram_hack && atom->is_ram()) || (switches.mac_hack && atom->is_mac_out())))
            continue;
        const int pid = partition_of(atom);
        // BPM_OPEN means that the atom has no partition, so it must be ruled out before the id is
        // passed to get_partition().
        if (pid == BPM_OPEN || !is_preserved_source(m_bp_manager->get_partition(pid).source))
            continue;
        // Marks all inputs of the atom, including those without a source. An input that already
        // has a record keeps it.
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            m_iterm_set.emplace(
                input_key(atom->get_instance_name_id(), iterm->get_any_usage_as(), iterm->get_port_index()),
                ZTK_RCF_ITERM_INFO{});
    }
}

void ZTK_RCF_UTIL_IMPL::count_constrained_inputs(const INPUT_CACHE_SWITCHES& switches) const
{
    if (!m_bp_manager || !switches.count_constrained)
        return;
    int constrained = 0;
    int all = 0;
    for (const CDB_ATOM_NODE* atom : *m_netlist) {
        if (!atom)
            continue;
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source();
            // Inputs without a source have no route to constrain, so they are left out of both
            // numbers.
            if (!source)
                continue;
            ++all;
            // Looks for the exact key and not through lookup(), so the count shows what the cache
            // holds, without the fallbacks to RAM output names or bit 0.
            if (find(input_key(atom->get_instance_name_id(), iterm->get_any_usage_as(), iterm->get_port_index()))) {
                ++constrained;
            } else if (switches.debug) {
                const std::string key = destination_key(
                    atom->get_string_hpath(), DBS_TRANSLATOR::get_debug_string_name(iterm->get_any_usage_as()),
                    iterm->get_port_index());
                ztk_debug_print("Unconstrained iterm %d %d : %d -> %d : %s -> %s", atom->get_id(),
                                static_cast<int>(iterm->get_any_usage_as()), partition_of(source->get_my_node()),
                                partition_of(atom), source->get_string_hpath().c_str(), key.c_str());
            }
        }
    }
    ztk_debug_print("Found %d / %d constrained iterms", constrained, all);
}

// Works by exclusion in two passes: the first collects the sources of unconstrained inputs, the
// second stores the outputs not among them. One pass would not do, since the inputs of an output
// can belong to atoms that come later in the netlist.
void ZTK_RCF_UTIL_IMPL::cache_constrained_oterms()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_RCF_UTIL_IMPL::cache_constrained_oterms");
    INTERNAL_ASSERT(m_netlist);
    INTERNAL_ASSERT(m_rcf);
    std::unordered_set<const CDB_ATOM_OTERM*> partly_constrained;
    for (const CDB_ATOM_NODE* atom : *m_netlist) {
        if (!atom)
            continue;
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            if (iterm->get_source() && !lookup(iterm))
                partly_constrained.insert(iterm->get_source());
        }
    }
    for (const CDB_ATOM_NODE* atom : *m_netlist) {
        if (!atom)
            continue;
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            // An output without fanouts is in no one's way here and counts as fully constrained.
            if (!partly_constrained.contains(oterm))
                m_oterm_set.insert(output_key(oterm));
        }
    }
    ztk_debug_print("Found %d fully constrained oterms", static_cast<int>(m_oterm_set.size()));
}

const ZTK_RCF_ITERM_INFO* ZTK_RCF_UTIL_IMPL::find(TERMINAL_KEY key) const
{
    const auto found = m_iterm_set.find(key);
    return found == m_iterm_set.end() ? nullptr : &found->second;
}

// Tries the node's own name first. For RAMs, with the setting on, it then tries the names of the
// outputs in turn, mirroring the names under which cache_destination() filed the record.
const ZTK_RCF_ITERM_INFO* ZTK_RCF_UTIL_IMPL::find_at_index(const CDB_ATOM_ITERM* iterm, int port_index) const
{
    const CDB_ATOM_NODE* node = iterm->get_my_node();
    if (const ZTK_RCF_ITERM_INFO* info =
            find(input_key(node->get_instance_name_id(), iterm->get_any_usage_as(), port_index)))
        return info;
    if (!s_try_all_oterms_for_rams || !node->is_ram())
        return nullptr;
    for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
        if (const ZTK_RCF_ITERM_INFO* info =
                find(input_key(oterm->get_instance_name_id(), iterm->get_any_usage_as(), port_index)))
            return info;
    }
    return nullptr;
}

// Tries the input at its own index, and then at index 0 if may_sit_on_bit_zero() allows it. The
// pointer refers to the record inside the cache, or is null for an input without one.
const ZTK_RCF_ITERM_INFO* ZTK_RCF_UTIL_IMPL::lookup(const CDB_ATOM_ITERM* iterm) const
{
    INTERNAL_ASSERT(iterm);
    INTERNAL_ASSERT_TEXT(iterm->get_my_node(), "node");
    if (const ZTK_RCF_ITERM_INFO* info = find_at_index(iterm, iterm->get_port_index()))
        return info;
    if (!may_sit_on_bit_zero(iterm))
        return nullptr;
    return find_at_index(iterm, 0);
}

// Decides whether an input without a record of its own may use that of index 0. It applies to RAM
// inputs with a source, and while the split-RAM mode is on.
bool ZTK_RCF_UTIL_IMPL::may_sit_on_bit_zero(const CDB_ATOM_ITERM* iterm) const
{
    const CDB_ATOM_NODE* node = iterm->get_my_node();
    if (!iterm->get_source() || !node->is_ram() || !m_try_harder_for_split_rams)
        return false;
    const DB_INPUT_PORT_TYPE port_type = iterm->get_port_type();
    if (port_type == DB_PORT_A_BYTE_ENABLE || port_type == DB_PORT_B_BYTE_ENABLE)
        return true;
    if (CUT_LCELL_UTIL::node_is_comb_gnd(iterm->get_source_node()))
        return true;
    // Index 0 has just been tried by lookup(), so there is nothing more to gain from a second try.
    if (iterm->get_port_index() == 0)
        return false;
    // An input driven by the same source as bit 0 of its port may share its record: if bits 0 and
    // 5 have one source, a miss at index 5 falls back to index 0.
    const CDB_ATOM_ITERM* bit_zero = node->get_input_term_by_type(port_type, 0);
    return bit_zero && bit_zero->get_source() == iterm->get_source();
}

bool ZTK_RCF_UTIL_IMPL::is_oterm_fully_routing_constrained(const CDB_ATOM_OTERM* oterm) const
{
    // Answers without building a key when no output qualified, so the port type check in
    // output_key() is not reached.
    if (m_oterm_set.empty())
        return false;
    return m_oterm_set.contains(output_key(oterm));
}

// Gives a new input the record of an old one, for example when an input is moved to another atom.
// The old entry stays. If the old input has no record, nothing happens and new_iterm is not looked
// at.
void ZTK_RCF_UTIL_IMPL::update(const CDB_ATOM_ITERM* old_iterm, const CDB_ATOM_ITERM* new_iterm)
{
    const ZTK_RCF_ITERM_INFO* info = lookup(old_iterm);
    if (!info)
        return;
    INTERNAL_ASSERT(new_iterm);
    const ZTK_RCF_ITERM_INFO copy = *info;
    // Stored under the new input's exact key, even if the old record was found through a RAM
    // output name or bit 0. A record that the new input already has is kept.
    m_iterm_set.emplace(input_key(new_iterm->get_my_node()->get_instance_name_id(), new_iterm->get_any_usage_as(),
                                  new_iterm->get_port_index()),
                        copy);
}

bool ZTK_RCF_UTIL_IMPL::should_preserve_routing(const CDB_ATOM_NODE* atom) const
{
    const int pid = partition_of(atom);
    if (pid == BPM_OPEN)
        return false;
    const BPM_PARTITION& partition = m_bp_manager->get_partition(pid);
    // A partition qualifies by a post-fit source or by a preservation level other than netlist.
    // The answer decides about debug messages and does not change what is cached.
    return is_preserved_source(partition.source) || partition.level != BPM_PRESERVE_NETLIST;
}

int ZTK_RCF_UTIL_IMPL::partition_of(const CDB_ATOM_NODE* atom) const
{
    // Folds a missing manager and a null atom into BPM_OPEN, so callers have one value to test
    // for.
    return m_bp_manager && atom ? m_bp_manager->get_node_partition(atom) : BPM_OPEN;
}

DEV_LOCATION ZTK_RCF_UTIL_IMPL::location_of(DEV_GLOBAL_ID gid) const
{
    return m_die_info->get_location(gid);
}

ZTK_RCF_UTIL::ZTK_RCF_UTIL(CDB_ATOM_NETLIST* netlist, RCF_INTERFACE_WRAPPER* rcf, bool require_placement)
    : m_impl(std::make_unique<ZTK_RCF_UTIL_IMPL>(netlist, rcf, require_placement))
{
    INTERNAL_ASSERT(m_impl);
}

ZTK_RCF_UTIL::~ZTK_RCF_UTIL() = default;

bool ZTK_RCF_UTIL::family_supports_rcf_util(DEV_FAMILY_ENUM family)
{
    const DEV_FAMILY_MANAGER families;
    // The excluding trait is tested first and wins: a family in the list above is still refused if
    // it has that trait.
    if (families.test_trait_of(family, k_no_rcf_trait))
        return false;
    return std::ranges::find(k_rcf_families, family) != std::end(k_rcf_families) ||
           families.test_trait_of(family, k_rcf_trait);
}

// True means that a record exists, even one with default hop values, so the values alone do not
// tell whether the input is constrained.
bool ZTK_RCF_UTIL::is_iterm_routing_constrained(const CDB_ATOM_ITERM* iterm, int* last_hop_value_0,
                                                int* last_hop_value_1) const
{
    INTERNAL_ASSERT(m_impl);
    const ZTK_RCF_ITERM_INFO* info = m_impl->lookup(iterm);
    if (!info)
        return false;
    // The values are written when both pointers are given. With one of them null, neither is
    // touched, and the same goes for an input without a record.
    if (last_hop_value_0 && last_hop_value_1) {
        *last_hop_value_0 = info->last_hop_value_0;
        *last_hop_value_1 = info->last_hop_value_1;
    }
    return true;
}

const ZTK_RCF_ITERM_INFO* ZTK_RCF_UTIL::get_constrained_iterm_info(const CDB_ATOM_ITERM* iterm) const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->lookup(iterm);
}

bool ZTK_RCF_UTIL::is_oterm_fully_routing_constrained(const CDB_ATOM_OTERM* oterm) const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->is_oterm_fully_routing_constrained(oterm);
}

// Inputs without a source do not count against the node, so a node without driven inputs and
// without outputs is fully constrained.
bool ZTK_RCF_UTIL::is_node_fully_routing_constrained(const CDB_ATOM_NODE* node) const
{
    INTERNAL_ASSERT(m_impl);
    INTERNAL_ASSERT(node);
    for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
        if (iterm->get_source() && !m_impl->lookup(iterm))
            return false;
    }
    // The outputs are checked against the set fixed at construction, while the inputs above follow
    // the current split-RAM mode. Turning that mode on can therefore make more inputs pass, but no
    // more outputs.
    for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
        if (!m_impl->is_oterm_fully_routing_constrained(oterm))
            return false;
    }
    return true;
}

void ZTK_RCF_UTIL::update_iterm_routing_preservation_info(const CDB_ATOM_ITERM* old_iterm,
                                                          const CDB_ATOM_ITERM* new_iterm)
{
    INTERNAL_ASSERT(m_impl);
    m_impl->update(old_iterm, new_iterm);
}

// Takes effect for later input lookups, including the one with which an update finds the old
// record. The caches are not rebuilt, so the mode can be switched on and off around a group of
// queries.
void ZTK_RCF_UTIL::enable_try_harder_mode_for_split_rams(bool enable)
{
    INTERNAL_ASSERT(m_impl);
    m_impl->set_try_harder_for_split_rams(enable);
}
