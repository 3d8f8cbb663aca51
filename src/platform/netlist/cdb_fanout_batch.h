// The fan-outs of a run of outputs, walked so that the memory fetches many of them at once.
#pragma once

#include "platform/base/fetch_ahead.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"

#include <cstddef>
#include <span>
#include <vector>

// An output's inputs lie in atoms all over a large netlist, far beyond the processor's caches, and they are a chain,
// each found from the one before: walked one output after another, each input, and then its atom, would wait for the
// memory in turn. So the outputs of a batch are gathered first, each one's first input asked for as it comes and the
// next few of every chain in rounds once all have come; only then are the chains walked, each input's atom asked for
// as it is met, by which time most of the inputs have come, and the inputs are read back in the order of the outputs.
class CDB_FANOUT_BATCH {
public:
    CDB_FANOUT_BATCH()
    {
        m_outputs.reserve(k_outputs);
        m_chains.reserve(k_outputs);
        m_inputs.reserve(k_inputs);
        m_ends.reserve(k_outputs);
    }

    /// Whether the batch is full, and is to be gathered.
    bool add(const CDB_ATOM_OTERM& output)
    {
        m_outputs.push_back(&output);
        if (const CDB_ATOM_ITERM* first = output.get_first_fanout())
            fetch_ahead(first);
        return m_outputs.size() >= k_outputs;
    }
    /// Walks the chains of the outputs added since the batch was last cleared, and answers their inputs, those of one
    /// output after another's in the order in which the outputs came.
    std::span<CDB_ATOM_ITERM* const> gather()
    {
        walk_ahead();
        for (const CDB_ATOM_OTERM* output : m_outputs) {
            for (CDB_ATOM_ITERM* input : output->fanouts()) {
                m_inputs.push_back(input);
                input->get_my_node()->fetch_id_ahead();
            }
            m_ends.push_back(m_inputs.size());
        }
        return m_inputs;
    }
    /// Where each output's inputs end among those gathered, one for each output in its order.
    std::span<const std::size_t> ends() const { return m_ends; }
    /// Empties the batch for the outputs to come.
    void clear()
    {
        m_outputs.clear();
        m_inputs.clear();
        m_ends.clear();
    }

private:
    // Enough for the memory to fetch many inputs and atoms at once, and few enough that the first of them are still in
    // the cache when they are read: about as many inputs as the batch of outputs has, on average.
    static constexpr std::size_t k_outputs = 64;
    static constexpr std::size_t k_inputs = 256;
    static constexpr int k_rounds_ahead = 4;

    // The outputs' first inputs were asked for as the outputs came; each round asks for the next input of every chain,
    // which the round before asked for.
    void walk_ahead()
    {
        m_chains.clear();
        for (const CDB_ATOM_OTERM* output : m_outputs)
            m_chains.push_back(output->get_first_fanout());
        for (int round = 0; round < k_rounds_ahead; ++round)
            for (const CDB_ATOM_ITERM*& input : m_chains)
                if (input && (input = input->get_next_fanout()))
                    fetch_ahead(input);
    }

    std::vector<const CDB_ATOM_OTERM*> m_outputs; // in the order in which they came
    std::vector<const CDB_ATOM_ITERM*> m_chains;  // the input of each output that the rounds ahead have reached
    std::vector<CDB_ATOM_ITERM*> m_inputs;        // of the outputs in turn
    std::vector<std::size_t> m_ends;              // of each output's inputs among them, as many as the outputs
};
