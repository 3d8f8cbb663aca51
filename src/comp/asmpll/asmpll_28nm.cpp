/*
 * Collects the settings of clock buffers from the routed netlist and keeps them by global id until
 * they are asked for. The atom handlers trace an input upstream, turn the names of the nodes they
 * pass into records, and store a record set only if something was added.
 * get_clkbuf_ag_index_and_setting then reads the stored sets, so the atoms must be processed
 * first. The model owns the sets, and each set owns its records.
 */
#include "comp/asmpll/asmpll_lvds.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

using namespace asmpll;

namespace {

// A clock buffer of the periphery has no settings of its own here.
constexpr int k_periphery_clkbuf = 49;
constexpr CGA_ENUM_DATA_ENUM k_mimic_fbclk_mode = CGA_ENUM_MIMIC_FBCLK_TYPE;
// The mimic feedback mode in which the feedback path needs no settings.
constexpr int k_mimic_fbclk_without_path = 6;

// Asks the proxy on each call and keeps nothing, so the answer follows whatever s_ddb_proxy points
// to at that moment.
const DEV_DIE_INFO& die_info()
{
    return *ASM_MODEL::s_ddb_proxy->get_die_info();
}

} // namespace

// The set owns its records, so pointers handed out by get_clkbuf_ag_index_and_setting end with it.
ASMPLL_CLKBUF_ATOM_INFO::~ASMPLL_CLKBUF_ATOM_INFO()
{
    for (const auto& [type, record] : settings)
        delete record;
}

void ASMPLL_CLKBUF_ATOM_INFO::add(ASMDB_ARCH_GROUP_TYPE type, uint32_t setting, uint32_t ag_index, uint32_t index_kind)
{
    settings.emplace(type, new ASMPLL_AG_INDEX_AND_SETTING{setting, ag_index, index_kind});
}

ASMPLL_28NM_MODEL_BASE::~ASMPLL_28NM_MODEL_BASE()
{
    for (const auto& [gid, info] : m_clkbuf_atom_info_map)
        delete info;
    m_clkbuf_atom_info_map.clear();
    m_blc_to_archgroup_type_map.clear();
}

