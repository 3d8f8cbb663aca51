#pragma once

#include "platform/netlist/cdb_atom_term.h"

// What an input carries: an output's signal with its polarity, a constant, or nothing.
class CUT_SIGNAL {
public:
    explicit CUT_SIGNAL(const CDB_ATOM_ITERM* input)
        : m_source(input->get_source()), m_is_connected(input->is_connected()),
          m_is_high(m_source ? !input->is_inverted() : input->is_logical_vcc())
    {}

    bool is_equal_to(const CUT_SIGNAL& other) const { return *this == other; }
    bool operator==(const CUT_SIGNAL&) const = default;

private:
    const CDB_ATOM_OTERM* m_source;
    bool m_is_connected;
    bool m_is_high; // of a signal: when its source is
};
