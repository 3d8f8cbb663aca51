/*
 * Compares the post-fit atoms of the current netlist with the netlist stored under DBM_TYPE_MAP,
 * and reports the preservation failures it records. The earlier netlist is first indexed by atom
 * name; the current atoms are then looked up there, their parameters compared through a filtering
 * comparator and, where routing is preserved, the sources of their inputs as well. The
 * boundary-port manager supplies the partition source and preservation level that decide how much
 * of an atom is compared. The index must be filled before the comparison, and it points into
 * m_old_entries, which has to stay loaded as long as the index is used.
 */
#include "db/ztk/ztk_postfit_compare.h"

#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"
#include "platform/toolbox/cut_atom_dumper.h"
#include "platform/toolbox/cut_compare_atoms.h"

#include <algorithm>

namespace {

constexpr const char* k_table_name = "Incremental Compilation Preservation Failures";
constexpr const char* k_section_suffix = " Incremental Compilation Section";

/// The atoms of the logic analyser and of the partitions' tie-offs, which a fit makes anew.
constexpr std::string_view k_tapwell_prefixes[] = {
    "corvani_internal_jtag",   "corvani_reserved_t", "sld_hub:auto_hub",
    "sld_tapwell:random_test", "~ZIC_CREATED_GND",   "ZIC_TAPWELL_GND",
};

/// Families whose post-fit netlists cannot be compared.
constexpr DEV_FAMILY_ENUM k_unsupported_families[] = {DEV_FAMILY_CLX, DEV_FAMILY_CLXIV};

// Indexed directly by the failure reason, so the order of the texts must follow the enumerators.
const char* const k_failure_texts[] = {"Atom added", "Atom deleted", "Atom parameters changed",
                                       "Atom connection changed"};

/// Which parameters a preserved atom must keep: some change with every fit, others only with the routing.
template <class ID>
struct COMPARE_FILTER_ROW {
    ID id;
    bool needs_preserved_routing; // false: never compared
};

// These tables list exceptions only: a parameter without a row is compared whatever the
// preservation level.
constexpr COMPARE_FILTER_ROW<CGA_UINT_DATA_ENUM> k_uint_filters[] = {
    {CGA_UINT_UNPRESERVED_BY_FIT_2, false},
    {CGA_UINT_UNPRESERVED_BY_FIT_3, false},
    {CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, true},
};
constexpr COMPARE_FILTER_ROW<CGA_INT_DATA_ENUM> k_int_filters[] = {
    {CGA_INT_ROUTING_DEPENDENT_120, true},
};
constexpr COMPARE_FILTER_ROW<CGA_BOOL_DATA_ENUM> k_bool_filters[] = {
    {CGA_BOOL_UNPRESERVED_BY_FIT_0, false},
    {CGA_BOOL_ROUTING_DEPENDENT_10, true},
    {CGA_BOOL_ROUTING_DEPENDENT_90, true},
};

// Narrows the base comparison to the parameters that a preserved atom must keep. The routing flag
// belongs to one atom's partition, so it has to be set again before each atom is compared. The
// using-declaration keeps the base overloads for other parameter kinds visible, which the
// overrides here would otherwise hide.
class ZTK_POSTFIT_COMPARE_ATOMS : public CUT_COMPARE_ATOMS {
public:
    explicit ZTK_POSTFIT_COMPARE_ATOMS(const char* debug_switch) : CUT_COMPARE_ATOMS(debug_switch, debug_switch) {}

    void set_preserve_routing(bool preserve_routing) { m_preserve_routing = preserve_routing; }

    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_UINT_DATA_ENUM id) const override
    {
        return passes(k_uint_filters, id);
    }
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_INT_DATA_ENUM id) const override { return passes(k_int_filters, id); }
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_BOOL_DATA_ENUM id) const override
    {
        return passes(k_bool_filters, id);
    }
    // Logic cells are repacked whenever they are routed anew.
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_LUTMASK_DATA_ENUM) const override { return m_preserve_routing; }
    using CUT_COMPARE_ATOMS::is_valid_for_compare;

private:
    // An id without a row passes. For CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0 the row holds true, so the
    // result is the routing flag itself; for CGA_UINT_UNPRESERVED_BY_FIT_2 it holds false, and the
    // parameter is skipped even with routing preserved.
    template <class ID, std::size_t N>
    bool passes(const COMPARE_FILTER_ROW<ID> (&rows)[N], ID id) const
    {
        const auto row = std::find_if(std::begin(rows), std::end(rows), [id](const auto& r) { return r.id == id; });
        return row == std::end(rows) || (row->needs_preserved_routing && m_preserve_routing);
    }

    // False until set, so a fresh comparator skips the look-up table masks and the
    // routing-dependent parameters.
    bool m_preserve_routing = false;
};

