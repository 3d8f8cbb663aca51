/*
 * Checks that netlists and chip entries written to database files come back with the same content,
 * order and bytes, and that damaged files are refused. The tests work in a temporary folder: they
 * build a design, save it, read it back whole or in part, and compare text descriptions or whole
 * files. The builder and the describing functions at the top are shared, so a stored property
 * shows in a description only if one of them prints it. Atom ids come from a counter common to the
 * process, which is why some tests save in a child process or put the counter back afterwards.
 */
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_segment.h"
#include "platform/persist/pdb_streamed_file.h"
#include "support/base/test_support.h"
#include "support/netlist/test_netlist.h"

#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The demonstration design, placed and routed, with a gap in its ids and one of everything that is stored; a routing
// element's physical path only where asked, as most routings have none and are written otherwise.
void build_fitted_design(const TEST_NETLIST& design, bool with_physical_path = true)
{
    std::string error;
    CDB_CHIP_DB_ENTRY* chip = design.chip();
    // The netlist has to be in the chip entry first: the lines below look its atoms up by name and
    // add a further atom to it.
    chip->set_atom_netlist(cdb_read_json_netlist(source_path("samples/demo/demo.atoms.json"), design.cap(), &error));
    CDB_ATOM_GENERIC* generic = design.add(CDB_ATOM_BCM_ENUM, "block")->cast_to_generic();
    CDB_ATOM_ITERM* strobe = generic->create_input_term("strobe", 2);
    strobe->insert_fanin(design.out(design.find("volume[0]")));
    strobe->set_instance_name(design.name("block|strobe"));
    generic->set_enum_data("speed", "fast");
    generic->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(20, TIME_UNIT_NS));
    // The generic atom was added after the sample was read, so deleting this older atom leaves a
    // hole among the ids rather than shortening their range.
    CDB_ATOM_NODE::delete_node(design.find("dac[3]"));
    // Fan-outs that are not in the order of the atoms.
    CDB_ATOM_ITERM* first_clock = design.out(design.find("clock"))->get_first_fanout();
    // Connecting an input again to the source it already has moves it behind the other fan-outs of
    // that output. The saved order must then be kept explicitly, as it can no longer be worked out
    // from the order of the atoms.
    first_clock->insert_fanin(first_clock->get_source());
    first_clock->set_delay_chain(DB_PAD_TO_CORE_DELAY, 1, true);
    design.out(design.find("volume[0]"))->set_virtual_io(CDB_VIRTUAL_IO_OUTPUT);

    std::uint32_t next_global_id = 100;
    for (CDB_ATOM_NODE* atom : design.netlist()->nodes()) {
        design.place(atom, next_global_id++);
        // Inputs without a source are left unrouted. For the others, element 1 of the route is the
        // line element, and its index is set to the input's port type so that the stored location
        // data varies.
        for (CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source())
                design.route(input, {{CDB_RE_WIRE_ENUM, 7}, {CDB_RE_DKN_LAB_LINE_ENUM, next_global_id++}})[1]
                    ->get_location_data()
                    .index = input->get_port_type();
    }
    design.route_all();
    // The path goes to the second routing node, so the routing must hold at least two. Its second
    // segment, of length 10, is the one that a test looks for as "takes 10 on layer 1".
    CDB_RE_NETLIST* routing = chip->get_re_netlist();
    if (with_physical_path)
        routing->set_physical_path(routing->nodes()[1], {{1500}, {10, CDB_RE_PHYSICAL_PATH_SEGMENT::VERTICAL}});

    // From here on each value differs from what an empty entry would plausibly hold, so that a
    // field lost in the file shows up when the tests read it back.
    chip->set_base_family_enum(DEV_FAMILY_SORREL);
    chip->set_crc_error();
    chip->set_jtag_code(0xC0FFEE);
    chip->set_default_io_standard(DEV_IO_STANDARD_1_8, 3, static_cast<DEV_VOLTAGE_ENUM>(20));
    // The result with number 1 is named "area", and the next line ties 9 to that number; looking
    // up 9 after a load therefore has to follow both records to give "area".
    chip->get_dfp_result()->add_dfp_result_xr({1, "area", "", "X2_Y3", 2, 3, 4, 5, false, true, {}});
    chip->get_dfp_result()->add_atom_tlr_id(9, 1);
    // The tiles must be set up before one of them is given a setting. With two tiles, index 1 is
    // the last.
    chip->get_pwr_tile_setting_info()->init_tiles(2);
    chip->get_pwr_tile_setting_info()->set_pwr_setting_of_tile(1, CDB_PWR_TILE_SETTING_LOW_POWER);
    chip->initialize_brackwen_info()->unused_pins = {"PIN_3"};

    // The masks are filled indirectly: the scribe collects regions, blocks and routing, then
    // writes them into a masks object. The region has to be registered before block 40 can refer
    // to it, and the tests expect its id to be 1.
    MSF_SCRIBE_INTERFACE* scribe = MSF_SCRIBE_MGR::create_msf_scribe();
    scribe->set_num_regions(1);
    const MSF_REGION_ID region = scribe->register_region_name("persona");
    scribe->set_block_gid(40, region, MSF_BLOCK_REGION_OWNERSHIP);
    scribe->set_block_gid(41, MSF_ILLEGAL_REGION_ID, MSF_BLOCK_INVARIANT);
    scribe->set_routing_gid(700, MSF_STATIC_REGION_ID, 0);
    scribe->add_global_routing_edge(701, 0xFFFFFFFF);
    scribe->set_revision_flag(true);
    MSF_PR_MASKS* masks = MSF_MASKS_MGR::create_msf_pr_masks(1);
    scribe->write_pr_masks(masks);
    // The scribe can go once its content is written; the masks are a separate object, which the
    // chip entry receives afterwards.
    MSF_SCRIBE_MGR::destroy_msf_scribe(scribe);
    chip->set_pr_masks(masks);
}

