// How a partition's synthesised atoms are told apart from those that its last fit was made from: their names, their
// shapes (each atom's type and the sources of the inputs that the partition drives) and the comparison of two
// netlists' shapes position by position or by name.
#pragma once

#include "platform/base/ztl_text_store.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CDB_ATOM_NODE;
class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_SHORT_PATHS;

// The name of an atom of a stored database, by its name id in the name tree that was stored with it, written over
// `text`: a walk that only looks its atoms up by name keeps one text for all of them rather than making one for each,
// and the paths that write them, the path of the last parent.
void ffit_write_stored_name(HDB_NAME_ID name_id, const HDB_CMP_ACTION_PT_INSTANCE& names, HDB_SHORT_PATHS& paths,
                            std::string& text);

// The names of a partition's atoms in the order of their netlist. The names' texts lie in a store of their own, which
// a move leaves where they are, rather than each in a text of its own.
struct FFIT_NAMED_ATOMS {
    std::vector<std::string_view> names;
    std::unique_ptr<ZTL_TEXT_STORE> texts = std::make_unique<ZTL_TEXT_STORE>();

    // `name` is the atom's name written over a text that every call may share.
    void add(const std::string& name) { names.push_back(ZTL_TEXT_STORE::view(texts->add(name))); }
};

FFIT_NAMED_ATOMS ffit_names_of_stored(const CDB_STORED_SHAPES& shapes, const HDB_CMP_ACTION_PT_INSTANCE& hierarchy);

// The partition's atoms as a stored netlist of them gives them: each input's source is the position of its atom among
// the partition's, or none where the partition does not drive it. The atoms, whose ids tell them apart, are found by
// id; the first of an id holds, and a source of another netlist may have the id of one of them.
CDB_STORED_SHAPES ffit_shapes_of_current(const std::vector<CDB_ATOM_NODE*>& atoms);

std::span<const CDB_STORED_INPUT> ffit_inputs_of(const CDB_STORED_SHAPES& shapes, std::size_t atom);

// What each atom is within its partition, by name: its type, and the source of each input that the partition drives,
// by name. Two synthesised netlists of a partition that agree on every atom's shape are the same netlist.
std::map<std::string, std::string> ffit_shapes_by_name(const FFIT_NAMED_ATOMS& named, const CDB_STORED_SHAPES& shapes);

// A synthesis of unchanged logic lists its atoms, and each atom its inputs, in the order of the one before. Where both
// netlists list the same names in the same order, the position of an atom stands for its name, and comparing the
// atoms position by position, on the type and on the port, bit and source position of each input that the partition
// drives, tells what comparing their shapes by name tells, without building the shapes: wholly where the names are
// unique, and where some name is shared only when every atom lists its inputs as the other does. The names are their
// paths, or the ids of names that stand for their paths.
class FFIT_SHAPES_IN_ORDER {
public:
    enum class VERDICT { SAME, DIFFERENT, UNKNOWN };

    template <class NAME>
    static VERDICT compare(const std::vector<NAME>& current_names, const CDB_STORED_SHAPES& current,
                           const std::vector<NAME>& stored_names, const CDB_STORED_SHAPES& stored)
    {
        if (current.atoms.size() != stored.atoms.size() || current_names != stored_names)
            return VERDICT::UNKNOWN;
        bool is_reordered = false;
        std::vector<DRIVEN_INPUT> current_inputs;
        std::vector<DRIVEN_INPUT> stored_inputs;
        for (std::size_t atom = 0; atom < current.atoms.size(); ++atom) {
            if (current.atoms[atom].type != stored.atoms[atom].type)
                return has_unique_names(current_names) ? VERDICT::DIFFERENT : VERDICT::UNKNOWN;
            if (have_same_driven_inputs(ffit_inputs_of(current, atom), ffit_inputs_of(stored, atom)))
                continue;
            driven_inputs(current, atom, &current_inputs);
            driven_inputs(stored, atom, &stored_inputs);
            std::ranges::sort(current_inputs);
            std::ranges::sort(stored_inputs);
            if (current_inputs != stored_inputs)
                return has_unique_names(current_names) ? VERDICT::DIFFERENT : VERDICT::UNKNOWN;
            is_reordered = true;
        }
        return !is_reordered || has_unique_names(current_names) ? VERDICT::SAME : VERDICT::UNKNOWN;
    }

private:
    // A shape names an atom's sources by name, so a name that two atoms share, or that none has, leaves them apart.
    template <class NAME>
    static bool has_unique_names(const std::vector<NAME>& names)
    {
        std::unordered_set<NAME> seen;
        seen.reserve(names.size());
        return std::ranges::all_of(names, [&](const NAME& name) { return seen.insert(name).second; });
    }

    // An input that the partition drives: its port, its bit and the position of its source among the atoms.
    struct DRIVEN_INPUT {
        DB_INPUT_PORT_TYPE port;
        int index;
        int source;
        auto operator<=>(const DRIVEN_INPUT&) const = default;
    };

    // Whether both list the same inputs that the partition drives in the same order, as nearly every atom of an
    // unchanged synthesis does: the lists are read side by side, passing over the inputs that it does not drive.
    static bool have_same_driven_inputs(std::span<const CDB_STORED_INPUT> current,
                                        std::span<const CDB_STORED_INPUT> stored)
    {
        const auto is_same = [](const CDB_STORED_INPUT& left, const CDB_STORED_INPUT& right) {
            return left.port == right.port && left.index == right.index && left.source == right.source;
        };
        // Most lists are alike input for input, those that the partition does not drive too.
        if (std::ranges::equal(current, stored, is_same))
            return true;
        const auto is_driven = [](const CDB_STORED_INPUT& input) { return input.source >= 0; };
        auto from_current = std::ranges::find_if(current, is_driven);
        auto from_stored = std::ranges::find_if(stored, is_driven);
        while (from_current != current.end() && from_stored != stored.end()) {
            if (!is_same(*from_current, *from_stored))
                return false;
            from_current = std::find_if(std::next(from_current), current.end(), is_driven);
            from_stored = std::find_if(std::next(from_stored), stored.end(), is_driven);
        }
        return from_current == current.end() && from_stored == stored.end();
    }

    // Into `inputs`, which one comparison fills for every atom in turn.
    static void driven_inputs(const CDB_STORED_SHAPES& shapes, std::size_t atom, std::vector<DRIVEN_INPUT>* inputs)
    {
        inputs->clear();
        for (const CDB_STORED_INPUT& input : ffit_inputs_of(shapes, atom))
            if (input.source >= 0)
                inputs->push_back({input.port, input.index, input.source});
    }
};
