// The archiver of the netlist and the chip entry, which writes and reads their databases. Pointers are stored as
// positions in the order of writing. Only the archiver's own files include this: the rest of the system reaches the
// databases through cdb_netlist_file.h, cdb_stored_places.h and the chip entry's own save and load.
#pragma once

#include "platform/netlist/cdb_archive_fields.h"
#include "platform/netlist/cdb_archive_positions.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_id_set.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_segment.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Each changes with the layout, and so also with cdb_chip_options.def and the alternatives of CGA_VALUE.
inline constexpr PDB_SEGMENT_INFO k_netlist_segment{"atom netlist", ".cdb", 2}; // 2: what an output of a virtual pin is
inline constexpr PDB_SEGMENT_INFO k_chip_segment{"chip entry", ".cdb", 3}; // 2: the region bit masks; 3: as the netlist

// One object writes or reads one file. Its members are defined by what they transfer: an atom's record in
// cdb_archive_records.h, the netlist's atoms in cdb_archive_atoms.cpp, the chip entry in cdb_archive_chip.cpp, the
// records of a stored netlist read in part in cdb_archive_stored.cpp, and the routing in cdb_archive_routing_write.cpp
// and cdb_archive_routing_read.cpp.
class CDB_ARCHIVER : CDB_ARCHIVE_NUMBERING {
    // The input joins the end of the output's fan-outs, as CDB_ATOM_OTERM::insert_fanout puts it, but without an edit
    // counted for it: read_netlist() counts the links of the netlist that it reads at once.
    static void make_atom_link(CDB_ATOM_OTERM& output, CDB_ATOM_ITERM& input);
    using ATOM_LINKS = FANOUT_LINKS<CDB_ATOM_OTERM, CDB_ATOM_ITERM, &CDB_ARCHIVER::make_atom_link>;

public:
    // The netlist's atoms.
    void write(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist);
    template <class ATOMS>
    void write_atoms(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist, const ATOMS& atoms);
    std::unique_ptr<CDB_ATOM_NETLIST> read_netlist(PDB_SEGMENT_READER& in);

    // The chip entry.
    void write(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip);
    void write_part(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip, std::span<CDB_ATOM_NODE* const> atoms);
    std::unique_ptr<CDB_CHIP_DB_ENTRY> read_chip(PDB_SEGMENT_READER& in);
    // Of the entry's fields, the part alone.
    static DEV_PART_ENUM read_part(PDB_SEGMENT_READER& in);

    // A stored netlist's records, read in part.
    CDB_STORED_PLACES read_places(PDB_SEGMENT_READER& in);
    CDB_STORED_SHAPES read_shapes(PDB_SEGMENT_READER& in);
    void read_stored_records(PDB_SEGMENT_READER& in, CDB_STORED_RECORDS::STORE& stored);
    // A whole read of the chip entry from the contents that `stored` holds, which also gives `stored` the records that
    // read_stored_records() would read of them. `*is_kept` is false, and `stored` is left as it was, where the file
    // does not lend itself to both: it has no netlist, or some atom lists its terminals out of their order.
    std::unique_ptr<CDB_CHIP_DB_ENTRY> read_chip_and_records(PDB_SEGMENT_READER& in, CDB_STORED_RECORDS::STORE& stored,
                                                             bool* is_kept);
    void write_stored_part(PDB_SEGMENT_WRITER& out, const CDB_STORED_RECORDS::STORE& stored,
                           std::span<const std::int32_t> atoms);
    bool holds_stored_part(PDB_SEGMENT_READER& in, const CDB_STORED_RECORDS::STORE& stored,
                           std::span<const std::int32_t> atoms);

private:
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

    // An atom of a type, and an input and an output of it, that the records of atoms of that type are read into.
    struct RECORD_ROOM {
        std::unique_ptr<CDB_ATOM_NODE> atom;
        std::unique_ptr<CDB_ATOM_ITERM> input;
        std::unique_ptr<CDB_ATOM_OTERM> output;
    };

