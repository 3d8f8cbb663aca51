#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_mif_file.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/json/cdb_json_reader.h"
#include "support/base/test_support.h"
#include "support/netlist/test_netlist.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testing::HasSubstr;

namespace {

// Answers the error, which is empty when the atoms have become the design. The text is read first after as much white
// space as makes it large, which is parsed beside the reader, and must give the same.
std::string read_atoms(const TEST_NETLIST& design, const std::string& atoms)
{
    const std::string padding(CDB_JSON_BYTES_PARSED_BESIDE, ' ');
    std::string large_error;
    const std::unique_ptr<CDB_ATOM_NETLIST> large =
        cdb_parse_json_netlist("{\"atoms\": [" + padding + "\n" + atoms + "]}", "top.json", design.cap(), &large_error);

    std::string error;
    auto netlist = cdb_parse_json_netlist("{\"atoms\": [\n" + atoms + "]}", "top.json", design.cap(), &error);
    EXPECT_EQ(netlist == nullptr, !error.empty());
    EXPECT_EQ(large_error, error) << "parsed beside the reader";
    EXPECT_EQ(large ? large->size() : 0, netlist ? netlist->size() : 0) << "parsed beside the reader";
    if (netlist)
        design.chip()->set_atom_netlist(std::move(netlist));
    return error;
}

// The value of an output of the counter's logic, given the state of its registers.
bool evaluate(const CDB_ATOM_OTERM* output, const std::map<const CDB_ATOM_NODE*, bool>& state)
{
    const CDB_ATOM_NODE* atom = output->get_my_node();
    if (atom->is_ff())
        return state.at(atom);
    unsigned row = 0;
    for (const CDB_ATOM_ITERM* input : atom->iterms())
        row |= evaluate(input->get_source(), state)
               << (input->is_used_as(DB_CARRY_IN) ? 2 : input->get_port_type() - DB_DATA_A);
    return atom->get(output->is_used_as(DB_CARRY_OUT) ? CGA_LUTMASK_CARRY : CGA_LUTMASK_SUM)->evaluate(row);
}

} // namespace

TEST(JsonNetlist, TheDemonstrationCountsThroughItsSineTable)
{
    TEST_NETLIST design;
    std::string error;
    ASSERT_TRUE(cdb_read_json_netlist(source_path("samples/demo48/demo48.atoms.json"), design.cap(), &error)) << error;
    design.chip()->set_atom_netlist(
        cdb_read_json_netlist(source_path("samples/demo/demo.atoms.json"), design.cap(), &error));
    ASSERT_EQ(error, "");
    const CDB_ATOM_NODE* rom = design.find("rom:wave|block");
    const auto address_register = [rom](int bit) { return rom->get_source_node(DB_PORT_A_ADDRESS, bit); };

    for (const unsigned count : {0, 1, 255, 682, 1023}) {
        std::map<const CDB_ATOM_NODE*, bool> state;
        for (int bit = 0; bit < 10; ++bit)
            state[address_register(bit)] = (count >> bit) & 1;
        unsigned next = 0;
        for (int bit = 0; bit < 10; ++bit)
            next |= evaluate(address_register(bit)->get_input_term_by_type(DB_DATA_IN)->get_source(), state) << bit;
        EXPECT_EQ(next, (count + 1) % 1024);
    }
    const ZTL_BOOL_VECTOR content = *rom->get(CGA_BITVEC_RAM_CONTENT);
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_TRUE(content[bit * 1024 + 256] && !content[bit * 1024 + 768]) << "the crest and the trough";
    EXPECT_EQ(rom->get_input_term_by_type(DB_CLOCK0)->get_global(), CDB_GLOBAL_TYPE_GLOBAL_CLOCK);
    EXPECT_TRUE(design.find("volume[2]")->get_input_term_by_type(DB_CLOCK_ENABLE)->is_inverted());
    EXPECT_EQ(address_register(3)->get_preferred_oterm()->get_string_hpath(), "counter:phase|q[3]");
}

TEST(JsonNetlist, ReadsBusesParametersAndSlicesOfMemories)
{
    const TEMP_FOLDER folder;
    write_text_file("words.mif", "depth 4\nwidth 6 # bits\n1: 3F 10 20\n");
    TEST_NETLIST design;
    ASSERT_EQ(read_atoms(design, R"(
        {"name": "pll", "type": "pll", "parameters": {"inclk0_period": "50 MHz", "pll_type": 1},
         "inputs": {"bit_slip": [null, 1]}, "outputs": {"clk": ["c[2..0]", null, "d"]}},
        {"name": "upper", "type": "ram", "outputs": {"portbdataout": "q[0..3]"},
         "parameters": {"address_width": 2, "data_width": 2, "port_b_address_width": 1, "port_b_data_width": 4,
                        "ram_block_type": "large"},
         "memory": {"name": "words", "depth": 4, "width": 6, "first_bit": 4, "init_file": "words.mif"}},
        {"name": "later", "type": "ram", "outputs": {"portadataout": "r[0..1]"},
         "parameters": {"address_width": 1, "data_width": 2},
         "memory": {"name": "words", "depth": 4, "width": 6, "first_address": 2, "first_bit": 3,
                    "init_file": "words.mif"}})"),
              "");

    const CDB_ATOM_NODE* pll = design.find("pll");
    EXPECT_EQ(pll->get(CGA_TIME_INCLK0_PERIOD), BIG_TIME(20, TIME_UNIT_NS));
    EXPECT_EQ(pll->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0)->get_string_hpath(), "c[2]");
    EXPECT_EQ(pll->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 3), nullptr);
    EXPECT_TRUE(pll->get_input_term_by_type(DB_BIT_SLIP, 1)->is_vcc());
    const CDB_ATOM_NODE* ram = design.find("upper");
    EXPECT_EQ(ram->get_default_dev_element(), DEV_ELEMENT_LARGE_EAB);
    EXPECT_EQ(ram->get(CGA_BITVEC_RAM_CONTENT)->to_string(), "10100110");
    // Bits 3 and 4 of words 2 and 3 (0x10 and 0x20), bit after bit, the first word first and the last bit last.
    EXPECT_EQ(design.find("later")->get(CGA_BITVEC_RAM_CONTENT)->to_string(), "0100");
    const CDB_RAM_SLICE_INFO slice = ram->get(CDB_RAM_PORT_B)->at(1);
    EXPECT_EQ(std::tuple(slice.get_logical_name_str(), slice.logical_depth, slice.logical_width, slice.bit_number),
              std::tuple("words", 2, 12, 9));
}

