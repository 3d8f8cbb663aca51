// The results of delay annotation: one timing manager for each model that has been annotated.
#pragma once

#include "platform/netlist/cdb_atom_map.h"
#include "platform/timing/dtm_atom_node.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;

// What an input's delay is estimated from.
enum class TAPI_WIRE_SOURCE { FANOUT, PLACEMENT, ROUTING };

class TAPI_TIMING_MANAGER {
public:
    explicit TAPI_TIMING_MANAGER(dat_timing_models model) : m_model(model) {}

    dat_timing_models get_model() const { return m_model; }
    // Null for an atom that is not annotated, and for a structured-ASIC cell, which the model does not cover.
    const DTM_ATOM_NODE* get_dtm_node(const CDB_ATOM_NODE* atom) const;

    // Where the design lacks the wanted information, the next best serves.
    void annotate_atom(CDB_ATOM_NODE* atom, TAPI_WIRE_SOURCE source,
                       TAPI_INPUT_DELAYS input_delays = TAPI_INPUT_DELAYS::GIVEN);
    // The same in two steps, so that a pass over many atoms can take the first on a few threads and the second in
    // the atoms' order: annotate_inputs() gives the atom's inputs their delays and adds what the model keeps of them
    // to `annotations`, reading only the atoms, their routing and the device, which nothing may change meanwhile; it
    // may run on any thread, for an atom that no other call has at the time. keep() then keeps what the atoms added,
    // as annotate_atom() would have for each of them in turn.
    class ANNOTATIONS;
    void annotate_inputs(CDB_ATOM_NODE* atom, TAPI_WIRE_SOURCE source, ANNOTATIONS& annotations,
                         TAPI_INPUT_DELAYS input_delays = TAPI_INPUT_DELAYS::GIVEN) const;
    void keep(const ANNOTATIONS& annotations);
    // Makes room for so many atoms and the delays of so many connections, which the annotation of a whole netlist
    // knows beforehand.
    void reserve(std::size_t atoms, std::size_t connections)
    {
        m_nodes.reserve(atoms);
        m_iterm_delays.reserve(connections);
    }
    // The atom's inputs have delays that only its placement can tell.
    static bool needs_physical_pass(const CDB_ATOM_NODE* atom);
    // Annotates from placement and routing every atom that is not flagged CDB_NODE_FLAG_SEEN.
    void run_physical_pass(CDB_CHIP_DB_ENTRY* chip);
    // Puts this model's delays back on the inputs of the atoms.
    void update_iterms(CDB_ATOM_NETLIST* netlist) const;
    void clear();

private:
    using ITERM_KEY = std::tuple<int, DB_INPUT_PORT_TYPE, std::uint16_t>;
    using ITERM_DELAY = std::pair<ITERM_KEY, int>;
    static ITERM_KEY key_of(const CDB_ATOM_ITERM* iterm);
    // A structured-ASIC cell has none.
    static bool has_model(const CDB_ATOM_NODE* atom);
    int wire_delay_of(const CDB_ATOM_ITERM* iterm, TAPI_WIRE_SOURCE source) const;
    void add_iterm_delay(const ITERM_KEY& key, int delay);
    // The same for each of these delays in turn.
    void keep_iterm_delays(std::span<const ITERM_DELAY> delays);
    // The delay of the input among the sorted ones; null when they hold none.
    ITERM_DELAY* find_sorted_iterm_delay(const ITERM_KEY& key);
    // Sorts the delays, keeping the last of each input.
    void compact_iterm_delays() const;

    dat_timing_models m_model;
    CDB_ATOM_MAP<std::optional<DTM_ATOM_NODE>> m_nodes; // by atom id
    // Every connection of the design has a delay, so they lie in an array, a third of a tree's size. They come in the
    // order of the atoms and their inputs, which keeps the array sorted; one that comes again while the array is
    // sorted takes the place of the delay before, so that an annotation that does not start afresh needs no more
    // room; one that comes out of order, or again after that, is appended, and the array is sorted again once the
    // appended part outgrows the sorted one or a delay is looked up.
    mutable std::vector<ITERM_DELAY> m_iterm_delays;
    mutable std::size_t m_sorted_iterm_delays = 0;
    std::size_t m_next_sorted_iterm_delay = 0; // the sorted delay after the one that an input found last
};

// What annotating some atoms leaves the model to keep: in the order of the atoms, the model of each that has one, and
// the delay of each connected input.
class TAPI_TIMING_MANAGER::ANNOTATIONS {
private:
    friend class TAPI_TIMING_MANAGER;
    std::vector<std::pair<int, DTM_ATOM_NODE>> m_nodes; // by atom id
    std::vector<ITERM_DELAY> m_delays;
};

// Where a model is taken, DAT_ALL_MODELS stands for each of them.
class TAPI_DB_MANAGER {
public:
    TAPI_TIMING_MANAGER* get_timing_manager(dat_timing_models model) const; // null when it is not annotated
    TAPI_TIMING_MANAGER& get_or_create_timing_manager(dat_timing_models model);

    // The model that the atoms answer with; null before the first annotation.
    TAPI_TIMING_MANAGER* get_current_timing_manager() const { return m_current; }
    void set_current_timing_manager(TAPI_TIMING_MANAGER* manager) { m_current = manager; }

    // Keeps the managers, without their delays.
    void invalidate();
    void discard(dat_timing_models model);
    // Leaves the delays on the current netlist, with which they are saved; those of the default model go on last.
    void commit(dat_timing_models model) const;

private:
    std::map<dat_timing_models, std::unique_ptr<TAPI_TIMING_MANAGER>, std::greater<>> m_managers;
    TAPI_TIMING_MANAGER* m_current = nullptr;
};

TAPI_DB_MANAGER* tapi_get_db_manager();
