#include "host/family_fitter/ffit_partitions.h"

#include "db/ztk/ztk_pr_utility.h"
#include "host/family_fitter/ffit_boundary_atoms.h"
#include "host/family_fitter/ffit_by_name.h"
#include "host/family_fitter/ffit_earlier_routing.h"
#include "host/family_fitter/ffit_name_ids.h"
#include "host/family_fitter/ffit_rapid_recompile.h"
#include "host/family_fitter/ffit_shared_partition_files.h"
#include "host/family_fitter/ffit_synthesis_shapes.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/flat_map.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/parts_ahead.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/base/ztl_object_pool.h"
#include "platform/base/ztl_text_store.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/netlist/cdb_netlist_changes.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_short_paths.h"
#include "platform/project/idu_partition.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

BPM_BOUNDARY_PORT_MANAGER* active_partitions()
{
    return DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager)();
}

// The netlist types whose atoms are to carry the places of the partition's last fit.
bool takes_fitted_netlist(BPM_PARTITION_SOURCE source)
{
    return source == BPM_PARTITION_SOURCE_POST_FIT || source == BPM_PARTITION_SOURCE_POST_FIT_STRICT ||
           source == BPM_PARTITION_SOURCE_IMPORTED_POST_FIT;
}

// A stage's name tree is held by the merge's store of the trees that it read, or by the merge of a hybrid netlist.
struct STORED_STAGE {
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    const HDB_CMP_ACTION_PT_INSTANCE* hierarchy = nullptr;

    const CDB_ATOM_NETLIST* netlist() const { return chip ? chip->get_atom_netlist() : nullptr; }
};

// What the merge reads of a stage of a partition in records, rather than as a netlist, with the stage's name tree.
template <class RECORDS>
struct STAGE_RECORDS {
    RECORDS records;
    const HDB_CMP_ACTION_PT_INSTANCE* hierarchy = nullptr;

    bool has_netlist() const { return records.has_netlist && hierarchy; }
};

// What the merge takes of a partition's fitted stage, or of its hybrid netlist: the places of the atoms, which it
// gives the atoms of the same names, and the entry's regions and device.
using FITTED_STAGE = STAGE_RECORDS<CDB_STORED_PLACES>;
// The synthesis that a partition's last fit was made from, whose atoms are compared with the partition's.
using SYNTHESIZED_STAGE = STAGE_RECORDS<CDB_STORED_SHAPES>;

// The places of a stage read whole, as one whose boundary atoms are taken too is.
FITTED_STAGE places_of(STORED_STAGE&& whole)
{
    return {cdb_stored_places_of(std::move(whole.chip)), whole.hierarchy};
}

// The name trees of the stored partitions, which stay as long as the store.
class STORED_HIERARCHIES {
public:
    // Throws PDB_DATABASE_EXCEPTION for a damaged file; null when there is none.
    const HDB_CMP_ACTION_PT_INSTANCE* read(const CMP_PARTITION_DATABASE& database)
    {
        const std::string file = database.get_file(DBM_SEGMENT::HIERARCHY);
        if (const HIERARCHY* hierarchy = m_read.find(file))
            return hierarchy->get();
        HIERARCHY hierarchy = file == m_ahead_file && m_ahead.valid() ? m_ahead.get() : database.read_hierarchy();
        const HDB_CMP_ACTION_PT_INSTANCE* read = hierarchy.get();
        if (hierarchy)
            m_read.add(file, std::move(hierarchy));
        return read;
    }

    // Starts the read of the database's tree on a thread of its own, for the first read() of the database's file to
    // take, as the merge's first read of a tree is long and its start needs none. Nothing may write the file while the
    // store stands. A read that fails fails where read() takes it, and is not told where none does.
    void read_ahead(const CMP_PARTITION_DATABASE& database)
    {
        m_ahead_file = database.get_file(DBM_SEGMENT::HIERARCHY);
        m_ahead = gen_start_beside([database] {
            const ZTL_OBJECT_POOL::THREAD_SCOPE pool;
            return database.read_hierarchy();
        });
    }

    // The names of the database's tree, as read() answers them, but where the file holds those of `names` but for
    // their flags, as the tree of a fit holds those of the synthesis that it was fitted from, `names`, which the store
    // holds, stands for the tree: finding a stage's atoms by their names asks nothing of the flags.
    const HDB_CMP_ACTION_PT_INSTANCE* read_names(const CMP_PARTITION_DATABASE& database,
                                                 const HDB_CMP_ACTION_PT_INSTANCE* names)
    {
        const std::string file = database.get_file(DBM_SEGMENT::HIERARCHY);
        if (const HIERARCHY* hierarchy = m_read.find(file))
            return hierarchy->get();
        if (const HDB_CMP_ACTION_PT_INSTANCE* const* named = m_named.find(file))
            return *named;
        if (names && FIO_FILE_SYSTEM::exists(file) && names->holds_names_but_flags_of(file)) {
            m_named.add(file, names);
            return names;
        }
        return read(database);
    }

    // The tree read of the database's file, or of one of the same bytes, which the caller now owns; null when none was.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> take(const CMP_PARTITION_DATABASE& database)
    {
        std::optional<HIERARCHY> taken = m_read.remove(database.get_file(DBM_SEGMENT::HIERARCHY));
        if (!taken)
            return nullptr;
        std::erase_if(m_ids, [&](const IDS& ids) { return ids.tree == taken->get(); });
        m_named.remove_if([&](const HDB_CMP_ACTION_PT_INSTANCE* names) { return names == taken->get(); });
        return std::move(*taken);
    }

