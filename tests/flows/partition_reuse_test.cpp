// A partition of one compile of the partitions sample, taken up by the next compile.
#include "platform/base/file_system.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "support/flows/test_flow.h"

#include <map>
#include <set>

namespace {

// The atom counts in the first test are summed over this list, so it has to name each partition of
// the sample. A missing name would make the sum fall short of the whole netlist.
constexpr const char* k_partitions[] = {"Top", "counter", "shifter", "checker"};

// The path is relative to the current directory, and the stage is handed over separately. For
// "counter" the first argument becomes "db/compiled_partitions/partitions.counter".
CMP_PARTITION_DATABASE stored_partition(const std::string& partition, const char* stage)
{
    return CMP_PARTITION_DATABASE("db/compiled_partitions/partitions." + partition, stage);
}

// Collecting into a set folds equal ids together, so a set as large as the netlist also shows that
// no id occurs twice.
std::set<int> ids_of(const CDB_ATOM_NETLIST& netlist)
{
    std::set<int> ids;
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        ids.insert(atom->get_id());
    return ids;
}

} // namespace

TEST(PartitionReuse, AFitKeepsEachPartitionsDatabasesOfBothStages)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    const PROGRAM_RESULT fit = sample.run_tool("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;

    int fitted_atoms = 0;
    for (const char* partition : k_partitions) {
        // Boundary ports and floorplan results are expected at both stages. Routing and the atom
        // count are checked after this loop, on the fitted database alone.
        for (const char* stage : {DBM_TYPE_MAP, DBM_TYPE_CMP}) {
            const CMP_PARTITION_DATABASE database = stored_partition(partition, stage);
            ASSERT_TRUE(database.exists()) << database.get_base_name();
            EXPECT_TRUE(FIO_FILE_SYSTEM::exists(database.get_file(DBM_SEGMENT::BOUNDARY_PORTS)))
                << database.get_base_name();
            EXPECT_TRUE(FIO_FILE_SYSTEM::exists(database.get_file(FIO_TYPE_FLOORPLAN_RESULTS)))
                << database.get_base_name();
        }
        const CMP_PARTITION_DATABASE fitted = stored_partition(partition, DBM_TYPE_CMP);
        EXPECT_TRUE(RCF_DB_MANAGER::exists_pdb(fitted.get_base_name())) << "the routing of " << partition;
        fitted_atoms += fitted.read_chip()->get_atom_netlist()->size();
    }
    // An atom missing from its partition's database lowers the sum, and one stored in two
    // partitions raises it.
    EXPECT_EQ(fitted_atoms, sample.load(CMP_STAGE_FITTED)->get_chip_entry()->get_atom_netlist()->size())
        << "every atom lies in one partition";
}

