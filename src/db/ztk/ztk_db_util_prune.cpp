// A hierarchy database cut down, in place, to what one design partition needs, and given back whole afterwards. What
// a prune unlinks, takes out or destroys waits in one cache until the restore puts it back.
#include "db/ztk/ztk_atom_name_ids.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/ztl_md5.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <unordered_map>

namespace {

// The source component given to the dummies that carry the roots of a partition with several
// roots. The restore finds the dummies by this component and not by their names, so a child of the
// design that happens to be called dummy0 is left alone.
constexpr const char* k_dummy_entity = "corvani_reserved_zic_dummy_entity";
constexpr const char* k_dummy_name = "dummy";
// The stages whose digests a prune moves to the cache and a restore writes back. Digests of a
// stage outside this list would stay in the pruned database for all partitions.
constexpr HDB_PARTITION_STAGE k_digest_stages[] = {HDB_PARTITION_STAGE_SYNTHESIS, HDB_PARTITION_STAGE_FIT};
constexpr std::uint32_t k_visited = HDB_INSTANCE_NAME_FLAG::VISITED;
/// The kinds of source file that a project compiles from, which an imported partition's database keeps.
constexpr int k_project_source_types[] = {11, 12};
/// A persona is recorded among the source files with the type of keypoint files; like an encrypted file, it is not for
/// people to read.
constexpr int k_persona_file_type = FIO_TYPE_SYNTHESIS_KEYPOINTS;
constexpr HDB_SOURCE_FILE::FLAG_ENUM k_persona_flag = HDB_SOURCE_FILE::ENCRYPTED;

// What it takes to create an option again after its destruction. The assignment is held by
// pointer, so it must stay alive until the restore.
struct CACHED_OPTION {
    HDB_INSTANCE_NAME* source; // null unless the option is point-to-point
    HDB_INSTANCE_NAME* target;
    HDB_ASSIGNMENT* assignment;
};

/// One outstanding prune.
struct ZTK_PRUNE_CACHE {
    // The restore looks at the number of roots, and compares a single one with the top, to tell
    // which restructuring it has to undo.
    std::vector<HDB_INSTANCE_NAME*> roots;
    std::vector<HDB_INSTANCE_NAME*> names; // the name vector after the restructuring, by id
    // The former parent of each detached name, keyed by the child. For a lifted child this is the
    // partition's root, not the top below which it hangs while the database is pruned.
    std::unordered_map<HDB_INSTANCE_NAME*, HDB_INSTANCE_NAME*> parents;
    std::vector<CACHED_OPTION> options; // in the order of their destruction
    // What zic_set_root_source_component returned for a lifted single root, to be handed back on
    // restore. Zero means that none is outstanding.
    std::uint32_t root_sc = 0;
    HDB_FILE_DEPENDENCIES::DEPENDENTS dependents;
    HDB_FILE_DEPENDENCIES::DEPENDENTS secure_dependents;
    // One map for each stage, indexed by the stage's value and keyed by the partition's path with
    // entities. The restore leaves the maps filled; the next prune clears them.
    HDB_CMP_ACTION_PT_INSTANCE::PARTITION_MD5 partition_md5[HDB_PARTITION_STAGE_COUNT];
};

ZTK_PRUNE_CACHE& cache()
{
    // Pruning and restoring are separate calls on separate objects, and this static is what passes
    // between them. It has room for a single prune, so each prune must be followed by its restore
    // before the next one starts.
    static ZTK_PRUNE_CACHE s_cache;
    return s_cache;
}

[[gnu::format(printf, 1, 2)]] void debug_only(const char* format, ...)
{
    // Leaves before the formatting when debugging is off; the callers' arguments are evaluated
    // either way.
    if (!ztk_zic_pdb_debug())
        return;
    va_list args;
    va_start(args, format);
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished text goes through "%s" because a name in it may contain a percent sign, which
    // would otherwise be read as a format. The buffer cuts the text off after 1023 characters.
    ztk_debug_print("%s", line);
}

bool is_visited(const HDB_INSTANCE_NAME* name)
{
    return name->check_flag(k_visited);
}

void debug_option(const HDB_ASSIGNMENT* assignment, const HDB_INSTANCE_NAME* source, const HDB_INSTANCE_NAME* target)
{
    // An empty end gives an empty string, so the line shows no "-from" or "-to" with nothing
    // behind it.
    const auto prefixed = [](const char* prefix, const std::string& text) {
        return text.empty() ? text : prefix + text;
    };
    debug_only("\t-name %s %s %s %s: %u -> %u", assignment->get_name(), assignment->get_value_str().c_str(),
               prefixed("-from ", assignment->get_source_str()).c_str(),
               prefixed("-to ", assignment->get_target_str()).c_str(), source ? source->get_id() : 0, target->get_id());
}

/// Marks the names that the netlist's atoms use. The atom's own names must all exist.
class ZTK_NETLIST_NAME_MARKER : public ZTK_ATOM_NAME_VISITOR {
    static std::string kind_text(int kind)
    {
        return kind == ZTK_ATOM_OWN_NAME_KIND ? std::string("instance name")
                                              : id_text(static_cast<CGA_HDBID_DATA_ENUM>(kind));
    }

public:
    // Both visit methods hand back the id they were given: the walk over the atoms marks names and
    // asks for no id to be changed.
    HDB_NAME_ID visit_node_name(const CDB_ATOM_NODE* atom, int kind, HDB_NAME_ID id) override
    {
        HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(id);
        if (!name) {
            debug_only("%s accesses stale name id %d on atom %d", kind_text(kind).c_str(), static_cast<int>(id),
                       atom->get_id());
            // No name parameter of this netlist may outlive its name.
            INTERNAL_ERROR("atom stores a stale name id");
        }
        name->get_flags().set_flag(k_visited);
        return id;
    }