// An atom without stored settings gives an empty list, while an illegal id fails the assertion.
// The pointers in the list still belong to the model and must not be deleted.
ASMPLL_SETTING_LIST ASMPLL_28NM_MODEL_BASE::get_clkbuf_ag_index_and_setting(uint32_t gid, ASMDB_ARCH_GROUP_TYPE type,
                                                                            uint32_t index)
{
    INTERNAL_ASSERT_TEXT(gid != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
    ASMPLL_SETTING_LIST list;
    const auto info = m_clkbuf_atom_info_map.find(gid);
    if (info == m_clkbuf_atom_info_map.end())
        return list;
    const auto [first, last] = info->second->settings.equal_range(type);
    for (auto record = first; record != last; ++record)
        if (record->second->ag_index == index)
            list.push_back(record->second);
    return list;
}

unsigned long ASMPLL_28NM_MODEL_BASE::get_index_from_string_at_end(const char* text)
{
    INTERNAL_ASSERT_TEXT(text != nullptr, "str != NULL");
    unsigned long value = k_no_index;
    for (const char* c = text; *c != '\0'; ++c) {
        // Any character that is not a digit discards the number so far, so only digits at the very
        // end count: "A12" gives 12, "7A10" gives 10, and "A3B" gives k_no_index.
        if (*c >= '0' && *c <= '9')
            value = static_cast<unsigned long>(*c - '0') + 10 * (value == k_no_index ? 0 : value);
        else
            value = k_no_index;
    }
    return value;
}

const ASMDB_ARCH_GROUP_TYPE* ASMPLL_28NM_MODEL_BASE::find_blc_type(const std::string& key) const
{
    const auto row = m_blc_to_archgroup_type_map.find(key);
    return row == m_blc_to_archgroup_type_map.end() ? nullptr : &row->second;
}

// Does not insert a new set into the map. When is_new is true, the caller owns the result and must
// either store or delete it; otherwise the set is the stored one, and additions to it take effect
// at once.
ASMPLL_CLKBUF_ATOM_INFO* ASMPLL_28NM_MODEL_BASE::find_or_create_info(uint32_t gid, bool& is_new) const
{
    const auto stored = m_clkbuf_atom_info_map.find(gid);
    is_new = stored == m_clkbuf_atom_info_map.end();
    if (!is_new)
        return stored->second;
    auto* info = new ASMPLL_CLKBUF_ATOM_INFO;
    info->gid = gid;
    return info;
}

// Takes ownership of the set. For an id not seen before, the map creates a null slot, and deleting
// null does nothing.
void ASMPLL_28NM_MODEL_BASE::store_info(ASMPLL_CLKBUF_ATOM_INFO* info)
{
    ASMPLL_CLKBUF_ATOM_INFO*& slot = m_clkbuf_atom_info_map[info->gid];
    // A record that a new one of the same atom replaces is deleted here, not kept until the model goes: nothing holds
    // a record across atoms, and a kept one would be lost to every owner.
    if (slot != info)
        delete slot;
    slot = info;
}

// Returns true if at least one node on the route gave a record, not only the last one. An input
// without routing gives false before any walk starts.
bool ASMPLL_28NM_MODEL_BASE::walk_blc_names(
    ASMPLL_CLKBUF_ATOM_INFO* info, const CDB_ATOM_ITERM* iterm, CDB_RE_TYPE re_type, bool skip_to_cluster,
    const std::function<bool(ASMPLL_CLKBUF_ATOM_INFO*, const std::string&, uint32_t)>& add_record)
{
    if (!is_routed(iterm))
        return false;
    RE_WALKER walker(iterm);
    walker.walk_to(re_type, "re_node->get_re_type() == re_type");

    bool added = false;
    while (walker.at(re_type)) {
        const BLC_NAME blc = read_blc_name(walker.node());
        if (contains(blc.name, "_RE") && add_record(info, blc.name, blc.index))
            added = true;
        walker.step_up();
        // With skip_to_cluster, nodes of other types between two clusters do not end the walk. It
        // stops at the next cluster, at a k_skip_stop_re node or at the end of the route.
        while (skip_to_cluster && walker.node() != nullptr && !walker.at(k_clkbuf_cluster_re) &&
               !walker.at(k_skip_stop_re))
            walker.step_up();
    }
    return added;
}

bool ASMPLL_28NM_MODEL_BASE::get_archgroup_setting_from_re_netlist(ASMPLL_CLKBUF_ATOM_INFO* info,
                                                                   const CDB_ATOM_ITERM* iterm, CDB_RE_TYPE re_type,
                                                                   bool skip_to_cluster)
{
    // "<prefix>_<key>_...": the key is the second token.
    const auto add_record = [this](ASMPLL_CLKBUF_ATOM_INFO* record, const std::string& name, uint32_t setting) {
        const size_t first = name.find('_');
        const size_t second = name.find('_', first + 1);
        // For "X_SEL_7_RE" the underscores are at 1 and 5, so the key is the 3 characters from
        // position 2, "SEL". Without a second underscore, the key runs to the end of the name.
        const std::string key = name.substr(first + 1, second == std::string::npos ? second : second - first - 1);
        const ASMDB_ARCH_GROUP_TYPE* type = find_blc_type(key);
        if (type == nullptr) {
            // Keys with IQCLK may be absent from the map and are passed over quietly; any other
            // unknown key is an internal error.
            if (!contains(key, "IQCLK"))
                INTERNAL_ERROR_FMT("Unsupported BLC re {}", name);
            return false;
        }
        // The suffix has to go first, because letters at the end would hide the number before
        // them. If it is the three characters "_RE", "X_SEL_7_RE" becomes "X_SEL_7" and gives
        // index 7.
        const std::string shortened = name.substr(0, name.size() - k_re_suffix_length);
        const auto ag_index = static_cast<uint32_t>(get_index_from_string_at_end(shortened.c_str()));
        record->add(*type, setting, ag_index, ASMPLL_AG_INDEX_AND_SETTING::CLOCK_BUFFER_RECORD);
        return true;
    };
    return walk_blc_names(info, iterm, re_type, skip_to_cluster, add_record);
}

void ASMPLL_28NM_MODEL_BASE::process_clkbuf_atom(const CDB_ATOM_NODE* atom)
{
    const uint32_t gid = atom->get_location_index();
    int phys_impl = 0;
    if (die_info().get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &phys_impl) && phys_impl == k_periphery_clkbuf)
        return;

    const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(k_clock_port, 0);
    if (!cdb_is_connected(clock))
        return;
    INTERNAL_ASSERT_TEXT(!clock->is_gnd(), "Cannot connect this to GND");

    auto* info = new ASMPLL_CLKBUF_ATOM_INFO;
    info->gid = gid;
    // An input tied to VCC has no route to read names from, so it gets one fixed record that
    // carries no index.
    if (clock->is_vcc()) {
        info->add(k_clkbuf_input_select, k_vcc_input_setting, k_no_index,
                  ASMPLL_AG_INDEX_AND_SETTING::CLOCK_BUFFER_RECORD);
        store_info(info);
    } else if (get_archgroup_setting_from_re_netlist(info, clock, k_clkbuf_cluster_re, false)) {
        store_info(info);
    } else {
        delete info;
    }
}