// Gives one line of text for an atom, its connections and the routing behind its inputs, so that
// two netlists can be compared as strings. Atoms are named by id, not by address, as addresses
// differ between processes.
std::string describe_atom(const CDB_ATOM_NODE* atom)
{
    std::string text = fmt::format("{} {} {} at {}:", atom->get_id(), atom->get_string_hpath(),
                                   atom->get_type_info().name, atom->get_location_index());
    // Parameters appear by key alone, without their values; a changed value goes unnoticed here
    // and has to be checked by the test itself.
    for (const CGA_KEY key : atom->parameters().get_keys())
        text += fmt::format(" {}.{}", static_cast<int>(key.kind), key.id);
    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        text += fmt::format(" {}~{}", output->get_string_hpath(), static_cast<int>(output->get_virtual_io()));
        // Fan-outs are printed in their stored order, so two netlists with the same connections in
        // another order give different text.
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            text += fmt::format(" {}>{}", output->get_string_hpath(), input->get_my_node()->get_id());
    }
    // Four flags follow the equals sign as the words true or false with nothing between them. An
    // input with literal index 2 and its own name begins "strobe[2]block|strobe=", which a test
    // searches for.
    for (const CDB_ATOM_ITERM* input : atom->iterms()) {
        text += fmt::format(" {}[{}]{}={}{}{}{}", input->get_wysiwyg_port_name(), input->get_literal_index(),
                            input->get_string_hpath(), input->is_vcc(), input->is_inverted(), input->is_global(),
                            input->has_user_delay_chain(DB_PAD_TO_CORE_DELAY));
        // Walks the route backwards from the input to the node that has no source, printing type,
        // global id and index at each step. The routing terminal is used without a test for null,
        // so every input of the atom must have one.
        for (const CDB_RE_NODE* node = input->get_equivalent_re_iterm()->get_source_node(); node;
             node = node->get_source_node())
            text += fmt::format("<{}.{}.{}", node->get_string_type_name(), node->get_global_id(), node->get_index());
    }
    return text + "\n";
}

// Describes all atoms in netlist order, then the physical paths in the order of the routing nodes.
// The entry must have both a netlist and a routing, as both are dereferenced.
std::string describe(const CDB_CHIP_DB_ENTRY& chip)
{
    std::string text;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
        text += describe_atom(atom);
    const CDB_RE_NETLIST& routing = *chip.get_re_netlist();
    for (const CDB_RE_NODE* node : routing.nodes())
        for (const CDB_RE_PHYSICAL_PATH_SEGMENT& segment : routing.get_physical_path(node))
            text += fmt::format("{} takes {} on layer {}\n", node->get_global_id(), segment.get_length(),
                                static_cast<int>(segment.get_layer()));
    return text;
}

// Forks so that the design is built and its ids are taken in the child, leaving the id counter and
// the current netlist of the calling process as they were. The parent sees the design through the
// three files alone, which land in the current folder, so a temporary folder must already be in
// place.
void save_in_another_process(bool with_physical_path = true)
{
    const pid_t child = fork();
    if (child == 0) {
        TEST_NETLIST design;
        build_fitted_design(design, with_physical_path);
        design.cap()->write_pdb("first.hdb");
        design.chip()->save("first.cdb");
        write_text_file("expected.txt", describe(*design.chip()));
        // Leaves at once, without running the destructors of the design or the rest of the test
        // program that the fork copied.
        _exit(0);
    }
    // The status starts as a failure, so it stays one if the wait delivers nothing. Zero means
    // that the child exited normally with code 0; being killed by a signal gives another value.
    // The assertion returns from this function, not from the test that called it.
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
}

// So many cells, each driven by the hub and by the cell before it.
std::vector<CDB_ATOM_NODE*> add_chain_of_cells(const TEST_NETLIST& design, CDB_ATOM_NODE* hub, int count)
{
    // Cell 0 is driven by the hub alone, cell 1 by the hub and cell 0, cell 2 by the hub and cell
    // 1, and so on. The hub thus ends with count fan-outs, and there are 2 * count - 1 connections
    // for a count above zero.
    std::vector<CDB_ATOM_NODE*> cells;
    for (int cell = 0; cell < count; ++cell) {
        std::vector<CDB_ATOM_OTERM*> sources = {design.out(hub)};
        // The first cell has no predecessor, and back() must not be called on an empty vector.
        if (!cells.empty())
            sources.push_back(design.out(cells.back()));
        cells.push_back(design.lut(fmt::format("cell{}", cell), sources));
    }
    return cells;
}

} // namespace

