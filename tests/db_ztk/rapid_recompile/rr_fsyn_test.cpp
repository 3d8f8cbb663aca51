/*
 * Drives the register duplication of a rapid recompile on a small placed design. SPREAD_DESIGN has
 * one register with six loads in three distant columns and can store timing in which they fail;
 * the pass reads that file, groups the loads by place and gives the groups copies of the register.
 * EXPERT_SETUP puts the same design under the environment that the alternative algorithm works
 * through, so that its answers, tables and timing can be asked one at a time. A test has to store
 * the timing before it runs the pass, or no load counts as failing.
 */
#include "db/ztk/rapid_recompile/ztk_rr_ff_duplicator.h"
#include "db/ztk/rapid_recompile/ztk_rr_fsyn.h"
#include "db/ztk/rapid_recompile/ztk_rr_fsyn_env.h"
#include "db/ztk/ztk_db_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/assembler/block_map_netlist.h"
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
        // Logic blocks exist at columns 1, 30 and 60 of row 1, and they are added before
        // use_current_device takes the device up.
        for (const int x : k_load_columns)
            device.add_lab(x, 1);
        compile.use_current_device();
        reg = atoms.ff("reg", atoms.input_pin("d").signal);
        for (int i = 0; i < 6; ++i) {
            CDB_ATOM_NODE* load = atoms.lut(fmt::format("load{}", i), {atoms.out(reg)});
            // i % 3 picks the column and i / 3 the first or second element in it: load0 and load3
            // share column 1, load1 and load4 column 30, load2 and load5 column 60.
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
        // The records are written out and freed at once, since the pass gets them from the file
        // and not from this object.
        AMM_ATOM_MOD_MANAGER* records = DRL_BIND("atom_mod_mgr", amm_create_from_disk)(nullptr);
        for (const CDB_ATOM_NODE* load : loads) {
            // Slack is stored per input, so each load gets a record on the one input that it has.
            AMM_ITERM_INFO* info = records->create_iterm_info(load->get_input_term_by_type(DB_DATA_A));
            info->slack = -100;
            info->slack_ratio = 0.5;
        }
        records->save_to_disk(ZTK_DB_UTIL::get_filename(root(), DBM_TYPE_CMP));
        DRL_BIND("atom_mod_mgr", amm_free)(records);
    }
    std::set<const CDB_ATOM_NODE*> drivers() const
    {
        // A set counts a driver once however many loads it has, so its size is the number of
        // registers that share the loads.
        std::set<const CDB_ATOM_NODE*> result;
        for (const CDB_ATOM_NODE* load : loads)
            result.insert(load->get_input_term_by_type(DB_DATA_A)->get_source_node());
        return result;
    }

    // The order matters: atoms is built from compile.cap(), so compile has to be declared before
    // it.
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
    // The size is taken before the run. Three drivers are the original and two copies, so two
    // nodes are added.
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
        // No timing is stored in this half, so the register keeps its loads although they are far
        // apart.
        ZTK_RR_FSYN fsyn(design.compile.facade());
        fsyn.perform_final_transformations(design.root(), design.compile.chip(), design.compile.cap());
        EXPECT_EQ(design.drivers().size(), 1u);
    }
    SPREAD_DESIGN design;
    design.save_failing_timing();
    // The loads are at most 59 columns apart, less than the span of 100, so they make one group.
    const SCOPED_SWITCH wide_cells("rr_fsyn_min_span", "100");
    ZTK_RR_FSYN fsyn(design.compile.facade());
    fsyn.perform_final_transformations(design.root(), design.compile.chip(), design.compile.cap());
    EXPECT_EQ(design.drivers().size(), 1u);
}

TEST(RapidRecompileFsyn, ACellSizeOfZeroStillGroupsTheLoads)
{
    SPREAD_DESIGN design;
    design.save_failing_timing();
    // The outcome is that of the default span, three groups: a size of 0 must neither break the
    // grouping nor merge the columns.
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
    // Two drivers mean that the copy took at least one load and that the original kept at least
    // one.
    EXPECT_EQ(design.drivers().size(), 2u);

    TEST_NETLIST plain;
    // A register without loads offers nothing to split, and the call still reports success.
    plain.ff("lonely", plain.input_pin("x").signal);
    EXPECT_TRUE(ZTK_RR_FF_DUPLICATOR(plain.netlist()).duplicate_random_ff());
}

