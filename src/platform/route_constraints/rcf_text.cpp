// The .rcf file: a set of constraints as text that a person can read and write.
//
//   rcf 1
//   place "cnt[0]" 1234
//   net "cnt[0]|q" hard
//     0 route ROW_WIRE X3 Y4 I7 @5678 | ROW_WIRE X3 Y4 I8
//     1 dest "cnt[1]" DATAA 0
//     2 branch 0
//     3 route BLOCK_INPUT_LINE X5..X6 Y4 I*
//     4 dest "cnt[2]" DATAB
//   end
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <fmt/format.h>
#include <zlib.h>

#include <deque>
#include <map>

namespace {

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
using SIGNAL = RCF_INTERFACE_SIGNAL_CONSTRAINT;

constexpr int k_format_version = 1;
// Cut off when an element type is written and given to id_from_name when one is read, so the file
// says ROW_WIRE for DEV_ELEMENT_ROW_WIRE.
constexpr std::string_view k_element_prefix = "DEV_ELEMENT_";
constexpr std::string_view k_branch_from_source = "source";
constexpr std::string_view k_all_destinations = "*";

// The words after a step that set its flags.
constexpr std::array<std::pair<std::string_view, STEP::BOOL_DATA>, 3> k_step_flags = {{
    {"hard", STEP::IS_HARD},
    {"demoted", STEP::IS_DEMOTED},
    {"wildcard", STEP::IS_WILDCARD},
}};

// The letters of a choice's coordinates.
constexpr std::array<std::pair<char, int>, 4> k_coordinates = {{
    {'X', CHOICE::X},
    {'Y', CHOICE::Y},
    {'S', CHOICE::SUB_LOCATION},
    {'I', CHOICE::INDEX},
}};

// ---- Writing

std::string quote_name(std::string_view text)
{
    std::string result = "\"";
    for (const char c : text) {
        // These two characters have a meaning inside a quoted name for LINE_SPLITTER::split, so
        // a"b is written as "a\"b" and reads back unchanged.
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + '"';
}

using TEXT_OUT = fmt::memory_buffer;

void put(TEXT_OUT& out, std::string_view text)
{
    out.append(text.data(), text.data() + text.size());
}

// Writes the element type, then the coordinates in the order of k_coordinates. A choice with X
// from 5 to 6, Y 4 and any index ends in " X5..6 Y4 I*"; read_coordinate takes the upper end with
// or without its letter.
void write_choice(TEXT_OUT& out, const CHOICE& choice)
{
    const char* element = id_name(choice.get_element_type());
    put(out, element ? std::string_view(element).substr(k_element_prefix.size())
                     : std::string_view(id_text(choice.get_element_type())));
    for (const auto& [letter, value] : k_coordinates) {
        const int low = choice.get_value(value);
        // Adding CHOICE::X2 turns a value of the first corner into its match in the second, which
        // holds only while the enum lists both corners in the same order.
        const int high = choice.get_value(value + CHOICE::X2);
        // An open sub-location can be left out because read_choices starts each choice from ANY
        // and so arrives at the same value.
        if (low == CHOICE::ANY && value == CHOICE::SUB_LOCATION)
            continue;
        if (low == CHOICE::ANY)
            fmt::format_to(std::back_inserter(out), " {}*", letter);
        else if (high == low || high == CHOICE::ANY)
            fmt::format_to(std::back_inserter(out), " {}{}", letter, low);
        else
            fmt::format_to(std::back_inserter(out), " {}{}..{}", letter, low, high);
    }
    if (choice.get_resource_id() != DEV_ILLEGAL_GLOBAL_ID)
        fmt::format_to(std::back_inserter(out), " @{}", choice.get_resource_id());
}

// Writes number, kind, operands and flags in the order that read_step relies on; the flags must
// come last because read_flags strips them off the end. The special kinds are tested first, so a
// list of choices is written only for a step that is neither branch nor destination.
void write_step(TEXT_OUT& out, const STEP& step)
{
    fmt::format_to(std::back_inserter(out), "  {} ", step.get_id());
    if (step.get_bool_data(STEP::IS_BRANCH)) {
        const int from = step.get_int_data(STEP::SOURCE_STEP_ID);
        put(out, from < 0 ? fmt::format("branch {}", k_branch_from_source) : fmt::format("branch {}", from));
    } else if (step.get_bool_data(STEP::ALL_DESTINATIONS)) {
        put(out, fmt::format("dest {}", k_all_destinations));
    } else if (step.is_destination()) {
        // A destination that gets here must hold a choice. The one that read_destination makes for
        // "dest *" holds none and has been dealt with by the test before.
        const CHOICE& destination = *step.get_first_choice();
        put(out, "dest " + quote_name(destination.get_dest_instance_name()) + ' ' +
                     std::string(destination.get_dest_port_name()));
        // A negative index means that no bit was given; read_destination stores -1 when the number
        // is absent.
        if (destination.get_dest_port_index() >= 0)
            fmt::format_to(std::back_inserter(out), " {}", destination.get_dest_port_index());
    } else {
        put(out, "route");
        const char* separator = " ";
        for (const CHOICE& choice : step.choices()) {
            put(out, separator);
            write_choice(out, choice);
            separator = " | ";
        }
    }
    for (const auto& [word, flag] : k_step_flags)
        if (step.get_bool_data(flag))
            fmt::format_to(std::back_inserter(out), " {}", word);
    put(out, "\n");
}

// ---- Reading

using TOKENS = std::span<const std::string_view>;

// Splits a line into words, quoted names and "|"; a "#" outside quotes starts a comment. A name keeps its opening
// quote, which tells it from a word. The words are views of the text itself, but for names with escapes in them.
class LINE_SPLITTER {
public:
    // Empty, with `error` set, for a faulty line. The words last until the next line is split.
    TOKENS split(std::string_view line, std::string& error);

private:
    std::vector<std::string_view> m_tokens;
    // A deque leaves its strings in place when it grows at the end. In a vector, a second escaped
    // name could move the first one and leave its token dangling.
    std::deque<std::string> m_unescaped;
};

// A blank line or a mere comment also gives an empty span, but leaves `error` alone, so the caller
// has to look at `error` to tell it from a faulty line.
TOKENS LINE_SPLITTER::split(std::string_view line, std::string& error)
{
    m_tokens.clear();
    m_unescaped.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
        } else if (c == '#') {
            break;
        } else if (c == '|') {
            m_tokens.push_back(line.substr(at++, 1));
        } else if (c == '"') {
            // A name without a backslash becomes a view with no copy. The view stops before the
            // closing quote, as the opening one is enough to mark a name.
            const std::size_t end = line.find_first_of("\"\\", at + 1);
            if (end != std::string_view::npos && line[end] == '"') {
                m_tokens.push_back(line.substr(at, end - at));
                at = end + 1;
                continue;
            }
            // The search met a backslash or the end of the line, so the name is built as a copy.
            // It starts with a quote to keep the mark that is_name looks for.
            std::string& name = m_unescaped.emplace_back("\"");
            for (++at; at < line.size() && line[at] != '"'; ++at) {
                // The character after a backslash is taken as it is, so \" does not end the name.
                // A backslash at the very end of the line is kept, and the missing quote is then
                // reported.
                if (line[at] == '\\' && at + 1 < line.size())
                    ++at;
                name += line[at];
            }
            if (at >= line.size()) {
                error = "a name lacks its closing quote";
                return {};
            }
            m_tokens.push_back(name);
            ++at;
        } else {
            // A word also ends at a bar, a quote or a "#", so X3|ROW_WIRE gives three tokens. If
            // none of these follows, find_first_of answers npos and min makes that the end of the
            // line.
            const std::size_t end = std::min(line.find_first_of(" \t\r#|\"", at), line.size());
            m_tokens.push_back(line.substr(at, end - at));
            at = end;
        }
    }
    return m_tokens;
}