TEST(Database, AChipEntrySurvivesIntoAnotherProcess)
{
    const TEMP_FOLDER folder;
    save_in_another_process();
    // Taken before the load, to show below that reading the entries alone neither moves the id
    // counter nor makes their netlist the current one. That happens when the entries are given to
    // the compile action.
    const int next_id = CDB_ATOM_NODE::get_next_id();
    const auto cap = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    // The action is read and put in scope before the chip entries are loaded, as names are stored
    // in the entries by id and the action is saved beside them in the same child.
    const HDB_CAP_INST_SCOPE scope(cap.get());
    auto entries = CDB_DB_ENTRIES::load("first.cdb");
    EXPECT_EQ(CDB_ATOM_NODE::get_netlist(), nullptr);
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), next_id);

    CDB_CMP_ENTRY::set_db_entries(cap.get(), std::move(entries));
    const TEST_NETLIST design(cap.get());
    const CDB_CHIP_DB_ENTRY* chip = design.chip();
    // Both sides come from the same describing code, one run in the child on the design as built
    // and one here on the design as loaded.
    EXPECT_EQ(describe(*chip), read_text_file("expected.txt"));
    // This and the next line look for particular pieces of the expected text. Without them the
    // comparison above would also pass if both descriptions lacked the physical path or the named
    // input.
    EXPECT_THAT(read_text_file("expected.txt"), testing::HasSubstr("takes 10 on layer 1"));
    EXPECT_THAT(read_text_file("expected.txt"), testing::HasSubstr("strobe[2]block|strobe="));
    // Once the entries are attached, the counter must have moved past their atoms, or a new atom
    // could get an id that is already in use.
    EXPECT_GT(CDB_ATOM_NODE::get_next_id(), design.find("block")->get_id());
    EXPECT_EQ(design.find("block")->get_chip_entry(), chip);
    // Values are looked at one by one from here on, since the description holds the keys of
    // parameters and not what is stored under them.
    EXPECT_EQ(design.find("phase|next[1]")->get(CGA_LUTMASK_SUM), CDB_LUTMASK(4, 0x5A5A));
    EXPECT_TRUE(design.find("wave|block")->get(CGA_FLAG_PORT_A_MODE)->test(CDB_RAM_ROM));
    EXPECT_EQ(design.find("wave|block")->get(CDB_RAM_PORT_A)->at(7).mif_filename, "sine.mif");
    EXPECT_TRUE(design.find("block")->cast_to_generic()->get_named_parameters().contains("speed"));
    EXPECT_TRUE(chip->is_crc_error() && !chip->is_dev_oe());
    EXPECT_EQ(chip->get_jtag_code(), 0xC0FFEEu);
    EXPECT_EQ(chip->get_num_iobanks(), 3);
    EXPECT_EQ(*chip->get_dfp_result()->get_atom_tlr_name(9), "area");
    EXPECT_EQ(chip->get_pwr_tile_setting_info()->get_pwr_setting_of_tile(1), CDB_PWR_TILE_SETTING_LOW_POWER);
    EXPECT_EQ(chip->get_brackwen_info()->get_num_unused_pins(), 1);
    ASSERT_TRUE(chip->get_pr_masks() && !chip->get_asd_masks());
    EXPECT_TRUE(chip->get_pr_masks()->has_block_gid(40, 1, MSF_BLOCK_REGION_OWNERSHIP));
    EXPECT_TRUE(chip->get_pr_masks()->has_block_gid(41, MSF_ILLEGAL_REGION_ID, MSF_BLOCK_INVARIANT));
    EXPECT_EQ(chip->get_pr_masks()->get_routing_region(700), MSF_STATIC_REGION_ID);
    EXPECT_EQ(chip->get_pr_masks()->get_data().region_names, std::vector<std::string>{"persona"});
    EXPECT_TRUE(chip->get_pr_masks()->get_data().revision_flag);

    // Saving the loaded design again must give the same bytes. This also covers stored data that
    // neither the description nor the single checks mention.
    cap->write_pdb("second.hdb");
    chip->save("second.cdb");
    EXPECT_TRUE(read_text_file("first.hdb") == read_text_file("second.hdb"));
    EXPECT_TRUE(read_text_file("first.cdb") == read_text_file("second.cdb"));
}

TEST(Database, ARoutingWithoutPhysicalPathsSurvivesIntoAnotherProcess)
{
    const TEMP_FOLDER folder;
    save_in_another_process(false);
    const auto cap = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    const HDB_CAP_INST_SCOPE scope(cap.get());
    // The entries are handed over in the same call that loads them, unlike in the test above,
    // which looks at the state in between.
    CDB_CMP_ENTRY::set_db_entries(cap.get(), CDB_DB_ENTRIES::load("first.cdb"));
    const TEST_NETLIST design(cap.get());
    EXPECT_EQ(describe(*design.chip()), read_text_file("expected.txt"));
    design.chip()->save("second.cdb");
    EXPECT_TRUE(read_text_file("first.cdb") == read_text_file("second.cdb"));
}

// Takes one atom out of a chain and saves the rest. The connections to the atom taken out must
// vanish, in both directions, while those within the netlist stay.
TEST(Database, ANetlistAloneLosesOnlyItsConnectionsToOtherNetlists)
{
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    CDB_ATOM_NODE* outsider = design.lut("outsider");
    CDB_ATOM_NODE* inner = design.lut("inner", {design.out(outsider)});
    const int sink_id = design.lut("sink", {design.out(inner)})->get_id();
    // The inner atom is now driven by the outsider and also drives it, so one connection leaves
    // the netlist and one enters it.
    design.connect(design.out(inner), outsider, DB_DATA_A);
    // The returned owner keeps the outsider alive through the save: the atoms left in the netlist
    // are still connected to it at that point.
    const auto owner = design.netlist()->take_node(outsider);

    cdb_save_atom_netlist("part.cdb", *design.netlist());
    const auto loaded = cdb_load_atom_netlist("part.cdb");
    // The inner atom is reached from the sink, which already shows that the connection between the
    // two has survived.
    const CDB_ATOM_NODE* loaded_inner = loaded->get_node_by_id(sink_id)->get_source_node(DB_DATA_A);
    EXPECT_EQ(loaded_inner->get_id(), inner->get_id());
    // The input itself is still there, though nothing drives it. Of the two fan-outs that the
    // inner atom had, the sink alone remains.
    EXPECT_FALSE(loaded_inner->iterms()[0]->is_connected());
    EXPECT_EQ(loaded_inner->get_number_of_fanout_nodes(), 1);
}

// Fan-outs are numbered and linked a few hundred at a time: a netlist of many such batches, with one fan-out larger
// than a batch and others out of the order of their atoms, keeps every fan-out and its order.
TEST(Database, FanOutsOfManyOutputsKeepTheirOrderAcrossBatches)
{
    // With 700 cells the hub has 700 fan-outs, more than one batch, and each cell but the last
    // drives the next one.
    constexpr int k_cells = 700;
    // Writes each connection as source id, sink id and port, in the stored order. The port is
    // needed to tell apart two inputs of one atom that share a source.
    const auto describe_fanouts = [](const CDB_ATOM_NETLIST& netlist) {
        std::string text;
        for (const CDB_ATOM_NODE* atom : netlist.nodes())
            for (const CDB_ATOM_OTERM* output : atom->oterms())
                for (const CDB_ATOM_ITERM* input : output->fanouts())
                    text += fmt::format("{}>{}.{} ", atom->get_id(), input->get_my_node()->get_id(),
                                        static_cast<int>(input->get_port_type()));
        return text;
    };
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    CDB_ATOM_NODE* hub = design.lut("hub");
    // The loop below moves the inputs of cells 0, 3, 6 and so on up to 699, which is 234 of the
    // 700. Reconnecting changes the hub's list of fan-outs and not the list of the cell's inputs,
    // over which the loop runs.
    const std::vector<CDB_ATOM_NODE*> cells = add_chain_of_cells(design, hub, k_cells);
    // Every third cell's input from the hub goes to the end of the hub's fan-outs.
    for (int cell = 0; cell < k_cells; cell += 3)
        for (CDB_ATOM_ITERM* input : cells[cell]->iterms())
            if (input->get_source() == design.out(hub))
                input->insert_fanin(design.out(hub));

    cdb_save_atom_netlist("many.cdb", *design.netlist());
    const auto loaded = cdb_load_atom_netlist("many.cdb");
    EXPECT_EQ(describe_fanouts(*loaded), describe_fanouts(*design.netlist()));
    // The count stays at 700 after the moves: connecting an input again replaces its connection
    // and does not add a second one.
    EXPECT_EQ(loaded->get_node_by_id(hub->get_id())->oterms()[0]->get_number_of_fanout(), k_cells);
    // The second save starts from the loaded netlist, so equal bytes show that nothing about the
    // order depends on how the netlist was first built.
    cdb_save_atom_netlist("again.cdb", *loaded);
    EXPECT_TRUE(read_text_file("many.cdb") == read_text_file("again.cdb"));
}

