/*
 * Lets physical synthesis read and edit the netlist of the running fitter by passing its requests
 * on to the fitter's own design, device, timing utility and modification rules. The constructor
 * takes hold of the process's fitter environment, and later calls go through that one pointer, so
 * answers about atoms, sites and slacks reflect the fitter's current state. Edits made by
 * inserting or deleting an atom change the design first and then tell the rule checker, which also
 * answers the questions about what may be modified. Timing is lent through a thin wrapper that can
 * be destroyed without touching the fitter's utility.
 */
#include "host/fitter_physsyn/fsyn_fitter_env.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"

#include <cstdlib>

namespace {

// What a copy's name gains: "<original>~<extension>", numbered where that is taken.
constexpr const char* k_copy_name_extension = "fsyn_dup";

// The fitter keeps its timing utility; the expert owns only this view of it, which must not outlive the step.
class FSYN_FITTER_TIMING : public TDC_UTILITY {
public:
    explicit FSYN_FITTER_TIMING(TDC_UTILITY* fitter_timing) : m_timing(fitter_timing) {}

    void perform_timing_analysis(bool quiet) override { m_timing->perform_timing_analysis(quiet); }
    int get_figure_of_merit_from_tan() const override { return m_timing->get_figure_of_merit_from_tan(); }
    int get_slack_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                int bus_index) const override
    {
        return m_timing->get_slack_of_connection(atom_node, input_port_type, bus_index);
    }
    double get_slack_ratio_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                         int bus_index) const override
    {
        return m_timing->get_slack_ratio_of_connection(atom_node, input_port_type, bus_index);
    }
    double get_slack_ratio_of_connection_from_oterm_type(const CDB_ATOM_NODE* atom_node,
                                                         DB_INPUT_PORT_TYPE input_port_type, int bus_index,
                                                         DB_OUTPUT_PORT_TYPE output_port_type) const override
    {
        return m_timing->get_slack_ratio_of_connection_from_oterm_type(atom_node, input_port_type, bus_index,
                                                                       output_port_type);
    }
    void set_deletion_of_tan_timing_assignments_during_rebuild(bool delete_assignments) override
    {
        m_timing->set_deletion_of_tan_timing_assignments_during_rebuild(delete_assignments);
    }
    bool get_reset_tdb_netlist_on_deletion() const override { return m_timing->get_reset_tdb_netlist_on_deletion(); }
    void set_reset_tdb_netlist_on_deletion(bool reset) override { m_timing->set_reset_tdb_netlist_on_deletion(reset); }
    void copy_tan_timing_assignments(HDB_INSTANCE_NAME* from, HDB_INSTANCE_NAME* to) override
    {
        m_timing->copy_tan_timing_assignments(from, to);
    }

private:
    TDC_UTILITY* m_timing;
};

} // namespace

// The facade must not be null, as the body reads the capability instance from it. The fitter
// environment is looked up once, here, so this object must not be used after that environment is
// gone.
FSYN_FITTER_ENV::FSYN_FITTER_ENV(CMP_FACADE* cmp, int chip_index)
    : CSYN_ENV(cmp, chip_index), m_fitter(FITCC_ENV::get_env())
{
    INTERNAL_ASSERT_TEXT(m_fitter != nullptr, "fitcc_env");
    // These three fields are inherited. Filling them from the fitter makes the base class work on
    // the same netlist as the overrides below.
    m_chip = m_fitter->get_chip_db_entry();
    m_atom_netlist = m_fitter->get_atom_netlist();
    m_cap = cmp->get_cap_instance();
}

// False means that there is no timing to offer, and leaves the caller's pointer as it was. Each
// success makes a new wrapper, but they all forward to the fitter's one utility, so an analysis
// run through one is seen through the others.
bool FSYN_FITTER_ENV::create_tdc_utility(std::unique_ptr<TDC_UTILITY>* result, int /*flags*/)
{
    INTERNAL_ASSERT_TEXT(result != nullptr, "new_utility");
    // Asked first, because the next call may create the utility, which a run with timing switched
    // off should not pay for.
    if (!m_fitter->tdc_is_on())
        return false;
    FITCC_TDC_UTILITY* timing = m_fitter->get_tdc_utility_or_create_if_necessary();
    if (!timing)
        return false;
    *result = std::make_unique<FSYN_FITTER_TIMING>(timing);
    return true;
}

