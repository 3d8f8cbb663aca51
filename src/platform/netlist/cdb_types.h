// Forward declarations and the small types that the netlist headers share.
#pragma once

#include <cstdint>

class CDB_ATOM_BOUNDARY_PORT;
class CDB_ATOM_DKN_LCELL;
class CDB_ATOM_GENERIC;
class CDB_ATOM_HIERARCHY;
class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;
class CDB_RE_NETLIST;
class CDB_RE_NODE;
class CDB_RE_OBJECT;
class HDB_INSTANCE_NAME;

using HDB_NAME_ID = std::uint32_t;

/// The location index of an atom that is not placed, and the global id of a routing node that has none.
inline constexpr std::uint32_t CDB_NO_LOCATION = 0xFFFFFFFF;
/// As a literal index, finds bit 0 and so the terminal of a port that is no bus.
inline constexpr std::uint16_t CDB_SCALAR_INDEX = 0xFFFF;

/// The basic type of an atom is its first kind, which is the same in every family.
enum CDB_ATOM_BASIC_TYPE : int {
    CDB_KIND_NONE = 0,
#define KIND(predicate, name, value) name = value,
#include "platform/netlist/cdb_atom_kinds.def"
#undef KIND
};
inline constexpr int k_cdb_atom_kind_count = 320;

/// The clock network by which a signal reaches an input.
enum CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM : std::uint8_t {
    CDB_ATOM_ITERM_GLOBAL_TYPE_BEGIN = 0,
    CDB_GLOBAL_TYPE_NONE = 0,
    CDB_GLOBAL_TYPE_AUTO = 1, ///< some network, which the fitter is to choose
    CDB_GLOBAL_TYPE_OFF = 2,  ///< forbidden to use one
    CDB_GLOBAL_TYPE_DEDICATED = 3,
    CDB_GLOBAL_TYPE_GLOBAL_CLOCK = 4,
    CDB_GLOBAL_TYPE_REGIONAL_CLOCK = 5,
    CDB_GLOBAL_TYPE_FAST_REGIONAL_CLOCK = 6,
    CDB_GLOBAL_TYPE_LARGE_PERIPHERY_CLOCK = 7,
    CDB_GLOBAL_TYPE_DUAL_FAST_REGIONAL_CLOCK = 8,
    CDB_GLOBAL_TYPE_DUAL_REGIONAL_CLOCK = 9,
    CDB_GLOBAL_TYPE_PERIPHERY_CLOCK = 10,
    CDB_ATOM_ITERM_GLOBAL_TYPE_END = 11,
};

/// The network that a clock buffer drives (CGA_ENUM_CLOCK_TYPE).
enum CDB_CLKBUF_CLOCK_TYPE_ENUM : int {
    CDB_CLKBUF_AUTO = -1,
    CDB_CLKBUF_GLOBAL_CLOCK = 0,
    CDB_CLKBUF_DUAL_REGIONAL_CLOCK = 1,
    CDB_CLKBUF_REGIONAL_CLOCK = 2,
    CDB_CLKBUF_EXTERNAL_CLOCK_OUTPUT = 3,
    CDB_CLKBUF_PERIPHERY_CLOCK = 4,
};

// The values of enumerated atom parameters that the libraries compare with, each named after its parameter.

/// CGA_ENUM_A_RB_FIFO_MODE: what an LVDS FIFO channel does.
enum CDB_A_RB_FIFO_MODE_ENUM : int {
    CDB_A_RB_FIFO_MODE_BIT_SLIP_MODE = 2,
    CDB_A_RB_FIFO_MODE_DESERIALIZER_MODE = 3,
    CDB_A_RB_FIFO_MODE_SERIALIZER_MODE = 4,
};

/// CGA_ENUM_SERDES_DPA_MODE: the directions that a SERDES with DPA serves.
enum CDB_ATOM_SERDES_DPA_MODE_ENUM : int { CDB_SERDES_MODE_TX = 0, CDB_SERDES_MODE_RX = 1, CDB_SERDES_MODE_BOTH = 2 };