    // The ids of a tree that the store holds that stand for the current tree's names, found as they are asked about
    // and kept as long as the tree. `current_file` is the file that the current tree was read from. A recompile's
    // stored trees mostly hold the current tree's names, which their files tell at the cost of comparing them.
    FFIT_STORED_NAMES& ids_of(const HDB_CMP_ACTION_PT_INSTANCE& tree, HDB_OWN_PATHS& current,
                              const std::string& current_file)
    {
        const auto found = std::ranges::find(m_ids, &tree, &IDS::tree);
        if (found != m_ids.end())
            return *found->ids;
        const std::string* file = m_read.file_of([&](const HIERARCHY& read) { return read.get() == &tree; });
        const bool holds_same_names = file && tree.holds_names_of(current.tree(), *file, current_file);
        return *m_ids.emplace_back(&tree, std::make_unique<FFIT_STORED_NAMES>(tree, current, holds_same_names)).ids;
    }

private:
    using HIERARCHY = std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>;
    struct IDS {
        const HDB_CMP_ACTION_PT_INSTANCE* tree;
        std::unique_ptr<FFIT_STORED_NAMES> ids;
    };
    FFIT_SHARED_PARTITION_FILES<HIERARCHY> m_read;
    FFIT_SHARED_PARTITION_FILES<const HDB_CMP_ACTION_PT_INSTANCE*>
        m_named;            // trees of m_read that stand for other files'
    std::vector<IDS> m_ids; // of trees that m_read holds
    std::string m_ahead_file;
    std::future<HIERARCHY> m_ahead; // the read of m_ahead_file, until read() takes it; last, as it reads no other
};

// Throws PDB_DATABASE_EXCEPTION for a damaged database; empty when the stage is not stored.
STORED_STAGE read_stage(const CMP_PARTITION_DATABASE& database, STORED_HIERARCHIES& hierarchies)
{
    if (!database.exists())
        return {};
    STORED_STAGE stored{database.read_chip(), nullptr};
    stored.hierarchy = hierarchies.read(database);
    if (!stored.netlist() || !stored.hierarchy)
        return {};
    return stored;
}

// The same for a stage of which the records that `read` takes from its chip database are enough: its netlist's atoms
// are not made, and what `read` leaves of the file is not read. `hierarchy` answers the stage's name tree.
template <class HIERARCHY, class READ, class RECORDS = std::invoke_result_t<const READ&, const std::string&>>
STAGE_RECORDS<RECORDS> read_stage_records(const CMP_PARTITION_DATABASE& database, const HIERARCHY& hierarchy,
                                          const READ& read)
{
    if (!database.exists())
        return {};
    STAGE_RECORDS<RECORDS> stage;
    if (const std::string file = database.get_file(DBM_SEGMENT::NETLIST); FIO_FILE_SYSTEM::exists(file))
        stage.records = read(file);
    stage.hierarchy = hierarchy();
    if (!stage.has_netlist())
        return {};
    return stage;
}

// `synthesis_names` is the tree of the synthesis that the stage was fitted from, which the store holds, where it
// may stand for the stage's own (STORED_HIERARCHIES::read_names). `read_places` reads the places from the stage's
// file, as cdb_load_chip_places does.
template <class READ_PLACES>
FITTED_STAGE read_fitted_stage(const CMP_PARTITION_DATABASE& database, STORED_HIERARCHIES& hierarchies,
                               const HDB_CMP_ACTION_PT_INSTANCE* synthesis_names, const READ_PLACES& read_places)
{
    return read_stage_records(
        database, [&] { return hierarchies.read_names(database, synthesis_names); }, read_places);
}

FITTED_STAGE read_fitted_stage(const CMP_PARTITION_DATABASE& database, STORED_HIERARCHIES& hierarchies)
{
    return read_fitted_stage(database, hierarchies, nullptr, &cdb_load_chip_places);
}

// A hybrid netlist's places, with the name tree that it was written from, which its file holds.
FITTED_STAGE read_hybrid_stage(const CMP_PARTITION_DATABASE& database, const HDB_CMP_ACTION_PT_INSTANCE& names)
{
    return read_stage_records(
        database, [&] { return &names; }, &cdb_load_chip_places);
}

SYNTHESIZED_STAGE read_synthesized_stage(const CMP_PARTITION_DATABASE& database, STORED_HIERARCHIES& hierarchies)
{
    return read_stage_records(
        database, [&] { return hierarchies.read(database); }, &cdb_load_chip_shapes);
}

// A stage that the partition does not take is not read, but a damaged file of it ends the merge as a read would: its
// chip database is checked whole, and the names of its tree, which the other partitions share, are read, as the fitted
// stage's are from the tree of the synthesis that it was fitted from.
void check_unread_stage(const CMP_PARTITION_DATABASE& database, STORED_HIERARCHIES& hierarchies,
                        const HDB_CMP_ACTION_PT_INSTANCE* synthesis_names)
{
    pdb_check_file(database.get_file(DBM_SEGMENT::NETLIST));
    hierarchies.read_names(database, synthesis_names);
}

// The atoms of each partition, by partition id.
using PARTITION_ATOMS = std::vector<std::vector<CDB_ATOM_NODE*>>;

// The same from one walk of the netlist, with the place of each atom in the netlist's order.
struct ATOMS_IN_ORDER {
    PARTITION_ATOMS atoms;
    std::vector<std::vector<std::int32_t>> places; // by partition id, of its atoms in turn
};

ATOMS_IN_ORDER atoms_by_partition(const BPM_BOUNDARY_PORT_MANAGER& partitions, CDB_ATOM_NETLIST& netlist)
{
    ATOMS_IN_ORDER in_order;
    in_order.atoms.resize(static_cast<std::size_t>(partitions.get_num_partitions()));
    in_order.places.resize(in_order.atoms.size());
    std::int32_t place = 0;
    for (CDB_ATOM_NODE* atom : netlist.nodes()) {
        const int partition = partitions.get_node_partition(atom);
        if (partition >= 0 && partition < std::ssize(in_order.atoms)) {
            in_order.atoms[static_cast<std::size_t>(partition)].push_back(atom);
            in_order.places[static_cast<std::size_t>(partition)].push_back(place);
        }
        ++place;
    }
    return in_order;
}

DEV_DEVICE_ENUM device_of(const CDB_CHIP_DB_ENTRY& chip)
{
    const std::string name = chip.get_device_name();
    if (!dstr_exists_dev_part_enum_by_string(name))
        return DEV_DEVICE_INVALID;
    return DEV_PART_MANAGER().get_device_of(dstr_get_dev_part_enum_by_string(name));
}

using ATOMS_BY_NAME_ID = GEN_FLAT_MAP<HDB_NAME_ID, CDB_ATOM_NODE*>;

