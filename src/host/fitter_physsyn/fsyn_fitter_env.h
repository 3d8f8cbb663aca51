// The environment in which physical synthesis works on the netlist of the live fitter run: the atoms by id, the
// fitter's device grid, its atom-modification rules and its timing. Every edit goes through the fitter's design, so
// that the run's tables follow the netlist.
#pragma once

#include "platform/placement/csyn_expert_interface.h"
#include "platform/synth_env/csyn_env.h"

class FITCC_ENV;

class FSYN_FITTER_ENV : public CSYN_ENV, public CSYN_FSYN_ENV {
public:
    // A fitter run must be live.
    FSYN_FITTER_ENV(CMP_FACADE* cmp, int chip_index);

    // The environment's own expert, kept until it is freed.
    CSYN_EXPERT_INTERFACE* get_fsyn_expert() override { return CSYN_ENV::get_fsyn_expert(); }

    bool create_tdc_utility(std::unique_ptr<TDC_UTILITY>* result, int flags) override;
    std::string get_atom_name(int atom_id) const override;
    CDB_ATOM_NODE* get_atom(int atom_id) const override;
    int get_num_atom_ids() const override;
    bool insert_atom(CDB_ATOM_NODE* atom, bool flag) override;
    void delete_atom(CDB_ATOM_NODE* atom) override;
    CDB_ATOM_NODE* duplicate_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE usage) override;
    int get_grid_width() const override;
    int get_grid_height() const override;
    int get_num_sites_of_atom_type(int wysiwyg_type) const override;
    int get_element_at(int x, int y, int z) const override;
    DEV_FAMILY_ENUM get_base_family() const override;
    bool atom_mod_refused(int atom_id, e_AMM_ATOM_MOD_OPS op) override;
    bool atom_mod_allowed_for_oterm(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* request,
                                    AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose) override;
    bool atom_mod_allowed_for_atom(int atom_id, e_AMM_ATOM_MOD_OPS op, const char* request, AMM_REASON_SET* reasons,
                                   std::vector<MSG_PTR>* messages, bool verbose) override;
    float get_distance(int x1, int y1, int x2, int y2) const override;
    void get_progress_range(int* start_percent, int* end_percent) const override;
    DEV_PART_ENUM get_part() const override;
    void set_options_for_duplicated_name(const std::string& first, const std::string& second) override;
    // The fitter asks for no particular work.
    const char* get_option_string() const override { return ""; }

private:
    FITCC_ENV* m_fitter;
};
