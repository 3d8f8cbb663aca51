#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

namespace {

// Partitions 1 "left", 2 "inner" inside it, and 3 "right". One net runs from "inner" to "right" and to "left".
class BoundaryPorts : public testing::Test {
protected:
    BoundaryPorts()
    {
        for (const char* path : {"left", "left|inner", "right"})
            compile.assign({.variable = ACF_PARTITION_INSTANCE,
                            .value = "ON",
                            .target = path,
                            .section = compile.name(path)->get_unit_name()});
        manager->initialize();
    }
    ~BoundaryPorts() override { bpm_drl_boundary_port_manager_delete(manager); }

    // From the input back to the driver.
    std::string trace(const CDB_ATOM_NODE* atom) const
    {
        constexpr const char* k_types[] = {"in", "out", "bidir", "source"};
        std::string text;
        for (int id = manager->get_iterm_boundary_port(atom->get_input_term_by_type(DB_DATA_A)); id != BPM_OPEN;
             id = manager->get_port(id).parent)
            text += fmt::format("{}.{} ", manager->get_partition_name(manager->get_port(id).partition),
                                k_types[manager->get_port(id).type]);
        return text;
    }

    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    CDB_ATOM_OTERM* net = design.out(design.ff("left|inner|q"));
    CDB_ATOM_NODE* far = design.lut("right|sub|a", {net});
    CDB_ATOM_NODE* near = design.lut("left|a", {net});
    CDB_ATOM_NODE* beside = design.lut("left|inner|a", {net});
    BPM_BOUNDARY_PORT_MANAGER* manager = bpm_drl_boundary_port_manager_factory(compile.facade());
};

} // namespace

TEST_F(BoundaryPorts, ANetHasOnePortAtEachBoundary)
{
    EXPECT_EQ(bpm_drl_get_active_boundary_port_manager(), manager);
    EXPECT_EQ(trace(far), "right.in left.out inner.out inner.source ");
    EXPECT_EQ(trace(near), "inner.out inner.source ");
    EXPECT_EQ(trace(beside), "");
    EXPECT_EQ(manager->get_num_boundary_ports(), 4);
}

TEST_F(BoundaryPorts, KeepTheirIdsWhenTheNetlistChanges)
{
    const int gone = manager->get_iterm_boundary_port(far->get_input_term_by_type(DB_DATA_A));
    const int kept = manager->get_iterm_boundary_port(near->get_input_term_by_type(DB_DATA_A));
    CDB_ATOM_NODE::delete_node(far);
    manager->set_node_partition(beside->get_id(), 1);
    manager->update_ports();
    EXPECT_TRUE(manager->get_port(gone).is_excluded);
    EXPECT_TRUE(manager->get_port(kept).fanouts.empty());
    EXPECT_EQ(manager->get_iterm_boundary_port(beside->get_input_term_by_type(DB_DATA_A)), kept);
}

TEST_F(BoundaryPorts, AreSavedAndComparedWithNewAssignments)
{
    EXPECT_FALSE(manager->load_bp_info("top", DBM_TYPE_MAP));
    manager->set_node_partition(near->get_id(), 3);
    manager->write_bp_info("top", DBM_TYPE_MAP);
    bpm_drl_boundary_port_manager_delete(manager);
    EXPECT_EQ(bpm_drl_get_active_boundary_port_manager(), nullptr);

    manager = bpm_drl_boundary_port_manager_factory(compile.facade());
    ASSERT_TRUE(manager->load_bp_info("top", DBM_TYPE_MAP));
    manager->apply_bp_info("top", DBM_TYPE_MAP);
    EXPECT_EQ(trace(near), "right.in left.out inner.out inner.source ");
    EXPECT_TRUE(manager->partition_assignments_unchanged(true));

    CAPTURED_MESSAGES messages;
    compile.assign({.variable = ACF_PARTITION_INSTANCE, .value = "ON", .target = "right|sub", .section = "sub"});
    EXPECT_FALSE(manager->partition_assignments_unchanged(true));
    compile.assign({.variable = ACF_PARTITION_NETLIST, .value = "POST_FIT", .section = "sub"});
    EXPECT_NOT_YET_SUPPORTED(manager->initialize(), "imported, post-fit and empty partitions");
}
