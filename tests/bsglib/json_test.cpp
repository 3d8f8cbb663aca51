/*
 * Feeds JSON text to the netlist and compares what comes back as one-line dumps, so that member
 * order, defaults and number conversion all count. The parameterised cases run twice, through
 * load_json_obj with a parsed tree and through load_json_text with a stream, and expect one
 * outcome from both. A round trip reads into a fresh netlist and dumps it again. The remaining
 * cases cover loading into objects already in use, the order in which nodes and pins take effect,
 * and agreement between the text reader and the JSON library on good and malformed input.
 */
#include "bsglib/netlist_fixture.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <span>
#include <sstream>

using Json = NETLIST_FIXTURE;

// Each case reads the document as a tree and as a stream of text.
class JsonReading : public NETLIST_FIXTURE, public testing::WithParamInterface<bool> {
protected:
    void load(BSG_NETLIST& into, const std::string& text) const
    {
        // True selects the stream, in step with the "Text" suffix that the instantiation below
        // gives to the test name.
        if (GetParam()) {
            std::istringstream stream(text);
            into.load_json_text(stream);
        } else {
            into.load_json_obj(BSG_JSON::parse(text));
        }
    }

    std::string reloaded(const std::string& text) const;
};

INSTANTIATE_TEST_SUITE_P(TreeAndText, JsonReading, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Text" : "Tree"; });

namespace {

std::string dumped(const BSG_NETLIST& netlist)
{
    // The element starts as a string, so a dump that added to what it was given instead of
    // replacing it would not go unnoticed.
    BSG_JSON element = "stale";
    netlist.dump_json_obj(element);
    return element.dump();
}

// Parsing and dumping again removes the layout, so an expected document can be spread over several
// lines and still be compared as a string with the result of dumped().
std::string compact(const std::string& text)
{
    return BSG_JSON::parse(text).dump();
}

} // namespace

std::string JsonReading::reloaded(const std::string& text) const
{
    // A new netlist for each call keeps earlier loads out of the result. Errors from the load pass
    // through to the caller, which is what the rejection cases rely on.
    BSG_NETLIST netlist;
    load(netlist, text);
    return dumped(netlist);
}

TEST_P(JsonReading, WritesMembersInOrderAndReadsThemBack)
{
    // An empty netlist writes its default design name and leaves out the members for properties,
    // nodes and pins.
    EXPECT_EQ(dumped(netlist), R"({"m_design_name":"bsg_netlist"})");

    netlist.get_properties()->set_string("a", "text");
    netlist.get_properties()->set_int("k", 7);
    node("a", "BARE");
    BSG_NODE* b = node("b", "FULL");
    b->get_properties()->set_int("x", -1);
    b->add_param("q", "1");
    b->add_param("p", "2");
    // The second value for q replaces the first: the expected document has q once, with "3".
    b->add_param("q", "3");
    BSG_PORT* tied = port_on("n", "b", "d", 4);
    // The type is set after the net because connect_net turns VCC into SIGNAL. The reader faces
    // the same order: the port has both a net and "vcc" in the document, and "vcc" must survive
    // the reload.
    tied->set_connection_type(VCC);
    tied->get_properties()->set_string("s", "t");
    port("b", "c", NO_CONNECT, 0, OUTPUT);
    // The pin's second net is not part of the format, so the name "unwritten" appears nowhere in
    // the expected text.
    pin_on("n", "pad", INOUT, 1)->set_bidir_net("unwritten");

    const std::string expected = compact(R"({
        "m_properties": {"k": 7, "a": "text"},
        "m_design_name": "bsg_netlist",
        "m_nodes": [
            {"m_properties": {"x": -1}, "m_type": "FULL", "m_name": "b", "m_parameters": {"q": "3", "p": "2"},
             "m_ports": [
                {"m_direction": "input", "m_name": "d", "m_bus_index": 4, "m_net": "n", "m_properties": {"s": "t"},
                 "m_connection_type": "vcc"},
                {"m_direction": "output", "m_name": "c", "m_bus_index": 0, "m_connection_type": "no_connect"}]},
            {"m_type": "BARE", "m_name": "a"}],
        "m_pins": [{"m_direction": "inout", "m_name": "pad", "m_bus_index": 1, "m_net": "n"}]})");
    EXPECT_EQ(dumped(netlist), expected);
    // Reading the document and dumping it again must give the same text, which also shows that the
    // order of nodes, ports and parameters is not reversed by a load.
    EXPECT_EQ(reloaded(expected), expected);
}

