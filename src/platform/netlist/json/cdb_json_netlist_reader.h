// The reader of a netlist's JSON form, which the parser hands each atom as it ends. Its members are defined by what
// they do: the atom read in cdb_json_netlist.cpp, the atom built in cdb_json_netlist_atoms.h, its inputs, which are
// staged as in cdb_json_staged_inputs.h, in cdb_json_netlist_inputs.h, and the inputs that waited in
// cdb_json_netlist_waiting.h.
//
// A part of the netlist's reader, whose one source file, cdb_json_netlist.cpp, alone includes this: the reader's
// helpers and members keep the internal linkage of one file, so that the optimiser inlines them as it would there.
#pragma once

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/json/cdb_json_names.h"
#include "platform/netlist/json/cdb_json_port_bits.h"
#include "platform/netlist/json/cdb_json_ports.h"
#include "platform/netlist/json/cdb_json_reader.h"
#include "platform/netlist/json/cdb_json_staged_inputs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The uses of the names grow with the netlist's text, and each time the list doubled it was copied into memory that
// the system must first clear, a page at a time. It is reserved once from the size of the text, as if each input bit
// took this many of its bytes, where a design of look-up tables and registers takes about 70; a denser text grows it as
// before, and room that is reserved but never reached takes no memory. Such a design has about a name of an atom or a
// net for every one and a half input bits.
constexpr std::size_t k_text_bytes_per_input_bit = 32;
constexpr std::size_t k_names_per_input_bit = 1;
constexpr std::size_t k_name_uses_step = 1024;

// Reads each atom with its outputs and its inputs as soon as the parser has it. An input whose driver comes later in
// the file waits with the name of its net until every atom has been read, so that a net may be used before the atom
// that drives it; the others are connected at once. Faults come as if all atoms were read before any input, and the
// inputs were then connected in the order of the file.
//
// The fan-outs of an output come in the order of the file. Those connected at once come from its own atom and the
// atoms after it, in that order; those that wait come from atoms before it, or from atoms after it whose net's name
// came to mean this output only later, and each is put first, the last of the file first.
class NETLIST_READER final : public CDB_JSON_ATOM_READER {
public:
    // The inputs join their drivers as links of the read, which the netlist counts as one edit, before the first
    // here and again after the last, once the inputs that waited are connected.
    NETLIST_READER(HDB_INSTANCE_NAME* root, const std::string& directory)
        : m_root(root), m_made_names(root), m_found_names(root), m_memories(root, directory)
    {
        m_netlist->note_links_read();
    }

    /// Sizes the uses of the names for a text of that many bytes.
    void reserve_for_text(std::size_t text_size)
    {
        const std::size_t bits = std::min(text_size / k_text_bytes_per_input_bit, k_most_pending);
        m_name_uses.reserve(bits * k_names_per_input_bit);
    }

    // Each member that the class only declares is declared inline, as one defined in the class would be.

    // The reader's events: the ports of an atom's inputs are staged until the atom has been read.
    void begin_inputs() override { m_staged.begin(); }
    bool begin_input_port(std::string_view name) override { return m_staged.begin_port(name); }
    void add_input_text(std::string_view text) override { m_staged.add_text(text); }
    void add_input_value(const CDB_JSON& value) override { m_staged.add_value(value); }
    void read_atom(const CDB_JSON_ATOM& description) override { read_staged_atom(description, m_staged); }

    /// Reads the atom with the inputs that were staged for it, in cdb_json_netlist.cpp.
    inline void read_staged_atom(const CDB_JSON_ATOM& description, STAGED_INPUTS& inputs);

    // The inputs that waited, connected once every atom has been read, in cdb_json_netlist_waiting.h.
    inline std::unique_ptr<CDB_ATOM_NETLIST> connect_inputs();

private:
    // An input that waits for its driver, or whose net's name may come to mean another output than the one that it
    // means now, to which the input is connected already. The names of their nets lie one after the other, as do
    // those of their atoms, so each keeps where its own ends, and begins where the one before it ended.
    struct WAITING_INPUT {
        CDB_ATOM_ITERM* input;
        PENDING_INDEX net_end; // in m_waiting_nets
    };
    // An atom with inputs that wait, or with a fault of its inputs, which comes after them, in m_waiting_faults.
    struct WAITING_ATOM {
        PENDING_INDEX name_end;  // in m_waiting_names
        PENDING_INDEX end_input; // in m_waiting
    };
    // What each name of the file is used for, by the names' ids, which are dense. The network of a driver's signal is
    // kept with it, as its atom has its parameters before its outputs, so that an input need not reach that atom.
    struct NAME_USE {
        bool names_atom = false;
        bool is_found_by_atom_text = false; // the look for the text of the atom's name finds this name
        CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global = CDB_GLOBAL_TYPE_NONE;
        CDB_ATOM_OTERM* driver = nullptr;
    };

