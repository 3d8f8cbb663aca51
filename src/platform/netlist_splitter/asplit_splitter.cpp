// Each partition's share of a compile, as databases of its own. A partition's chip database is a copy of the revision's
// with the atoms of the other partitions taken out; its hierarchy is the revision's whole name tree, which the atoms'
// name ids refer to. The routing of the partition lies in its routing constraints, so the copies keep no routing.
#include "platform/netlist_splitter/asplit_netlist_splitter.h"

#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_replacement.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/notify.h"
#include "platform/base/parts_ahead.h"
#include "platform/facade/cmp_facade.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_streamed_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_partition.h"
#include "platform/project/logdb_database.h"
#include "platform/route_constraints/rcf_db_manager.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace {

// The compile of one stage that is split.
struct ASPLIT_STAGE_DATA {
    const char* database_type;
    LOGDB_TYPE log_type;
    const CDB_CHIP_DB_ENTRY* chip;
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst;
};

// The atoms of each partition by partition id, from one walk of the netlist: all of them in the netlist's order, which
// its copy of the netlist lists, and the ids of those that lie in a floorplan region, which are all that the
// partition's floorplan result can list. An atom is known by its node, or by its position in a stored netlist.
template <class ATOM>
struct PARTITION_ATOMS {
    PARTITION_ATOMS(int partitions, const CDB_DFP_RESULT& regions)
        : all(static_cast<std::size_t>(partitions)), in_regions(static_cast<std::size_t>(partitions)),
          m_regions(regions)
    {}

    void add(ATOM atom, int id, int partition)
    {
        if (partition < 0 || partition >= std::ssize(all))
            return;
        all[partition].push_back(atom);
        if (m_regions.get_atom_tlr_id(id) == CDB_DFP_RESULT::k_no_region)
            return;
        // The netlist lists its atoms nearly always by rising id, so each goes to the end of its set without a search.
        std::set<int>& ids = in_regions[partition];
        ids.insert(ids.end(), id);
    }

    std::vector<std::vector<ATOM>> all;
    std::vector<std::set<int>> in_regions;

private:
    const CDB_DFP_RESULT& m_regions;
};

PARTITION_ATOMS<CDB_ATOM_NODE*> atoms_by_partition(const CDB_ATOM_NETLIST& netlist,
                                                   const BPM_BOUNDARY_PORT_MANAGER& bp_manager,
                                                   const CDB_DFP_RESULT& regions)
{
    PARTITION_ATOMS<CDB_ATOM_NODE*> atoms(bp_manager.get_num_partitions(), regions);
    for (CDB_ATOM_NODE* atom : netlist.nodes())
        atoms.add(atom, atom->get_id(), bp_manager.get_node_partition(atom));
    return atoms;
}

// A stored atom, by what the manager gives its partition from, and that partition.
struct STORED_ATOM {
    int id;
    std::uint32_t name_id;
    int partition;
};

// Each stored atom, in the netlist's order.
std::vector<STORED_ATOM> partitions_of_stored_atoms(const CDB_STORED_RECORDS& records,
                                                    const BPM_BOUNDARY_PORT_MANAGER& bp_manager)
{
    std::vector<STORED_ATOM> partitions;
    partitions.reserve(records.get_atoms().size());
    for (const CDB_STORED_RECORDS::ATOM& atom : records.get_atoms())
        partitions.push_back({atom.id, atom.name_id, bp_manager.get_stored_node_partition(atom.id, atom.name_id)});
    return partitions;
}

PARTITION_ATOMS<std::int32_t> atoms_by_partition(const std::vector<STORED_ATOM>& stored_atoms, int partitions,
                                                 const CDB_DFP_RESULT& regions)
{
    PARTITION_ATOMS<std::int32_t> atoms(partitions, regions);
    for (std::size_t position = 0; position < stored_atoms.size(); ++position)
        atoms.add(static_cast<std::int32_t>(position), stored_atoms[position].id, stored_atoms[position].partition);
    return atoms;
}

