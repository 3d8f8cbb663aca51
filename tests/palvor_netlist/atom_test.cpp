/*
 * Tests the atom netlist from its terminals up: connections and their order, names, atoms that
 * move between netlists or are destroyed, the counts that tell of changes, and the parameters,
 * port maps and masks that atoms use. Most tests build a small TEST_NETLIST, edit it and compare
 * what a walk then reads. The count of changes and its watchers are shared by all netlists, and so
 * is the counter of atom ids, so a test reads the count just before the edit it measures. Several
 * tests run a series of edits on one design, where each step starts from the state the last one
 * left.
 */
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_netlist_changes.h"
#include "platform/netlist/cga_interface.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

#include <atomic>
#include <functional>
#include <thread>

using testing::ElementsAre;

namespace {

// Names in the order of the netlist's own walk, so a comparison checks the order as well as the
// content.
std::vector<std::string> names_of(const CDB_ATOM_NETLIST& netlist)
{
    std::vector<std::string> names;
    for (const CDB_ATOM_NODE* atom : netlist)
        names.push_back(atom->get_string_hpath());
    return names;
}

std::vector<std::string> fanout_names(const CDB_ATOM_OTERM* output)
{
    std::vector<std::string> names;
    for (const CDB_ATOM_ITERM* input : output->fanouts())
        names.push_back(input->get_my_node()->get_string_hpath());
    // The stored count is compared with the walked list at each use, so an edit that updates one
    // and not the other fails in whichever test calls this.
    EXPECT_EQ(output->get_number_of_fanout(), std::ssize(names));
    return names;
}

} // namespace

TEST(Terminals, EditsKeepBothEndsAndTheOrderOfFanouts)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* first = design.out(design.lut("first"));
    CDB_ATOM_OTERM* second = design.out(design.lut("second"));
    std::vector<CDB_ATOM_ITERM*> inputs;
    for (const char* name : {"a", "b", "c", "d"})
        inputs.push_back(design.lut(name, {first})->get_input_term_by_type(DB_DATA_A, CDB_SCALAR_INDEX));

    // The input "c" leaves `first` by being added to `second`, with no disconnect before it. Tying
    // "a" high takes it away too, which leaves "b" and "d" in their old order.
    second->insert_fanout(inputs[2]);
    inputs[0]->set_vcc();
    EXPECT_THAT(fanout_names(first), ElementsAre("b", "d"));
    // An input tied to a constant counts as connected although it has no source.
    EXPECT_TRUE(inputs[0]->is_connected() && !inputs[0]->get_source() && inputs[0]->is_logical_vcc());

    // The adopted inputs "b" and "d" go behind "c" and are inverted on the way. "c" was on
    // `second` already and keeps its sense. Connecting "a" afterwards clears its constant.
    second->adopt_fanouts(first, true);
    inputs[0]->insert_fanin(second);
    EXPECT_THAT(fanout_names(second), ElementsAre("c", "b", "d", "a"));
    EXPECT_FALSE(first->has_fanout() || inputs[0]->is_vcc() || inputs[2]->is_inverted());
    EXPECT_TRUE(inputs[1]->is_inverted());

    // Put first, an input leaves its old place, and the links both ways stay right for the edits after it.
    inputs[3]->insert_first_fanin(second);
    // `second` now drives d, c, b, a. Tying "b" low takes it from the middle, and then "b" and "c"
    // each go to the front of `first`, which gives c, b there and leaves d, a here.
    inputs[1]->set_gnd();
    inputs[1]->insert_first_fanin(first);
    inputs[2]->insert_first_fanin(first);
    EXPECT_THAT(fanout_names(second), ElementsAre("d", "a"));
    EXPECT_THAT(fanout_names(first), ElementsAre("c", "b"));
    EXPECT_FALSE(inputs[1]->is_gnd());
    // The front and the back of one list are both used: `first` goes from c, b to a, c, b and then
    // to a, c, b, d. Taking "b" out of the middle leaves a, c, d.
    inputs[0]->insert_first_fanin(first);
    inputs[3]->insert_fanin(first);
    inputs[1]->remove_fanin();
    EXPECT_THAT(fanout_names(first), ElementsAre("a", "c", "d"));
    EXPECT_FALSE(second->has_fanout());
}

// A reader's links put the inputs where the edits put them, leaving an old source or constant, but count nothing: the
// netlist that the reader builds counts them as one edit.
TEST(Terminals, AReadsLinksKeepTheOrderOfFanoutsAndCountAsOneEditOfTheNetlist)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* first = design.out(design.lut("first"));
    CDB_ATOM_OTERM* second = design.out(design.lut("second"));
    std::vector<CDB_ATOM_ITERM*> inputs;
    for (const char* name : {"a", "b", "c"})
        inputs.push_back(design.lut(name, {nullptr})->get_input_term_by_type(DB_DATA_A, CDB_SCALAR_INDEX));
    inputs[2]->set_vcc();

    const std::uint64_t before = cdb_netlist_change_count();
    // With true the input goes to the end of the list and with false to the front. So `first`
    // holds a, then a, b, then c, a, b, and keeps c, b once "a" is linked to `second`.
    inputs[0]->link_in_read(first, true);
    inputs[1]->link_in_read(first, true);
    inputs[2]->link_in_read(first, false);
    inputs[0]->link_in_read(second, true);
    EXPECT_EQ(cdb_netlist_change_count(), before);
    EXPECT_THAT(fanout_names(first), ElementsAre("c", "b"));
    EXPECT_THAT(fanout_names(second), ElementsAre("a"));
    EXPECT_FALSE(inputs[2]->is_vcc());

    // The links above moved no count, so this call is what makes anything derived from the netlist
    // before the read out of date.
    design.netlist()->note_links_read();
    EXPECT_GT(design.netlist()->get_change_count(), before);
    // The links can be edited as any others.
    inputs[1]->insert_first_fanin(second);
    EXPECT_THAT(fanout_names(first), ElementsAre("c"));
    EXPECT_THAT(fanout_names(second), ElementsAre("b", "a"));
}

