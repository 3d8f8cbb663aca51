/*
 * Builds the value that stands for one bit of a port and hashes it, so that a set can look such
 * bits up.
 */
#include "comp/asmcc/asmcc_block_info.h"

ASMCC_PORT::ASMCC_PORT(DB_INPUT_PORT_TYPE type, std::string port_name, uint16_t bus_index)
    : port_type(static_cast<uint32_t>(type)), index(bus_index), is_output(false), name(std::move(port_name))
{}

ASMCC_PORT::ASMCC_PORT(DB_OUTPUT_PORT_TYPE type, std::string port_name, uint16_t bus_index)
    : port_type(static_cast<uint32_t>(type)), index(bus_index), is_output(true), name(std::move(port_name))
{}

size_t ASMCC_PORT_UTIL::operator()(const ASMCC_PORT& port) const
{
    // An output of type 3 at index 5 starts from 64 ^ 48 ^ 5 = 117.
    uint32_t hash = uint32_t{port.is_output} << 6 ^ port.port_type << 4 ^ port.index;
    for (size_t i = 0; i < port.name.size(); ++i)
        hash ^= static_cast<uint32_t>(static_cast<int8_t>(port.name[i])) << 8 * (i % 4);
    return hash;
}
