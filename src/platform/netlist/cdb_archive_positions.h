// How the netlist's databases number their atoms and inputs as they are written, and link outputs to their inputs as
// they are read. Only the archiver includes this, with the fields of its files.
#pragma once

#include "platform/netlist/cdb_archive_fields.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_fanout_batch.h"
#include "platform/netlist/cdb_id_table.h"
#include "platform/persist/pdb_segment.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// The archiver's numbering and linking, apart from its records: the netlist's objects let it see their fields, as they
// let the archiver, which derives from it.
struct CDB_ARCHIVE_NUMBERING {
    using TERM_ORDER = std::tuple<int, std::string_view, int>;

    // An atom keeps its terminals ordered by port, generic name and index.
    static TERM_ORDER order_of(const CDB_ATOM_TERM& term)
    {
        const std::string_view name = term.m_generic_name != 0 ? term.get_generic_name() : std::string_view();
        return {term.m_port, name, term.m_index};
    }

    // Whether the terminal comes before the one of that key. Only a generic atom's terminals have names, so most
    // are ordered by their port and index alone.
    [[gnu::always_inline]] static bool comes_before(const CDB_ATOM_TERM& term, int port, std::string_view generic_name,
                                                    int index)
    {
        if (term.m_generic_name == 0 && generic_name.empty())
            return std::pair<int, int>(term.m_port, term.m_index) < std::pair(port, index);
        return order_of(term) < TERM_ORDER(port, generic_name, index);
    }

    // Numbers the atoms and their inputs as they are written. An atom is found by its id and an input through its
    // atom's place, which keeps the numbering of every atom and input linear in the size of the netlist. An object
    // that was not written, as of a part or of another netlist, has no position.
    class POSITIONS {
    public:
        void reserve(std::size_t atoms) { m_by_id.reserve(atoms); }

        // An id far from those of the atoms before it, as an atom from elsewhere may have, is hashed as the netlist
        // hashes it: the table of ids grows only with the atoms written, however large an id is.
        void add(const CDB_ATOM_NODE& atom)
        {
            INTERNAL_ASSERT(atom.m_id >= 0);
            const ENTRY entry{&atom, m_atom_count, m_input_count};
            if (ENTRY* slot = m_by_id.make_room(atom.m_id, static_cast<std::size_t>(m_atom_count))) {
                INTERNAL_ASSERT(slot->atom == nullptr);
                *slot = entry;
            } else {
                [[maybe_unused]] const bool is_new = m_far_ids.emplace(atom.m_id, entry).second;
                INTERNAL_ASSERT(is_new);
            }
            ++m_atom_count;
            m_input_count += static_cast<POSITION>(atom.m_inputs.size());
        }

        POSITION find(const CDB_ATOM_NODE* atom) const
        {
            const ENTRY* entry = find_entry(atom);
            return entry ? entry->position : k_nowhere;
        }

        // The positions of the inputs, k_nowhere for one that was not written, each in the place of its input. An
        // input's position is found through its atom, the atom's entry by its id and the atom's list of inputs, each
        // read from the one before and, at a million atoms, each far beyond the processor's caches. So the inputs go
        // through each of those steps a few hundred at a time, the first asking the memory for what the next reads,
        // which has mostly come by the time that it is read; the positions are those of `find` and `place_in_atom`,
        // one input at a time.
        void find_each(std::span<const CDB_ATOM_ITERM* const> inputs, std::vector<POSITION>& positions) const
        {
            positions.resize(inputs.size());
            for (std::size_t first = 0; first < inputs.size(); first += k_inputs_in_step) {
                const std::size_t count = std::min(k_inputs_in_step, inputs.size() - first);
                find_in_steps(inputs.subspan(first, count), positions.data() + first);
            }
        }

    private:
        // An atom written, at its position, with the position of its first input. The table of ids holds the atom's
        // entry itself, so that a look-up reads one place of it.
        struct ENTRY {
            const CDB_ATOM_NODE* atom = nullptr;
            POSITION position = k_nowhere;
            POSITION first_input = 0;
        };

        // As many inputs as the memory can be fetching for at once, and few enough that what the first step asked for
        // is still in the cache when the next reads it.
        static constexpr std::size_t k_inputs_in_step = 256;

        const ENTRY* find_entry(const CDB_ATOM_NODE* atom) const
        {
            if (!atom || atom->m_id < 0)
                return nullptr;
            const ENTRY* entry = m_by_id.find(atom->m_id);
            if ((!entry || entry->atom == nullptr) && !m_far_ids.empty())
                if (const auto far = m_far_ids.find(atom->m_id); far != m_far_ids.end())
                    entry = &far->second;
            return entry && entry->atom == atom ? entry : nullptr;
        }

        void find_in_steps(std::span<const CDB_ATOM_ITERM* const> inputs, POSITION* positions) const
        {
            for (const CDB_ATOM_ITERM* input : inputs) {
                const CDB_ATOM_NODE* atom = input->m_node;
                if (!atom || atom->m_id < 0)
                    continue;
                if (const ENTRY* slot = m_by_id.find(atom->m_id))
                    __builtin_prefetch(slot);
                __builtin_prefetch(atom->m_inputs.data());
            }
            for (std::size_t index = 0; index < inputs.size(); ++index) {
                const CDB_ATOM_ITERM& input = *inputs[index];
                const ENTRY* entry = find_entry(input.m_node);
                positions[index] = entry ? entry->first_input + place_in_atom(input) : k_nowhere;
            }
        }