    HDB_NAME_ID visit_used_name(HDB_NAME_ID id) override
    {
        HDB_INSTANCE_NAME* iname = HDB_NAME_MGR::get_iname(id);
        INTERNAL_ASSERT(iname);
        iname->get_flags().set_flag(k_visited);
        return id;
    }
};

class ZTK_HDB_PRUNER {
public:
    // The roots and the map are held by reference, so the pruner must not outlive them; prune_hdb
    // uses it as a temporary within one statement.
    ZTK_HDB_PRUNER(HDB_CMP_ACTION_PT_INSTANCE* cap, const std::vector<HDB_INSTANCE_NAME*>& roots,
                   const ZTK_DB_UTIL::PARTITION_MAP& pmap, CDB_ATOM_NETLIST* netlist)
        : m_cap(cap), m_roots(roots), m_pmap(pmap), m_netlist(netlist)
    {
        INTERNAL_ASSERT(cap);
        INTERNAL_ASSERT(!roots.empty());
        m_top = cap->get_rooted_at();
    }

    // The order matters. The top gets its new children before clear_visited saves the name vector,
    // so that the dummies are in it. Options and dependencies are dealt with while the name vector
    // is still whole, and it is thinned out after the branches have been unlinked.
    void prune()
    {
        check_cache();
        restructure_top();
        clear_visited();
        // The two marking passes just add flags, so when both run a name stays if either of them
        // reaches it.
        if (cfg_is_on("ztk_db_util_keep_hierarchy", true))
            mark_hierarchy();
        if (m_netlist)
            mark_netlist();
        destroy_unvisited_options();
        cache_dependencies();
        unlink_unvisited_names();
        take_out_unvisited_names();
        keep_own_digests();
    }

private:
    bool is_single_root() const { return m_roots.size() == 1; }
    bool is_root_the_top() const { return is_single_root() && m_roots[0] == m_top; }

