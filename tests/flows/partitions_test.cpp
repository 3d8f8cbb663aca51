// The sample of a design in partitions.
#include "platform/base/file_system.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_section.h"
#include "platform/project/idu_partition.h"
#include "support/flows/test_flow.h"

#include <set>

TEST(PartitionsSample, HasThreePartitionsALockedRegionAndUniquelyNamedAtoms)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    const std::unique_ptr<CMP_FACADE> facade = sample.load(CMP_STAGE_SYNTHESIZED);
    const CDB_ATOM_NETLIST* netlist = facade->get_chip_entry()->get_atom_netlist();
    std::set<std::string> names;
    int registers_and_luts = 0;
    bool has_carry_chain = false;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        EXPECT_TRUE(names.insert(atom->get_string_hpath()).second) << atom->get_string_hpath();
        registers_and_luts += atom->is_ff() || atom->is_lcell_comb();
        has_carry_chain |= atom->get_input_term_by_type(DB_CARRY_IN) != nullptr;
    }
    EXPECT_EQ(registers_and_luts, 200);
    EXPECT_TRUE(has_carry_chain);

    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    ASSERT_TRUE(partitions);
    for (const char* name : {"Top", "counter", "shifter", "checker"})
        EXPECT_TRUE(partitions->get_partition_by_name(name)) << name;
    const auto is_region_origin = [](const HDB_ASSIGNMENT* assignment) {
        return assignment->get_setting().section == "counter_area" && assignment->get_acf_type() == ACF_XR_ORIGIN;
    };
    EXPECT_TRUE(std::ranges::any_of(facade->get_cap_instance()->get_all_assignments(), is_region_origin));
}

TEST(PartitionsSample, EachPartitionOfItsSynthesisGetsDatabasesOfItsOwn)
{
    const TEST_SAMPLE sample("partitions");
    sample.synthesize();
    const std::unique_ptr<CMP_FACADE> facade = sample.load(CMP_STAGE_SYNTHESIZED);
    BPM_BOUNDARY_PORT_MANAGER* manager = bpm_drl_boundary_port_manager_factory(facade.get());
    manager->initialize();
    ASSERT_TRUE(asplit_start(facade.get()));

    int atoms = 0;
    for (const char* name : {"Top", "counter", "shifter", "checker"}) {
        const IDU_PARTITION* partition = manager->get_idu_partition(manager->get_partition_id(name));
        const CMP_PARTITION_DATABASE database = CMP_PARTITION_DATABASE::of(*partition, DBM_TYPE_MAP);
        EXPECT_THAT(database.get_base_name(),
                    testing::HasSubstr(fmt::format("db/compiled_partitions/partitions.{}.map", name)));
        ASSERT_TRUE(database.exists()) << name;
        atoms += database.read_chip()->get_atom_netlist()->size();
    }
    EXPECT_EQ(atoms, facade->get_chip_entry()->get_atom_netlist()->size());
    bpm_drl_boundary_port_manager_delete(manager);
}
