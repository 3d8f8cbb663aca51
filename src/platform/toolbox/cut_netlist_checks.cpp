#include "platform/toolbox/cut_netlist_checks.h"

#include "platform/base/message.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_instance_name.h"

#include <fmt/format.h>
#include <unordered_set>

namespace {

class NAME_CHECKER {
public:
    explicit NAME_CHECKER(const char* bearers) : m_bearers(bearers) {}

    void add(const HDB_INSTANCE_NAME* name)
    {
        if (!name || m_seen.insert(name).second)
            return;
        msg_post_error(fmt::format("Two {} are named \"{}\"", m_bearers, name->get_short_hpath()));
        m_all_differ = false;
    }

    bool all_differ() const { return m_all_differ; }

private:
    const char* m_bearers;
    std::unordered_set<const HDB_INSTANCE_NAME*> m_seen;
    bool m_all_differ = true;
};

} // namespace

void cut_add_flag_to_name_and_group(HDB_INSTANCE_NAME* name, std::uint32_t flag)
{
    if (!name)
        return;
    name->set_flags(flag);
    if (HDB_INSTANCE_NAME* group = name->get_group())
        group->set_flags(flag);
}

bool cut_check_duplicate_atom_names(const CDB_ATOM_NETLIST* netlist)
{
    NAME_CHECKER names("atoms");
    for (const CDB_ATOM_NODE* atom : netlist->nodes())
        names.add(atom->get_instance_name());
    return names.all_differ();
}

bool cut_check_duplicate_oterm_names(const CDB_ATOM_NETLIST* netlist)
{
    NAME_CHECKER names("outputs");
    for (const CDB_ATOM_NODE* atom : netlist->nodes())
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            names.add(output->get_instance_name());
    return names.all_differ();
}

bool cut_legality_check_atom_netlist(const CDB_ATOM_NETLIST* netlist)
{
    bool is_legal = true;
    const auto report = [&](std::string fault) {
        msg_post_error(std::move(fault));
        is_legal = false;
    };
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom->get_instance_name())
            report(fmt::format("Atom {} of type {} has no name", atom->get_id(), atom->get_type_info().name));
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source() && !netlist->contains(input->get_source_node()))
                report(fmt::format("Port {} of \"{}\" is driven from outside the netlist",
                                   input->get_wysiwyg_port_name(), atom->get_string_hpath()));
    }
    return is_legal;
}

void cut_create_duplicate_atom_names(CDB_ATOM_NETLIST* netlist)
{
    if (netlist->size() >= 2)
        (*++netlist->begin())->set_instance_name((*netlist->begin())->get_instance_name());
}

void cut_add_flag_to_all_atom_names(const CDB_ATOM_NODE* atom, std::uint32_t flag)
{
    cut_add_flag_to_name_and_group(atom->get_instance_name(), flag);
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        cut_add_flag_to_name_and_group(output->get_instance_name(), flag);
}

bool cut_sanity_check_latch_info(const CDB_ATOM_NETLIST* netlist)
{
    const std::vector<std::string> faults = cut_find_insane_latches(netlist);
    for (const std::string& fault : faults)
        msg_post_error(fault);
    return faults.empty();
}

// Every atom's parameters are asked whether it is a latch, and each atom's lie apart from it and from the others': the
// parameters of the atom so many ahead are asked for while this one's are read.
std::vector<std::string> cut_find_insane_latches(const CDB_ATOM_NETLIST* netlist)
{
    constexpr int k_atoms_ahead = 16;
    auto ahead = netlist->begin();
    const auto fetch_next_ahead = [&] {
        if (ahead != netlist->end())
            (*ahead++)->parameters().fetch_ahead();
    };
    for (int atom = 0; atom < k_atoms_ahead; ++atom)
        fetch_next_ahead();

    std::vector<std::string> faults;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        fetch_next_ahead();
        const auto is_feedback = [&](const CDB_ATOM_ITERM* input) { return input->get_source_node() == atom; };
        if (!atom->get_or(CGA_BOOL_LATCH, false) ||
            ((atom->is_lcell() || atom->is_lcell_comb()) &&
             std::any_of(atom->iterms().begin(), atom->iterms().end(), is_feedback)))
            continue;
        faults.push_back(fmt::format("Latch \"{}\" does not feed itself back", atom->get_string_hpath()));
    }
    return faults;
}