// One partition that takes its fitted netlist.
class PARTITION_MERGE {
public:
    // `atoms` are the partition's atoms in the netlist. With the current tree's names, the stored atoms whose names'
    // ids stand for the current names of the same ids are compared and found by those ids rather than by their paths.
    PARTITION_MERGE(BPM_BOUNDARY_PORT_MANAGER& partitions, const std::vector<CDB_ATOM_NODE*>& atoms, int partition,
                    HDB_OWN_PATHS* names = nullptr)
        : m_partitions(partitions), m_partition(partition), m_atoms(atoms), m_current_names(names)
    {}

    // The copies of stored atoms that join the partition are found by their names too.
    void add(const std::vector<FFIT_BOUNDARY_ATOMS::COPY>& copies)
    {
        for (const auto& [stored, copied] : copies)
            by_name().add(ZTL_TEXT_STORE::view(m_current.texts->add(copied->get_string_hpath())), copied);
        m_has_copies = m_has_copies || !copies.empty();
    }

    // False when the partition's synthesis is not the one that its last fit was made from: it is fitted anew.
    // `stored_ids` are those of the synthesis's tree.
    bool is_synthesis_unchanged(const SYNTHESIZED_STAGE& synthesized, FFIT_STORED_NAMES* stored_ids = nullptr)
    {
        INTERNAL_ASSERT(!m_by_name); // the table takes the names of the atoms
        const CDB_STORED_SHAPES current = ffit_shapes_of_current(m_atoms);
        std::optional<FFIT_NAMED_ATOMS> stored;
        const auto stored_names = [&]() -> const FFIT_NAMED_ATOMS& {
            if (!stored)
                stored = ffit_names_of_stored(synthesized.records, *synthesized.hierarchy);
            return *stored;
        };
        const auto in_order = [&] {
            if (stored_ids && has_current_ids() && are_current(synthesized.records.atoms, *stored_ids))
                return FFIT_SHAPES_IN_ORDER::compare(current_ids(), current, stored_name_ids(synthesized.records),
                                                     synthesized.records);
            return FFIT_SHAPES_IN_ORDER::compare(current_names().names, current, stored_names().names,
                                                 synthesized.records);
        };
        switch (in_order()) {
        case FFIT_SHAPES_IN_ORDER::VERDICT::SAME: return true;
        case FFIT_SHAPES_IN_ORDER::VERDICT::DIFFERENT: return false;
        case FFIT_SHAPES_IN_ORDER::VERDICT::UNKNOWN: break;
        }
        return ffit_shapes_by_name(current_names(), current) ==
               ffit_shapes_by_name(stored_names(), synthesized.records);
    }

    // Gives each atom the place that the fit gave the atom of its name, and its region of that fit, and the
    // partition the device of that fit. In a hybrid netlist only the atoms that it kept from the previous fit are of
    // that fit: the others bring the place of the atom that they replace, which the fitter takes as a hint.
    // `stored_ids` are those of the fit's tree.
    int take_places(const FITTED_STAGE& fitted, CDB_DFP_RESULT& regions, bool is_hybrid = false,
                    FFIT_STORED_NAMES* stored_ids = nullptr)
    {
        const CDB_CHIP_DB_ENTRY& chip = *fitted.records.chip;
        // A fit without regions gives no atom one.
        const CDB_DFP_RESULT* fitted_regions = chip.get_dfp_result();
        if (fitted_regions && fitted_regions->get_results().empty())
            fitted_regions = nullptr;
        const bool is_by_id =
            stored_ids && !m_has_copies && has_current_ids() && are_current(fitted.records.places, *stored_ids);
        int placed = 0;
        std::string name;
        HDB_SHORT_PATHS paths;
        for (const CDB_STORED_PLACE& stored : fitted.records.places) {
            CDB_ATOM_NODE* atom = nullptr;
            if (is_by_id) {
                CDB_ATOM_NODE* const* found = by_id().find(stored.name_id);
                atom = found ? *found : nullptr;
            } else {
                ffit_write_stored_name(stored.name_id, *fitted.hierarchy, paths, name);
                atom = by_name().find(std::string_view(name));
            }
            if (!atom || atom->get_atom_type() != stored.type)
                continue;
            atom->set_location(stored.element, stored.index);
            // The fitter tells the atoms of an earlier fit from those that synthesis placed by this bit.
            const bool is_of_earlier_fit = !is_hybrid || stored.is_post_fit;
            if (is_of_earlier_fit && atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT))
                atom->set_bit(CDB_ATOM_BITS_POST_FIT);
            if (fitted_regions)
                take_region(*fitted_regions, stored.id, atom->get_id(), regions);
            ++placed;
        }
        m_partitions.edit_partition(m_partition).post_fit_device = device_of(chip);
        // A rapid recompile reuses the previous compile, and its report counts every partition that it took from
        // it. An incremental compile does not: the report counts what each partition preserved of its post-fit
        // netlist, which it could not if the partition were marked as reused.
        if (is_hybrid || ffit_is_rapid_recompile())
            m_partitions.set_partition_reuse(m_partition, true);
        return placed;
    }

