/*
 * Takes routing through the forms in which it is kept: collected from a netlist into a set,
 * written as text or as a database, read back, and restored to the netlist. ROUTED_DESIGN supplies
 * a small placed and routed design, and the round trips demand a set equal to the collected one.
 * The storing that walks the netlist directly is held against saving the collected set, byte for
 * byte. The remaining tests read text written by hand, with its flags, ranges and destination
 * ports, and check that faulty text is refused with the file and line and leaves the set as it
 * was.
 */
#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

namespace {

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;

// Two LABs joined by two row wires, and a source whose net branches to two luts after the first wire.
struct ROUTED_DESIGN {
    TEST_DEVICE device{DEV_FAMILY_SORREL};
    TEST_NETLIST design;
    DEV_GLOBAL_ID row0, row1, input0, input1;
    CDB_ATOM_NODE *source, *left, *right;

    // The order matters: the LABs and wires must exist before their ids are used, and an atom must
    // be made before its output can feed another.
    ROUTED_DESIGN()
    {
        device.add_lab(1, 1);
        device.add_lab(3, 1);
        row0 = device.add_wire({DEV_ELEMENT_ROW_WIRE, 1, 1, -1, 0});
        row1 = device.add_wire({DEV_ELEMENT_ROW_WIRE, 2, 1, -1, 0});
        input0 = device.add_wire({DEV_ELEMENT_BLOCK_INPUT_LINE, 3, 1, -1, 0});
        input1 = device.add_wire({DEV_ELEMENT_BLOCK_INPUT_LINE, 3, 1, -1, 1});
        source = place(design.lut("source"), 1, 1, 0);
        left = place(design.lut("left", {design.out(source)}), 3, 1, 0);
        right = place(design.lut("right", {design.out(source)}), 3, 1, 2);
        // A path lists the wires from the source to the input. Both paths begin with row0, so the
        // net is one trunk that splits after it: over row1 and input0 to "left", and over input1
        // to "right".
        design.route(left->get_input_term_by_type(DB_DATA_A),
                     {{CDB_RE_WIRE_ENUM, row0}, {CDB_RE_WIRE_ENUM, row1}, {CDB_RE_WIRE_ENUM, input0}});
        design.route(right->get_input_term_by_type(DB_DATA_A), {{CDB_RE_WIRE_ENUM, row0}, {CDB_RE_WIRE_ENUM, input1}});
    }

    // Finds the location's id from the atom's own type of element and the coordinates, and hands
    // the atom back so that making and placing it fit in one expression.
    CDB_ATOM_NODE* place(CDB_ATOM_NODE* atom, int x, int y, int sub_location) const
    {
        TEST_NETLIST::place(atom, device.place().get_global_id(atom->get_default_dev_element(), x, y, sub_location));
        return atom;
    }
};

TEST(RoutingConstraintText, ARoutedDesignRoundTripsWireForWire)
{
    ROUTED_DESIGN f;
    RCF_INTERFACE_WRAPPER collected;
    ASSERT_TRUE(collected.collect(f.design.netlist(), RCF_COLLECT_ROUTING_AND_PLACEMENT));
    // The constraint bears the name of the driving atom. "left" and "right" drive nothing, so this
    // is the only net.
    const RCF_INTERFACE_SIGNAL_CONSTRAINT* net = collected.get_signal_constraint("source");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->get_destination_step_ids().size(), 2U);
    EXPECT_EQ(collected.get_recorded_location("left"), f.left->get_location_index());
    EXPECT_TRUE(collected.node_routing_matches_gid(f.source, f.source->get_location_index()));
    EXPECT_FALSE(collected.node_routing_matches_gid(f.source, f.left->get_location_index()));

