#include "comp/rpt/routing/rpt_lab_signals.h"

#include "comp/rpt/rpt_atom_walk.h"
#include "comp/rpt/rpt_pointer_set.h"

#include <algorithm>

namespace {

using ATOM = const CDB_ATOM_NODE*;

// The LABs' atoms in one list, walked with their terminals asked of the memory ahead, and where each LAB starts in it.
struct LAB_ATOMS {
    explicit LAB_ATOMS(std::span<const RPT_LAB> labs)
    {
        for (const RPT_LAB& lab : labs) {
            starts.push_back(atoms.size());
            atoms.insert(atoms.end(), lab.begin(), lab.end());
        }
    }

    std::vector<ATOM> atoms;
    std::vector<std::size_t> starts;
};

void find_inputs(std::span<const RPT_LAB> labs, const LAB_ATOMS& lab_atoms, RPT_LAB_SIGNALS& signals)
{
    // The LAB's own outputs are at hand, unlike the atoms that drive it.
    std::vector<const CDB_ATOM_OTERM*> own_outputs;
    // The LAB's inputs with a source, in order, kept until its own outputs are all known.
    std::vector<std::pair<const CDB_ATOM_ITERM*, const CDB_ATOM_OTERM*>> sourced_inputs;
    RPT_POINTER_SET is_own_output, is_signal_seen;
    const auto end_lab = [&] {
        is_own_output.reset(own_outputs.size());
        for (const CDB_ATOM_OTERM* output : own_outputs)
            is_own_output.insert(output);
        is_signal_seen.reset(sourced_inputs.size());
        for (const auto& [input, source] : sourced_inputs)
            if (!is_own_output.contains(source) && is_signal_seen.insert(source))
                signals.inputs.push_back(input);
        signals.input_ends.push_back(signals.inputs.size());
        own_outputs.clear();
        sourced_inputs.clear();
    };
    // A LAB ends where the next starts, and the last at the end of the list.
    std::size_t visited = 0;
    std::size_t lab = 0;
    const auto end_labs_done = [&] {
        for (; lab < labs.size() && visited == lab_atoms.starts[lab] + labs[lab].size(); ++lab)
            end_lab();
    };
    end_labs_done();
    rpt_visit_scattered_atoms(lab_atoms.atoms, RPT_VISITED_TERMINALS::INPUTS, [&](ATOM atom) {
        own_outputs.insert(own_outputs.end(), atom->oterms().begin(), atom->oterms().end());
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            if (const CDB_ATOM_OTERM* source = input->get_source())
                sourced_inputs.emplace_back(input, source);
        ++visited;
        end_labs_done();
    });
}

void count_outputs(std::span<const RPT_LAB> labs, const LAB_ATOMS& lab_atoms, RPT_LAB_SIGNALS& signals)
{
    signals.outputs.resize(labs.size());
    signals.leaving_outputs.resize(labs.size());
    // A load leaves the LAB when its atom is none of the LAB's, which are at hand, where the load's atom lies far from
    // it in memory. Most loads lie within the LAB, but the first that leaves it is most often the first, which the
    // walk asks of the memory ahead with the outputs.
    RPT_POINTER_SET is_lab_atom;
    const auto leaves_lab = [&](const CDB_ATOM_ITERM* input) { return !is_lab_atom.contains(input->get_my_node()); };
    std::size_t visited = 0, lab = 0, next_lab = 0;
    rpt_visit_scattered_atoms(lab_atoms.atoms, RPT_VISITED_TERMINALS::OUTPUTS_AND_FIRST_LOADS, [&](ATOM atom) {
        for (; next_lab < lab_atoms.starts.size() && lab_atoms.starts[next_lab] == visited; ++next_lab) {
            lab = next_lab;
            is_lab_atom.reset(labs[lab].size());
            for (const CDB_ATOM_NODE* lab_atom : labs[lab])
                is_lab_atom.insert(lab_atom);
        }
        ++visited;
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            if ((output->is_used_as(DB_COMB_OUT) || output->is_used_as(DB_REG_OUT)) && output->has_fanout()) {
                ++signals.outputs[lab];
                signals.leaving_outputs[lab] += std::ranges::any_of(output->fanouts(), leaves_lab);
            }
    });
}

} // namespace

RPT_LAB_SIGNALS rpt_find_lab_signals(std::span<const RPT_LAB> labs)
{
    const LAB_ATOMS lab_atoms(labs);
    RPT_LAB_SIGNALS signals;
    find_inputs(labs, lab_atoms, signals);
    count_outputs(labs, lab_atoms, signals);
    return signals;
}