// A member of the wrong kind is read as a default instead of being refused: a string becomes "", a
// number 0, and a list or map that has the wrong shape stays empty. The net is the special case:
// "m_net": 5 connects to a net with an empty name, while null or an absent member leaves the pin
// without a net. Even the bare 0 in the list of pins yields a pin with default values.
TEST_P(JsonReading, ToleratesAbsentMembersAndWrongKinds)
{
    // Fractions are cut towards zero and large values are clamped to the range of int: -3.7 gives
    // -3, 2.9 gives 2 and 1e12 gives 2147483647. The string "9" is not converted and gives 0. A
    // port with a net but no connection type comes out as "signal".
    EXPECT_EQ(reloaded(R"({
        "m_pins": [{"m_bus_index": -3.7, "m_net": 5}, {"m_bus_index": "9", "m_net": null}, 0],
        "m_design_name": 1, "unknown": true, "m_properties": {"half": 2.9, "huge": 1e12},
        "m_nodes": [{"m_name": "u", "m_type": [], "m_properties": 3, "m_parameters": ["x"], "m_ports": [{"m_net": "n"}]},
                    {"m_name": "t", "m_type": "T", "m_ports": {"not": "an array"}}]})"),
              compact(R"({
        "m_properties": {"half": 2, "huge": 2147483647}, "m_design_name": "",
        "m_nodes": [{"m_type": "", "m_name": "u", "m_ports": [
                        {"m_direction": "input", "m_name": "", "m_bus_index": 0, "m_net": "n", "m_connection_type": "signal"}]},
                    {"m_type": "T", "m_name": "t"}],
        "m_pins": [{"m_direction": "input", "m_name": "", "m_bus_index": -3, "m_net": ""},
                   {"m_direction": "input", "m_name": "", "m_bus_index": 0},
                   {"m_direction": "input", "m_name": "", "m_bus_index": 0}]})"));
}

TEST_P(JsonReading, RejectsMalformedDocuments)
{
    // Each pair holds a document and a part of the error it must cause. A null name counts as a
    // missing one, a node wrapped in a further array is not unwrapped, and "Input" fails because
    // direction strings are case-sensitive. Property values may be strings or numbers; the last
    // four cases go through the other kinds.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"m_nodes": [{"m_name": "u"}]})", R"(!(json_element["m_type"] == json::Null()))"},
        {R"({"m_nodes": [[{"m_type": "T", "m_name": "u"}]]})", R"(!(json_element["m_type"] == json::Null()))"},
        {R"({"m_nodes": [{"m_type": "T", "m_name": null}]})", R"(!(json_element["m_name"] == json::Null()))"},
        {R"({"m_nodes": [{"m_type": "T", "m_name": "u"}, {"m_type": "T", "m_name": "u"}]})", "\"u\" is already in use"},
        {R"({"m_nodes": [{"m_type": "T", "m_name": "u", "m_ports": [{"m_connection_type": 3}]}]})",
         "Unexpected connection type string"},
        {R"({"m_pins": [{"m_direction": "Input"}]})", "Unexpected direction string"},
        {R"({"m_properties": {"k": null}})", "Unexpected object - json::Null"},
        {R"({"m_properties": {"k": true}})", "Unexpected object - json::Boolean"},
        {R"({"m_properties": {"k": {}}})", "Unexpected object - json::Object"},
        {R"({"m_properties": {"k": []}})", "Unexpected object - json::Array"},
    };
    for (const auto& [document, error] : cases)
        EXPECT_BSG_ERROR(reloaded(document), error);
    // A parameter value that is not a string surfaces as the library's own type_error, not as a
    // BSG error, so a caller that wants to catch bad documents has to expect both.
    EXPECT_THROW(reloaded(R"({"m_nodes": [{"m_type": "T", "m_name": "u", "m_parameters": {"p": 1}}]})"),
                 BSG_JSON::type_error);
}

TEST_F(Json, LoadsIntoUsedObjectsOnlyWhereThatIsSafe)
{
    // The pin is on two nets, "old" and "n". Loading new pins must take it off both, which the
    // comparison of nets() below confirms: "old" is left empty and "n" holds just the new end
    // points.
    pin_on("old", "replaced", INOUT)->set_bidir_net("n");
    netlist.load_json_obj(BSG_JSON::parse(R"({"m_pins": [{"m_name": "p", "m_net": "n"}]})"));
    const BSG_JSON element =
        BSG_JSON::parse(R"({"m_type": "T", "m_name": "u", "m_ports": [{"m_name": "d", "m_net": "n"}]})");
    // A node can be loaded while its name is empty. The load then gives it the name from the
    // document, and the netlist must find the same object under "u".
    BSG_NODE* u = netlist.create_node("");
    u->load_json_obj(element);
    EXPECT_EQ(netlist.lookup_node("u"), u);
    EXPECT_EQ(nets(), "n(PIN:p[0] u:d[0]) old()");

    // The three refusals have different conditions: the node already has a name, the port already
    // has a net, and the netlist already has nodes.
    EXPECT_BSG_ERROR(u->load_json_obj(element), "m_name == \"\"");
    EXPECT_BSG_ERROR(u->lookup_port("d", 0)->load_json_obj(element), "get_net() == NULL");
    EXPECT_BSG_ERROR(netlist.load_json_obj(element), "m_str_node_map.size() == 0");
}