    void check_cache()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        l_cache.roots = m_roots;
        INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
        // Leftovers here mean that an earlier prune was not restored; going on would mix its
        // parents and options with the new ones.
        INTERNAL_ASSERT_TEXT(l_cache.parents.empty(), "l_cached_parents.empty()");
        INTERNAL_ASSERT_TEXT(l_cache.options.empty(), "l_cached_asgns.empty()");
        INTERNAL_ASSERT_TEXT(!l_cache.root_sc, "!l_cached_root_sc");
        // The first root speaks for the whole partition. The other roots must map to the same id,
        // or mark_hierarchy would stop at them as at the roots of another partition.
        const auto found = m_pmap.find(m_roots[0]);
        INTERNAL_ASSERT_TEXT(found != m_pmap.end(), "pmap.find(roots[0]) != pmap.end()");
        m_partition_id = found->second;
        // The digest's key is the root's path in the design, which the restructuring is about to cut.
        m_digest_key = m_roots[0]->get_short_hpath(HDB_HPATH_WITH_ENTITIES);
        // A digest cached by an earlier prune could be another database's, or stale.
        for (auto& digests : l_cache.partition_md5)
            digests.clear();
        debug_only("Name Vector");
        for (const HDB_INSTANCE_NAME* name : m_cap->get_name_vector()) {
            if (name)
                debug_only("\t%u (%s)", name->get_id(), name->get_short_hpath().c_str());
        }
    }

    // The partition's roots come to hang below the top, so that the pruned database has the partition as its design.
    void restructure_top()
    {
        // With the top as the single root nothing has to move. The component value stays zero, and
        // the restore skips the matching steps by the same comparison.
        if (is_root_the_top())
            return;
        ZTK_PRUNE_CACHE& l_cache = cache();
        ztk_debug_print("Removing existing children from root");
        // The loop runs over a copy of the child list, since remove_child changes the list itself.
        for (HDB_INSTANCE_NAME* child : std::vector(m_top->begin_child(), m_top->end_child())) {
            m_top->remove_child(child);
            l_cache.parents[child] = m_top;
            debug_only("\t%u", child->get_id());
        }
        if (is_single_root())
            lift_single_root();
        else
            hang_roots_below_dummies();
    }