private:
    // The names of the partition's atoms, written when first asked for.
    const FFIT_NAMED_ATOMS& current_names()
    {
        if (!m_has_names) {
            m_has_names = true;
            m_current.names.reserve(m_atoms.size());
            std::string name;
            HDB_SHORT_PATHS paths;
            for (const CDB_ATOM_NODE* atom : m_atoms) {
                paths.write(atom->get_instance_name(), name);
                m_current.add(name);
            }
        }
        return m_current;
    }

    std::vector<HDB_NAME_ID> current_ids() const
    {
        std::vector<HDB_NAME_ID> ids;
        ids.reserve(m_atoms.size());
        for (const CDB_ATOM_NODE* atom : m_atoms)
            ids.push_back(atom->get_instance_name_id());
        return ids;
    }

    static std::vector<HDB_NAME_ID> stored_name_ids(const CDB_STORED_SHAPES& shapes)
    {
        std::vector<HDB_NAME_ID> ids;
        ids.reserve(shapes.atoms.size());
        for (const CDB_STORED_ATOM& atom : shapes.atoms)
            ids.push_back(atom.name_id);
        return ids;
    }

    // Whether the ids of the partition's atoms stand for their paths: every atom has a name whose path no other
    // current name writes, so that two atoms have one path exactly where they have one name.
    bool has_current_ids()
    {
        if (!m_has_current_ids)
            m_has_current_ids = m_current_names && std::ranges::all_of(m_atoms, [&](const CDB_ATOM_NODE* atom) {
                                    return m_current_names->has_own_path(atom->get_instance_name_id());
                                });
        return *m_has_current_ids;
    }

    template <class RECORDS>
    static bool are_current(const RECORDS& records, FFIT_STORED_NAMES& stored_ids)
    {
        return std::ranges::all_of(records, [&](const auto& record) { return stored_ids.is_current(record.name_id); });
    }

    // The partition's atoms by name, made when the partition first takes atoms of a fit: one that has changed takes
    // none. The comparison of the synthesis is over by then, and the table looks into the names that it compared,
    // whose store the merge keeps.
    FFIT_BY_NAME<CDB_ATOM_NODE, std::string_view>& by_name()
    {
        if (!m_by_name) {
            const std::vector<std::string_view>& names = current_names().names;
            m_by_name.emplace();
            m_by_name->reserve(m_atoms.size());
            for (std::size_t atom = 0; atom < m_atoms.size(); ++atom)
                m_by_name->add(names[atom], m_atoms[atom]);
            m_current.names = {};
        }
        return *m_by_name;
    }

    // The same by the ids of the names, where they stand for the paths: an id that two atoms share finds neither.
    ATOMS_BY_NAME_ID& by_id()
    {
        if (!m_by_id) {
            m_by_id.emplace();
            m_by_id->reserve(m_atoms.size());
            for (CDB_ATOM_NODE* atom : m_atoms)
                if (!m_by_id->try_emplace(atom->get_instance_name_id(), atom))
                    *m_by_id->find(atom->get_instance_name_id()) = nullptr;
        }
        return *m_by_id;
    }

    // The fitter makes a place of the earlier fit relative to the region that held the atom then, so that it moves
    // with the region.
    static void take_region(const CDB_DFP_RESULT& fitted, int stored_id, int atom_id, CDB_DFP_RESULT& regions)
    {
        const int region = fitted.get_atom_tlr_id(stored_id);
        const CDB_DFP_RESULT_XR* record = fitted.get_dfp_result_xr(region);
        if (region == CDB_DFP_RESULT::k_no_region || !record)
            return;
        if (!regions.get_dfp_result_xr(region))
            regions.add_dfp_result_xr(*record);
        regions.add_atom_tlr_id(atom_id, region);
    }

    BPM_BOUNDARY_PORT_MANAGER& m_partitions;
    int m_partition;
    const std::vector<CDB_ATOM_NODE*>& m_atoms;
    HDB_OWN_PATHS* m_current_names;
    FFIT_NAMED_ATOMS m_current; // the same atoms' names once written; only their texts once the table is made
    bool m_has_names = false;
    bool m_has_copies = false;
    std::optional<bool> m_has_current_ids;
    std::optional<FFIT_BY_NAME<CDB_ATOM_NODE, std::string_view>> m_by_name;
    std::optional<ATOMS_BY_NAME_ID> m_by_id;
};

// A file of each partition that takes its fitted netlist, of the stage's database, by partition id, and none for
// the others.
std::vector<std::string> files_of_fitted_partitions(const BPM_BOUNDARY_PORT_MANAGER& partitions, const char* stage)
{
    std::vector<std::string> files(static_cast<std::size_t>(partitions.get_num_partitions()));
    for (int partition = 0; partition < partitions.get_num_partitions(); ++partition) {
        const IDU_PARTITION* stored = partitions.get_idu_partition(partition);
        if (stored && takes_fitted_netlist(partitions.get_partition(partition).source))
            files[static_cast<std::size_t>(partition)] =
                CMP_PARTITION_DATABASE::of(*stored, stage).get_file(DBM_SEGMENT::NETLIST);
    }
    return files;
}

// What the merge reads of a file of each partition, read on threads of their own ahead of the merge, which takes it
// in the partitions' order. A read only reads its file and what `read` reads besides, which nothing may change until
// the reads are stopped, and a read that fails fails where the merge takes it, as the merge's own read would have:
// the messages keep their order. A file that the merge does not take is read for nothing, and its failure is not told.
// A read may make pooled objects, as a read of a chip database's records does, in a pool's scope of its own.
template <class RESULT>
class PARTITION_READS_AHEAD {
public:
    using READ = std::function<RESULT(int partition, const std::string& file)>;

    // `files` are the partitions' files by partition id, empty for those that the merge does not take.
    PARTITION_READS_AHEAD(std::vector<std::string> files, READ read)
        : m_files(std::move(files)), m_read(std::move(read)),
          m_reads(std::make_unique<READS>(static_cast<int>(m_files.size()), k_threads, k_ahead,
                                          [this](int partition) { return read_ahead(partition); }))
    {}
    PARTITION_READS_AHEAD(const PARTITION_READS_AHEAD&) = delete;
    PARTITION_READS_AHEAD& operator=(const PARTITION_READS_AHEAD&) = delete;

    // What the read of `file`, the partition's, gave, or the read of it now where it was not read ahead.
    RESULT take(int partition, const std::string& file)
    {
        INTERNAL_ASSERT(partition >= m_next && partition < std::ssize(m_files));
        if (!m_reads || file != m_files[static_cast<std::size_t>(partition)])
            return m_read(partition, file);
        for (; m_next < partition; ++m_next)
            m_reads->take(m_next);
        OUTCOME outcome = m_reads->take(m_next++);
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        return outcome.result ? std::move(*outcome.result) : m_read(partition, file);
    }

    // The reads that are running are finished, and no other is begun; the merge reads its files itself from here.
    void stop() { m_reads.reset(); }

private:
    // Two threads keep well ahead of the merge, which reads and sets the places of a partition's fit in the time
    // that one of them reads a partition's file.
    static constexpr int k_threads = 2;
    static constexpr int k_ahead = 4;

    // No result and no failure where the file was not read.
    struct OUTCOME {
        std::optional<RESULT> result;
        std::exception_ptr failure;
    };
    using READS = GEN_PARTS_AHEAD<OUTCOME>;