// An input's name is kept apart from its other fields, and is seen alike through the terminal that it is; an output's
// flags share a byte.
TEST(Terminals, KeepTheirNamesInversionsAndVirtualPinsApart)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* source = design.out(design.lut("source"));
    CDB_ATOM_NODE* load = design.lut("load", {source, source});
    CDB_ATOM_ITERM* named = load->get_input_term_by_type(DB_DATA_A, CDB_SCALAR_INDEX);
    CDB_ATOM_ITERM* other = load->get_input_term_by_type(DB_DATA_B, CDB_SCALAR_INDEX);

    named->set_instance_name(design.name("tap"));
    named->set_invert();
    named->set_delay_chain(DB_PAD_TO_CORE_DELAY, 3, true);
    // Ties the input high after its name, inversion and delay chain were set, none of which may be
    // lost by it.
    named->disconnect_from_source(CDB_ATOM_ITERM::VCC);
    // Reading the name through the base type must find the one that was set through the input,
    // wherever the input keeps it.
    const CDB_ATOM_TERM& as_terminal = *named;
    EXPECT_EQ(as_terminal.get_string_hpath(), "tap");
    EXPECT_EQ(named->get_instance_name_id(), design.name("tap")->get_id());
    EXPECT_TRUE(named->is_inverted() && named->is_vcc() && named->has_user_delay_chain(DB_PAD_TO_CORE_DELAY));
    EXPECT_EQ(other->get_instance_name(), nullptr);
    EXPECT_FALSE(other->is_inverted());
    // Both settings are made on one output and both are read back, so writing one of them must
    // leave the bits of the other alone.
    source->set_virtual_io(CDB_VIRTUAL_IO_OUTPUT);
    source->set_invert();
    EXPECT_EQ(static_cast<const CDB_ATOM_TERM*>(source)->get_string_hpath(), "source");
    EXPECT_TRUE(source->is_inverted() && source->get_virtual_io() == CDB_VIRTUAL_IO_OUTPUT);

    // Taking the name away leaves the inversion. The other input gets its name by id, which must
    // read back just as a name set by pointer does.
    named->set_instance_name(nullptr);
    other->set_instance_name_id(design.name("tap")->get_id());
    EXPECT_EQ(as_terminal.get_instance_name_id(), HDB_NO_NAME_ID);
    EXPECT_EQ(other->get_string_hpath(), "tap");
    EXPECT_TRUE(named->is_inverted());
}

TEST(Terminals, CountEachAtomThatAnOutputReachesOnce)
{
    // Each load takes the signal on two inputs; a few loads and many are counted in different ways.
    for (const int loads : {0, 1, 4, 5, 20, 2000}) {
        TEST_NETLIST design;
        CDB_ATOM_OTERM* signal = design.out(design.lut("signal"));
        for (int load = 0; load < loads; ++load)
            design.lut("load" + std::to_string(load), {signal, signal});
        // Both inputs of a load count as fan-outs but its atom counts once: 5 loads give 10
        // fan-outs and 5 atoms.
        EXPECT_EQ(signal->get_number_of_fanout(), 2 * loads);
        EXPECT_EQ(signal->get_number_of_fanout_nodes(), loads) << loads << " loads";
    }
}

// A signal of many loads tells its atoms apart by id, but an atom of another netlist may have the id of one of them.
TEST(Terminals, CountTwoAtomsOfOneIdAmongManyLoadsAsTwo)
{
    constexpr int k_loads = 2000;
    TEST_NETLIST design;
    CDB_ATOM_OTERM* signal = design.out(design.lut("signal"));
    std::vector<CDB_ATOM_NODE*> loads;
    for (int load = 0; load < k_loads; ++load)
        loads.push_back(design.lut("load" + std::to_string(load), {signal}));
    std::unique_ptr<CDB_ATOM_NODE> made = CDB_ATOM_NODE::create(CDB_ATOM_LCELL_COMB_ENUM);
    // Puts the counter back to the id of the load in the middle, so that the new atom takes the
    // same id. It goes into a netlist of its own, where that id is free.
    CDB_ATOM_NODE::reset_next_id(loads[k_loads / 2]->get_id());
    made->reset_id();
    CDB_ATOM_NETLIST other;
    CDB_ATOM_NODE* twin = other.add_node(std::move(made));
    design.connect(signal, twin, DB_DATA_A);

    EXPECT_EQ(twin->get_id(), loads[k_loads / 2]->get_id());
    EXPECT_EQ(signal->get_number_of_fanout(), k_loads + 1);
    // The two atoms of one id must count as two, so 2001 and not 2000; a count of distinct ids
    // would be one short.
    EXPECT_EQ(signal->get_number_of_fanout_nodes(), k_loads + 1);
}

TEST(Terminals, AreOrderedAndLimitedToThePortMap)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* ram = design.add(CDB_ATOM_RAM_ENUM, "ram");
    // Made in the order address 3, address 1, clock, so that an order of creation would not pass
    // for the order of ports checked below.
    ram->create_input_term(DB_PORT_A_ADDRESS, 3);
    CDB_ATOM_ITERM* lowest = ram->create_input_term(DB_PORT_A_ADDRESS, 1);
    CDB_ATOM_ITERM* clock = ram->create_input_term(DB_CLOCK0);

    EXPECT_EQ(ram->iterms()[0], clock);
    // Making a terminal that exists gives back the one there is, so a caller need not look for it
    // first.
    EXPECT_EQ(ram->create_input_term(DB_CLOCK0), clock);
    EXPECT_EQ(ram->get_any_input_term_at_type(DB_PORT_A_ADDRESS), lowest);
    EXPECT_EQ(ram->get_input_term_by_type(DB_PORT_A_ADDRESS, 2), nullptr);
    // Three refusals: a port that this type does not have, an index beyond the width of a port
    // that it does have, and a setting that is not legal for the type.
    EXPECT_INTERNAL_ERROR(ram->create_input_term(DB_CARRY_IN), "CDB", "type ram has no terminal carry_in[0]");
    EXPECT_INTERNAL_ERROR(ram->create_input_term(DB_CLOCK0, 1), "CDB", "clk0[1]");
    EXPECT_INTERNAL_ERROR(ram->set_bit(CDB_ATOM_BITS_BIDIR), "CDB", "is not legal");
}

TEST(Terminals, NameTheirPortsFromTheMapTheGenericNameOrThePortType)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* lut = design.lut("lut");
    CDB_ATOM_GENERIC* block = design.add(CDB_ATOM_BCM_ENUM, "block")->cast_to_generic();
    CDB_ATOM_NODE* pll = design.add(CDB_ATOM_DKN_PLL_ENUM, "pll");
    // The view is the copy's text, and stays where it is.
    const auto expect_name = [](const auto* term, std::string_view name) {
        const std::string_view view = term->get_wysiwyg_port_name_view();
        EXPECT_EQ(term->get_wysiwyg_port_name(), name);
        EXPECT_EQ(view, name);
        EXPECT_EQ(term->get_wysiwyg_port_name_view().data(), view.data()) << name;
    };
    // The sources of a name in turn: the port map of the LUT, the generic name given to the
    // block's terminal, and for the PLL the name of the port type. A port type that has no name
    // gives its number, 9223.
    const std::pair<const CDB_ATOM_ITERM*, std::string_view> inputs[] = {
        {lut->create_input_term(DB_DATA_B), "datab"},
        {block->create_input_term("strobe", 2), "strobe"},
        {pll->create_input_term(DB_CARRY_IN), "carry_in"},
        {pll->create_input_term(static_cast<DB_INPUT_PORT_TYPE>(9223)), "9223"},
    };
    // One port type can have two names: the LUT's map calls this output "combout", while on the
    // PLL it is "comb_out", after the port type.
    const std::pair<const CDB_ATOM_OTERM*, std::string_view> outputs[] = {
        {lut->create_output_term(DB_COMB_OUT), "combout"},
        {block->create_output_term("ready", 0), "ready"},
        {pll->create_output_term(DB_COMB_OUT), "comb_out"},
    };
    for (const auto& [input, name] : inputs)
        expect_name(input, name);
    for (const auto& [output, name] : outputs)
        expect_name(output, name);
}