// The pins come after the nodes wherever the document has them, so that the Verilog is the same for either layout; a
// list of nodes that is not the document's own is only data.
TEST_F(Json, TextReadsNodesAsTheyComeAndPinsAfterThem)
{
    // Loads a text into a fresh netlist and returns its Verilog without the date line, so that two
    // documents can be compared by what they make the writer produce.
    const auto verilog_of = [](const std::string& text) {
        BSG_NETLIST read;
        std::istringstream stream(text);
        read.load_json_text(stream);
        std::ostringstream verilog;
        read.write_verilog(verilog);
        // The header carries the time of writing, which may tick over between two writes.
        static const std::regex date_line("// Date Created   = \"[^\"]*\"\n");
        return std::regex_replace(verilog.str(), date_line, "");
    };
    const std::string nodes = R"("m_design_name": "top", "m_nodes": [{"m_type": "T", "m_name": "u", "m_ports": [
        {"m_direction": "output", "m_name": "q", "m_net": "n"}]}])";
    const std::string pins = R"("m_pins": [{"m_direction": "output", "m_name": "p", "m_net": "n"}])";
    const std::string expected = verilog_of("{" + nodes + ", " + pins + "}");
    // Confirms that the pattern still matches the header. If it stopped matching, the comparisons
    // below would fail just when the clock ticks between two writes.
    ASSERT_EQ(expected.find("Date Created"), std::string::npos);
    EXPECT_EQ(verilog_of("{" + pins + ", " + nodes + "}"), expected);
    EXPECT_EQ(verilog_of(R"({"other": {"m_nodes": [1]}, )" + nodes + ", " + pins + "}"), expected);

    // The text breaks off inside the second node. The first one is created while reading is still
    // under way and stays after the exception: a failed load is not rolled back, and a netlist
    // left with nodes is one that load_json_obj refuses.
    std::istringstream broken(R"({"m_nodes": [{"m_type": "T", "m_name": "u"}, {"m_type": "T", "m_name": )");
    EXPECT_THROW(netlist.load_json_text(broken), BSG_JSON::parse_error);
    EXPECT_NE(netlist.lookup_node("u"), nullptr);
}

namespace {

// What the text reader makes of a document, next to what the tree of the JSON library's own parser gives.
std::pair<std::string, std::string> read_both_ways(const std::string& text)
{
    BSG_NETLIST from_text, from_tree;
    std::istringstream stream(text);
    from_text.load_json_text(stream);
    from_tree.load_json_obj(BSG_JSON::parse(text));
    // The text reader's result comes first, the tree's second; the caller unpacks them in this
    // order.
    return {dumped(from_text), dumped(from_tree)};
}

} // namespace