    OUTCOME read_ahead(int partition) const
    {
        const std::string& file = m_files[static_cast<std::size_t>(partition)];
        if (file.empty() || !FIO_FILE_SYSTEM::exists(file))
            return {};
        const ZTL_OBJECT_POOL::THREAD_SCOPE pool;
        try {
            return {m_read(partition, file), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    }

    const std::vector<std::string> m_files;
    const READ m_read;
    int m_next = 0;                 // the first partition not taken
    std::unique_ptr<READS> m_reads; // last, so that its threads end before what they read goes
};

// The positions in the netlist of the atoms of each partition, where the records of the synthesis that it was read
// from, which the load kept, still hold it as it stands: their positions there are the same. They are asked when the
// merge begins, as the reads of stored records that follow count as edits of netlists, which they are not of this
// one; the merge's own edit of it, where a partition takes boundary atoms, lets them go. Each partition's stored
// synthesis is compared with the records ahead of the merge: only the file and the records are read, which nothing
// changes until the merge of the kept partitions ends. A comparison that finds the same atoms reads the places of the
// partition's last fit next, as the merge then takes them, and one that finds a change reads none: a changed
// partition's fit is not taken.
class CURRENT_RECORDS {
public:
    // `atoms` are those of each partition by partition id, with their places in the netlist's order.
    CURRENT_RECORDS(const CDB_ATOM_NETLIST& netlist, const BPM_BOUNDARY_PORT_MANAGER& partitions,
                    const ATOMS_IN_ORDER& atoms)
        : m_records(CMP_STAGE_DATABASE::kept_records_of(netlist))
    {
        if (!m_records)
            return;
        m_positions.reserve(atoms.atoms.size());
        if (lists_records_in_order(netlist)) {
            m_positions.assign(atoms.places.begin(), atoms.places.end());
        } else {
            const CDB_ATOM_MAP<std::int32_t> position = positions_by_id();
            for (const std::vector<CDB_ATOM_NODE*>& atoms_of_partition : atoms.atoms)
                m_positions.push_back(positions_of(atoms_of_partition, position));
        }
        // A read of places makes and destroys atoms of its own, as FITTED_PLACES_AHEAD tells.
        if (!cdb_is_netlist_change_watched())
            m_fitted_files = files_of_fitted_partitions(partitions, DBM_TYPE_CMP);
        m_comparisons.emplace(files_of_fitted_partitions(partitions, DBM_TYPE_MAP),
                              [this](int partition, const std::string& file) { return compare(partition, file); });
    }
    CURRENT_RECORDS(const CURRENT_RECORDS&) = delete;
    CURRENT_RECORDS& operator=(const CURRENT_RECORDS&) = delete;

    // The netlist is edited, or the merge of the kept partitions ends.
    void forget()
    {
        m_comparisons.reset();
        m_places.reset();
        m_records = nullptr;
    }

    // Whether the comparisons read the places of the partitions' last fits, which FITTED_PLACES_AHEAD then need not.
    bool reads_fitted_places() const { return m_records && !m_fitted_files.empty(); }

    // Whether `file`, the stored synthesis of the partition, has the same atoms as the partition's atoms, and the same
    // connections between them, as their records' bytes tell: false where that is not known. The partitions are asked
    // about in their order.
    bool holds_same_atoms(const std::string& file, int partition)
    {
        m_places.reset();
        if (!m_records)
            return false;
        COMPARISON comparison = m_comparisons->take(partition, file);
        if (comparison.places || comparison.places_failure)
            m_places.emplace(partition, std::move(comparison.places), comparison.places_failure);
        return comparison.holds_same_atoms;
    }

    // The places of the last fit of the partition that was asked about last, as cdb_load_chip_places reads them from
    // `file`, the partition's fitted stage, where its comparison read them; none where it did not. A read that failed
    // fails here, where the merge takes it.
    std::optional<CDB_STORED_PLACES> take_places(int partition, const std::string& file)
    {
        if (!m_places || m_places->partition != partition ||
            file != m_fitted_files[static_cast<std::size_t>(partition)])
            return std::nullopt;
        FITTED_PLACES taken = std::move(*m_places);
        m_places.reset();
        if (taken.failure)
            std::rethrow_exception(taken.failure);
        return std::move(taken.places);
    }

private:
    // What a comparison found, and the places that it read where it found the same atoms, or the failure of their read.
    struct COMPARISON {
        bool holds_same_atoms = false;
        std::optional<CDB_STORED_PLACES> places;
        std::exception_ptr places_failure;
    };
    // The places read of the partition that was asked about last, until the merge takes them.
    struct FITTED_PLACES {
        FITTED_PLACES(int of, std::optional<CDB_STORED_PLACES> read, std::exception_ptr read_failure)
            : partition(of), places(std::move(read)), failure(std::move(read_failure))
        {}

        int partition;
        std::optional<CDB_STORED_PLACES> places;
        std::exception_ptr failure;
    };

    COMPARISON compare(int partition, const std::string& file) const
    {
        const std::optional<std::vector<std::int32_t>>& positions = m_positions[static_cast<std::size_t>(partition)];
        COMPARISON comparison;
        comparison.holds_same_atoms = positions && m_records->holds_part(file, *positions);
        if (comparison.holds_same_atoms && !m_fitted_files.empty())
            read_places(m_fitted_files[static_cast<std::size_t>(partition)], comparison);
        return comparison;
    }

    static void read_places(const std::string& fitted_file, COMPARISON& comparison)
    {
        if (fitted_file.empty() || !FIO_FILE_SYSTEM::exists(fitted_file))
            return;
        try {
            comparison.places = cdb_load_chip_places(fitted_file);
        } catch (...) {
            comparison.places_failure = std::current_exception();
        }
    }

    // Whether the netlist lists the records' atoms, and only those, in the records' order, as it does until it is
    // edited: each atom's position among the records is then its place in the netlist, as positions_by_id() would
    // find it, the records' ids being those of distinct atoms.
    bool lists_records_in_order(const CDB_ATOM_NETLIST& netlist) const
    {
        const std::vector<CDB_STORED_RECORDS::ATOM>& records = m_records->get_atoms();
        std::size_t at = 0;
        for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
            if (at == records.size() || records[at].id != atom->get_id())
                return false;
            ++at;
        }
        return at == records.size();
    }

    // The position of each atom among the records, by atom id.
    CDB_ATOM_MAP<std::int32_t> positions_by_id() const
    {
        const std::vector<CDB_STORED_RECORDS::ATOM>& records = m_records->get_atoms();
        CDB_ATOM_MAP<std::int32_t> position(k_none);
        position.reserve(records.size());
        for (std::size_t at = 0; at < records.size(); ++at)
            position[records[at].id] = static_cast<std::int32_t>(at);
        return position;
    }

    // None where some atom is not that of its position among the records.
    static std::optional<std::vector<std::int32_t>> positions_of(const std::vector<CDB_ATOM_NODE*>& atoms,
                                                                 const CDB_ATOM_MAP<std::int32_t>& position)
    {
        std::vector<std::int32_t> positions;
        positions.reserve(atoms.size());
        for (const CDB_ATOM_NODE* atom : atoms) {
            const std::int32_t at = position.at(atom->get_id());
            if (at == k_none || (!positions.empty() && at <= positions.back()))
                return std::nullopt;
            positions.push_back(at);
        }
        return positions;
    }

    static constexpr std::int32_t k_none = -1;

    const CDB_STORED_RECORDS* m_records;
    std::vector<std::optional<std::vector<std::int32_t>>> m_positions; // by partition id, of the partitions' atoms
    std::vector<std::string> m_fitted_files; // the partitions' fitted stages, by partition id; none where unread
    std::optional<FITTED_PLACES> m_places;
    std::optional<PARTITION_READS_AHEAD<COMPARISON>> m_comparisons; // last, as its threads read the others
};

// The places of the partitions' last fits, read from their fitted stages ahead of the merge, which writes none of
// those stages while the reads stand. A read makes and destroys atoms of its own, which counts as an edit of the
// netlists: where a watcher waits for the next edit, which would then call it on a reading thread, the merge reads the
// stages itself, and where the comparisons of the partitions read the places of those whose atoms they find unchanged,
// they read them alone.
class FITTED_PLACES_AHEAD {
public:
    FITTED_PLACES_AHEAD(const BPM_BOUNDARY_PORT_MANAGER& partitions, const CURRENT_RECORDS& comparisons)
    {
        if (cdb_is_netlist_change_watched() || comparisons.reads_fitted_places())
            return;
        std::vector<std::string> files = files_of_fitted_partitions(partitions, DBM_TYPE_CMP);
        if (std::ranges::any_of(files, [](const std::string& file) { return !file.empty(); }))
            m_reads.emplace(std::move(files),
                            [](int /*partition*/, const std::string& file) { return cdb_load_chip_places(file); });
    }