// A parameter's kind follows its value: "mode" is a number of one kind and a text of another, from atom to atom.
TEST(JsonNetlist, ReadsEachAtomsParameterAsTheKindThatItsValueSuits)
{
    TEST_NETLIST design;
    ASSERT_EQ(read_atoms(design, R"(
        {"name": "a", "type": "ff", "parameters": {"mode": 3}, "outputs": {"q": "a"}},
        {"name": "b", "type": "ff", "parameters": {"mode": "io_in_ff"}, "outputs": {"q": "b"}},
        {"name": "c", "type": "ff", "parameters": {"mode": 5}, "outputs": {"q": "c"}})"),
              "");
    EXPECT_EQ(design.find("a")->get(CGA_UINT_MODE), 3u);
    EXPECT_NE(design.find("a")->get_mode(), DEV_PHYS_IMPL_IO_IN_FF);
    EXPECT_EQ(design.find("b")->get_mode(), DEV_PHYS_IMPL_IO_IN_FF);
    EXPECT_FALSE(design.find("b")->parameters().has(CGA_UINT_MODE));
    EXPECT_EQ(design.find("c")->get(CGA_UINT_MODE), 5u);
}

// A mask's digits give its size, so "0x0F" is a table of three inputs, whatever its value.
TEST(JsonNetlist, ReadsALookUpTablesMaskAsHexadecimalOrBinaryDigits)
{
    const struct {
        const char* text;
        int input_count;
        std::uint64_t value;
    } masks[] = {
        {"0x5", 2, 0x5},  {"0x0F", 3, 0x0F}, {"0xaB96", 4, 0xAB96}, {"0xFEDCBA9876543210", 6, 0xFEDCBA9876543210},
        {"0110", 2, 0x6},
    };
    for (const auto& mask : masks) {
        TEST_NETLIST design;
        ASSERT_EQ(read_atoms(design, fmt::format(R"({{"name": "t", "type": "lcell_comb",
            "parameters": {{"sum_lutmask": "{}"}}, "outputs": {{"combout": "t"}}}})",
                                                 mask.text)),
                  "")
            << mask.text;
        const std::optional<CDB_LUTMASK> read = design.find("t")->get(CGA_LUTMASK_SUM);
        ASSERT_TRUE(read) << mask.text;
        EXPECT_EQ(std::pair(read->get_input_count(), read->get_value()), std::pair(mask.input_count, mask.value))
            << mask.text;
    }

    const std::pair<std::string, std::string> faults[] = {
        {"0x", "must be binary digits, or \"0x\" and hexadecimal ones"},
        {"0x12G4", "must be binary digits, or \"0x\" and hexadecimal ones"},
        {"0x-123", "must be binary digits, or \"0x\" and hexadecimal ones"},
        {"0x123", "has 12 bits, which is not a power of two up to 64"},
        {"0x" + std::string(32, 'F'), "has 128 bits, which is not a power of two up to 64"},
    };
    for (const auto& [text, fault] : faults)
        EXPECT_THAT(
            read_atoms(TEST_NETLIST(), R"({"name": "t", "type": "lcell_comb", "parameters": {"sum_lutmask": ")" + text +
                                           R"("}, "outputs": {"combout": "t"}})"),
            HasSubstr("sum_lutmask " + fault))
            << text;
}

