// What an I/O standard asks of an input buffer.
#include "comp/asmio/asmio_pin_model.h"

#include "comp/asmio/asmio_util.h"

namespace {

using STANDARDS = std::vector<DEV_IO_STANDARD_ENUM>;

// The answer that one table row gives to the three getters at the end. The switches default to
// false, so a row names just the ones it turns on.
struct INPUT_BUFFER_SETTINGS {
    ASM_IOCSR_INB_STD_ENUM receiver;
    bool pci_switch = false;
    // Reaches a caller for BLOCK_HSIO_VARIANT_11 alone; sstl_option is the one that BLOCK_GPIO
    // reads.
    bool lvds_option = false;
    bool sstl_option = false;
};

// Standards that share one set of settings. A lookup searches in_both_families and one of the two
// family lists, so a standard listed under the other family counts as unknown:
// DEV_IO_STANDARD_RSDS is found for DEV_FAMILY_OBRELV and ends in the internal error for any other
// family.
struct INPUT_BUFFER_ROW {
    INPUT_BUFFER_SETTINGS settings;
    STANDARDS in_both_families;
    STANDARDS in_obrel5 = {};
    // Read for whatever family passes the generation check and is not DEV_FAMILY_OBRELV.
    STANDARDS in_halvern5 = {};
};

// Searched from the top, and the first row that lists the standard wins, so a standard repeated
// further down for the same family would have no effect there. The lists are positional after the
// settings: both families, then in_obrel5, then in_halvern5. An empty {} holds a place, as in the
// SSTL row, where leaving it out would move DEV_IO_STANDARD_SSTL_12 to the wrong family.
const INPUT_BUFFER_ROW k_input_buffers[] = {
    {{ASM_IOCSR_INB_STD_HIGH_VOLTAGE},
     {DEV_IO_STANDARD_LVTTL, DEV_IO_STANDARD_LVCMOS, DEV_IO_STANDARD_2_5},
     {DEV_IO_STANDARD_3_0_LVTTL, DEV_IO_STANDARD_3_0_LVCMOS, DEV_IO_STANDARD_3_3_SCHMITT}},
    {{ASM_IOCSR_INB_STD_LOW_VOLTAGE}, {DEV_IO_STANDARD_1_8, DEV_IO_STANDARD_1_5, DEV_IO_STANDARD_1_2}},
    {{.receiver = ASM_IOCSR_INB_STD_HIGH_VOLTAGE, .pci_switch = true},
     {},
     {DEV_IO_STANDARD_PCI, DEV_IO_STANDARD_PCI_X, DEV_IO_STANDARD_COMPACT_PCI, DEV_IO_STANDARD_3_0_PCI,
      DEV_IO_STANDARD_3_0_PCI_X, DEV_IO_STANDARD_AGP_1X}},
    {{ASM_IOCSR_INB_STD_REFERENCED}, {DEV_IO_STANDARD_SSTL_2_I, DEV_IO_STANDARD_SSTL_2_II}},
    {{.receiver = ASM_IOCSR_INB_STD_REFERENCED, .sstl_option = true},
     {DEV_IO_STANDARD_SSTL_18_I, DEV_IO_STANDARD_SSTL_18_II, DEV_IO_STANDARD_SSTL_15_I, DEV_IO_STANDARD_SSTL_15_II,
      DEV_IO_STANDARD_SSTL_15, DEV_IO_STANDARD_SSTL_135, DEV_IO_STANDARD_SSTL_125, DEV_IO_STANDARD_HSTL_15_I,
      DEV_IO_STANDARD_HSTL_15_II, DEV_IO_STANDARD_HSTL_18_I, DEV_IO_STANDARD_HSTL_18_II, DEV_IO_STANDARD_HSTL_12_I,
      DEV_IO_STANDARD_HSTL_12_II, DEV_IO_STANDARD_HSUL_12, DEV_IO_STANDARD_LDT, DEV_IO_STANDARD_HCSL,
      DEV_IO_STANDARD_PCML_1_2, DEV_IO_STANDARD_PCML_2_5},
     {},
     {DEV_IO_STANDARD_SSTL_12}},
    {{.receiver = ASM_IOCSR_INB_STD_OFF, .lvds_option = true, .sstl_option = true},
     {DEV_IO_STANDARD_LVDS, DEV_IO_STANDARD_LVDS_E_3R, DEV_IO_STANDARD_DIFF_LVPECL, DEV_IO_STANDARD_DIFF_HSTL_15_I,
      DEV_IO_STANDARD_DIFF_HSTL_15_II, DEV_IO_STANDARD_DIFF_HSTL_18_I, DEV_IO_STANDARD_DIFF_HSTL_18_II,
      DEV_IO_STANDARD_DIFF_HSTL_12_I, DEV_IO_STANDARD_DIFF_HSTL_12_II, DEV_IO_STANDARD_DIFF_HSUL_12,
      DEV_IO_STANDARD_DIFF_SSTL_2_I, DEV_IO_STANDARD_DIFF_SSTL_2_II, DEV_IO_STANDARD_DIFF_SSTL_18_I,
      DEV_IO_STANDARD_DIFF_SSTL_18_II, DEV_IO_STANDARD_DIFF_SSTL_15_I, DEV_IO_STANDARD_DIFF_SSTL_15_II,
      DEV_IO_STANDARD_DIFF_SSTL_15, DEV_IO_STANDARD_DIFF_SSTL_135, DEV_IO_STANDARD_DIFF_SSTL_125},
     {DEV_IO_STANDARD_RSDS, DEV_IO_STANDARD_MINI_LVDS, DEV_IO_STANDARD_PPDS},
     {DEV_IO_STANDARD_DIFF_SSTL_12}},
};

// The SSTL and HSTL standards that have a differential form; DEV_IO_STANDARD_INVALID where a column has no entry.
struct XSTL_ROW {
    DEV_IO_STANDARD_ENUM differential;
    // Left invalid where no replacement is offered; get_correct_io_standard then stops instead of
    // returning it.
    DEV_IO_STANDARD_ENUM single_ended = DEV_IO_STANDARD_INVALID;
    // Also decides check_for_xstl_standard: a row without this column, such as the one for
    // DEV_IO_STANDARD_DIFF_SSTL_15_I, answers false there.
    DEV_IO_STANDARD_ENUM for_boundary_scan = DEV_IO_STANDARD_INVALID;
};

// Rows with nothing but a differential standard still matter, because check_for_diff_xstl_standard
// looks at that column alone.
constexpr XSTL_ROW k_xstl_standards[] = {
    {DEV_IO_STANDARD_DIFF_HSTL_15_I, DEV_IO_STANDARD_HSTL_15_I, DEV_IO_STANDARD_1_5},
    {DEV_IO_STANDARD_DIFF_HSTL_15_II, DEV_IO_STANDARD_HSTL_15_II, DEV_IO_STANDARD_1_5},
    {DEV_IO_STANDARD_DIFF_HSTL_18_I, DEV_IO_STANDARD_HSTL_18_I, DEV_IO_STANDARD_1_8},
    {DEV_IO_STANDARD_DIFF_HSTL_18_II, DEV_IO_STANDARD_HSTL_18_II, DEV_IO_STANDARD_1_8},
    {DEV_IO_STANDARD_DIFF_HSTL_12_I, DEV_IO_STANDARD_HSTL_12_I, DEV_IO_STANDARD_1_2},
    {DEV_IO_STANDARD_DIFF_HSTL_12_II, DEV_IO_STANDARD_HSTL_12_II, DEV_IO_STANDARD_1_2},
    {DEV_IO_STANDARD_DIFF_SSTL_2_I, DEV_IO_STANDARD_SSTL_2_I, DEV_IO_STANDARD_2_5},
    {DEV_IO_STANDARD_DIFF_SSTL_2_II, DEV_IO_STANDARD_SSTL_2_II, DEV_IO_STANDARD_2_5},
    {DEV_IO_STANDARD_DIFF_SSTL_18_I, DEV_IO_STANDARD_SSTL_18_I, DEV_IO_STANDARD_1_8},
    {DEV_IO_STANDARD_DIFF_SSTL_18_II, DEV_IO_STANDARD_SSTL_18_II, DEV_IO_STANDARD_1_8},
    {DEV_IO_STANDARD_DIFF_SSTL_15_I, DEV_IO_STANDARD_SSTL_15_I},
    {DEV_IO_STANDARD_DIFF_SSTL_15_II, DEV_IO_STANDARD_SSTL_15_II},
    {DEV_IO_STANDARD_DIFF_SSTL_15},
    {DEV_IO_STANDARD_DIFF_SSTL_135},
    {DEV_IO_STANDARD_DIFF_SSTL_125},
    {DEV_IO_STANDARD_DIFF_SSTL_12},
};

// By either form; a row of invalid standards when there is none.
XSTL_ROW find_xstl_row(DEV_IO_STANDARD_ENUM standard)
{
    for (const XSTL_ROW& row : k_xstl_standards)
        if (row.differential == standard || row.single_ended == standard)
            return row;
    // The two columns not given fall back to DEV_IO_STANDARD_INVALID, so callers can test a column
    // without first asking whether a row was found.
    return {DEV_IO_STANDARD_INVALID};
}

// The reference points into the static table, so it stays valid after the call.
const INPUT_BUFFER_SETTINGS& get_input_buffer_cff_sttings(DEV_IO_STANDARD_ENUM standard)
{
    // Has to come before the family choice below, which would take an older family for one that
    // uses in_halvern5.
    INTERNAL_ASSERT_TEXT(asmio_is_fifth_generation(), "unknown family get_input_buffer_cff_sttings");
    for (const INPUT_BUFFER_ROW& row : k_input_buffers) {
        const STANDARDS& own = ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV ? row.in_obrel5 : row.in_halvern5;
        // For DEV_IO_STANDARD_DIFF_SSTL_12 with in_halvern5 as the own list, the rows above the
        // last one fail both counts; the last one matches through its own list and gives a
        // receiver that is off with both options on.
        if (std::ranges::count(row.in_both_families, standard) || std::ranges::count(own, standard))
            return row.settings;
    }
    // There are no default settings: a new standard must be added to the table before a design can
    // use it.
    INTERNAL_ERROR("Unknown I/O Standard");
}

} // namespace

