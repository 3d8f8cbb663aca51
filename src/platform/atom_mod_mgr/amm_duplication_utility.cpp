/*
 * Copies a logic atom within the netlist and moves loads from one output to another. The utility
 * is set up first with an operation, a callback and a check-only flag; the duplication then tests
 * the atom's kind, its wiring and the manager's protection before it clones anything. The copy
 * receives its outputs and names, then its partition and the protection of the original. Loads
 * stay on the old output until they are moved in a second call, one destination atom at a time.
 */
#include "platform/atom_mod_mgr/amm_manager_impl.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"

namespace {

// Tries "_Duplicate" first and numbered suffixes after it, such as "_Duplicate_7" when the name's
// counter gives 7. The loop ends only at a suffix that is not found, so a number already in use is
// passed over.
HDB_INSTANCE_NAME* create_unused_variant(HDB_INSTANCE_NAME* name)
{
    std::string suffix = "_Duplicate";
    while (name->find_synthesized_name(suffix))
        suffix = fmt::format("_Duplicate_{}", name->get_next_suffix_number());
    HDB_INSTANCE_NAME* variant = name->create_synthesized_name(suffix);
    variant->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED);
    return variant;
}

// A dedicated wire reaches one neighbour only, so the members of a chain cannot be copied.
bool uses_dedicated_wire(const CDB_ATOM_NODE* atom)
{
    const auto is_dedicated = [&](auto port_type) {
        const WYS_PORT* port = atom->get_type_info().find_port(port_type);
        return port && port->has(WYS_PORT::DEDICATED);
    };
    // Only wires in use count: a dedicated input without a source, or a dedicated output without
    // fanout, does not prevent a copy.
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->get_source() && is_dedicated(iterm->get_port_type()))
            return true;
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        if (oterm->has_fanout() && is_dedicated(oterm->get_port_type()))
            return true;
    return false;
}

// The name and the preferred output are required because duplicate_atom() derives the copy's name
// from the one and dereferences the other.
bool is_duplicable(const CDB_ATOM_NODE* atom)
{
    const bool is_logic = atom->is_lcell() || atom->is_lcell_comb() || atom->is_lcell_ff() || atom->is_core_ff();
    return is_logic && atom->get_instance_name() && atom->get_preferred_oterm() && !uses_dedicated_wire(atom);
}

class AMM_DUPLICATION_UTILITY : public AMM_ATOM_MOD_UTILITY {
public:
    explicit AMM_DUPLICATION_UTILITY(AMM_MANAGER_IMPL* manager) : m_manager(manager) {}

    void set_callback(std::unique_ptr<AMM_UTILITY_CALLBACK> callback) override { m_callback = std::move(callback); }
    void set_operation(AMM_OPERATION_ENUM operation) override { m_operation = operation; }
    void set_check_only(bool check_only) override { m_check_only = check_only; }
    bool duplicate_atom(CDB_ATOM_NODE* atom, CDB_ATOM_NODE** copy, HDB_INSTANCE_NAME* name) override;
    bool move_fanouts(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm, CDB_ATOM_NODE* destination) override;

private:
    void report(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, AMM_ATOM_MOD_ACTION_ENUM action,
                DB_OUTPUT_PORT_TYPE port_type = DB_MAX_OUTPUT_PORT_TYPE) const
    {
        if (m_callback)
            m_callback->on_atom_modified(atom, other, m_operation, action, port_type);
    }

    // The manager owns this utility and so outlives it.
    AMM_MANAGER_IMPL* m_manager;
    std::unique_ptr<AMM_UTILITY_CALLBACK> m_callback;
    AMM_OPERATION_ENUM m_operation = AMM_OPERATION_UNSPECIFIED;
    bool m_check_only = false;
};

bool AMM_DUPLICATION_UTILITY::duplicate_atom(CDB_ATOM_NODE* atom, CDB_ATOM_NODE** copy, HDB_INSTANCE_NAME* name)
{
    const e_AMM_ATOM_MOD_OPS op =
        m_operation == AMM_OPERATION_MANUAL_DUPLICATION ? AMM_OP_MANUAL_DUPLICATION : AMM_OP_DUPLICATE_REGISTER;
    // A refusal here is silent, as no reasons, messages or printing are requested. The operation
    // matters: an atom that drives a clock can be duplicated manually, but not as
    // AMM_OP_DUPLICATE_REGISTER.
    if (!is_duplicable(atom) || !m_manager->atom_mod_allowed(atom, op, "Logic duplication", nullptr, nullptr, false))
        return false;
    if (m_check_only)
        return true;

    // A check-only call has already returned, so it may pass a null copy.
    INTERNAL_ASSERT(copy);
    if (!name)
        name = create_unused_variant(atom->get_instance_name());
    CDB_ATOM_NODE* twin = *copy = atom->clone(name).release();
    // The output that names the atom to users bears the copy's name.
    const CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
    for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
        CDB_ATOM_OTERM* output = twin->create_output_term(oterm->get_port_type(), oterm->get_literal_index());
        if (oterm == preferred)
            output->set_instance_name(name);
        else if (oterm->get_instance_name())
            output->set_instance_name(create_unused_variant(oterm->get_instance_name()));
    }

    // The outputs must exist by now, since note_duplicate() walks those of the copy to find their
    // counterparts.
    m_manager->inherit_partition(twin, atom);
    m_manager->note_duplicate(twin, atom);
    report(twin, atom, AMM_ACTION_DUPLICATE, preferred->get_port_type());
    return true;
}

// Returns whether the destination has at least one input fed by the old output; check-only mode
// gives the same answer and moves nothing. With three such inputs all three move, yet each atom is
// reported once.
bool AMM_DUPLICATION_UTILITY::move_fanouts(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm,
                                           CDB_ATOM_NODE* destination)
{
    bool has_load = false;
    for (CDB_ATOM_ITERM* iterm : destination->iterms()) {
        if (iterm->get_source() != old_oterm)
            continue;
        has_load = true;
        if (!m_check_only)
            new_oterm->insert_fanout(iterm);
    }
    if (has_load && !m_check_only)
        for (CDB_ATOM_NODE* atom : {old_oterm->get_my_node(), new_oterm->get_my_node(), destination})
            report(atom, nullptr, AMM_ACTION_MODIFY);
    return has_load;
}

} // namespace

std::unique_ptr<AMM_ATOM_MOD_UTILITY> amm_make_duplication_utility(AMM_MANAGER_IMPL* manager)
{
    return std::make_unique<AMM_DUPLICATION_UTILITY>(manager);
}
