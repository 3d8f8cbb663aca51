#pragma once

#include "platform/atom_mod_mgr/amm_types.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_family_trait.h"
#include "platform/timing/tdc_timing_modes.h"

#include <memory>
#include <string>
#include <vector>

class AMM_ATOM_MOD_UTILITY;
class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class CSYN_EXPERT_INTERFACE;
class CSYN_FSYN_ENV;
class FITCC_ATOM_DUP_UTILITY;
class FITCC_ATOM_MOD_DRC;
class FITCC_BRACKWEN;
class CUT_ATOM_IO;
class FITCC_CL_UTILITY;
class FITCC_CLOCK_REGION_CHECKER;
class FITCC_CONSTRAINT_REUSE_MANAGER;
class FITCC_DESIGN;
class FITCC_DEVICE;
class FITCC_ECO;
class FITCC_FAMILY_EXPERT;
class FITCC_FMAIN_INTERFACE;
class FITCC_FSYN_UTILITY;
class FITCC_INCREMENTAL_UTILITY;
class FITCC_LUT_RAM_CONVERSION_UTIL;
class FITCC_PERIPHERY_FLOW;
class FITCC_POST_FIT_DIRECTIVES_CACHE;
class FITCC_RDB_TABLE;
class FITCC_REGISTER_PACKING_HINTS_FOR_VPR;
class FITCC_SAVE_RESTORE;
class FITCC_TDC_UTILITY;
class FITCC_TIMING_AHEAD;
class FMAIN_XACTO_REGION_LIST;
class HDB_CMP_ACTION_PT_INSTANCE;
class PCC_ENV;

enum FITTER_STAGE : int {
    FITTER_STAGE_PREPARATION,
    FITTER_STAGE_PLACE_AND_ROUTE,
    FITTER_STAGE_POST_OPERATIONS,
    MAX_FITTER_STAGE
};

enum FITCC_TDC_UTILITY_REQUEST_TYPE : int { MUST_REFLECT_NETLIST, CAN_IGNORE_CHANGES };

// Everything that belongs to one fitter run. One environment is live at a time.
class FITCC_ENV {
public:
    using DEVICE_FACTORY_FN = FITCC_DEVICE* (*)(FITCC_ENV* env);

    // What the host registers before a run. The objects stay the host's, and the end of the run forgets them all.
    static void set_family_expert(FITCC_FAMILY_EXPERT* expert);
    static FITCC_FAMILY_EXPERT* get_family_expert() { return s_family_expert; }
    static void set_fitcc_device_factory_fn(DEVICE_FACTORY_FN factory);
    static void set_atom_dup_util(FITCC_ATOM_DUP_UTILITY* utility);
    static FITCC_ATOM_DUP_UTILITY* get_atom_dup_util() { return s_atom_dup_util; }
    static void set_lut_ram_conversion_util(FITCC_LUT_RAM_CONVERSION_UTIL* utility);
    static FITCC_LUT_RAM_CONVERSION_UTIL* get_lut_ram_conversion_util() { return s_lut_ram_conversion_util; }
    static void set_fsyn_util(FITCC_FSYN_UTILITY* utility);
    static FITCC_FSYN_UTILITY* get_fsyn_util() { return s_fsyn_util; }

    // The live environment, already while it is being built; null between runs.
    static FITCC_ENV* get_env() { return s_env; }

    // A factory given here replaces the registered one.
    FITCC_ENV(CMP_FACADE* cmp, int chip_index, DEVICE_FACTORY_FN factory = nullptr);
    virtual ~FITCC_ENV();
    FITCC_ENV(const FITCC_ENV&) = delete;
    FITCC_ENV& operator=(const FITCC_ENV&) = delete;

    // Builds the design model, the regions and the modification check anew after the netlist was replaced.
    void recreate_design();