/// The atom that drives the input; null for a missing or unconnected one.
const CDB_ATOM_NODE* get_source_atom(const CDB_ATOM_ITERM* input)
{
    return input ? input->get_source_node() : nullptr;
}

} // namespace

ZTK_POSTFIT_COMPARE_UTIL::ZTK_POSTFIT_COMPARE_UTIL(CMP_FACADE* facade, BPM_BOUNDARY_PORT_MANAGER* bp_manager,
                                                   CDB_ATOM_NETLIST* netlist)
    : m_facade(facade), m_bp_manager(bp_manager), m_netlist(netlist), m_debug(cfg_is_on("ztk_postfit_compare_debug"))
{}

ZTK_POSTFIT_COMPARE_UTIL::~ZTK_POSTFIT_COMPARE_UTIL() = default;

const char* ZTK_POSTFIT_COMPARE_UTIL::get_failure_text(e_ZTK_POSTFIT_COMPARE_FAILURE_REASON_ENUM reason)
{
    return k_failure_texts[reason];
}

bool ZTK_POSTFIT_COMPARE_UTIL::compare_postfit_netlist_to_disk()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZIC Postfit netlist compare");
    // An unsupported family gives the same false as a difference, but no netlist is read and no
    // report is made.
    if (!supports_family())
        return false;
    // Fills the two maps that compare_netlist() searches, so it has to come first.
    read_previous_netlists();
    const bool is_same = compare_netlist();
    if (m_debug) {
        ztk_debug_print(is_same ? "ZTK_POSTFIT_COMPARE: Post_fit netlist is the SAME from previous compilation!"
                                : "ZTK_POSTFIT_COMPARE: Post_fit netlist is DIFFERENT from previous compilation");
    }
    // m_failures is filled during the comparison; the table is made only when it has at least one
    // row.
    if (!m_failures.empty())
        generate_report();
    return is_same;
}

// Succeeds only when both databases were read; after a false result, one of the two members may
// still hold what was read.
bool ZTK_POSTFIT_COMPARE_UTIL::read_incr_databases(const IDU_PARTITION* partition)
{
    m_old_chip = ZTK_DB_UTIL::read_cdb(partition, DBM_TYPE_CMP);
    m_old_cap = ZTK_DB_UTIL::read_hdb(partition, DBM_TYPE_CMP);
    if (m_old_chip && m_old_cap)
        return true;
    ztk_debug_print("No CDB or HDB file for partition %s from previous compilation", partition->get_name().c_str());
    return false;
}

// ---- The predicates of the comparison.

bool ZTK_POSTFIT_COMPARE_UTIL::supports_family() const
{
    return std::ranges::find(k_unsupported_families, m_facade->get_family()) == std::end(k_unsupported_families);
}

bool ZTK_POSTFIT_COMPARE_UTIL::supports_partition(int partition_id) const
{
    return m_bp_manager->get_partition(partition_id).source == BPM_PARTITION_SOURCE_POST_FIT;
}

bool ZTK_POSTFIT_COMPARE_UTIL::is_post_fit_atom(const CDB_ATOM_NODE* atom) const
{
    return supports_partition(m_bp_manager->get_node_partition(atom));
}

bool ZTK_POSTFIT_COMPARE_UTIL::preserve_routing(int partition_id) const
{
    return m_bp_manager->get_partition(partition_id).level == BPM_PRESERVE_ROUTING;
}

bool ZTK_POSTFIT_COMPARE_UTIL::is_boundary_port_atom(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_TYPE type = atom->get_atom_type();
    return type == CDB_ATOM_BOUNDARY_PORT_ENUM || type == CDB_ATOM_BOX_ENUM;
}

// Matches from the start of the full path, so "sld_hub:auto_hub" followed by anything counts,
// while the same text below another instance does not.
bool ZTK_POSTFIT_COMPARE_UTIL::is_tapwell_atom(const CDB_ATOM_NODE* atom)
{
    const std::string name = atom->get_string_hpath();
    return std::ranges::any_of(k_tapwell_prefixes, [&](std::string_view prefix) { return name.starts_with(prefix); });
}

