/*
 * Opens and closes the importer's access to a compile and answers lookups about its atoms, names,
 * pads and ports. bsgi_init_project finds the chip entry through the compile action point and
 * builds the proxy, whose constructors register the compiler proxy first and then the device proxy
 * it holds. From then on callers go through the static get_instance methods, which fail with an
 * internal error outside that span. The netlist adapter leads from an atom or terminal back to its
 * node or port, using the same name proxy and the property keys. bsgi_unload_project must come
 * last, since it destroys both proxies.
 */
#include "comp/bsgi/bsgi_compiler_proxy.h"

#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsgi/bsgi_asm2_proxy.h"
#include "comp/bsgi/bsgi_ddkn_proxy.h"
#include "comp/bsgi/bsgi_re_network_proxy.h"
#include "comp/h/bsgi_flow_tracker_export.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/base/tracked_alloc.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_section.h"

namespace {

const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

// The compile has reached the stage at which its block-configuration data exist.
constexpr HDB_COMPILE_STATUS_ENUM k_bcm_data_status = HDB_STATUS_FITTED;

HDB_CMP_ACTION_PT_INSTANCE* get_compile_action_point()
{
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "hdb_mgr");
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_main_cap_inst();
    INTERNAL_ASSERT(cap_inst != NULL);
    return cap_inst;
}

DEV_DEVICE* get_current_device()
{
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device != NULL);
    return device;
}

} // namespace

BSGI_COMPILER_PROXY* BSGI_COMPILER_PROXY::s_instance = nullptr;
BSGI_DEV_PROXY* BSGI_DEV_PROXY::s_instance = nullptr;

std::string BSGI_ATOM_NAME_PROXY::get_node_type(const CDB_ATOM_NODE* atom) const
{
    return WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type());
}

std::string BSGI_ATOM_HDB_NAME_PROXY::get_node_name(const CDB_ATOM_NODE* atom) const
{
    return atom->get_string_hpath();
}

std::string BSGI_ATOM_HDB_NAME_PROXY::get_pin_name(const CDB_ATOM_NODE* pad) const
{
    const HDB_INSTANCE_NAME* name = pad->get_instance_name();
    return name ? name->get_short_hpath(HDB_HPATH_DISPLAY) : std::string();
}

// For an unnamed output 0 of port "q" on atom "top|a", the result is "top|a~q[0]".
std::string BSGI_ATOM_HDB_NAME_PROXY::get_net_name(const CDB_ATOM_OTERM* driver) const
{
    std::string name = driver->get_string_hpath();
    // An output without a name of its own must not share a net with every other one: it is named after its atom and
    // port instead.
    if (name.empty())
        name = fmt::format("{}~{}[{}]", driver->get_my_node()->get_string_hpath(), driver->get_wysiwyg_port_name(),
                           driver->get_port_index());
    return name;
}

BSGI_COMPILER_PROXY* BSGI_COMPILER_PROXY::get_instance()
{
    INTERNAL_ASSERT(s_instance != NULL);
    return s_instance;
}

// The constructor registers the object itself, so a second proxy built before the first is
// destroyed is an internal error. Being the base part, it is registered before the members of the
// derived class are built.
BSGI_COMPILER_PROXY::BSGI_COMPILER_PROXY()
{
    INTERNAL_ASSERT(s_instance == NULL);
    s_instance = this;
}

BSGI_COMPILER_PROXY::~BSGI_COMPILER_PROXY()
{
    INTERNAL_ASSERT(s_instance != NULL);
    s_instance = nullptr;
}

std::string BSGI_COMPILER_PROXY::get_user_location_string(const CDB_ATOM_NODE*) const
{
    return {};
}

// Without an override there are no block-configuration data, which matches the empty location
// given above.
bool BSGI_COMPILER_PROXY::bcm_data_available() const
{
    return false;
}

// This and the two methods below read the chip entry without a check, so set_chip_db_entry must
// have been called.
DEV_FAMILY_ENUM BSGI_COMPILER_PROXY_IMPL::get_internal_family() const
{
    return m_chip->get_internal_family_enum();
}