    // Several roots cannot all be replaced by the one top, so each is hung below a child of its
    // own: roots A and B end up as dummy0/A and dummy1/B.
    void hang_roots_below_dummies()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        ztk_debug_print("Creating dummy children to store multi-hierarchy partition roots");
        HDB_SOURCE_COMPONENT* dummy_entity = m_cap->create_source_component(k_dummy_entity);
        for (std::size_t i = 0; i < m_roots.size(); ++i) {
            HDB_INSTANCE_NAME* dummy = m_top->create_child(k_dummy_name + std::to_string(i));
            dummy->set_source_component(dummy_entity);
            HDB_INSTANCE_NAME* root = m_roots[i];
            // A root that hung directly below the top was already detached and recorded by
            // restructure_top; this takes care of the roots deeper in the tree.
            if (HDB_INSTANCE_NAME* parent = root->get_parent()) {
                l_cache.parents[root] = parent;
                parent->remove_child(root);
            }
            dummy->insert_child(root);
        }
    }

    // The top stands in for the root and takes over its children, while the root stays behind in
    // the detached part of the tree. For top/a/b with b as the root and c and d below it, the
    // pruned tree is top/c and top/d; the cache then records a under top, and c and d under b.
    void lift_single_root()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        HDB_INSTANCE_NAME* root = m_roots[0];
        ztk_debug_print("Adding children from single-hierarchy partition to root");
        for (HDB_INSTANCE_NAME* child : std::vector(root->begin_child(), root->end_child())) {
            root->remove_child(child);
            m_top->insert_child(child);
            l_cache.parents[child] = root;
            debug_only("\t%u", child->get_id());
        }
        l_cache.root_sc = HDB_NAME_MGR::zic_set_root_source_component(root);
    }

    void clear_visited()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        ztk_debug_print("Clearing VISITED flag on all names");
        // Saved whole and after the restructuring: unlinking walks this vector, thinning starts
        // from a copy of it, and the restore puts it back.
        l_cache.names = m_cap->get_name_vector();
        for (HDB_INSTANCE_NAME* name : l_cache.names) {
            if (name)
                name->get_flags().clear_flag(k_visited);
        }
    }

    // The partition's own branches, and the roots of the other partitions without their branches.
    void mark_hierarchy()
    {
        ztk_debug_print("Pruning name tree WITHOUT netlist");
        std::vector<HDB_INSTANCE_NAME*> stack = {m_top};
        while (!stack.empty()) {
            HDB_INSTANCE_NAME* iname = stack.back();
            stack.pop_back();
            INTERNAL_ASSERT(iname);
            iname->get_flags().set_flag(k_visited);
            // The top is exempt from the partition check. If it is itself the root of another
            // partition, the walk would otherwise end at once and mark nothing below it.
            if (iname != m_top) {
                const auto found = m_pmap.find(iname);
                // Another partition's root is marked and then left, which keeps the boundary but
                // not what lies behind it. With 2 as the wanted id, a name mapped to 3 stays and
                // its children are not pushed.
                if (found != m_pmap.end() && found->second != m_partition_id)
                    continue;
            }
            for (HDB_INSTANCE_NAME* child : iname->get_children()) {
                if (!is_visited(child))
                    stack.push_back(child);
            }
        }
    }

    // Every name that an atom uses, with whatever it needs to be found: its parents, groups and other names.
    void mark_netlist()
    {
        ztk_debug_print("Pruning name tree WITH netlist");
        m_top->get_flags().set_flag(k_visited);
        const CGA_INTERFACE* cga_iface = cga_current_interface();
        INTERNAL_ASSERT(cga_iface);
        ZTK_NETLIST_NAME_MARKER marker;
        for (CDB_ATOM_NODE* atom : *m_netlist)
            ztk_visit_atom_name_ids(atom, *cga_iface, marker);

        // Starts from the names marked so far, by either pass, and follows their relations until
        // nothing new turns up. A related name is queued just when its flag is newly set, so names
        // that refer to each other cannot keep the loop going.
        std::deque<HDB_INSTANCE_NAME*> queue;
        for (HDB_INSTANCE_NAME* name : m_cap->get_name_vector()) {
            if (name && is_visited(name))
                queue.push_back(name);
        }
        for (; !queue.empty(); queue.pop_front()) {
            const HDB_INSTANCE_NAME* name = queue.front();
            for (HDB_INSTANCE_NAME* related : {name->get_parent(), name->get_group(), name->get_alternate_name()}) {
                if (related && !is_visited(related)) {
                    related->get_flags().set_flag(k_visited);
                    queue.push_back(related);
                }
            }
        }
    }

    // Only the options of unvisited names go: each is destroyed on its own, so that the same assignment's options on
    // the names that stay are kept.
    void destroy_unvisited_options()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        ztk_debug_print("Destroying options on unvisited names");
        // Options are recorded and collected first and destroyed afterwards, so no option goes
        // away while the names and their option lists are still being read.
        std::vector<const HDB_OPTION*> doomed;
        for (HDB_INSTANCE_NAME* name : m_cap->get_name_vector()) {
            if (!name)
                continue;
            if (is_visited(name)) {
                debug_only("Visited(%u)", name->get_id());
                continue;
            }
            debug_only("!Visited(%u)", name->get_id());
            for (const HDB_OPTION* opt : std::vector(name->begin_option(), name->end_option())) {
                INTERNAL_ASSERT(opt);
                HDB_ASSIGNMENT* a = opt->get_assignment();
                INTERNAL_ASSERT(a);
                l_cache.options.push_back({opt->cast_source_to_iname(), name, a});
                debug_option(a, opt->cast_source_to_iname(), name);
                doomed.push_back(opt);
            }
        }
        for (const HDB_OPTION* option : doomed)
            option->get_assignment()->destroy_option(option);
    }

    void cache_dependencies()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        // Needs each id in the tables to resolve to a name, so it runs before the unvisited names
        // are taken out. The entries are copied to the cache first and removed by walking that
        // copy, which leaves a table unchanged while it is read.
        HDB_FILE_DEPENDENCIES& dependencies = m_cap->get_file_dependencies();
        cache_unvisited(dependencies.get_hier_dependents(), l_cache.dependents);
        for (const auto& [id, files] : l_cache.dependents)
            dependencies.remove_dependent(id);
        cache_unvisited(dependencies.get_secure_dependents(), l_cache.secure_dependents);
        for (const auto& [id, files] : l_cache.secure_dependents)
            dependencies.remove_secure_dependent(id);
        if (is_single_root() && !is_root_the_top())
            give_top_the_roots_dependencies();
    }

    void cache_unvisited(const HDB_FILE_DEPENDENCIES::DEPENDENTS& dependents,
                         HDB_FILE_DEPENDENCIES::DEPENDENTS& cached) const
    {
        cached.clear();
        for (const auto& [id, files] : dependents) {
            const HDB_INSTANCE_NAME* iname = m_cap->get_instance_name(id);
            INTERNAL_ASSERT(iname);
            // With several roots the top is merely the holder of the dummies, so its own files are
            // set aside as well, although it is visited.
            if (!is_visited(iname) || (iname == m_top && !is_single_root()))
                cached.emplace(id, files);
        }
    }

    // The top stands for the root in the pruned database, so it takes the root's files for its own.
    void give_top_the_roots_dependencies()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        HDB_FILE_DEPENDENCIES& dependencies = m_cap->get_file_dependencies();
        const HDB_NAME_ID top_id = m_top->get_id();
        // With a single root the visited top was passed over by cache_unvisited. Its own files are
        // put aside here, before the root's take their place.
        l_cache.dependents.try_emplace(top_id, dependencies.get_direct_dependents(top_id));
        l_cache.secure_dependents.try_emplace(top_id, dependencies.get_secure_dependents(top_id));
        dependencies.remove_dependent(top_id);
        dependencies.remove_secure_dependent(top_id);
        const HDB_NAME_ID root_id = m_roots[0]->get_id();
        // The root no longer hangs below the top, so unless the netlist pass marked it, its files
        // have just gone to the cache, and that is where they are read from.
        if (const auto found = l_cache.dependents.find(root_id); found != l_cache.dependents.end()) {
            for (HDB_SOURCE_FILE* file : found->second)
                dependencies.add_dependent(top_id, file);
        }
        if (const auto found = l_cache.secure_dependents.find(root_id); found != l_cache.secure_dependents.end()) {
            for (HDB_SOURCE_FILE* file : found->second)
                dependencies.add_secure_dependent(top_id, file);
        }
    }

    // A name without a parent is anchored where its group, or its other name, hangs.
    HDB_INSTANCE_NAME* get_anchor_parent(const HDB_INSTANCE_NAME* name) const
    {
        if (HDB_INSTANCE_NAME* parent = name->get_parent())
            return parent;
        // The group takes precedence when a name has both.
        const HDB_INSTANCE_NAME* stand_in = name->get_group() ? name->get_group() : name->get_alternate_name();
        if (!stand_in)
            return nullptr;
        if (HDB_INSTANCE_NAME* parent = stand_in->get_parent())
            return parent;
        const auto cached = cache().parents.find(const_cast<HDB_INSTANCE_NAME*>(stand_in));
        return cached == cache().parents.end() ? nullptr : cached->second;
    }

    // Whole unvisited branches come off at their topmost unvisited name.
    void unlink_unvisited_names()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        ztk_debug_print("Caching parent -> unvisited child relationships");
        for (HDB_INSTANCE_NAME* name : l_cache.names) {
            if (!name || is_visited(name))
                continue;
            HDB_INSTANCE_NAME* parent = get_anchor_parent(name);
            if (!parent || !is_visited(parent) || parent == m_top)
                continue;
            // A link is recorded just when the child was really removed. relink_parents asserts
            // that each recorded child can be inserted again, so the cache must not list a link
            // that did not exist.
            if (parent->remove_child(name)) {
                l_cache.parents[name] = parent;
                debug_only("\t%u -> %u", parent->get_id(), name->get_id());
            } else {
                ztk_debug_print("\t%u <- %u (parent doesn't contain child!)", parent->get_id(), name->get_id());
            }
        }
    }

    void take_out_unvisited_names()
    {
        ztk_debug_print("Clearing unvisited names");
        // A copy, because the cached vector must stay whole for the restore. Unvisited names
        // become null instead of being erased, so that the others keep the index that is their id:
        // if name 2 goes, name 3 is still found at index 3.
        std::vector<HDB_INSTANCE_NAME*> kept = cache().names;
        for (HDB_INSTANCE_NAME*& name : kept) {
            if (name && !is_visited(name))
                name = nullptr;
        }
        m_cap->set_name_vector(kept);
    }

    // The pruned database keeps at most its own partition's digest of each stage.
    void keep_own_digests()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        // All digests move to the cache first, and then the partition's own is copied back from
        // there. A stage without a digest under the key is left empty.
        for (const HDB_PARTITION_STAGE stage : k_digest_stages) {
            if (const auto* digests = m_cap->get_raw_partition_md5(stage)) {
                l_cache.partition_md5[stage].insert(digests->begin(), digests->end());
                m_cap->clear_partition_md5(stage);
            }
        }
        for (const HDB_PARTITION_STAGE stage : k_digest_stages) {
            const auto found = l_cache.partition_md5[stage].find(m_digest_key);
            if (found != l_cache.partition_md5[stage].end())
                m_cap->set_partition_md5(stage, m_digest_key, found->second);
        }
    }

    HDB_CMP_ACTION_PT_INSTANCE* m_cap;
    const std::vector<HDB_INSTANCE_NAME*>& m_roots;
    const ZTK_DB_UTIL::PARTITION_MAP& m_pmap;
    CDB_ATOM_NETLIST* m_netlist;
    HDB_INSTANCE_NAME* m_top;
    int m_partition_id = 0;
    std::string m_digest_key;
};