    const std::string text = collected.to_text(true, nullptr, nullptr);
    EXPECT_THAT(text, testing::HasSubstr("net \"source\"\n  0 route ROW_WIRE X1 Y1 I0 @"));
    // The steps count from 0: row0, row1, input0 and the destination "left" are 0 to 3, so the
    // branch to "right" is step 4, and it goes back to step 0, the shared row0.
    EXPECT_THAT(text, testing::HasSubstr("dest \"left\" DATA_A 0\n  4 branch 0\n"));
    RCF_INTERFACE_WRAPPER read;
    ASSERT_TRUE(read.read_text(text, "top.rcf", true, true)) << read.get_error();
    EXPECT_EQ(read, collected);
    RCF_INTERFACE_WRAPPER recomputed; // the ids found again from the coordinates
    ASSERT_TRUE(recomputed.read_text(text, "top.rcf", true, false)) << recomputed.get_error();
    EXPECT_EQ(recomputed, collected);

    // Clears the design's routing first, so that whatever the second collecting finds was laid by
    // restore() from the text.
    f.design.routing()->clear_all_data();
    ASSERT_TRUE(read.restore(f.design.netlist(), f.design.routing(), true)) << read.get_error();
    RCF_INTERFACE_WRAPPER again;
    ASSERT_TRUE(again.collect(f.design.netlist(), RCF_COLLECT_ROUTING_AND_PLACEMENT));
    EXPECT_EQ(again, collected);
}

