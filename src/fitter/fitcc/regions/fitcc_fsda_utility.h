#pragma once

#include "platform/project/tsu_region.h"

#include <cstdint>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FITCC_PLACEMENT_DIRECTOR;

// The separation flow, which keeps secured placement regions physically and electrically apart. One instance serves a
// fit; the environment destroys it. Outside the flow (no secured level in use, an engineering-change compile) every
// check passes and no report is made.
//
// It is always destroyed through destroy(), never through a pointer to this interface.
class FITCC_FSDA_UTILITY {
public:
    // With `recreate` an existing instance is replaced by a new one.
    static FITCC_FSDA_UTILITY* get_instance(bool recreate);
    // Also destroys the toolkit's secured-partition utility, with or without an instance.
    static void destroy();

    virtual bool is_fsda_compile() const = 0;
    virtual e_TSU_FSDA_LEVEL get_fsda_level_for_node(const CDB_ATOM_NODE* node) const = 0;
    // The region-manager id of the region that holds the node; 0 for none.
    virtual std::uint32_t get_tsu_region_id_for_node(const CDB_ATOM_NODE* node) const = 0;
    // Checks the regions, their assignments and every signal that crosses a secured boundary, and posts what is wrong
    // as one error. The classification stays for the report and the queries below.
    virtual bool check_all_assignments(bool report_warnings) = 0;
    // Checks the assignments of the secured regions and their partitions, and with `fixup` mends what it can.
    virtual bool check_and_fixup_tlr_assignments(bool fixup) = 0;
    // The routing interface and the level recorded for one crossing connection by the last check.
    virtual void get_classified_interface_and_level(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm,
                                                    std::uint32_t* interface_region_id, std::uint32_t* level) const = 0;
    // The "Security Report" folder and the separation-verification template, after a successful check.
    virtual void create_security_report() = 0;
    // Keeps the atoms of one I/O in one secured region; false when they lie in several or cannot move. The director
    // may be null.
    virtual bool move_io_group_to_secure_region(const std::vector<CDB_ATOM_NODE*>& group, bool move,
                                                FITCC_PLACEMENT_DIRECTOR* director) = 0;

protected:
    FITCC_FSDA_UTILITY() = default;
    ~FITCC_FSDA_UTILITY() = default;
};
