#pragma once

#include "platform/timing/tapi_db_manager.h"

#include <cstdint>
#include <future>
#include <optional>
#include <vector>

class CDB_ATOM_NETLIST;
class CMP_FACADE;

// What TAPI_ROOT::start() gives every atom of a netlist for each of a few models from an estimate that reads only the
// atoms and their fan-outs, made on a thread of its own while the atoms' kinds, connections and delay chains stand:
// they may not change until it is taken or let go, which waits for it. A start that estimates so and leaves the inputs
// their delays takes it where it was made of the start's netlist and no edit of it has been counted since.
class TAPI_ANNOTATION_AHEAD {
public:
    TAPI_ANNOTATION_AHEAD(const CDB_ATOM_NETLIST& atoms, const std::vector<dat_timing_models>& models);

    // The model's annotation, where it suits; nullopt otherwise.
    std::optional<TAPI_TIMING_MANAGER::ANNOTATIONS> take_if_made_of(const CDB_ATOM_NETLIST& atoms,
                                                                    dat_timing_models model);

private:
    using MADE = std::vector<std::pair<dat_timing_models, TAPI_TIMING_MANAGER::ANNOTATIONS>>;

    const CDB_ATOM_NETLIST& m_atoms;
    std::uint64_t m_change_count; // of the atoms' netlist as the making started
    std::future<MADE> m_making;
    std::optional<MADE> m_made; // once a start has waited for it
};

// The timing annotator: gives the atoms of a compile, and their inputs, the delays of a timing model.
class TAPI_ROOT {
public:
    using INVOKE_MODE = TAPI_INVOKE_MODE;

    // An incremental run keeps what the model knows of atoms that have left the netlist.
    TAPI_ROOT(CMP_FACADE* facade, bool incremental) : m_facade(facade), m_incremental(incremental) {}

    // Annotates every atom and makes the model the current one. `physical` asks for the routing's delays whatever the
    // mode, and `post_map_routing` for estimates that ignore placement. False without a netlist or for no one model.
    bool start(INVOKE_MODE mode, bool physical, dat_timing_models model, bool post_map_routing,
               TAPI_INPUT_DELAYS input_delays = TAPI_INPUT_DELAYS::GIVEN, TAPI_ANNOTATION_AHEAD* ahead = nullptr);
    void update_cdb_iterms_with_timing_model_database(dat_timing_models model);

    // Annotating a few atoms. The model is the current one from the set-up to the clean-up.
    void incremental_atom_annotation_setup_and_set_cdb_timing_manager(dat_timing_models model, INVOKE_MODE mode);
    // The I/O buffers' delays depend on one another, so all of them are annotated again.
    void run_parallel_aiot();
    void incremental_annotate_single_atom(CDB_ATOM_NODE* atom);
    void incremental_atom_annotation_cleanup_and_restore_cdb_timing_manager();

    // After delay chains were set, and before routing.
    void update_io_atoms_delay_chain_timing(dat_timing_models model);
    void update_pll_atoms_delay_chain_timing(dat_timing_models model);
    void update_io_atoms_delay_pre_route();
    void update_pll_atoms_delay_pre_route();

private:
    using ATOM_TEST = bool (*)(const CDB_ATOM_NODE*);

    CDB_ATOM_NETLIST* get_netlist() const;
    void annotate_atoms(dat_timing_models model, TAPI_WIRE_SOURCE source, ATOM_TEST is_wanted,
                        TAPI_INPUT_DELAYS input_delays = TAPI_INPUT_DELAYS::GIVEN);
    void annotate_every_atom_from_routing(TAPI_TIMING_MANAGER& manager, TAPI_INPUT_DELAYS input_delays);

    CMP_FACADE* m_facade;
    bool m_incremental;
    TAPI_WIRE_SOURCE m_incremental_source = TAPI_WIRE_SOURCE::FANOUT;
    TAPI_TIMING_MANAGER* m_manager_before_setup = nullptr;
};
