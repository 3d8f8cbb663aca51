#pragma once

#include "platform/base/file_path.h"

#include <memory>
#include <string>
#include <vector>

class CDB_CHIP_DB_ENTRY;
class HDB_CMP_ACTION_PT_INSTANCE;
class RDB_REPORT;
enum ACF_VARIABLE_TYPE_ENUM : int;
enum DEV_FAMILY_ENUM : int;
enum DEV_PART_ENUM : int;

/// The database from which a compile action point is loaded, or to which it is written.
enum CMP_STAGE_ENUM : int {
    CMP_STAGE_FITTED = 0,
    CMP_STAGE_SYNTHESIZED = 4,
    CMP_STAGE_POST_OPERATIONS = 18, ///< a fit that stopped before its post-fit operations
    CMP_STAGE_PREVIOUS_FIT = 19,    ///< the copy of the last fit that the next one compares itself with
    CMP_STAGE_RR_PREVIOUS = 20,     ///< rapid recompile: the synthesis that the last fit was made from
    CMP_STAGE_RR_CURRENT = 21,      ///< rapid recompile: the last fit with the changes of the new synthesis merged in
};

/// What a compiler stage knows of the run that it is part of: names, device, databases and kind of run.
/// A facade needs no project on disk: give it names, a family and an action point.
class CMP_FACADE {
public:
    CMP_FACADE(std::string project_name, std::string revision_name, std::string project_directory = ".");
    ~CMP_FACADE();
    CMP_FACADE(const CMP_FACADE&) = delete;
    CMP_FACADE& operator=(const CMP_FACADE&) = delete;

    // Names and places

    const std::string& get_project_name() const { return m_project_name; }
    const std::string& get_revision_name() const { return m_revision_name; }
    /// The stem of every database, report and dump file of the run.
    const std::string& get_output_base_name() const { return m_revision_name; }
    /// Both are directories without a base name; the caller adds base name and extension.
    FIO_PATH get_project_directory() const;
    FIO_PATH get_output_directory() const;

    // Device

    /// The family as the user names it; the same as the internal family.
    DEV_FAMILY_ENUM get_family() const { return m_internal_family; }
    DEV_FAMILY_ENUM get_external_family() const { return m_external_family; }
    DEV_FAMILY_ENUM get_internal_family() const { return m_internal_family; }
    DEV_FAMILY_ENUM get_base_family() const { return m_base_family; }
    /// Takes the user's family and derives the internal and the base family from it.
    void set_family(DEV_FAMILY_ENUM family);
    void set_families(DEV_FAMILY_ENUM base, DEV_FAMILY_ENUM internal, DEV_FAMILY_ENUM external);
    DEV_PART_ENUM get_part() const { return m_part; }
    void set_part(DEV_PART_ENUM part) { m_part = part; }
    /// Gives the facade and the chip entry the part named on the action point's chip, and the part's family. For
    /// "AUTO" they get the generic part and the family of the settings. False when the name is neither.
    bool set_up_device(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, CDB_CHIP_DB_ENTRY& chip_entry);
    /// Gives the family to the facade and to the chip entry.
    void set_up_family(DEV_FAMILY_ENUM family, CDB_CHIP_DB_ENTRY& chip_entry);

    /// The assignment variables that serve these purposes in the family; 0 when it has none.
    ACF_VARIABLE_TYPE_ENUM get_programming_mode_variable() const;
    ACF_VARIABLE_TYPE_ENUM get_jtag_bst_support_variable() const;
    ACF_VARIABLE_TYPE_ENUM get_jtag_user_code_variable() const;
    ACF_VARIABLE_TYPE_ENUM get_default_io_standard_variable() const;

    // Databases

    /// Whether the revision's databases, if it has any, are of a version that this release reads; if not, the user is
    /// told. Saves that were interrupted are settled.
    bool open_databases();
    bool settle_interrupted_saves() const;
    /// Reads the action point of a revision, with its database entries, and owns it from then on. Null when there is
    /// no such database, or when it is damaged, which the user is told.
    HDB_CMP_ACTION_PT_INSTANCE* load_cap_instance(const std::string& revision, CMP_STAGE_ENUM stage = CMP_STAGE_FITTED);
    HDB_CMP_ACTION_PT_INSTANCE* adopt_cap_instance(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst);
    /// Stores the current action point with its database entries. Whenever the process ends, the stage holds either
    /// all of it or all that it held before. False, and the user is told, when a file cannot be written.
    bool save_cap_instance(CMP_STAGE_ENUM stage) const;
    /// Copies the stored databases of one stage as those of another, as when a fit keeps itself as the previous fit.
    /// False, and the user is told, when the first stage is not stored or a file cannot be written.
    bool copy_stage(CMP_STAGE_ENUM from, CMP_STAGE_ENUM to) const;
    /// Destroys an action point that the facade owns.
    void close_cap_instance(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst);

    /// Makes the action point the current one, without taking it over. The families and the part of its chip entry,
    /// if it has one that knows them, become the facade's.
    void set_cap_instance(HDB_CMP_ACTION_PT_INSTANCE* cap_inst);
    /// The current compile action point, or null.
    HDB_CMP_ACTION_PT_INSTANCE* get_cap_instance() const { return m_cap_instance; }
    /// Chip entry 0 of the compile action point, or null.
    CDB_CHIP_DB_ENTRY* get_chip_entry() const;

    /// The revision's compilation report, in whose current folder the running stage files its panels. When there is
    /// none, an empty one is made if `create` is set, and the answer is null otherwise.
    RDB_REPORT* get_report(bool create = false) const;
    /// Saves the reports as they stand, so that a viewer can show them while the stage goes on.
    bool write_reports() const;