// The routing stored net by net as it is walked is the database of the set that collect() gathers, byte for byte, also
// where two placed atoms share a name, which give one placement record, where the first stood, with the second's place,
// where two routed nets share one, of which the set keeps the first, in the first part or in parts far apart, and where
// the netlist is long enough to be walked in parts side by side, with nets whose destinations lie in the next part and
// a namesake far from the first of its name, and where a net has so many steps, as a clock has, that they are written
// in pieces side by side; a netlist without routing leaves none.
TEST(RoutingConstraintDatabases, StoreTheCollectedRoutingNetByNetAsTheSetWouldBe)
{
    struct CASE {
        const char* what;
        bool has_namesake;
        int chained;          // atoms after the design's, each driven by the one before through a wire
        bool has_routed_twin; // a second atom named "source", whose net is routed too
        int fanned_out = 0;   // luts more that the source drives beside "left", each a branch and a destination
    };
    for (const CASE& c :
         {CASE{"atoms of names of their own", false, 0, false}, CASE{"two atoms of one name", true, 0, false},
          CASE{"a netlist walked in parts", true, 2500, false}, CASE{"two routed nets of one name", false, 0, true},
          CASE{"two routed nets of one name in parts far apart", false, 2500, true},
          CASE{"a net written in pieces", false, 0, false, 20000}}) {
        SCOPED_TRACE(c.what);
        ROUTED_DESIGN f;
        ASSERT_TRUE(f.device.route().has_every_element() && f.device.place().has_every_block());
        // "right" drives nothing yet, so the chain starts there. Each link gives the atom before
        // it a net, and the last link has none: 2500 links make 2500 nets beside that of "source",
        // 2501 in all.
        CDB_ATOM_NODE* driver = f.right;
        for (int link = 0; link < c.chained; ++link) {
            const int sub_location = 2 * (link % 2); // where the design's two luts of that LAB stand
            driver = f.place(f.design.lut("chain" + std::to_string(link), {f.design.out(driver)}), 3, 1, sub_location);
            // All links are routed over the one wire input1. Collecting and storing accept a wire
            // that many nets take; the refusal of that belongs to reading text.
            f.design.route(driver->get_input_term_by_type(DB_DATA_A), {{CDB_RE_WIRE_ENUM, f.input1}});
        }
        for (int lut = 0; lut < c.fanned_out; ++lut) {
            // These sinks are routed but never placed, and they use the same three wires as
            // "left". With a branch and a destination each, 20000 of them lengthen the one net by
            // 40000 steps.
            CDB_ATOM_NODE* sink = f.design.lut("fan-out " + std::to_string(lut), {f.design.out(f.source)});
            f.design.route(sink->get_input_term_by_type(DB_DATA_A),
                           {{CDB_RE_WIRE_ENUM, f.row0}, {CDB_RE_WIRE_ENUM, f.row1}, {CDB_RE_WIRE_ENUM, f.input0}});
        }
        // Made after the design and the chain, so that in a long netlist it stands far from the
        // first "left". It drives nothing and adds no net, only a placement.
        const CDB_ATOM_NODE* namesake = c.has_namesake ? f.place(f.design.lut("left"), 1, 1, 2) : nullptr;
        if (c.has_routed_twin) {
            // Its net would be called "source" as well. The set keeps the first of that name, so
            // the count of nets below is the same with a twin as without.
            CDB_ATOM_NODE* twin = f.place(f.design.lut("source"), 1, 1, 2);
            CDB_ATOM_NODE* sink = f.place(f.design.lut("twin's sink", {f.design.out(twin)}), 3, 1, 0);
            f.design.route(sink->get_input_term_by_type(DB_DATA_A), {{CDB_RE_WIRE_ENUM, f.input0}});
        }
        TEMP_FOLDER folder;
        const std::string whole = folder.path() + "/whole", streamed = folder.path() + "/streamed";
        RCF_INTERFACE_WRAPPER collected;
        ASSERT_TRUE(collected.collect(f.design.netlist(), RCF_COLLECT_ROUTING_AND_PLACEMENT));
        ASSERT_EQ(collected.get_num_constraints(), 1U + static_cast<unsigned>(c.chained));
        // One file is written from the set and the other straight from the netlist, under two
        // names so that both can be read and compared.
        ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(whole, &collected));
        ASSERT_TRUE(
            RCF_DB_MANAGER::save_collected_pdb(streamed, *f.design.netlist(), RCF_COLLECT_ROUTING_AND_PLACEMENT));
        const std::optional<std::string> bytes = fio_read_file(RCF_DB_MANAGER::get_file_name(streamed));
        // Must come before the comparison, as two files that could not be read would both give an
        // empty optional and count as equal.
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes, fio_read_file(RCF_DB_MANAGER::get_file_name(whole)));
        const std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(streamed));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, collected);
        if (namesake) {
            ASSERT_TRUE(namesake->is_placed());
            // Four atoms and the chain are placed, but the two called "left" share a record: 3
            // without a chain, 2503 with 2500 links.
            EXPECT_EQ(loaded->get_placement_records().size(), 3U + static_cast<std::size_t>(c.chained));
            EXPECT_EQ(loaded->get_placement_records().front().instance_name, "source");
            // The shared record stays where the first "left" put it but gives the place of the
            // later atom, here X1 Y1.
            EXPECT_EQ(loaded->get_recorded_location("left"), namesake->get_location_index());
        }

        // The database stored above is still there at this point. Storing a netlist without
        // routing counts as a success and also removes that file, so no outdated routing can be
        // loaded from it.
        f.design.routing()->clear_all_data();
        EXPECT_TRUE(
            RCF_DB_MANAGER::save_collected_pdb(streamed, *f.design.netlist(), RCF_COLLECT_ROUTING_AND_PLACEMENT));
        EXPECT_FALSE(RCF_DB_MANAGER::exists_pdb(streamed));
    }
}

TEST(RoutingConstraintText, FilesAreWrittenPlainOrCompressed)
{
    ROUTED_DESIGN f;
    TEMP_FOLDER folder;
    RCF_INTERFACE_WRAPPER collected;
    ASSERT_TRUE(collected.collect(f.design.netlist(), RCF_COLLECT_ROUTING));
    // The second round writes over the file of the first. load_text() is not told which form it
    // gets and has to find out from the file.
    for (const bool compress : {false, true}) {
        ASSERT_TRUE(collected.write_text("top.rcf", false, nullptr, f.design.netlist(), compress));
        EXPECT_EQ(read_text_file("top.rcf").starts_with("rcf 1\n"), !compress);
        RCF_INTERFACE_WRAPPER read;
        ASSERT_TRUE(read.load_text("top.rcf", false, true)) << read.get_error();
        EXPECT_EQ(read, collected);
        EXPECT_EQ(read.get_file_name(), "top.rcf");
    }
}