    // The chip entry's own fields.
    std::unique_ptr<CDB_CHIP_DB_ENTRY> read_fields(PDB_SEGMENT_READER& in);
    void write_fields(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip);
    static void write_masks(PDB_SEGMENT_WRITER& out, const MSF_MASKS_BASE* masks);
    template <class MASKS>
    static std::unique_ptr<MASKS> read_masks(PDB_SEGMENT_READER& in);
    template <class ARCHIVE>
    static void transfer_mask_data(ARCHIVE& archive, MSF_MASK_DATA& data);
    template <class ARCHIVE>
    static void transfer_fields(ARCHIVE& archive, CDB_CHIP_DB_ENTRY& chip);
    // The families and the part, which lead the entry's fields.
    template <class ARCHIVE>
    static void transfer_part(ARCHIVE& archive, DEV_FAMILY_ENUM& base_family, DEV_FAMILY_ENUM& internal_family,
                              DEV_FAMILY_ENUM& external_family, DEV_PART_ENUM& part);

    // An atom's record, which every read and write of atoms shares.
    template <class ARCHIVE>
    static void transfer_fields(ARCHIVE& archive, CDB_ATOM_NODE& atom);
    template <class ARCHIVE>
    static void transfer_entries(ARCHIVE& archive, CGA_PARAMETERS::ENTRIES& entries);
    static bool save_lutmask_entry(PDB_SEGMENT_WRITER& out, const CGA_PARAMETERS::ENTRY& entry);
    static void load_entry(PDB_SEGMENT_READER& in, CGA_PARAMETERS::ENTRY& entry);
    template <class ARCHIVE, class... LEADING>
    static void transfer_fields(ARCHIVE& archive, CDB_ATOM_ITERM& input, const LEADING&... leading);
    template <class ARCHIVE, class... LEADING>
    static void transfer_fields(ARCHIVE& archive, CDB_ATOM_OTERM& output, const LEADING&... leading);
    static void check_parameters(const CGA_PARAMETERS::ENTRIES& entries);
    static void write_key(PDB_SEGMENT_WRITER& out, const CDB_ATOM_TERM& term);
    static TERM_KEY read_key(PDB_SEGMENT_READER& in, const CDB_ATOM_NODE& atom);
    static const CDB_ATOM_TYPE_INFO& read_type(PDB_SEGMENT_READER& in);
    static void check_id(int id, CDB_ID_SET& ids);
    template <class INPUT_OF, class OUTPUT_OF, class READ_INPUT = NO_TERM_VISIT, class READ_OUTPUT = NO_TERM_VISIT>
    void read_terminals(PDB_SEGMENT_READER& in, CDB_ATOM_NODE& atom, const INPUT_OF& input_of,
                        const OUTPUT_OF& output_of, const READ_INPUT& read_input = {},
                        const READ_OUTPUT& read_output = {});

    // The netlist's atoms, written and read whole. The atoms are numbered before any is written, so that a run of
    // their records, or of their fan-outs, can be written apart from the others.
    template <class ATOMS>
    void write_atoms_head(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist, const ATOMS& atoms);
    template <class ATOMS>
    static void write_atom_records(PDB_SEGMENT_WRITER& out, const ATOMS& atoms);
    template <class ATOMS>
    void write_atom_fanouts(PDB_SEGMENT_WRITER& out, const ATOMS& atoms) const;
    static void write_atom(PDB_SEGMENT_WRITER& out, CDB_ATOM_NODE& atom);
    template <class TERM>
    static void write_term(PDB_SEGMENT_WRITER& out, TERM& term);
    std::unique_ptr<CDB_ATOM_NODE> read_atom(PDB_SEGMENT_READER& in);
    template <class TERM>
    [[gnu::always_inline]] inline TERM* add_in_order(CDB_ATOM_NODE& atom, CDB_ATOM_TERM_LIST<TERM>& terms,
                                                     const TERM_KEY& key);
    void check_memories() const;
    // Where a whole read found each atom's record and the fan-outs of each output, for a read that keeps the records.
    struct RECORD_MARKS {
        std::size_t contents_size = 0;
        std::size_t head_end = 0;             // before the count of the atoms
        std::vector<std::size_t> atom_begins; // and where the last atom's record ends
        std::vector<std::uint32_t> fanouts;   // where each output's fan-outs begin, one after the last output's
        std::vector<POSITION> fanout_inputs;
        std::size_t offset(const PDB_SEGMENT_READER& in) const { return contents_size - in.get_bytes_left(); }
    };
    bool keep_records(const CDB_CHIP_DB_ENTRY& chip, CDB_STORED_RECORDS::STORE& stored);

