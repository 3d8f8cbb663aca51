#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"

#include <string>
#include <unordered_set>

// One bit of one port of a block.
struct ASMCC_PORT {
    ASMCC_PORT(DB_INPUT_PORT_TYPE type, std::string port_name, uint16_t bus_index);
    ASMCC_PORT(DB_OUTPUT_PORT_TYPE type, std::string port_name, uint16_t bus_index);

    bool operator==(const ASMCC_PORT&) const = default;

    uint32_t port_type;
    uint16_t index;
    bool is_output;
    std::string name;
};

struct ASMCC_PORT_UTIL {
    size_t operator()(const ASMCC_PORT& port) const;
};

// The prewired ports of one kind of device element.
class ASMCC_BLOCK_INFO {
public:
    void set_prewired(ASMCC_PORT port) { m_prewired_ports.insert(std::move(port)); }
    bool is_prewired(const ASMCC_PORT& port) const { return m_prewired_ports.contains(port); }

private:
    std::unordered_set<ASMCC_PORT, ASMCC_PORT_UTIL> m_prewired_ports;
};
