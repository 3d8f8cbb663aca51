/*
 * Turns the collected parts of a module and its instances into Verilog text. The order of the
 * caller's calls makes the layout: stream_heading, stream_wire for each wire, stream_assigns, the
 * instances, and stream_closing last. Module ports and assignments wait in the object until they
 * are streamed, while a wire goes straight through. A heading or an instance is first built in a
 * memory buffer, so the stream gets it in one write.
 */
#include "comp/bsg/bsg_verilog.h"

#include "platform/base/internal_error.h"

#include <fmt/format.h>

#include <ostream>

namespace {

constexpr std::string_view k_module_indent = "";
constexpr std::string_view k_instance_indent = "  ";

// Trailing white space goes first, so a final line break does not add an empty comment line. With
// a two-blank indent, "a\nb\n" gives "  //a\n  //b\n".
std::string format_comment(std::string_view text, std::string_view indent)
{
    const std::string line_start = std::string(indent) + "//";
    std::string comment = line_start;
    // For empty or blank text find_last_not_of answers npos, and npos + 1 wraps to 0, so what
    // remains is a bare "//" line.
    for (const char c : text.substr(0, text.find_last_not_of(" \t\n\v\f\r") + 1)) {
        comment += c;
        if (c == '\n')
            comment += line_start;
    }
    return comment + '\n';
}

using TEXT = fmt::memory_buffer;

void append(TEXT& text, std::string_view piece)
{
    text.append(piece.data(), piece.data() + piece.size());
}

// Highest bit first; a single bit stands alone, and an open one is nothing.
void append_connection(TEXT& text, const std::vector<std::string>& bits)
{
    // The doubled braces are literal ones: the bits {"a", "b"}, lowest first, come out as "{b , a
    // }".
    if (bits.size() > 1) {
        fmt::format_to(std::back_inserter(text), "{{{} }}", fmt::join(bits.rbegin(), bits.rend(), " , "));
    } else if (!bits.empty() && !bits.front().empty()) {
        append(text, bits.front());
        text.push_back(' ');
    }
}

// The parenthesised list that ends a module's or an instance's heading, one port on each line.
template <class PORT, class APPEND_PORT>
void append_port_list(TEXT& text, const std::vector<PORT>& ports, APPEND_PORT append_port)
{
    // The exchange hands out the plain line break once, for the first port, and the comma form
    // from then on, so no comma trails the list.
    std::string_view separator = "\n    ";
    text.push_back('(');
    for (const PORT& port : ports) {
        append(text, std::exchange(separator, ",\n    "));
        append_port(port);
    }
    append(text, ports.empty() ? ");\n" : "\n  );\n");
}

void write(std::ostream& out, const TEXT& text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The lines of a section, and an empty line after the last.
void stream_section(std::ostream& out, std::string_view lines)
{
    if (!lines.empty())
        out << lines << '\n';
}

} // namespace

void BSG_VERILOG_MODULE_INSTANCE::add_comment(std::string_view text)
{
    m_comment += format_comment(text, k_instance_indent);
}

// Positions stay valid because ports are only appended. The bit count reserves memory but creates
// no connections, so a port that is never connected is rendered as open.
size_t BSG_VERILOG_MODULE_INSTANCE::add_port(std::string_view name, size_t bit_count)
{
    m_ports.push_back({std::string(name), {}});
    m_ports.back().connections.reserve(bit_count);
    return m_ports.size() - 1;
}

void BSG_VERILOG_MODULE_INSTANCE::connect_port(size_t position, std::string text, size_t bit)
{
    // The position must come from add_port; it is not checked. Bits may arrive in any order:
    // connecting bit 2 first makes three entries, with 0 and 1 empty until they are set.
    // Connecting a bit again replaces its text.
    std::vector<std::string>& connections = m_ports[position].connections;
    if (connections.size() <= bit)
        connections.resize(bit + 1);
    connections[bit] = std::move(text);
}

void BSG_VERILOG_MODULE_INSTANCE::stream(std::ostream& out) const
{
    INTERNAL_ASSERT_TEXT(!m_name.empty(), "m_name is not set");
    INTERNAL_ASSERT_TEXT(!m_type.empty(), "m_type is not set");

    TEXT text;
    // The comment brings its own line ends, so it needs no separator and may be empty.
    fmt::format_to(std::back_inserter(text), "{}  {} {} ", m_comment, m_type, m_name);
    append_port_list(text, m_ports, [&](const BSG_VERILOG_MODULE_INSTANCE_PORT& port) {
        text.push_back('.');
        append(text, port.name);
        text.push_back('(');
        append_connection(text, port.connections);
        text.push_back(')');
    });
    // The blank before the dot ends an escaped instance name; without it the dot and the parameter
    // would be read as part of that name.
    for (const auto& [name, value] : m_parameters)
        fmt::format_to(std::back_inserter(text), "  defparam {} .{} = {} ;\n", m_name, name, value);
    text.push_back('\n');
    write(out, text);
}

void BSG_VERILOG_MODULE::add_comment(std::string_view text)
{
    m_comment += format_comment(text, k_module_indent);
}

void BSG_VERILOG_MODULE::add_port_declaration(std::string declaration, std::string name)
{
    m_ports.emplace_back(std::move(declaration), std::move(name));
}

void BSG_VERILOG_MODULE::add_assign(std::string_view left, std::string_view right)
{
    // The line is rendered now and kept, so stream_assigns has just one text to write, in the
    // order of the calls.
    fmt::format_to(std::back_inserter(m_assigns), "  assign {} = {} ;\n", left, right);
}

void BSG_VERILOG_MODULE::stream_heading(std::ostream& out) const
{
    INTERNAL_ASSERT_TEXT(!m_name.empty(), "module_name is not set");

    TEXT text;
    append(text, m_comment);
    append(text, "module ");
    append(text, m_name);
    // The heading lists bare names. Direction and range follow in the port section: the pair
    // "input [3:0]" and "a" gives "a" here and "  input [3:0] a;" below.
    append_port_list(text, m_ports, [&](const BSG_VERILOG_SYMBOL& port) { append(text, port.second); });
    write(out, text);
    std::string declarations;
    for (const auto& [declaration, name] : m_ports)
        fmt::format_to(std::back_inserter(declarations), "  {} {};\n", declaration, name);
    stream_section(out, declarations);
}

void BSG_VERILOG_MODULE::stream_wire(std::ostream& out, std::string_view keyword, std::string_view name)
{
    out << "  " << keyword << ' ' << name << " ;\n";
}

void BSG_VERILOG_MODULE::stream_assigns(std::ostream& out) const
{
    stream_section(out, m_assigns);
}

void BSG_VERILOG_MODULE::stream_closing(std::ostream& out)
{
    out << "endmodule\n";
}