    // The places that the partition's fitted stage `file` holds, as cdb_load_chip_places reads them. The partitions
    // are asked about in their order, each once at most.
    CDB_STORED_PLACES take(int partition, const std::string& file)
    {
        return m_reads ? m_reads->take(partition, file) : cdb_load_chip_places(file);
    }

    // The merge reads the stages itself from here.
    void stop() { m_reads.reset(); }

private:
    std::optional<PARTITION_READS_AHEAD<CDB_STORED_PLACES>> m_reads;
};

// The store of the trees, with the read begun of the first that the merge reads: that of the synthesis of the first
// partition that takes its fitted netlist and has one.
STORED_HIERARCHIES hierarchies_read_ahead(const BPM_BOUNDARY_PORT_MANAGER& partitions)
{
    STORED_HIERARCHIES hierarchies;
    for (int partition = 0; partition < partitions.get_num_partitions(); ++partition) {
        const IDU_PARTITION* stored = partitions.get_idu_partition(partition);
        if (!stored || !takes_fitted_netlist(partitions.get_partition(partition).source) ||
            !CMP_PARTITION_DATABASE::of(*stored, DBM_TYPE_CMP).exists())
            continue;
        const CMP_PARTITION_DATABASE synthesis = CMP_PARTITION_DATABASE::of(*stored, DBM_TYPE_MAP);
        if (synthesis.exists())
            hierarchies.read_ahead(synthesis);
        break;
    }
    return hierarchies;
}

// `is_kept` tells whether the partition took its last fit.
// What the merge reads of every partition: its atoms in the netlist, and the name trees of its stored stages.
struct MERGE_INPUTS {
    MERGE_INPUTS(CDB_ATOM_NETLIST& netlist, BPM_BOUNDARY_PORT_MANAGER& partitions, ATOMS_IN_ORDER atoms_by_partition,
                 STORED_HIERARCHIES stored, HDB_INSTANCE_NAME& root, std::string synthesis_names_file)
        : current_records(netlist, partitions, atoms_by_partition), atoms(std::move(atoms_by_partition.atoms)),
          hierarchies(std::move(stored)), boundary_atoms(partitions, netlist, root),
          current_names_file(std::move(synthesis_names_file)), fitted_places(partitions, current_records)
    {}

    CURRENT_RECORDS current_records; // first, as it is made from the atoms before they are moved here
    PARTITION_ATOMS atoms;
    STORED_HIERARCHIES hierarchies;
    FFIT_BOUNDARY_ATOMS boundary_atoms;
    std::optional<HDB_OWN_PATHS> current_names; // of the tree that names the netlist's atoms
    std::string current_names_file;             // the synthesis's, which that tree is read from
    FITTED_PLACES_AHEAD fitted_places;          // after the comparisons, which may read the places in its stead

    // The ids of a stored tree that stand for the current names; none without a current tree.
    FFIT_STORED_NAMES* stored_ids(const HDB_CMP_ACTION_PT_INSTANCE& tree)
    {
        return current_names ? &hierarchies.ids_of(tree, *current_names, current_names_file) : nullptr;
    }

