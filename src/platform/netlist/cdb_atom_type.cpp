#include "platform/netlist/cdb_atom_type.h"

#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

namespace {

// The lower-case names of the port types of one direction, for ports that an atom's map lacks, each made the first
// time that it is asked for: a value without a name is its number. The texts are nodes of a tree, which stay where
// they are as it grows, and the tree is never destroyed, so that a view handed out lasts as long as the process,
// through the destructors of other static objects at exit. Names are asked for from several threads, as the keeper of a
// recompile's routes matches its destinations' ports beside the keeping, so the tree is grown under a lock; a text,
// once made, is never written again.
template <class PORT>
class PORT_TYPE_NAMES {
public:
    static PORT_TYPE_NAMES& instance()
    {
        static PORT_TYPE_NAMES* const s_names = new PORT_TYPE_NAMES;
        return *s_names;
    }

    std::string_view get_name(PORT port)
    {
        const std::scoped_lock lock(m_mutex);
        auto [place, added] = m_names.try_emplace(port);
        if (added)
            place->second = gen_tolower(DBS_TRANSLATOR::get_debug_string_name(port));
        return place->second;
    }

private:
    std::mutex m_mutex;
    std::map<int, std::string> m_names;
};

template <class PORT>
std::string_view name_port(const CDB_ATOM_TYPE_INFO& type, PORT port)
{
    const WYS_PORT* entry = type.find_port(port);
    return entry ? entry->name : PORT_TYPE_NAMES<PORT>::instance().get_name(port);
}

std::map<CDB_ATOM_TYPE, std::unique_ptr<CDB_ATOM_NODE>>& get_prototypes()
{
    static std::map<CDB_ATOM_TYPE, std::unique_ptr<CDB_ATOM_NODE>> s_prototypes;
    return s_prototypes;
}

} // namespace

WYS_PORT_PLACES::WYS_PORT_PLACES(std::span<const WYS_PORT> ports) : m_ports(ports)
{
    INTERNAL_ASSERT(ports.size() < std::numeric_limits<std::uint16_t>::max());
    for (std::size_t place = 0; place < ports.size(); ++place) {
        const WYS_PORT& port = ports[place];
        INTERNAL_ASSERT(port.type >= 0);
        std::vector<std::uint16_t>& places = m_places[port.direction];
        const auto slot = static_cast<std::size_t>(port.type);
        if (slot >= places.size())
            places.resize(slot + 1, k_absent);
        if (places[slot] == k_absent || !port.is_input())
            places[slot] = static_cast<std::uint16_t>(place + 1);
    }
}

const WYS_PORT* CDB_ATOM_TYPE_INFO::find_port(std::string_view port_name) const
{
    // Readers ask for a port of every connection. Names of one size mostly differ at their ends, as "dataa" and
    // "datab" do, so the last characters are compared before the whole names.
    const auto differs_at_end = [port_name](std::string_view name) {
        return !name.empty() && name.back() != port_name.back();
    };
    for (const WYS_PORT& port : ports)
        if (port.name.size() == port_name.size() && !differs_at_end(port.name) && port.name == port_name)
            return &port;
    return nullptr;
}

std::string CDB_ATOM_TYPE_INFO::get_port_name(DB_INPUT_PORT_TYPE port) const
{
    return std::string(name_port(*this, port));
}

std::string CDB_ATOM_TYPE_INFO::get_port_name(DB_OUTPUT_PORT_TYPE port) const
{
    return std::string(name_port(*this, port));
}

std::string_view CDB_ATOM_TYPE_INFO::get_port_name_view(DB_INPUT_PORT_TYPE port) const
{
    return name_port(*this, port);
}

std::string_view CDB_ATOM_TYPE_INFO::get_port_name_view(DB_OUTPUT_PORT_TYPE port) const
{
    return name_port(*this, port);
}

const CDB_ATOM_TYPE_INFO& cdb_get_atom_type_info(CDB_ATOM_TYPE type)
{
    const CDB_ATOM_TYPE_INFO* info = cdb_find_atom_type_info(type);
    if (!info)
        INTERNAL_ERROR_FMT("Unknown atom type {}", static_cast<int>(type));
    return *info;
}

const CDB_ATOM_TYPE_INFO* cdb_find_atom_type_info(std::string_view name)
{
    static const GEN_STRING_MAP<const CDB_ATOM_TYPE_INFO*> s_by_name = [] {
        GEN_STRING_MAP<const CDB_ATOM_TYPE_INFO*> by_name;
        for (const CDB_ATOM_TYPE_INFO* info : cdb_get_atom_types())
            by_name.emplace(info->name, info);
        return by_name;
    }();
    const auto found = s_by_name.find(name);
    return found == s_by_name.end() ? nullptr : found->second;
}

std::vector<const CDB_ATOM_TYPE_INFO*> cdb_get_atom_types()
{
    std::vector<const CDB_ATOM_TYPE_INFO*> types;
    for (int type = 0; type < CDB_MAXIMUM_WYSIWYG_TYPE_ENUM; ++type)
        if (const CDB_ATOM_TYPE_INFO* info = cdb_find_atom_type_info(static_cast<CDB_ATOM_TYPE>(type)))
            types.push_back(info);
    return types;
}

CDB_WYSIWYG_TYPE WYS_INFO::get_wysiwyg_type_for_string(std::string_view name)
{
    return DBS_TRANSLATOR::get_atom_type_by_string(name);
}

const WYS_PORT* WYS_INFO::get_input_port_map_value(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port)
{
    return cdb_get_atom_type_info(type).find_port(port);
}

const WYS_PORT* WYS_INFO::get_output_port_map_value(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port)
{
    return cdb_get_atom_type_info(type).find_port(port);
}

std::string WYS_INFO::get_port_type_debug_string(DB_INPUT_PORT_TYPE port)
{
    return DBS_TRANSLATOR::get_debug_string_name(port);
}

std::string WYS_INFO::get_port_type_debug_string(DB_OUTPUT_PORT_TYPE port)
{
    return DBS_TRANSLATOR::get_debug_string_name(port);
}

bool WYS_INFO::is_port_tappable(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port)
{
    const WYS_PORT* entry = get_output_port_map_value(type, port);
    return entry && !entry->has(WYS_PORT::DEDICATED);
}

bool WYS_INFO::get_phys_float_has_programmable_invert(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port)
{
    const WYS_PORT* entry = get_input_port_map_value(type, port);
    return !entry || !entry->has(WYS_PORT::NOT_INVERTIBLE);
}

const CDB_ATOM_NODE* CDB_ATOM_FACTORY_SINGLETON_POOL::get_atom(CDB_ATOM_TYPE type)
{
    constexpr int no_id = -1;
    std::unique_ptr<CDB_ATOM_NODE>& prototype = get_prototypes()[type];
    if (!prototype)
        prototype = CDB_ATOM_NODE::create_with_id(cdb_get_atom_type_info(type), no_id);
    return prototype.get();
}

void CDB_ATOM_FACTORY_SINGLETON_POOL::release_singleton_pool()
{
    get_prototypes().clear();
}