// An atom's terminals lie in the order of their port, generic name and index, those of no generic name first, however
// they were made; each is found again by what it was made with, and nothing else is.
TEST(Terminals, AreFoundByPortNameAndIndexInWhateverOrderTheyWereMade)
{
    TEST_NETLIST design;
    CDB_ATOM_GENERIC* block = design.add(CDB_ATOM_BCM_ENUM, "block")->cast_to_generic();
    // An empty name here stands for a terminal made by port type, without a generic name. Names
    // and indexes are mixed so that terminals have to be inserted before, between and behind those
    // already there.
    const std::pair<std::string_view, std::uint16_t> made[] = {
        {"strobe", 2}, {"", 1}, {"ack", 0}, {"strobe", 0}, {"", 0}, {"ack", 3}, {"", 4}, {"strobe", 1},
    };
    std::vector<const CDB_ATOM_ITERM*> terms;
    for (const auto& [name, index] : made)
        terms.push_back(name.empty() ? block->create_input_term(DB_GENERIC_IN, index)
                                     : block->create_input_term(name, index));
    // Each terminal is both looked up and made again. The second must return the existing one, as
    // a new terminal would put a duplicate in the order checked at the end.
    for (std::size_t i = 0; i < std::size(made); ++i) {
        const auto& [name, index] = made[i];
        SCOPED_TRACE(testing::Message() << "'" << name << "' " << index);
        EXPECT_EQ(name.empty() ? block->get_input_term_by_type(DB_GENERIC_IN, index)
                               : block->get_input_term_by_type(name, index),
                  terms[i]);
        EXPECT_EQ(name.empty() ? block->create_input_term(DB_GENERIC_IN, index) : block->create_input_term(name, index),
                  terms[i]);
    }
    // Lookups that miss: an index missing between two that exist, a name that sorts behind all the
    // others, and an index past the last unnamed one.
    EXPECT_EQ(block->get_input_term_by_type(DB_GENERIC_IN, 2), nullptr);
    EXPECT_EQ(block->get_input_term_by_type("ack", 1), nullptr);
    EXPECT_EQ(block->get_input_term_by_type("zero", 0), nullptr);
    EXPECT_EQ(block->get_input_term_by_type("", 5), nullptr);

    // By their place in what was made: no name at indexes 0, 1 and 4, then "ack" 0 and 3, then "strobe" 0, 1 and 2.
    const std::vector<const CDB_ATOM_ITERM*> expected = {terms[4], terms[1], terms[6], terms[2],
                                                         terms[5], terms[3], terms[7], terms[0]};
    const std::vector<const CDB_ATOM_ITERM*> order(block->iterms().begin(), block->iterms().end());
    EXPECT_EQ(order, expected);
}

TEST(Netlists, AWalkSurvivesAddingAndDestroyingAtoms)
{
    TEST_NETLIST design;
    for (const char* name : {"a", "b", "c"})
        design.lut(name);
    const int last_id = design.find("c")->get_id();

    std::vector<std::string> visited;
    for (CDB_ATOM_NODE* atom : design.netlist()->nodes()) {
        visited.push_back(atom->get_string_hpath());
        if (visited.back() == "a") {
            // Changes the list under the walk in three ways: an atom still to come is destroyed, a
            // new one is added, and the atom being visited is destroyed. The walk must skip "c",
            // reach "d" and go on from where "a" was.
            CDB_ATOM_NODE::delete_node(design.find("c"));
            CDB_ATOM_NODE::reset_next_id(0);
            // The counter was just put back to 0, yet the new atom must get an id above that of
            // the destroyed one.
            EXPECT_GT(design.lut("d")->get_id(), last_id);
            CDB_ATOM_NODE::delete_node(atom);
        }
    }
    EXPECT_THAT(visited, ElementsAre("a", "b", "d"));
    EXPECT_EQ(design.netlist()->size(), 2);
    // The id of the destroyed atom finds nothing, neither the old atom nor the new one.
    EXPECT_EQ(design.netlist()->get_node_by_id(last_id), nullptr);
}