TEST(JsonNetlist, EachFaultNamesTheFileAndTheLineOrTheAtom)
{
    const TEMP_FOLDER folder;
    write_text_file("short.mif", "depth 2\nwidth 1\n");
    const std::string ff = R"("type": "ff", "outputs": {"q": "n"})";
    const std::string ram = R"({"name": "a", "type": "ram", "outputs": {"portadataout": "q[0..0]"},
                                "parameters": {"address_width": 2, "data_width": 1}, "memory": )";
    const auto with = [&](const std::string& more) { return R"({"name": "a", )" + ff + ", " + more + "}"; };
    std::string deep_name = "a";
    for (int level = 1; level <= HDB_INSTANCE_NAME::MAX_LEVELS; ++level)
        deep_name += "|a";
    const std::string deep_value = std::string(GEN_JSON_MAX_NESTING, '[') + std::string(GEN_JSON_MAX_NESTING, ']');
    // More ports than an atom usually has, so that the repeat is found among many.
    std::string many_ports;
    for (int port = 0; port < 40; ++port)
        many_ports += fmt::format("\"p{}\": 0, ", port);
    const std::pair<std::string, const char*> cases[] = {
        {with(R"("inputs": {"d": )" + deep_value + "}"), "line 2: lists and objects nest deeper than 64 levels"},
        {R"({"name": ")" + deep_name + "\", " + ff + "}", "a name has more than 256 levels"},
        {"\n{\"name\" 1}", "parse error at line 3"},
        {"\n{\"name\": \"a\"} /* a comment that never ends", "parse error at line 3"},
        {with(R"("parameters": {"speed": 1e999})"), "number overflow parsing '1e999'"},
        {"7", "\"atoms\" must be a list of objects"},
        {"{" + ff + "}", "atom number 1: name must be a text"},
        {R"({"name": "a||b", )" + ff + "}", "\"a||b\" is not a legal name"},
        {R"({"name": "a", "type": "flop"})", "atom \"a\": unknown type \"flop\""},
        {R"({"name": "a", "type": "ff"})", "atom \"a\": it has no output"},
        {R"({"name": "e:i|a", )" + ff + R"(}, {"name": "i|a", "type": "ff"})",
         "\"i|a\": another atom has the same name"},
        {with("\"bits\": []") + R"(, {"name": "b", )" + ff + "}",
         "\"b\": net \"n\" has two drivers; the other is atom \"a\""},
        {with(R"("colour": 1)"), "atom \"a\": unknown key \"colour\""},
        {with(R"("name": "b")"), "atom \"b\": the key \"name\" is given twice"},
        {with(R"("parameters": 1)"), "atom \"a\": parameters must be an object"},
        {R"({"name": "a", "type": "ff", "outputs": ["n"]})", "atom \"a\": outputs must be an object"},
        {with(R"("parameters": {"power_up_high": true, "power_up_high": false})"),
         "atom \"a\": the key \"power_up_high\" is given twice"},
        // What one atom gave is not taken for the next's.
        {R"({"name": "s", "type": "lcell_comb", "parameters": {"sum_lutmask": "0x5555"}, "outputs": {"combout": "s"}},
            {"name": "t", "type": "lcell_comb", "outputs": {"combout": "t"}})",
         "atom \"t\": its combout needs a sum_lutmask"},
        {with("\"bits\": []") + R"(, {"name": "b", "type": "ff"})", "atom \"b\": it has no output"},
        {with(R"("inputs": {"dataa": 1})"), "type ff has no input \"dataa\""},
        {with(R"("inputs": {"q": 1})"), "type ff has no input \"q\""},
        {with(R"("inputs": {"d": "n", "d": 0})"), "atom \"a\": the key \"d\" is given twice"},
        {with(R"("inputs": {"d": "n[0..99999999]", "d": 0})"), "atom \"a\": the key \"d\" is given twice"},
        {with(R"("inputs": {"d": "n[0..99999999]", "clk": 0, "clk": 0})"),
         "atom \"a\": the key \"clk\" is given twice"},
        {with(R"("inputs": {)" + many_ports + R"("p3": 0})"), "atom \"a\": the key \"p3\" is given twice"},
        {with(R"("inputs": {"d": "m"})"), "net \"m\" at input d has no driver"},
        {with(R"("inputs": {"d": 2})"), "a constant at d must be a whole number from 0 to 1"},
        {with(R"("inputs": {"d": [0, 1]})"), "port d is given 2 bits, but has only 1"},
        {with(R"("inputs": {"d": 0}}, {"name": "b", "type": "ff", "outputs": {"q": "m"}, "inputs": {"d": [0, 1]})"),
         "atom \"b\": port d is given 2 bits, but has only 1"},
        {with(R"("inputs": {"d": "n[0..99999999]"})"), "is not a legal range"},
        {with(R"("bits": ["bidir"])"), "type ff has no bit \"bidir\""},
        {with(R"("parameters": {"speed": 1})"), "unknown parameter \"speed\""},
        {with(R"("parameters": {"power_up_high": 1})"), "power_up_high must be true or false"},
        {with(R"("parameters": {"data_width": -1})"), "data_width must be a whole number from 0 to 4294967295"},
        {with(R"("parameters": {"slew_rate": 18446744073709551615})"), "slew_rate must be a whole number"},
        {with(R"("parameters": {"mode": "sideways"})"), "\"sideways\" is not a value of mode"},
        {with(R"("parameters": {"ram_block_type": 9})"), "9 is not a value of ram_block_type"},
        {with(R"("parameters": {"sum_lutmask": "0x123"})"), "sum_lutmask has 12 bits"},
        {R"({"name": "a", "type": "lcell_comb", "outputs": {"combout": "n"}})", "needs a sum_lutmask"},
        {R"({"name": "a", "type": "io_pad", "outputs": {"padout": "n"}})", "exactly one of the bits"},
        {R"({"name": "a", "type": "io_ibuf", "inputs": {"i": "!n"}, "outputs": {"o": "n"}})", "i cannot be inverted"},
        {R"({"name": "s", "type": "lcell_comb", "parameters": {"sum_lutmask": "0x5555"}, "outputs": {"combout": "s"}},
            {"name": "a", "type": "lcell_comb", "parameters": {"sum_lutmask": "0xAAAA", "sum_uses_carry_in": true},
             "inputs": {"cin": "s"}, "outputs": {"combout": "n"}})",
         "atom \"a\": input cin must come from the cout of another atom, or be a constant, but net \"s\" is a combout"},
        {R"({"name": "a", "type": "ram"})", "address_width must be a whole number from 1 to 16"},
        {ram + R"({"first_bit": 3, "width": 3}})", "lies outside its memory"},
        {ram + R"({"init_file": "none.mif"}})", "none.mif"},
        {ram + R"({"init_file": "short.mif"}})", "short.mif has 2 words of 1 bits, but the memory has 4 of 1"},
    };
    for (const auto& [atoms, fault] : cases)
        EXPECT_THAT(read_atoms(TEST_NETLIST(), atoms),
                    testing::AllOf(testing::StartsWith("top.json: "), HasSubstr(fault)));

    // The parser would end the text at the NUL byte and take it for a whole document.
    std::string error;
    const std::string_view text_after_nul("{\"atoms\": []}\0{", 15);
    EXPECT_EQ(cdb_parse_json_netlist(text_after_nul, "top.json", TEST_NETLIST().cap(), &error), nullptr);
    EXPECT_EQ(error, "top.json: line 1: a NUL byte");
}