bool is_name(std::string_view token)
{
    return !token.empty() && token.front() == '"';
}

std::string name_of(std::string_view token)
{
    return std::string(token.substr(1));
}

// One coordinate, such as "X3", "X3..X5", "X3..5" or "I*", into the two corners; false when it is none.
bool read_coordinate(std::string_view token, CHOICE& choice)
{
    for (const auto& [letter, value] : k_coordinates) {
        if (token.empty() || std::toupper(static_cast<unsigned char>(token.front())) != letter)
            continue;
        const std::string_view text = token.substr(1);
        if (text == "*") {
            choice.set_value(value, CHOICE::ANY);
            choice.set_value(value + CHOICE::X2, CHOICE::ANY);
            return true;
        }
        // Without ".." both ends are parsed from the same text, so X3 gives 3 to 3. X3..X5 leaves
        // "3" and "X5", and the second letter is removed before parsing.
        const std::size_t range = text.find("..");
        std::string_view high_text = range == std::string_view::npos ? text : text.substr(range + 2);
        if (!high_text.empty() && std::toupper(static_cast<unsigned char>(high_text.front())) == letter)
            high_text.remove_prefix(1);
        const std::optional<int> low = gen_parse_int(text.substr(0, range));
        const std::optional<int> high = gen_parse_int(high_text);
        // The corners are stored in 16 bits, so a number above 32767 is refused before the casts
        // could change it. Negative numbers and backward ranges such as X5..3 are refused too.
        if (!low || !high || *low < 0 || *high < *low || *high > std::numeric_limits<std::int16_t>::max())
            return false;
        choice.set_value(value, static_cast<std::int16_t>(*low));
        choice.set_value(value + CHOICE::X2, static_cast<std::int16_t>(*high));
        return true;
    }
    return false;
}