// The counter's fitted atoms join the netlist of a synthesis made after one LUT of the checker changed, as the next fit
// takes up a preserved partition: the ids of the two compiles never meet, and each name comes with what hangs on it.
TEST(PartitionReuse, AnEarlierFitsPartitionJoinsTheNextSynthesisWithItsNamesAndIds)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    ASSERT_EQ(sample.run_tool("palvor_fit").status, 0);
    const CMP_PARTITION_DATABASE counter = stored_partition("counter", DBM_TYPE_CMP);
    // The hierarchy and the chip are read before the second synthesis runs, so that both come from
    // the first fit.
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> earlier = counter.read_hierarchy();
    const std::unique_ptr<CDB_CHIP_DB_ENTRY> earlier_chip = counter.read_chip();
    ASSERT_TRUE(earlier && earlier_chip);

    // A copy of a register that a fitter made, with the option that it gave the copy.
    HDB_INSTANCE_NAME* original = earlier->get_rooted_at()->find_in_descendants("counter:count|q[0]");
    ASSERT_NE(original, nullptr);
    // The new name exists in the hierarchy only, and no atom of the stored chip refers to it. It
    // can therefore reach the later compile only through the merge of names, not along with an
    // atom.
    HDB_INSTANCE_NAME* copy = original->create_synthesized_name("dup");
    copy->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED);
    HDB_ASSIGNMENT* fitter_made = earlier->assign(
        {.variable = ACF_MAX_FANOUT, .value = "4", .target = copy->get_short_hpath(HDB_HPATH_WITH_ENTITIES)});
    fitter_made->set_flag(HDB_ASSIGNMENT::FROM_COMPILER);
    fitter_made->create_option(copy);

    TEST_SAMPLE::change_partitions_sample_lut();
    sample.synthesize();
    const std::unique_ptr<CMP_FACADE> later = sample.load(CMP_STAGE_SYNTHESIZED);
    HDB_CMP_ACTION_PT_INSTANCE* later_cap = later->get_cap_instance();
    CDB_ATOM_NETLIST* later_netlist = later->get_chip_entry()->get_atom_netlist();
    CDB_ATOM_NETLIST* earlier_netlist = earlier_chip->get_atom_netlist();
    const std::set<int> earlier_ids = ids_of(*earlier_netlist);
    // The exact count keeps the loop below from passing on an empty set, and it is the number by
    // which the later netlist must grow.
    ASSERT_EQ(earlier_ids.size(), 32u);
    // The join relies on this: the atoms keep their ids in the later netlist and are looked up
    // there by them, so a shared id would be ambiguous.
    for (const int id : ids_of(*later_netlist))
        EXPECT_FALSE(earlier_ids.contains(id)) << "atom id " << id << " of the new synthesis was the last fit's";

    HDB_NAME_ID_MAP merged;
    ASSERT_TRUE(HDB_NAME_MGR::zic_merge_child_cap({later_cap->get_rooted_at()}, earlier.get(), &merged, "counter"));
    std::map<HDB_NAME_ID, HDB_NAME_ID> old_to_new;
    // Ids without an entry in the map are skipped. The size check that follows proves that the
    // walk met each entry, so none lies at or above the next free id.
    for (HDB_NAME_ID old_id = 0; old_id < earlier->get_next_iname_id(); ++old_id)
        if (const HDB_NAME_ID* new_id = merged.find(old_id))
            old_to_new.emplace(old_id, *new_id);
    ASSERT_EQ(old_to_new.size(), merged.size());
    // The merge may renumber a name, but its path has to read the same in both hierarchies.
    for (const auto& [old_id, new_id] : old_to_new)
        EXPECT_EQ(later_cap->get_instance_name(new_id)->get_short_hpath(),
                  earlier->get_instance_name(old_id)->get_short_hpath());
    // Here and below, at() throws for an id that the merge left out, which fails the test instead
    // of going on with a wrong name.
    const HDB_INSTANCE_NAME* new_copy = later_cap->get_instance_name(old_to_new.at(copy->get_id()));
    EXPECT_EQ(new_copy->get_synthesis_source(), later_cap->get_instance_name(old_to_new.at(original->get_id())));
    EXPECT_TRUE(new_copy->check_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED));
    const HDB_INT_OPTION* fanout = HDB_INT_OPTION::get_int_option(new_copy, ACF_MAX_FANOUT, false);
    ASSERT_NE(fanout, nullptr);
    EXPECT_EQ(fanout->get_value(), 4);

    std::map<int, std::string> paths;
    for (CDB_ATOM_NODE* atom : *earlier_netlist) {
        // The path has to be saved before the next line, because afterwards the atom holds an id
        // of the later hierarchy, which means nothing in the earlier one.
        paths[atom->get_id()] = earlier->get_instance_name(atom->get_instance_name_id())->get_short_hpath();
        atom->set_instance_name_id(old_to_new.at(atom->get_instance_name_id()));
    }
    const int later_size = later_netlist->size();
    ASSERT_TRUE(later_netlist->assimilate(earlier_netlist));
    EXPECT_EQ(later_netlist->size(), later_size + 32);
    for (const auto& [id, path] : paths) {
        // The atom is found by its old id, while its name id is already the translated one and is
        // resolved in the later hierarchy.
        const CDB_ATOM_NODE* atom = later_netlist->get_node_by_id(id);
        ASSERT_NE(atom, nullptr) << path;
        EXPECT_EQ(later_cap->get_instance_name(atom->get_instance_name_id())->get_short_hpath(), path);
    }
}