class ZTK_HDB_RESTORER {
public:
    explicit ZTK_HDB_RESTORER(HDB_CMP_ACTION_PT_INSTANCE* cap) : m_cap(cap)
    {
        INTERNAL_ASSERT(cap);
        m_top = cap->get_rooted_at();
        INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
    }

    // The name vector comes first. Lifted children must leave the top before relink_parents runs,
    // since clearing the top afterwards would also remove its own children that had just returned.
    // Dummies go after the relinking, when their roots are back at their old parents.
    void restore()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        ztk_debug_print("Restoring name vector");
        m_cap->set_name_vector(l_cache.names);
        INTERNAL_ASSERT_TEXT(!l_cache.roots.empty(), "!l_cached_roots.empty()");
        if (is_single_lifted_root())
            drop_lifted_children();
        relink_parents();
        if (is_single_lifted_root())
            restore_root_component();
        else if (l_cache.roots.size() > 1)
            destroy_dummies();
        recreate_options();
        restore_dependencies();
        restore_digests();
        l_cache.root_sc = 0;
        INTERNAL_ASSERT_TEXT(l_cache.options.empty(), "l_cached_asgns.empty()");
    }

private:
    // Recognizes the case that lift_single_root handled. It relies on the cached roots, which stay
    // in place until the next prune replaces them.
    bool is_single_lifted_root() const { return cache().roots.size() == 1 && cache().roots[0] != m_top; }

    // The root's former children, which the prune moved up.
    void drop_lifted_children()
    {
        for (HDB_INSTANCE_NAME* child : std::vector(m_top->begin_child(), m_top->end_child()))
            m_top->remove_child(child);
    }

    void relink_parents()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        ztk_debug_print("Restoring parent -> child relationships");
        // Goes by the name vector and not by the map, whose hash order is unspecified, so children
        // return in the order of their ids. Dummies have no entry in the map and are passed over.
        for (HDB_INSTANCE_NAME* iname : l_cache.names) {
            const auto found = iname ? l_cache.parents.find(iname) : l_cache.parents.end();
            if (found == l_cache.parents.end())
                continue;
            INTERNAL_ASSERT_TEXT(found->second->insert_child(iname), "l_cached_parents[iname]->insert_child(iname)");
            debug_only("\t%u -> %u", found->second->get_id(), iname->get_id());
        }
        l_cache.parents.clear();
    }

    void restore_root_component()
    {
        const std::uint32_t l_cached_root_sc = cache().root_sc;
        // A lifted root must have left a value here; zero would mean that the top's component was
        // not exchanged by the prune.
        INTERNAL_ASSERT(l_cached_root_sc > 0);
        HDB_NAME_MGR::zic_restore_root_source_component(l_cached_root_sc);
    }

    void destroy_dummies()
    {
        const HDB_SOURCE_COMPONENT* dummy_src_comp = m_cap->find_source_component(k_dummy_entity);
        INTERNAL_ASSERT(dummy_src_comp);
        for (HDB_INSTANCE_NAME* tmp : std::vector(m_top->begin_child(), m_top->end_child())) {
            INTERNAL_ASSERT(tmp);
            if (tmp->get_source_component() != dummy_src_comp)
                continue;
            // The root must have left its dummy in relink_parents, and no option may have been set
            // on the dummy in the meantime, or a name still in use would be destroyed.
            INTERNAL_ASSERT(tmp->begin_child() == tmp->end_child());
            INTERNAL_ASSERT(tmp->begin_option() == tmp->end_option());
            HDB_NAME_MGR::destroy_iname(tmp->get_id());
        }
    }

    void recreate_options()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        ztk_debug_print("Restoring options");
        // Works from the back, so the option destroyed last is created first: 1, 2, 3 in the cache
        // return as 3, 2, 1. An entry is popped once its option exists, which leaves the list
        // empty, as the next prune demands.
        for (; !l_cache.options.empty(); l_cache.options.pop_back()) {
            const CACHED_OPTION& option = l_cache.options.back();
            HDB_ASSIGNMENT* a = option.assignment;
            INTERNAL_ASSERT(a);
            debug_option(a, option.source, option.target);
            a->create_option(option.target, option.source);
        }
    }

    void restore_dependencies()
    {
        ZTK_PRUNE_CACHE& l_cache = cache();
        HDB_FILE_DEPENDENCIES& dependencies = m_cap->get_file_dependencies();
        // The top still carries files taken from the root. They go before the cached entries,
        // which include the top's own files, are added; otherwise it would end up with both.
        if (is_single_lifted_root()) {
            dependencies.remove_dependent(m_top->get_id());
            dependencies.remove_secure_dependent(m_top->get_id());
        }
        for (const auto& [id, files] : l_cache.dependents) {
            for (HDB_SOURCE_FILE* file : files)
                dependencies.add_dependent(id, file);
        }
        for (const auto& [id, files] : l_cache.secure_dependents) {
            for (HDB_SOURCE_FILE* file : files)
                dependencies.add_secure_dependent(id, file);
        }
        l_cache.dependents.clear();
        l_cache.secure_dependents.clear();
    }

    void restore_digests()
    {
        for (const HDB_PARTITION_STAGE stage : k_digest_stages) {
            // The partition's own digest is in the cached map too, so clearing loses nothing from
            // before the prune. A digest set while the database was pruned is dropped.
            m_cap->clear_partition_md5(stage);
            for (const auto& [key, digest] : cache().partition_md5[stage])
                m_cap->set_partition_md5(stage, key, digest);
        }
    }

    HDB_CMP_ACTION_PT_INSTANCE* m_cap;
    HDB_INSTANCE_NAME* m_top;
};

} // namespace