// What is derived from a netlist holds while the count stands, so every edit that changes what a walk of the atoms and
// their connections reads moves it, and reading moves it not. What is derived only when it is read is derived just
// before the next edit, so every edit first tells a watcher, which sees the netlist as it stood.
TEST(Netlists, EveryEditMovesTheCountOfChangesAndReadingDoesNot)
{
    TEST_NETLIST design;
    CDB_ATOM_OTERM* source = design.out(design.lut("source"));
    CDB_ATOM_OTERM* other = design.out(design.lut("other"));
    CDB_ATOM_NODE* load = design.lut("load", {source, other});
    CDB_ATOM_ITERM* input = load->get_input_term_by_type(DB_DATA_A);
    CDB_ATOM_NETLIST* netlist = design.netlist();
    CDB_ATOM_NETLIST elsewhere;

    // The edits run in this order on one design, and later ones rely on earlier ones. For example,
    // the input is disconnected before it is connected like the other, and the third input is made
    // before it is destroyed. The first edit adds the atom that the last one destroys.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"a new atom", [&] { design.lut("new"); }},
        {"an atom listed in a second netlist", [&] { elsewhere.add_node(load); }},
        {"an atom unlisted", [&] { elsewhere.delete_node(load); }},
        {"an input moved to another source", [&] { input->insert_fanin(other); }},
        {"an input disconnected", [&] { input->disconnect_from_source(); }},
        {"an input connected like another", [&] { input->connect_like(*load->get_input_term_by_type(DB_DATA_B)); }},
        {"the fan-outs of an output taken over", [&] { source->adopt_fanouts(other); }},
        {"the fan-outs of an output let go", [&] { source->delete_all_fanouts(); }},
        {"an input made", [&] { load->create_input_term(DB_DATA_C); }},
        {"an input destroyed", [&] { load->destroy_term(load->get_input_term_by_type(DB_DATA_C)); }},
        {"two ports swapped", [&] { load->swap_input_ports(DB_DATA_A, DB_DATA_B); }},
        {"an atom renamed", [&] { load->set_instance_name(design.find("other")->get_instance_name()); }},
        {"an output renamed", [&] { other->set_instance_name(design.find("source")->get_instance_name()); }},
        {"an atom given a name id", [&] { load->set_instance_name_id(design.name("by id")->get_id()); }},
        {"an output given a name id", [&] { other->set_instance_name_id(design.name("by id|out")->get_id()); }},
        {"an input given a name id", [&] { input->set_instance_name_id(design.name("by id|in")->get_id()); }},
        {"an atom given a new id", [&] { load->reset_id(); }},
        {"an atom destroyed", [&] { CDB_ATOM_NODE::delete_node(design.find("new")); }},
    };
    // `walk` writes out both netlists as text, and `seen` collects what it gave whenever the
    // watcher was told.
    struct WATCH {
        std::function<std::string()> walk;
        std::vector<std::string> seen;
    } watch{[&] {
        std::string text;
        // The second netlist is walked too, since listing an atom there and unlisting it again
        // change nothing in the first.
        for (const CDB_ATOM_NETLIST* listing : {netlist, &elsewhere})
            for (const CDB_ATOM_NODE* atom : *listing) {
                text += fmt::format("{}#{}:", atom->get_string_hpath(), atom->get_id());
                for (const CDB_ATOM_ITERM* read : atom->iterms())
                    text += fmt::format(" {}={}", static_cast<int>(read->get_port_type()),
                                        read->get_source() ? read->get_source()->get_string_hpath() : "-");
                for (const CDB_ATOM_OTERM* output : atom->oterms())
                    text += fmt::format(" >{}x{}", output->get_string_hpath(), output->get_number_of_fanout());
                text += ';';
            }
        return text;
    }};
    // The watcher is passed as a plain function, so this captures nothing and gets its state
    // through the context pointer.
    const auto tell = [](void* context, const void*) {
        auto* told = static_cast<WATCH*>(context);
        told->seen.push_back(told->walk());
    };
    for (const auto& [edit, make] : edits) {
        const std::uint64_t before = cdb_netlist_change_count();
        const std::string as_it_stood = watch.walk();
        watch.seen.clear();
        // A watch covers the next change alone, so it is set again for each edit. `seen` must then
        // hold exactly one text, equal to the one taken before the edit: told once, and before
        // anything had changed.
        cdb_watch_next_netlist_change(tell, &watch);
        make();
        EXPECT_NE(cdb_netlist_change_count(), before) << edit;
        EXPECT_THAT(watch.seen, ElementsAre(as_it_stood)) << edit;
    }
    // A watch that is set and then stopped must stay silent through the edits below.
    cdb_watch_next_netlist_change(tell, &watch);
    cdb_stop_watching_netlist_changes(&watch);
    watch.seen.clear();

    // Connects one input before the count is read, so that the walk below has one source to find.
    // This is also a real edit that the stopped watcher must not hear of.
    input->insert_fanin(source);
    CDB_ATOM_ITERM* open = load->get_input_term_by_type(DB_DATA_A); // the swap gave `input` the other port
    ASSERT_NE(open, input);
    const std::uint64_t before = cdb_netlist_change_count();
    int inputs = 0;
    for (const CDB_ATOM_NODE* atom : *netlist)
        for (const CDB_ATOM_ITERM* read : atom->iterms())
            inputs += read->get_source() ? 1 : 0;
    // Flags are no part of what a walk of the connections reads, and the open input has no source
    // to lose, so neither moves the count.
    netlist->set_all_flags(CDB_NODE_FLAG_MARKED);
    netlist->clear_all_flags(CDB_NODE_FLAG_MARKED);
    open->disconnect_from_source();
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(cdb_netlist_change_count(), before);
    EXPECT_TRUE(watch.seen.empty()) << "a watcher that stopped watching";
}

// A netlist's own count moves with every edit that changes what a walk of its atoms and their sources reads, and stands
// through the edits of another netlist that reach none of its atoms.
TEST(Netlists, ANetlistsCountFollowsItsOwnAtomsAndTheirSourcesAlone)
{
    TEST_NETLIST design;
    CDB_ATOM_NETLIST* netlist = design.netlist();
    CDB_ATOM_NETLIST elsewhere;
    // `source` and `apart` lie in the other netlist alone; `source` drives `load`, which lies in this one.
    CDB_ATOM_NODE* source = design.lut("source");
    CDB_ATOM_NODE* apart = design.lut("apart");
    CDB_ATOM_NODE* load = design.lut("load", {design.out(source)});
    CDB_ATOM_ITERM* input = load->get_input_term_by_type(DB_DATA_A);
    // Each atom joins the other netlist before it leaves this one. Leaving only unlists it, as
    // both atoms are used further on.
    for (CDB_ATOM_NODE* atom : {source, apart}) {
        elsewhere.add_node(atom);
        netlist->delete_node(atom);
    }

    // `is_seen_here` says whether the edit must move the count of the first netlist. The test
    // fails both for a change that is missed and for one that is counted without need.
    struct EDIT {
        const char* name;
        std::function<void()> make;
        bool is_seen_here;
    };
    // `source` and `apart` get much the same edits with opposite answers, because `source` drives
    // an input here and `apart` does not. The order counts: the input here is disconnected and
    // connected again, so that destroying `source` near the end still reaches this netlist.
    const EDIT edits[] = {
        {"an atom of the other netlist connected to another of it",
         [&] { apart->create_input_term(DB_DATA_A)->insert_fanin(design.out(source)); }, false},
        {"an atom of the other netlist that drives nothing here renamed",
         [&] { apart->set_instance_name(load->get_instance_name()); }, false},
        {"an atom of the other netlist disconnected from another of it",
         [&] { apart->get_input_term_by_type(DB_DATA_A)->disconnect_from_source(); }, false},
        {"the source of an input here renamed", [&] { source->set_instance_name(apart->get_instance_name()); }, true},
        {"the source of an input here given a new id", [&] { source->reset_id(); }, true},
        {"an output of the source renamed", [&] { design.out(source)->set_instance_name(load->get_instance_name()); },
         true},
        {"an atom of the other netlist that drives nothing here given a name id",
         [&] { apart->set_instance_name_id(load->get_instance_name_id()); }, false},
        {"the source of an input here given a name id",
         [&] { source->set_instance_name_id(apart->get_instance_name_id()); }, true},
        {"an output of the source given a name id",
         [&] { design.out(source)->set_instance_name_id(apart->get_instance_name_id()); }, true},
        {"an input here given a name id", [&] { input->set_instance_name_id(apart->get_instance_name_id()); }, true},
        {"an input here disconnected from the other netlist", [&] { input->disconnect_from_source(); }, true},
        {"an input here connected to the other netlist", [&] { input->insert_fanin(design.out(source)); }, true},
        {"an edit that names no netlist", [] { cdb_note_netlist_change(); }, true},
        {"the source destroyed", [&] { CDB_ATOM_NODE::delete_node(source); }, true},
        {"an atom of the other netlist destroyed", [&] { CDB_ATOM_NODE::delete_node(apart); }, false},
    };
    for (const EDIT& edit : edits) {
        // The count is read again for each edit, so the answer concerns that edit alone.
        const std::uint64_t before = netlist->get_change_count();
        edit.make();
        EXPECT_EQ(netlist->get_change_count() != before, edit.is_seen_here) << edit.name;
    }
    // Destroying the source also cleared the input in this netlist, though the source was listed
    // in the other.
    EXPECT_EQ(input->get_source(), nullptr);
}

