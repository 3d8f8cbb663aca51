// What the export takes from the compiled design's routing before the netlist pass empties it: the routing
// constraints of the exported partitions, and the power tiles that their routing uses.
#include "db/ztk/export/ztk_zic_export_routing.h"
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

namespace {

/// The mark of the routing elements that a kept connection passes.
constexpr std::uint32_t k_visited_mark = 1u << 1;
// Tiles are numbered from 0, so -1 cannot be mistaken for one.
constexpr int k_no_tile = -1;

// A wrapper comes from a factory function and has to be released by the matching delete function,
// not by plain delete.
struct RCF_WRAPPER_DELETER {
    void operator()(RCF_INTERFACE_WRAPPER* wrapper) const { rcf_drl_rcf_wrapper_delete(wrapper); }
};
using RCF_WRAPPER_PTR = std::unique_ptr<RCF_INTERFACE_WRAPPER, RCF_WRAPPER_DELETER>;

RCF_WRAPPER_PTR make_wrapper()
{
    RCF_WRAPPER_PTR wrapper(rcf_drl_rcf_wrapper_factory());
    INTERNAL_ASSERT_TEXT(wrapper, "rcf");
    return wrapper;
}

} // namespace

// The message prints the member because the parameter has already been moved from.
ZTK_ZIC_EXPORT_RCF_FILTER::ZTK_ZIC_EXPORT_RCF_FILTER(std::string root_path) : m_root_path(std::move(root_path))
{
    ztk_debug_print("ZTK_ZIC_EXPORT_RCF_FILTER: root: %s", m_root_path.c_str());
}

// Accepts names below the root and cuts the root off them. With the root "top|a", the name
// "top|a|b" has its separator at index 5 and becomes "|b", the separator staying in front. A
// refused name is left unchanged.
bool ZTK_ZIC_EXPORT_RCF_FILTER::accept_name(RCF_FILTER_NAME& name) const
{
    const std::string_view text = name.get();
    if (!text.starts_with(m_root_path))
        return false;
    // A name equal to the root has no character at the index read next, so it must be stopped
    // here.
    INTERNAL_ASSERT_TEXT(text.size() != m_root_path.size(), "node_iter != node_end_iter");
    // Below the root, not beside it: "top|ab" is no node of the root "top|a".
    if (text[m_root_path.size()] != '|')
        return false;
    name.rename(text.substr(m_root_path.size()));
    return true;
}

// The test also renames: a net that is kept comes out with its name already relative to the root.
bool ZTK_ZIC_EXPORT_RCF_FILTER::keep_net(RCF_FILTER_NAME& name)
{
    return accept_name(name);
}

// Destinations follow the same rule as nets, so both ends of a kept connection are named relative
// to the same root; the connection's state plays no part.
bool ZTK_ZIC_EXPORT_RCF_FILTER::accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* /*state*/)
{
    return accept_name(name);
}

bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::write_rcf(const std::string& path)
{
    INTERNAL_ASSERT_TEXT(m_chip, "m_chip");
    const DEV_FAMILY_MANAGER families;
    const DEV_FAMILY_ENUM family = m_chip->get_user_family_enum();
    // Either trait is enough. An empty routing netlist or a family with neither trait means there
    // is nothing to write, which is success without a file.
    if (m_chip->is_re_netlist_empty() ||
        !(families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS) ||
          families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_BASIC_ROUTING_CONSTRAINTS)))
        return true;
    ztk_debug_print("Writing RCF to %s", path.c_str());
    RCF_WRAPPER_PTR constraints = make_wrapper();
    INTERNAL_ASSERT_TEXT(m_netlist, "m_netlist");
    const int mode = families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_RENAMED_ROUTING_PORTS)
                         ? RCF_COLLECT_ROUTING_AND_PLACEMENT
                         : RCF_COLLECT_ROUTING;
    if (!constraints->collect(m_netlist, mode))
        return true;
    // The filter reads from the full set and fills a second wrapper, so the full set must live
    // until the call returns; the move then releases it.
    if (m_export_root) {
        RCF_WRAPPER_PTR below_root = make_wrapper();
        ZTK_ZIC_EXPORT_RCF_FILTER filter(m_export_root->get_short_hpath());
        below_root->apply_filter(constraints.get(), &filter);
        constraints = std::move(below_root);
    }
    // A file that was not written is a failure of the archive, which the caller counts.
    const bool written = constraints->write_text(path, true, nullptr, m_netlist, m_settings->compress);
    return written && FIO_FILE_SYSTEM::exists(path);
}

// Works out which power tiles the export uses. The whole design leaves this to the tile data
// itself; a partition marks the routing behind its inner connections first and then maps the
// marked elements to tiles.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::update_used_power_tiles()
{
    CDB_PWR_TILE_SETTING_INFO* tiles = m_chip->get_pwr_tile_setting_info();
    CDB_RE_NETLIST* routing = m_chip->get_re_netlist();
    const CDB_ATOM_NETLIST* netlist = m_chip->get_atom_netlist();
    if (!netlist || !tiles || !tiles->does_tile_data_exist())
        return true;
    if (!m_export_root) {
        tiles->compute_used_tiles(m_chip);
        return true;
    }
    if (!m_bp_manager || !routing->has_nodes())
        return true;
    // Marks left from earlier use would end the walks below too soon and also count as used in the
    // last pass, so they are cleared first.
    routing->clear_all_flags(k_visited_mark);
    // Usage starts from nothing, and before the partition is looked up: if no partition is found,
    // all tiles stay unused.
    for (int tile = 0; tile < tiles->get_num_pwr_setting_tiles(); ++tile)
        tiles->set_tile_is_used(tile, false);
    const int pid = find_export_partition_id();
    if (pid == BPM_OPEN)
        return true;
    std::set<int> kept;
    collect_partition_tree(pid, &kept);

    // A connection counts only if both its ends lie in kept partitions; one that crosses the
    // boundary marks nothing.
    for (const CDB_ATOM_NODE* atom : *netlist) {
        if (!kept.contains(m_bp_manager->get_node_partition(atom)))
            continue;
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            const CDB_ATOM_NODE* source = input->get_source_node();
            if (!source || !kept.contains(m_bp_manager->get_node_partition(source)))
                continue;
            const CDB_RE_OBJECT* routed = input->get_equivalent_re_iterm();
            // Walks back from the destination; a stretch that a kept connection passed already ends the walk.
            for (CDB_RE_NODE* element = routed ? routed->get_source_node() : nullptr; element;) {
                // If two inputs share elements r1 and r2, the first walk marks both, and the
                // second stops at r2 because everything behind it was marked already. This also
                // ends a walk that would run in a circle.
                if (element->test_flags(k_visited_mark))
                    break;
                element->set_flags(k_visited_mark);
                // The element that ends the walk is marked too, which is why the last pass tests
                // for a routing resource again.
                if (!element->is_routing_resource())
                    break;
                // Going back is unambiguous only because a routing resource is expected to have
                // one input.
                const CDB_RE_OBJECT* element_input = element->get_single_iterm();
                INTERNAL_ASSERT_TEXT(element_input, "re_iterm");
                element = element_input->get_source_node();
            }
        }
    }
    for (const CDB_RE_NODE* element : routing->nodes()) {
        if (!element->test_flags(k_visited_mark) || !element->is_routing_resource())
            continue;
        // Several elements may lie in one tile, and setting it again changes nothing; elements
        // without a tile are passed over.
        if (const int tile = tiles->get_tile_of(element->get_global_id()); tile != k_no_tile)
            tiles->set_tile_is_used(tile, true);
    }
    return true;
}