bool ZTK_DB_UTIL::prune_hdb(HDB_CMP_ACTION_PT_INSTANCE* cap, const std::vector<HDB_INSTANCE_NAME*>& roots,
                            const PARTITION_MAP& pmap, CDB_ATOM_NETLIST* netlist)
{
    // The database stays cut down until restore_hdb is called. The netlist may be null, in which
    // case the hierarchy pass alone decides what stays.
    ZTK_HDB_PRUNER(cap, roots, pmap, netlist).prune();
    return true;
}

bool ZTK_DB_UTIL::prune_hdb(HDB_CMP_ACTION_PT_INSTANCE* cap, HDB_INSTANCE_NAME* root, CDB_ATOM_NETLIST* netlist)
{
    // A partition of its own: no other partition's root is kept.
    constexpr int k_only_partition = 1;
    // The list and the map are temporaries that live until this call returns, which is as long as
    // the pruner refers to them.
    return prune_hdb(cap, {root}, {{root, k_only_partition}}, netlist);
}

bool ZTK_DB_UTIL::prune_imported_source_files(HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    INTERNAL_ASSERT(cap);
    bool destroyed_any = false;
    for (HDB_SOURCE_FILE* file : cap->get_source_files()) {
        const bool is_project_source =
            std::ranges::find(k_project_source_types, file->get_type()) != std::end(k_project_source_types);
        // A file stays when its type is 11 or 12 and it is not flagged as generated: a plain 11 is
        // kept, while a generated 12 or a file of another type is destroyed.
        if (is_project_source && !file->test_flag(HDB_SOURCE_FILE::GENERATED))
            continue;
        ztk_debug_print("Deleting source file %s", file->get_name().c_str());
        cap->destroy_source_file(file);
        destroyed_any = true;
    }
    // True tells the caller that the database was changed; false means that there was nothing to
    // destroy.
    return destroyed_any;
}