// Turns the text into nets and placements line by line and stops at the first fault, which error()
// then describes with file and line. Whether m_net is set decides what a line may be: steps and
// "end" need an open net, "net" needs none open. The lists are complete only if read returned
// true. An object serves for one text, since read resets neither the line count nor the lists.
class TEXT_READER {
public:
    TEXT_READER(std::string_view file_name, bool read_placement, bool keep_resource_ids)
        : m_file_name(file_name), m_read_placement(read_placement), m_keep_resource_ids(keep_resource_ids)
    {}

    bool read(std::string_view text);
    std::vector<SIGNAL>& signals() { return m_signals; }
    std::vector<RCF_PLACEMENT_RECORD>& placements() { return m_placements; }
    const std::string& error() const { return m_error; }

private:
    bool read_line(TOKENS tokens);
    bool read_net(TOKENS tokens);
    bool read_step(TOKENS tokens);
    bool read_choices(TOKENS tokens, std::size_t first, STEP& step);
    bool read_destination(TOKENS tokens, STEP& step);
    bool read_branch(TOKENS tokens, STEP& step);
    bool read_flags(TOKENS& tokens, STEP& step);
    std::optional<DEV_ELEMENT_ENUM> element_of(std::string_view word);
    bool end_net();
    bool fail(std::string reason)
    {
        m_error = fmt::format("{}:{}: {}", m_file_name, m_line, reason);
        return false;
    }

    std::string m_file_name;
    bool m_read_placement;
    bool m_keep_resource_ids;
    int m_line = 0;
    std::vector<SIGNAL> m_signals;
    std::vector<RCF_PLACEMENT_RECORD> m_placements;
    // The open net, or null between nets. It points into m_signals, whose growth could move the
    // net; the pointer stays good because read_net adds a net only when none is open.
    SIGNAL* m_net = nullptr;
    bool m_net_is_hard = false;
    std::string m_error;
    LINE_SPLITTER m_splitter;
    std::map<std::string, std::optional<DEV_ELEMENT_ENUM>, std::less<>> m_elements; // by the words that name them
};

bool TEXT_READER::read(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        ++m_line;
        std::string error;
        // The tokens are views that the next split invalidates, so names that outlive the line are
        // copied out with name_of.
        const TOKENS tokens = m_splitter.split(text.substr(at, end - at), error);
        at = end + 1;
        if (!error.empty())
            return fail(error);
        if (!tokens.empty() && !read_line(tokens))
            return false;
    }
    if (m_net)
        return fail(fmt::format("net \"{}\" has no \"end\"", m_net->get_name()));
    return true;
}