// A netlist that destroys its atoms says so, as nothing derived from them alone can be read after; one that only
// unlists them does not.
TEST(Netlists, ANetlistThatDestroysItsAtomsTellsTheWatchersWhichItIs)
{
    for (const bool owns_atoms : {true, false}) {
        auto netlist = std::make_unique<CDB_ATOM_NETLIST>();
        // Decides what the end of the netlist does to its atoms: destroy them, or just let go of
        // them.
        netlist->set_own_all_nodes(owns_atoms);
        CDB_ATOM_NODE* atom = netlist->add_node(CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM));
        std::vector<const void*> told;
        // Set after the atom was added, so that the end of the netlist is the first change it can
        // be told of.
        cdb_watch_next_netlist_change(
            [](void* context, const void* destroyed) {
                static_cast<std::vector<const void*>*>(context)->push_back(destroyed);
            },
            &told);
        // Kept for its address alone, which is compared once the netlist is gone and not followed.
        const CDB_ATOM_NETLIST* cleared = netlist.get();
        netlist.reset();
        // One call in both cases. Its argument is the netlist when the atoms go with it, and null
        // when they live on.
        EXPECT_THAT(told, ElementsAre(owns_atoms ? cleared : nullptr)) << owns_atoms;
        // Nothing owns the atom that was only unlisted, so the test destroys it.
        if (!owns_atoms)
            CDB_ATOM_NODE::delete_node(atom);
    }
}

// Threads that edit beside each other count every edit, and a watcher is told once, before the first of them.
TEST(Netlists, EditsOnThreadsBesideEachOtherAreEachCounted)
{
    constexpr int k_threads = 4;
    constexpr int k_edits = 20000;
    std::atomic<int> told = 0;
    // The counter is atomic because whichever thread edits first calls the watcher, and a watch
    // wrongly told twice could be told by two threads at once.
    cdb_watch_next_netlist_change([](void* context, const void*) { ++*static_cast<std::atomic<int>*>(context); },
                                  &told);
    const std::uint64_t before = cdb_netlist_change_count();
    std::vector<std::thread> threads;
    for (int thread = 0; thread < k_threads; ++thread)
        threads.emplace_back([] {
            for (int edit = 0; edit < k_edits; ++edit)
                cdb_note_netlist_change();
        });
    for (std::thread& thread : threads)
        thread.join();
    // Exactly 4 times 20,000 more, so 80,000; an increment lost between two threads would leave
    // the count short.
    EXPECT_EQ(cdb_netlist_change_count(), before + k_threads * k_edits);
    EXPECT_EQ(told, 1);
}

TEST(Netlists, AnAtomMovesBetweenThreeAndKeepsItsConnections)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* source = design.lut("source");
    CDB_ATOM_NODE* mover = design.lut("mover", {design.out(source)});
    design.ff("sink", design.out(mover));
    CDB_ATOM_NETLIST other, borrower;
    // The borrower lists the atom without owning it, so the atom can be in two netlists while one
    // of them is answerable for it.
    borrower.set_own_all_nodes(false);
    borrower.add_node(mover);

    mover->set_flags(CDB_NODE_FLAG_DELETE);
    // The flagged atom is unlisted and handed back, not destroyed, so it can be given to another
    // netlist with its connections whole.
    EXPECT_THAT(design.netlist()->delete_flagged_nodes(), ElementsAre(mover));
    other.add_node(mover)->reset_id();
    EXPECT_THAT(names_of(*design.netlist()), ElementsAre("source", "sink"));
    // The atom got a new id after it was listed. Its new owner and the borrower must both find it
    // under that id, so a change of id has to reach each netlist that lists the atom.
    EXPECT_EQ(other.get_node_by_id(mover->get_id()), mover);
    EXPECT_EQ(borrower.get_node_by_id(mover->get_id()), mover);
    EXPECT_EQ(mover->get_source_node(DB_DATA_A), source);

    CDB_ATOM_NETLIST clashing;
    CDB_ATOM_NODE* twin = clashing.add_node(CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM));
    // Gives the twin the id of `source`, which is still in the first netlist, so that the two
    // netlists clash.
    twin->reset_next_id(source->get_id());
    twin->reset_id();
    // A refusal leaves both sides as they were, with the twin still in its own netlist.
    EXPECT_FALSE(design.netlist()->assimilate(&clashing)) << "an id that is taken";
    EXPECT_EQ(clashing.size(), 1);

    EXPECT_TRUE(design.netlist()->assimilate(&other));
    EXPECT_THAT(names_of(*design.netlist()), ElementsAre("source", "sink", "mover"));
    // Destroying an atom takes it out of the netlist that merely borrowed it too. The other
    // netlist is empty because its atom moved on with the assimilation.
    CDB_ATOM_NODE::delete_node(mover);
    EXPECT_TRUE(other.empty() && borrower.empty());
}

