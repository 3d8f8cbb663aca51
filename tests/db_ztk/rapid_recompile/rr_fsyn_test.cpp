#include "db/ztk/rapid_recompile/ztk_rr_ff_duplicator.h"
#include "db/ztk/rapid_recompile/ztk_rr_fsyn.h"
#include "db/ztk/ztk_db_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/idu_partition.h"

namespace {

constexpr int k_load_columns[] = {1, 30, 60};

// A register in the middle of nowhere whose failing loads lie in three columns far apart.
struct SPREAD_DESIGN {
    SPREAD_DESIGN() : device(DEV_FAMILY_SORREL, {.nx = 64, .ny = 4})
    {
        for (const int x : k_load_columns)
            device.add_lab(x, 1);
        compile.use_current_device();
        reg = atoms.ff("reg", atoms.input_pin("d").signal);
        for (int i = 0; i < 6; ++i) {
            CDB_ATOM_NODE* load = atoms.lut(fmt::format("load{}", i), {atoms.out(reg)});
            const int x = k_load_columns[i % 3];
            TEST_NETLIST::place(load, device.place()
                                          .get_blocks_at_coordinate(load->get_default_dev_element(), x, 1)
                                          .at(static_cast<std::size_t>(i / 3)));
            loads.push_back(load);
        }
    }

    const IDU_PARTITION* root() const
    {
        return IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_id(0);
    }
    // The previous fit measured every load failing.
    void save_failing_timing() const
    {
        AMM_ATOM_MOD_MANAGER* records = DRL_BIND("atom_mod_mgr", amm_create_from_disk)(nullptr);
        for (const CDB_ATOM_NODE* load : loads) {
            AMM_ITERM_INFO* info = records->create_iterm_info(load->get_input_term_by_type(DB_DATA_A));
            info->slack = -100;
            info->slack_ratio = 0.5;
        }
        records->save_to_disk(ZTK_DB_UTIL::get_filename(root(), DBM_TYPE_CMP));
        DRL_BIND("atom_mod_mgr", amm_free)(records);
    }
    std::set<const CDB_ATOM_NODE*> drivers() const
    {
        std::set<const CDB_ATOM_NODE*> result;
        for (const CDB_ATOM_NODE* load : loads)
            result.insert(load->get_input_term_by_type(DB_DATA_A)->get_source_node());
        return result;
    }

    TEST_DEVICE device;
    TEST_COMPILE compile;
    TEST_NETLIST atoms{compile.cap()};
    CDB_ATOM_NODE* reg = nullptr;
    std::vector<CDB_ATOM_NODE*> loads;
};

} // namespace

TEST(RapidRecompileFsyn, AFailingRegisterGetsOneDriverForEachOccupiedGridCell)
{
    SPREAD_DESIGN design;
    design.save_failing_timing();
    ZTK_RR_FSYN fsyn(design.compile.facade());
    EXPECT_STREQ(fsyn.get_name(), "ZTK_RR_FSYN");
    EXPECT_FALSE(fsyn.need_rcf());
    const int before = design.compile.netlist()->size();
    EXPECT_TRUE(fsyn.perform_final_transformations(design.root(), design.compile.chip(), design.compile.cap()));
    EXPECT_EQ(design.drivers().size(), 3u);
    EXPECT_EQ(design.compile.netlist()->size(), before + 2);
    // Each column's loads share their driver.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(design.loads[i]->get_input_term_by_type(DB_DATA_A)->get_source(),
                  design.loads[i + 3]->get_input_term_by_type(DB_DATA_A)->get_source());
    EXPECT_FALSE(design.reg->is_placed());
}

TEST(RapidRecompileFsyn, PassingLoadsOrANarrowSpreadLeaveTheRegisterAlone)
{
    {
        SPREAD_DESIGN design;
        ZTK_RR_FSYN fsyn(design.compile.facade());
        fsyn.perform_final_transformations(design.root(), design.compile.chip(), design.compile.cap());
        EXPECT_EQ(design.drivers().size(), 1u);
    }
    SPREAD_DESIGN design;
    design.save_failing_timing();
    const SCOPED_SWITCH wide_cells("rr_fsyn_min_span", "100");
    ZTK_RR_FSYN fsyn(design.compile.facade());
    fsyn.perform_final_transformations(design.root(), design.compile.chip(), design.compile.cap());
    EXPECT_EQ(design.drivers().size(), 1u);
}

TEST(RapidRecompileFsyn, ACellSizeOfZeroStillGroupsTheLoads)
{
    SPREAD_DESIGN design;
    design.save_failing_timing();
    const SCOPED_SWITCH no_span("rr_fsyn_min_span", "0");
    ZTK_RR_FSYN fsyn(design.compile.facade());
    EXPECT_TRUE(fsyn.perform_final_transformations(design.root(), design.compile.chip(), design.compile.cap()));
    EXPECT_EQ(design.drivers().size(), 3u);
}

TEST(RapidRecompileRandomDuplication, TheSameRegisterAndLoadEachTime)
{
    SPREAD_DESIGN design;
    design.reg->set_mode(DEV_PHYS_IMPL_LAB_FF);
    const int before = design.compile.netlist()->size();
    EXPECT_TRUE(ZTK_RR_FF_DUPLICATOR(design.compile.netlist()).duplicate_random_ff());
    EXPECT_EQ(design.compile.netlist()->size(), before + 1);
    EXPECT_EQ(design.drivers().size(), 2u);

    TEST_NETLIST plain;
    plain.ff("lonely", plain.input_pin("x").signal);
    EXPECT_TRUE(ZTK_RR_FF_DUPLICATOR(plain.netlist()).duplicate_random_ff());
}

TEST(RapidRecompileFsyn, TheRoutersCopyOfADuplicatedRegisterGoesAndItsLoadsReturn)
{
    SPREAD_DESIGN design;
    CDB_ATOM_NODE* router_dup = design.compile.netlist()->add_node(
        design.reg->clone(design.reg->get_instance_name()->create_synthesized_name("DUPLICATE")));
    ASSERT_TRUE(router_dup->bit_is_legal(CDB_ATOM_BITS_ROUTER_CREATED));
    router_dup->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
    CDB_ATOM_NODE* extra = design.atoms.lut("extra", {design.atoms.out(router_dup)});
    design.save_failing_timing();
    ZTK_RR_FSYN fsyn(design.compile.facade());
    EXPECT_TRUE(fsyn.perform_final_transformations(design.root(), design.compile.chip(), design.compile.cap()));
    EXPECT_FALSE(design.compile.netlist()->build_atom_name_map().count("reg~DUPLICATE"));
    // Its load was regrouped with the original's, onto the original or one of its copies.
    const CDB_ATOM_NODE* driver = extra->get_input_term_by_type(DB_DATA_A)->get_source_node();
    EXPECT_TRUE(design.compile.netlist()->contains(driver));
    EXPECT_TRUE(driver->is_ff());
    EXPECT_FALSE(driver->test_bit(CDB_ATOM_BITS_ROUTER_CREATED));
    EXPECT_THAT(driver->get_string_hpath(), testing::StartsWith("reg"));
}
