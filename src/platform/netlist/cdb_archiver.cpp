// The netlist and the chip entry as databases on disk. Pointers are stored as positions in the order of writing.
#include "platform/netlist/cdb_archive_fields.h"
#include "platform/netlist/cdb_archive_memory_checks.h"
#include "platform/netlist/cdb_archive_positions.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_id_set.h"
#include "platform/netlist/cdb_id_table.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_segment.h"
#include "platform/persist/pdb_streamed_file.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

// Each changes with the layout, and so also with cdb_chip_options.def and the alternatives of CGA_VALUE.
constexpr PDB_SEGMENT_INFO k_netlist_segment{"atom netlist", ".cdb", 2}; // 2: what an output of a virtual pin is
constexpr PDB_SEGMENT_INFO k_chip_segment{"chip entry", ".cdb", 3};      // 2: the region bit masks; 3: as the netlist

// The name id of an atom or a terminal without a name.
constexpr HDB_NAME_ID k_no_name = 0;

// A chip database's records where they lie in its contents. The atoms' inputs and outputs are numbered in the order
// of the file, as the fan-outs refer to the inputs.
struct CDB_STORED_RECORDS::STORE {
    // Where an atom's record lies, and where its terminals' names and its outputs begin among all of them.
    struct RECORD {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::uint32_t first_name = 0;
        std::uint32_t first_input = 0;
        std::uint32_t first_output = 0;
    };

    explicit STORE(PDB_CONTENTS read) : contents(std::move(read)) {}

    std::string_view bytes(std::size_t begin, std::size_t end) const
    {
        return contents.view().substr(begin, end - begin);
    }
    std::uint32_t input_count(std::size_t atom) const
    {
        return records[atom + 1].first_input - records[atom].first_input;
    }

    PDB_CONTENTS contents;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    bool has_netlist = false;
    std::size_t head_end = 0; // of the entry's fields and the netlist's, before the count of its atoms
    std::vector<ATOM> atoms;
    std::vector<RECORD> records;        // one after the last atom's, where the last ends
    std::vector<HDB_NAME_ID> names;     // of each atom, then of its inputs and of its outputs
    std::vector<std::uint32_t> fanouts; // where each output's fan-outs begin, one after the last output's
    std::vector<POSITION> fanout_inputs;
    std::vector<std::int32_t> atom_of_input;
};

// One object writes or reads one file.
class CDB_ARCHIVER : CDB_ARCHIVE_NUMBERING {
    static void make_atom_link(CDB_ATOM_OTERM& output, CDB_ATOM_ITERM& input) { output.insert_fanout(&input); }
    using ATOM_LINKS = FANOUT_LINKS<CDB_ATOM_OTERM, CDB_ATOM_ITERM, &CDB_ARCHIVER::make_atom_link>;

public:
    void write(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist) { write_atoms(out, netlist, netlist); }

    // The atoms of a range that the netlist holds, with the connections between them.
    template <class ATOMS>
    void write_atoms(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist, const ATOMS& atoms)
    {
        out(netlist.m_id_bound, netlist.m_bool_data, netlist.m_created_from);
        write_count(out, atoms);
        m_positions.reserve(atoms.size());
        for (CDB_ATOM_NODE* atom : atoms)
            write_atom(out, *atom);
        FANOUT_BATCH batch;
        for (const CDB_ATOM_NODE* atom : atoms) {
            for (const CDB_ATOM_OTERM* output : atom->oterms()) {
                if (batch.add(*output))
                    batch.write(out, m_positions);
            }
        }
        batch.write(out, m_positions);
    }

    std::unique_ptr<CDB_ATOM_NETLIST> read_netlist(PDB_SEGMENT_READER& in)
    {
        auto netlist = std::make_unique<CDB_ATOM_NETLIST>();
        in(netlist->m_id_bound, netlist->m_bool_data, netlist->m_created_from);
        const std::int32_t count = read_count(in);
        netlist->reserve(bounded_by_file<CDB_ATOM_NODE*>(in, count));
        m_atoms.reserve(bounded_by_file<CDB_ATOM_NODE*>(in, count));
        CDB_ID_SET ids;
        for (int left = count; left > 0; --left) {
            std::unique_ptr<CDB_ATOM_NODE> atom = read_atom(in);
            // The id is checked before the atom joins the netlist, whose bound the largest int would overflow.
            check_id(atom->get_id(), ids);
            m_atoms.push_back(netlist->add_node(std::move(atom)));
            if (cdb_stores_memory_parameters(m_atoms.back()->m_parameters.m_entries))
                m_memories.push_back(m_atoms.back());
        }
        check_memories();
        std::vector<POSITION> room;
        ATOM_LINKS links(m_inputs);
        read_links(links, [&] {
            for (const CDB_ATOM_NODE* atom : m_atoms) {
                for (CDB_ATOM_OTERM* output : atom->oterms()) {
                    for (const POSITION input : read_positions(in, room))
                        if (links.add(output, input))
                            links.link();
                }
            }
        });
        return netlist;
    }

    void write(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip)
    {
        write_fields(out, chip);
        if (chip.m_atom_netlist)
            write(out, *chip.m_atom_netlist);
        write_routing(out, *chip.m_re_netlist);
    }

    // Routes would run to atoms that the part lacks, so it has none.
    void write_part(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip, std::span<CDB_ATOM_NODE* const> atoms)
    {
        write_fields(out, chip);
        if (chip.m_atom_netlist)
            write_atoms(out, *chip.m_atom_netlist, atoms);
        write_routing(out, CDB_RE_NETLIST());
    }

    std::unique_ptr<CDB_CHIP_DB_ENTRY> read_chip(PDB_SEGMENT_READER& in)
    {
        std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = read_fields(in);
        if (read_value<bool>(in))
            chip->set_atom_netlist(read_netlist(in));
        read_routing(in, *chip->m_re_netlist);
        return chip;
    }

    // Each atom's record goes into one atom of its type and one input and output of that atom, which every record of
    // the type reuses: an atom's fields and terminals are checked as they are in a whole read, but nothing is made of
    // them that lasts beyond the record.
    CDB_STORED_PLACES read_places(PDB_SEGMENT_READER& in)
    {
        CDB_STORED_PLACES stored;
        stored.chip = read_fields(in);
        stored.has_netlist = read_value<bool>(in);
        if (!stored.has_netlist)
            return stored;
        const std::int32_t count = read_netlist_fields(in);
        stored.places.reserve(bounded_by_file<CDB_STORED_PLACE>(in, count));
        read_records(in, count, [&](const CDB_ATOM_NODE& atom, int id) {
            if (atom.is_placed()) {
                stored.places.push_back(cdb_stored_place_of(atom));
                stored.places.back().id = id;
            }
        });
        return stored;
    }