    // The output that a net's name means so far, and its network.
    struct DRIVER {
        CDB_ATOM_OTERM* output = nullptr;
        CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global = CDB_GLOBAL_TYPE_NONE;
    };

    struct RECENT_NET {
        std::string_view text; // in m_recent_texts
        DRIVER driver;
    };

    // The atom built, with its outputs, in cdb_json_netlist_atoms.h.
    inline CDB_ATOM_NODE* make_atom(const CDB_JSON_ATOM& description);
    static inline const CDB_JSON& read_memory(const CDB_JSON_ATOM& description);
    static inline void read_bits(CDB_ATOM_NODE* atom, const CDB_JSON& bits);
    static inline void check_atom(const CDB_ATOM_NODE* atom);
    inline void read_output_port(CDB_ATOM_NODE* atom, std::pair<std::string_view, HDB_INSTANCE_NAME*> atom_name,
                                 const std::string& port_name, const PORT_BITS& nets);

    // The atom's inputs made and connected to their drivers, or left to wait, in cdb_json_netlist_inputs.h.
    inline void make_inputs(CDB_ATOM_NODE* atom, const CDB_JSON_ATOM& description, STAGED_INPUTS& inputs);
    inline void add_waiting_atom(std::string_view name);
    inline std::span<const std::size_t> list_ports_in_order(const CDB_ATOM_NODE* atom, const STAGED_INPUTS& inputs);
    inline void connect_staged_inputs(CDB_ATOM_NODE* atom, const STAGED_INPUTS& inputs);
    inline void connect(CDB_ATOM_ITERM* input, const PORT_BITS& bits, std::size_t source);
    inline DRIVER find_driver(std::string_view net, bool& is_sure);
    [[gnu::noinline]] inline DRIVER find_driver_by_name(RECENT_NET& recent, std::string_view net, bool& is_sure);
    inline void note_net_of_atom_name(const CDB_ATOM_NODE* atom, std::string_view name);
    inline void remember(RECENT_NET& recent, std::string_view net, const DRIVER& driver);
    static inline std::size_t recent_slot_of(std::string_view net);
    inline const NAME_USE* driving_use_of(const HDB_INSTANCE_NAME* name) const;

    // The drivers of the inputs that waited, in cdb_json_netlist_waiting.h.
    inline std::vector<DRIVER> find_waiting_drivers();
    inline std::string_view waiting_atom_name(std::size_t index) const;
    inline std::string_view waiting_net(std::size_t index) const;

    // The list grows by a few pages at a time, as each step of its own would be a call.
    NAME_USE& use_of(const HDB_INSTANCE_NAME* name)
    {
        if (name->get_id() >= m_name_uses.size())
            m_name_uses.resize(std::max<std::size_t>(name->get_id() + 1, m_name_uses.size() + k_name_uses_step));
        return m_name_uses[name->get_id()];
    }

    HDB_INSTANCE_NAME* m_root;
    UNIT_OF_LAST_NAME m_made_names;
    UNIT_OF_LAST_NAME m_found_names;
    CDB_JSON_MEMORY_READER m_memories;
    CDB_JSON_PARAMETER_READER m_parameters;
    TYPES_MET m_types;
    PORT_FINDER m_ports;
    std::unique_ptr<CDB_ATOM_NETLIST> m_netlist = std::make_unique<CDB_ATOM_NETLIST>();
    std::size_t m_atom_count = 0;
    std::vector<NAME_USE> m_name_uses;
    static constexpr int k_recent_net_bits = 8;
    static constexpr std::size_t k_recent_net_count = std::size_t{1} << k_recent_net_bits;
    std::array<RECENT_NET, k_recent_net_count> m_recent_nets{};
    static constexpr std::size_t k_recent_text_bytes = std::size_t{1} << 16;
    std::unique_ptr<char[]> m_recent_texts = std::make_unique_for_overwrite<char[]>(k_recent_text_bytes);
    std::size_t m_recent_text_size = 0;
    PORT_BITS m_output_bits; // of the port that is being read
    STAGED_INPUTS m_staged;  // of the atom that is being parsed, where the parser calls the reader itself
    std::vector<std::size_t> m_ports_in_order; // of the atom whose inputs are being connected
    // The inputs that wait.
    std::vector<WAITING_INPUT> m_waiting;
    APPENDED_TEXT m_waiting_nets;
    std::vector<WAITING_ATOM> m_waiting_atoms;
    APPENDED_TEXT m_waiting_names;
    std::map<std::size_t, std::string> m_waiting_faults; // by the index of the waiting atom
};

} // namespace