CMP_PARTITION_DATABASE database_of(const BPM_BOUNDARY_PORT_MANAGER& bp_manager, int partition, const char* stage)
{
    const IDU_PARTITION* stored = bp_manager.get_idu_partition(partition);
    INTERNAL_ASSERT(stored != nullptr);
    return CMP_PARTITION_DATABASE::of(*stored, stage);
}

// The files of the partitions' databases, which all lie in one folder, from one read of it: a split asks for the files
// of each partition in turn, and a read of the folder for each cost more than the look-up. A database's files are those
// that a read of the folder for its own would find, while nothing has changed them since the read; a split changes only
// the files of the partitions that it has passed.
class PARTITION_FOLDER {
public:
    // Of the partitions' databases of a stage.
    PARTITION_FOLDER(const BPM_BOUNDARY_PORT_MANAGER& bp_manager, const char* stage)
    {
        if (bp_manager.get_num_partitions() == 0)
            return;
        m_folder = folder_of(database_of(bp_manager, 0, stage));
        m_files = FIO_FILE_SYSTEM::find_files(m_folder + "*");
    }

    // What CMP_PARTITION_DATABASE::remove() finds of the database's stage, in the same order: the files whose names
    // begin with its base name and a dot, which lie together among the sorted paths of the folder.
    std::span<const std::string> files_of(const CMP_PARTITION_DATABASE& database) const
    {
        INTERNAL_ASSERT(folder_of(database) == m_folder);
        const std::string first = database.get_base_name() + ".";
        const auto begin = std::ranges::lower_bound(m_files, first);
        const auto end =
            std::find_if(begin, m_files.end(), [&](const std::string& file) { return !file.starts_with(first); });
        return {begin, end};
    }

    // As CMP_PARTITION_DATABASE::remove().
    void remove(const CMP_PARTITION_DATABASE& database) const
    {
        for (const std::string& file : files_of(database))
            if (!FIO_FILE_SYSTEM::is_directory(file))
                FIO_FILE_SYSTEM::remove(file);
    }

private:
    // With its separator, as the database's base name has it.
    static std::string folder_of(const CMP_PARTITION_DATABASE& database)
    {
        const std::string& base_name = database.get_base_name();
        return base_name.substr(0, base_name.rfind('/') + 1);
    }

    std::string m_folder;
    std::vector<std::string> m_files; // sorted, as the read gives them
};

// The files that every partition of a stage gets a copy of: the revision's own, and the name tree that the first
// partition's was written as; and a partition's floorplan result that lists what an earlier partition's lists, most
// often nothing. Each copy is a second name of the one file where the file system allows, and so costs neither a
// read nor a write, nor a flush of its own; the merge of the next fit knows such copies for one another without
// reading them.
class SHARED_FILES {
public:
    static void copy_if_present(const std::string& from, const std::string& to)
    {
        if (FIO_FILE_SYSTEM::exists(from) && !FIO_FILE_SYSTEM::share(from, to))
            throw PDB_DATABASE_EXCEPTION(fmt::format("Can't copy database file {} to {}", from, to));
    }

    // The name tree of the stage goes to each partition byte for byte as it was written for the first. A recompile that
    // changed no name finds the first's tree in `earlier`, the file of a partition that the split has not reached,
    // which the last split gave each partition: the first gets a second name of that file rather than a write.
    void write_hierarchy(const CMP_PARTITION_DATABASE& database, const HDB_CMP_ACTION_PT_INSTANCE& cap_inst,
                         const std::optional<std::string>& earlier)
    {
        const std::string file = database.get_file(DBM_SEGMENT::HIERARCHY);
        if (!m_hierarchy) {
            if (!earlier || !cap_inst.holds_pdb_as_written(*earlier) || !FIO_FILE_SYSTEM::share(*earlier, file))
                database.write_hierarchy(cap_inst);
            m_hierarchy = file;
        } else if (!FIO_FILE_SYSTEM::share(*m_hierarchy, file)) {
            throw PDB_DATABASE_EXCEPTION("Can't write database file " + file);
        }
    }