// The names of ports of generic atoms are kept once for the process, in a table of a stated size; reading many ports
// takes time in proportion. Other tests of the program may have named ports already: this one fills what is left with
// names of its own, in a process of its own, so that the tests after it can still name ports.
TEST(JsonNetlist, GenericPortsHaveAtMostTheirStatedNumberOfNames)
{
    const auto fill_the_table = [] {
        const std::size_t room = CDB_ATOM_TERM::MAX_GENERIC_NAMES - CDB_ATOM_TERM::count_generic_names();
        std::string inputs;
        for (std::size_t port = 2; port < room; ++port)
            inputs += fmt::format("\"room_p{}\": 0, ", port);
        const auto generic_atom = [](const std::string& more_inputs) {
            return R"({"name": "a", "type": "generic", "outputs": {"room_o": "n"}, "inputs": {)" + more_inputs +
                   R"("room_q": 0}})";
        };
        const std::string filled = read_atoms(TEST_NETLIST(), generic_atom(inputs));
        const std::string one_more = read_atoms(TEST_NETLIST(), generic_atom(inputs + "\"one_more\": 0, "));
        std::fprintf(stderr, "filled: [%s]\none more: [%s]\n", filled.c_str(), one_more.c_str());
        std::exit(0);
    };
    EXPECT_EXIT(fill_the_table(), testing::ExitedWithCode(0),
                "filled: \\[\\]\none more: \\[.*the ports of generic atoms have more than 65535 names");
}

// An atom's ports are looked up by name: ten times the ports take about ten times as long, where a search of the ports
// read so far would take a hundred. The processor time of the reads is measured, not the time on the clock, and the
// two sizes take turns, so that a busy machine, which takes the processor away or slows it for a while, does not
// decide; the best of a few runs of each, after a first that names every port, and a ratio of 40 leave room for noise
// on either side.
TEST(JsonNetlist, ReadingAnAtomsPortsTakesTimeInProportionToTheirNumber)
{
    constexpr std::size_t k_few = 1500;
    constexpr std::size_t k_many = 10 * k_few;
    constexpr int k_runs = 3;
    constexpr double k_largest_ratio = 40;
    const auto generic_atom = [](std::size_t ports) {
        std::string inputs;
        for (std::size_t port = 0; port < ports; ++port)
            inputs += fmt::format("\"ports_p{}\": 0, ", port);
        return R"({"name": "a", "type": "generic", "outputs": {"ports_o": "n"}, "inputs": {)" + inputs +
               R"("ports_q": 0}})";
    };
    const std::string few = generic_atom(k_few);
    const std::string many = generic_atom(k_many);
    ASSERT_EQ(read_atoms(TEST_NETLIST(), many), "");
    const auto processor_seconds = [](const std::string& atoms) {
        const TEST_NETLIST design;
        const std::clock_t start = std::clock();
        EXPECT_EQ(read_atoms(design, atoms), "");
        return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    };
    double of_few = std::numeric_limits<double>::max();
    double of_many = std::numeric_limits<double>::max();
    for (int run = 0; run < k_runs; ++run) {
        of_few = std::min(of_few, processor_seconds(few));
        of_many = std::min(of_many, processor_seconds(many));
    }
    EXPECT_LT(of_many, k_largest_ratio * std::max(of_few, 1.0 / CLOCKS_PER_SEC))
        << of_few << " s for " << k_few << " ports, " << of_many << " s for " << k_many;
}

// A file is parsed as it is read, and one that is faulty is told of as its text is.
TEST(JsonNetlist, ReadsAFileAsItsText)
{
    const TEMP_FOLDER folder;
    const std::string register_atom = R"({"name": "a", "type": "ff", "outputs": {"q": "n"}, "inputs": {"d": "n"}})";
    const std::string texts[] = {
        "{\"atoms\": [" + register_atom + "]}",
        "{\"atoms\": [\n" + register_atom + ",\n{\"name\" 1}]}",
        "{\"atoms\": [" + register_atom + ", " + std::string(70, '[') + std::string(70, ']') + "]}",
        "{\"atoms\": [" + register_atom + R"(, {"name": "b", "type": "flop"}]})",
        "{\"atoms\": [" + register_atom + "]}\n7",
        std::string("{\"atoms\": []}\0", 14),
    };
    for (const std::string& text : texts) {
        write_text_file("top.json", text);
        const TEST_NETLIST file_design, text_design;
        std::string from_file, from_text;
        const std::unique_ptr<CDB_ATOM_NETLIST> read = cdb_read_json_netlist("top.json", file_design.cap(), &from_file);
        const std::unique_ptr<CDB_ATOM_NETLIST> parsed =
            cdb_parse_json_netlist(text, "top.json", text_design.cap(), &from_text);
        EXPECT_EQ(from_file, from_text) << text;
        EXPECT_EQ(read ? read->size() : 0, parsed ? parsed->size() : 0) << text;
    }

    for (const std::string path : {"absent.json", "folder.json"}) {
        std::filesystem::create_directory("folder.json");
        std::string error;
        EXPECT_EQ(cdb_read_json_netlist(path, TEST_NETLIST().cap(), &error), nullptr);
        EXPECT_THAT(error, HasSubstr(path));
    }
}