bool TEXT_READER::read_line(TOKENS tokens)
{
    // The caller skips lines without tokens, so front() exists. A first word that is no keyword
    // goes to read_step, since a step may begin with its number.
    const std::string_view keyword = tokens.front();
    if (keyword == "rcf") {
        if (tokens.size() != 2 || gen_parse_int(tokens[1]) != k_format_version)
            return fail(fmt::format("the file is not of version {}", k_format_version));
        return true;
    }
    if (keyword == "place") {
        // A wrong count of words is treated as a missing id, so one test covers both. A malformed
        // placement is an error even when placements are not kept.
        const std::optional<int> gid = tokens.size() == 3 ? gen_parse_int(tokens[2]) : std::nullopt;
        if (!gid || !is_name(tokens[1]) || *gid < 0)
            return fail("a placement is written place \"name\" id");
        if (m_read_placement)
            m_placements.push_back({static_cast<DEV_GLOBAL_ID>(*gid), name_of(tokens[1])});
        return true;
    }
    if (keyword == "net")
        return read_net(tokens);
    if (keyword == "end")
        return tokens.size() == 1 ? end_net() : fail("\"end\" takes nothing after it");
    return read_step(tokens);
}

bool TEXT_READER::read_net(TOKENS tokens)
{
    if (m_net)
        return fail(fmt::format("net \"{}\" has no \"end\"", m_net->get_name()));
    // The order of the tests matters: the size comes before tokens[1], and is_name before name_of,
    // which drops the first character without looking at it.
    if (tokens.size() < 2 || !is_name(tokens[1]) || name_of(tokens[1]).empty())
        return fail("a net is written net \"name\"");
    m_net_is_hard = tokens.size() == 3 && tokens[2] == "hard";
    if (tokens.size() > 2 && !m_net_is_hard)
        return fail(fmt::format("a net takes only \"hard\" after its name, not \"{}\"", tokens[2]));
    m_net = &m_signals.emplace_back(name_of(tokens[1]));
    m_net->set_line(m_line);
    m_net->set_file_name(m_file_name);
    return true;
}

bool TEXT_READER::end_net()
{
    if (!m_net)
        return fail("\"end\" without a net");
    if (m_net->get_destination_step_ids().empty())
        return fail(fmt::format("net \"{}\" has no destination", m_net->get_name()));
    m_net = nullptr;
    return true;
}

// Builds the step on its own and appends it last. Until then back() is the previous step, and the
// new id equals the number of steps already in the net.
bool TEXT_READER::read_step(TOKENS tokens)
{
    if (!m_net)
        return fail(fmt::format("\"{}\" is no keyword outside a net", tokens.front()));
    const int id = static_cast<int>(m_net->steps().size());
    // The number may be left out, but if given it must be the step's position: the third step
    // starts with 2 or directly with its kind.
    if (const std::optional<int> given = gen_parse_int(tokens.front())) {
        if (*given != id)
            return fail(fmt::format("step {} is numbered {}", id, *given));
        tokens = tokens.subspan(1);
    }
    if (tokens.empty())
        return fail("a step needs \"route\", \"dest\" or \"branch\"");
    STEP step(id, {});
    step.set_line(m_line);
    // Set before the line's own flags are read; those can add "hard" to a step but cannot take
    // away what the net gave it.
    step.set_bool_data(STEP::IS_HARD, m_net_is_hard);
    // This has to come before the choice of kind: it cuts the flags off `tokens`, and the methods
    // below count the words that remain.
    if (!read_flags(tokens, step))
        return false;
    const std::string_view keyword = tokens.front();
    const bool read = keyword == "route"  ? read_choices(tokens, 1, step)
                      : keyword == "dest" ? read_destination(tokens, step)
                      : keyword == "branch"
                          ? read_branch(tokens, step)
                          : fail(fmt::format("\"{}\" is neither \"route\", \"dest\" nor \"branch\"", keyword));
    if (!read)
        return false;
    // A destination ends its path, so the next step must be a branch that says where the route
    // goes on from. The test of id keeps back() away from an empty list.
    if (id > 0 && !step.get_bool_data(STEP::IS_BRANCH) && m_net->steps().back().is_destination())
        return fail("a step cannot follow a destination; a branch must come first");
    m_net->steps().push_back(std::move(step));
    return true;
}