// A chip entry is written a run of atoms or of routing nodes at a time, each run on a thread of its own: a netlist of
// several runs gets the bytes that one pass over its atoms gives, as the write of a part of the entry that holds every
// atom makes them.
TEST(Database, AChipEntryOfManyRunsIsWrittenAsOnePassWritesIt)
{
    constexpr int k_cells = 9000; // above a run of atoms
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    add_chain_of_cells(design, design.lut("hub"), k_cells);
    const CDB_ATOM_NETLIST& netlist = *design.netlist();
    // The atoms are passed on in netlist order, the order in which the whole entry writes them.
    const std::vector<CDB_ATOM_NODE*> atoms(netlist.begin(), netlist.end());

    design.chip()->save("runs.cdb");
    // A part of an entry leaves the routing out. The two files can be equal here because this
    // design was given no routing at all.
    cdb_seal_chip_part(*design.chip(), atoms).write("one_pass.cdb");
    EXPECT_TRUE(read_text_file("runs.cdb") == read_text_file("one_pass.cdb"));
}

// A routing's links are made a few hundred at a time too: one wire that drives an element of every cell, and a chain of
// elements from cell to cell, keep every fan-out of every node in its order through a save and a load, across the
// runs of nodes that the save writes apart.
TEST(Database, RoutingFanOutsKeepTheirOrderAcrossBatches)
{
    constexpr int k_cells = 9000; // above a run of routing nodes
    constexpr std::uint32_t k_shared_wire = 7;
    const auto describe_routing = [](const CDB_RE_NETLIST& routing) {
        // Nodes are named by their position, which is the same for a routing and its loaded copy,
        // whereas their addresses are not. The size is read before the insertion, so the first
        // node gets 0, the second 1.
        std::unordered_map<const CDB_RE_NODE*, std::size_t> slots;
        for (const CDB_RE_NODE* node : routing.nodes())
            slots.emplace(node, slots.size());
        std::string text;
        for (const CDB_RE_NODE* node : routing.nodes()) {
            text += fmt::format("{}.{}:", node->get_string_type_name(), node->get_global_id());
            for (const CDB_RE_OBJECT* output : node->oterms())
                for (const CDB_RE_OBJECT* input : output->fanouts())
                    text += fmt::format(" {}", slots.at(input->get_my_node()));
            text += '\n';
        }
        return text;
    };
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    CDB_ATOM_NODE* hub = design.lut("hub");
    const std::vector<CDB_ATOM_NODE*> cells = add_chain_of_cells(design, hub, k_cells);
    std::uint32_t next_global_id = 100;
    for (CDB_ATOM_NODE* cell : cells) {
        design.place(cell, next_global_id++);
        for (CDB_ATOM_ITERM* input : cell->iterms())
            design.route(input,
                         {{CDB_RE_WIRE_ENUM, input->get_source() == design.out(hub) ? k_shared_wire : next_global_id++},
                          {CDB_RE_DKN_LAB_LINE_ENUM, next_global_id++}});
    }
    design.route_all();
    // At least 36,000 nodes are demanded, four for each cell, so that the save really is split
    // into several runs. With fewer, the test could pass without crossing a boundary.
    ASSERT_GE(design.routing()->size(), 4 * k_cells);

    design.chip()->save("many.cdb");
    const auto loaded = CDB_CHIP_DB_ENTRY::load("many.cdb");
    const CDB_RE_NETLIST& routing = *loaded->get_re_netlist();
    EXPECT_EQ(describe_routing(routing), describe_routing(*design.routing()));
    const auto nodes = routing.nodes();
    // Searching by global id finds the shared wire, since the ids handed out above start at 100.
    // Its single output must drive one line in each of the 9000 cells.
    const auto wire = std::ranges::find(nodes, k_shared_wire, &CDB_RE_NODE::get_global_id);
    ASSERT_NE(wire, nodes.end());
    EXPECT_EQ((*wire)->get_single_oterm()->get_number_of_fanout(), k_cells);
    loaded->save("again.cdb");
    EXPECT_TRUE(read_text_file("many.cdb") == read_text_file("again.cdb"));
}

