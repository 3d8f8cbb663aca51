/*
 * Hides how device families differ in numbering their routing elements, and finds the real source
 * behind elements that merely pass a signal on. The constructor selects one table row for the
 * family, and the getters follow that row to read either the node itself or the die's location
 * data. A getter that the row does not allow raises an internal error.
 */
#include "comp/h/asmcc_proxy_export.h"

#include "comp/asmcc/asmcc_families.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

constexpr const char* k_unsupported_family = "Unsupported family";

// The routing elements that only hand a signal on, as ranges of their types: the buffers and fixed connections at the
// edges of blocks.
constexpr std::pair<int, int> k_pass_through_types[] = {
    {124, 124}, {222, 222}, {230, 238}, {240, 246}, {248, 251}, {253, 256}, {258, 263}, {265, 266}, {270, 270},
    {275, 276}, {282, 283}, {320, 322}, {325, 330}, {333, 357}, {360, 384}, {390, 394}, {433, 434}, {436, 436},
    {438, 442}, {445, 445}, {456, 456}, {458, 462}, {468, 468}, {521, 530}, {541, 543},
};

// Both ends of a range count: type 238 is a pass-through because of {230, 238}, while 239 falls in
// the gap before {240, 246} and is not.
bool is_pass_through(CDB_RE_TYPE type)
{
    return std::ranges::any_of(k_pass_through_types,
                               [&](const auto& range) { return type >= range.first && type <= range.second; });
}

enum class NUMBERING {
    NODE,         // the routing node records its own index, row and column
    SUB_LOCATION, // by the location of the gid: its index, or for an atom that coordinate
    Z,
    DIE, // the die's internal index
};

// A location that lacks the coordinate is an internal error, so a caller never gets a made-up
// index.
uint32_t get_coordinate(const DEV_LOCATION& dev_loc, DEV_LOCATION_ENUM coordinate)
{
    if (!dev_loc.location_exists(coordinate))
        INTERNAL_ERROR_FMT("dev_loc.location_exists({})", id_text(coordinate));
    return dev_loc[coordinate];
}

} // namespace

// The rules for a group of families: where an index comes from, and which of the other getters may
// be called.
struct ASM_RE_PROXY::FAMILY_ROW {
    ASMCC_FAMILIES families;
    NUMBERING numbering;
    bool has_rows_and_columns;
    bool has_internal_index;
};

const ASM_RE_PROXY::FAMILY_ROW* ASM_RE_PROXY::find_family_row(DEV_FAMILY_ENUM family)
{
    // Built once and searched in order, so a family must appear in a single row; in a second one
    // it would never be found. DEV_FAMILY_MERROW, for instance, has rows and columns but no
    // internal index, so get_internal_index() fails for it.
    static const FAMILY_ROW s_rows[] = {
        {{DEV_FAMILY_OLD_GEN_A, DEV_FAMILY_OLD_GEN_C, DEV_FAMILY_OLD_GEN_D}, NUMBERING::NODE, true, false},
        {{DEV_FAMILY_LOWBECK, DEV_FAMILY_PENDROWII, DEV_FAMILY_DASKIN}, NUMBERING::SUB_LOCATION, true, true},
        {{DEV_FAMILY_MERROW}, NUMBERING::SUB_LOCATION, true, false},
        {{DEV_FAMILY_SORREL, DEV_FAMILY_WJW, DEV_FAMILY_BORELL}, NUMBERING::Z, true, true},
        {{DEV_FAMILY_CLX, DEV_FAMILY_CLXIV}, NUMBERING::Z, true, false},
        {{DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV, DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON, DEV_FAMILY_HALVERNV},
         NUMBERING::Z,
         false,
         false},
        {{DEV_FAMILY_TOLLAN}, NUMBERING::DIE, false, false},
    };
    for (const FAMILY_ROW& row : s_rows)
        if (row.families.contains(family))
            return &row;
    return nullptr;
}

// The rules pointer refers to the static table, so nothing is freed. It is checked here once,
// which lets the getters use it without testing for null.
ASM_RE_PROXY::ASM_RE_PROXY(DEV_FAMILY_ENUM family, const DEV_DIE_INFO* die_info)
    : m_rules(find_family_row(family)), m_die_info(die_info)
{
    INTERNAL_ASSERT_TEXT(m_rules != nullptr, k_unsupported_family);
}

// NODE families read the node, DIE families ask the die, and the rest go by the location of the
// global id.
uint32_t ASM_RE_PROXY::get_index(const CDB_RE_NODE* re_node) const
{
    if (m_rules->numbering == NUMBERING::NODE)
        return re_node->get_index();
    if (m_rules->numbering == NUMBERING::DIE)
        return m_die_info->get_internal_index(re_node->get_global_id());

    const DEV_LOCATION location = m_die_info->get_location(re_node->get_global_id());
    // A node without an atom is numbered by its location index whichever of the two remaining
    // schemes applies.
    if (re_node->get_atom() == nullptr)
        return get_coordinate(location, DEV_LOCATION_INDEX);
    // Only Z and SUB_LOCATION can get this far, so everything that is not Z uses the sub-location.
    return get_coordinate(location, m_rules->numbering == NUMBERING::Z ? DEV_LOCATION_Z : DEV_LOCATION_SUB_LOC);
}

uint32_t ASM_RE_PROXY::get_internal_index(DEV_GLOBAL_ID gid) const
{
    // Only the rows that allow it may ask, although get_index() reads the same number from the die
    // for DIE families.
    INTERNAL_ASSERT_TEXT(m_rules->has_internal_index, k_unsupported_family);
    return m_die_info->get_internal_index(gid);
}

// Arch groups count rows along x and columns along y.
uint32_t ASM_RE_PROXY::get_row(const CDB_RE_NODE* re_node) const
{
    INTERNAL_ASSERT_TEXT(m_rules->has_rows_and_columns, k_unsupported_family);
    // NODE families record the row on the node, so no location lookup is made for them.
    if (m_rules->numbering == NUMBERING::NODE)
        return re_node->get_row();
    return m_die_info->get_location(re_node->get_global_id())[DEV_LOCATION_X];
}

uint32_t ASM_RE_PROXY::get_col(const CDB_RE_NODE* re_node) const
{
    INTERNAL_ASSERT_TEXT(m_rules->has_rows_and_columns, k_unsupported_family);
    if (m_rules->numbering == NUMBERING::NODE)
        return re_node->get_col();
    return m_die_info->get_location(re_node->get_global_id())[DEV_LOCATION_Y];
}

CDB_RE_NODE* ASM_RE_PROXY::get_first_useful_re_source(const CDB_RE_OBJECT* re_iterm) const
{
    // An input fed by type 334, then 124, then 50 climbs past the first two, which are in the
    // pass-through ranges, and returns the node of type 50.
    for (;;) {
        INTERNAL_ASSERT(re_iterm != NULL);
        // A constant has no source worth finding, so callers must rule out tied inputs first. The
        // check is repeated at every hop.
        INTERNAL_ASSERT(!re_iterm->is_vcc_or_gnd());
        CDB_RE_NODE* source = re_iterm->get_source_node();
        INTERNAL_ASSERT(source != NULL);
        if (!is_pass_through(source->get_re_type()))
            return source;
        // Relies on a pass-through element having a single input; a null one is caught at the top
        // of the loop.
        re_iterm = source->get_single_iterm();
    }
}
