// Bringing the names of an earlier compile's action point into the current one, by path.
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"

#include "platform/base/internal_error.h"
#include "platform/project/hdb_names_alike.h"
#include "platform/project/idu_partition.h"

#include <algorithm>

class HDB_NAME_MERGER {
public:
    HDB_NAME_MERGER(HDB_INSTANCE_NAME* root, const HDB_CMP_ACTION_PT_INSTANCE& child, HDB_NAME_ID_MAP* old_to_new)
        : m_root(root), m_child(child), m_old_to_new(old_to_new)
    {}

    /// The names to bring, below their levels on the way; nothing for a partition that the child does not have.
    std::optional<std::vector<const HDB_INSTANCE_NAME*>> find_subtrees(const std::string& partition_name) const
    {
        if (partition_name.empty() || partition_name == IDU_ROOT_NAME)
            return std::vector{static_cast<const HDB_INSTANCE_NAME*>(m_child.get_rooted_at())};
        std::vector<const HDB_INSTANCE_NAME*> subtrees;
        bool is_defined = false;
        for (const HDB_ASSIGNMENT* assignment : m_child.get_all_assignments()) {
            const ACF_ASSIGNMENT& setting = assignment->get_setting();
            if (setting.variable != ACF_PARTITION_INSTANCE || setting.section != partition_name)
                continue;
            is_defined = true;
            if (const HDB_INSTANCE_NAME* name = m_child.get_rooted_at()->find_in_descendants(setting.target))
                subtrees.push_back(name);
        }
        return is_defined ? std::optional(subtrees) : std::nullopt;
    }

    void merge(const std::vector<const HDB_INSTANCE_NAME*>& subtrees)
    {
        if (map_each_name_to_itself(subtrees))
            return;
        for (const HDB_INSTANCE_NAME* subtree : subtrees) {
            map_levels_above(subtree);
            map_subtree(subtree);
        }
        const bool brings_options = has_compiler_assignments();
        for (const auto& [old_name, new_name] : m_merged) {
            link(*old_name, *new_name);
            if (brings_options)
                copy_compiler_options(*old_name, *new_name);
        }
    }

private:
    // The options of a tree without an assignment that a stage made hold none that comes along.
    bool has_compiler_assignments() const
    {
        return std::ranges::any_of(m_child.get_all_assignments(), [](const HDB_ASSIGNMENT* assignment) {
            return assignment->test_flag(HDB_ASSIGNMENT::FROM_COMPILER);
        });
    }

    // A tree and the merged one that are unchanged since they were read from files that hold the same names but for
    // their flags, as a fit's tree and its synthesis's do, name each name by the same id, under the same parent, with
    // the same unit name, source and links: the merge maps each of the names that it brings to itself, and changes
    // nothing where each has the flags of the merged one already and no option comes along. A merge into the whole
    // tree of the root partition then makes no walk of its own. True where that holds, and the names are then mapped
    // so: the map takes each name as it is checked, in one walk, and a map that was given empty is emptied again
    // where a name fails; any other takes the names once all have passed.
    bool map_each_name_to_itself(const std::vector<const HDB_INSTANCE_NAME*>& subtrees)
    {
        const HDB_CMP_ACTION_PT_INSTANCE& into = *m_root->get_cap_inst();
        if (m_root != into.get_rooted_at() || has_compiler_assignments())
            return false;
        const std::optional<FIO_FILE_IDENTITY> into_file = into.get_unchanged_file();
        const std::optional<FIO_FILE_IDENTITY> child_file = m_child.get_unchanged_file();
        if (!into_file || !child_file || !hdb_are_names_alike_but_flags(*into_file, *child_file))
            return false;
        const auto is_itself = [&into](const HDB_INSTANCE_NAME& name) {
            const HDB_INSTANCE_NAME* same = into.get_instance_name(name.get_id());
            const std::uint32_t flags = name.get_flags().get_word();
            return same && (same->get_flags().get_word() & flags) == flags;
        };
        const auto map_to_itself = [this](const HDB_INSTANCE_NAME& name) {
            m_old_to_new->add(name.get_id(), name.get_id());
            return true;
        };
        if (!m_old_to_new->empty())
            return for_each_merged(subtrees, is_itself) && for_each_merged(subtrees, map_to_itself);
        if (for_each_merged(subtrees,
                            [&](const HDB_INSTANCE_NAME& name) { return is_itself(name) && map_to_itself(name); }))
            return true;
        m_old_to_new->clear();
        return false;
    }