    // The places of the partition's fitted stage `file`, from its comparison where that read them.
    CDB_STORED_PLACES take_fitted_places(int partition, const std::string& file)
    {
        if (std::optional<CDB_STORED_PLACES> read = current_records.take_places(partition, file))
            return std::move(*read);
        return fitted_places.take(partition, file);
    }
};

// Whether the synthesis that the partition's last fit was made from holds the partition's atoms as the current
// synthesis does, but for their ids, which each synthesis gives anew, and names them by ids that name the same names:
// its shapes are then those of the partition's atoms. A synthesis that changes the partition's logic rewrites some of
// the records, and the shapes are then compared. False where that is not known.
bool is_synthesis_as_stored(MERGE_INPUTS& inputs, int partition, const CMP_PARTITION_DATABASE& database)
{
    if (!inputs.current_names || !database.exists())
        return false;
    const std::string file = database.get_file(DBM_SEGMENT::NETLIST);
    if (!FIO_FILE_SYSTEM::exists(file) || !inputs.current_records.holds_same_atoms(file, partition))
        return false;
    const HDB_CMP_ACTION_PT_INSTANCE* tree = inputs.hierarchies.read(database);
    return tree && inputs.stored_ids(*tree)->holds_same_names();
}

// A revision that takes the static logic from a persona takes the boundary atoms of the reconfigurable partitions
// with it, which belong to the static logic; fitcore makes them only where it fits that logic itself.
bool takes_boundary_atoms(int partition)
{
    const ZTK_PR_UTILITY* toolkit = ZTK_PR_UTILITY::get_instance(false);
    return toolkit->is_persona_revision() && !toolkit->is_pr_or_cvp_partition(partition);
}

bool merge_partition(BPM_BOUNDARY_PORT_MANAGER& partitions, MERGE_INPUTS& inputs, int partition,
                     CDB_DFP_RESULT& regions, FFIT_EARLIER_ROUTING& routing, bool* is_kept)
{
    *is_kept = false;
    const IDU_PARTITION* stored = partitions.get_idu_partition(partition);
    if (!stored)
        return true;
    const CMP_PARTITION_DATABASE fitted_database = CMP_PARTITION_DATABASE::of(*stored, DBM_TYPE_CMP);
    if (!fitted_database.exists())
        return true; // no fit of it yet
    HDB_OWN_PATHS* current_names = inputs.current_names ? &*inputs.current_names : nullptr;
    PARTITION_MERGE merge(partitions, inputs.atoms[partition], partition, current_names);
    const std::string& name = partitions.get_partition_name(partition);
    const CMP_PARTITION_DATABASE synthesis_database = CMP_PARTITION_DATABASE::of(*stored, DBM_TYPE_MAP);
    if (!is_synthesis_as_stored(inputs, partition, synthesis_database)) {
        const SYNTHESIZED_STAGE synthesized = read_synthesized_stage(synthesis_database, inputs.hierarchies);
        if (!synthesized.has_netlist())
            return true;
        // A revision that takes the static logic from a persona finds here, too, that the logic changed since the
        // persona was made: it then fits that logic anew. Nothing on the tools' roads says more than the debug line:
        // the persona verification, which ends in an internal error for an atom that differs, is for hosts outside
        // the tools to call.
        if (!merge.is_synthesis_unchanged(synthesized, inputs.stored_ids(*synthesized.hierarchy))) {
            DEBUG_PRINTF("Partition %s has changed since its last fit, which it does not keep", name.c_str());
            check_unread_stage(fitted_database, inputs.hierarchies, synthesized.hierarchy);
            return true;
        }
    }
    // Only a partition that takes boundary atoms needs the atoms of its fit; the others need their places.
    FITTED_STAGE fitted;
    if (takes_boundary_atoms(partition)) {
        STORED_STAGE whole = read_stage(fitted_database, inputs.hierarchies);
        inputs.current_records.forget();
        if (whole.netlist())
            merge.add(inputs.boundary_atoms.take(*whole.netlist(), *whole.hierarchy, partition));
        fitted = places_of(std::move(whole));
    } else {
        fitted = read_fitted_stage(fitted_database, inputs.hierarchies, inputs.hierarchies.read(synthesis_database),
                                   [&](const std::string& file) { return inputs.take_fitted_places(partition, file); });
    }
    if (!fitted.has_netlist())
        return true; // no fit of it yet
    const int placed = merge.take_places(fitted, regions, false, inputs.stored_ids(*fitted.hierarchy));
    DEBUG_PRINTF("Partition %s takes the places of %d atoms from its last fit", name.c_str(), placed);
    *is_kept = true;
    routing.take(*stored, DBM_TYPE_CMP, partition);
    return true;
}

// The partitions that did not keep their last fit take what their hybrid netlists kept of it.
bool merge_hybrid_netlists(CMP_FACADE& facade, BPM_BOUNDARY_PORT_MANAGER& partitions, MERGE_INPUTS& inputs,
                           const std::vector<bool>& is_kept, CDB_DFP_RESULT& regions, FFIT_EARLIER_ROUTING& routing)
{
    std::vector<const IDU_PARTITION*> recompiled;
    for (int partition = 0; partition < partitions.get_num_partitions(); ++partition)
        if (const IDU_PARTITION* stored = partitions.get_idu_partition(partition); stored && !is_kept[partition])
            recompiled.push_back(stored);
    // The runs take the trees of the last fit and of its synthesis that the merge read rather than read them again.
    // The other name trees go before the synthesis is split and the last fits read for the hybrid netlists, each of
    // which holds whole trees too: the object pool keeps the room of freed names for other names only, so what is
    // held at once here is held until the end of the run.
    FFIT_READ_NAME_TREES read;
    if (!recompiled.empty()) {
        const IDU_PARTITION& first = *recompiled.front();
        read.fitted = inputs.hierarchies.take(CMP_PARTITION_DATABASE::of(first, DBM_TYPE_CMP));
        read.previous_synthesis =
            inputs.hierarchies.take(CMP_PARTITION_DATABASE::of(first, DBM_TYPE_FITTER_RR_PREVIOUS));
    }
    inputs.hierarchies = STORED_HIERARCHIES();
    // Each partition takes its places as soon as its hybrid netlist is written, from the netlist and the tree that
    // the file was written from where the run hands them over.
    const auto take_hybrid = [&](const IDU_PARTITION& stored, const HDB_CMP_ACTION_PT_INSTANCE* names,
                                 CDB_STORED_PLACES* places) {
        const CMP_PARTITION_DATABASE database = CMP_PARTITION_DATABASE::of(stored, DBM_TYPE_FITTER_RR_CURRENT);
        const FITTED_STAGE hybrid = names && places ? FITTED_STAGE{std::move(*places), names}
                                    : names         ? read_hybrid_stage(database, *names)
                                                    : read_fitted_stage(database, inputs.hierarchies);
        if (!hybrid.has_netlist())
            return;
        const int partition = partitions.get_partition_id(stored.get_name());
        // The run names the hybrid netlist's atoms by ids that mostly name the current tree's names, which then find
        // them as their paths would. The current tree is asked for here, as the runs merge names into trees of their
        // own and then give the current one back.
        std::optional<HDB_OWN_PATHS> current;
        std::optional<FFIT_STORED_NAMES> ids;
        if (HDB_NAME_MGR::is_initialized() && HDB_NAME_MGR::get_cap_inst()) {
            current.emplace(*HDB_NAME_MGR::get_cap_inst());
            ids.emplace(*hybrid.hierarchy, *current);
        }
        PARTITION_MERGE merge(partitions, inputs.atoms.at(partition), partition, current ? &*current : nullptr);
        const int placed = merge.take_places(hybrid, regions, true, ids ? &*ids : nullptr);
        DEBUG_PRINTF("Partition %s takes the places of %d atoms from its hybrid netlist", stored.get_name().c_str(),
                     placed);
        // What the hybrid netlist kept of the previous fit keeps its placement and routing.
        if (placed > 0) {
            BPM_PARTITION& record = partitions.edit_partition(partition);
            record.source = BPM_PARTITION_SOURCE_HYBRID;
            record.level = BPM_PRESERVE_ROUTING;
        }
        routing.take(stored, DBM_TYPE_FITTER_RR_CURRENT, partition);
    };
    return ffit_write_hybrid_netlists(facade, recompiled, std::move(read), take_hybrid);
}

// A compile that splits its synthesis as it saves reads the synthesis's name tree again there, where the tree of the
// synthesis that the partitions were last fitted from, which the merge read, holds the same where no name changed: it
// is kept for the split where it does, rather than let go.
void keep_last_synthesis_names(const CMP_FACADE& facade, const BPM_BOUNDARY_PORT_MANAGER& partitions,
                               STORED_HIERARCHIES& hierarchies)
{
    const CMP_STAGE_DATABASE synthesis(facade.get_revision_name(), CMP_STAGE_SYNTHESIZED);
    for (int partition = 0; partition < partitions.get_num_partitions(); ++partition) {
        const IDU_PARTITION* stored = partitions.get_idu_partition(partition);
        std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> tree =
            stored ? hierarchies.take(CMP_PARTITION_DATABASE::of(*stored, DBM_TYPE_MAP)) : nullptr;
        if (tree) {
            synthesis.keep_alike_hierarchy(tree);
            return;
        }
    }
}

// The records of the synthesis that the load of the compile kept serve the split of the synthesis: a rapid
// recompile's in its merge, which then lets go of what that split did not take, and any other compile's in its save.
class KEPT_RECORDS_SCOPE {
public:
    explicit KEPT_RECORDS_SCOPE(bool is_split_here) : m_is_split_here(is_split_here) {}
    KEPT_RECORDS_SCOPE(const KEPT_RECORDS_SCOPE&) = delete;
    KEPT_RECORDS_SCOPE& operator=(const KEPT_RECORDS_SCOPE&) = delete;
    ~KEPT_RECORDS_SCOPE()
    {
        if (m_is_split_here)
            CMP_STAGE_DATABASE::release_kept_records();
    }

private:
    bool m_is_split_here;
};

} // namespace