bool ZTK_DB_UTIL::add_persona_file_as_source(const std::string& file_name, HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    INTERNAL_ASSERT_TEXT(cap, "cap != 0");
    HDB_SOURCE_FILE* sf = cap->find_source_file(file_name);
    // A file that is already on record keeps its types and flags; it is stamped below just when
    // its time stamp is still zero.
    if (!sf) {
        sf = cap->create_source_file(file_name);
        INTERNAL_ASSERT(sf != 0);
        sf->set_type(k_persona_file_type);
        sf->set_user_type(k_persona_file_type);
        sf->set_flag(k_persona_flag);
    }
    // Stamped once: the persona that the compile took is the one on record.
    if (sf->get_time_stamp() == 0) {
        sf->set_time_stamp(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        // A file that cannot be read gets an empty digest, and the call still returns true.
        const std::optional<std::string> contents = fio_read_file(file_name);
        sf->set_md5_digest(contents ? ZTL_MD5().update(*contents).hex_digest() : std::string());
    }
    ztk_debug_print("Added persona file %s", file_name.c_str());
    return true;
}

// Must be given the database that was pruned last, since the cache holds pointers to its names,
// assignments and source files. The name manager has to be initialized, as it was for the prune.
bool ZTK_DB_UTIL::restore_hdb(HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_DB_UTIL::restore_hdb");
    ZTK_HDB_RESTORER(cap).restore();
    return true;
}
