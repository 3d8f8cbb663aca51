#include "comp/bsg/bsg_verilog.h"

#include "platform/base/internal_error.h"

#include <fmt/format.h>

#include <ostream>

namespace {

constexpr std::string_view k_module_indent = "";
constexpr std::string_view k_instance_indent = "  ";

std::string format_comment(std::string_view text, std::string_view indent)
{
    const std::string line_start = std::string(indent) + "//";
    std::string comment = line_start;
    for (const char c : text.substr(0, text.find_last_not_of(" \t\n\v\f\r") + 1)) {
        comment += c;
        if (c == '\n')
            comment += line_start;
    }
    return comment + '\n';
}

std::string format_connection(const std::vector<std::string>& bits)
{
    if (bits.size() > 1)
        return fmt::format("{{{} }}", fmt::join(bits.rbegin(), bits.rend(), " , "));
    return bits.empty() || bits.front().empty() ? std::string() : bits.front() + ' ';
}

// The parenthesised list that ends a module's or an instance's heading, one port on each line.
template <class PORT, class FORMAT>
void stream_port_list(std::ostream& out, const std::vector<PORT>& ports, FORMAT format_port)
{
    const char* separator = "\n    ";
    out << '(';
    for (const PORT& port : ports)
        out << std::exchange(separator, ",\n    ") << format_port(port);
    out << (ports.empty() ? ");\n" : "\n  );\n");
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

void BSG_VERILOG_MODULE_INSTANCE::add_port_connection(const std::string& port_name, std::optional<std::string> text,
                                                      size_t bit)
{
    const auto [position, is_new] = m_port_positions.try_emplace(port_name, m_ports.size());
    if (is_new)
        m_ports.push_back({port_name, {}});
    if (!text)
        return;

    std::vector<std::string>& connections = m_ports[position->second].connections;
    if (connections.size() <= bit)
        connections.resize(bit + 1);
    connections[bit] = std::move(*text);
}

void BSG_VERILOG_MODULE_INSTANCE::stream(std::ostream& out) const
{
    INTERNAL_ASSERT_TEXT(!m_name.empty(), "m_name is not set");
    INTERNAL_ASSERT_TEXT(!m_type.empty(), "m_type is not set");

    out << fmt::format("{}  {} {} ", m_comment, m_type, m_name);
    stream_port_list(out, m_ports, [](const BSG_VERILOG_MODULE_INSTANCE_PORT& port) {
        return fmt::format(".{}({})", port.name, format_connection(port.connections));
    });
    for (const auto& [name, value] : m_parameters)
        out << fmt::format("  defparam {} .{} = {} ;\n", m_name, name, value);
    out << '\n';
}

void BSG_VERILOG_MODULE::add_comment(std::string_view text)
{
    m_comment += format_comment(text, k_module_indent);
}

void BSG_VERILOG_MODULE::add_port_declaration(std::string declaration, std::string name)
{
    m_ports.emplace_back(std::move(declaration), std::move(name));
}

void BSG_VERILOG_MODULE::add_assign(std::string left, std::string right)
{
    fmt::format_to(std::back_inserter(m_assigns), "  assign {} = {} ;\n", left, right);
}

void BSG_VERILOG_MODULE::stream_heading(std::ostream& out) const
{
    INTERNAL_ASSERT_TEXT(!m_name.empty(), "module_name is not set");

    out << m_comment << "module " << m_name;
    stream_port_list(out, m_ports, [](const BSG_VERILOG_SYMBOL& port) { return port.second; });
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