    // Visits each name that the merge of the subtrees maps, the levels above each first, until `visit` answers false,
    // which this then answers. Each name of a tree that is unchanged since its read lies below its root, so a merge of
    // the whole tree maps the name of every id but the root's, which are visited in the order of their ids.
    template <class VISIT>
    bool for_each_merged(const std::vector<const HDB_INSTANCE_NAME*>& subtrees, const VISIT& visit) const
    {
        const HDB_INSTANCE_NAME* root = m_child.get_rooted_at();
        if (subtrees.size() == 1 && subtrees.front() == root) {
            for (HDB_NAME_ID id = 0; id < m_child.get_next_iname_id(); ++id)
                if (const HDB_INSTANCE_NAME* name = m_child.get_instance_name(id);
                    name && name != root && !visit(*name))
                    return false;
            return true;
        }
        std::vector<const HDB_INSTANCE_NAME*> stack;
        for (const HDB_INSTANCE_NAME* subtree : subtrees) {
            for (const HDB_INSTANCE_NAME* level = subtree->get_parent(); level && level->get_parent();
                 level = level->get_parent())
                if (!visit(*level))
                    return false;
            if (!subtree->get_parent())
                stack.assign(subtree->get_children().begin(), subtree->get_children().end());
            else
                stack.assign(1, subtree);
            while (!stack.empty()) {
                const HDB_INSTANCE_NAME* name = stack.back();
                stack.pop_back();
                if (!visit(*name))
                    return false;
                stack.insert(stack.end(), name->get_children().begin(), name->get_children().end());
            }
        }
        return true;
    }

    HDB_INSTANCE_NAME* map_name(const HDB_INSTANCE_NAME& old_name, HDB_INSTANCE_NAME* new_parent)
    {
        HDB_INSTANCE_NAME* new_name = child_of_same_unit(old_name, new_parent);
        new_name->set_flags(old_name.get_flags().get_word());
        if (old_name.get_source_component() && !new_name->get_source_component())
            new_name->set_source_component(
                m_root->get_cap_inst()->create_source_component(old_name.get_source_component()->get_name()));
        if (m_old_to_new->add(old_name.get_id(), new_name->get_id()))
            m_merged.emplace_back(&old_name, new_name);
        return new_name;
    }

    // The child of the new parent with the old name's unit name, made if there is none. The trees of one design keep
    // the ids of their names from compile to compile, and no two children of a name share a unit name, so the name
    // of the same id is that child when it lies under the new parent with that unit name, without a search of the
    // parent's children.
    HDB_INSTANCE_NAME* child_of_same_unit(const HDB_INSTANCE_NAME& old_name, HDB_INSTANCE_NAME* new_parent) const
    {
        HDB_INSTANCE_NAME* same_id = m_root->get_cap_inst()->get_instance_name(old_name.get_id());
        if (same_id && same_id->get_parent() == new_parent && same_id->get_unit_name() == old_name.get_unit_name())
            return same_id;
        return new_parent->create_child(old_name.get_unit_name());
    }

    HDB_INSTANCE_NAME* new_name_of(const HDB_INSTANCE_NAME& old_name) const
    {
        if (!old_name.get_parent())
            return m_root;
        const HDB_NAME_ID* found = m_old_to_new->find(old_name.get_id());
        return found ? m_root->get_cap_inst()->get_instance_name(*found) : nullptr;
    }

    void map_levels_above(const HDB_INSTANCE_NAME* subtree)
    {
        std::vector<const HDB_INSTANCE_NAME*> levels;
        for (const HDB_INSTANCE_NAME* level = subtree->get_parent(); level && level->get_parent();
             level = level->get_parent())
            levels.push_back(level);
        HDB_INSTANCE_NAME* new_parent = m_root;
        for (auto level = levels.rbegin(); level != levels.rend(); ++level)
            new_parent = map_name(**level, new_parent);
    }