    CMP_FACADE* get_cmp() const { return m_cmp; }
    HDB_CMP_ACTION_PT_INSTANCE* get_cap() const;
    CDB_ATOM_NETLIST* get_atom_netlist() const { return m_atom_netlist; }
    CDB_CHIP_DB_ENTRY* get_chip_db_entry() const { return m_chip_db_entry; }
    BPM_BOUNDARY_PORT_MANAGER* get_boundary_port_manager() const { return m_boundary_port_manager; } // may be null
    FITCC_DEVICE* get_device() const { return m_device.get(); }
    FITCC_DESIGN* get_design() const { return m_design.get(); }
    FMAIN_XACTO_REGION_LIST* get_xacto_region_list() const;
    FITCC_ATOM_MOD_DRC* get_atom_mod_drc() const;
    PCC_ENV* get_fpp_env() const { return m_pcc_env; } // may be null
    FITCC_POST_FIT_DIRECTIVES_CACHE* get_post_fit_directives_cache() const
    {
        return m_fitcc_post_fit_directives_cache.get();
    }
    FITCC_INCREMENTAL_UTILITY* get_netlist_reuse_utility() const { return m_netlist_reuse_utility.get(); }
    FITCC_CONSTRAINT_REUSE_MANAGER* get_constraint_reuse_manager() const { return m_constraint_reuse_manager.get(); }
    FITCC_BRACKWEN* get_brackwen() const { return m_fitcc_brackwen.get(); }
    FITCC_ECO* get_eco() const { return m_fitcc_eco.get(); }
    FITCC_CL_UTILITY* get_cl_utility() const { return m_fitcc_cl_utility.get(); }
    // Null when the base family's atoms have no pins, pads or buffers of their own.
    const CUT_ATOM_IO* get_cut_atom_io() const { return m_cut_atom_io.get(); }
    DEV_FAMILY_ENUM get_internal_family_code() const { return m_internal_family_code; }
    DEV_FAMILY_ENUM get_base_family_code() const { return m_base_family_code; }

    // The kind of run.
    bool is_io_smart_recompile() const;
    bool is_castline_compile_using_post_fit_netlist() const;
    bool fast_fit_compilation_was_requested() const;
    std::string get_project_name() const;
    std::string get_dir_name() const;

    // What the retry loop, the family and the engine tell each other.
    int get_num_fitting_attempts() const { return m_num_fitting_attempts; }
    void increment_num_fitting_attempts() { ++m_num_fitting_attempts; }
    int get_num_register_packing_attempts() const { return m_num_register_packing_attempts; }
    void increment_num_register_packing_attempts() { ++m_num_register_packing_attempts; }
    void reset_num_register_packing_attempts() { m_num_register_packing_attempts = 0; }
    bool fitting_retry_is_enabled() const { return m_fitting_retry_enabled; }
    void enable_fitting_retry() { m_fitting_retry_enabled = true; }
    FITCC_REGISTER_PACKING_HINTS_FOR_VPR* get_register_packing_hints_for_vpr() const
    {
        return m_register_packing_hints_for_vpr;
    }
    // The hints outlive the environment unless the family frees them.
    void set_register_packing_hints_for_vpr(FITCC_REGISTER_PACKING_HINTS_FOR_VPR* hints)
    {
        m_register_packing_hints_for_vpr = hints;
    }
    void free_register_packing_hints_for_vpr();
    void report_fitter_status(int percent, FITTER_STAGE current_fitter_stage) const;