ASM_IOCSR_INB_STD_ENUM ASMIO_MODULAR_IO_PIN_MODEL::get_io_input_buffer_control_setting(DEV_IO_STANDARD_ENUM standard)
{
    return get_input_buffer_cff_sttings(standard).receiver;
}

// The row with this switch lists its standards under in_obrel5 alone, so for another family
// DEV_IO_STANDARD_PCI ends in the internal error rather than in false.
bool ASMIO_MODULAR_IO_PIN_MODEL::get_PCI_switch_control_setting(DEV_IO_STANDARD_ENUM standard)
{
    return get_input_buffer_cff_sttings(standard).pci_switch;
}

// The block type picks which option is returned, and block types other than the two named get
// false. DEV_IO_STANDARD_SSTL_18_I gives true for BLOCK_GPIO and false for BLOCK_HSIO_VARIANT_11,
// while DEV_IO_STANDARD_LVDS gives true for both. The lookup runs first, so an unknown standard
// fails whatever the block type.
bool ASMIO_MODULAR_IO_PIN_MODEL::get_LVDS_SSTL_input_option_setting(DEV_IO_STANDARD_ENUM standard,
                                                                    BLOCK_TYPE block_type)
{
    const INPUT_BUFFER_SETTINGS& settings = get_input_buffer_cff_sttings(standard);
    return block_type == BLOCK_GPIO ? settings.sstl_option
                                    : block_type == BLOCK_HSIO_VARIANT_11 && settings.lvds_option;
}

