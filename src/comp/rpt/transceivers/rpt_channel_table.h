// The frame of the tables that have one record for each transceiver atom of a kind.
#pragma once

#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/rpt_families.h"
#include "comp/rpt/transceivers/rpt_atom_cells.h"

#include <functional>

struct RPT_CHANNEL_COLUMN {
    using CELL = std::function<std::string(const CDB_ATOM_NODE*)>;

    RPT_CHANNEL_COLUMN(const char* column_title, CELL column_cell) : title(column_title), cell(std::move(column_cell))
    {}
    // Shows the parameter as it is.
    RPT_CHANNEL_COLUMN(const char* column_title, RPT_PARAMETER parameter);

    const char* title;
    CELL cell;
};

struct RPT_CHANNEL_TABLE {
    enum LAYOUT { ROW_PER_ATOM, COLUMN_PER_ATOM };

    const char* name;
    const char* entry_message;
    CDB_ATOM_BASIC_TYPE kind;
    LAYOUT layout;
    std::vector<RPT_CHANNEL_COLUMN> columns;
};

inline constexpr char k_rpt_unknown_hssi_family[] = "Unknown device family for this HSSI atom.";

struct RPT_TRANSCEIVER_GENERATION {
    RPT_FAMILY_SET internal_families;
    DEV_FAMILY_ENUM base_family;
    // Printed for each atom when only the internal family is the generation's.
    const char* skip_message = k_rpt_unknown_hssi_family;
};

// Null on a device of another generation, and without an atom of the table's kind.
RPT_TABLE rpt_build_channel_table(const RPT_COLLECTOR& collector, const RPT_TRANSCEIVER_GENERATION& generation,
                                  const RPT_CHANNEL_TABLE& description);

RPT_CHANNEL_COLUMN rpt_name_column();
RPT_CHANNEL_COLUMN rpt_location_column(const char* title);
// The parameter when `applies`, else the fixed text.
RPT_CHANNEL_COLUMN rpt_column_if(const char* title, std::function<bool(const CDB_ATOM_NODE*)> applies,
                                 RPT_PARAMETER parameter, const char* otherwise);
std::function<bool(const CDB_ATOM_NODE*)> rpt_has_flag(CGA_BOOL_DATA_ENUM flag);