    // The same, keeping each atom's type, name and inputs, and then the connections between them, each input taking
    // the position of the atom that drives it.
    CDB_STORED_SHAPES read_shapes(PDB_SEGMENT_READER& in)
    {
        CDB_STORED_SHAPES stored;
        read_fields(in);
        stored.has_netlist = read_value<bool>(in);
        if (!stored.has_netlist)
            return stored;
        const std::int32_t count = read_netlist_fields(in);
        stored.atoms.reserve(bounded_by_file<CDB_STORED_ATOM>(in, count));
        std::vector<std::int32_t> output_counts;
        output_counts.reserve(bounded_by_file<std::int32_t>(in, count));
        std::int32_t outputs = 0;
        std::uint32_t first_input = 0;
        const auto add_input = [&](const TERM_KEY& key, const CDB_ATOM_ITERM&) {
            stored.inputs.push_back({static_cast<DB_INPUT_PORT_TYPE>(key.port), key.kept_index()});
        };
        const auto add_atom = [&](const CDB_ATOM_NODE& atom, int) {
            const auto input_count = static_cast<std::uint32_t>(stored.inputs.size() - first_input);
            stored.atoms.push_back({atom.get_atom_type(), atom.m_name_id, first_input, input_count});
            first_input += input_count;
            output_counts.push_back(std::exchange(outputs, 0));
        };
        read_records(in, count, add_atom, add_input, [&](const TERM_KEY&, const CDB_ATOM_OTERM&) { ++outputs; });
        std::vector<POSITION> room;
        for (std::size_t atom = 0; atom < stored.atoms.size(); ++atom) {
            for (std::int32_t output = output_counts[atom]; output > 0; --output) {
                for (const POSITION input : read_positions(in, room)) {
                    pdb_require(input >= 0 && input < std::ssize(stored.inputs),
                                "it refers to something that it does not hold");
                    std::int32_t& source = stored.inputs[input].source;
                    pdb_require(source < 0, "an input has two drivers");
                    source = static_cast<std::int32_t>(atom);
                }
            }
        }
        return stored;
    }

    // The records as they lie in the contents, read as read_shapes reads them, with the names of each atom and its
    // terminals and, for an atom without a name of its own, the name of the output that the netlist would prefer.
    void read_stored_records(PDB_SEGMENT_READER& in, CDB_STORED_RECORDS::STORE& stored)
    {
        const auto offset = [&] { return stored.contents.view().size() - in.get_bytes_left(); };
        stored.chip = read_fields(in);
        stored.has_netlist = read_value<bool>(in);
        if (!stored.has_netlist) {
            stored.head_end = offset();
            return;
        }
        decltype(CDB_ATOM_NETLIST::m_id_bound) id_bound{};
        decltype(CDB_ATOM_NETLIST::m_bool_data) bool_data;
        decltype(CDB_ATOM_NETLIST::m_created_from) created_from;
        in(id_bound, bool_data, created_from);
        stored.head_end = offset();
        const std::int32_t count = read_count(in);
        stored.atoms.reserve(bounded_by_file<CDB_STORED_RECORDS::ATOM>(in, count));
        stored.records.reserve(bounded_by_file<CDB_STORED_RECORDS::STORE::RECORD>(in, count) + 1);
        // The outputs of an atom without a name, ranked as the netlist ranks them once their fan-outs are known.
        struct UNNAMED {
            std::size_t atom;
            std::vector<std::ptrdiff_t> ranks;
        };
        std::vector<UNNAMED> unnamed;
        std::vector<std::ptrdiff_t> ranks;
        std::uint32_t inputs = 0;
        std::uint32_t outputs = 0;
        stored.records.push_back({.begin = offset()});
        const auto add_input = [&](const TERM_KEY&, const CDB_ATOM_ITERM& input) {
            stored.names.push_back(input.get_instance_name_id());
            ++inputs;
        };
        const auto add_output = [&](const TERM_KEY& key, const CDB_ATOM_OTERM& output) {
            stored.names.push_back(output.get_instance_name_id());
            const CDB_ATOM_TYPE_INFO& type = *m_last_room->atom->m_type;
            const WYS_PORT* port = type.find_port(static_cast<DB_OUTPUT_PORT_TYPE>(key.port));
            ranks.push_back(port ? port - type.ports.data() : std::ssize(type.ports));
            ++outputs;
        };
        const auto add_atom = [&](const CDB_ATOM_NODE& atom, int id) {
            CDB_STORED_RECORDS::STORE::RECORD& record = stored.records.back();
            stored.names[record.first_name] = atom.m_name_id;
            stored.atoms.push_back({id, atom.m_name_id});
            if (atom.m_name_id == k_no_name && !ranks.empty())
                unnamed.push_back({stored.atoms.size() - 1, ranks});
            ranks.clear();
            record.end = offset();
            stored.records.push_back({.begin = record.end,
                                      .first_name = static_cast<std::uint32_t>(stored.names.size()),
                                      .first_input = inputs,
                                      .first_output = outputs});
            stored.names.push_back(k_no_name);
        };
        stored.names.push_back(k_no_name);
        read_records(in, count, add_atom, add_input, add_output);
        stored.names.pop_back();

        stored.atom_of_input.reserve(inputs);
        for (std::size_t atom = 0; atom < stored.atoms.size(); ++atom)
            stored.atom_of_input.insert(stored.atom_of_input.end(), stored.input_count(atom),
                                        static_cast<std::int32_t>(atom));
        std::vector<bool> driven(inputs);
        std::vector<POSITION> room;
        stored.fanouts.reserve(outputs + std::size_t{1});
        for (std::uint32_t output = 0; output < outputs; ++output) {
            stored.fanouts.push_back(static_cast<std::uint32_t>(stored.fanout_inputs.size()));
            for (const POSITION input : read_positions(in, room)) {
                pdb_require(input >= 0 && input < static_cast<POSITION>(inputs),
                            "it refers to something that it does not hold");
                pdb_require(!driven[input], "an input has two drivers");
                driven[input] = true;
                stored.fanout_inputs.push_back(input);
            }
        }
        stored.fanouts.push_back(static_cast<std::uint32_t>(stored.fanout_inputs.size()));

        // The output that the netlist prefers has fan-outs before one that has none, and then its port comes first
        // among its type's; of equals, the first.
        for (const UNNAMED& atom : unnamed) {
            const std::uint32_t first = stored.records[atom.atom].first_output;
            const auto rank = [&](std::size_t output) {
                const bool has_fanout = stored.fanouts[first + output + 1] != stored.fanouts[first + output];
                return std::pair(!has_fanout, atom.ranks[output]);
            };
            std::size_t preferred = 0;
            for (std::size_t output = 1; output < atom.ranks.size(); ++output)
                if (rank(output) < rank(preferred))
                    preferred = output;
            const std::size_t names = stored.records[atom.atom].first_name + 1 + stored.input_count(atom.atom);
            stored.atoms[atom.atom].name_id = stored.names[names + preferred];
        }
    }