// A pipe gives its text once, so a faulty netlist read from one is told of as that text is. The writer serves every
// reader that opens the pipe, the later ones with nothing, until the read is over.
TEST(JsonNetlist, ReadsAPipeOnce)
{
    const TEMP_FOLDER folder;
    const std::string text = "{\"atoms\": [\n{\"name\" 1}]}";
    ASSERT_EQ(mkfifo("top.json", 0600), 0);
    std::atomic<bool> is_read = false;
    std::thread writer([&] {
        for (bool is_first = true; !is_read; is_first = false)
            if (std::ofstream pipe("top.json"); is_first)
                pipe << text;
    });
    std::string from_pipe, from_text;
    EXPECT_EQ(cdb_read_json_netlist("top.json", TEST_NETLIST().cap(), &from_pipe), nullptr);
    is_read = true;
    const int last_reader = open("top.json", O_RDONLY | O_NONBLOCK); // lets the writer's last open end
    writer.join();
    close(last_reader);
    EXPECT_EQ(cdb_parse_json_netlist(text, "top.json", TEST_NETLIST().cap(), &from_text), nullptr);
    EXPECT_EQ(from_pipe, from_text);
}

TEST(JsonNetlist, AcceptsCommentsWhereWhiteSpaceMayStand)
{
    const TEST_NETLIST design;
    EXPECT_EQ(read_atoms(design, "// a register\n{\"name\": /* its name */ \"a\", \"type\": \"ff\", "
                                 "\"outputs\": {\"q\": \"n\"}, \"inputs\": {\"d\": /**/ \"n\"}} // the end\n"),
              "");
    EXPECT_EQ(design.find("a")->get_source_node(DB_DATA_IN), design.find("a"));
}

// Atoms are read while the text is parsed, but a fault of the text still comes first, then one of an atom, and only
// then one of the inputs, which are connected once every atom is known.
TEST(JsonNetlist, TellsOfTheTextThenOfTheAtomsThenOfTheirInputs)
{
    const std::string unknown_type = R"({"name": "b", "type": "flop"})";
    const std::string undriven = R"({"name": "a", "type": "ff", "outputs": {"q": "n"}, "inputs": {"d": "m"}})";
    const std::string too_deep =
        std::string(GEN_JSON_MAX_NESTING + 1, '[') + std::string(GEN_JSON_MAX_NESTING + 1, ']');
    const std::pair<std::string, const char*> cases[] = {
        {unknown_type + ", {\"name\" 1}, " + too_deep, "line 2: lists and objects nest deeper than 64 levels"},
        {unknown_type + ", " + too_deep, "line 2: lists and objects nest deeper than 64 levels"},
        {undriven + ", " + std::string("7\0", 2), "line 2: a NUL byte"},
        {unknown_type + ", {\"name\" 1}", "parse error at line 2"},
        {unknown_type + R"(], "colour": [1)", "unknown key \"colour\""},
        {undriven + ", " + unknown_type, "atom \"b\": unknown type \"flop\""},
        {R"({"name": "a", "type": "ff", "outputs": {"q": "n"}, "inputs": {"dataa": 1, "d": "n[0..99999999]"}})",
         "atom \"a\": type ff has no input \"dataa\""},
        {R"({"name": "a", "type": "ff", "outputs": {"q": "n"}, "inputs": {"d": "n[0..99999999]", "dataa": 1}})",
         "atom \"a\": \"n[0..99999999]\" is not a legal range"},
        {R"({"name": "a", "type": "ff", "outputs": {"q": "n"}, "inputs": 1})", "atom \"a\": inputs must be an object"},
        {R"({"name": "a", "type": "ff", "outputs": {"q": "n"}, "inputs": {"d": [["n"]]}})",
         "atom \"a\": a constant at d must be a whole number from 0 to 1"},
        {R"({"name": "a", "type": "ff", "outputs": {"q": "n"}, "inputs": {"d": [{"x": 1, "x": 2}]}})",
         "atom \"a\": the key \"x\" is given twice"},
        // The inputs' faults come in the order of the file, whether they are found as their atom is read or only
        // once every driver is known.
        {undriven + R"(, {"name": "b", "type": "ff", "outputs": {"q": "o"}, "inputs": {"d": [["n"]]}})",
         "atom \"a\": net \"m\" at input d has no driver"},
        {R"({"name": "b", "type": "ff", "outputs": {"q": "o"}, "inputs": {"d": [["n"]]}}, )" + undriven,
         "atom \"b\": a constant at d must be a whole number from 0 to 1"},
        {R"({"name": "a", "type": "mac_mult", "outputs": {"dataout": "n"}, "inputs": {"dataa": ["n", "m", [1]]}})",
         "atom \"a\": net \"m\" at input dataa has no driver"},
        {R"({"name": "a", "type": "mac_mult", "outputs": {"dataout": "n"}, "inputs": {"dataa": ["n", [1], "m"]}})",
         "atom \"a\": a constant at dataa must be a whole number from 0 to 1"},
        {R"({"name": "a", "type": "ff", "outputs": {"q": "n"}, "inputs": {"d": "m", "dataa": 1}})",
         "atom \"a\": net \"m\" at input d has no driver"},
    };
    for (const auto& [atoms, fault] : cases)
        EXPECT_THAT(read_atoms(TEST_NETLIST(), atoms), HasSubstr(fault)) << atoms;
}