// The id must belong to an atom: one that get_atom() answers with null stops at the assertion
// instead of giving an empty name.
std::string FSYN_FITTER_ENV::get_atom_name(int atom_id) const
{
    const CDB_ATOM_NODE* atom = get_atom(atom_id);
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
    return name->get_short_hpath(HDB_HPATH_DISPLAY);
}

// An id out of range gives null, so callers may probe ids freely. With a highest id of 9, ids 0 to
// 9 reach the design, while -1 and 10 do not.
CDB_ATOM_NODE* FSYN_FITTER_ENV::get_atom(int atom_id) const
{
    if (atom_id < 0 || atom_id >= get_num_atom_ids())
        return nullptr;
    return m_fitter->get_design()->get_cdb_atom_node(atom_id);
}

// This is the bound for a loop over ids, not a count of atoms: a highest id of 41 gives 42,
// however many atoms there are. It is worked out afresh on each call, so a bound saved before an
// insertion can be out of date after it.
int FSYN_FITTER_ENV::get_num_atom_ids() const
{
    return m_fitter->get_design()->get_max_atom_id() + 1;
}

// The result tells whether the atom's constraints were loaded, not whether it was inserted. An
// atom found under its own id returns true at once, which keeps it from being entered twice.
bool FSYN_FITTER_ENV::insert_atom(CDB_ATOM_NODE* atom, bool /*flag*/)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    // A copy from duplicate_oterm is in the design already.
    if (get_atom(atom->get_id()) == atom)
        return true;
    DEBUG_PRINTF("FSYN: inserting atom %d (%s)", atom->get_id(), atom->get_string_hpath().c_str());
    // The atom takes the user's constraints of its name, as any atom that the fitter inserts.
    const bool constraints_loaded = m_fitter->get_design()->insert_atom(atom, true);
    m_fitter->get_atom_mod_drc()->indicate_that_atom_netlist_is_modified();
    return constraints_loaded;
}

void FSYN_FITTER_ENV::delete_atom(CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    // Written before the deletion, since it reads the atom's id and path.
    DEBUG_PRINTF("FSYN: deleting atom %d (%s)", atom->get_id(), atom->get_string_hpath().c_str());
    m_fitter->get_design()->delete_atom(atom, true);
    m_fitter->get_atom_mod_drc()->indicate_that_atom_netlist_is_modified();
}

// The whole atom is copied; the output port only appears in the debug message. Null means that no
// name could be made or that the copy was refused, and callers must expect it.
CDB_ATOM_NODE* FSYN_FITTER_ENV::duplicate_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE usage)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    // The name comes before the utility, so that the early return has no utility to free.
    HDB_INSTANCE_NAME* name =
        m_fitter->get_design()->create_unique_synthesized_name(atom->get_instance_name(), k_copy_name_extension, false);
    if (!name)
        return nullptr;
    // The fitter's modification utility keeps the manager's rules and enters the copy in the design at once; a
    // utility lives for one copy only, so that none outlives the run that made it.
    AMM_ATOM_MOD_UTILITY* utility = m_fitter->create_atom_mod_utility_for_algorithm(AMM_ALGORITHM_DUPLICATION, nullptr);
    utility->set_operation(AMM_OPERATION_PHYSICAL_SYNTHESIS);
    CDB_ATOM_NODE* copy = nullptr;
    // A trial run comes first, with no place for a copy, and only if it passes does the second
    // call make one. Check-only mode must be off again by then, or that call would merely repeat
    // the check.
    utility->set_check_only(true);
    const bool may_duplicate = utility->duplicate_atom(atom, nullptr, name);
    utility->set_check_only(false);
    if (!may_duplicate || !utility->duplicate_atom(atom, &copy, name))
        copy = nullptr;
    // Reached after success and refusal alike, so the utility is freed on both paths.
    m_fitter->free_atom_mod_utility_for_algorithm(utility);
    if (copy)
        DEBUG_PRINTF("FSYN: atom %d (%s) copies output %d of atom %d", copy->get_id(), copy->get_string_hpath().c_str(),
                     static_cast<int>(usage), atom->get_id());
    return copy;
}

