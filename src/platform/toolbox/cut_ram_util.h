// Questions about block RAM and LUT RAM atoms.
#pragma once

#include "platform/base/ztl_bool_vector.h"
#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_ram_info.h"

#include <string>

enum DB_INPUT_PORT_TYPE : int;

class CUT_RAM_UTIL {
public:
    static bool family_uses_cut_ram_util(DEV_FAMILY_ENUM family);

    static CDB_RAM_MODE get_ram_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static bool ram_mode_is(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag);
    static CDB_RAM_FEED_THROUGH_MODE_ENUM get_mixed_port_feed_through_mode(const CDB_ATOM_NODE* atom);

    // The block that the design asks for, and the one that the compiler has chosen.
    static CDB_RAM_BLOCK_TYPE_ENUM get_block_type(const CDB_ATOM_NODE* atom);
    static CDB_RAM_BLOCK_TYPE_ENUM get_target_block_type(const CDB_ATOM_NODE* atom);
    static void set_target_block_type(CDB_ATOM_NODE* atom, CDB_RAM_BLOCK_TYPE_ENUM type);

    // Add the flags to the port's mode, and take them out of it.
    static void set_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_MODE& flags);
    static void clear_ram_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, const CDB_RAM_MODE& flags);
    // Nothing can ever write to it, whatever its mode says.
    static bool is_intrinsic_rom(const CDB_ATOM_NODE* atom);

    // The width in which the block is used at the port; 0 until it is set. The port's mode gets the matching flag.
    static unsigned get_data_width_mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static void set_data_width_mode(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, unsigned width);
    // An atom that describes no port B has that of port A there.
    static unsigned get_address_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static unsigned get_byte_enable_mask_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static unsigned get_data_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static unsigned get_first_address(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static unsigned get_last_address(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);

    // Bit j of address i is bit j * depth + i, in the geometry of the content view. Empty when there is no content.
    static const ZTL_BOOL_VECTOR& get_content(const CDB_ATOM_NODE* atom);
    static CDB_RAM_PORT_ENUM get_content_view(const CDB_ATOM_NODE* atom);

    // The slice behind a data output. Where the atom records none, the atom is a logical memory of its own.
    static CDB_RAM_SLICE_INFO get_slice_info(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output);
    // Whether the output is one of those that between them show each stored bit once.
    static bool output_covers_storage(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output);

    // Between the bits of an address, data or byte-enable input and the pins of the block; -1 for none. Without a pin
    // map, each connected bit sits on the pin of its own number.
    static int get_logical_index(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned physical_index);
    static int get_physical_index(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned logical_index);
    // The port of its block that a packed atom occupies.
    static CDB_RAM_PORT_ENUM get_physical_port(const CDB_ATOM_NODE* atom);
    static bool ram_requires_slow_read_settings(const CDB_ATOM_NODE* atom);

    // Whether the memory fits the memory mode of a logic block: one write port, no error correction, and addresses,
    // data and byte enables no wider than a LUT-RAM's ports. Unless the assignment is ignored, the design must also
    // leave the choice of block to the compiler. When it does not fit, `reason`, if given, says why.
    static bool ram_slice_can_convert_to_lutram(const CDB_ATOM_NODE* atom, std::string* reason,
                                                bool ignore_block_type_assignment);
};
