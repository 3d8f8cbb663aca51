// The user settings that keeping an earlier fit overrides, as one table of the incremental-compilation report. Each
// conflict has its honored entry, the setting that wins, and any number of ignored entries:
//
//     FITCC_ZIC_CONFLICT conflicts;
//     const int id = conflicts.create_new_conflict(atom, "Location", previous, POST_FIT_PROPERTY);
//     conflicts.add_conflict(id, name, "Location", assigned, ZSF_ASSIGNMENT, IGNORED);
//     conflicts.flush();                      // one row per ignored entry
//
// What is not flushed is dropped with the object.
#pragma once

#include "platform/ids/cga_enum_data.h"
#include "platform/ids/cga_int_data.h"
#include "platform/ids/cga_uint_data.h"

#include <memory>
#include <string>

class CDB_ATOM_NODE;
class HDB_ASSIGNMENT;

enum e_FITCC_ZIC_CONFLICT_ENTRY_TYPE : int {
    POST_FIT_PROPERTY = 0,
    ZSF_ASSIGNMENT = 1,
    HDL_ASSIGNMENT = 2,
};

enum e_FITCC_ZIC_CONFLICT_ENTRY_STATUS : int {
    HONORED = 0,
    IGNORED = 1,
};

struct FITCC_ZIC_CONFLICT_ENTRY {
    unsigned conflict_id;
    std::string name; // the atom's short path, or an assignment's target
    std::string setting;
    std::string value;
    e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type;
    e_FITCC_ZIC_CONFLICT_ENTRY_STATUS status;
};

class FITCC_ZIC_CONFLICT_IMPL;

class FITCC_ZIC_CONFLICT {
public:
    FITCC_ZIC_CONFLICT();
    ~FITCC_ZIC_CONFLICT();
    FITCC_ZIC_CONFLICT(const FITCC_ZIC_CONFLICT&) = delete;
    FITCC_ZIC_CONFLICT& operator=(const FITCC_ZIC_CONFLICT&) = delete;

    // Each answers the new conflict's id, 0 for the first after a flush. The atom names the honored entry.
    int create_new_conflict(const CDB_ATOM_NODE* atom, const std::string& setting, const std::string& value,
                            e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type);
    int create_new_conflict(const CDB_ATOM_NODE* atom, const HDB_ASSIGNMENT* assignment);
    int create_new_conflict(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM property);
    int create_new_conflict(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM property);
    int create_new_conflict(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM property);

    // A setting that conflicts with the honored one of the conflict. The typed ones are ignored entries.
    void add_conflict(int conflict_id, const std::string& name, const std::string& setting, const std::string& value,
                      e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type, e_FITCC_ZIC_CONFLICT_ENTRY_STATUS status);
    void add_conflict(int conflict_id, const HDB_ASSIGNMENT* assignment);
    void add_conflict(int conflict_id, const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM property);
    void add_conflict(int conflict_id, const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM property);
    void add_conflict(int conflict_id, const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM property);

    // Writes one row for each ignored entry into the incremental-compilation report, or the results folder without
    // one, merging with a table of that name, and empties the object. A null name is the standard one. Always true.
    bool flush(const char* table_name = nullptr);

private:
    std::unique_ptr<FITCC_ZIC_CONFLICT_IMPL> m_impl;
};