TEST(Netlists, AtomsOfOneIdAndOfFarIdsAreFoundUntilTheyLeave)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* first = design.lut("first");
    // Released from its smart pointer because the id is changed before the netlist takes the atom
    // over.
    CDB_ATOM_NODE* twin = CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM).release();
    CDB_ATOM_NODE::reset_next_id(first->get_id());
    twin->reset_id();
    design.netlist()->add_node(twin);
    // Moves the counter far up, so that one netlist holds ids near zero and ids near two thousand
    // million.
    CDB_ATOM_NODE::reset_next_id(2'000'000'000);
    CDB_ATOM_NODE* far = design.lut("far");
    CDB_ATOM_NODE* after_far = design.lut("after far");

    // Of two atoms with one id, the one listed first answers.
    EXPECT_EQ(design.netlist()->get_node_by_id(first->get_id()), first);
    EXPECT_EQ(design.netlist()->get_node_by_id(far->get_id()), far);
    EXPECT_EQ(design.netlist()->get_node_by_id(after_far->get_id()), after_far);
    EXPECT_EQ(design.netlist()->get_node_by_id(far->get_id() - 1), nullptr);
    // The bound is one more than the largest id in use, however few atoms there are below it.
    EXPECT_EQ(design.netlist()->get_id_bound(), after_far->get_id() + 1);

    // The ids are copied out now, as the atoms cannot be asked once they are destroyed.
    const int shared_id = first->get_id();
    const int far_id = far->get_id();
    CDB_ATOM_NODE::delete_node(first);
    EXPECT_EQ(design.netlist()->get_node_by_id(shared_id), twin) << "the other atom of the id";
    CDB_ATOM_NODE::delete_node(twin);
    CDB_ATOM_NODE::delete_node(far);
    EXPECT_EQ(design.netlist()->get_node_by_id(shared_id), nullptr);
    EXPECT_EQ(design.netlist()->get_node_by_id(far_id), nullptr);
    EXPECT_EQ(design.netlist()->get_node_by_id(after_far->get_id()), after_far);
}

TEST(Netlists, DestroyingAtomsInAnyOrderLeavesNoDanglingTerminal)
{
    // Starts in ascending order, which next_permutation needs in order to visit all 24 orders
    // before it returns false.
    std::array order{0, 1, 2, 3};
    do {
        // A routed ring through three netlists, in which each atom also drives itself.
        TEST_NETLIST design;
        CDB_ATOM_NETLIST others[2];
        std::array<CDB_ATOM_NODE*, 4> atoms;
        for (int i = 0; i < 4; ++i)
            atoms[i] = design.lut(std::to_string(i));
        for (int i = 0; i < 4; ++i) {
            // The atom before drives input A through a route, so atom 0 is driven by atom 3 and
            // the ring closes. Input B is the atom's own output.
            design.route(design.connect(design.out(atoms[(i + 3) % 4]), atoms[i], DB_DATA_A), {{CDB_RE_WIRE_ENUM}});
            design.connect(design.out(atoms[i]), atoms[i], DB_DATA_B);
        }
        // Atoms 0 and 1 go to a netlist each and the other two stay, so the ring crosses from
        // netlist to netlist.
        for (int i : {0, 1})
            others[i].add_node(design.netlist()->take_node(atoms[i]));

        for (const int doomed : order) {
            // The slot is set to null with the same step, so the checks below can use the array as
            // the list of living atoms.
            CDB_ATOM_NODE::delete_node(std::exchange(atoms[doomed], nullptr));
            for (int i = 0; i < 4; ++i) {
                if (!atoms[i])
                    continue;
                // A destroyed driver has a null slot, so this one comparison covers both a living
                // source and an input that must have been cleared.
                EXPECT_EQ(atoms[i]->get_source_node(DB_DATA_A), atoms[(i + 3) % 4]);
                // A living output drives itself and the next atom: 2 while that one lives and 1
                // after.
                EXPECT_EQ(std::ssize(fanout_names(design.out(atoms[i]))), atoms[(i + 1) % 4] ? 2 : 1);
            }
        }
        EXPECT_EQ(design.netlist()->size() + others[0].size() + others[1].size(), 0);
        // The routing outlives the atoms, so its nodes must have let go of both the atoms and
        // their inputs.
        for (const CDB_RE_NODE* node : design.routing()->nodes())
            EXPECT_TRUE(!node->get_atom() && !node->get_single_iterm()->get_equivalent_atom_iterm());
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Netlists, PairCopiesWithTheirOriginals)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* original = design.ff("q", design.out(design.lut("d")));
    design.out(original)->set_virtual_io(CDB_VIRTUAL_IO_INPUT);
    // The copy keeps the source of its input and the virtual pin of its output, and takes the name
    // it is given.
    CDB_ATOM_NODE* copy = design.netlist()->add_node(original->clone(design.name("q~copy")));
    CDB_ATOM_OTERM* orphan = design.out(design.ff("orphan"));
    // Pairs are recorded by name and are turned into outputs when the list is built. A copy whose
    // original has no atom, as with "gone", is still listed, with null for the original.
    design.netlist()->add_new_atom_to_created_from_map(design.out(copy)->get_string_hpath(), "q");
    design.netlist()->add_new_atom_to_created_from_map("orphan", "gone");

    EXPECT_EQ(copy->get_source_node(DB_DATA_IN), design.find("d"));
    EXPECT_EQ(design.out(copy)->get_virtual_io(), CDB_VIRTUAL_IO_INPUT);
    EXPECT_THAT(design.netlist()->build_list_of_duplicate_oterms(),
                ElementsAre(std::pair(design.out(copy), design.out(original)), std::pair(orphan, nullptr)));
}

TEST(Parameters, AbsentDiffersFromFalseAndEachKindHasItsOwnIds)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* pad = design.input_pin("a").pad;
    const CGA_INTERFACE* cga = cga_current_interface();
    // Any value but the default would do: the failed read must leave it untouched, which shows
    // that absent is told by the result and not by a zero.
    std::uint32_t number = 77;
    EXPECT_FALSE(cga->get_uint_data(pad, CGA_UINT_T10_OE_DELAY_CHAIN, &number));
    EXPECT_EQ(number, 77u);
    EXPECT_EQ(pad->get(CGA_BOOL_WEAK_PULL_UP), false);

    // The two parameters have the same number but are of different kinds. Setting the I/O standard
    // must therefore leave the delay chain at 0, as checked below.
    static_assert(int{CGA_ENUM_IO_STANDARD} == int{CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN});
    pad->set_io_standard(DEV_IO_STANDARD_1_8);
    // Erasing makes the parameter absent for this pad, where before it read false. The second pad
    // still reads false, so what the pads share was not changed.
    pad->parameters().erase(CGA_BOOL_WEAK_PULL_UP);
    ZTL_ENUM_TYPE<DEV_IO_STANDARD_ENUM> standard;
    EXPECT_TRUE(cga->get_enum_data(pad, CGA_ENUM_IO_STANDARD, &standard));
    EXPECT_EQ(standard.get_value(), DEV_IO_STANDARD_1_8);
    EXPECT_EQ(pad->get(CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN), 0u);
    EXPECT_EQ(pad->get(CGA_BOOL_WEAK_PULL_UP), std::nullopt);
    EXPECT_EQ(design.input_pin("b").pad->get(CGA_BOOL_WEAK_PULL_UP), false);
}

