#include "platform/project/hdb_name_mgr.h"

#include "platform/base/internal_error.h"
#include "platform/project/hdb_action_point.h"

#include <algorithm>

namespace {

/// Never destroyed: action points in static storage leave the stack when the process ends.
std::vector<HDB_CMP_ACTION_PT_INSTANCE*>& open_cap_insts()
{
    static auto* const s_stack = new std::vector<HDB_CMP_ACTION_PT_INSTANCE*>;
    return *s_stack;
}

/// The top of the stack, kept beside it for the look-up of every name; null while the stack is empty. Set by
/// note_top() after each change of the stack.
constinit HDB_CMP_ACTION_PT_INSTANCE* s_top = nullptr;

void note_top()
{
    const std::vector<HDB_CMP_ACTION_PT_INSTANCE*>& open = open_cap_insts();
    s_top = open.empty() ? nullptr : open.back();
}

/// The entities that roots had before they took a partition's, by token minus one.
struct SAVED_ROOT_COMPONENT {
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst;
    HDB_SOURCE_COMPONENT* component;
};

std::vector<SAVED_ROOT_COMPONENT>& saved_root_components()
{
    static auto* const s_saved = new std::vector<SAVED_ROOT_COMPONENT>;
    return *s_saved;
}

} // namespace

void HDB_NAME_MGR::init(HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    uninit();
    open_cap_inst(cap_inst);
}

void HDB_NAME_MGR::uninit()
{
    hdb_tell_naming_watchers();
    open_cap_insts().clear();
    note_top();
}

bool HDB_NAME_MGR::is_initialized()
{
    return !open_cap_insts().empty();
}

void HDB_NAME_MGR::open_cap_inst(HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    INTERNAL_ASSERT(cap_inst != nullptr);
    hdb_tell_naming_watchers();
    open_cap_insts().push_back(cap_inst);
    note_top();
}

void HDB_NAME_MGR::close_cap_inst()
{
    INTERNAL_ASSERT(is_initialized());
    hdb_tell_naming_watchers();
    open_cap_insts().pop_back();
    note_top();
}

void HDB_NAME_MGR::forget(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    if (std::ranges::find(open_cap_insts(), cap_inst) != open_cap_insts().end())
        hdb_tell_naming_watchers();
    std::erase(open_cap_insts(), cap_inst);
    note_top();
}

HDB_CMP_ACTION_PT_INSTANCE* HDB_NAME_MGR::get_cap_inst()
{
    return s_top;
}

HDB_CMP_ACTION_PT_INSTANCE* HDB_NAME_MGR::get_main_cap_inst()
{
    return is_initialized() ? open_cap_insts().front() : nullptr;
}

// Asked for the name of nearly every atom and terminal that a tool reads, so only the top of the stack is read.
HDB_INSTANCE_NAME* HDB_NAME_MGR::get_iname(HDB_NAME_ID id)
{
    return s_top ? s_top->get_instance_name(id) : nullptr;
}

HDB_NAME_ID HDB_NAME_MGR::get_next_iname_id()
{
    INTERNAL_ASSERT(is_initialized());
    return get_cap_inst()->get_next_iname_id();
}

void HDB_NAME_MGR::destroy_iname(HDB_NAME_ID id)
{
    INTERNAL_ASSERT(is_initialized());
    get_cap_inst()->destroy_name(get_iname(id));
}

void HDB_NAME_MGR::keep_obsv_name(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, HDB_INSTANCE_NAME_FLAG::FLAG flag)
{
    std::vector<HDB_INSTANCE_NAME*> flagged;
    for (HDB_NAME_ID id = 0; id < cap_inst->get_next_iname_id(); ++id) {
        HDB_INSTANCE_NAME* name = cap_inst->get_instance_name(id);
        if (name && name->check_flag(flag))
            flagged.push_back(name);
    }
    while (!flagged.empty()) {
        const HDB_INSTANCE_NAME* name = flagged.back();
        flagged.pop_back();
        for (HDB_INSTANCE_NAME* enclosing : {name->get_parent(), name->get_group()}) {
            if (enclosing && !enclosing->check_flag(flag)) {
                enclosing->get_flags().set_flag(flag);
                flagged.push_back(enclosing);
            }
        }
    }
}

std::uint32_t HDB_NAME_MGR::zic_set_root_source_component(const HDB_INSTANCE_NAME* name)
{
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = get_cap_inst();
    INTERNAL_ASSERT(cap_inst != nullptr && name != nullptr);
    HDB_INSTANCE_NAME* root = cap_inst->get_rooted_at();
    saved_root_components().push_back({cap_inst, root->get_source_component()});
    root->set_source_component(name->get_source_component());
    return static_cast<std::uint32_t>(saved_root_components().size());
}

void HDB_NAME_MGR::zic_restore_root_source_component(std::uint32_t token)
{
    std::vector<SAVED_ROOT_COMPONENT>& saved = saved_root_components();
    INTERNAL_ASSERT(token > 0 && token <= saved.size());
    const SAVED_ROOT_COMPONENT& entry = saved[token - 1];
    entry.cap_inst->get_rooted_at()->set_source_component(entry.component);
    // Tokens are undone in the reverse order of their making; what lies above this one is spent.
    saved.resize(token - 1);
}