bool ffit_merge_fitted_partitions(CMP_FACADE& facade)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Merge fitted partitions");
    const KEPT_RECORDS_SCOPE kept_records(ffit_is_rapid_recompile());
    BPM_BOUNDARY_PORT_MANAGER* partitions = active_partitions();
    CDB_ATOM_NETLIST* netlist = facade.get_chip_entry()->get_atom_netlist();
    if (!partitions || !netlist)
        return true;
    CDB_DFP_RESULT* regions = facade.get_chip_entry()->get_dfp_result();
    INTERNAL_ASSERT(regions != nullptr);
    STORED_HIERARCHIES hierarchies = hierarchies_read_ahead(*partitions);
    FFIT_EARLIER_ROUTING routing(facade, *partitions);
    MERGE_INPUTS inputs(*netlist, *partitions, atoms_by_partition(*partitions, *netlist), std::move(hierarchies),
                        *facade.get_cap_instance()->get_rooted_at(),
                        dbm_get_segment_file(facade.get_revision_name(), DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY));
    if (HDB_NAME_MGR::is_initialized() && HDB_NAME_MGR::get_cap_inst())
        inputs.current_names.emplace(*HDB_NAME_MGR::get_cap_inst());
    bool merged = true;
    std::vector<bool> is_kept(partitions->get_num_partitions(), false);
    const bool read = pdb_try([&] {
        for (int partition = 0; merged && partition < partitions->get_num_partitions(); ++partition) {
            bool kept = false;
            if (takes_fitted_netlist(partitions->get_partition(partition).source))
                merged = merge_partition(*partitions, inputs, partition, *regions, routing, &kept);
            is_kept[partition] = kept;
        }
        // The split of the synthesis that follows takes the records that the comparisons read, and writes the
        // partitions' databases.
        inputs.current_records.forget();
        inputs.fitted_places.stop();
        // The comparison above reads the synthesis that the last fit was made from, which this one replaces.
        if (merged && ffit_is_rapid_recompile())
            merged = merge_hybrid_netlists(facade, *partitions, inputs, is_kept, *regions, routing);
        else if (merged)
            keep_last_synthesis_names(facade, *partitions, inputs.hierarchies);
    });
    inputs.fitted_places.stop();
    return read && merged && routing.write(facade);
}

bool ffit_store_fitted_routing(CMP_FACADE& facade)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Store fitted routing");
    const CDB_ATOM_NETLIST* netlist = facade.get_chip_entry()->get_atom_netlist();
    if (!active_partitions() || !netlist)
        return true;
    return RCF_DB_MANAGER::save_collected_pdb(ffit_fitted_routing_base_name(facade), *netlist,
                                              RCF_COLLECT_ROUTING_AND_PLACEMENT);
}
