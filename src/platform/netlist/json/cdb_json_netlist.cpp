// Reads the JSON form of a netlist: first every atom with its outputs, then the connections.
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/json/cdb_json_reader.h"
#include "platform/project/hdb_action_point.h"

#include <nlohmann/json.hpp>

#include <set>
#include <unordered_set>

namespace {

constexpr int k_max_bus_width = CDB_SCALAR_INDEX;

// The library keeps the last of two equal keys, which would hide a port that is connected twice.
class DOCUMENT_PARSER {
public:
    std::vector<CDB_JSON> parse_atoms(std::string_view text)
    {
        const CDB_JSON document = parse(text);
        cdb_json_allow_keys(cdb_json_object(document, "the netlist"), {"atoms"});
        if (!document.contains("atoms") || !cdb_json_list(document["atoms"], "\"atoms\"").empty())
            cdb_json_fail("\"atoms\" must be a list of objects");
        return std::move(m_atoms);
    }

private:
    using EVENT = CDB_JSON::parse_event_t;
    static constexpr int k_atom_depth = 2;

    CDB_JSON parse(std::string_view text)
    {
        try {
            const auto observer = [this](int depth, EVENT event, CDB_JSON& value) { return keep(depth, event, value); };
            return CDB_JSON::parse(text, observer, true, true);
        } catch (const CDB_JSON::exception& error) {
            const std::string_view sentence = error.what();
            cdb_json_fail("{}", sentence.substr(sentence.find("] ") + 2));
        }
    }

    // Atoms are taken out of the document as they end.
    bool keep(int depth, EVENT event, CDB_JSON& value)
    {
        if (event == EVENT::object_start)
            m_keys.emplace_back();
        if (event == EVENT::key && !m_keys.back().insert(value.get<std::string>()).second)
            m_repeated_key = value.dump();
        if (event != EVENT::object_end)
            return true;
        m_keys.pop_back();
        if (depth <= k_atom_depth && !m_repeated_key.empty())
            cdb_json_fail("{}the key {} is given twice",
                          value.contains("name") ? "atom " + value["name"].dump() + ": " : "", m_repeated_key);
        if (depth == k_atom_depth)
            m_atoms.push_back(std::move(value));
        return depth != k_atom_depth;
    }