// Strips flags from the end and narrows the caller's span. "route ROW_WIRE X3 Y4 hard demoted"
// loses "demoted", then "hard", and the loop stops at Y4. One token is always left, so the caller
// can still read the kind.
bool TEXT_READER::read_flags(TOKENS& tokens, STEP& step)
{
    while (tokens.size() > 1) {
        const auto flag =
            std::ranges::find(k_step_flags, tokens.back(), &std::pair<std::string_view, STEP::BOOL_DATA>::first);
        if (flag == k_step_flags.end())
            break;
        step.set_bool_data(flag->second, true);
        tokens = tokens.first(tokens.size() - 1);
    }
    if (step.get_bool_data(STEP::IS_WILDCARD) && tokens.front() != "dest")
        return fail("only a destination can be a wildcard");
    return true;
}

bool TEXT_READER::read_choices(TOKENS tokens, std::size_t first, STEP& step)
{
    std::size_t at = first;
    while (true) {
        // This also catches a bar with nothing after it, as `at` then stands past the last token.
        if (at >= tokens.size() || is_name(tokens[at]))
            return fail("a route names an element type and its coordinates");
        const std::optional<DEV_ELEMENT_ENUM> element = element_of(tokens[at]);
        if (!element || *element == DEV_ELEMENT_INVALID)
            return fail(fmt::format("\"{}\" is no type of element", tokens[at]));
        // A coordinate that the text does not mention stays ANY, and is_valid decides after the
        // loop whether the choice may be left like that.
        CHOICE choice = CHOICE::element(*element, CHOICE::ANY, CHOICE::ANY, CHOICE::ANY, CHOICE::ANY);
        for (++at; at < tokens.size() && tokens[at] != "|"; ++at) {
            if (tokens[at].starts_with('@')) {
                const std::optional<int> gid = gen_parse_int(tokens[at].substr(1));
                if (!gid || *gid < 0)
                    return fail(fmt::format("\"{}\" is no resource id", tokens[at]));
                // The id is checked in either case but stored only on request; otherwise the
                // choice rests on its type and coordinates.
                if (m_keep_resource_ids)
                    choice.set_resource_id(static_cast<DEV_GLOBAL_ID>(*gid));
            } else if (!read_coordinate(tokens[at], choice)) {
                return fail(fmt::format("\"{}\" is no coordinate", tokens[at]));
            }
        }
        if (!choice.is_valid())
            return fail(fmt::format("a {} needs its X and Y", tokens[first]));
        step.choices().push_back(choice);
        if (at >= tokens.size())
            return true;
        ++at; // past "|"
    }
}

// Looks up each spelling once and remembers failures as well. The map compares with std::less<>,
// so finding a known word needs no temporary string.
std::optional<DEV_ELEMENT_ENUM> TEXT_READER::element_of(std::string_view word)
{
    if (const auto known = m_elements.find(word); known != m_elements.end())
        return known->second;
    return m_elements.emplace(word, id_from_name<DEV_ELEMENT_ENUM>(word, k_element_prefix)).first->second;
}

// "dest *" sets a flag and adds no choice; a named destination adds one choice with its name, port
// and bit.
bool TEXT_READER::read_destination(TOKENS tokens, STEP& step)
{
    step.set_bool_data(STEP::IS_DESTINATION, true);
    if (tokens.size() == 2 && tokens[1] == k_all_destinations) {
        step.set_bool_data(STEP::ALL_DESTINATIONS, true);
        return true;
    }
    // A missing bit becomes -1, while one that is no number stays empty and is refused: DATAA
    // gives -1, DATAA 0 gives 0, and DATAA x fails.
    const std::optional<int> index = tokens.size() == 4 ? gen_parse_int(tokens[3]) : std::optional<int>(-1);
    if (tokens.size() < 3 || tokens.size() > 4 || !is_name(tokens[1]) || is_name(tokens[2]) || !index || *index < -1)
        return fail("a destination is written dest \"name\" port [bit], or dest *");
    step.choices().push_back(CHOICE::destination(name_of(tokens[1]), std::string(tokens[2]), *index));
    return true;
}

