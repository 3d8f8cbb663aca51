#include "platform/toolbox/cut_mcell_util.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"

bool CUT_MCELL_UTIL::has_pterm_control(const CDB_ATOM_NODE* atom, PTERM_CONTROL control)
{
    return (atom->get_or(CGA_UINT_PTERM_CONTROLS, 0) & control) != 0;
}

std::vector<CUT_PRODUCT_TERM> CUT_MCELL_UTIL::get_pterm_literal_set(const CDB_ATOM_NODE* atom)
{
    std::vector<CUT_PRODUCT_TERM> terms;
    CUT_PRODUCT_TERM term;
    for (const int literal : atom->get_or(CGA_INT_VEC_PRODUCT_TERMS, {})) {
        if (literal < 0)
            terms.push_back(std::exchange(term, {}));
        else
            term.push_back(atom->get_input_term_by_type(DB_PTERM_LITERAL, static_cast<std::uint16_t>(literal)));
    }
    return terms;
}

bool CUT_MCELL_UTIL::is_pterm_vcc_or_gnd(const CUT_PRODUCT_TERM& term)
{
    return std::ranges::any_of(term, [](auto* literal) { return literal && literal->is_logical_gnd(); }) ||
           std::ranges::all_of(term, [](auto* literal) { return literal && literal->is_logical_vcc(); });
}

int CUT_MCELL_UTIL::get_lab_at(std::uint32_t global_id)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device != nullptr && device->get_die_info() != nullptr);
    return device->get_die_info()->get_location(global_id)[DEV_LOCATION_LAB_NUMBER];
}

int CUT_MCELL_UTIL::get_lab(const CDB_ATOM_NODE* atom)
{
    return get_lab_at(atom->get_location_index());
}
