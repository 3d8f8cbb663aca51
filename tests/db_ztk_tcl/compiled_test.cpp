// The commands that read the last compile of the project.
#include "db_ztk/fitted_design.h"
#include "platform/project/idb_database.h"
#include "platform/tcl/tcl_glue.h"

using testing::HasSubstr;

extern "C" int Ztk_81_Init(Tcl_Interp* interp);

namespace {

constexpr const char* k_two_partitions = "[partition core]\nPARTITION_INSTANCE cpu:core";

// A register in the top partition feeds a table in "core", which feeds `core_registers` registers there; the
// table lies in the region "box".
struct CROSSING_DESIGN : FITTED_DESIGN {
    explicit CROSSING_DESIGN(int core_registers = 1) : FITTED_DESIGN(k_two_partitions)
    {
        add_region(1, "box", 2, 1, 2, 3);
        CDB_ATOM_NODE* start = place(atoms.ff("start"), 1, 1);
        logic = place(atoms.lut("cpu:core|logic", {atoms.out(start)}), 2, 1, 1);
        for (int i = 0; i < core_registers; ++i)
            place(atoms.ff(fmt::format("cpu:core|state{}", i), atoms.out(logic)), 2, 1);
        finish_fit();
        activate_partitions();
    }

    CDB_ATOM_NODE* logic;
};

class ZtkTclCompiled : public testing::Test {
protected:
    ZtkTclCompiled() { EXPECT_EQ(Ztk_81_Init(tcl.get()), TCL_OK); }

    std::string run(const std::string& script, int status = TCL_OK)
    {
        EXPECT_EQ(ktcl_tcl_eval(tcl.get(), script), status) << script << ": " << tcl.get_result();
        return tcl.get_result();
    }
    // What the command printed.
    std::string print(const std::string& script)
    {
        testing::internal::CaptureStdout();
        run(script);
        return testing::internal::GetCapturedStdout();
    }

    KTCL_INTERPRETER tcl;
};

} // namespace

TEST_F(ZtkTclCompiled, PartitionStatisticsFollowTheProject)
{
    {
        CROSSING_DESIGN design;
        EXPECT_EQ(print("get_partition_stat -reg core"), "1\n");
        EXPECT_EQ(print("get_partition_stat -reg |"), "1\n") << "the whole design is the top partition";
        EXPECT_EQ(print("get_partition_stat -num_input_connections core"), "1\n");
        EXPECT_EQ(print("get_partition_stat -contents core"), "cpu:core\n");
        EXPECT_EQ(print("get_partition_stat -contents Top"), "|\n");
        EXPECT_EQ(run("get_partition_stat -reg nope", TCL_ERROR), "ERROR: Could not locate partition named \"nope\".");
    }
    CROSSING_DESIGN other(3);
    EXPECT_EQ(print("get_partition_stat -reg core"), "3\n") << "the statistics of the closed project are gone";
}

TEST_F(ZtkTclCompiled, WithoutACompileTheQueriesSaySo)
{
    EXPECT_EQ(run("get_partition_stat -reg core", TCL_ERROR),
              "ERROR: Analysis and Synthesis has not been performed on the current project.");
    EXPECT_EQ(run("get_partition_of_node -node_id 1", TCL_ERROR),
              "ERROR: No project is currently open. Open an existing project or create a new project.");
}

TEST_F(ZtkTclCompiled, TheGeometryOfAPlacedRegion)
{
    CROSSING_DESIGN design;
    struct CASE {
        const char* option;
        const char* printed;
    };
    for (const CASE& c :
         {CASE{"width", "2\n"}, {"height", "3\n"}, {"origin", "X2_Y1\n"}, {"origin_x", "2\n"}, {"origin_y", "1\n"}})
        EXPECT_EQ(print(std::string("get_tessel_stat -") + c.option + " box"), c.printed) << c.option;
    EXPECT_EQ(run("get_tessel_stat -width nowhere", TCL_ERROR),
              "ERROR: Could not locate Tessel region named \"nowhere\".");
}

TEST_F(ZtkTclCompiled, NodeQueries)
{
    CROSSING_DESIGN design;
    const std::string logic = std::to_string(design.logic->get_id());
    const std::string start = std::to_string(design.atoms.find("start")->get_id());
    EXPECT_EQ(run("get_partition_of_node -node_id " + logic), "core");
    EXPECT_EQ(run("get_partition_of_node -node_id " + start), "Top");
    EXPECT_EQ(run("get_tessel_of_node -node_id " + logic), "box");
    EXPECT_EQ(run("get_tessel_of_node -node_id " + start), "Unassigned");
    for (const char* wrong : {"-1", "{}"})
        EXPECT_EQ(run(std::string("get_partition_of_node -node_id ") + wrong, TCL_ERROR),
                  "ERROR: Invalid node id specified");

    auto database = IDB_DATABASE::create_new_db();
    database->set_data(design.logic->get_instance_name_id(), IDB_CONSTRAINT_RECTANGLE, GEN_RECT{3, 5, 2, 4});
    database->write_to_disk(TEST_COMPILE::REVISION);
    EXPECT_EQ(run("get_constraint_of_node -node_id " + logic), "X3_Y5_X4_Y8");
    EXPECT_EQ(run("get_constraint_of_node -node_id " + start), "");
    EXPECT_EQ(run("get_unconstrained_nodes").find(logic), std::string::npos);
    EXPECT_THAT(run("get_unconstrained_nodes"), HasSubstr(start));
}