bool TEXT_READER::read_branch(TOKENS tokens, STEP& step)
{
    // The source is held as -1, which write_step turns back into the word. A wrong count of words
    // gives no value and fails in the next test.
    const std::optional<int> from = tokens.size() != 2                  ? std::nullopt
                                    : tokens[1] == k_branch_from_source ? -1
                                                                        : gen_parse_int(tokens[1]);
    // The step's id is the number of steps already read, so this test also keeps the index into
    // steps() in range. Step 2 can branch from 0 or 1, but not from itself.
    if (!from || *from < -1 || *from >= step.get_id())
        return fail(fmt::format("a branch starts at \"{}\" or at an earlier step", k_branch_from_source));
    if (*from >= 0 && m_net->steps()[*from].is_destination())
        return fail(fmt::format("a branch cannot start at destination {}", *from));
    step.set_bool_data(STEP::IS_BRANCH, true);
    step.set_int_data(STEP::SOURCE_STEP_ID, *from);
    // The mark on the starting step has no word in the file; it is restored here from the branch
    // that refers to it.
    if (*from >= 0)
        m_net->steps()[*from].set_bool_data(STEP::IS_BRANCH_POINT, true);
    return true;
}

// ---- Compression

constexpr int k_gzip_window_bits = 15 + 16;
// The two bytes that open a gzip stream. Text from to_text begins with "rcf", so it cannot be
// taken for one.
constexpr std::array<unsigned char, 2> k_gzip_magic = {0x1f, 0x8b};

bool is_compressed(std::string_view bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == k_gzip_magic[0] &&
           static_cast<unsigned char>(bytes[1]) == k_gzip_magic[1];
}

// Runs the input through zlib in gzip format, collecting output in pieces of up to 65536 bytes.
// Only a stream that reached its end counts as success, so a truncated or corrupt file gives
// nullopt instead of part of the text.
std::optional<std::string> run_zlib(std::string_view input, bool compress)
{
    z_stream stream{};
    const int started =
        compress ? deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, k_gzip_window_bits, 8, Z_DEFAULT_STRATEGY)
                 : inflateInit2(&stream, k_gzip_window_bits);
    if (started != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    std::string output;
    std::array<char, 1 << 16> buffer;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        // All input is present from the start, so each deflate call asks to finish; it answers
        // Z_OK while output is still waiting for room.
        status = compress ? deflate(&stream, Z_FINISH) : inflate(&stream, Z_NO_FLUSH);
        output.append(buffer.data(), buffer.size() - stream.avail_out);
        // Inflating without input and without progress means that the stream was cut short.
        // Leaving here keeps Z_BUF_ERROR as the status and so fails; the next test would reset it
        // and the loop would never end.
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && !compress)
            break;
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    // Done before the status is judged, so that zlib's memory is released after a failure too.
    compress ? deflateEnd(&stream) : inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return output;
}

} // namespace