// Accepts the differential and the single-ended form alike, but asks for a boundary-scan entry, so
// it is narrower than the table itself.
bool ASMIO_MODULAR_IO_PIN_MODEL::check_for_xstl_standard(DEV_IO_STANDARD_ENUM standard)
{
    return find_xstl_row(standard).for_boundary_scan != DEV_IO_STANDARD_INVALID;
}

bool ASMIO_MODULAR_IO_PIN_MODEL::check_for_diff_xstl_standard(DEV_IO_STANDARD_ENUM standard)
{
    return std::ranges::count(k_xstl_standards, standard, &XSTL_ROW::differential) != 0;
}

// Both forms lead to the same answer: DEV_IO_STANDARD_SSTL_18_I and DEV_IO_STANDARD_DIFF_SSTL_18_I
// give DEV_IO_STANDARD_1_8. Callers must make sure that check_for_xstl_standard holds first.
DEV_IO_STANDARD_ENUM ASMIO_MODULAR_IO_PIN_MODEL::get_lvttl_io_standard(DEV_IO_STANDARD_ENUM standard)
{
    INTERNAL_ASSERT_TEXT(check_for_xstl_standard(standard), "UNKNOWN XSTL IOST FOR BOUNDARY SCAN");
    return find_xstl_row(standard).for_boundary_scan;
}

DEV_IO_STANDARD_ENUM ASMIO_MODULAR_IO_PIN_MODEL::get_correct_io_standard(const CDB_ATOM_NODE* io_pad,
                                                                         DEV_IO_STANDARD_ENUM standard)
{
    INTERNAL_ASSERT(io_pad->is_io_pad());
    const CDB_ATOM_NODE* buffer = asmio_get_input_buffer(io_pad);
    // Without an input buffer, or with its second input connected, there is nothing to correct.
    // What remains is a pad whose buffer uses a single input.
    if (!buffer || asmio_is_connected(buffer, DB_BUFFER_IN_BAR))
        return standard;
    const XSTL_ROW row = find_xstl_row(standard);
    // The row lookup matches either form, so the first comparison is what rejects a standard that
    // is already single-ended. DEV_IO_STANDARD_DIFF_HSTL_18_I passes and becomes
    // DEV_IO_STANDARD_HSTL_18_I; DEV_IO_STANDARD_DIFF_SSTL_15 fails because its row has no
    // single-ended entry.
    INTERNAL_ASSERT_TEXT(row.differential == standard && row.single_ended != DEV_IO_STANDARD_INVALID,
                         "UNKNOWN DIFFERENTIAL IOST WITH SINGLE ENDED INPUT BUFFER");
    return row.single_ended;
}