TEST(RoutingConstraintText, AHandWrittenRouteIsReadWithItsFlags)
{
    ROUTED_DESIGN f;
    RCF_INTERFACE_WRAPPER set;
    // Text written by hand may leave out the version line, the step numbers and the wire ids, and
    // may hold comments. Its five steps are two routes, the destination "left", a branch from the
    // source and a destination that stands for all.
    ASSERT_TRUE(set.read_text("# locked by hand\n"
                              "net \"source\" hard\n"
                              "  route ROW_WIRE X1 Y1 I0\n"
                              "  route BLOCK_INPUT_LINE X3 Y1 I* | ROW_WIRE X2..3 Y1 I0   # either\n"
                              "  dest \"left\" DATAA 0 wildcard\n"
                              "  branch source\n"
                              "  dest *\n"
                              "end\n",
                              "hand.rcf", false, false))
        << set.get_error();
    const RCF_INTERFACE_SIGNAL_CONSTRAINT& net = *set.get_signal_constraint("source");
    ASSERT_EQ(net.steps().size(), 5U);
    // The text gives only coordinates; the id of the wire was looked up from them while reading.
    EXPECT_EQ(net.steps()[0].get_first_choice()->get_resource_id(), f.row0);
    // The word "hard" stands once on the line of the net and carries over to its steps.
    EXPECT_TRUE(net.steps()[0].is_hard());
    EXPECT_EQ(net.steps()[1].choices().size(), 2U);
    // X2..3 includes both ends, so the wire at X3 is within the choice and the one at X4 is not.
    EXPECT_TRUE(net.steps()[1].choices()[1].contains(DEV_ELEMENT_ROW_WIRE, 3, 1, -1, 0));
    EXPECT_FALSE(net.steps()[1].choices()[1].contains(DEV_ELEMENT_ROW_WIRE, 4, 1, -1, 0));
    EXPECT_TRUE(net.steps()[2].get_bool_data(STEP::IS_WILDCARD));
    // Step 4 follows "branch source", so it is driven by the source itself, which -1 stands for,
    // and not by a step.
    EXPECT_EQ(net.get_driver_step_id(4), -1);
    EXPECT_TRUE(net.steps()[4].get_bool_data(STEP::ALL_DESTINATIONS));
    EXPECT_EQ(rcf_find_destination_input(f.left, *net.steps()[2].get_first_choice()),
              f.left->get_input_term_by_type(DB_DATA_A));
}