    std::vector<std::set<std::string>> m_keys; // of the objects that are open
    std::string m_repeated_key;
    std::vector<CDB_JSON> m_atoms;
};

// "q[2..4]" stands for "q[2]", "q[3]" and "q[4]", and "q[4..2]" for the reverse.
void append_expanded(const CDB_JSON& value, std::vector<CDB_JSON>& bits)
{
    const std::string_view text = value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : "";
    const std::size_t open = text.rfind('[');
    const std::size_t dots = text.find("..", open);
    if (!text.ends_with(']') || dots == std::string_view::npos)
        return bits.push_back(value);

    const std::optional<int> first = gen_parse_int(text.substr(open + 1, dots - open - 1));
    const std::optional<int> last = gen_parse_int(text.substr(dots + 2, text.size() - dots - 3));
    if (!first || !last || *first < 0 || *last < 0 || std::abs(*last - *first) >= k_max_bus_width)
        cdb_json_fail("\"{}\" is not a legal range", text);
    const int step = *first <= *last ? 1 : -1;
    for (int offset = 0; offset <= std::abs(*last - *first); ++offset)
        bits.emplace_back(fmt::format("{}[{}]", text.substr(0, open), *first + step * offset));
}

// What is connected to each bit of a port, from bit 0.
std::vector<CDB_JSON> expand_bits(const CDB_JSON& value)
{
    std::vector<CDB_JSON> bits;
    if (!value.is_array())
        append_expanded(value, bits);
    else
        for (const CDB_JSON& element : value)
            append_expanded(element, bits);
    return bits;
}

// The port's type. A port that the map lacks goes by the name of its type, where the atom accepts any.
int find_port(const CDB_ATOM_NODE* atom, WYS_PORT::DIRECTION direction, const std::string& name, std::size_t width)
{
    const CDB_ATOM_TYPE_INFO& type = atom->get_type_info();
    const bool is_input = direction == WYS_PORT::INPUT;
    const WYS_PORT* entry = type.find_port(name);
    int port = is_input ? int{DB_GENERIC_IN} : int{DB_GENERIC_OUT};
    if (entry && entry->direction == direction) {
        port = entry->type;
    } else if (atom->is_generic() && !name.empty()) {
        entry = nullptr;
    } else if (type.accepts_any_port && is_input && DBS_TRANSLATOR::exists_input_port_type_by_string(name)) {
        port = DBS_TRANSLATOR::get_input_port_type_by_string(name);
        entry = type.find_port(static_cast<DB_INPUT_PORT_TYPE>(port));
    } else if (type.accepts_any_port && !is_input && DBS_TRANSLATOR::exists_output_port_type_by_string(name)) {
        port = DBS_TRANSLATOR::get_output_port_type_by_string(name);
        entry = type.find_port(static_cast<DB_OUTPUT_PORT_TYPE>(port));
    } else {
        cdb_json_fail("type {} has no {} \"{}\"", type.name, is_input ? "input" : "output", name);
    }
    const std::size_t limit = entry ? entry->width : k_max_bus_width;
    if (width > limit)
        cdb_json_fail("port {} is given {} bits, but has only {}", name, width, limit);
    return port;
}

std::uint32_t get_name_flags(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output)
{
    if (atom->is_pin())
        return HDB_INSTANCE_NAME_FLAG::PIN;
    if (atom->is_ram() || atom->is_lutram())
        return HDB_INSTANCE_NAME_FLAG::MEMORY;
    if (output ? output->is_registered() : atom->is_ff())
        return HDB_INSTANCE_NAME_FLAG::REGISTER;
    return HDB_INSTANCE_NAME_FLAG::COMBINATIONAL;
}

// The network that a clock buffer puts its signal on.
CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM get_global_type(const CDB_ATOM_OTERM* source)
{
    if (!source->get_my_node()->is_clkbuf() || !source->is_used_as(DB_OPORT_CLOCK_OUT))
        return CDB_GLOBAL_TYPE_NONE;
    switch (source->get_my_node()->get_or(CGA_ENUM_CLOCK_TYPE, CDB_CLKBUF_AUTO)) {
    case CDB_CLKBUF_GLOBAL_CLOCK: return CDB_GLOBAL_TYPE_GLOBAL_CLOCK;
    case CDB_CLKBUF_DUAL_REGIONAL_CLOCK: return CDB_GLOBAL_TYPE_DUAL_REGIONAL_CLOCK;
    case CDB_CLKBUF_REGIONAL_CLOCK: return CDB_GLOBAL_TYPE_REGIONAL_CLOCK;
    case CDB_CLKBUF_PERIPHERY_CLOCK: return CDB_GLOBAL_TYPE_PERIPHERY_CLOCK;
    case CDB_CLKBUF_EXTERNAL_CLOCK_OUTPUT: return CDB_GLOBAL_TYPE_NONE;
    default: return CDB_GLOBAL_TYPE_AUTO;
    }
}

const CDB_JSON& get_object(const CDB_JSON& description, const char* key)
{
    static const CDB_JSON s_empty = CDB_JSON::object();
    return description.contains(key) ? cdb_json_object(description[key], key) : s_empty;
}

class NETLIST_READER {
public:
    NETLIST_READER(HDB_INSTANCE_NAME* root, const std::string& directory) : m_root(root), m_memories(root, directory) {}

    std::unique_ptr<CDB_ATOM_NETLIST> read(const std::vector<CDB_JSON>& descriptions)
    {
        std::vector<CDB_ATOM_NODE*> atoms;
        for_each_atom(descriptions, [&](std::size_t i) { atoms.push_back(read_atom(descriptions[i])); });
        for_each_atom(descriptions, [&](std::size_t i) { read_inputs(atoms[i], descriptions[i]); });
        return std::move(m_netlist);
    }

private:
    // Names the atom in any fault.
    static void for_each_atom(const std::vector<CDB_JSON>& descriptions, const std::function<void(std::size_t)>& step)
    {
        for (std::size_t i = 0; i < descriptions.size(); ++i) {
            try {
                step(i);
            } catch (const CDB_JSON_FAULT& fault) {
                const CDB_JSON name = descriptions[i].value("name", CDB_JSON());
                cdb_json_fail("atom {}: {}", name.is_string() ? name.dump() : fmt::format("number {}", i + 1),
                              fault.text);
            }
        }
    }