    // The regions and the regions of the atoms with those ids: a partition whose result lists the same as an earlier
    // one's gets a second name of that file.
    void write_floorplan_result(const CMP_PARTITION_DATABASE& database, const CDB_CHIP_DB_ENTRY& chip,
                                const std::set<int>& ids)
    {
        const std::string file = database.get_file(FIO_TYPE_FLOORPLAN_RESULTS);
        std::ostringstream text;
        chip.get_dfp_result()->write_to_file(text, &ids);
        const auto [written, is_first] = m_floorplans.try_emplace(std::move(text).str(), file);
        if (is_first ? !fio_write_file(file, written->first) : !FIO_FILE_SYSTEM::share(written->second, file))
            throw PDB_DATABASE_EXCEPTION("Can't write database file " + file);
    }

private:
    std::optional<std::string> m_hierarchy;          // the file of the first partition's name tree
    std::map<std::string, std::string> m_floorplans; // the file of each floorplan result by its text
};

// The revision's files of a stage that every partition gets a copy of.
struct REVISION_FILES {
    std::string boundary_ports;
    std::string messages;
    std::string routing;
};

REVISION_FILES revision_files_of(const ASPLIT_STAGE_DATA& stage, const std::string& revision)
{
    return {dbm_get_segment_file(revision, stage.database_type, DBM_SEGMENT::BOUNDARY_PORTS),
            LOGDB_DATABASE::get_file_name(revision, stage.log_type),
            RCF_DB_MANAGER::get_file_name(gen_generate_pdb_filename(revision, stage.database_type))};
}

// Each file that the revision has, and the partition's copy of it.
std::array<std::pair<std::string, std::string>, 3> revision_file_copies(const CMP_PARTITION_DATABASE& database,
                                                                        const REVISION_FILES& files)
{
    return {{{files.boundary_ports, database.get_file(DBM_SEGMENT::BOUNDARY_PORTS)},
             {files.messages, database.get_file(FIO_TYPE_LOG_DATABASE)},
             {files.routing, RCF_DB_MANAGER::get_file_name(database.get_base_name())}}};
}

void copy_revision_files(const CMP_PARTITION_DATABASE& database, const REVISION_FILES& files)
{
    for (const auto& [from, to] : revision_file_copies(database, files))
        SHARED_FILES::copy_if_present(from, to);
}

// The name tree that the last split gave the last partition, which the split reaches after every other: none for a
// single partition.
std::optional<std::string> last_partitions_hierarchy(const BPM_BOUNDARY_PORT_MANAGER& bp_manager,
                                                     const ASPLIT_STAGE_DATA& stage)
{
    const int partitions = bp_manager.get_num_partitions();
    if (partitions < 2)
        return std::nullopt;
    return database_of(bp_manager, partitions - 1, stage.database_type).get_file(DBM_SEGMENT::HIERARCHY);
}

// The contents of the partitions' chip databases, most of a split's work, made ahead of the tool's thread, which takes
// them in the partitions' order and writes every file as before: in the same order, in its own flush group, with its
// messages. Each part holds its file whole until it is written, so few are made ahead: enough to keep the tool's thread
// from waiting for most parts, and few enough that they stay a small share of the netlist's memory. The threads only
// read what the contents are made from, which nothing changes during the split.
constexpr int k_chip_parts_ahead = 4;