// The text reader is our own: it must read every value as the library's parser does, and refuse what it refuses.
TEST_F(Json, TextReaderReadsValuesAsTheLibraryDoes)
{
    const std::string nodes_of_every_kind = R"("m_nodes": [{"m_type": "T", "m_name": "u", "m_ports": [
        {"m_name": "d", "m_bus_index": -3, "m_net": "n"}, {"m_name": "d", "m_bus_index": 2.9e0, "m_net": "n"},
        {"m_name": "e", "m_bus_index": 99999999999}]}])";
    const std::string documents[] = {
        R"({"m_design_name": "a\"b\\c\/d\b\f\n\r\t e"})",
        R"({"m_design_name": "\u00e9\u20AC\uD83D\uDE00 é€😀"})",
        R"({"m_properties": {"i": -12, "u": 4294967296, "f": 2.5E+1, "g": -0.75, "z": -0, "e": 1e-400,
            "big": 18446744073709551616, "low": -9223372036854775809}})",
        "\xEF\xBB\xBF \t\r\n{ \"m_nodes\" : [ ] , \"m_design_name\" : \"x\" , \"m_design_name\" : \"y\" } \n",
        R"({"other": [true, false, null, {"a": [[], {}]}, "s"], "m_design_name": "z", )" + nodes_of_every_kind + "}",
        // A node's repeated members, the last of which holds, and members that it does not read, whatever they hold.
        R"({"m_nodes": [{"m_type": "T", "m_name": "u", "x": {"m_ports": [1], "m_name": "no"}, "m_ports": [{"m_name": "a"}],
            "m_parameters": {"p": "1", "q": "2", "p": "3"}, "m_properties": {"k": 1},
            "m_properties": {"j": "s", "i": 2, "j": 4}, "m_ports": [7, [{"m_name": "b"}], {"m_name": "c", "m_net": "n",
            "m_properties": {"k": "v"}, "m_net": "m", "y": [{"m_net": "z"}]}], "m_name": "v"},
            {"m_type": "T", "m_name": "w", "m_type": "U", "m_parameters": [{"p": "1"}]}]})",
        // Strings and numbers that lie across the blocks in which the text is read.
        "{\"m_design_name\": \"" + std::string(70'000, 'a') + "\\u00e9é" + std::string(70'000, 'b') + "\"}",
        "{\"other\": [" + std::string(200'000, ' ') + "12345678901234, -1.5e3], \"m_design_name\": \"w\"}",
    };
    // The plain bytes of a string are passed over a word at a time: every length of run before an escape, a byte of
    // several and the closing quote.
    std::string runs, keys;
    // Lengths 0 to 33 meet every remainder of an eight-byte word several times, and the varying
    // lengths before them shift where each run begins.
    for (int length = 0; length <= 33; ++length) {
        runs += std::string(length, 'x') + "\\n" + std::string(length, 'y') + "é";
        // The extra 'k' keeps the first key from being empty, and the differing lengths keep the
        // keys distinct, so that none of the 34 properties overwrites another.
        keys += fmt::format("{}\"{}\": {}", length == 0 ? "" : ", ", std::string(length + 1, 'k'), length);
    }
    const std::string in_words[] = {R"({"m_design_name": ")" + runs + "\"}", R"({"m_properties": {)" + keys + "}}"};
    // The spans let two arrays of different length share one loop.
    for (const std::span<const std::string> list :
         {std::span<const std::string>(documents), std::span<const std::string>(in_words)}) {
        for (const std::string& document : list) {
            // This compares the two readers with each other, not with fixed values, so a mistake
            // common to both would pass here. Fixed values for conversions are in
            // ToleratesAbsentMembersAndWrongKinds.
            const auto [text, tree] = read_both_ways(document);
            // Some documents are over 100,000 characters long, so a failure prints just the first
            // 80.
            EXPECT_EQ(text, tree) << document.substr(0, 80);
        }
    }

    // After faulty structure, literals and numbers come a byte order mark cut short, bad escapes
    // and lone surrogates. The raw byte cases are invalid UTF-8: C0 80 is an overlong form, ED A0
    // 80 encodes a surrogate, F4 90 80 80 lies beyond U+10FFFF and E2 82 lacks its third byte. The
    // last two strings put the bad byte after 11 and 17 plain ones, where a scan by words could
    // pass over it.
    const char* malformed[] = {
        "",
        "{",
        R"({"a" 1})",
        R"({"a": 1,})",
        R"({"a": 1 "b": 2})",
        "[1 2]",
        "[1,]",
        "tru",
        "nul",
        "01",
        "1.",
        "-",
        "1e",
        "-a",
        "{1: 2}",
        "{} x",
        "\xEF\xBB{}",
        R"("\x")",
        R"("\u12G4")",
        R"("\uD800")",
        R"("\uD800\u0041")",
        R"("\uDC00")",
        "\"a\nb\"",
        "\"\xC0\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xE2\x82\"",
        "\"abc",
        "\"abcdefghijk\x01lmnopqrstu\"",
        "\"abcdefghijklmnopq\xC3\"",
    };
    for (const char* document : malformed) {
        // The library has to refuse the document too; otherwise the entry would not belong in this
        // list.
        EXPECT_THROW(BSG_JSON::parse(document), BSG_JSON::parse_error) << document;
        std::istringstream stream(document);
        BSG_NETLIST read;
        EXPECT_THROW(read.load_json_text(stream), BSG_JSON::parse_error) << document;
    }
    // The text is well-formed, but 1e999 does not fit a double, so the error is out_of_range and
    // not parse_error.
    std::istringstream overflow(R"({"m_properties": {"k": 1e999}})");
    EXPECT_THROW(netlist.load_json_text(overflow), BSG_JSON::out_of_range);
}