    CDB_ATOM_NODE* read_atom(const CDB_JSON& description)
    {
        cdb_json_allow_keys(description, {"name", "type", "bits", "parameters", "memory", "inputs", "outputs"});
        HDB_INSTANCE_NAME* name =
            cdb_json_create_name(m_root, cdb_json_text(description.value("name", CDB_JSON()), "name"));
        if (!m_atom_names.insert(name->get_id()).second)
            cdb_json_fail("another atom has the same name");
        const std::string type_name = cdb_json_text(description.value("type", CDB_JSON()), "type");
        const CDB_ATOM_TYPE_INFO* type = cdb_find_atom_type_info(type_name);
        if (!type)
            cdb_json_fail("unknown type \"{}\"", type_name);

        CDB_ATOM_NODE* atom = m_netlist->create_node(type->type, name);
        name->get_flags().set_flag(get_name_flags(atom, nullptr));
        read_bits(atom, description.value("bits", CDB_JSON::array()));
        for (const auto& parameter : get_object(description, "parameters").items())
            cdb_json_read_parameter(atom, parameter.key(), parameter.value());
        for (const auto& port : get_object(description, "outputs").items())
            read_output_port(atom, port.key(), expand_bits(port.value()));
        if (atom->is_ram() || atom->is_lutram())
            m_memories.read(atom, get_object(description, "memory"));
        else if (description.contains("memory"))
            cdb_json_fail("type {} is not a memory", type_name);
        check_atom(atom);
        return atom;
    }

    static void read_bits(CDB_ATOM_NODE* atom, const CDB_JSON& bits)
    {
        for (const CDB_JSON& element : cdb_json_list(bits, "bits")) {
            const std::string& text = cdb_json_text(element, "each element of bits");
            const auto bit = id_from_name<CDB_ATOM_BITS_ENUM>(text, "CDB_ATOM_BITS_");
            if (!bit || !atom->bit_is_legal(*bit))
                cdb_json_fail("type {} has no bit \"{}\"", atom->get_type_info().name, text);
            atom->set_bit(*bit);
        }
    }

    static void check_atom(const CDB_ATOM_NODE* atom)
    {
        if ((atom->is_pin() || atom->is_port()) && atom->is_input() + atom->is_output() + atom->is_bidir() != 1)
            cdb_json_fail("it must have exactly one of the bits \"input\", \"output\" and \"bidir\"");
        const bool has_lut = atom->is_lcell_comb() || atom->is_lcell();
        if (has_lut && atom->get_output_term_by_type(DB_COMB_OUT) && !atom->parameters().has(CGA_LUTMASK_SUM))
            cdb_json_fail("its combout needs a sum_lutmask");
        if (has_lut && atom->get_output_term_by_type(DB_CARRY_OUT) && !atom->parameters().has(CGA_LUTMASK_CARRY))
            cdb_json_fail("its cout needs a carry_lutmask");
        if (atom->oterms().empty() && !atom->is_box())
            cdb_json_fail("it has no output");
    }