    // The part of the stored netlist that the atoms at these positions make, as write_part writes it.
    void write_stored_part(PDB_SEGMENT_WRITER& out, const CDB_STORED_RECORDS::STORE& stored,
                           std::span<const std::int32_t> atoms)
    {
        out.saveBinary(stored.contents.view().data(), stored.head_end);
        if (stored.has_netlist) {
            transfer(out, static_cast<std::int32_t>(atoms.size()));
            // Each atom's inputs are numbered on from those of the atoms of the part before it.
            std::vector<POSITION> first_input(stored.atoms.size(), k_nowhere);
            POSITION inputs = 0;
            for (const std::int32_t atom : atoms) {
                const std::string_view record = stored.bytes(stored.records[atom].begin, stored.records[atom].end);
                out.saveBinary(record.data(), record.size());
                first_input[atom] = inputs;
                inputs += static_cast<POSITION>(stored.input_count(atom));
            }
            std::vector<POSITION> positions;
            for (const std::int32_t atom : atoms) {
                for (std::uint32_t output = stored.records[atom].first_output;
                     output < stored.records[atom + 1].first_output; ++output) {
                    positions.clear();
                    for (std::uint32_t fanout = stored.fanouts[output]; fanout < stored.fanouts[output + 1]; ++fanout) {
                        const POSITION input = stored.fanout_inputs[fanout];
                        const std::int32_t load = stored.atom_of_input[input];
                        if (first_input[load] != k_nowhere)
                            positions.push_back(first_input[load] + input -
                                                static_cast<POSITION>(stored.records[load].first_input));
                    }
                    write_positions(out, positions);
                }
            }
        }
        write_routing(out, CDB_RE_NETLIST());
    }

private:
    // Everything of the entry before its netlist, and whether it has one.
    std::unique_ptr<CDB_CHIP_DB_ENTRY> read_fields(PDB_SEGMENT_READER& in)
    {
        auto chip = std::make_unique<CDB_CHIP_DB_ENTRY>();
        transfer_fields(in, *chip);
        if (const auto brackwen = read_value<std::optional<CDB_BRACKWEN_INFO>>(in))
            *chip->initialize_brackwen_info() = *brackwen;
        chip->m_pr_masks = read_masks<MSF_PR_MASKS>(in);
        chip->m_asd_masks = read_masks<MSF_MASKS>(in);
        return chip;
    }

    void write_fields(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip)
    {
        transfer_fields(out, const_cast<CDB_CHIP_DB_ENTRY&>(chip));
        out(chip.m_brackwen_info ? std::optional(*chip.m_brackwen_info) : std::nullopt);
        write_masks(out, chip.m_pr_masks.get());
        write_masks(out, chip.m_asd_masks.get());
        out(chip.m_atom_netlist != nullptr);
    }

    static void write_masks(PDB_SEGMENT_WRITER& out, const MSF_MASKS_BASE* masks)
    {
        out(masks != nullptr);
        if (masks)
            transfer_mask_data(out, const_cast<MSF_MASK_DATA&>(masks->get_data()));
    }

    template <class MASKS>
    static std::unique_ptr<MASKS> read_masks(PDB_SEGMENT_READER& in)
    {
        if (!read_value<bool>(in))
            return nullptr;
        MSF_MASK_DATA data;
        transfer_mask_data(in, data);
        auto masks = std::make_unique<MASKS>(data.num_regions);
        masks->m_data = std::move(data);
        return masks;
    }

    template <class ARCHIVE>
    static void transfer_mask_data(ARCHIVE& archive, MSF_MASK_DATA& data)
    {
        // The kind of a block mask goes as its number.
        std::map<std::pair<MSF_REGION_ID, int>, std::set<std::uint32_t>> block_gids;
        for (const auto& [key, gids] : data.block_gids)
            block_gids[{key.first, key.second}] = gids;
        archive(data.num_regions, data.region_names, block_gids, data.routing_gids, data.global_routing_edges,
                data.power_tiles, data.revision_flag, data.scrub);
        if constexpr (ARCHIVE::is_loading::value) {
            data.block_gids.clear();
            for (const auto& [key, gids] : block_gids)
                data.block_gids[{key.first, static_cast<MSF_BLOCK_MASK_KIND>(key.second)}] = gids;
        }
    }

    // The transfer functions list the plain fields once, for both directions.
    template <class ARCHIVE>
    static void transfer_fields(ARCHIVE& archive, CDB_ATOM_NODE& atom)
    {
        transfer(archive, atom.m_name_id, atom.m_bits, atom.m_flags, atom.m_location_element, atom.m_location_index);
        transfer_entries(archive, atom.m_parameters.m_entries);
        if constexpr (ARCHIVE::is_loading::value)
            check_parameters(atom.m_parameters.m_entries);
        if (CDB_ATOM_GENERIC* generic = atom.cast_to_generic())
            archive(generic->m_named);
    }

    // The entries of a parameter store go as a vector of them does: their count, then each.
    template <class ARCHIVE>
    static void transfer_entries(ARCHIVE& archive, CGA_PARAMETERS::ENTRIES& entries)
    {
        if constexpr (ARCHIVE::is_loading::value) {
            entries.resize(static_cast<std::size_t>(archive.load_count()));
        } else {
            archive(cereal::make_size_tag(static_cast<cereal::size_type>(entries.size())));
        }
        for (CGA_PARAMETERS::ENTRY& entry : entries) {
            if constexpr (!ARCHIVE::is_loading::value)
                if (save_lutmask_entry(archive, entry))
                    continue;
            archive(entry);
        }
    }

