#pragma once

// The text of a structural Verilog module: its ports and assignments, collected piece by piece and rendered at once,
// and its wires and instances, which go to the stream one by one so that a large netlist is never held as text. Each
// instance is rendered into a buffer of its own and written to the stream at once. Any
// name or connection may be an escaped identifier, so the rendering follows each with a blank.

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Declaration and name, the two sides of an assignment, or a parameter and its value.
using BSG_VERILOG_SYMBOL = std::pair<std::string, std::string>;

struct BSG_VERILOG_MODULE_INSTANCE_PORT {
    std::string name;
    std::vector<std::string> connections; // Lowest bit first.
};

class BSG_VERILOG_MODULE_INSTANCE {
public:
    void set_name(std::string name) { m_name = std::move(name); }
    void set_type(std::string type) { m_type = std::move(type); }
    void add_comment(std::string_view text);
    void add_defparam(const std::string& name, const std::string& value) { m_parameters.emplace_back(name, value); }
    void reserve_ports(size_t count) { m_ports.reserve(count); }

    // Appends a port without connections, with room for that many bits, and answers its position. Each name comes once.
    size_t add_port(std::string_view name, size_t bit_count);
    // Connects one bit of the port at that position.
    void connect_port(size_t position, std::string text, size_t bit);

    void stream(std::ostream& out) const;

private:
    std::string m_comment;
    std::string m_name;
    std::string m_type;
    std::vector<BSG_VERILOG_MODULE_INSTANCE_PORT> m_ports;
    std::vector<BSG_VERILOG_SYMBOL> m_parameters;
};

class BSG_VERILOG_MODULE {
public:
    explicit BSG_VERILOG_MODULE(std::string name) : m_name(std::move(name)) {}

    void add_comment(std::string_view text);
    void add_port_declaration(std::string declaration, std::string name);
    void add_assign(std::string_view left, std::string_view right);

    // What comes before the instances, in this order: the comment, the heading and the port section; the wire section,
    // whose lines go to the stream one by one and end with an empty line; and the assignment section.
    void stream_heading(std::ostream& out) const;
    static void stream_wire(std::ostream& out, std::string_view keyword, std::string_view name);
    void stream_assigns(std::ostream& out) const;
    static void stream_closing(std::ostream& out);

private:
    std::string m_name;
    std::string m_comment;
    std::vector<BSG_VERILOG_SYMBOL> m_ports;
    std::string m_assigns; // a line each
};