    // Timing-driven compilation.
    bool tdc_is_on() const { return m_tdc_mode != TDC_MODE::OFF; }
    FITCC_TDC_UTILITY* get_tdc_utility_ptr() const { return m_tdc_utility.get(); } // never creates one
    FITCC_TDC_UTILITY*
    get_tdc_utility_or_create_if_necessary(FITCC_TDC_UTILITY_REQUEST_TYPE request_type = MUST_REFLECT_NETLIST,
                                           TAPI_INVOKE_MODE invoke_mode = TAPI_INVOKE_POST_SYNTHESIS,
                                           dat_timing_models timing_model = DAT_ALL_MODELS, bool skip_dat = false,
                                           bool force_post_map_routing = false, bool force_utility_creation = false,
                                           bool force_tdb_netlist_builds_from_scratch = false);
    // As the call above with its defaults, for a caller that analyses the timing netlist at once with the delays that
    // the connected inputs carry, which they keep: a utility made for it indexes the edges by pin beside the analysis
    // (FITCC_TDC_UTILITY::OPTIONS::index_beside), and takes the timing netlist and the annotation made ahead where
    // they suit.
    FITCC_TDC_UTILITY* get_tdc_utility_indexed_beside(FITCC_TIMING_AHEAD* timing_ahead = nullptr);
    // The timing netlist and the annotation that the call above would make were it made now, started on threads of
    // their own for a caller that makes the call once it has done work that changes none of the atoms' kinds,
    // connections and delay chains; null where the call would make none, another timing netlist stands, or the
    // netlist is small.
    std::unique_ptr<FITCC_TIMING_AHEAD> start_timing_ahead() const;
    void provide_timing_info_access();
    void delete_tdc_utility_completely();
    void cleanup_tan_after_register_duplication();
    bool tdc_utility_reflects_atom_netlist_exactly() const;
    // The mode is settled by the constructor: calling either of these is an internal error.
    void set_tdc_on();
    void set_tdc_off();

    // Every edit of the netlist or of a constraint is announced here. The periphery placer is not told of its own.
    void indicate_that_atom_netlist_is_modified();
    void indicate_that_atom_netlist_is_modified(unsigned atom_id, bool from_periphery);
    void indicate_that_atom_netlist_is_modified(const std::vector<unsigned>* atom_id_vec, bool from_periphery);
    // False when nothing or everything changed since the timing netlist was built.
    bool get_vec_of_modified_atoms(std::vector<CDB_ATOM_NODE*>& atoms) const;

    // The checker exists only when the family asked for it.
    FITCC_CLOCK_REGION_CHECKER* get_clock_region_checker() const { return m_clock_region_checker.get(); }
    void alloc_and_load_clock_region_checker();
    void free_clock_region_checker();
    void clock_region_checker_dump(const char* name, int detail) const;

    // A utility that edits the netlist, keeps the design in step and files its edits in the table, if one is given.
    AMM_ATOM_MOD_UTILITY* create_atom_mod_utility_for_algorithm(e_AMM_ALGORITHM_TYPE_ENUM algorithm,
                                                                FITCC_RDB_TABLE* table);
    void free_atom_mod_utility_for_algorithm(AMM_ATOM_MOD_UTILITY* utility);

    // Physical synthesis, and the checkpoint from which a fit can be retried without its early pass.
    CSYN_EXPERT_INTERFACE* get_fsyn_expert();
    void free_fsyn_expert();
    void set_early_fsyn_did_something() { m_early_fsyn_did_something = true; }
    void clear_early_fsyn_did_something() { m_early_fsyn_did_something = false; }
    bool did_early_fsyn_do_something() const { return m_early_fsyn_did_something; }
    bool early_fsyn_netlist_exists() const { return m_early_fsyn_netlist != nullptr; }
    void save_early_fsyn_netlist();
    void restore_early_fsyn_netlist();
    void clear_early_fsyn_netlist();

    FITCC_PERIPHERY_FLOW* get_periphery_flow() const { return m_periph_flow; }
    void set_periphery_flow(FITCC_PERIPHERY_FLOW* flow); // not owned; null withdraws it

    // Engines ask for cluster back-annotation, which this fitter never has.
    bool ram_sublocation_constraints_exist() const { return false; }
    bool is_cluster_back_annotation_generated_ts_region(int) const { return false; }
    bool ram_atoms_are_cluster_back_annotated_together(int, int) const { return false; }
    void get_castline_sublocation_constraint(const char*, int*, int*) const {}
    // The check lives as long as the design does, whoever asks.
    void free_atom_mod_drc() {}

private:
    enum class TDC_MODE { OFF, NORMAL, EXTRA_EFFORT };
    struct TDC_REQUEST;

