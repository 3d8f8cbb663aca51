// A chip entry with its atom netlist in a file that carries the names of its atoms as paths, so that another project
// or release can read it into an action point of its own. The file is the chip entry's database with a table of the
// names that its atoms and outputs use.
#pragma once

#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_types.h"

#include <list>
#include <map>
#include <memory>
#include <string>

class HDB_CMP_ACTION_PT_INSTANCE;

// What the file is written for, which the reader is told again.
enum CGA_ATM_FILE_INTENDED_USE_ENUM : int {
    CGA_ATM_FILE_USE_VERSION_CONVERSION = 1,
    CGA_ATM_FILE_USE_PARTITION_EXPORT = 3,
    CGA_ATM_FILE_USE_DEBUG_DUMP = 5,
};

// Which compile the netlist comes from.
enum CGA_ATM_FILE_CONTENT_TYPE_ENUM : int {
    CGA_ATM_FILE_CONTENT_POST_SYNTHESIS = 2,
    CGA_ATM_FILE_CONTENT_POST_FIT = 4,
};

using CGA_ATOM_HIERARCHY_LIST = std::list<CDB_ATOM_HIERARCHY*>;

// Names are paths below the action point's top. The atoms' hierarchy is not stored, so the list is not read.
// False, and the user is told, when the file cannot be written.
bool cga_write_atm_file(const std::string& path, const CGA_ATOM_HIERARCHY_LIST& hierarchies,
                        const CDB_CHIP_DB_ENTRY* chip, DEV_FAMILY_ENUM family,
                        const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, const CDB_ATOM_NETLIST* netlist,
                        CGA_ATM_FILE_INTENDED_USE_ENUM use, CGA_ATM_FILE_CONTENT_TYPE_ENUM content, bool compress);
// Names are paths below `root`, which a reader takes as its top; atoms named outside it are left out. The map receives
// the path of each name id that the file holds.
bool cga_write_atm_file_for_submodule(const std::string& path, const CGA_ATOM_HIERARCHY_LIST& hierarchies,
                                      const CDB_CHIP_DB_ENTRY* chip, DEV_FAMILY_ENUM family,
                                      const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, const HDB_INSTANCE_NAME* root,
                                      const CDB_ATOM_NETLIST* netlist, CGA_ATM_FILE_INTENDED_USE_ENUM use,
                                      CGA_ATM_FILE_CONTENT_TYPE_ENUM content,
                                      std::map<std::uint32_t, std::string>& names);
// Creates the chip entry with its netlist, whose names are made, where missing, below the top of the action point,
// which the caller gives and keeps; below the instance `partition_hpath` of it when that is not empty. The atoms are
// flat: the list holds their one hierarchy, which the caller deletes. The use and the content need not be those of the
// writer. False, and the user is told, when the file is missing or damaged.
bool cga_read_atm_file(const std::string& path, const std::string& partition_hpath,
                       std::unique_ptr<CGA_ATOM_HIERARCHY_LIST>* hierarchies, std::unique_ptr<CDB_CHIP_DB_ENTRY>* chip,
                       HDB_CMP_ACTION_PT_INSTANCE* cap_inst, CDB_ATOM_NETLIST** netlist,
                       CGA_ATM_FILE_INTENDED_USE_ENUM use, CGA_ATM_FILE_CONTENT_TYPE_ENUM content);
