// What the physical-synthesis expert sees of a merged netlist: its atoms by id, its placement grid, the rules of
// the atom-modification manager and the timing that the previous fit saved. Every atom that the expert inserts is
// recorded for the callback.
#pragma once

#include "platform/synth_env/csyn_env.h"
#include "platform/timing/tdc_utility.h"

#include <memory>
#include <unordered_map>
#include <vector>

// Forward declarations suffice for these types, since the header uses them only through pointers,
// references and a unique_ptr.
class AMM_ATOM_MOD_MANAGER;
class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_ITERM;
class DDKN_PLACE_INFO;
class IDU_PARTITION;
class ZTK_RR_DEVICE_SCOPE;

// The environment owns the device scope through its unique_ptr; the manager, the utility and the
// list of inserted atoms are plain pointers, so the types here give it no ownership of them.
class ZTK_RR_FSYN_ENV : public CSYN_ENV {
public:
    static constexpr int k_num_option_strings = 3;

    ZTK_RR_FSYN_ENV(CMP_FACADE* cmp, CDB_CHIP_DB_ENTRY* chip, HDB_CMP_ACTION_PT_INSTANCE* cap,
                    AMM_ATOM_MOD_MANAGER* amm, const IDU_PARTITION* partition,
                    std::vector<CDB_ATOM_NODE*>* inserted_atoms);
    // It has to be defined where ZTK_RR_DEVICE_SCOPE is complete, because m_device is a unique_ptr
    // to a type that this header only declares. A destructor defaulted here would not compile for
    // users of the header.
    ~ZTK_RR_FSYN_ENV() override;

    bool create_tdc_utility(std::unique_ptr<TDC_UTILITY>* result, int flags) override;
    std::string get_atom_name(int atom_id) const override;
    CDB_ATOM_NODE* get_atom(int atom_id) const override;
    // This is the length of the id table and not a count of the atoms that are still alive.
    int get_num_atom_ids() const override { return static_cast<int>(m_nodes_by_id.size()); }
    bool insert_atom(CDB_ATOM_NODE* atom, bool flag) override;
    void delete_atom(CDB_ATOM_NODE* atom) override;
    CDB_ATOM_NODE* duplicate_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE usage) override;
    // The width reads -1 until m_nx has been set, and the height behaves likewise.
    int get_grid_width() const override { return m_nx; }
    int get_grid_height() const override { return m_ny; }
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
    const char* get_option_string() const override;

    void index_atoms();
    // The index is stored as given, without a range check.
    void set_option_index(int index) { m_option_index = index; }
    bool is_netlist_modified() const { return m_netlist_modified; }
    AMM_ATOM_MOD_MANAGER* get_amm() const { return m_amm; }

private:
    // The manager's answer, kept to the one operation that rapid recompile lets the expert make.
    const DDKN_PLACE_INFO& place_info() const;
    // The manager's verdict comes in as an argument, so the manager has to be asked before this is
    // called.
    bool limit_to_duplication(bool is_register, e_AMM_ATOM_MOD_OPS op, bool manager_allows,
                              AMM_REASON_SET* reasons) const;

    AMM_ATOM_MOD_MANAGER* m_amm;
    AMM_ATOM_MOD_UTILITY* m_amu = nullptr;
    std::unique_ptr<ZTK_RR_DEVICE_SCOPE> m_device;
    std::vector<CDB_ATOM_NODE*> m_nodes_by_id;
    std::vector<CDB_ATOM_NODE*>* m_inserted_atoms;
    int m_option_index = 0;
    int m_nx = -1;
    int m_ny = -1;
    bool m_netlist_modified = false;
    // It has no default value, unlike the members around it, so the constructor must set it.
    bool m_debug;
};

// Slack queries answered from the timing that the previous fit saved, as it stood when the utility was made.
class ZTK_RR_TDC_UTILITY : public TDC_UTILITY {
public:
    explicit ZTK_RR_TDC_UTILITY(ZTK_RR_FSYN_ENV* env);

    bool setup_tdc_utility(int flags);

    // There is nothing to run, as the saved timing is not recomputed. A call after a change of the
    // netlist leaves the answers as they were.
    void perform_timing_analysis(bool /*quiet*/) override {}
    int get_figure_of_merit_from_tan() const override;
    int get_slack_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                int bus_index) const override;
    double get_slack_ratio_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                         int bus_index) const override;
    // The answer is 0.0 for every connection, so callers cannot rank connections by it.
    double get_slack_ratio_of_connection_from_oterm_type(const CDB_ATOM_NODE* /*atom_node*/,
                                                         DB_INPUT_PORT_TYPE /*input_port_type*/, int /*bus_index*/,
                                                         DB_OUTPUT_PORT_TYPE /*output_port_type*/) const override
    {
        return 0.0;
    }
    void set_deletion_of_tan_timing_assignments_during_rebuild(bool /*delete_assignments*/) override {}
    // The answer stays false even after the setter below was called with true, because that setter
    // drops its argument.
    bool get_reset_tdb_netlist_on_deletion() const override { return false; }
    void set_reset_tdb_netlist_on_deletion(bool /*reset*/) override {}
    // Nothing is copied, so a new atom gains no timing from its origin through this call.
    void copy_tan_timing_assignments(HDB_INSTANCE_NAME* /*from*/, HDB_INSTANCE_NAME* /*to*/) override {}

private:
    // Queries name a connection by atom, port type and bus index, while the maps are keyed by
    // terminal; this turns the one into the other.
    const CDB_ATOM_ITERM* find_iterm(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                     int bus_index) const;

    ZTK_RR_FSYN_ENV* m_env;
    // The key is the address of the input terminal, so an entry has meaning only while that
    // terminal exists.
    std::unordered_map<const CDB_ATOM_ITERM*, int> m_slacks;
    std::unordered_map<const CDB_ATOM_ITERM*, double> m_slack_ratios;
};
