// The ports of a hard block type, as its block-configuration intent describes them. Ids are numbered from 0 in the
// order of adding; a bus bit is a port of its own, named with its index in brackets, such as "data[3]".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum IHC_PORT_TYPE : int { IHC_PORT_TYPE_INPUT = 1, IHC_PORT_TYPE_OUTPUT = 2, IHC_PORT_TYPE_BIDIR = 3 };

class IHC_PORT {
public:
    IHC_PORT(std::string name, IHC_PORT_TYPE type) : m_name(std::move(name)), m_type(type) {}

    const std::string& get_name() const { return m_name; }
    IHC_PORT_TYPE get_type() const { return m_type; }
    bool is_input() const { return m_type == IHC_PORT_TYPE_INPUT; }
    bool is_output() const { return m_type == IHC_PORT_TYPE_OUTPUT; }
    bool is_inout() const { return m_type == IHC_PORT_TYPE_BIDIR; }

private:
    std::string m_name;
    IHC_PORT_TYPE m_type;
};

class IHC_BLOCK {
public:
    using PORT_IDS = std::vector<uint32_t>;

    // The new port's id.
    uint32_t add_port(std::string name, IHC_PORT_TYPE type);
    // A bus of `width` bits, bit 0 first.
    void add_bus(const std::string& name, int width, IHC_PORT_TYPE type);

    // The ids of the ports of one type, ascending.
    PORT_IDS::const_iterator begin_port_id(IHC_PORT_TYPE type) const { return ids_of(type).begin(); }
    PORT_IDS::const_iterator end_port_id(IHC_PORT_TYPE type) const { return ids_of(type).end(); }
    // An id that the block lacks is an internal error.
    const IHC_PORT& get_port_from_id(uint32_t id) const;
    const std::vector<IHC_PORT>& get_ports() const { return m_ports; }

private:
    const PORT_IDS& ids_of(IHC_PORT_TYPE type) const;

    std::vector<IHC_PORT> m_ports;
    PORT_IDS m_ids_by_type[3];
};