    void read_output_port(CDB_ATOM_NODE* atom, const std::string& port_name, const std::vector<CDB_JSON>& nets)
    {
        const auto port = static_cast<DB_OUTPUT_PORT_TYPE>(find_port(atom, WYS_PORT::OUTPUT, port_name, nets.size()));
        for (std::uint16_t index = 0; index < nets.size(); ++index) {
            if (nets[index].is_null())
                continue;
            const std::string& net = cdb_json_text(nets[index], "the net at " + port_name);
            CDB_ATOM_OTERM* output = atom->is_generic() ? atom->cast_to_generic()->create_output_term(port_name, index)
                                                        : atom->create_output_term(port, index);
            if (output->get_instance_name_id() != HDB_NO_NAME_ID)
                cdb_json_fail("port {} is given twice", port_name);
            HDB_INSTANCE_NAME* name = cdb_json_create_name(m_root, net);
            name->get_flags().set_flag(get_name_flags(atom, output));
            output->set_instance_name(name);
            if (const auto [driver, is_new] = m_drivers.emplace(name->get_id(), output); !is_new) {
                const HDB_NAME_ID other = driver->second->get_my_node()->get_instance_name_id();
                cdb_json_fail("net \"{}\" has two drivers; the other is atom \"{}\"", net,
                              m_root->get_cap_inst()->get_instance_name(other)->get_short_hpath());
            }
        }
    }

    void read_inputs(CDB_ATOM_NODE* atom, const CDB_JSON& description) const
    {
        for (const auto& entry : get_object(description, "inputs").items()) {
            const std::string& port_name = entry.key();
            const std::vector<CDB_JSON> sources = expand_bits(entry.value());
            const auto port =
                static_cast<DB_INPUT_PORT_TYPE>(find_port(atom, WYS_PORT::INPUT, port_name, sources.size()));
            for (std::uint16_t index = 0; index < sources.size(); ++index)
                if (!sources[index].is_null())
                    connect(atom->is_generic() ? atom->cast_to_generic()->create_input_term(port_name, index)
                                               : atom->create_input_term(port, index),
                            sources[index]);
        }
    }

    void connect(CDB_ATOM_ITERM* input, const CDB_JSON& source) const
    {
        if (input->is_connected())
            cdb_json_fail("port {} is given twice", input->get_wysiwyg_port_name());
        if (!source.is_string()) {
            const bool level = cdb_json_number(source, "a constant at " + input->get_wysiwyg_port_name(), 0, 1);
            return level ? input->set_vcc() : input->set_gnd();
        }

        std::string_view net = source.get_ref<const std::string&>();
        if (net.starts_with('!')) {
            if (!input->get_my_node()->has_programmable_invert(input->get_port_type()))
                cdb_json_fail("input {} cannot be inverted", input->get_wysiwyg_port_name());
            input->set_invert();
            net.remove_prefix(1);
        }
        const HDB_INSTANCE_NAME* name = m_root->find_in_descendants(net);
        const auto driver = m_drivers.find(name ? name->get_id() : HDB_NO_NAME_ID);
        if (driver == m_drivers.end())
            cdb_json_fail("net \"{}\" at input {} has no driver", net, input->get_wysiwyg_port_name());
        input->insert_fanin(driver->second);
        input->set_global(get_global_type(driver->second));
    }

    HDB_INSTANCE_NAME* m_root;
    CDB_JSON_MEMORY_READER m_memories;
    std::unique_ptr<CDB_ATOM_NETLIST> m_netlist = std::make_unique<CDB_ATOM_NETLIST>();
    std::unordered_set<HDB_NAME_ID> m_atom_names;
    std::unordered_map<HDB_NAME_ID, CDB_ATOM_OTERM*> m_drivers;
};

} // namespace

std::unique_ptr<CDB_ATOM_NETLIST> cdb_parse_json_netlist(std::string_view text, const std::string& path,
                                                         HDB_CMP_ACTION_PT_INSTANCE* cap_inst, std::string* error)
{
    try {
        NETLIST_READER reader(cap_inst->get_rooted_at(), FIO_PATH(path).full_directory());
        return reader.read(DOCUMENT_PARSER().parse_atoms(text));
    } catch (const CDB_JSON_FAULT& fault) {
        *error = fmt::format("{}: {}", path, fault.text);
        return nullptr;
    }
}

std::unique_ptr<CDB_ATOM_NETLIST> cdb_read_json_netlist(const std::string& path, HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                                        std::string* error)
{
    const std::optional<std::string> text = fio_read_file(path, error);
    return text ? cdb_parse_json_netlist(*text, path, cap_inst, error) : nullptr;
}