// A large text is parsed beside the reader a run of atoms at a time: the atoms of every run are read, and the faults
// of later runs come in the same order as those of a text parsed on the reader's thread.
TEST(JsonNetlist, ReadsTheAtomsOfALargeTextInTheirOrder)
{
    constexpr int k_registers = 15000; // some sixty runs of atoms, in a text above CDB_JSON_BYTES_PARSED_BESIDE
    const auto register_atom = [](int index, const std::string& more = "") {
        const int source = (index + k_registers - 1) % k_registers; // the first waits for the last
        return fmt::format(R"({{"name": "r{}", "type": "ff", "outputs": {{"q": "q{}"}}, "inputs": {{"d": "q{}"}}{}}},)"
                           "\n",
                           index, index, source, more);
    };
    const auto chain = [&](const std::map<int, std::string>& changes, const std::string& end) {
        std::string text = "{\"atoms\": [\n";
        for (int index = 0; index < k_registers; ++index)
            text += changes.contains(index) ? changes.at(index) : register_atom(index);
        return text + end;
    };
    const std::string last = R"({"name": "last", "type": "ff", "outputs": {"q": "last"}})";
    const std::string flop = R"({"name": "flop", "type": "flop"},)";
    const std::string coloured = register_atom(4000, R"(, "colour": 1)");

    TEST_NETLIST design;
    std::string error;
    const std::string sound = chain({}, last + "]}");
    ASSERT_GT(sound.size(), CDB_JSON_BYTES_PARSED_BESIDE);
    std::unique_ptr<CDB_ATOM_NETLIST> netlist = cdb_parse_json_netlist(sound, "top.json", design.cap(), &error);
    ASSERT_TRUE(netlist) << error;
    EXPECT_EQ(netlist->size(), std::size_t{k_registers} + 1);
    design.chip()->set_atom_netlist(std::move(netlist));
    for (const int index : {0, 255, 256, 2600, k_registers - 1})
        EXPECT_EQ(design.find(fmt::format("r{}", index))->get_source_node(DB_DATA_IN),
                  design.find(fmt::format("r{}", (index + k_registers - 1) % k_registers)));

    const std::string undriven =
        R"({"name": "r3000", "type": "ff", "outputs": {"q": "q3000"}, "inputs": {"d": "nowhere"}},)"
        "\n";
    const std::pair<std::string, const char*> cases[] = {
        {chain({{300, flop}, {4000, flop}}, last + ", {\"name\" 1}]}"), "parse error at line"},
        {chain({{300, flop}}, last + "], \"colour\": 1}"), "unknown key \"colour\""},
        {chain({{300, flop}, {3000, register_atom(3000, R"(, "inputs": {"d": "q1"})")}}, last + "]}"),
         "atom \"r3000\": the key \"inputs\" is given twice"},
        {chain({{300, flop}, {4000, coloured}}, last + "]}"), "atom \"flop\": unknown type \"flop\""},
        {chain({{4000, coloured}}, last + "]}"), "atom \"r4000\": unknown key \"colour\""},
        {chain({{3000, undriven}, {4500, flop}}, last + "]}"), "atom \"flop\": unknown type \"flop\""},
        {chain({{3000, undriven}}, last + "]}"), "atom \"r3000\": net \"nowhere\" at input d has no driver"},
    };
    // A file is parsed beside the reader as it is read.
    const TEMP_FOLDER folder;
    for (const auto& [text, fault] : cases) {
        std::string from_text, from_file;
        EXPECT_EQ(cdb_parse_json_netlist(text, "top.json", TEST_NETLIST().cap(), &from_text), nullptr);
        EXPECT_THAT(from_text, HasSubstr(fault));
        write_text_file("top.json", text);
        EXPECT_EQ(cdb_read_json_netlist("top.json", TEST_NETLIST().cap(), &from_file), nullptr);
        EXPECT_EQ(from_file, from_text);
    }
}