DEV_FAMILY_ENUM BSGI_COMPILER_PROXY_IMPL::get_base_family() const
{
    return m_chip->get_base_family_enum();
}

std::string BSGI_COMPILER_PROXY_IMPL::get_design_name() const
{
    const HDB_CHIP* hdb_chip = m_chip->get_chip();
    INTERNAL_ASSERT(hdb_chip != NULL);
    return hdb_chip->get_name();
}

// The status is asked anew on each call and not cached, so the answer can change as the compile
// proceeds.
bool BSGI_COMPILER_PROXY_IMPL::bcm_data_available() const
{
    return get_compile_action_point()->test_compile_status(k_bcm_data_status);
}

std::string BSGI_COMPILER_PROXY_IMPL::get_user_location_string(const CDB_ATOM_NODE* atom) const
{
    std::string location;
    // Before the fitted status is reached the location stays empty, and neither the device nor the
    // atom's location index is read.
    if (!bcm_data_available())
        return location;
    const DEV_DEVICE* device = get_current_device();
    INTERNAL_ASSERT(device->get_basic_info() != NULL);
    const DEV_DIE_INFO* die_info = device->get_die_info();
    INTERNAL_ASSERT_TEXT(die_info != nullptr, "m_die_info != NULL");
    location = die_info->get_location_name(atom->get_location_index());
    return location;
}

BSGI_DEV_PROXY* BSGI_DEV_PROXY::get_instance()
{
    INTERNAL_ASSERT(s_instance);
    return s_instance;
}

BSGI_DEV_PROXY::BSGI_DEV_PROXY()
{
    INTERNAL_ASSERT(s_instance == NULL);
    s_instance = this;
    m_die_info = get_current_device()->get_die_info();
    INTERNAL_ASSERT(m_die_info != NULL);
    // The routing data are loaded before the placement and routing views below are created; a
    // failed load is an internal error.
    INTERNAL_ASSERT(m_die_info->load_data(DEV_DIE_INFO_TYPE_ROUTE));
    m_placement_proxy = new BSGI_DDKN_PLACEMENT_PROXY;
    m_route_proxy = new BSGI_DDKN_ROUTE_PROXY;
    m_re_portmap_cache = new BSGI_RE_PORTMAP_CACHE;
}

BSGI_DEV_PROXY::~BSGI_DEV_PROXY()
{
    // The three objects were allocated by the constructor and are owned here; they go in the
    // reverse order of their creation.
    delete m_re_portmap_cache;
    delete m_route_proxy;
    delete m_placement_proxy;
    s_instance = nullptr;
}

// Accepts just a pad atom that already has a location: another kind of atom, an illegal location
// id or an id without a pad is an internal error, so the result is never null.
const DEV_PAD* BSGI_DEV_PROXY::get_pad(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT(atom->is_io_pad());
    const DEV_GLOBAL_ID gid = atom->get_location_index();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_PAD_INFO* pad_info = get_current_device()->get_pad_info();
    INTERNAL_ASSERT(pad_info != NULL);
    const DEV_PAD* pad = pad_info->get_pad_by_global_id(gid);
    INTERNAL_ASSERT(pad != NULL);
    return pad;
}

// The map is filled once from the atom netlist of the open project, so atoms created afterwards
// are not found. It holds plain pointers and does not own the atoms. Should two atoms share an id,
// the later one in the netlist would win.
BSGI_ATOM_ID_ATOM_NODE_MAP::BSGI_ATOM_ID_ATOM_NODE_MAP()
{
    const CDB_ATOM_NETLIST* atom_netlist = BSGI_COMPILER_PROXY::get_instance()->get_chip_db_entry()->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist != NULL);
    for (CDB_ATOM_NODE* atom : atom_netlist->nodes())
        m_id_node_map[atom->get_id()] = atom;
}