TEST(RapidRecompileFsyn, TheRoutersCopyOfADuplicatedRegisterGoesAndItsLoadsReturn)
{
    SPREAD_DESIGN design;
    // The copy gets the name that the test looks for after the run, reg~DUPLICATE, and the bit set
    // below marks it as the router's.
    CDB_ATOM_NODE* router_dup = design.compile.netlist()->add_node(
        design.reg->clone(design.reg->get_instance_name()->create_synthesized_name("DUPLICATE")));
    ASSERT_TRUE(router_dup->bit_is_legal(CDB_ATOM_BITS_ROUTER_CREATED));
    router_dup->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
    // This load hangs on the copy and has no stored timing, as it is not in the list of loads.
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

namespace {

// The environment over the spread design, with the manager that the callback would have made.
struct EXPERT_SETUP {
    EXPERT_SETUP()
    {
        // The file has to exist before load_from_disk reads it, and the manager is loaded before
        // the environment is built over it.
        design.save_failing_timing();
        amm = DRL_BIND("atom_mod_mgr", amm_create)(AMM_MODE_NORMAL, design.compile.netlist(), nullptr);
        amm->load_from_disk(ZTK_DB_UTIL::get_filename(design.root(), DBM_TYPE_CMP));
        env = std::make_unique<ZTK_RR_FSYN_ENV>(design.compile.facade(), design.compile.chip(), design.compile.cap(),
                                                amm, design.root(), &inserted);
    }
    ~EXPERT_SETUP()
    {
        // The environment was given the manager's pointer, so it goes first.
        env.reset();
        DRL_BIND("atom_mod_mgr", amm_destroy)();
    }

    SPREAD_DESIGN design;
    AMM_ATOM_MOD_MANAGER* amm = nullptr;
    std::vector<CDB_ATOM_NODE*> inserted;
    std::unique_ptr<ZTK_RR_FSYN_ENV> env;
};

} // namespace

TEST(RapidRecompileFsynEnv, OnlyRegisterDuplicationIsAllowedAndPreservationGivesWay)
{
    EXPERT_SETUP setup;
    CDB_ATOM_OTERM* reg_out = setup.design.atoms.out(setup.design.reg);
    setup.amm->mark_oterm(reg_out, AMM_REASON_PLACEMENT_PRESERVED);
    // Starting with all bits set shows that the call itself clears those of 0x1E000, which are
    // bits 13 to 16.
    AMM_REASON_SET reasons = ~AMM_REASON_SET{0};
    EXPECT_TRUE(
        setup.env->atom_mod_allowed_for_oterm(reg_out, AMM_OP_DUPLICATE_REGISTER, nullptr, &reasons, nullptr, false));
    EXPECT_EQ(reasons & 0x1E000, 0u);
    const int reg_id = setup.design.reg->get_id();
    EXPECT_TRUE(
        setup.env->atom_mod_allowed_for_atom(reg_id, AMM_OP_DUPLICATE_REGISTER, nullptr, nullptr, nullptr, false));
    // Two refusals from two sides: the right atom with another operation, and the right operation
    // on an atom that is a logic cell.
    EXPECT_TRUE(setup.env->atom_mod_refused(reg_id, AMM_OP_MANUAL_DUPLICATION));
    EXPECT_TRUE(setup.env->atom_mod_refused(setup.design.loads[0]->get_id(), AMM_OP_DUPLICATE_REGISTER));

    // This mark, unlike the one above, holds against duplication, and the reasons say so with a
    // value other than 0.
    setup.amm->mark_oterm(reg_out, AMM_REASON_DONT_TOUCH);
    EXPECT_FALSE(
        setup.env->atom_mod_allowed_for_oterm(reg_out, AMM_OP_DUPLICATE_REGISTER, nullptr, &reasons, nullptr, false));
    EXPECT_NE(reasons, 0u);
}

TEST(RapidRecompileFsynEnv, TheTableFollowsInsertionsAndDeletions)
{
    EXPERT_SETUP setup;
    const int num_ids = setup.env->get_num_atom_ids();
    EXPECT_EQ(setup.env->get_atom(setup.design.reg->get_id()), setup.design.reg);
    EXPECT_EQ(setup.env->get_atom_name(setup.design.reg->get_id()), "reg");
    // The table's ids lie below the count, so the count itself is out of range and gives null.
    EXPECT_EQ(setup.env->get_atom(num_ids), nullptr);

    // Duplicating just builds the copy; the netlist and its modified state stay as they are until
    // insert_atom.
    CDB_ATOM_NODE* copy = setup.env->duplicate_oterm(setup.design.reg, DB_REG_OUT);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(setup.env->is_netlist_modified());
    EXPECT_FALSE(setup.design.compile.netlist()->contains(copy));
    // The copy's id lies past the table, so the insertion has to enlarge it, to twice that id: a
    // copy with id 20 would give 40 entries.
    ASSERT_GE(copy->get_id(), num_ids);
    EXPECT_TRUE(setup.env->insert_atom(copy, false));
    EXPECT_EQ(setup.env->get_num_atom_ids(), 2 * copy->get_id());
    EXPECT_EQ(setup.env->get_atom(copy->get_id()), copy);
    EXPECT_TRUE(setup.design.compile.netlist()->contains(copy));
    EXPECT_EQ(setup.inserted, std::vector<CDB_ATOM_NODE*>{copy});
    EXPECT_TRUE(setup.env->is_netlist_modified());

    // A deleted atom leaves the table and the list of inserted atoms, which the callback reads afterwards.
    const int copy_id = copy->get_id();
    // The id was saved above, because the copy may not be read after its deletion.
    setup.env->delete_atom(copy);
    EXPECT_EQ(setup.env->get_atom(copy_id), nullptr);
    EXPECT_TRUE(setup.inserted.empty());
    // An atom of a configured block leaves that block; the other atoms stay in it.
    auto block_map = std::make_shared<U2B_BCM_NETLIST>();
    auto block = std::make_unique<U2B_ATOM_CONTENT>();
    block->m_atoms = {setup.design.loads[4], setup.design.loads[5]};
    block_map->cache_logical_to_physical_translation(std::move(block), std::make_unique<U2B_BCM_CONTENT>());
    setup.design.compile.chip()->set_bcm_netlist(block_map);
    const int load5_id = setup.design.loads[5]->get_id();
    setup.env->delete_atom(setup.design.loads[5]);
    EXPECT_EQ(setup.design.compile.netlist()->build_atom_name_map().count("load5"), 0u);
    // Index -1 means that no block holds the atom, while load4 still finds its block at index 0.
    EXPECT_EQ(block_map->get_index(load5_id), -1);
    EXPECT_EQ(block_map->get_index(setup.design.loads[4]->get_id()), 0);
    EXPECT_EQ(block_map->get_atom_info()[0]->m_atoms, std::vector<CDB_ATOM_NODE*>{setup.design.loads[4]});
}

TEST(RapidRecompileFsynEnv, FixedAnswersAndTheSavedTiming)
{
    EXPERT_SETUP setup;
    EXPECT_STREQ(setup.env->get_option_string(), "|REP(NP=1:NI=1:MAX_OPS=50)");
    setup.env->set_option_index(2);
    EXPECT_STREQ(setup.env->get_option_string(), "|REP(NP=1:NI=1:MAX_OPS=20:SRT=0.500)");
    EXPECT_EQ(setup.env->get_grid_width(), 64);
    EXPECT_EQ(setup.env->get_grid_height(), 4);
    // Legs of 3 and 4 add up to 7, so the distance goes along the grid; it is then divided by
    // 1e12.
    EXPECT_FLOAT_EQ(setup.env->get_distance(1, 5, 4, 1), 7.0f / 1e12f);
    int start = -1;
    int end = -1;
    setup.env->get_progress_range(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 100);

    std::unique_ptr<TDC_UTILITY> timing;
    ASSERT_TRUE(setup.env->create_tdc_utility(&timing, 0));
    const CDB_ATOM_NODE* load = setup.design.loads[0];
    EXPECT_EQ(timing->get_slack_of_connection(load, DB_DATA_A, 0), -100);
    EXPECT_DOUBLE_EQ(timing->get_slack_ratio_of_connection(load, DB_DATA_A, 0), 0.5);
    // A connection without saved timing, and a port that the atom does not have.
    EXPECT_EQ(timing->get_slack_of_connection(setup.design.reg, DB_DATA_IN, 0), std::numeric_limits<int>::max());
    // An unknown connection gets the largest slack and the ratio 1.0, so it does not look
    // critical.
    EXPECT_DOUBLE_EQ(timing->get_slack_ratio_of_connection(setup.design.reg, DB_DATA_IN, 0), 1.0);
    EXPECT_EQ(timing->get_slack_of_connection(load, DB_DATA_D, 3), std::numeric_limits<int>::max());
    EXPECT_EQ(timing->get_figure_of_merit_from_tan(), std::numeric_limits<int>::max());
}

TEST(RapidRecompileFsyn, TheExpertDuplicatesTheWorstRegisterWhenAsked)
{
    SPREAD_DESIGN design;
    design.save_failing_timing();
    const SCOPED_SWITCH expert("rr_use_csyn_rep", "on");
    const int before = design.compile.netlist()->size();
    ZTK_RR_FSYN fsyn(design.compile.facade());
    EXPECT_TRUE(fsyn.perform_final_transformations(design.root(), design.compile.chip(), design.compile.cap()));
    // One copy, which takes half of the loads; the first attempt changed the netlist, so no other was made.
    EXPECT_EQ(design.compile.netlist()->size(), before + 1);
    EXPECT_EQ(design.drivers().size(), 2u);
    int on_original = 0;
    for (const CDB_ATOM_NODE* load : design.loads)
        on_original += load->get_input_term_by_type(DB_DATA_A)->get_source_node() == design.reg ? 1 : 0;
    EXPECT_EQ(on_original, 3);

    // Without failing timing the expert finds nothing to do in any of its attempts.
    SPREAD_DESIGN passing;
    // The expert switch is still set here, as it lasts to the end of the test.
    const int passing_before = passing.compile.netlist()->size();
    ZTK_RR_FSYN calm(passing.compile.facade());
    EXPECT_TRUE(calm.perform_final_transformations(passing.root(), passing.compile.chip(), passing.compile.cap()));
    EXPECT_EQ(passing.compile.netlist()->size(), passing_before);
}

TEST(RapidRecompileFsynEnv, SitesAndElementsOfThePlacementGrid)
{
    EXPERT_SETUP setup;
    // The end value of the enumeration is no atom type, so it has no sites.
    EXPECT_EQ(setup.env->get_num_sites_of_atom_type(CDB_MAXIMUM_WYSIWYG_TYPE_ENUM), 0);
    const DDKN_PLACE_INFO& places = setup.design.device.place();
    const DEV_ELEMENT_ENUM ff_element = setup.design.reg->get_default_dev_element();
    EXPECT_EQ(setup.env->get_num_sites_of_atom_type(setup.design.reg->get_wysiwyg_type()),
              places.get_num_element(ff_element));
    EXPECT_GT(places.get_num_element(ff_element), 0);
    const DEV_GLOBAL_ID lab = places.get_global_id(k_load_columns[0], 1, -1);
    EXPECT_EQ(setup.env->get_element_at(k_load_columns[0], 1, -1),
              static_cast<int>(places.get_place_block(lab)->get_element_enum()));
    // Column 10 got no block, and an empty place answers with element 0.
    EXPECT_EQ(setup.env->get_element_at(10, 1, -1), 0);
}
