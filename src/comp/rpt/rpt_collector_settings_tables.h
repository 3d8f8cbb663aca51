#pragma once

#include "platform/ids/acf_variable_type.h"
#include "platform/netlist/cdb_chip_db_entry.h"

class HDB_BOOL_OPTION;
class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_SECTION;

// What a pin does after configuration, such as "As input tri-stated".
std::string rpt_get_reserve_mode_text(CDB_CHIP_DB_ENTRY::RESERVED_MODE mode);
// The option of the section, or else of the default device options; null when neither has it.
const HDB_BOOL_OPTION* rpt_get_bool_option(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, const HDB_SECTION* section,
                                           ACF_VARIABLE_TYPE_ENUM variable);
