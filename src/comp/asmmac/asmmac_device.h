// What all of the plug-in knows of families, dies and DSP atoms.
#pragma once

#include "platform/device/dev_location.h"
#include "platform/ids/asmdb_dirt_type.h"
#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_types.h"
#include "platform/toolbox/cut_mac_util.h"

#include <span>

constexpr uint32_t k_mac_none = UINT32_MAX; // no line, no driver
constexpr uint32_t k_mac_narrow_width = 9;  // half a data row
constexpr uint32_t k_mac_full_width = 18;

enum class MAC_ARCHITECTURE { DKN, LWB, RWK, MERROW, CLX, BORELL };

struct MAC_FAMILY {
    DEV_FAMILY_ENUM family;
    MAC_ARCHITECTURE architecture;
    DEV_LOCATION_ENUM position; // the coordinate that tells the atoms of one row apart
    uint32_t data_rows_per_row;

    // Its blocks are cells, which exist only where the design has atoms.
    bool is_structured_asic() const
    {
        return architecture == MAC_ARCHITECTURE::MERROW || architecture == MAC_ARCHITECTURE::CLX;
    }
};

// Null for a family without these DSP blocks.
const MAC_FAMILY* asmmac_find_family(DEV_FAMILY_ENUM family);
// The run's base family; one without these DSP blocks is an internal error with the text.
const MAC_FAMILY& asmmac_get_family(const char* error_text);

uint32_t asmmac_get_constant(ASMDB_DIRT_TYPE type);
// The data lines of a row, which hold a full-width operand: assembler data that give fewer are faulty.
uint32_t asmmac_get_lines_per_row();
// How many rows of a structured ASIC a block of the mode covers.
uint32_t asmmac_get_row_span(CUT_MAC_MODE_ENUM mode);

DEV_LOCATION asmmac_get_location(const CDB_ATOM_NODE* atom);
DEV_LOCATION asmmac_get_location(const CDB_RE_NODE* element);
// The index of the DSP block whose lowest row is the cell; k_mac_none when there is none.
uint32_t asmmac_find_block(int x, int y);

// The one output atom that a multiplier feeds, and the multiplier at the first product input of an output atom.
const CDB_ATOM_NODE* asmmac_get_mac_out(const CDB_ATOM_NODE* mult);
const CDB_ATOM_NODE* asmmac_get_first_mult(const CDB_ATOM_NODE* mac_out);
// The routing inputs that a bit of an output drives; none when it is absent or not routed.
std::span<CDB_RE_OBJECT* const> asmmac_get_routed_fanouts(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                          uint32_t bit = 0);
// The atom that drives an input with no routing element between; null when there is none.
const CDB_ATOM_NODE* asmmac_get_direct_source(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t bit = 0);