// The size of each partition's last chip database of the stage, or 0 where it has none: a partition's contents are
// written again at each compile at about the size that they had, and take that room at once rather than doubling it
// as they fill.
std::vector<std::size_t> last_chip_sizes(const BPM_BOUNDARY_PORT_MANAGER& bp_manager, const ASPLIT_STAGE_DATA& stage)
{
    std::vector<std::size_t> sizes(static_cast<std::size_t>(bp_manager.get_num_partitions()));
    for (int partition = 0; partition < bp_manager.get_num_partitions(); ++partition)
        if (const std::optional<FIO_FILE_IDENTITY> file = FIO_FILE_SYSTEM::get_identity(
                database_of(bp_manager, partition, stage.database_type).get_file(DBM_SEGMENT::NETLIST)))
            sizes[static_cast<std::size_t>(partition)] = static_cast<std::size_t>(file->size);
    return sizes;
}
using CHIP_PARTS_AHEAD = GEN_PARTS_AHEAD<PDB_SEALED_SEGMENT>;

// Each partition's databases of the stage, the chip database first, so that a partition whose hierarchy is stored is
// whole. `seal_chip` makes the contents of the chip database of a partition's atoms, with the room given. A partition's
// files are few and small, most of them a floorplan result that lists nothing, so the disk takes the flushes of all of
// them together.
template <class ATOM, class SEAL_CHIP>
void split_stage(const ASPLIT_STAGE_DATA& stage, const PARTITION_ATOMS<ATOM>& atoms,
                 const BPM_BOUNDARY_PORT_MANAGER& bp_manager, const std::string& revision, const SEAL_CHIP& seal_chip)
{
    FIO_FLUSH_GROUP flushes;
    SHARED_FILES shared;
    const std::vector<std::size_t> rooms = last_chip_sizes(bp_manager, stage);
    CHIP_PARTS_AHEAD chips(bp_manager.get_num_partitions(), k_chip_parts_ahead, k_chip_parts_ahead, [&](int partition) {
        const auto at = static_cast<std::size_t>(partition);
        return seal_chip(atoms.all[at], rooms[at]);
    });
    const PARTITION_FOLDER folder(bp_manager, stage.database_type);
    const std::optional<std::string> earlier_hierarchy = last_partitions_hierarchy(bp_manager, stage);
    for (int partition = 0; partition < bp_manager.get_num_partitions(); ++partition) {
        const CMP_PARTITION_DATABASE database = database_of(bp_manager, partition, stage.database_type);
        DEBUG_PRINTF("Splitting partition %s into %s", bp_manager.get_idu_partition(partition)->get_name().c_str(),
                     database.get_base_name().c_str());
        folder.remove(database);
        chips.take(partition).write(database.get_file(DBM_SEGMENT::NETLIST));
        shared.write_floorplan_result(database, *stage.chip, atoms.in_regions[partition]);
        copy_revision_files(database, revision_files_of(stage, revision));
        shared.write_hierarchy(database, *stage.cap_inst, earlier_hierarchy);
    }
    pdb_finish_writes(flushes);
}

void split_stage(const ASPLIT_STAGE_DATA& stage, const BPM_BOUNDARY_PORT_MANAGER& bp_manager,
                 const std::string& revision)
{
    const CDB_ATOM_NETLIST* netlist = stage.chip->get_atom_netlist();
    INTERNAL_ASSERT(netlist != nullptr);
    const CDB_DFP_RESULT* regions = stage.chip->get_dfp_result();
    INTERNAL_ASSERT(regions != nullptr);
    split_stage(stage, atoms_by_partition(*netlist, bp_manager, *regions), bp_manager, revision,
                [&](const std::vector<CDB_ATOM_NODE*>& atoms, std::size_t room) {
                    return cdb_seal_chip_part(*stage.chip, atoms, room);
                });
}

BPM_BOUNDARY_PORT_MANAGER* active_manager()
{
    return DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager)();
}

} // namespace

namespace {

// A split of the synthesis, with what it read and wrote. The partitions' chip databases, floorplans and name trees of
// a second split of the same synthesis are the same bytes while the synthesis and the partitions' files are as they
// were and every atom belongs to the same partition, as the split asks for it; only the copies of the revision's own
// files of the stage, which the fit may have written since, such as the routing that it kept, are taken again. A rapid
// recompile splits the synthesis before it writes its hybrid netlists, and its save need not split it again.
class SYNTHESIS_SPLIT {
public:
    // Each atom of the synthesis with its partition, in the synthesis's order.
    SYNTHESIS_SPLIT(std::vector<STORED_ATOM> stored_atoms, const BPM_BOUNDARY_PORT_MANAGER& bp_manager,
                    const std::string& revision)
        : m_revision(revision), m_files(stamps(bp_manager, revision)), m_stored_atoms(std::move(stored_atoms))
    {}