// A store of few entries is scanned and one of many is searched, whichever its defaults are and in whichever order
// its entries were set: each finds its own entry, hides a default with an empty one, and otherwise falls back to the
// defaults.
TEST(Parameters, StoresOfFewAndOfManyEntriesFindTheirOwnBeforeTheDefaults)
{
    // The value names its type outright, so that the number is held as an int.
    const auto int_key = [](int id) { return CGA_KEY{CGA_KIND::INT, id}; };
    const auto int_value = [](int value) { return CGA_VALUE(std::in_place_type<int>, value); };
    constexpr int defaulted[] = {1, 3, 101};
    constexpr int first_padding_id = 200;
    // With 40 more defaults the store of defaults is large as well, so small and large stores meet
    // in all four pairings.
    for (const int padding : {0, 40}) {
        CGA_PARAMETERS defaults;
        for (const int id : defaulted)
            defaults.set_value(int_key(id), int_value(1000 + id));
        for (int id = first_padding_id; id < first_padding_id + padding; ++id)
            defaults.set_value(int_key(id), int_value(1000 + id));
        for (const int count : {4, 40}) {
            for (const bool ascending : {false, true}) {
                SCOPED_TRACE(testing::Message() << padding << " " << count << " " << ascending);
                CGA_PARAMETERS store(&defaults);
                // The first pass fixes the order in which the keys arrive, with 0 as the value.
                // The second replaces each value by its id, so a set that added a second entry for
                // a key could be caught by finding the 0.
                for (int step = 1; step <= count; ++step)
                    store.set_value(int_key(ascending ? 2 * step : 2 * (count - step + 1)), int_value(0));
                for (int id = 2; id <= 2 * count; id += 2)
                    store.set_value(int_key(id), int_value(id));
                // An empty value is an entry too: it hides the default 1003 and makes key 3 read
                // as absent.
                store.set_value(int_key(3), {});
                // Even ids are the store's own and give themselves, and 1 falls through to the
                // default 1001. The others, among them the hidden 3 and the ids on either side of
                // the store's own, give nothing.
                for (int id = 0; id <= 2 * count + 1; ++id) {
                    const CGA_VALUE* value = store.find_value(int_key(id));
                    if (id > 0 && id % 2 == 0)
                        EXPECT_EQ(value ? std::get<int>(*value) : -1, id) << id;
                    else if (id == 1)
                        EXPECT_EQ(value ? std::get<int>(*value) : -1, 1001);
                    else
                        EXPECT_EQ(value, nullptr) << id;
                }
                // The same number under another kind is a different key.
                EXPECT_EQ(store.find_value({CGA_KIND::UINT, 2}), nullptr);
                // One past the padding: 200 without it and 240 with it, neither of which has a
                // value.
                EXPECT_EQ(store.find_value(int_key(first_padding_id + padding)), nullptr);
                // The last default is 101, or with the padding 200 + 40 - 1 = 239, which must give
                // 1239.
                const int last_default = padding ? first_padding_id + padding - 1 : 101;
                for (const int id : {101, last_default}) {
                    const CGA_VALUE* value = store.find_value(int_key(id));
                    EXPECT_EQ(value ? std::get<int>(*value) : -1, 1000 + id) << id;
                }
            }
        }
    }
}

// Two stores are walked key by key in ascending order, each key once, with the value of each store or none, the
// defaults of a store among its keys, at any depth, and a hidden default not; the walk ends at the first key that does
// not agree.
TEST(Parameters, TwoStoresAreWalkedKeyByKeyInTheOrderOfTheirKeys)
{
    const auto int_key = [](int id) { return CGA_KEY{CGA_KIND::INT, id}; };
    const auto set = [&](CGA_PARAMETERS& store, std::initializer_list<std::pair<int, int>> values) {
        for (const auto& [id, value] : values)
            store.set_value(int_key(id), CGA_VALUE(std::in_place_type<int>, value));
    };
    CGA_PARAMETERS one, other, defaults;
    set(one, {{4, 40}, {1, 10}, {3, 30}});
    set(other, {{3, 31}, {2, 20}});
    // The same number as a key of the first store but of another kind. It sorts behind the int
    // keys, so it comes last in the walk, as "u1".
    other.set_value({CGA_KIND::UINT, 1}, CGA_VALUE(std::in_place_type<std::uint32_t>, 7u));
    set(defaults, {{3, 300}, {5, 50}});
    CGA_PARAMETERS defaulted(&defaults);
    set(defaulted, {{6, 60}});
    // Hides the default 300, so that key 3 must not show on this side.
    defaulted.set_value(int_key(3), {});
    // Writes each visit as key, value on the left and value on the right, with "-" for none. The
    // callback agrees up to `last_agreeing_id`; the default of 1000 lies above all the ids used
    // here.
    const auto walk = [](const CGA_PARAMETERS& left, const CGA_PARAMETERS& right, int last_agreeing_id = 1000) {
        std::string visits;
        const auto text = [](const CGA_VALUE* value) {
            if (!value)
                return std::string("-");
            const int* number = std::get_if<int>(value);
            return number ? std::to_string(*number) : std::to_string(std::get<std::uint32_t>(*value));
        };
        const bool agree = CGA_PARAMETERS::all_keys_agree(
            left, right, [&](CGA_KEY key, const CGA_VALUE* value, const CGA_VALUE* other_value) {
                visits += (key.kind == CGA_KIND::INT ? "" : "u") + std::to_string(key.id) + ":" + text(value) + "/" +
                          text(other_value) + " ";
                return key.id <= last_agreeing_id;
            });
        return visits + (agree ? "agree" : "differ");
    };
    EXPECT_EQ(walk(one, other), "1:10/- 2:-/20 3:30/31 4:40/- u1:-/7 agree");
    EXPECT_EQ(walk(other, one), "1:-/10 2:20/- 3:31/30 4:-/40 u1:7/- agree");
    // Key 3 is visited and disagrees, so the walk ends there: 4 and u1 do not appear.
    EXPECT_EQ(walk(one, other, 2), "1:10/- 2:-/20 3:30/31 differ");
    // Key 3 comes from the left store alone, as it is hidden on the right; 5 comes from the
    // defaults and 6 from the store's own entries.
    EXPECT_EQ(walk(one, defaulted), "1:10/- 3:30/- 4:40/- 5:-/50 6:-/60 agree");
    // A store with no entries of its own, two levels above the values. The walk must give the same
    // text, with the entry that hides key 3 still in force.
    const CGA_PARAMETERS deeper(&defaulted);
    EXPECT_EQ(walk(one, deeper), "1:10/- 3:30/- 4:40/- 5:-/50 6:-/60 agree");
    EXPECT_EQ(walk(CGA_PARAMETERS(), CGA_PARAMETERS()), "agree");
}