bool ZTK_POSTFIT_COMPARE_UTIL::supports_compare_atom(const CDB_ATOM_NODE* atom) const
{
    return is_post_fit_atom(atom) && !is_tapwell_atom(atom);
}

// A null atom answers true, and this test comes first because the other two conditions dereference
// the atom. RAM atoms are left out even when their partition preserves routing.
bool ZTK_POSTFIT_COMPARE_UTIL::supports_compare_atom_connections(const CDB_ATOM_NODE* atom) const
{
    return !atom || (!atom->is_ram() && preserve_routing(m_bp_manager->get_node_partition(atom)));
}

// ---- The netlist that the fit started from.

bool ZTK_POSTFIT_COMPARE_UTIL::read_databases()
{
    const std::string revision = m_facade->get_output_base_name();
    // A read that throws skips its own assignment and whatever follows it in the block. The
    // exception goes no further, and the null check below turns a missing database into a false
    // result.
    try {
        m_old_cap =
            HDB_CMP_ACTION_PT_INSTANCE::read_pdb(dbm_get_segment_file(revision, DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY));
        m_old_entries = CDB_DB_ENTRIES::load(dbm_get_segment_file(revision, DBM_TYPE_MAP, DBM_SEGMENT::NETLIST));
    } catch (const PDB_DATABASE_EXCEPTION&) {
    }
    if (!m_old_cap || !m_old_entries) {
        ztk_debug_print("No CDB or HDB file from previous compile");
        return false;
    }
    // Both index_previous_atoms() and the debug dump use this entry without testing it.
    INTERNAL_ASSERT_TEXT(m_old_entries->get_chip_db_entry(), "m_old_chip");
    return true;
}

bool ZTK_POSTFIT_COMPARE_UTIL::read_previous_netlists()
{
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
    if (read_databases()) {
        {
            // The names of the previous atoms are taken while this scope on the old action point
            // is in force. The inner braces end the scope before m_old_cap is released, and before
            // the current netlist is dumped.
            const HDB_CAP_INST_SCOPE previous_names(m_old_cap.get());
            index_previous_atoms();
            if (m_debug)
                dump_netlist(m_old_entries->get_chip_db_entry(), ".old_netlist");
        }
        // Only the action point can go: the names have been copied as strings by now, but
        // m_previous_atoms still points at atoms held by m_old_entries.
        m_old_cap.reset();
    }
    if (m_debug)
        dump_netlist(m_facade->get_chip_entry(), ".new_netlist");
    return true;
}

// Builds two maps with different contents. m_previous_atoms finds a partner by name and leaves out
// boundary ports and tapwell atoms; m_previous_names covers every atom, because any of them may be
// the source of a compared input. If two atoms share a name, the first stays in m_previous_atoms.
void ZTK_POSTFIT_COMPARE_UTIL::index_previous_atoms()
{
    const CDB_ATOM_NETLIST* netlist = m_old_entries->get_chip_db_entry()->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    for (const CDB_ATOM_NODE* atom : *netlist) {
        std::string name = atom->get_string_hpath();
        // The name is copied here, so that it can still be moved into the second map below.
        if (!is_boundary_port_atom(atom) && !is_tapwell_atom(atom))
            m_previous_atoms.try_emplace(name, atom);
        m_previous_names.emplace(atom, std::move(name));
    }
}

void ZTK_POSTFIT_COMPARE_UTIL::dump_netlist(const CDB_CHIP_DB_ENTRY* chip, const char* suffix) const
{
    CUT_ATOM_DUMPER(chip).dump_current_atom_netlist(m_facade->get_output_base_name() + suffix);
}

// ---- The comparison.

bool ZTK_POSTFIT_COMPARE_UTIL::compare_netlist()
{
    ZTK_POSTFIT_COMPARE_ATOMS comparator("ztk_postfit_compare_debug_verbose");
    bool is_same = true;
    int compared = 0;
    for (const CDB_ATOM_NODE* atom : *m_netlist) {
        if (!supports_compare_atom(atom))
            continue;
        ++compared;
        // Neighbouring atoms may lie in partitions with different levels, so the filter is set
        // before each equivalence test.
        comparator.set_preserve_routing(preserve_routing(m_bp_manager->get_node_partition(atom)));
        const std::string name = atom->get_string_hpath();
        const auto previous = m_previous_atoms.find(name);
        if (previous == m_previous_atoms.end()) {
            is_same = false;
            continue;
        }
        if (!comparator.are_atoms_equivalent(atom, previous->second)) {
            is_same = false;
            if (m_debug)
                ztk_debug_print("ZTK_POSTFIT_COMPARE: ATOM %s param changed\n", name.c_str());
            add_failure(name, ATOM_PARAMETERS_CHANGED);
        }
        // The call stands to the left of the && so that it runs, and records its failure, even
        // when is_same is already false.
        if (supports_compare_atom_connections(atom))
            is_same = compare_atom_connections(atom, previous->second) && is_same;
    }
    ztk_debug_print("ZTK_POSTFIT_COMPARE: Compared %d post-fit atoms", compared);
    return is_same;
}