    // An atom's partition is asked as the split asks it, of the stored atom: an atom that the fit removed since, or
    // whose id it gave another atom, still belongs where its record or its name puts it. A file is the one stamped
    // only while it is the same node of the file system, which a file put in its place is not, however close the two
    // writes came.
    bool is_current(const BPM_BOUNDARY_PORT_MANAGER& bp_manager, const std::string& revision) const
    {
        const auto is_unchanged = [&](const STORED_ATOM& atom) {
            return bp_manager.get_stored_node_partition(atom.id, atom.name_id) == atom.partition;
        };
        return revision == m_revision && std::ranges::all_of(m_stored_atoms, is_unchanged) &&
               stamps(bp_manager, revision) == m_files;
    }

    // What a second split would copy of the revision's files: a file that the revision no longer has is no longer
    // copied. A copy that is still a second name of the revision's file, which the fit has not replaced, is kept.
    static void copy_revision_files_again(const BPM_BOUNDARY_PORT_MANAGER& bp_manager, const std::string& revision)
    {
        const REVISION_FILES files = revision_files_of(k_synthesis, revision);
        for (int partition = 0; partition < bp_manager.get_num_partitions(); ++partition) {
            const CMP_PARTITION_DATABASE database = database_of(bp_manager, partition, k_synthesis.database_type);
            for (const auto& [from, to] : revision_file_copies(database, files)) {
                if (FIO_FILE_SYSTEM::is_same_file(from, to))
                    continue;
                if (!FIO_FILE_SYSTEM::remove_if_exists(to))
                    throw PDB_DATABASE_EXCEPTION("Can't remove database file " + to);
                SHARED_FILES::copy_if_present(from, to);
            }
        }
    }

private:
    // The revision's synthesis and every file of the partitions' databases of that stage.
    static std::map<std::string, std::optional<FIO_FILE_IDENTITY>> stamps(const BPM_BOUNDARY_PORT_MANAGER& bp_manager,
                                                                          const std::string& revision)
    {
        std::map<std::string, std::optional<FIO_FILE_IDENTITY>> files;
        for (const DBM_SEGMENT segment : {DBM_SEGMENT::NETLIST, DBM_SEGMENT::HIERARCHY}) {
            const std::string file = dbm_get_segment_file(revision, k_synthesis.database_type, segment);
            files.emplace(file, FIO_FILE_SYSTEM::get_identity(file));
        }
        const PARTITION_FOLDER folder(bp_manager, k_synthesis.database_type);
        for (int partition = 0; partition < bp_manager.get_num_partitions(); ++partition)
            for (const std::string& file :
                 folder.files_of(database_of(bp_manager, partition, k_synthesis.database_type)))
                files.emplace(file, FIO_FILE_SYSTEM::get_identity(file));
        return files;
    }

    static constexpr ASPLIT_STAGE_DATA k_synthesis = {DBM_TYPE_MAP, LOGDB_TYPE_SYNTHESIS, nullptr, nullptr};