void ASMPLL_28NM_MODEL_BASE::process_clkselect_atom(const CDB_ATOM_NODE* atom)
{
    auto* info = new ASMPLL_CLKBUF_ATOM_INFO;
    info->gid = atom->get_location_index();
    // Any input that added a record keeps the record: the answer of the last one alone would drop the settings of the
    // inputs routed before an input that adds nothing.
    bool added = false;
    for (int index = 0; index < k_clkselect_inputs; ++index) {
        const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_clock_port, index);
        if (is_routed(input))
            added |= get_archgroup_setting_from_re_netlist(info, input, k_clkbuf_cluster_re, false);
    }
    if (!added) {
        delete info;
        return;
    }
    // A clock select must be the first to store settings under its id, so store_info never
    // replaces anything here, as it may for a clock buffer.
    INTERNAL_ASSERT_TEXT(!m_clkbuf_atom_info_map.contains(info->gid),
                         "clkbuf_atom_info_iter == m_clkbuf_atom_info_map.end()");
    store_info(info);
}

void ASMPLL_28NM_MODEL_BASE::process_fractional_pll_atom(const CDB_ATOM_NODE* atom)
{
    int mimic_mode = -1;
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_enum_data(atom, k_mimic_fbclk_mode, &mimic_mode),
                         "Illegal clock buffer state");
    if (mimic_mode == k_mimic_fbclk_without_path)
        return;

    // The feedback input is tested before its routing is read: a missing, open or tied input has none to walk.
    const CDB_ATOM_ITERM* feedback = atom->get_input_term_by_type(k_fpll_feedback_port, 0);
    if (!is_driven(feedback))
        return;
    RE_WALKER walker(feedback);
    walker.walk_to(k_clkbuf_cluster_re, "re_node->get_re_type() == CDB_RE_CLKBUF_CLUSTER_RE_ENUM");

    const uint32_t element_gid = walker.node()->get_global_id();
    INTERNAL_ASSERT_TEXT(element_gid != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
    // Settings are filed under the id of the clock buffer cluster, not of the element reached by
    // the walk, so the element's location is used to find the cluster at the same place.
    const DEV_LOCATION location = die_info().get_location(element_gid);
    const DEV_ELEMENT_DESC* cluster_desc =
        ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(k_clkbuf_cluster_element);
    const uint32_t gid = cluster_desc != nullptr ? die_info().get_global_id(cluster_desc, location) : k_illegal_gid;
    INTERNAL_ASSERT_TEXT(gid != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");

    bool is_new = false;
    ASMPLL_CLKBUF_ATOM_INFO* info = find_or_create_info(gid, is_new);
    const bool added = get_archgroup_setting_from_re_netlist(info, feedback, k_clkbuf_cluster_re, true);
    // A set that was already stored has received its records in place and needs nothing more. A
    // new one is stored only if it holds something, and is deleted otherwise.
    if (is_new && added)
        store_info(info);
    else if (is_new)
        delete info;
}

// Atoms that are neither a clock buffer nor a clock select are ignored. The configuration switch
// turns off both kinds but does not affect process_fractional_pll_atom.
void ASMPLL_28NM_MODEL_BASE::process_clock_buffer_or_select(const CDB_ATOM_NODE* atom)
{
    if (cfg_is_on("asmpll_skip_processing_hv_clkbuf"))
        return;
    if (atom->is_clkbuf())
        process_clkbuf_atom(atom);
    else if (atom->is_clkselect())
        process_clkselect_atom(atom);
}