// An unknown id is an internal error rather than a null result, so callers need no check of their
// own.
CDB_ATOM_NODE* BSGI_ATOM_ID_ATOM_NODE_MAP::get_atom_node(int id) const
{
    const auto found = m_id_node_map.find(id);
    INTERNAL_ASSERT_TEXT(found != m_id_node_map.end(), "m_id_node_map.find(id) != m_id_node_map.end()");
    return found->second;
}

// The node is found by name alone, so it must still bear the name that the name proxy gives for
// the atom.
BSG_NODE* BSGI_ATOM_NETLIST_ADAPTER::get_bsg_node(const CDB_ATOM_NODE* atom) const
{
    BSG_NODE* node =
        m_netlist->lookup_node(BSGI_COMPILER_PROXY::get_instance()->get_atom_name_proxy()->get_node_name(atom));
    INTERNAL_ASSERT(node);
    return node;
}

// Inputs and outputs use separate property keys, because the two port type enumerations are
// distinct and equal numbers in them do not mean the same port.
BSG_PORT* BSGI_ATOM_NETLIST_ADAPTER::get_bsg_port(const CDB_ATOM_ITERM* iterm) const
{
    INTERNAL_ASSERT(iterm);
    return get_term_port(iterm, k_bsgi_input_port_type_key);
}

BSG_PORT* BSGI_ATOM_NETLIST_ADAPTER::get_bsg_port(const CDB_ATOM_OTERM* oterm) const
{
    INTERNAL_ASSERT(oterm);
    return get_term_port(oterm, k_bsgi_output_port_type_key);
}

// The port type serves twice: as the number compared with the stored property, and, through the
// atom's type info, as the lower-case port name tried first.
template <class TERM>
BSG_PORT* BSGI_ATOM_NETLIST_ADAPTER::get_term_port(const TERM* term, const char* property_key) const
{
    const CDB_ATOM_NODE* atom = term->get_my_node();
    INTERNAL_ASSERT(atom);
    const auto type = term->get_any_usage_as();
    return find_port(get_bsg_node(atom), type, term->get_port_index(), property_key,
                     gen_tolower(atom->get_type_info().get_port_name(type)));
}

// A port matches when its bus index and its stored port type both agree; has_int_key is tested
// first so that ports without the property are passed over. The name is just a shortcut, and even
// a port found by it must pass this test.
BSG_PORT* BSGI_ATOM_NETLIST_ADAPTER::find_port(const BSG_NODE* node, int port_type, int bus_index,
                                               const char* property_key, const std::string& port_name)
{
    const auto is_made_from = [&](const BSG_PORT* port) {
        const BSG_PROPERTY_SET* properties = port->get_properties();
        return port->get_bus_index() == bus_index && properties->has_int_key(property_key) &&
               properties->get_int(property_key) == port_type;
    };
    // The import names a port after its port type, so the node's index by name finds it at once unless it was renamed.
    if (BSG_PORT* port = node->lookup_port(port_name, bus_index); port != nullptr && is_made_from(port))
        return port;
    // A renamed port is found by scanning the node's ports, since its properties do not depend on
    // its name. Finding none is an internal error.
    const auto found = std::ranges::find_if(node->get_ports(), is_made_from);
    INTERNAL_ASSERT_TEXT(found != node->get_ports().end(), "found_port");
    return *found;
}

void bsgi_init_project()
{
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = get_compile_action_point();
    CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    INTERNAL_ASSERT(db_entries != NULL);
    CDB_CHIP_DB_ENTRY* chip = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(chip != NULL);
    // The pointer is not kept here: the constructor has stored it as the single instance, and
    // bsgi_unload_project deletes it.
    auto* proxy = new BSGI_COMPILER_PROXY_IMPL;
    proxy->set_chip_db_entry(chip);
}

// Needs a preceding bsgi_init_project, as get_instance fails without a proxy. Deleting through the
// virtual destructor also destroys the device proxy held as a member, so a later project can
// register new ones.
void bsgi_unload_project()
{
    delete BSGI_COMPILER_PROXY::get_instance();
    // What was traced and assembled belongs to this project's chip and device.
    BSGI_RE_NETWORK_PROXY::release_instance();
    BSGI_ASM2_PROXY::release_instance();
}