// An atom from elsewhere may bring an id far beyond the others. Writing such a netlist takes memory for the atoms that
// it has, not for the size of the id: the save runs in another process, whose peak of memory is measured.
TEST(Database, AnAtomOfAFarIdIsWrittenWithoutRoomForEveryIdBelowIt)
{
    // Even a single byte for each id below this one would take about 286 MiB, far over the allowed
    // 64 MiB, so a table indexed by id cannot pass.
    constexpr int k_far_id = 300'000'000;
    constexpr long k_most_kib_added = 64 << 10;
    // The ids that other tests leave go on after this one.
    struct KEEP_NEXT_ID {
        // Remembers the counter and restores it in the destructor, which also runs when an
        // assertion ends the test early. It is declared before the design, so it is destroyed
        // after it.
        int id = CDB_ATOM_NODE::get_next_id();
        ~KEEP_NEXT_ID() { CDB_ATOM_NODE::reset_next_id(id); }
    } const keep_next_id;
    CDB_ATOM_NODE::reset_next_id(0);
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    CDB_ATOM_NODE* near = design.lut("near");
    // Moving the counter between two atoms gives a netlist of three atoms with ids 0, 300,000,000
    // and 300,000,001.
    CDB_ATOM_NODE::reset_next_id(k_far_id);
    CDB_ATOM_NODE* far = design.lut("far", {design.out(near)});
    const int sink_id = design.lut("sink", {design.out(far)})->get_id();
    ASSERT_EQ(far->get_id(), k_far_id);

    // The second field of statm counts resident pages, so it is multiplied by the page size in
    // KiB: with pages of 4096 bytes, 5000 pages are 20,000 KiB. That is the unit in which Linux
    // reports ru_maxrss.
    const long resident_kib = sysconf(_SC_PAGESIZE) / 1024 * [] {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident;
    }();
    // The measure is taken on a child that does nothing but save. It begins with the memory of
    // this process, which is why the resident size taken above is subtracted from its peak.
    const pid_t child = fork();
    if (child == 0) {
        cdb_save_atom_netlist("far.cdb", *design.netlist());
        _exit(0);
    }
    int status = -1;
    rusage usage{};
    // Waits for this child and reports its own usage, so children that other tests have started do
    // not count.
    wait4(child, &status, 0, &usage);
    ASSERT_EQ(status, 0);
    EXPECT_LT(usage.ru_maxrss - resident_kib, k_most_kib_added);

    // The load runs in this process and is not measured. It must bring back the far atom under its
    // id, still connected on both sides.
    const auto loaded = cdb_load_atom_netlist("far.cdb");
    const CDB_ATOM_NODE* loaded_far = loaded->get_node_by_id(sink_id)->get_source_node(DB_DATA_A);
    ASSERT_NE(loaded_far, nullptr);
    EXPECT_EQ(loaded_far->get_id(), k_far_id);
    EXPECT_EQ(loaded_far->get_source_node(DB_DATA_A)->get_id(), near->get_id());
}

// The netlist's bound of ids lies one above the largest, so that the largest integer is no atom's id: none is made
// beyond the one below it, and a database that gives an atom that id is refused.
TEST(Database, NoAtomHasTheLargestIntegerForItsId)
{
    constexpr int k_largest = std::numeric_limits<int>::max();
    struct KEEP_NEXT_ID {
        int id = CDB_ATOM_NODE::get_next_id();
        ~KEEP_NEXT_ID() { CDB_ATOM_NODE::reset_next_id(id); }
    } const keep_next_id;
    // The next atom gets 2,147,483,646, the highest id allowed. The counter then stands at the
    // largest integer, and asking for one more atom must fail.
    CDB_ATOM_NODE::reset_next_id(k_largest - 1);
    TEST_NETLIST design;
    ASSERT_EQ(design.lut("last")->get_id(), k_largest - 1);
    EXPECT_INTERNAL_ERROR(design.lut("beyond"), "CDB", "every atom id is taken");

    std::string bytes = cdb_write_chip_bytes(*design.chip());
    // The bytes are first read unchanged, so that the refusal further down can be put down to the
    // changed id and nothing else.
    ASSERT_NE(cdb_read_chip_bytes(bytes, "chip.cdb"), nullptr);
    // Gives the id as it lies in memory, which is also how it is searched for in the written
    // bytes; the assertion below stops the test if it is not found there.
    const auto bytes_of = [](int id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); };
    const std::size_t id_at = bytes.find(bytes_of(k_largest - 1));
    ASSERT_NE(id_at, std::string::npos);
    // The replacement has the same length, so everything after it keeps its place. The expected
    // message names the largest integer, which tells this refusal from one for some other damage.
    bytes.replace(id_at, sizeof(int), bytes_of(k_largest));
    EXPECT_THAT([&] { cdb_read_chip_bytes(bytes, "chip.cdb"); },
                testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr("the largest integer")));
}

// What a partition of a compile keeps of the chip entry.
TEST(Database, APartOfAChipEntryIsTheEntryWithTheOtherAtomsDeletedAndNoRouting)
{
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    build_fitted_design(design);
    // Chooses by id, not by position, because ids survive the save and the load: the same test
    // picks the same atoms in the design and in its copy.
    const auto is_kept = [](const CDB_ATOM_NODE& atom) { return atom.get_id() % 3 != 0; };
    std::vector<CDB_ATOM_NODE*> kept;
    for (CDB_ATOM_NODE* atom : design.chip()->get_atom_netlist()->nodes())
        if (is_kept(*atom))
            kept.push_back(atom);
    cdb_seal_chip_part(*design.chip(), kept).write("part.cdb");

    design.chip()->save("whole.cdb");
    const std::unique_ptr<CDB_CHIP_DB_ENTRY> copy = CDB_CHIP_DB_ENTRY::load("whole.cdb");
    // The entry as loaded has the routing of the whole design, while the part is written without
    // any. It has to be emptied before the two files can agree.
    copy->get_re_netlist()->clear_all_data();
    // The atoms to delete are gathered first, since deleting them while walking the netlist's
    // nodes would change the sequence being walked.
    std::vector<CDB_ATOM_NODE*> others;
    for (CDB_ATOM_NODE* atom : copy->get_atom_netlist()->nodes())
        if (!is_kept(*atom))
            others.push_back(atom);
    // If no atom were left out, the test would compare a whole entry with itself in all but the
    // routing.
    ASSERT_FALSE(others.empty());
    for (CDB_ATOM_NODE* atom : others)
        CDB_ATOM_NODE::delete_node(atom);
    copy->save("expected.cdb");
    EXPECT_TRUE(read_text_file("part.cdb") == read_text_file("expected.cdb"));
}

