// How the constraints leave the fitter: into the compiler's databases and into the report of contradicting assignments.
#include "fitter/fitcc/design/fitcc_design.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/idb_database.h"

namespace {

// Whether the atom's area is a single tile, and the soft area with its source where it has one.
constexpr std::size_t k_most_fields_of_an_atom = 3;

CDB_DFP_RESULT_XR describe_region(const FMAIN_XACTO_REGION_LIST& regions, int id)
{
    const FMAIN_XACTO_REGION* xr = regions.get_xr(id);
    const bool is_locked = regions.is_xr_absolutely_locked(id);
    CDB_DFP_RESULT_XR result;
    result.id = id;
    result.name = xr->name;
    if (xr->parent_id != FMAIN_XACTO_OPEN) {
        const FMAIN_XACTO_REGION* parent_xr = regions.get_xr(xr->parent_id);
        INTERNAL_ASSERT(parent_xr);
        result.parent = parent_xr->name;
    }
    result.origin = is_locked ? fmt::format("X{}_Y{}", xr->origin_x, xr->origin_y) : "X0_Y0";
    result.origin_x = is_locked ? xr->origin_x : -1;
    result.origin_y = is_locked ? xr->origin_y : -1;
    result.width = xr->is_auto_size ? -1 : xr->width;
    result.height = xr->is_auto_size ? -1 : xr->height;
    result.is_floating = xr->is_floating;
    result.is_fixed_size = !xr->is_auto_size;
    return result;
}

// The constraint's sources, with the region's own name in place of the general words for a region.
std::string describe_source(const FMAIN_LOCATION_CONSTRAINT& constraint, const FMAIN_XACTO_REGION_LIST& regions)
{
    std::string text = constraint.get_descriptive_source_string();
    const std::string region_words = FMAIN_CONSTRAINT_SOURCE_DESCRIPTIONS::get_desc(CONSTRAINT_SOURCE_TESSEL_REGION);
    if (const std::size_t position = text.find(region_words); position != std::string::npos)
        text.replace(position, region_words.size(),
                     constraint.has_floating_constraint()
                         ? regions.get_name(constraint.get_floating_constraint().get_tessel_id())
                         : std::string());
    return text;
}

} // namespace

bool FITCC_DESIGN::report_tlr_constraints() const
{
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    CDB_DFP_RESULT* dfp_result = m_env->get_chip_db_entry()->get_dfp_result();
    INTERNAL_ASSERT(dfp_result);
    // Results that the placer wrote say more than the assignments do.
    if (!dfp_result->get_results().empty() || regions->get_num_xacto_regions() == 0)
        return true;

    for (int id = 0; id < regions->get_num_xacto_regions(); ++id)
        if (regions->is_user_region(id))
            dfp_result->add_dfp_result_xr(describe_region(*regions, id));
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes())
        dfp_result->add_atom_tlr_id(atom->get_id(), get_atom_region_id(atom->get_id()));
    return true;
}

void FITCC_DESIGN::write_user_location_constraints_to_db() const
{
    IDB_DATABASE* database = IDB_DATABASE::get_instance();
    INTERNAL_ASSERT(database);
    // Every atom's name takes a field, and the few with a soft area two more. A list that grew to a million fields by
    // doubling would write twice their 48 MB; what the room for the others leaves unwritten is never touched.
    const std::vector<CDB_ATOM_NODE*> atoms = get_atoms_in_id_order();
    database->reserve(k_most_fields_of_an_atom * atoms.size());
    for (const CDB_ATOM_NODE* atom : atoms) {
        const FMAIN_LOCATION_CONSTRAINT& constraint = get_atom_location_constraint(atom->get_id());
        const FMAIN_LOCKED_CONSTRAINT& area = constraint.get_locked_for_set(FMAIN_LOCATION_CONSTRAINT::SOFT_SET);
        const auto rect = GEN_RECT::from_corners(area.get_xmin(), area.get_ymin(), area.get_xmax(), area.get_ymax());
        const HDB_NAME_ID name_id = atom->get_instance_name_id();
        if (area.has_constraint()) {
            database->set_data(name_id, IDB_CONSTRAINT_RECTANGLE, rect);
            database->set_data(name_id, IDB_CONSTRAINT_SOURCE,
                               describe_source(constraint, *m_env->get_xacto_region_list()));
        }
        database->set_data(name_id, IDB_CONSTRAINT_IS_SINGLE_TILE, rect.width == 1 && rect.height == 1);
    }
}

void FITCC_DESIGN::report_multiple_user_locations_give_nofit(const CDB_ATOM_NODE* atom, FITCC_MSGR* msgr) const
{
    INTERNAL_ASSERT(atom != 0);
    MSG_PTR msg = EFITCC_FITCC_MULTIPLE_USER_LOCATIONS_GIVE_NOFIT(get_atom_name(get_atom_id(atom)));
    const auto list_location_of = [&](const HDB_INSTANCE_NAME* name) {
        if (const HDB_LOCATION_OPTION* option = HDB_LOCATION_OPTION::get_option(name))
            msg->add_msg(
                IFITCC_FITCC_MULTIPLE_LOCATION_ASSIGNMENTS_INFO(option->get_value_str(), name->get_short_hpath()));
    };
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        list_location_of(oterm->get_instance_name());
    if (atom->is_instance_name_unique())
        list_location_of(atom->get_instance_name());
    msgr->add_msg(std::move(msg), atom);
}
