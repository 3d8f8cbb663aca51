#include "platform/toolbox/cut_acf_assignment_util.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_atom_io.h"

namespace {

// The pad of an output pin has no output of its own, so that of its buffer answers to the pin's name as well.
std::vector<const HDB_INSTANCE_NAME*> get_names(const CDB_ATOM_OTERM* output)
{
    std::vector<const HDB_INSTANCE_NAME*> names = {output->get_instance_name()};
    const CDB_ATOM_NODE* atom = output->get_my_node();
    const CDB_ATOM_NODE* pad = atom->is_io_obuf() ? CUT_ATOM_IO::get_pad_from_buffer(atom) : nullptr;
    if (pad && !pad->get_preferred_oterm())
        names.push_back(pad->get_instance_name());
    std::erase(names, nullptr);
    return names;
}

} // namespace

CUT_ACF_ASSIGNMENT_UTIL::CUT_ACF_ASSIGNMENT_UTIL(std::span<const CDB_ATOM_OTERM* const> candidates)
{
    for (const CDB_ATOM_OTERM* candidate : candidates)
        for (const HDB_INSTANCE_NAME* name : get_names(candidate))
            m_candidate_by_name.emplace(name, candidate);
}

std::vector<CUT_ACF_ASSIGNMENT_UTIL::ASSIGNMENT>
CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, const CDB_ATOM_OTERM* target) const
{
    std::vector<ASSIGNMENT> assignments;
    for (const HDB_INSTANCE_NAME* name : get_names(target)) {
        for (const HDB_OPTION* option : HDB_OPTION::get_multi_options(name, variable)) {
            const auto source = m_candidate_by_name.find(option->cast_source_to_iname());
            assignments.push_back({source == m_candidate_by_name.end() ? nullptr : source->second, option});
        }
    }
    return assignments;
}