        // Most atoms have a few inputs, whose addresses are scanned without reaching any input, inline, as this comes
        // for every connection; the order of a larger atom's inputs is searched, which reads a few of them.
        [[gnu::always_inline]] static POSITION place_in_atom(const CDB_ATOM_ITERM& input)
        {
            constexpr std::size_t k_most_inputs_scanned = 16;
            const CDB_ATOM_TERM_LIST<CDB_ATOM_ITERM>& inputs = input.m_node->m_inputs;
            if (inputs.size() > k_most_inputs_scanned)
                return search_place_in_atom(input);
            // Compared by the pointers' own values, as a projection through `get` is a call of its own.
            const auto place = std::ranges::find_if(inputs, [&](const auto& term) { return term.get() == &input; });
            INTERNAL_ASSERT(place != inputs.end());
            return static_cast<POSITION>(place - inputs.begin());
        }

        [[gnu::noinline]] static POSITION search_place_in_atom(const CDB_ATOM_ITERM& input)
        {
            const CDB_ATOM_TERM_LIST<CDB_ATOM_ITERM>& inputs = input.m_node->m_inputs;
            const auto place = std::ranges::lower_bound(inputs, order_of(input), {},
                                                        [&](const auto& term) { return order_of(*term); });
            INTERNAL_ASSERT(place != inputs.end() && place->get() == &input);
            return static_cast<POSITION>(place - inputs.begin());
        }

        CDB_ID_TABLE<ENTRY> m_by_id;
        std::unordered_map<int, ENTRY> m_far_ids;
        POSITION m_atom_count = 0;
        POSITION m_input_count = 0;
    };

    // The fan-outs of the outputs, whose positions are written output by output. Finding an input's position reads its
    // atom, which lies anywhere in the netlist: the inputs of a batch of outputs are gathered first, their atoms asked
    // for as each is met (CDB_FANOUT_BATCH), and only then looked up, by which time most of the atoms have come; the
    // positions and their order are those of a look-up one output at a time.
    class FANOUT_BATCH {
    public:
        /// Whether the batch is full, and is to be written.
        bool add(const CDB_ATOM_OTERM& output) { return m_fanouts.add(output); }

        void write(PDB_SEGMENT_WRITER& out, const POSITIONS& positions)
        {
            positions.find_each(m_fanouts.gather(), m_positions);
            std::size_t first = 0;
            for (const std::size_t end : m_fanouts.ends()) {
                // The inputs that were not written are left out.
                const auto output_positions = std::span(m_positions).subspan(first, end - first);
                const auto unwritten = std::ranges::remove(output_positions, k_nowhere);
                write_positions(out, output_positions.first(output_positions.size() - unwritten.size()));
                first = end;
            }
            m_fanouts.clear();
        }

    private:
        CDB_FANOUT_BATCH m_fanouts;
        std::vector<POSITION> m_positions; // of the inputs, in the same places
    };

    // The links from outputs to the inputs that they drive, as they are read, in a netlist of atoms or in a routing:
    // `MAKE` makes one. An output's inputs lie all over a large netlist, and linking one writes into it, so the links
    // of a few hundred inputs are gathered first, each input asked of the memory as it is read, and only then made, in
    // the order of the file; the checks of each, and their faults, are those of a link made as soon as it is read.
    template <class OUTPUT, class INPUT, void (*MAKE)(OUTPUT&, INPUT&)>
    class FANOUT_LINKS {
    public:
        explicit FANOUT_LINKS(const std::vector<INPUT*>& inputs) : m_inputs(inputs) { m_links.reserve(k_links); }

        /// Whether the links are to be made now.
        bool add(OUTPUT* output, POSITION input)
        {
            if (input >= 0 && input < std::ssize(m_inputs))
                __builtin_prefetch(m_inputs[input]);
            m_links.push_back({output, input});
            return m_links.size() >= k_links;
        }

        void link()
        {
            for (const auto& [output, input] : m_links)
                MAKE(*output, *unconnected(object_at(m_inputs, input)));
            m_links.clear();
        }

    private:
        // As many as the memory fetches at once, and few enough that the first are still in the cache when linked.
        static constexpr std::size_t k_links = 256;

        struct LINK {
            OUTPUT* output;
            POSITION input;
        };

        const std::vector<INPUT*>& m_inputs; // by position
        std::vector<LINK> m_links;
    };

    // Reads the links of every output that `each_output` hands to its visitor, of which `add` reads the positions and
    // says whether to make the links gathered so far.
    template <class LINKS, class EACH_OUTPUT>
    static void read_links(LINKS& links, const EACH_OUTPUT& each_output)
    {
        try {
            each_output();
        } catch (...) {
            // The links read before the damage are made first, so that a fault among them is the one told.
            links.link();
            throw;
        }
        links.link();
    }
};