TEST(Database, ADamagedFileIsRefusedByName)
{
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    design.lut("a");
    design.chip()->save("good.cdb");
    std::string altered = read_text_file("good.cdb");
    // The end of the file is missing here. The altered file keeps its length and differs in the
    // lowest bit of its middle byte, so its size gives nothing away.
    write_text_file("truncated.cdb", altered.substr(0, altered.size() - 5));
    altered[altered.size() / 2] ^= 1;
    write_text_file("altered.cdb", altered);
    // This file is intact but holds a netlist instead of a chip entry, so it must be refused for
    // its kind. The last name in the list below is a file that is not written at all.
    cdb_save_atom_netlist("other_kind.cdb", *design.netlist());

    // The whole read and the three partial ones each have to throw, and the message must contain
    // the path so that a user can tell which file is meant.
    for (const char* path : {"truncated.cdb", "altered.cdb", "other_kind.cdb", "missing.cdb"}) {
        EXPECT_THAT([&] { CDB_CHIP_DB_ENTRY::load(path); },
                    testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr(path)));
        EXPECT_THAT([&] { cdb_load_chip_places(path); },
                    testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr(path)));
        EXPECT_THAT([&] { cdb_load_chip_shapes(path); },
                    testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr(path)));
        EXPECT_THAT([&] { cdb_load_chip_records(path); },
                    testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr(path)));
    }
}

// The head of the file is enough: a fault further on is the whole read's to find.
TEST(Database, TheHeadOfAChipDatabaseNamesItsPartUnchecked)
{
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    design.lut("a");
    const auto part = static_cast<DEV_PART_ENUM>(1402); // as any part's number
    design.chip()->set_part_enum(part);
    design.chip()->save("good.cdb");
    const std::string good = read_text_file("good.cdb");
    std::string altered = good;
    altered[altered.size() / 2] ^= 1;
    write_text_file("altered.cdb", altered);
    // Ends six bytes after the envelope, too early to contain the part, so the answer is the
    // invalid part and no exception.
    write_text_file("envelope.cdb", good.substr(0, k_pdb_envelope_bytes + 6));
    write_text_file("no_database.cdb", "a chip entry");
    cdb_save_atom_netlist("other_kind.cdb", *design.netlist());

    // The altered file still gives its part, as the changed bit lies in the middle, behind the
    // head that is read. Whatever cannot be answered gives the invalid part, even for a file that
    // does not exist.
    const std::map<std::string, DEV_PART_ENUM> expected = {
        {"good.cdb", part},
        {"altered.cdb", part},
        {"envelope.cdb", DEV_PART_INVALID},
        {"no_database.cdb", DEV_PART_INVALID},
        {"other_kind.cdb", DEV_PART_INVALID},
        {"missing.cdb", DEV_PART_INVALID},
    };
    for (const auto& [path, answer] : expected)
        EXPECT_EQ(cdb_read_chip_part(path), answer) << path;
}

// A part written from the stored records of a chip entry is byte for byte the part that the entry itself gives: its
// atoms' records as they were, the fan-outs among them numbered anew, and no routing. Each atom is known by its id and
// by its name, or, where it has none, by the name of the output that the netlist prefers.
TEST(Database, APartWrittenFromTheStoredRecordsIsThePartOfTheEntry)
{
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    build_fitted_design(design);
    // The atom without a name is known by its carry, which drives a load, rather than by its first output.
    CDB_ATOM_NODE* unnamed = design.lut("unnamed", {design.out(design.find("clock"))});
    const CDB_ATOM_OTERM* carry = design.lut("load", {design.out(unnamed, DB_CARRY_OUT)})->iterms()[0]->get_source();
    // A name id of 0 stands for no name. The two assertions below make sure that the carry is the
    // preferred output and is named differently from the first output; otherwise a reader taking
    // the wrong one would go unnoticed.
    unnamed->set_instance_name_id(0);
    ASSERT_EQ(unnamed->get_preferred_oterm(), carry);
    ASSERT_NE(carry->get_instance_name_id(), design.out(unnamed)->get_instance_name_id());
    design.chip()->save("whole.cdb");
    // Collected after the last change to the design, so that index i here is position i in the
    // stored records.
    const std::vector<CDB_ATOM_NODE*> atoms(design.netlist()->nodes().begin(), design.netlist()->nodes().end());

    // The records that a whole read of the file keeps are those read alone.
    const auto read_whole = [&](const std::string& path) {
        std::optional<CDB_STORED_RECORDS> kept;
        const std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = cdb_load_chip_and_records(path, &kept);
        EXPECT_EQ(chip->get_atom_netlist()->size(), std::ssize(atoms));
        EXPECT_TRUE(kept.has_value());
        return kept ? std::move(*kept) : cdb_load_chip_records(path);
    };
    const struct {
        const char* case_name;
        std::function<CDB_STORED_RECORDS(const std::string&)> read;
    } readers[] = {{"read alone", &cdb_load_chip_records}, {"kept from a whole read", read_whole}};
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.case_name);
        const CDB_STORED_RECORDS records = reader.read("whole.cdb");
        ASSERT_TRUE(records.has_netlist());
        ASSERT_EQ(records.get_atoms().size(), atoms.size());
        for (std::size_t position = 0; position < atoms.size(); ++position) {
            const CDB_ATOM_NODE* atom = atoms[position];
            // Null for an atom with a name of its own, whose name id is then expected. An atom
            // without one is expected under the name of its preferred output, if it has such an
            // output.
            const CDB_ATOM_OTERM* named_by = atom->get_instance_name_id() ? nullptr : atom->get_preferred_oterm();
            EXPECT_EQ(records.get_atoms()[position].id, atom->get_id());
            EXPECT_EQ(records.get_atoms()[position].name_id,
                      named_by ? named_by->get_instance_name_id() : atom->get_instance_name_id());
            // The expected order is the atom's own name, then its inputs, then its outputs. The
            // first entry is the plain id, thus 0 for the unnamed atom, not the name borrowed from
            // its output.
            std::vector<HDB_NAME_ID> names{atom->get_instance_name_id()};
            for (const CDB_ATOM_ITERM* input : atom->iterms())
                names.push_back(input->get_instance_name_id());
            for (const CDB_ATOM_OTERM* output : atom->oterms())
                names.push_back(output->get_instance_name_id());
            EXPECT_THAT(records.get_name_ids(position), testing::ElementsAreArray(names));
        }
        EXPECT_EQ(*records.get_chip().get_dfp_result()->get_atom_tlr_name(9), "area");

        // The choices cover the limits: all atoms, none, a mix that cuts connections between kept
        // and dropped atoms by leaving out positions 0, 3, 6 and so on, and a single atom.
        const struct {
            const char* case_name;
            std::function<bool(int position)> is_kept;
        } parts[] = {
            {"every atom", [](int) { return true; }},
            {"no atom", [](int) { return false; }},
            {"a third left out", [](int position) { return position % 3 != 0; }},
            {"the last alone", [&](int position) { return position + 1 == std::ssize(atoms); }},
        };
        for (const auto& part : parts) {
            SCOPED_TRACE(part.case_name);
            // The same choice is held twice, as atoms for sealing from the entry and as rising
            // positions for sealing from the records.
            std::vector<CDB_ATOM_NODE*> kept;
            std::vector<std::int32_t> positions;
            for (int position = 0; position < std::ssize(atoms); ++position)
                if (part.is_kept(position)) {
                    kept.push_back(atoms[position]);
                    positions.push_back(position);
                }
            cdb_seal_chip_part(*design.chip(), kept).write("expected.cdb");
            records.seal_part(positions).write("part.cdb");
            EXPECT_TRUE(read_text_file("part.cdb") == read_text_file("expected.cdb"));
        }
    }

    // The second half covers an entry with no netlist, whose part can only be the empty selection.
    // It must still be written the same way from the records as from the entry.
    design.chip()->set_atom_netlist(nullptr);
    design.chip()->save("without_netlist.cdb");
    cdb_seal_chip_part(*design.chip(), {}).write("expected.cdb");
    const CDB_STORED_RECORDS without_netlist = cdb_load_chip_records("without_netlist.cdb");
    EXPECT_FALSE(without_netlist.has_netlist());
    without_netlist.seal_part({}).write("part.cdb");
    EXPECT_TRUE(read_text_file("part.cdb") == read_text_file("expected.cdb"));
    // A whole read keeps no records of an entry without a netlist, which a read alone gives.
    std::optional<CDB_STORED_RECORDS> kept;
    EXPECT_NE(cdb_load_chip_and_records("without_netlist.cdb", &kept), nullptr);
    EXPECT_FALSE(kept.has_value());
}