    // Progress

    /// The band of the whole compile's progress, in per cent, that the values set from now on are spread over.
    void set_progress_range(int start, int end);
    /// 0 to 100 within the band.
    void set_progress(int percent);
    int get_progress_start() const { return m_progress_start; }
    int get_progress_end() const { return m_progress_end; }
    int get_progress() const { return m_progress; }
    int get_overall_progress() const
    {
        return m_progress_start + (m_progress_end - m_progress_start) * m_progress / 100;
    }

    // Kind of run. All are false in an ordinary compile.

    /// I/O assignment analysis.
    bool is_check_ios() const { return m_check_ios; }
    void set_check_ios(bool value) { m_check_ios = value; }
    /// I/O assignment analysis on behalf of an editor, while the user assigns pins.
    bool is_live_io_check() const { return m_live_io_check; }
    void set_live_io_check(bool value) { m_live_io_check = value; }
    bool is_early_timing_estimate() const { return m_early_timing_estimate; }
    void set_early_timing_estimate(bool value) { m_early_timing_estimate = value; }
    bool is_io_smart_recompile() const { return m_io_smart_recompile; }
    void set_io_smart_recompile(bool value) { m_io_smart_recompile = value; }
    /// Engineering change.
    bool is_fitter_eco() const { return m_fitter_eco; }
    void set_fitter_eco(bool value) { m_fitter_eco = value; }
    bool is_brackwen() const { return m_brackwen; }
    void set_brackwen(bool value) { m_brackwen = value; }
    /// The incremental kind of Brackwen compile, which adds the embedded logic analyser to a finished fit.
    bool is_incremental_tapwell() const { return m_incremental_tapwell; }
    void set_incremental_tapwell(bool value) { m_incremental_tapwell = value; }
    /// A structured-ASIC compile of the post-fit netlist migrated from its FPGA prototype.
    bool is_castline_atm() const { return m_castline_atm; }
    void set_castline_atm(bool value) { m_castline_atm = value; }
    /// The fit stops before its post-fit operations, which a later run resumes from the database.
    bool writes_post_operations_database() const { return m_write_post_operations_database; }
    void set_write_post_operations_database(bool value) { m_write_post_operations_database = value; }
    bool is_post_operations_only() const { return m_post_operations_only; }
    void set_post_operations_only(bool value) { m_post_operations_only = value; }
    /// The fitter prepares the netlist and writes the constrained locations back, but starts no engine.
    bool is_no_place_and_route() const { return m_no_place_and_route; }
    void set_no_place_and_route(bool value) { m_no_place_and_route = value; }
    bool skips_post_check() const { return m_skip_post_check; }
    void set_skip_post_check(bool value) { m_skip_post_check = value; }

    // What follows from the kind of run

    bool is_periphery_only() const { return m_check_ios || m_live_io_check; }
    /// Logic cells, registers, RAMs and DSP blocks take no user constraints.
    bool skips_core_constraints() const { return is_periphery_only(); }
    /// Neither the preparation nor placement and routing run.
    bool skips_fitting() const { return m_post_operations_only; }
    bool skips_post_operations() const { return m_write_post_operations_database; }
    bool reuses_post_fit_netlist() const
    {
        return m_fitter_eco || m_brackwen || m_incremental_tapwell || m_castline_atm;
    }
    /// The routing that the netlist was loaded with is the routing of the result.
    bool keeps_loaded_routing() const { return m_io_smart_recompile || m_post_operations_only; }
    /// The atoms are placed although the routing netlist stays empty.
    bool has_placement_without_routing() const { return m_early_timing_estimate; }
    bool forbids_post_fit_rcf() const { return m_early_timing_estimate || is_periphery_only(); }
    /// An estimate's pin locations are not final, and a live check leaves no files.
    bool writes_no_pin_file() const { return m_early_timing_estimate || m_live_io_check; }

    // What the fitter tells the flow

    /// The engineering change needs no placement and routing.
    bool eco_skips_vpr() const { return m_eco_skip_vpr; }
    void set_eco_skip_vpr(bool value) { m_eco_skip_vpr = value; }
    /// The physical delay annotation ran as part of the fit.
    bool fitter_ran_dat() const { return m_fitter_ran_dat; }
    void set_fitter_ran_dat(bool value) { m_fitter_ran_dat = value; }
    bool fit_failed() const { return m_fit_failed; }
    void set_fit_failed(bool value) { m_fit_failed = value; }

private:
    std::string m_project_name;
    std::string m_revision_name;
    std::string m_project_directory;

    DEV_FAMILY_ENUM m_base_family{};
    DEV_FAMILY_ENUM m_internal_family{};
    DEV_FAMILY_ENUM m_external_family{};
    DEV_PART_ENUM m_part;

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_instance = nullptr;
    std::vector<std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>> m_owned_cap_instances;

    int m_progress_start = 0;
    int m_progress_end = 100;
    int m_progress = 0;

    bool m_check_ios = false;
    bool m_live_io_check = false;
    bool m_early_timing_estimate = false;
    bool m_io_smart_recompile = false;
    bool m_fitter_eco = false;
    bool m_brackwen = false;
    bool m_incremental_tapwell = false;
    bool m_castline_atm = false;
    bool m_write_post_operations_database = false;
    bool m_post_operations_only = false;
    bool m_no_place_and_route = false;
    bool m_skip_post_check = false;
    bool m_eco_skip_vpr = false;
    bool m_fitter_ran_dat = false;
    bool m_fit_failed = false;
};
