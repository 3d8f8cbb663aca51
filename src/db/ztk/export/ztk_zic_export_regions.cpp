// The placement that a post-fit export carries: each placed region's size, origin and locked state go into its
// assignments, and the floorplan results of the exported atoms into a file of their own.
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_msgs.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/acf_catalog.h"
#include "platform/project/hdb_action_point.h"

#include <sstream>

namespace {

/// How a region assignment's value is written from the placed region.
enum class REGION_VALUE { AUTOSIZE, LOCKED, WIDTH, HEIGHT, ORIGIN };

// One row per variable that can be derived from the placement. The same row serves to rewrite an
// existing assignment and to create a missing one, so a new variable needs only a row here and, if
// its value is formed differently, a REGION_VALUE.
struct REGION_ASSIGNMENT {
    ACF_VARIABLE_TYPE_ENUM variable;
    const char* name; ///< as the debug lines give it
    REGION_VALUE value;
};

/// In the order in which missing ones are created.
constexpr REGION_ASSIGNMENT k_region_assignments[] = {
    {ACF_XR_AUTOSIZE, "XR_AUTOSIZE", REGION_VALUE::AUTOSIZE},
    {ACF_XR_STATE, "XR_STATE", REGION_VALUE::LOCKED},
    {ACF_XR_MEMBER_STATE, "XR_MEMBER_STATE", REGION_VALUE::LOCKED},
    {ACF_XR_WIDTH, "XR_WIDTH", REGION_VALUE::WIDTH},
    {ACF_XR_HEIGHT, "XR_HEIGHT", REGION_VALUE::HEIGHT},
    {ACF_XR_ORIGIN, "XR_ORIGIN", REGION_VALUE::ORIGIN},
};

/// The value of the placed region; an existing assignment takes the user's spelling of a word, a new one the plain.
std::string region_value(REGION_VALUE value, const CDB_DFP_RESULT_XR& region, bool for_user)
{
    const auto word = [&](ACF_ENUM_VALUE_ENUM enum_value) {
        return for_user ? acf_enum_type_to_user_string(enum_value) : std::string(acf_enum_type_to_string(enum_value));
    };
    // Sizes become plain decimal text, so a width of 12 gives "12", while the origin is already
    // text and is passed through unchanged.
    switch (value) {
    case REGION_VALUE::AUTOSIZE: return word(ACF_VALUE_OFF);
    case REGION_VALUE::LOCKED: return word(ACF_VALUE_LOCKED);
    case REGION_VALUE::WIDTH: return fmt::format("{}", region.width);
    case REGION_VALUE::HEIGHT: return fmt::format("{}", region.height);
    case REGION_VALUE::ORIGIN: return region.origin;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

// Null means that the variable is not derived from the placement, which lets the caller go on to
// test for the types that it treats specially.
const REGION_ASSIGNMENT* find_region_assignment(ACF_VARIABLE_TYPE_ENUM variable)
{
    for (const REGION_ASSIGNMENT& row : k_region_assignments) {
        if (row.variable == variable)
            return &row;
    }
    return nullptr;
}

} // namespace

// Brings the region sections of the instance's source component in line with the placement:
// existing assignments are overwritten first, then the missing ones are created. Sections are
// matched to placed regions by name. Messages for the user are posted only after the loop.
void ZTK_ZIC_EXPORT_BASE_WRITER::fix_region_assignments()
{
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    INTERNAL_ASSERT_TEXT(m_chip, "m_chip");
    const CDB_DFP_RESULT* results = m_chip->get_dfp_result();
    INTERNAL_ASSERT_TEXT(results, "dfp_results");
    const HDB_SOURCE_COMPONENT* component = m_cap_inst->get_rooted_at()->get_source_component();
    const int root_region = results->get_root_id();
    int placed = 0;
    MSG_PTR root_region_warning;

    // Without a source component the loop runs over an empty list, so nothing counts as placed and
    // the message about missing regions follows.
    for (HDB_SECTION* section : component ? component->get_sections() : std::vector<HDB_SECTION*>()) {
        INTERNAL_ASSERT_TEXT(section, "curr_sect");
        if (section->get_type() != ACF_SECTION_REGION)
            continue;
        const std::string& name = section->get_name();
        const CDB_DFP_RESULT_XR* region = results->get_dfp_result_xr(name);
        if (!region) {
            ztk_debug_print("ERROR: Region %s in HDB but not in DFP results?!", name.c_str());
            continue;
        }
        // An unplaced region keeps its assignments as they are and does not enter the count.
        if (!region->is_region_placed()) {
            ztk_debug_print("WARNING: Region %s was not placed?!", name.c_str());
            continue;
        }
        // Counted before the rectangle test, so a region described by a rectangle also prevents
        // the message about missing regions.
        ++placed;
        // Variables found in this section. If one occurs several times, each occurrence is
        // rewritten but it is entered here once.
        std::set<ACF_VARIABLE_TYPE_ENUM> present;
        bool is_complete_by_design = false;
        for (HDB_ASSIGNMENT* assignment : section->get_assignments()) {
            INTERNAL_ASSERT_TEXT(assignment, "curr_asgn");
            if (const REGION_ASSIGNMENT* row = find_region_assignment(assignment->get_acf_type())) {
                assignment->set_value(region_value(row->value, *region, true));
                present.insert(row->variable);
            } else if (assignment->get_acf_type() == ACF_XR_RECTANGLE) {
                // A rectangle only stops the creation of missing assignments; those that exist
                // beside it are still rewritten, whichever comes first.
                is_complete_by_design = true;
            } else if (assignment->get_acf_type() == ACF_XR_MEMBER && region->id == root_region) {
                // The heading message is made at the first member of the root region, so a null
                // pointer after the loop means there was none, and further members join the same
                // message.
                if (!root_region_warning) {
                    root_region_warning = WZTK_ZIC_EXPORT_FOUND_ROOT_REGION_TOP();
                    INTERNAL_ASSERT_TEXT(root_region_warning, "msg_rr");
                }
                root_region_warning->add_msg(WZTK_ZIC_EXPORT_FOUND_ROOT_REGION(assignment->get_target_str()));
            }
        }
        if (is_complete_by_design)
            continue;
        // Has to follow the walk over the assignments, as only then is it known what is missing. A
        // section that holds just XR_WIDTH and XR_HEIGHT gets XR_AUTOSIZE, XR_STATE,
        // XR_MEMBER_STATE and XR_ORIGIN, in that order.
        for (const REGION_ASSIGNMENT& row : k_region_assignments) {
            if (present.contains(row.variable))
                continue;
            ztk_debug_print("Creating %s assignment for malformed TS region %s", row.name, name.c_str());
            const HDB_ASSIGNMENT* created = section->create_assignment(
                {.variable = row.variable, .value = region_value(row.value, *region, false), .section = name});
            INTERNAL_ASSERT_TEXT(created != nullptr, "created_asgn != NULL");
        }
        ztk_debug_print("Updated HDB for TS region %s: %s %d %d", name.c_str(), region->origin.c_str(), region->width,
                        region->height);
    }
    if (placed == 0)
        ztk_post_msg(WZTK_ZIC_EXPORT_POST_FIT_NO_TESSEL_REGIONS());
    if (root_region_warning)
        ztk_post_msg(std::move(root_region_warning));
}

// Having no results counts as success and leaves no file; false comes only from a failed write.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::write_dfp_result(const std::string& path)
{
    const CDB_DFP_RESULT* results = m_chip->get_dfp_result();
    if (!results || results->get_results().empty()) {
        ztk_debug_print("Export disabled for DFP Result information");
        return true;
    }
    ztk_debug_print("Writing DFP Result to %s", path.c_str());
    std::ostringstream text;
    if (!m_export_root) {
        results->write_to_file(text);
    } else {
        // The ids come from the netlist as it stands at this call, so an atom taken out earlier
        // has its result left out as well.
        std::set<int> exported;
        for (const CDB_ATOM_NODE* atom : *m_netlist)
            exported.insert(atom->get_id());
        results->write_to_file(text, &exported);
    }
    return fio_write_file(path, text.str());
}