// A stored part holds the part that the records of a netlist give where its atoms have the same records, ids aside, as
// a later synthesis of unchanged logic numbers the same atoms anew, and the same connections among them. Any other
// difference within the part leaves it apart; a damaged file is refused by name.
TEST(Database, AStoredPartHoldsThePartOfTheSameRecordsUnderOtherIds)
{
    // Chooses by position, because one case below gives every atom a new id and a choice by id
    // would then differ from the one made before.
    const auto is_kept = [](int position) { return position % 3 != 0; };
    const struct {
        const char* case_name;
        std::function<void(const TEST_NETLIST&, std::vector<CDB_ATOM_NODE*>& kept)> change;
        bool holds;
    } cases[] = {
        {"no change", [](const TEST_NETLIST&, std::vector<CDB_ATOM_NODE*>&) {}, true},
        {"every atom numbered anew",
         [](const TEST_NETLIST& design, std::vector<CDB_ATOM_NODE*>&) {
             // The records were read before this change, so they hold the old ids while the stored
             // part is written with the new ones.
             for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
                 atom->reset_id();
         },
         true},
        {"an atom outside the part changed",
         [](const TEST_NETLIST& design, std::vector<CDB_ATOM_NODE*>&) {
             design.find("volume[0]")->set(CGA_LUTMASK_SUM, CDB_LUTMASK(4, 0x1234));
         },
         true},
        {"a look-up table's mask changed",
         [](const TEST_NETLIST& design, std::vector<CDB_ATOM_NODE*>&) {
             design.find("phase|next[1]")->set(CGA_LUTMASK_SUM, CDB_LUTMASK(4, 0x1234));
         },
         false},
        {"an input within the part driven by another atom of it",
         [](const TEST_NETLIST&, std::vector<CDB_ATOM_NODE*>& kept) {
             // An unconnected input has no source node and so is not found among the kept atoms,
             // which leaves it out.
             const auto is_kept_source = [&](const CDB_ATOM_ITERM* input) {
                 return std::ranges::find(kept, input->get_source_node()) != kept.end();
             };
             for (CDB_ATOM_NODE* atom : kept)
                 for (CDB_ATOM_ITERM* input : atom->iterms())
                     if (is_kept_source(input))
                         for (CDB_ATOM_NODE* other : kept)
                             if (other != input->get_source_node() && !other->oterms().empty()) {
                                 // Both the old and the new driver lie within the part, so the set
                                 // of atoms stays the same and the difference is in the connection
                                 // alone. One such change is enough, and the return ends all three
                                 // loops.
                                 input->insert_fanin(other->oterms()[0]);
                                 return;
                             }
             FAIL() << "no input of the part is driven within it";
         },
         false},
        {"an atom fewer", [](const TEST_NETLIST&, std::vector<CDB_ATOM_NODE*>& kept) { kept.pop_back(); }, false},
    };
    // Each case builds its own design, saves it whole, reads the records and only then applies its
    // change. The stored part therefore reflects the change while the records do not.
    const TEMP_FOLDER folder;
    for (const auto& change : cases) {
        SCOPED_TRACE(change.case_name);
        TEST_NETLIST design;
        build_fitted_design(design);
        design.chip()->save("whole.cdb");
        const std::vector<CDB_ATOM_NODE*> atoms(design.netlist()->nodes().begin(), design.netlist()->nodes().end());
        std::vector<CDB_ATOM_NODE*> kept;
        std::vector<std::int32_t> positions;
        for (int position = 0; position < std::ssize(atoms); ++position)
            if (is_kept(position)) {
                kept.push_back(atoms[position]);
                positions.push_back(position);
            }
        // The cases rely on these two facts: the mask that should matter belongs to an atom in the
        // part, and the one that should not belongs to an atom outside it.
        ASSERT_TRUE(std::ranges::find(kept, design.find("phase|next[1]")) != kept.end());
        ASSERT_TRUE(std::ranges::find(kept, design.find("volume[0]")) == kept.end());
        const CDB_STORED_RECORDS records = cdb_load_chip_records("whole.cdb");
        // The change may alter the kept atoms but not the positions. Where an atom is dropped, the
        // records still describe one atom more than the stored part.
        change.change(design, kept);
        cdb_seal_chip_part(*design.chip(), kept).write("stored.cdb");
        EXPECT_EQ(records.holds_part("stored.cdb", positions), change.holds);
    }

    TEST_NETLIST design;
    design.lut("a");
    design.chip()->save("good.cdb");
    const CDB_STORED_RECORDS records = cdb_load_chip_records("good.cdb");
    // A whole entry with one atom and no routing can serve as a stored part, with position 0 as
    // its entire selection. This shows that the file is accepted before damaged copies of it are
    // tried.
    EXPECT_TRUE(records.holds_part("good.cdb", std::vector<std::int32_t>{0}));
    std::string altered = read_text_file("good.cdb");
    write_text_file("truncated.cdb", altered.substr(0, altered.size() - 5));
    altered[altered.size() / 2] ^= 1;
    write_text_file("altered.cdb", altered);
    for (const char* path : {"truncated.cdb", "altered.cdb", "missing.cdb"})
        EXPECT_THAT([&] { records.holds_part(path, std::vector<std::int32_t>{0}); },
                    testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr(path)));
}