// The bits of a port that wait for their drivers: nets after constants and nulls, and ranges among them.
TEST(JsonNetlist, ConnectsEachBitOfABusOfNetsAndConstants)
{
    TEST_NETLIST design;
    ASSERT_EQ(read_atoms(design, R"(
        {"name": "m", "type": "mac_mult", "inputs": {"dataa": ["q[1]", 1, null, "r", 0, "q[1..0]"], "datab": "r"},
         "outputs": {"dataout": "p"}},
        {"name": "bus", "type": "pll", "outputs": {"clk": "q[0..1]"}},
        {"name": "r", "type": "ff", "inputs": {"d": [null]}, "outputs": {"q": "r"}})"),
              "");
    const CDB_ATOM_NODE* multiplier = design.find("m");
    const CDB_ATOM_NODE* bus = design.find("bus");
    const CDB_ATOM_NODE* r = design.find("r");
    const std::pair<std::uint16_t, const CDB_ATOM_NODE*> drivers[] = {{0, bus}, {3, r}, {5, bus}, {6, bus}};
    for (const auto& [bit, driver] : drivers)
        EXPECT_EQ(multiplier->get_source_node(DB_DATA_A, bit), driver) << bit;
    EXPECT_EQ(multiplier->get_input_term_by_type(DB_DATA_A, 5)->get_source(),
              bus->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 1));
    EXPECT_EQ(multiplier->get_input_term_by_type(DB_DATA_A, 6)->get_source(),
              bus->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0));
    EXPECT_TRUE(multiplier->get_input_term_by_type(DB_DATA_A, 1)->is_vcc());
    EXPECT_EQ(multiplier->get_input_term_by_type(DB_DATA_A, 2), nullptr);
    EXPECT_TRUE(multiplier->get_input_term_by_type(DB_DATA_A, 4)->is_gnd());
    EXPECT_EQ(multiplier->get_source_node(DB_DATA_B), r);
    EXPECT_TRUE(r->iterms().empty());
}

TEST(JsonNetlist, FindsTheNamesOfUnitsInAnyOrderAndForm)
{
    TEST_NETLIST design;
    ASSERT_EQ(read_atoms(design, R"(
        {"name": "u|a", "type": "ff", "inputs": {"d": "v|a"}, "outputs": {"q": "u|a"}},
        {"name": "e:v|a", "type": "ff", "inputs": {"d": "u|a"}, "outputs": {"q": "v|a"}},
        {"name": "u|b", "type": "ff", "inputs": {"d": "|e:v|a"}, "outputs": {"q": "u|b"}},
        {"name": "v|w|c", "type": "ff", "inputs": {"d": "u|b"}, "outputs": {"q": "v|c"}})"),
              "");
    const std::pair<const char*, const char*> drivers[] = {
        {"u|a", "v|a"}, {"v|a", "u|a"}, {"u|b", "v|a"}, {"v|w|c", "u|b"}};
    for (const auto& [atom, driver] : drivers)
        EXPECT_EQ(design.find(atom)->get_source_node(DB_DATA_IN), design.find(driver)) << atom;
    EXPECT_EQ(design.find("v|a")->get_instance_name()->get_short_hpath(HDB_HPATH_WITH_ENTITIES), "e:v|a");
    EXPECT_EQ(design.find("v|w|c")->get_output_term_by_type(DB_REG_OUT)->get_string_hpath(), "e:v|c");
    EXPECT_THAT(read_atoms(TEST_NETLIST(), R"({"name": "u|a", "type": "ff", "outputs": {"q": "u|a"}},
                                             {"name": "u|b", "type": "ff", "inputs": {"d": "w|a"}, "outputs": {"q": "u|b"}})"),
                HasSubstr("atom \"u|b\": net \"w|a\" at input d has no driver"));
}

// A net's fan-outs come in the order of the file, whether their atoms come before its driver, are its driver or come
// after it, and whether their net's name means the driver from the start or only by the instance of its last level,
// which a later name could have taken.
TEST(JsonNetlist, ConnectsANetBeforeTheAtomThatDrivesIt)
{
    TEST_NETLIST design;
    ASSERT_EQ(read_atoms(design, R"(
        {"name": "late", "type": "ff", "inputs": {"d": "q[1]"}, "outputs": {"q": "late"}},
        {"name": "early", "type": "ff", "inputs": {"d": "q[1]"}, "outputs": {"q": "early"}},
        {"name": "bus", "type": "pll", "outputs": {"clk": "q[0..1]"}})"),
              "");
    const CDB_ATOM_OTERM* driver = design.find("bus")->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 1);
    ASSERT_EQ(driver->get_number_of_fanout(), 2);
    EXPECT_EQ(driver->get_first_fanout()->get_my_node(), design.find("late"));
    EXPECT_EQ(driver->get_first_fanout()->get_next_fanout()->get_my_node(), design.find("early"));

    TEST_NETLIST loop;
    ASSERT_EQ(read_atoms(loop, R"(
        {"name": "u|before", "type": "lcell_comb", "inputs": {"dataa": "u|b", "datab": "u|b"},
         "outputs": {"combout": "u|before"}, "parameters": {"sum_lutmask": "0x8"}},
        {"name": "u|b", "type": "lcell_comb", "inputs": {"dataa": "u|:b", "datab": "u|b"},
         "outputs": {"combout": "u|b"}, "parameters": {"sum_lutmask": "0x8"}},
        {"name": "u|by_instance", "type": "ff", "inputs": {"d": "u|:b"}, "outputs": {"q": "u|by_instance"}},
        {"name": "u|after", "type": "ff", "inputs": {"d": "u|b"}, "outputs": {"q": "u|after"}},
        {"name": "u|last", "type": "ff", "inputs": {"d": "u|before"}, "outputs": {"q": "u|last"}})"),
              "");
    std::vector<std::string> fanouts;
    for (const CDB_ATOM_ITERM* input : loop.find("u|b")->get_output_term_by_type(DB_COMB_OUT)->fanouts())
        fanouts.push_back(input->get_my_node()->get_string_hpath() + "." + input->get_wysiwyg_port_name());
    EXPECT_THAT(fanouts, testing::ElementsAre("u|before.dataa", "u|before.datab", "u|b.dataa", "u|b.datab",
                                              "u|by_instance.d", "u|after.d"));
}