    // The records of a stored netlist, read into room that every record of a type reuses.
    static std::int32_t read_netlist_fields(PDB_SEGMENT_READER& in);
    template <class TAKE, class EACH_INPUT = NO_TERM_VISIT, class EACH_OUTPUT = NO_TERM_VISIT>
    void read_records(PDB_SEGMENT_READER& in, std::int32_t count, const TAKE& take, const EACH_INPUT& each_input = {},
                      const EACH_OUTPUT& each_output = {});
    RECORD_ROOM& room_for(const CDB_ATOM_TYPE_INFO& type);

    // The routing written: whole, or the records of a run of its nodes and their fan-outs, once the inputs of every
    // node are numbered as they are written.
    void write_routing(PDB_SEGMENT_WRITER& out, const CDB_RE_NETLIST& routing) const;
    void write_routing_nodes(PDB_SEGMENT_WRITER& out, const CDB_RE_NETLIST& routing, std::size_t first,
                             std::size_t end) const;
    void write_routing_fanouts(PDB_SEGMENT_WRITER& out, const CDB_RE_NETLIST& routing,
                               const CDB_RE_INPUT_NUMBERING& numbering, std::size_t first, std::size_t end) const;
    // The chip entry's netlist and routing, whose runs are written ahead of the file on threads of their own.
    void write_in_parts(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip);
    static void write_element(PDB_SEGMENT_WRITER& out, const CDB_RE_NODE& element);
    void write_atom_node(PDB_SEGMENT_WRITER& out, const CDB_RE_NODE& node) const;

    // The routing read.
    void read_routing(PDB_SEGMENT_READER& in, CDB_RE_NETLIST& routing) const;
    static void link(CDB_RE_OBJECT& output, CDB_RE_OBJECT& input);
    using ROUTING_LINKS = FANOUT_LINKS<CDB_RE_OBJECT, CDB_RE_OBJECT, &CDB_ARCHIVER::link>;
    static void read_physical_path(PDB_SEGMENT_READER& in, CDB_RE_NETLIST& routing, const CDB_RE_NODE& node,
                                   std::uint64_t count);
    // `taken` is room for the twins of one of the node's lists.
    CDB_RE_NODE* read_atom_node(PDB_SEGMENT_READER& in, CDB_RE_NETLIST& routing, CDB_RE_TYPE type,
                                std::vector<const CDB_ATOM_TERM*>& taken) const;
    // `taken` holds the twins of the node's terminals so far on the same side, which the twin joins.
    static CDB_ATOM_TERM* read_twin(PDB_SEGMENT_READER& in, const CDB_ATOM_NODE* atom, bool is_input,
                                    std::vector<const CDB_ATOM_TERM*>& taken);
    template <class TERMS, class SEARCH>
    static CDB_ATOM_TERM* find_twin(const TERMS& terms, const TERM_KEY& key, const SEARCH& search);

    POSITIONS m_positions;
    TERMINAL_CHECK m_terminal_check;
    std::vector<CDB_ATOM_NODE*> m_atoms;
    std::vector<const CDB_ATOM_NODE*> m_memories; // of the atoms read, those that store parameters of memories
    std::vector<CDB_ATOM_ITERM*> m_inputs;
    std::deque<RECORD_ROOM> m_rooms; // which the last stays valid as more are added
    RECORD_ROOM* m_last_room = nullptr;
    std::optional<RECORD_MARKS> m_marks; // only on a whole read that keeps the records
    bool m_is_reordered = false;         // whether a whole read found some terminal out of its order
};

// The chip entry's part holds the atoms of a range of them.
extern template void CDB_ARCHIVER::write_atoms(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist,
                                               const std::span<CDB_ATOM_NODE* const>& atoms);
