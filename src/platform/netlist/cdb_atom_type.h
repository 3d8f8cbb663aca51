// The table of atom types: everything in which one type of atom differs from another.
#pragma once

#include "platform/ids/cdb_atom_bits.h"
#include "platform/ids/cdb_atom_type.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_types.h"
#include "platform/netlist/cga_parameters.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Each primitive has one atom type, so the two numberings are one.
using CDB_WYSIWYG_TYPE = CDB_ATOM_TYPE;

/// One entry of a port map.
struct WYS_PORT {
    enum DIRECTION : int { INPUT = 0, OUTPUT = 1 };
    enum TRAIT : unsigned {
        FLOATS_HIGH = 1 << 0, ///< an input that nothing drives is high
        ACTIVE_LOW = 1 << 1,
        NOT_INVERTIBLE = 1 << 2,
        REGISTERED = 1 << 3,        ///< an input that ends at a register, or an output that starts at one
        DEDICATED = 1 << 4,         ///< wired to a neighbour, out of reach of general routing
        INVERTED_IN_BLOCK = 1 << 5, ///< the block's own port has the opposite polarity of the atom's
        TIE_OFF_VCC = 1 << 8,       // the block ties the input itself, so the netlist must not tie it to that level
        TIE_OFF_GND = 1 << 9,
    };

    std::string_view name;
    DIRECTION direction;
    int type; ///< a DB_INPUT_PORT_TYPE or a DB_OUTPUT_PORT_TYPE
    int width;
    unsigned traits;

    bool is_input() const { return direction == INPUT; }
    bool has(TRAIT trait) const { return (traits & trait) != 0; }
    DB_INPUT_PORT_TYPE get_input_type() const { return static_cast<DB_INPUT_PORT_TYPE>(type); }
    DB_OUTPUT_PORT_TYPE get_output_type() const { return static_cast<DB_OUTPUT_PORT_TYPE>(type); }
};

/// Where each port type of one direction stands in a port map: nearly every terminal of every atom is looked up in its
/// type's map, in every tool, so the places are found once, where the type is made.
class WYS_PORT_PLACES {
public:
    WYS_PORT_PLACES() = default;
    /// A type that the map lists more than once stands where a search finds it: an input at its first entry, an output
    /// at its last, as the outputs stand in order of preference.
    explicit WYS_PORT_PLACES(std::span<const WYS_PORT> ports);

    /// Null when the map lacks the port.
    const WYS_PORT* find(WYS_PORT::DIRECTION direction, int type) const
    {
        const std::vector<std::uint16_t>& places = m_places[direction];
        const auto slot = static_cast<std::size_t>(static_cast<unsigned>(type)); // a negative type lies beyond all
        const std::uint16_t place = slot < places.size() ? places[slot] : k_absent;
        return place == k_absent ? nullptr : &m_ports[place - 1];
    }

private:
    static constexpr std::uint16_t k_absent = 0;

    std::span<const WYS_PORT> m_ports;
    // One past the place in the map of each port type, by direction, as far as the direction's largest type listed.
    std::array<std::vector<std::uint16_t>, 2> m_places;
};

struct CDB_ATOM_TYPE_INFO {
    CDB_ATOM_TYPE type;
    std::string name; ///< as netlist and device files write it: "lcell_comb"
    CDB_ATOM_BASIC_TYPE basic_type;
    std::bitset<k_cdb_atom_kind_count> kinds;
    DEV_ELEMENT_ENUM element;
    /// In order; the outputs stand in order of preference.
    std::span<const WYS_PORT> ports;
    WYS_PORT_PLACES port_places; ///< of the ports above
    /// A hard block has more ports than its map lists, so it may be given any other port as well.
    bool accepts_any_port;
    std::uint64_t legal_bits;
    CGA_PARAMETERS defaults;

    /// Null when the map lacks the port.
    const WYS_PORT* find_port(DB_INPUT_PORT_TYPE port) const { return port_places.find(WYS_PORT::INPUT, port); }
    const WYS_PORT* find_port(DB_OUTPUT_PORT_TYPE port) const { return port_places.find(WYS_PORT::OUTPUT, port); }
    const WYS_PORT* find_port(std::string_view port_name) const;
    /// The name in the map, or else the port type's own.
    std::string get_port_name(DB_INPUT_PORT_TYPE port) const;
    std::string get_port_name(DB_OUTPUT_PORT_TYPE port) const;
    /// The same name without a copy; the text lives as long as the process.
    std::string_view get_port_name_view(DB_INPUT_PORT_TYPE port) const;
    std::string_view get_port_name_view(DB_OUTPUT_PORT_TYPE port) const;
};

/// An unknown type is an internal error.
const CDB_ATOM_TYPE_INFO& cdb_get_atom_type_info(CDB_ATOM_TYPE type);
/// Null for an unknown type or name.
const CDB_ATOM_TYPE_INFO* cdb_find_atom_type_info(CDB_ATOM_TYPE type);
const CDB_ATOM_TYPE_INFO* cdb_find_atom_type_info(std::string_view name);
/// Every type, in ascending order.
std::vector<const CDB_ATOM_TYPE_INFO*> cdb_get_atom_types();

/// The names and port maps of primitives. They are the same in every family and physical implementation.
class WYS_INFO {
public:
    static const char* get_string_name(CDB_WYSIWYG_TYPE type) { return cdb_get_atom_type_info(type).name.c_str(); }
    static const char* get_wysiwyg_string_name(CDB_WYSIWYG_TYPE type) { return get_string_name(type); }
    /// CDB_MAXIMUM_WYSIWYG_TYPE_ENUM for an unknown name.
    static CDB_WYSIWYG_TYPE get_wysiwyg_type_for_string(std::string_view name);

    static std::span<const WYS_PORT> get_port_map(CDB_WYSIWYG_TYPE type) { return cdb_get_atom_type_info(type).ports; }
    static int get_port_map_size(CDB_WYSIWYG_TYPE type) { return static_cast<int>(get_port_map(type).size()); }
    /// Null when the map lacks the port.
    static const WYS_PORT* get_input_port_map_value(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port);
    static const WYS_PORT* get_output_port_map_value(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port);
    static std::string get_port_type_debug_string(DB_INPUT_PORT_TYPE port);
    static std::string get_port_type_debug_string(DB_OUTPUT_PORT_TYPE port);
    /// General routing can reach the output.
    static bool is_port_tappable(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port);
    static bool get_phys_float_has_programmable_invert(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port);
};

/// One idle atom of each type, to put questions to. They belong to no netlist and use up no ids.
class CDB_ATOM_FACTORY_SINGLETON_POOL {
public:
    static const CDB_ATOM_NODE* get_atom(CDB_ATOM_TYPE type);
    static void release_singleton_pool();
};