int FSYN_FITTER_ENV::get_grid_width() const
{
    return m_fitter->get_device()->get_nx();
}

int FSYN_FITTER_ENV::get_grid_height() const
{
    return m_fitter->get_device()->get_ny();
}

// A number outside the enumeration counts as a type without sites, and is caught before the cast.
int FSYN_FITTER_ENV::get_num_sites_of_atom_type(int wysiwyg_type) const
{
    if (wysiwyg_type < 0 || wysiwyg_type >= CDB_MAXIMUM_WYSIWYG_TYPE_ENUM)
        return 0;
    return m_fitter->get_device()->get_num_sub_locations_which_accept_atoms_of_type(
        static_cast<CDB_WYSIWYG_TYPE>(wysiwyg_type));
}

int FSYN_FITTER_ENV::get_element_at(int x, int y, int z) const
{
    const FITCC_DEVICE* device = m_fitter->get_device();
    // The order matters: the limit on z depends on x and y, so the device is asked for it only
    // once both are on the grid. On a grid 50 wide, x = 50 returns 0 without that question.
    if (x < 0 || y < 0 || x >= device->get_nx() || y >= device->get_ny() || z < 0 ||
        z >= device->get_num_sub_locations(x, y))
        return 0;
    return static_cast<int>(device->get_element_enum(x, y, z));
}

DEV_FAMILY_ENUM FSYN_FITTER_ENV::get_base_family() const
{
    return m_cmp->get_base_family();
}

// The sense is the reverse of the two queries below: true here means that the operation must not
// be done.
bool FSYN_FITTER_ENV::atom_mod_refused(int atom_id, e_AMM_ATOM_MOD_OPS op)
{
    return !m_fitter->get_atom_mod_drc()->atom_mod_allowed_for_operation(atom_id, op);
}

bool FSYN_FITTER_ENV::atom_mod_allowed_for_oterm(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op,
                                                 const char* request, AMM_REASON_SET* reasons,
                                                 std::vector<MSG_PTR>* messages, bool verbose)
{
    return m_fitter->get_atom_mod_drc()->atom_mod_allowed_for_operation(oterm, op, request, reasons, messages, verbose);
}

bool FSYN_FITTER_ENV::atom_mod_allowed_for_atom(int atom_id, e_AMM_ATOM_MOD_OPS op, const char* request,
                                                AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose)
{
    return m_fitter->get_atom_mod_drc()->atom_mod_allowed_for_operation(atom_id, op, request, reasons, messages,
                                                                        verbose);
}

// The distance runs along the grid's axes, not diagonally: from (2, 3) to (5, 1) it is 3 + 2 = 5.
float FSYN_FITTER_ENV::get_distance(int x1, int y1, int x2, int y2) const
{
    return static_cast<float>(std::abs(x1 - x2) + std::abs(y1 - y2));
}

void FSYN_FITTER_ENV::get_progress_range(int* start_percent, int* end_percent) const
{
    INTERNAL_ASSERT_TEXT(start_percent != nullptr && end_percent != nullptr, "progress range");
    *start_percent = m_cmp->get_progress_start();
    *end_percent = m_cmp->get_progress_end();
}

DEV_PART_ENUM FSYN_FITTER_ENV::get_part() const
{
    return m_cmp->get_part();
}

void FSYN_FITTER_ENV::set_options_for_duplicated_name(const std::string& first, const std::string& second)
{
    duplicate_options_by_name(first, second);
}

// The library's entry point, which the fitter binds by name.
extern "C" CSYN_FSYN_ENV* fsyn_factory(CMP_FACADE* facade, int chip_index)
{
    // The receiver gets the only pointer to the new object, so freeing it falls to the receiver.
    // The interface is the class's second base, so its address may differ from the object's own,
    // and going back to the class needs a proper cast.
    return new FSYN_FITTER_ENV(facade, chip_index);
}