std::string describe_places(const std::vector<CDB_STORED_PLACE>& places)
{
    std::string text;
    for (const CDB_STORED_PLACE& place : places)
        text += fmt::format("{} {} {} {}:{} {}\n", place.id, static_cast<int>(place.type), place.name_id,
                            static_cast<int>(place.element), place.index, place.is_post_fit);
    return text;
}

// Gives one line for each atom, with its inputs as port, index and source. A source is the
// position of the driving atom in the netlist, or -1 where nothing drives the input.
std::string describe_shapes(const CDB_STORED_SHAPES& shapes)
{
    std::string text;
    for (const CDB_STORED_ATOM& atom : shapes.atoms) {
        text += fmt::format("{} {}:", static_cast<int>(atom.type), atom.name_id);
        // The inputs of all atoms lie in one array and each atom names its stretch of it: after an
        // atom with two inputs starting at 0, the next atom's start at 2.
        for (const CDB_STORED_INPUT& input : std::span(shapes.inputs).subspan(atom.first_input, atom.input_count))
            text += fmt::format(" {}.{}<{}", static_cast<int>(input.port), input.index, input.source);
        text += "\n";
    }
    return text;
}

// The places and the shapes read alone are those of the atoms of the netlist, in its order, the places beside the
// entry's fields: the atoms' terminals, named, generic or with delay chains, are read past rather than made.
TEST(Database, ThePlacesAndShapesOfAStoredFitAreThoseOfItsAtoms)
{
    const TEMP_FOLDER folder;
    TEST_NETLIST design;
    build_fitted_design(design);
    // Added after the design was placed, so it has a shape but no place. This makes the two lists
    // differ in length by one.
    design.lut("unplaced", {design.out(design.find("clock"))});
    // Takes the first placed atom that may carry the bit. The result is dereferenced directly, so
    // the design must contain such an atom.
    CDB_ATOM_NODE* kept = *std::ranges::find_if(design.netlist()->nodes(), [](const CDB_ATOM_NODE* atom) {
        return atom->is_placed() && atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT);
    });
    kept->set_bit(CDB_ATOM_BITS_POST_FIT);
    design.chip()->save("fitted.cdb");
    std::vector<CDB_STORED_PLACE> expected;
    CDB_STORED_SHAPES expected_shapes;
    std::map<const CDB_ATOM_NODE*, int> position;
    // Positions are filled in a pass of their own, because an input may be driven by an atom that
    // comes later in the netlist.
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes()) {
        position.emplace(atom, static_cast<int>(position.size()));
        if (atom->is_placed())
            expected.push_back(cdb_stored_place_of(*atom));
    }
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes()) {
        // Marks where this atom's inputs begin; the size after they are added, less this start, is
        // their count. An atom without inputs gets a count of zero.
        const auto first = static_cast<std::uint32_t>(expected_shapes.inputs.size());
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            expected_shapes.inputs.push_back({input->get_port_type(), input->get_port_index(),
                                              input->get_source_node() ? position.at(input->get_source_node()) : -1});
        expected_shapes.atoms.push_back({atom->get_atom_type(), atom->get_instance_name_id(), first,
                                         static_cast<std::uint32_t>(expected_shapes.inputs.size() - first)});
    }
    // Guards the setup: exactly one atom, the one added last, may be without a place.
    ASSERT_EQ(expected.size() + 1, design.netlist()->nodes().size());

    const CDB_STORED_PLACES stored = cdb_load_chip_places("fitted.cdb");
    EXPECT_TRUE(stored.has_netlist);
    EXPECT_EQ(describe_places(stored.places), describe_places(expected));
    // The bit was set on one atom, so the count must be one; this rules out a bit that is lost or
    // read for the wrong atoms.
    EXPECT_EQ(std::ranges::count_if(stored.places, &CDB_STORED_PLACE::is_post_fit), 1);
    // The entry that comes with the places has its other fields filled in but no netlist, as the
    // atoms were passed over in reading.
    EXPECT_EQ(stored.chip->get_atom_netlist(), nullptr);
    EXPECT_EQ(*stored.chip->get_dfp_result()->get_atom_tlr_name(9), "area");
    EXPECT_EQ(stored.chip->get_jtag_code(), 0xC0FFEEu);
    const CDB_STORED_SHAPES shapes = cdb_load_chip_shapes("fitted.cdb");
    EXPECT_TRUE(shapes.has_netlist);
    EXPECT_EQ(describe_shapes(shapes), describe_shapes(expected_shapes));
    // Makes sure that at least one input has no source, so that the comparison above really covers
    // the value -1.
    EXPECT_THAT(describe_shapes(shapes), testing::HasSubstr("<-1"));

    // Without a netlist both readers still succeed and say so by the flag, which keeps this case
    // apart from a netlist that has no atoms.
    design.chip()->set_atom_netlist(nullptr);
    design.chip()->save("without_netlist.cdb");
    EXPECT_FALSE(cdb_load_chip_places("without_netlist.cdb").has_netlist);
    EXPECT_FALSE(cdb_load_chip_shapes("without_netlist.cdb").has_netlist);
}