    void look_up_chip_entry();
    void fetch_boundary_port_manager();
    void choose_tdc_mode();
    void announce_fit_mode();
    void warn_of_hold_timing_risk() const;
    void create_region_list();
    void create_flow_utilities();
    bool records_keypoints() const;
    void settle_tdc_mode();
    bool is_brackwen_run() const;
    bool has_trait(DEV_FAMILY_TRAIT_ENUM trait) const;

    void get_start_and_end_progress_bar_perc_for_fitter_stage(FITTER_STAGE stage, int* start_perc, int* end_perc) const;
    CDB_ATOM_NODE* find_atom(unsigned atom_id) const;
    void taint_atom(unsigned atom_id);
    void notify_netlist_dependents(bool from_periphery);
    FITCC_TDC_UTILITY* get_or_create_tdc_utility(TDC_REQUEST request);
    bool tdc_utility_must_be_replaced(const TDC_REQUEST& request) const;
    bool tdc_utility_must_be_annotated(const TDC_REQUEST& request) const;
    void create_tdc_utility(const TDC_REQUEST& request);
    static void trace_tdc_rebuild(const TDC_REQUEST& request);
    void delete_or_reset_tdc_utility(bool reset);

    static FITCC_ENV* s_env;
    static FITCC_FAMILY_EXPERT* s_family_expert;
    static FITCC_ATOM_DUP_UTILITY* s_atom_dup_util;
    static FITCC_FSYN_UTILITY* s_fsyn_util;
    static DEVICE_FACTORY_FN s_fitcc_device_factory_fn;
    static FITCC_LUT_RAM_CONVERSION_UTIL* s_lut_ram_conversion_util;

    CMP_FACADE* m_cmp;
    int m_chip_index;
    CDB_CHIP_DB_ENTRY* m_chip_db_entry = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    BPM_BOUNDARY_PORT_MANAGER* m_boundary_port_manager = nullptr;
    DEV_FAMILY_ENUM m_base_family_code{};
    std::unique_ptr<CUT_ATOM_IO> m_cut_atom_io;
    DEV_FAMILY_ENUM m_internal_family_code{};

    std::unique_ptr<FITCC_DEVICE> m_device;
    std::unique_ptr<FITCC_DESIGN> m_design;
    std::unique_ptr<FITCC_FMAIN_INTERFACE> m_fitcc_fmain_interface;
    std::unique_ptr<FMAIN_XACTO_REGION_LIST> m_xacto_region_list;
    std::unique_ptr<FITCC_ATOM_MOD_DRC> m_fitcc_atom_mod_drc;
    std::unique_ptr<FITCC_CLOCK_REGION_CHECKER> m_clock_region_checker;
    std::unique_ptr<FITCC_TDC_UTILITY> m_tdc_utility;
    std::unique_ptr<CSYN_FSYN_ENV> m_fsyn_env;
    std::unique_ptr<FITCC_SAVE_RESTORE> m_early_fsyn_netlist;
    std::unique_ptr<FITCC_POST_FIT_DIRECTIVES_CACHE> m_fitcc_post_fit_directives_cache;
    std::unique_ptr<FITCC_INCREMENTAL_UTILITY> m_netlist_reuse_utility;
    std::unique_ptr<FITCC_CONSTRAINT_REUSE_MANAGER> m_constraint_reuse_manager;
    std::unique_ptr<FITCC_BRACKWEN> m_fitcc_brackwen;
    std::unique_ptr<FITCC_ECO> m_fitcc_eco;
    std::unique_ptr<FITCC_CL_UTILITY> m_fitcc_cl_utility;
    PCC_ENV* m_pcc_env = nullptr;
    FITCC_REGISTER_PACKING_HINTS_FOR_VPR* m_register_packing_hints_for_vpr = nullptr;
    FITCC_PERIPHERY_FLOW* m_periph_flow = nullptr;

    TDC_MODE m_tdc_mode = TDC_MODE::OFF;
    bool m_fast_fit = false;
    int m_num_fitting_attempts = 0;
    int m_num_register_packing_attempts = 0;
    bool m_fitting_retry_enabled = false;
    bool m_early_fsyn_did_something = false;
};