/// The cycle-delay modes of the phase-alignment registers (CGA_ENUM_INVERT_PHASE and the other switches that a DQS
/// group can drive at run time). The values run from 0 to 6.
enum CDB_ATOM_CYCLE_DELAY_MODE_ENUM : int {
    CDB_ATOM_CYCLE_DELAY_MODE_VALUE_TRUE = 0,
    CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE = 1,
    CDB_ATOM_CYCLE_DELAY_MODE_VALUE_TWO_CYCLES = 2,
    CDB_ATOM_CYCLE_DELAY_MODE_VALUE_THREE_CYCLES = 3,
    CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC = 4,
    CDB_ATOM_CYCLE_DELAY_MODE_VALUE_NONE = 5,
};

/// The operation mode of an output phase-alignment atom: which path it serves.
enum CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_ENUM : int {
    CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_OUTPUT = 0,
    CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_DDIO_OUT = 1,
    CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_OE = 2,
    CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_DDIO_OE = 3,
    CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_RTENA = 4,
    CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_EXTENDED_RTENA = 5,
};

/// CGA_ENUM_DUTY_CYCLE_DELAY_MODE: which edge of the clock the adjustment delays, if any.
enum CDB_ATOM_DUTY_CYCLE_DELAY_MODE_ENUM : int {
    CDB_ATOM_DUTY_CYCLE_DELAY_MODE_NONE = 0,
    CDB_ATOM_DUTY_CYCLE_DELAY_MODE_FIRST_EDGE = 1,
    CDB_ATOM_DUTY_CYCLE_DELAY_MODE_SECOND_EDGE = 2,
};

enum DB_DELAY_CHAIN_TYPE : std::uint8_t {
    DB_NO_DELAY_CHAIN = 0,
    DB_CE_TO_INPUT_REG_DELAY = 2,
    DB_CE_TO_OUTPUT_REG_DELAY = 3,
    DB_CE_TO_OE_REG_DELAY = 4,
    DB_TCO_DELAY = 5,
    DB_PAD_TO_INPUT_REG_DELAY = 6,
    DB_CORE_TO_OUTPUT_REG_DELAY = 7,
    DB_PAD_TO_CORE_DELAY = 8,
};

/// What a virtual pin's output stands for, seen from the logic that the compile fits: a signal that enters that logic
/// from outside, or one that the logic sends out. The output of any other atom is neither.
enum CDB_VIRTUAL_IO_ENUM : std::uint8_t {
    CDB_VIRTUAL_IO_NONE = 0,
    CDB_VIRTUAL_IO_INPUT = 4,
    CDB_VIRTUAL_IO_OUTPUT = 8,
};

/// Marks that passes leave in the flag word of an atom. They mean nothing once the pass has ended.
enum CDB_NODE_FLAG : std::uint32_t {
    CDB_NODE_FLAG_SEEN = 0x4,
    CDB_NODE_FLAG_MARKED = 0x10,  ///< visited, hidden or changed, as the pass has it
    CDB_NODE_FLAG_DELETE = 0x400, ///< what CDB_ATOM_NETLIST::delete_flagged_nodes() takes out
};

/// A view of a vector of owners that yields plain pointers.
template <class OWNERS>
class CDB_POINTER_RANGE {
public:
    class iterator {
    public:
        using value_type = typename OWNERS::value_type::pointer;
        using difference_type = long;

        iterator() = default;
        explicit iterator(typename OWNERS::const_iterator position) : m_position(position) {}
        value_type operator*() const { return m_position->get(); }
        iterator& operator++() { return ++m_position, *this; }
        iterator operator++(int) { return iterator(m_position++); }
        bool operator==(const iterator&) const = default;

    private:
        typename OWNERS::const_iterator m_position{};
    };

    explicit CDB_POINTER_RANGE(const OWNERS& owners) : m_owners(&owners) {}
    iterator begin() const { return iterator(m_owners->begin()); }
    iterator end() const { return iterator(m_owners->end()); }
    auto size() const { return m_owners->size(); }
    bool empty() const { return m_owners->empty(); }
    auto operator[](typename OWNERS::size_type index) const { return (*m_owners)[index].get(); }
    // For a walk that asks the memory ahead for what it reads: the list itself, which taking its address does not
    // read, and its array of owners, which reading the list finds.
    const void* list_address() const { return m_owners; }
    const void* owners_address() const { return m_owners->data(); }

private:
    const OWNERS* m_owners;
};