    // A look-up table's mask, which every look-up table has, goes straight into the buffer, in the bytes that cereal
    // gives an entry whose value is a variant: the key, the index of the value's alternative as 32 bits, and the
    // mask's fields, where cereal visits the alternative through a table of calls. False for any other value.
    static bool save_lutmask_entry(PDB_SEGMENT_WRITER& out, const CGA_PARAMETERS::ENTRY& entry)
    {
        const CDB_LUTMASK* mask = std::get_if<CDB_LUTMASK>(&entry.value);
        if (!mask)
            return false;
        const auto alternative = static_cast<std::int32_t>(entry.value.index());
        transfer(out, entry.key.kind, entry.key.id, alternative, mask->get_input_count(), mask->get_value());
        return true;
    }

    // A terminal's fields, those of every terminal first, go as one record, after any fields that the writer puts in
    // front of them, such as the terminal's key.
    template <class ARCHIVE, class... LEADING>
    static void transfer_fields(ARCHIVE& archive, CDB_ATOM_ITERM& input, const LEADING&... leading)
    {
        HDB_NAME_ID name_id = input.get_instance_name_id();
        bool inverted = input.m_inverted;
        std::uint8_t chain_index = input.m_chain_index;
        bool chain_is_users = input.m_chain_is_users;
        transfer(archive, leading..., name_id, input.m_flags, inverted, input.m_tie, input.m_global, input.m_delay,
                 input.m_chain_type, chain_index, chain_is_users);
        if constexpr (ARCHIVE::is_loading::value) {
            // Hardly any input has a name, which lies in a table of the process; an input that is read into has none
            // unless a record before this one gave it one.
            if (name_id != 0 || input.m_has_name_aside)
                input.set_instance_name_id(name_id);
            input.m_inverted = inverted;
            require_in_range(input.m_tie, CDB_ATOM_ITERM::GND, CDB_ATOM_ITERM::OPEN, "the tie of an input");
            require_in_range(input.m_global, CDB_ATOM_ITERM_GLOBAL_TYPE_BEGIN,
                             static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(CDB_ATOM_ITERM_GLOBAL_TYPE_END - 1),
                             "the clock network of an input");
            pdb_require(input.m_chain_type == DB_NO_DELAY_CHAIN || (input.m_chain_type >= DB_CE_TO_INPUT_REG_DELAY &&
                                                                    input.m_chain_type <= DB_PAD_TO_CORE_DELAY),
                        "an input has a delay chain of no known kind");
            pdb_require(chain_index <= CDB_ATOM_ITERM::k_max_delay_chain_index, "a delay chain has no such setting");
            // The setting is checked, so it is kept as the input's own setter keeps it.
            input.m_chain_index = chain_index & CDB_ATOM_ITERM::k_max_delay_chain_index;
            input.m_chain_is_users = chain_is_users;
        }
    }

    template <class ARCHIVE, class... LEADING>
    static void transfer_fields(ARCHIVE& archive, CDB_ATOM_OTERM& output, const LEADING&... leading)
    {
        bool inverted = output.m_inverted;
        CDB_VIRTUAL_IO_ENUM virtual_io = output.get_virtual_io();
        transfer(archive, leading..., output.m_name_id, output.m_flags, inverted, virtual_io);
        if constexpr (ARCHIVE::is_loading::value) {
            pdb_require(virtual_io == CDB_VIRTUAL_IO_NONE || virtual_io == CDB_VIRTUAL_IO_INPUT ||
                            virtual_io == CDB_VIRTUAL_IO_OUTPUT,
                        "an output stands for an unknown kind of virtual pin");
            output.m_inverted = inverted;
            output.set_virtual_io(virtual_io);
        }
    }