// Placements come from the netlist if one is given, otherwise from the wrapper's own records;
// entries without a legal location are left out. A null filter keeps every net.
std::string RCF_INTERFACE_WRAPPER::to_text(bool with_placement, RCF_FILTER* filter,
                                           const CDB_ATOM_NETLIST* netlist) const
{
    TEXT_OUT out;
    put(out, fmt::format("rcf {}\n", k_format_version));
    if (with_placement && netlist) {
        for (const CDB_ATOM_NODE* atom : netlist->nodes())
            if (atom->get_location_index() != DEV_ILLEGAL_GLOBAL_ID)
                put(out,
                    fmt::format("place {} {}\n", quote_name(atom->get_string_hpath()), atom->get_location_index()));
    } else if (with_placement) {
        for (const RCF_PLACEMENT_RECORD& record : get_placement_records())
            if (record.gid != DEV_ILLEGAL_GLOBAL_ID)
                put(out, fmt::format("place {} {}\n", quote_name(record.instance_name), record.gid));
    }
    RCF_FILTER_NAME name;
    for (const auto& signal : m_signals) {
        name.hand(signal->get_name());
        if (filter && (!filter->keep_net(name) || !filter->accept_src(name)))
            continue;
        // The line carries no "hard" even if the net was read with it; write_step repeats the flag
        // on each step that has it, which reads back the same.
        put(out, "net " + quote_name(signal->get_name()) + '\n');
        for (const STEP& step : signal->steps())
            write_step(out, step);
        put(out, "end\n");
    }
    return fmt::to_string(out);
}

// The text is compressed in memory before the file is touched, so a failure there leaves what is
// at `path` unchanged.
bool RCF_INTERFACE_WRAPPER::write_text(const std::string& path, bool with_placement, RCF_FILTER* filter,
                                       const CDB_ATOM_NETLIST* netlist, bool compress) const
{
    std::string text = to_text(with_placement, filter, netlist);
    if (compress) {
        std::optional<std::string> compressed = run_zlib(text, true);
        if (!compressed)
            return fail(fmt::format("{}: the routing constraints could not be compressed", path));
        text = std::move(*compressed);
    }
    std::string error;
    return fio_write_file(path, text, &error) || fail(error);
}

bool RCF_INTERFACE_WRAPPER::load_text(const std::string& path, bool read_placement, bool keep_resource_ids)
{
    std::string error;
    std::optional<std::string> bytes = fio_read_file(path, &error);
    if (!bytes)
        return fail(error);
    // The content decides, not the file's name, so plain and compressed files load from any path.
    if (is_compressed(*bytes)) {
        bytes = run_zlib(*bytes, false);
        if (!bytes)
            return fail(fmt::format("{}: the file is damaged", path));
    }
    return read_text(*bytes, path, read_placement, keep_resource_ids);
}

bool RCF_INTERFACE_WRAPPER::read_text(std::string_view text, const std::string& file_name, bool read_placement,
                                      bool keep_resource_ids)
{
    TEXT_READER reader(file_name, read_placement, keep_resource_ids);
    if (!reader.read(text))
        return fail(reader.error());

    // Nets and placements are gathered and checked in a separate wrapper. The swaps come after the
    // last check, so a failed read leaves this object's own constraints in place.
    RCF_INTERFACE_WRAPPER read;
    read.m_file_name = file_name;
    for (SIGNAL& signal : reader.signals()) {
        // Each net may appear once. The test comes before the move, after which the signal's name
        // could no longer be relied on.
        if (const SIGNAL* known = read.get_signal_constraint(signal.get_name()))
            return fail(fmt::format("{}net \"{}\" is constrained already, on line {}", signal.locate(signal.get_line()),
                                    signal.get_name(), known->get_line()));
        read.add_signal_constraint(std::move(signal));
    }
    for (RCF_PLACEMENT_RECORD& record : reader.placements())
        read.add_placement_record(std::move(record));
    // Without a current device there is nothing to resolve against, and the read goes on without
    // this step.
    if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device())
        if (!read.resolve_resources(*device->get_die_info()))
            return fail(read.get_error());
    if (!read.check_single_use())
        return fail(read.get_error());

    // The indexes hold views of the nets, which stay where they are.
    std::swap(m_signals, read.m_signals);
    // The index and the flag that says it is made must travel with the nets, or they would
    // describe the other wrapper's list.
    std::swap(m_signal_by_name, read.m_signal_by_name);
    std::swap(m_is_signal_index_made, read.m_is_signal_index_made);
    forget_read_placements();
    std::swap(m_placements, read.m_placements);
    std::swap(m_placement_by_name, read.m_placement_by_name);
    m_file_name = file_name;
    m_read_source.reset();
    return true;
}