// Pairs the inputs by position and stops at the first change, so an atom gets at most one
// connection failure however many inputs differ. Sources are compared by full path, since the two
// netlists hold different node objects.
bool ZTK_POSTFIT_COMPARE_UTIL::compare_atom_connections(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* previous)
{
    const std::vector<const CDB_ATOM_ITERM*> inputs(atom->iterms().begin(), atom->iterms().end());
    const std::vector<const CDB_ATOM_ITERM*> previous_inputs(previous->iterms().begin(), previous->iterms().end());
    for (std::size_t position = 0; position < inputs.size(); ++position) {
        // Guards against a previous atom with fewer inputs: with three inputs now and two before,
        // position 2 gets null, which counts as a change if a post-fit atom drives that input now.
        const CDB_ATOM_ITERM* previous_input = position < previous_inputs.size() ? previous_inputs[position] : nullptr;
        const CDB_ATOM_NODE* source = get_source_atom(inputs[position]);
        const CDB_ATOM_NODE* previous_source = get_source_atom(previous_input);
        // A source that the fit was free to change says nothing about the atom.
        if (source && !is_post_fit_atom(source))
            continue;
        // Unconnected on both sides is no change; an input that has lost its source goes on and
        // counts as changed.
        if (!source && !previous_source)
            continue;
        bool is_changed = !source || !inputs[position] || !previous_input;
        if (!is_changed) {
            // A previous input that had no source is not found here and yields an empty name,
            // which differs from the name of the source that drives the input now.
            const auto previous_name = m_previous_names.find(previous_source);
            is_changed = source->get_string_hpath() !=
                         (previous_name == m_previous_names.end() ? std::string() : previous_name->second);
            if (is_changed && m_debug)
                ztk_debug_print("ZTK_POSTFIT_COMPARE: ATOM %s port changed\n", atom->get_string_hpath().c_str());
        }
        if (is_changed) {
            add_failure(atom->get_string_hpath(), ATOM_CONNECTION_CHANGED);
            return false;
        }
    }
    return true;
}

// Keeps the first reason for each atom. When both parameters and a connection changed, the
// parameter failure was added first and is the one reported.
void ZTK_POSTFIT_COMPARE_UTIL::add_failure(const std::string& name, e_ZTK_POSTFIT_COMPARE_FAILURE_REASON_ENUM reason)
{
    m_failures.try_emplace(name, reason);
}

void ZTK_POSTFIT_COMPARE_UTIL::generate_report() const
{
    std::unique_ptr<RDB_TABLE_OBJECT> table_object = rdb_create_table(k_table_name);
    INTERNAL_ASSERT(table_object);
    table_object->add_string_row({"Atom", "Preservation Failure"});
    for (const auto& [name, reason] : m_failures) {
        table_object->add_string_row({name, get_failure_text(reason)});
        ztk_debug_print("ZTK_POSTFIT_COMPARE: Mismatch: Atom: %s Reason: %s", name.c_str(), get_failure_text(reason));
    }
    RDB_REPORT* rdb_report = m_facade->get_report();
    INTERNAL_ASSERT(rdb_report);
    RDB_FOLDER_OBJECT* results_folder = rdb_report->get_current_folder();
    INTERNAL_ASSERT(results_folder);
    // The folder is named after the current one: a current folder "Fitter" gives "Fitter
    // Incremental Compilation Section". The suffix brings its own leading space.
    RDB_FOLDER_OBJECT* target_folder =
        rdb_get_folder_by_name(results_folder, results_folder->get_name() + k_section_suffix, true);
    INTERNAL_ASSERT(target_folder);
    // Ownership of the table passes on here, so table_object must not be used afterwards.
    rdb_add_or_merge_table(target_folder, std::move(table_object));
}