// The registry's texts come first; the current device's family fills in those that it lacks.
TEST(EnumerationTexts, TheDeviceFamilyGivesTheTextsThatTheRegistryLacks)
{
    TEST_DEVICE device(DEV_FAMILY_HALVERNV);
    auto& texts = device.family_record().enumeration_texts;
    texts["CDB_PLL_EXTCLK_CNT_SRC_ENUM"] = {{3, "c_3_cnt"}};
    // Value 1 has a text in the registry and 99 has none, so one enumeration shows both which text
    // wins and how a gap is filled.
    texts["CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM"] = {{1, "Automatic"}, {99, "Spine Clock"}};

    EXPECT_EQ(astr_get_user_string("CDB_PLL_EXTCLK_CNT_SRC_ENUM", 3), "c_3_cnt");
    // A value without a text in either place is shown as its number.
    EXPECT_EQ(astr_get_user_string("CDB_PLL_EXTCLK_CNT_SRC_ENUM", 4), "4");
    // A search by text takes no account of case.
    EXPECT_EQ(astr_find_value("CDB_PLL_EXTCLK_CNT_SRC_ENUM", "C_3_CNT"), 3);
    EXPECT_EQ(astr_get_user_string("CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM", 1), "Auto");
    EXPECT_EQ(astr_get_user_string("CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM", 99), "Spine Clock");
    // The family's text for value 1 gave way to "Auto", so it must not lead back to a value
    // either.
    EXPECT_EQ(astr_find_value("CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM", "Automatic"), std::nullopt);
}

TEST(AtomTypes, EveryTypeHasARowAndANameThatLeadsBackToIt)
{
    for (const ID_ENTRY& entry : id_list(CDB_ATOM_TYPE{})) {
        const auto type = static_cast<CDB_ATOM_TYPE>(entry.value);
        // The maximum is passed over, so it needs no row.
        if (type == CDB_MAXIMUM_WYSIWYG_TYPE_ENUM)
            continue;
        // Stops at a type without a row, before its name is looked up.
        ASSERT_NE(cdb_find_atom_type_info(type), nullptr) << entry.name;
        EXPECT_EQ(WYS_INFO::get_wysiwyg_type_for_string(WYS_INFO::get_string_name(type)), type);
    }
}

// A port is found by its direction and type, and only where the map lists it: a map that named one port twice would
// answer one of the two for both.
TEST(AtomTypes, EachPortOfAMapIsFoundAsItselfByItsDirectionAndType)
{
    for (const CDB_ATOM_TYPE_INFO* type : cdb_get_atom_types()) {
        for (const WYS_PORT& port : type->ports) {
            const WYS_PORT* found =
                port.is_input() ? type->find_port(port.get_input_type()) : type->find_port(port.get_output_type());
            // Compares addresses, not contents: if a map listed a port twice, the lookup would
            // return one entry for both and fail for the other.
            EXPECT_EQ(found, &port) << type->name << " " << port.name;
        }
    }
    const CDB_ATOM_TYPE_INFO& lut = cdb_get_atom_type_info(CDB_ATOM_LCELL_COMB_ENUM);
    EXPECT_EQ(lut.find_port(DB_COMB_OUT)->name, "combout");
    EXPECT_EQ(lut.find_port(DB_DATA_A)->name, "dataa");
    // The last four lookups must all give null: two ports that a LUT does not have, and two values
    // outside the range of ports, one of them negative.
    EXPECT_EQ(lut.find_port(DB_REG_OUT), nullptr);
    EXPECT_EQ(lut.find_port(DB_CLOCK), nullptr);
    EXPECT_EQ(lut.find_port(DB_MAX_INPUT_PORT_TYPE), nullptr);
    EXPECT_EQ(lut.find_port(static_cast<DB_OUTPUT_PORT_TYPE>(-1)), nullptr);
}

// The places of a map answer what a search of it would: the number of a port of one direction is no port of the
// other, and a type listed twice is an input's first entry or an output's last.
TEST(AtomTypes, PortPlacesAnswerWhatASearchOfTheMapFinds)
{
    // Type 7 is listed twice as an input and type 2 twice as an output. Type 2 is also an input,
    // so the directions must be kept apart.
    constexpr WYS_PORT map[] = {
        {"a", WYS_PORT::INPUT, 7, 1, 0},  {"b", WYS_PORT::INPUT, 7, 1, 0},  {"c", WYS_PORT::INPUT, 2, 1, 0},
        {"x", WYS_PORT::OUTPUT, 2, 1, 0}, {"y", WYS_PORT::OUTPUT, 2, 1, 0},
    };
    const WYS_PORT_PLACES places(map);
    struct CASE {
        WYS_PORT::DIRECTION direction;
        int type;
        std::string_view found; // empty for none
    };
    // Input 7 gives "a", the first of two, and output 2 gives "y", the last. The misses are a type
    // of the other direction, a gap between 2 and 7, a type above the largest, and a negative one.
    for (const CASE& c : {CASE{WYS_PORT::INPUT, 7, "a"}, CASE{WYS_PORT::INPUT, 2, "c"}, CASE{WYS_PORT::OUTPUT, 2, "y"},
                          CASE{WYS_PORT::OUTPUT, 7, ""}, CASE{WYS_PORT::INPUT, 3, ""}, CASE{WYS_PORT::INPUT, 8, ""},
                          CASE{WYS_PORT::OUTPUT, -2, ""}}) {
        const WYS_PORT* port = places.find(c.direction, c.type);
        EXPECT_EQ(port ? port->name : std::string_view(), c.found) << c.direction << " " << c.type;
    }
}

TEST(LutMask, FollowsInvertedAndTiedInputs)
{
    // Bit i of the mask is the output for inputs that spell i in binary. The pattern 8 sets bit 3
    // of each four, so the output is 1 when inputs 0 and 1 both are.
    const CDB_LUTMASK a_and_b(4, 0x8888);
    // Inverting input 0 swaps each pair of neighbouring bits, so 1000 becomes 0100 and the mask
    // 0x4444.
    EXPECT_EQ(a_and_b.with_input_inverted(0).get_value(), 0x4444u);
    // With input 1 high, the AND passes input 0 through, which is the mask of input 0 alone,
    // 0xAAAA. With input 1 low, no bit is left.
    EXPECT_EQ(a_and_b.with_input_tied(1, true), CDB_LUTMASK::imask(4, 0));
    EXPECT_TRUE(a_and_b.with_input_tied(1, false).is_gnd());
    EXPECT_TRUE(a_and_b.depends_on(1) && !a_and_b.depends_on(2));
    // The highest input of a 64-bit mask: inverting it exchanges the upper and lower 32 bits,
    // which for this mask equals its complement.
    EXPECT_EQ(CDB_LUTMASK::imask(6, 5).with_input_inverted(5), ~CDB_LUTMASK::imask(6, 5));
}