    template <class ARCHIVE>
    static void transfer_fields(ARCHIVE& archive, CDB_CHIP_DB_ENTRY& chip)
    {
        archive(chip.m_base_family, chip.m_internal_family, chip.m_external_family, chip.m_part);
#define FLAG(name) archive(chip.m_options.name);
#define VALUE(type, name, initial)                                                                                     \
    archive(chip.m_options.name);                                                                                      \
    if constexpr (ARCHIVE::is_loading::value)                                                                          \
        check_option(chip.m_options.name, "the chip's option " #name);
#include "platform/netlist/cdb_chip_options.def"
#undef FLAG
#undef VALUE
        archive(chip.m_default_io_standard, chip.m_bank_voltages, chip.m_pin_voltages, chip.m_vref_voltages,
                chip.m_unused_pads, chip.m_migration_targets);
        archive(chip.m_dfp_result->m_results, chip.m_dfp_result->m_region_of_atom, chip.m_dfp_result->m_root_id);

        auto& tiles = chip.m_power_tiles->m_tiles;
        std::uint32_t tile_count = static_cast<std::uint32_t>(tiles.size());
        archive(tile_count);
        tiles.resize(tile_count);
        for (auto& tile : tiles)
            archive(tile.setting, tile.is_used, tile.is_constrained);
    }

    // The parameters are looked up by halving their list, which must therefore be in the order of their keys.
    static void check_parameters(const CGA_PARAMETERS::ENTRIES& entries)
    {
        const auto by_key = [](const CGA_PARAMETERS::ENTRY& left, const CGA_PARAMETERS::ENTRY& right) {
            return left.key < right.key;
        };
        pdb_require(std::ranges::adjacent_find(entries, std::not_fn(by_key)) == entries.end(),
                    "an atom's parameters are out of order");
    }

    // The generic name lies in the contents that are read.
    struct TERM_KEY {
        std::uint16_t port = 0;
        std::uint16_t index = 0;
        std::string_view generic_name;

        /// The index that the terminal keeps: a scalar port's is 0.
        std::uint16_t kept_index() const { return index == CDB_SCALAR_INDEX ? 0 : index; }
    };

    // A visitor of terminals as they are read that looks at none of them.
    struct NO_TERM_VISIT {
        void operator()(const TERM_KEY&, const CDB_ATOM_TERM&) const {}
    };

    static void write_key(PDB_SEGMENT_WRITER& out, const CDB_ATOM_TERM& term)
    {
        transfer(out, term.m_port, term.m_index);
        if (term.m_node->is_generic())
            out(term.get_generic_name());
    }

    static TERM_KEY read_key(PDB_SEGMENT_READER& in, const CDB_ATOM_NODE& atom)
    {
        TERM_KEY key;
        transfer(in, key.port, key.index);
        if (atom.is_generic())
            key.generic_name = in.load_text();
        return key;
    }

    void write_atom(PDB_SEGMENT_WRITER& out, CDB_ATOM_NODE& atom)
    {
        m_positions.add(atom);
        transfer(out, atom.get_atom_type(), atom.m_id);
        transfer_fields(out, atom);
        write_count(out, atom.iterms());
        for (CDB_ATOM_ITERM* input : atom.iterms())
            write_term(out, *input);
        write_count(out, atom.oterms());
        for (CDB_ATOM_OTERM* output : atom.oterms())
            write_term(out, *output);
    }

    // A terminal's key and fields are one record, but for a generic atom's, whose key holds a name.
    template <class TERM>
    static void write_term(PDB_SEGMENT_WRITER& out, TERM& term)
    {
        if (term.m_node->is_generic()) {
            write_key(out, term);
            transfer_fields(out, term);
        } else {
            transfer_fields(out, term, term.m_port, term.m_index);
        }
    }

    static const CDB_ATOM_TYPE_INFO& read_type(PDB_SEGMENT_READER& in)
    {
        const CDB_ATOM_TYPE_INFO* type = cdb_find_atom_type_info(read_value<CDB_ATOM_TYPE>(in));
        pdb_require(type != nullptr, "an atom is of an unknown type");
        return *type;
    }

    // Later stages keep tables by atom id, and the netlist the bound one above the largest id.
    static void check_id(int id, CDB_ID_SET& ids)
    {
        pdb_require(id >= 0 && id < std::numeric_limits<int>::max() && ids.insert(static_cast<std::uint32_t>(id)),
                    "an atom's id is negative, the largest integer or another atom's");
    }

    std::unique_ptr<CDB_ATOM_NODE> read_atom(PDB_SEGMENT_READER& in)
    {
        const CDB_ATOM_TYPE_INFO& type = read_type(in);
        std::unique_ptr<CDB_ATOM_NODE> atom = CDB_ATOM_NODE::create_with_id(type, read_value<int>(in));
        transfer_fields(in, *atom);
        read_terminals(
            in, *atom,
            [&](const TERM_KEY& key) -> CDB_ATOM_ITERM& {
                return *m_inputs.emplace_back(add_in_order(*atom, atom->m_inputs, key));
            },
            [&](const TERM_KEY& key) -> CDB_ATOM_OTERM& { return *add_in_order(*atom, atom->m_outputs, key); });
        return atom;
    }

    // The netlist's own fields, which a read of its atoms' records alone passes over; the count of its atoms.
    static std::int32_t read_netlist_fields(PDB_SEGMENT_READER& in)
    {
        decltype(CDB_ATOM_NETLIST::m_id_bound) id_bound{};
        decltype(CDB_ATOM_NETLIST::m_bool_data) bool_data;
        decltype(CDB_ATOM_NETLIST::m_created_from) created_from;
        in(id_bound, bool_data, created_from);
        return read_count(in);
    }

    // Reads the records of `count` atoms, each into the room of its type, and hands each atom, with its id, to `take`
    // once its terminals are read; `each_input` and `each_output` see every terminal with its key once its fields are
    // read.
    template <class TAKE, class EACH_INPUT = NO_TERM_VISIT, class EACH_OUTPUT = NO_TERM_VISIT>
    void read_records(PDB_SEGMENT_READER& in, std::int32_t count, const TAKE& take, const EACH_INPUT& each_input = {},
                      const EACH_OUTPUT& each_output = {})
    {
        CDB_ID_SET ids;
        for (int left = count; left > 0; --left) {
            const CDB_ATOM_TYPE_INFO& type = read_type(in);
            const int id = read_value<int>(in);
            check_id(id, ids);
            RECORD_ROOM& room = room_for(type);
            CDB_ATOM_NODE& atom = *room.atom;
            transfer_fields(in, atom);
            read_terminals(
                in, atom, [&](const TERM_KEY&) -> CDB_ATOM_ITERM& { return *room.input; },
                [&](const TERM_KEY&) -> CDB_ATOM_OTERM& { return *room.output; }, each_input, each_output);
            take(atom, id);
        }
    }

    // Each terminal's record is read into the terminal that `input_of` or `output_of` gives for its key, which
    // `read_input` or `read_output` then sees. The terminals come in their order, so each list is sized once rather
    // than grown.
    template <class INPUT_OF, class OUTPUT_OF, class READ_INPUT = NO_TERM_VISIT, class READ_OUTPUT = NO_TERM_VISIT>
    void read_terminals(PDB_SEGMENT_READER& in, CDB_ATOM_NODE& atom, const INPUT_OF& input_of,
                        const OUTPUT_OF& output_of, const READ_INPUT& read_input = {},
                        const READ_OUTPUT& read_output = {})
    {
        const CDB_ATOM_TYPE_INFO& type = *atom.m_type;
        const std::int32_t input_count = read_count(in);
        atom.m_inputs.reserve(bounded_by_file<std::unique_ptr<CDB_ATOM_ITERM>>(in, input_count));
        for (int left = input_count; left > 0; --left) {
            const TERM_KEY key = read_key(in, atom);
            pdb_require(m_terminal_check.type_has_terminal(type, static_cast<DB_INPUT_PORT_TYPE>(key.port), key.index),
                        "an atom has an input that its type has not");
            CDB_ATOM_ITERM& input = input_of(key);
            transfer_fields(in, input);
            read_input(key, input);
        }
        const std::int32_t output_count = read_count(in);
        atom.m_outputs.reserve(bounded_by_file<std::unique_ptr<CDB_ATOM_OTERM>>(in, output_count));
        for (int left = output_count; left > 0; --left) {
            const TERM_KEY key = read_key(in, atom);
            pdb_require(m_terminal_check.type_has_terminal(type, static_cast<DB_OUTPUT_PORT_TYPE>(key.port), key.index),
                        "an atom has an output that its type has not");
            CDB_ATOM_OTERM& output = output_of(key);
            transfer_fields(in, output);
            read_output(key, output);
        }
    }

    // An atom of a type, and an input and an output of it, that the records of atoms of that type are read into.
    struct RECORD_ROOM {
        std::unique_ptr<CDB_ATOM_NODE> atom;
        std::unique_ptr<CDB_ATOM_ITERM> input;
        std::unique_ptr<CDB_ATOM_OTERM> output;
    };

    // A netlist's atoms are of a few types, and most follow one of the same type.
    RECORD_ROOM& room_for(const CDB_ATOM_TYPE_INFO& type)
    {
        if (m_last_room && m_last_room->atom->m_type == &type)
            return *m_last_room;
        auto room = std::ranges::find(m_rooms, &type, [](const RECORD_ROOM& room) { return room.atom->m_type; });
        if (room == m_rooms.end()) {
            std::unique_ptr<CDB_ATOM_NODE> atom = CDB_ATOM_NODE::create_with_id(type, 0);
            auto input = std::unique_ptr<CDB_ATOM_ITERM>(new CDB_ATOM_ITERM(atom.get(), 0, 0, {}));
            auto output = std::unique_ptr<CDB_ATOM_OTERM>(new CDB_ATOM_OTERM(atom.get(), 0, 0, {}));
            m_rooms.push_back({std::move(atom), std::move(input), std::move(output)});
            room = std::prev(m_rooms.end());
        }
        m_last_room = &*room;
        return *room;
    }

    // The writer gives an atom's terminals in their order, each once, so that each goes to the end of its list without
    // a search. One out of order, as only a changed file has, is placed as the netlist places it.
    template <class TERM>
    [[gnu::always_inline]] static TERM* add_in_order(CDB_ATOM_NODE& atom, CDB_ATOM_TERM_LIST<TERM>& terms,
                                                     const TERM_KEY& key)
    {
        const std::uint16_t index = key.kept_index();
        if (terms.empty() || comes_before(*terms.back(), key.port, key.generic_name, index))
            return terms.emplace_back(new TERM(&atom, key.port, index, key.generic_name)).get();
        if constexpr (std::is_same_v<TERM, CDB_ATOM_ITERM>)
            return atom.add_input(key.port, key.index, key.generic_name);
        else
            return atom.add_output(key.port, key.index, key.generic_name);
    }

    void write_routing(PDB_SEGMENT_WRITER& out, const CDB_RE_NETLIST& routing) const
    {
        static const std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT> no_path;
        // Only the metal of a structured ASIC has paths, so most routings look none up.
        const auto& paths = routing.m_physical_paths;
        const auto path_of = [&](const CDB_RE_NODE* node) -> const std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT>& {
            if (paths.empty())
                return no_path;
            const auto path = paths.find(node);
            return path == paths.end() ? no_path : path->second;
        };
        write_count(out, routing);
        for (const CDB_RE_NODE* node : routing.nodes()) {
            if (!node->m_stands_for_atom && paths.empty()) {
                write_element(out, *node);
                continue;
            }
            transfer(out, node->m_type, node->m_stands_for_atom);
            if (node->m_stands_for_atom)
                write_atom_node(out, *node);
            else
                transfer(out, node->m_global_id);
            // The path follows the location, which held it once.
            transfer(out, node->m_flags);
            serialize(out, const_cast<CDB_RE_LOCATION_DATA&>(node->m_location));
            out(path_of(node));
            for (const CDB_RE_OBJECT* input : node->iterms())
                transfer(out, input->get_tie());
        }

        // The inputs are numbered as they were written. A fan-out in another netlist is left out.
        const CDB_RE_INPUT_NUMBERING numbering(routing);
        std::vector<POSITION> positions;
        for (const CDB_RE_NODE* node : routing.nodes()) {
            for (const CDB_RE_OBJECT* output : node->oterms()) {
                positions.clear();
                for (const CDB_RE_OBJECT* input : output->fanouts())
                    if (const POSITION position = numbering.number_of(input); position != k_nowhere)
                        positions.push_back(position);
                write_positions(out, positions);
            }
        }
    }

    // A routing element of a routing without physical paths, which only a structured ASIC's has, goes as one record of
    // the fields that the loop above writes one by one: its kind, its id, its flags, its location, the count of its
    // path's segments, none, and the tie of its one input.
    static void write_element(PDB_SEGMENT_WRITER& out, const CDB_RE_NODE& element)
    {
        constexpr cereal::size_type k_no_path_segments = 0;
        const CDB_RE_LOCATION_DATA& place = element.m_location;
        out.save_fixed(element.m_type, element.m_stands_for_atom, element.m_global_id, element.m_flags, place.x,
                       place.y, place.index, place.port_type, place.port_offset, k_no_path_segments,
                       element.iterms()[0]->get_tie());
    }

    void read_routing(PDB_SEGMENT_READER& in, CDB_RE_NETLIST& routing) const
    {
        const std::int32_t count = read_count(in);
        routing.m_nodes.reserve(routing.m_nodes.size() + bounded_by_file<std::unique_ptr<CDB_RE_NODE>>(in, count));
        // A routing element has one input, and the node of an atom at most as many as the atom: room for both at once
        // spares the copy, and the fresh pages, of a table that would grow past the count of nodes.
        std::vector<CDB_RE_OBJECT*> inputs;
        inputs.reserve(in.reservable<CDB_RE_OBJECT*>(static_cast<std::uint64_t>(std::max(count, 0)) + m_inputs.size()));
        for (int left = count; left > 0; --left) {
            const auto type = read_value<CDB_RE_TYPE>(in);
            CDB_RE_NODE* node = read_value<bool>(in)
                                    ? read_atom_node(in, routing, type)
                                    : routing.add_element(type, read_value<std::uint32_t>(in), nullptr);
            transfer(in, node->m_flags);
            serialize(in, node->m_location);
            if (const std::uint64_t segments = in.load_count(); segments != 0)
                read_physical_path(in, routing, *node, segments);
            for (CDB_RE_OBJECT* input : node->iterms()) {
                const auto tie = read_value<CDB_RE_OBJECT::TIE>(in);
                require_in_range(tie, CDB_RE_OBJECT::TIE::NONE, CDB_RE_OBJECT::TIE::VCC, "the tie of a routing input");
                // A terminal is made untied, as most inputs stay.
                if (tie != CDB_RE_OBJECT::TIE::NONE)
                    input->set_tie(tie);
                inputs.push_back(input);
            }
        }
        std::vector<POSITION> room;
        ROUTING_LINKS links(inputs);
        read_links(links, [&] {
            for (const CDB_RE_NODE* node : routing.nodes()) {
                for (CDB_RE_OBJECT* output : node->oterms()) {
                    const std::span<const POSITION> positions = read_positions(in, room);
                    // An output keeps one fan-out in place, and most have no more.
                    if (positions.size() > 1)
                        output->m_links.reserve(positions.size());
                    for (const POSITION input : positions)
                        if (links.add(output, input))
                            links.link();
                }
            }
        });
    }

    // The input has neither a source nor a tie, as `unconnected` found, so it takes the output as its source without
    // leaving one first, as connecting it otherwise would.
    static void link(CDB_RE_OBJECT& output, CDB_RE_OBJECT& input)
    {
        input.m_links.push_back(&output);
        output.m_links.push_back(&input);
    }
    using ROUTING_LINKS = FANOUT_LINKS<CDB_RE_OBJECT, CDB_RE_OBJECT, &CDB_ARCHIVER::link>;

    // The segments after their count, as cereal writes a vector. Only the metal of a structured ASIC has paths, so
    // most routings hold none and the caller reads only the count, and a node just made has none to clear.
    static void read_physical_path(PDB_SEGMENT_READER& in, CDB_RE_NETLIST& routing, const CDB_RE_NODE& node,
                                   std::uint64_t count)
    {
        std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT> path;
        path.reserve(in.reservable<CDB_RE_PHYSICAL_PATH_SEGMENT>(count));
        for (std::uint64_t left = count; left > 0; --left)
            serialize(in, path.emplace_back());
        routing.set_physical_path(&node, std::move(path));
    }

    // The node can have outlived its atom, or some of the atom's terminals.
    void write_atom_node(PDB_SEGMENT_WRITER& out, const CDB_RE_NODE& node) const
    {
        const POSITION atom = m_positions.find(node.get_atom());
        transfer(out, atom);
        for (const CDB_RE_NODE::TERM_RANGE& terms : {node.iterms(), node.oterms()}) {
            write_count(out, terms);
            for (const CDB_RE_OBJECT* term : terms) {
                const CDB_ATOM_TERM* twin = atom != k_nowhere ? term->get_atom_term() : nullptr;
                // The mark of a twin and its key are one record, but for a generic atom's, whose key holds a name.
                if (twin && !twin->m_node->is_generic()) {
                    out.save_fixed(true, twin->m_port, twin->m_index);
                } else {
                    transfer(out, twin != nullptr);
                    if (twin)
                        write_key(out, *twin);
                }
            }
        }
    }

    CDB_RE_NODE* read_atom_node(PDB_SEGMENT_READER& in, CDB_RE_NETLIST& routing, CDB_RE_TYPE type) const
    {
        const auto position = read_value<POSITION>(in);
        CDB_ATOM_NODE* atom = position == k_nowhere ? nullptr : object_at(m_atoms, position);
        pdb_require(!atom || !atom->get_routing_element(), "an atom has two routing nodes");
        auto* node = new CDB_RE_ATOM_NODE(type, atom);
        routing.append(node);
        for (const bool is_input : {true, false}) {
            // Each list is sized once from its count rather than grown; one terminal is kept in place.
            const std::int32_t count = read_count(in);
            if (count > 1)
                (is_input ? node->m_inputs : node->m_outputs).reserve(bounded_by_file<CDB_RE_OBJECT*>(in, count));
            for (int left = count; left > 0; --left)
                node->add_term(is_input, read_value<bool>(in) ? read_twin(in, atom, is_input) : nullptr);
        }
        return node;
    }

    static CDB_ATOM_TERM* read_twin(PDB_SEGMENT_READER& in, const CDB_ATOM_NODE* atom, bool is_input)
    {
        pdb_require(atom != nullptr, "a route ends at no atom");
        const TERM_KEY key = read_key(in, *atom);
        CDB_ATOM_TERM* twin = nullptr;
        if (is_input)
            twin =
                find_twin(atom->iterms(), key, [&] { return atom->find_input(key.port, key.index, key.generic_name); });
        else
            twin = find_twin(atom->oterms(), key,
                             [&] { return atom->find_output(key.port, key.index, key.generic_name); });
        pdb_require(twin && !twin->find_routing_term(is_input), "a route ends at no terminal");
        return twin;
    }

    // Most atoms have a few terminals and no generic names, and a look along so short a list compares less than the
    // search of the atom's ordered list that `search` makes.
    template <class TERMS, class SEARCH>
    static CDB_ATOM_TERM* find_twin(const TERMS& terms, const TERM_KEY& key, const SEARCH& search)
    {
        if (!key.generic_name.empty() || terms.size() > k_short_list_of_terms)
            return search();
        for (CDB_ATOM_TERM* term : terms)
            if (term->m_port == key.port && term->m_index == key.kept_index() && term->m_generic_name == 0)
                return term;
        return nullptr;
    }

    // The memories' parameters among those that the file gives the atoms read.
    void check_memories() const
    {
        std::vector<const CGA_PARAMETERS::ENTRIES*> stored;
        stored.reserve(m_memories.size());
        for (const CDB_ATOM_NODE* atom : m_memories)
            stored.push_back(&atom->m_parameters.m_entries);
        cdb_check_logical_memories(stored);
        for (const CDB_ATOM_NODE* atom : m_memories)
            cdb_check_memory_ports(*atom, atom->m_parameters.m_entries);
    }

    POSITIONS m_positions;
    TERMINAL_CHECK m_terminal_check;
    std::vector<CDB_ATOM_NODE*> m_atoms;
    std::vector<const CDB_ATOM_NODE*> m_memories; // of the atoms read, those that store parameters of memories
    std::vector<CDB_ATOM_ITERM*> m_inputs;
    std::deque<RECORD_ROOM> m_rooms; // which the last stays valid as more are added
    RECORD_ROOM* m_last_room = nullptr;
};

void cdb_save_atom_netlist(const std::string& path, const CDB_ATOM_NETLIST& netlist)
{
    pdb_write_segment(path, k_netlist_segment, [&](PDB_SEGMENT_WRITER& out) { CDB_ARCHIVER().write(out, netlist); });
}

std::unique_ptr<CDB_ATOM_NETLIST> cdb_load_atom_netlist(const std::string& path)
{
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    pdb_read_segment(path, k_netlist_segment,
                     [&](PDB_SEGMENT_READER& in) { netlist = CDB_ARCHIVER().read_netlist(in); });
    return netlist;
}

void cdb_save_chip_part(const std::string& path, const CDB_CHIP_DB_ENTRY& chip, std::span<CDB_ATOM_NODE* const> atoms)
{
    pdb_write_segment(path, k_chip_segment,
                      [&](PDB_SEGMENT_WRITER& out) { CDB_ARCHIVER().write_part(out, chip, atoms); });
}

std::string cdb_write_chip_bytes(const CDB_CHIP_DB_ENTRY& chip)
{
    PDB_SEGMENT_WRITER out;
    out(k_chip_segment.version);
    CDB_ARCHIVER().write(out, chip);
    return std::string(out.bytes());
}

std::unique_ptr<CDB_CHIP_DB_ENTRY> cdb_read_chip_bytes(std::string_view bytes, const std::string& path)
{
    try {
        PDB_SEGMENT_READER in(bytes);
        std::uint32_t version = 0;
        in(version);
        pdb_require(version == k_chip_segment.version, "its chip entry is of another version");
        std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = CDB_ARCHIVER().read_chip(in);
        pdb_require(in.is_at_end(), "it has bytes after its chip entry");
        return chip;
    } catch (const cereal::Exception& failure) {
        pdb_throw_damaged(path, failure.what());
    } catch (const std::length_error&) {
        pdb_throw_damaged(path, "it holds an impossible size");
    }
}

void CDB_CHIP_DB_ENTRY::save(const std::string& path) const
{
    cdb_save_chip_uncommitted(path, *this).commit();
}

PDB_WRITTEN_SEGMENT cdb_save_chip_uncommitted(const std::string& path, const CDB_CHIP_DB_ENTRY& chip)
{
    return pdb_write_segment_uncommitted(path, k_chip_segment,
                                         [&](PDB_SEGMENT_WRITER& out) { CDB_ARCHIVER().write(out, chip); });
}

CDB_STORED_PLACE cdb_stored_place_of(const CDB_ATOM_NODE& atom)
{
    INTERNAL_ASSERT(atom.is_placed());
    return {atom.get_id(),
            atom.get_atom_type(),
            atom.get_instance_name_id(),
            atom.get_location_element(),
            atom.get_location_index(),
            atom.bit_is_legal(CDB_ATOM_BITS_POST_FIT) && atom.test_bit(CDB_ATOM_BITS_POST_FIT)};
}

CDB_STORED_PLACES::CDB_STORED_PLACES() = default;
CDB_STORED_PLACES::CDB_STORED_PLACES(CDB_STORED_PLACES&&) noexcept = default;
CDB_STORED_PLACES& CDB_STORED_PLACES::operator=(CDB_STORED_PLACES&&) noexcept = default;
CDB_STORED_PLACES::~CDB_STORED_PLACES() = default;

namespace {

// A read of the chip database's contents as far as `read` goes: the rest is left unread.
template <class READ>
auto read_chip_in_part(const std::string& path, const READ& read)
{
    const PDB_CONTENTS contents = pdb_read_contents(path, k_chip_segment);
    try {
        PDB_SEGMENT_READER in(contents.view());
        CDB_ARCHIVER archiver;
        return read(archiver, in);
    } catch (const cereal::Exception& failure) {
        pdb_throw_damaged(path, failure.what());
    } catch (const std::length_error&) {
        pdb_throw_damaged(path, "it holds an impossible size");
    }
}

} // namespace

CDB_STORED_PLACES cdb_load_chip_places(const std::string& path)
{
    return read_chip_in_part(path,
                             [](CDB_ARCHIVER& archiver, PDB_SEGMENT_READER& in) { return archiver.read_places(in); });
}

CDB_STORED_SHAPES cdb_load_chip_shapes(const std::string& path)
{
    return read_chip_in_part(path,
                             [](CDB_ARCHIVER& archiver, PDB_SEGMENT_READER& in) { return archiver.read_shapes(in); });
}

std::unique_ptr<CDB_CHIP_DB_ENTRY> CDB_CHIP_DB_ENTRY::load(const std::string& path)
{
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    pdb_read_segment(path, k_chip_segment, [&](PDB_SEGMENT_READER& in) { chip = CDB_ARCHIVER().read_chip(in); });
    return chip;
}

CDB_STORED_RECORDS::CDB_STORED_RECORDS(std::unique_ptr<STORE> store) : m_store(std::move(store)) {}
CDB_STORED_RECORDS::CDB_STORED_RECORDS(CDB_STORED_RECORDS&&) noexcept = default;
CDB_STORED_RECORDS& CDB_STORED_RECORDS::operator=(CDB_STORED_RECORDS&&) noexcept = default;
CDB_STORED_RECORDS::~CDB_STORED_RECORDS() = default;

const CDB_CHIP_DB_ENTRY& CDB_STORED_RECORDS::get_chip() const
{
    return *m_store->chip;
}

bool CDB_STORED_RECORDS::has_netlist() const
{
    return m_store->has_netlist;
}

const std::vector<CDB_STORED_RECORDS::ATOM>& CDB_STORED_RECORDS::get_atoms() const
{
    return m_store->atoms;
}

std::span<const HDB_NAME_ID> CDB_STORED_RECORDS::get_name_ids(std::size_t atom) const
{
    const std::uint32_t first = m_store->records.at(atom).first_name;
    return std::span(m_store->names).subspan(first, m_store->records.at(atom + 1).first_name - first);
}

void CDB_STORED_RECORDS::save_part(const std::string& path, std::span<const std::int32_t> atoms) const
{
    INTERNAL_ASSERT(std::ranges::is_sorted(atoms) && std::ranges::adjacent_find(atoms) == atoms.end());
    INTERNAL_ASSERT(atoms.empty() || (atoms.front() >= 0 && atoms.back() < std::ssize(m_store->atoms)));
    pdb_write_segment(path, k_chip_segment,
                      [&](PDB_SEGMENT_WRITER& out) { CDB_ARCHIVER().write_stored_part(out, *m_store, atoms); });
}

CDB_STORED_RECORDS cdb_load_chip_records(const std::string& path)
{
    auto store = std::make_unique<CDB_STORED_RECORDS::STORE>(pdb_read_contents(path, k_chip_segment));
    try {
        PDB_SEGMENT_READER in(store->contents.view());
        CDB_ARCHIVER().read_stored_records(in, *store);
    } catch (const cereal::Exception& failure) {
        pdb_throw_damaged(path, failure.what());
    } catch (const std::length_error&) {
        pdb_throw_damaged(path, "it holds an impossible size");
    }
    return CDB_STORED_RECORDS(std::move(store));
}