    void map_subtree(const HDB_INSTANCE_NAME* subtree)
    {
        std::vector<std::pair<const HDB_INSTANCE_NAME*, HDB_INSTANCE_NAME*>> stack;
        if (!subtree->get_parent()) {
            for (const HDB_INSTANCE_NAME* child : subtree->get_children())
                stack.emplace_back(child, m_root);
        } else {
            stack.emplace_back(subtree, new_name_of(*subtree->get_parent()));
        }
        while (!stack.empty()) {
            const auto [old_name, new_parent] = stack.back();
            stack.pop_back();
            HDB_INSTANCE_NAME* new_name = map_name(*old_name, new_parent);
            const std::vector<HDB_INSTANCE_NAME*>& children = old_name->get_children();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.emplace_back(*child, new_name);
        }
    }

    /// A link to a name that did not come is looked for by its path.
    HDB_NAME_ID remap(HDB_NAME_ID old_id) const
    {
        const HDB_INSTANCE_NAME* old_name = m_child.get_instance_name(old_id);
        if (!old_name)
            return HDB_NO_NAME_ID;
        if (const HDB_INSTANCE_NAME* new_name = new_name_of(*old_name))
            return new_name->get_id();
        const HDB_INSTANCE_NAME* by_path = m_root->find_in_descendants(old_name->get_short_hpath());
        return by_path ? by_path->get_id() : HDB_NO_NAME_ID;
    }

    void link(const HDB_INSTANCE_NAME& old_name, HDB_INSTANCE_NAME& new_name) const
    {
        using RARE = HDB_INSTANCE_NAME::RARE;
        const RARE& old_links = old_name.rare_or_none();
        for (HDB_NAME_ID RARE::*link : {&RARE::synthesis_source_id, &RARE::group_id, &RARE::alternate_id}) {
            if (old_links.*link != HDB_NO_NAME_ID)
                new_name.set_link(link, remap(old_links.*link));
        }
    }

    /// The settings give the current action point their own assignments; those that a stage made come along.
    void copy_compiler_options(const HDB_INSTANCE_NAME& old_name, const HDB_INSTANCE_NAME& new_name) const
    {
        for (const HDB_OPTION* option : old_name.get_options()) {
            const HDB_ASSIGNMENT* assignment = option->get_assignment();
            if (!assignment->test_flag(HDB_ASSIGNMENT::FROM_COMPILER))
                continue;
            ACF_ASSIGNMENT setting = assignment->get_setting();
            setting.target = new_name.get_short_hpath(HDB_HPATH_WITH_ENTITIES);
            if (const HDB_INSTANCE_NAME* source = option->cast_source_to_iname()) {
                const HDB_INSTANCE_NAME* new_source =
                    m_root->get_cap_inst()->get_instance_name(remap(source->get_id()));
                if (!new_source)
                    continue;
                setting.source = new_source->get_short_hpath(HDB_HPATH_WITH_ENTITIES);
            }
            HDB_ASSIGNMENT* copy = m_root->get_cap_inst()->assign(setting);
            for (const HDB_ASSIGNMENT::FLAG_ENUM flag : {HDB_ASSIGNMENT::FROM_COMPILER, HDB_ASSIGNMENT::FROM_FITTER})
                if (assignment->test_flag(flag))
                    copy->set_flag(flag);
        }
    }

    HDB_INSTANCE_NAME* m_root;
    const HDB_CMP_ACTION_PT_INSTANCE& m_child;
    HDB_NAME_ID_MAP* m_old_to_new;
    std::vector<std::pair<const HDB_INSTANCE_NAME*, HDB_INSTANCE_NAME*>> m_merged; // in the order they came
};

bool HDB_NAME_MGR::zic_merge_child_cap(const std::vector<HDB_INSTANCE_NAME*>& roots,
                                       const HDB_CMP_ACTION_PT_INSTANCE* child_cap_inst, HDB_NAME_ID_MAP* old_to_new,
                                       const std::string& partition_name)
{
    INTERNAL_ASSERT(!roots.empty() && roots.front() != nullptr);
    INTERNAL_ASSERT(child_cap_inst != nullptr && old_to_new != nullptr);
    HDB_NAME_MERGER merger(roots.front(), *child_cap_inst, old_to_new);
    const std::optional<std::vector<const HDB_INSTANCE_NAME*>> subtrees = merger.find_subtrees(partition_name);
    if (!subtrees)
        return false;
    old_to_new->reserve(child_cap_inst->get_next_iname_id());
    merger.merge(*subtrees);
    return true;
}