TEST(RoutingConstraintText, ADestinationFindsItsInputByAnyNameOfItsPortAndByItsBit)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* source = design.out(design.lut("source"));
    // One source feeds all four inputs, so only port and index can tell them apart, not the net
    // that they carry.
    CDB_ATOM_NODE* sink = design.lut("sink", {source, source, source, source});
    const CDB_ATOM_ITERM* data_d = sink->get_input_term_by_type(DB_DATA_D);
    // The input's port also has a name on the primitive; in lower case it checks that this name is
    // matched without regard to case too.
    const std::string primitive_port = gen_tolower(data_d->get_wysiwyg_port_name());
    struct CASE {
        std::string port;
        int index;
        const CDB_ATOM_ITERM* input;
    };
    // The index -1 leaves the bit open, and 0 is the only bit that these ports have, so 1 finds
    // nothing. The name has to match as a whole: "DATA_BB" is not taken for "DATA_B".
    const std::vector<CASE> cases = {
        {"DATA_B", -1, sink->get_input_term_by_type(DB_DATA_B)},
        {"data_c", 0, sink->get_input_term_by_type(DB_DATA_C)},
        {"Data_A", 0, sink->get_input_term_by_type(DB_DATA_A)},
        {primitive_port, 0, data_d},
        {"DATA_B", 1, nullptr},
        {"DATA_BB", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(rcf_find_destination_input(sink, CHOICE::destination("sink", c.port, c.index)), c.input)
            << c.port << " " << c.index;
}

TEST(RoutingConstraintText, FaultyFilesAreRefusedWithTheFileAndTheLine)
{
    ROUTED_DESIGN f;
    struct CASE {
        const char* text;
        const char* error;
    };
    const std::vector<CASE> cases = {
        {"net \"a\"\n  route ROW_WIRE X7 Y1 I0\n  dest \"left\" DATAA\nend\n",
         "bad.rcf:2: net \"a\" names a wire that the device lacks: ROW_WIRE_X7_Y1_I0"},
        {"net \"a\"\n  route ROW_WIRE X1 Y1 I0\n  dest \"left\" DATAA\nend\n"
         "net \"b\"\n  route ROW_WIRE X1 Y1 I0\n  dest \"right\" DATAA\nend\n",
         "bad.rcf:6: net \"b\" takes wire ROW_WIRE_X1_Y1_I0, which net \"a\" takes already"},
        {"net \"a\"\n  route ROW_WIRE X1 Y1 I0\n  dest \"left\" DATAA\nend\n"
         "net \"b\"\n  route ROW_WIRE X2 Y1 I0\n  dest \"right\" DATAA\nend\n"
         "net \"c\"\n  route ROW_WIRE X1 Y1 I0\n  dest \"right\" DATAA\nend\n",
         "bad.rcf:10: net \"c\" takes wire ROW_WIRE_X1_Y1_I0, which net \"a\" takes already"},
        {"net \"a\"\n  route ROW_WIRE X1 Y1 I0 @3\n  dest \"left\" DATAA\nend\n", "bad.rcf:2: net \"a\" gives wire"},
        {"net \"a\"\n  route SPAGHETTI X1 Y1\nend\n", "bad.rcf:2: \"SPAGHETTI\" is no type of element"},
        {"net \"a\"\n  route ROW_WIRE X1 I0\nend\n", "bad.rcf:2: a ROW_WIRE needs its X and Y"},
        {"net \"a\"\n  dest \"left\" DATAA\n  route ROW_WIRE X1 Y1 I0\nend\n",
         "bad.rcf:3: a step cannot follow a destination"},
        {"net \"a\"\n  1 route ROW_WIRE X1 Y1 I0\nend\n", "bad.rcf:2: step 0 is numbered 1"},
        {"net \"a\"\n  route ROW_WIRE X1 Y1 I0\n  branch 4\nend\n", "bad.rcf:3: a branch starts at"},
        {"net \"a\"\n  route ROW_WIRE X1 Y1 I0\nend\n", "bad.rcf:3: net \"a\" has no destination"},
        {"net \"a\n", "bad.rcf:1: a name lacks its closing quote"},
        {"net \"a\"\n  dest \"left\" DATAA\n", "bad.rcf:2: net \"a\" has no \"end\""},
        {"net \"a\"\n  dest \"x\" DATAA\nend\nnet \"a\"\n  dest \"y\" DATAA\nend\n",
         "bad.rcf:4: net \"a\" is constrained already, on line 1"},
        {"rcf 2\n", "bad.rcf:1: the file is not of version 1"},
        {"route ROW_WIRE X1 Y1\n", "bad.rcf:1: \"route\" is no keyword outside a net"},
    };
    for (const CASE& c : cases) {
        RCF_INTERFACE_WRAPPER set;
        // Is in the set before reading, to show that a refusal neither clears the set nor leaves
        // part of the file in its place.
        set.add_signal_constraint(RCF_INTERFACE_SIGNAL_CONSTRAINT("kept"));
        EXPECT_FALSE(set.read_text(c.text, "bad.rcf", false, true)) << c.text;
        // Only the start is compared, so an expected text may stop before details such as the ids
        // that a message goes on to give.
        EXPECT_THAT(set.get_error(), testing::StartsWith(c.error)) << c.text;
        EXPECT_NE(set.get_signal_constraint("kept"), nullptr) << "a refused file changes nothing";
    }
}

} // namespace