// Texts are compared a few bytes at a time, in words and halves that overlap: a text of any size up to several
// words equals its copy elsewhere and differs from one with any single byte changed, or with one byte more.
TEST(JsonNetlist, TextsAreEqualOnlyByteForByte)
{
    constexpr std::size_t k_longest = 40;
    const std::string text = "unit:u12|lut3456~abcdefghijklmnopqrstuvwxyz";
    for (std::size_t size = 0; size <= k_longest; ++size) {
        const std::string left = text.substr(0, size);
        const std::string right = left;
        EXPECT_TRUE(cdb_json_same_text(left, right)) << size;
        EXPECT_FALSE(cdb_json_same_text(left, text.substr(0, size + 1))) << size;
        for (std::size_t changed = 0; changed < size; ++changed) {
            std::string other = left;
            other[changed] ^= 1;
            EXPECT_FALSE(cdb_json_same_text(left, other)) << size << " " << changed;
        }
    }
}

TEST(MifFile, FaultsNameTheLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0: 1", "line 1: the depth and the width must come first"},
        {"depth 0", "line 1: the depth must be one positive number"},
        {"depth 2000000000\nwidth 2000000000", "line 2: a memory can have at most"},
        {"depth 2\nwidth 3\n\n1: 7 7", "line 4: address 2 is beyond the depth"},
        {"depth 2\nwidth 3\n0: 8", "line 3: 8 does not fit in 3 bits"},
        {"depth 2\nwidth 3\n0: G", "line 3: \"G\" is not a hexadecimal word"},
    };
    for (const auto& [text, fault] : cases) {
        std::string error;
        EXPECT_FALSE(CDB_MIF_FILE::parse(text, "a.mif", &error));
        EXPECT_THAT(error, testing::StartsWith(std::string("a.mif, ") + fault));
    }
}

TEST(MifFile, ReadsHexadecimalDigitsOfEitherCase)
{
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"0", 0}, {"9aF", 0x9AF}, {"Fa0", 0xFA0}, {"", std::nullopt}, {"1g", std::nullopt}, {"+1", std::nullopt},
    };
    for (const auto& [digits, value] : cases) {
        const std::optional<ZTL_BOOL_VECTOR> bits = cdb_parse_hexadecimal(digits);
        ASSERT_EQ(bits.has_value(), value.has_value()) << digits;
        if (bits) {
            EXPECT_EQ(bits->to_uint(), *value) << digits;
            EXPECT_EQ(bits->size(), 4 * std::string_view(digits).size()) << digits;
        }
    }
}

// Words of 7 bits cross the words in which the file keeps its bits, so a column's bits come from one or two of them.
TEST(MifFile, GivesColumnsOfAnyBitsAndAddresses)
{
    std::string text = "depth 40\nwidth 7\n0:";
    for (int word = 0; word < 40; ++word)
        text += fmt::format(" {:X}", word * 37 % 128);
    std::string error;
    const std::optional<CDB_MIF_FILE> file = CDB_MIF_FILE::parse(text, "a.mif", &error);
    ASSERT_TRUE(file) << error;

    struct SLICE {
        std::uint32_t first_address, depth, first_bit, width;
    };
    // The whole file, words that end beyond it, bits that end beyond it, and a slice that starts beyond it; columns
    // of whole words of the vector, of which the file fills one and a part.
    for (const SLICE& slice : {SLICE{0, 40, 0, 7}, SLICE{5, 33, 2, 3}, SLICE{30, 16, 6, 1}, SLICE{1, 3, 4, 6},
                               SLICE{40, 2, 0, 2}, SLICE{3, 64, 1, 6}, SLICE{8, 32, 0, 7}}) {
        const ZTL_BOOL_VECTOR columns =
            file->get_columns(slice.first_address, slice.depth, slice.first_bit, slice.width);
        ASSERT_EQ(columns.size(), slice.depth * slice.width);
        for (std::uint32_t bit = 0; bit < slice.width; ++bit)
            for (std::uint32_t word = 0; word < slice.depth; ++word)
                EXPECT_EQ(columns[bit * slice.depth + word],
                          file->get_bit(slice.first_address + word, slice.first_bit + bit))
                    << slice.first_address << " " << slice.first_bit << ": bit " << bit << " of word " << word;
    }
}

TEST(MifFile, GivesOneColumnOfARangeOfAddresses)
{
    const TEMP_FOLDER folder;
    write_text_file("data/a.mif", "depth 4\nwidth 2\n0: 2 1 2 3\n");
    ZTL_BOOL_VECTOR column;
    EXPECT_TRUE(cdb_set_ram_content(&column, "a.mif", "data", 1, 4, 1));
    EXPECT_EQ(column.to_string(), "0110");
    EXPECT_TRUE(cdb_set_ram_content(&column, "", "data", 0, 1, 0));
    EXPECT_FALSE(cdb_set_ram_content(&column, "b.mif", "data", 0, 1, 0));

    // A file of the same size and time of writing put in its place, as a second write within one tick of the file
    // system's clock leaves it, is read anew.
    const std::filesystem::file_time_type written = std::filesystem::last_write_time("data/a.mif");
    ASSERT_TRUE(fio_write_file("data/a.mif", "depth 4\nwidth 2\n0: 1 2 1 0\n"));
    std::filesystem::last_write_time("data/a.mif", written);
    EXPECT_TRUE(cdb_set_ram_content(&column, "a.mif", "data", 1, 4, 1));
    EXPECT_EQ(column.to_string(), "0001");
}