    std::string m_revision;
    std::map<std::string, std::optional<FIO_FILE_IDENTITY>> m_files;
    std::vector<STORED_ATOM> m_stored_atoms;
};

// The split that the fit made before its save, if any.
std::optional<SYNTHESIS_SPLIT>& s_synthesis_split()
{
    static std::optional<SYNTHESIS_SPLIT> split;
    return split;
}

// The synthesis that the fit is made from, as it was stored. Answers the split, or nothing when there is no synthesis.
// Where `names` is given, it takes the synthesis's action point. The fitter has read the same synthesis whole, so each
// partition's chip database is written from the stored records of its atoms rather than from a netlist made again.
std::optional<SYNTHESIS_SPLIT> split_synthesis(const BPM_BOUNDARY_PORT_MANAGER& bp_manager, const std::string& revision,
                                               std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>* names = nullptr)
{
    std::optional<CDB_STORED_RECORDS> records;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> synthesized =
        CMP_STAGE_DATABASE(revision, CMP_STAGE_SYNTHESIZED).load_records(&records);
    if (!synthesized)
        return std::nullopt;
    INTERNAL_ASSERT(records->has_netlist());
    const CDB_CHIP_DB_ENTRY& chip = records->get_chip();
    INTERNAL_ASSERT(chip.get_dfp_result() != nullptr);
    std::vector<STORED_ATOM> stored_atoms = partitions_of_stored_atoms(*records, bp_manager);
    split_stage(
        {DBM_TYPE_MAP, LOGDB_TYPE_SYNTHESIS, &chip, synthesized.get()},
        atoms_by_partition(stored_atoms, bp_manager.get_num_partitions(), *chip.get_dfp_result()), bp_manager, revision,
        [&](const std::vector<std::int32_t>& atoms, std::size_t room) { return records->seal_part(atoms, room); });
    SYNTHESIS_SPLIT split(std::move(stored_atoms), bp_manager, revision);
    if (names)
        *names = std::move(synthesized);
    return split;
}

} // namespace

bool asplit_start(CMP_FACADE* facade)
{
    INTERNAL_ASSERT(facade != nullptr);
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = active_manager();
    if (!bp_manager)
        return true;
    const std::string& revision = facade->get_revision_name();
    const CDB_CHIP_DB_ENTRY* chip = facade->get_chip_entry();
    INTERNAL_ASSERT(chip != nullptr && facade->get_cap_instance() != nullptr);
    const std::optional<SYNTHESIS_SPLIT> earlier = std::exchange(s_synthesis_split(), std::nullopt);
    const bool split = pdb_try([&] {
        split_stage({DBM_TYPE_CMP, LOGDB_TYPE_FITTER, chip, facade->get_cap_instance()}, *bp_manager, revision);
        if (earlier && earlier->is_current(*bp_manager, revision)) {
            DEBUG_PRINTF("The partitions keep the split of the synthesis that the fit made");
            SYNTHESIS_SPLIT::copy_revision_files_again(*bp_manager, revision);
        } else {
            split_synthesis(*bp_manager, revision);
        }
    });
    return split && ntf_broadcast_notify(ntf_get_registered_message(ASPLIT_NOTIFY_PARTITIONS_SAVED));
}

bool asplit_store_synthesis(CMP_FACADE* facade, std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>* names)
{
    INTERNAL_ASSERT(facade != nullptr);
    if (names)
        names->reset();
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = active_manager();
    if (!bp_manager)
        return true;
    s_synthesis_split().reset();
    return pdb_try([&] { s_synthesis_split() = split_synthesis(*bp_manager, facade->get_revision_name(), names); });
}

void asplit_create_zxp_logdb(ASPLIT_STAGE stage, std::string partition, std::string revision, CDB_ATOM_NETLIST*,
                             BPM_BOUNDARY_PORT_MANAGER*, std::string path)
{
    INTERNAL_ASSERT(stage == ASPLIT_STAGE_POST_SYNTHESIS || stage == ASPLIT_STAGE_POST_FIT);
    const std::string source = LOGDB_DATABASE::get_file_name(
        revision, stage == ASPLIT_STAGE_POST_FIT ? LOGDB_TYPE_FITTER : LOGDB_TYPE_SYNTHESIS);
    DEBUG_PRINTF("Log database of partition %s: %s", partition.c_str(), source.c_str());
    if (FIO_FILE_SYSTEM::exists(source) && !FIO_FILE_SYSTEM::copy(source, path))
        msg_post_warning(fmt::format("Can't write the log database {} of partition {}", path, partition));
}
