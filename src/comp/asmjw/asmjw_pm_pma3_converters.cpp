// The frame of the 28-nm writers and the writers that write one atom parameter as their setting.
#include "comp/asmjw/asmjw_pm_pma3.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

#include <optional>

// The frame.

bool ASMJW_PM_PMA3_GROUP::atom_matches() const
{
    // An asm index of -1 means that the current atom has no element to set. The index is later
    // cast to unsigned for mux_select, so letting -1 through would address element 4294967295.
    // Both statics describe the atom being processed, so this test belongs in process_atom and
    // says nothing useful at the end of the phase.
    return ASM_MODEL::s_atom_asm_index != -1 && ASM_MODEL::s_atom_block_type == group_block_type();
}

// The offsets are relative to a triplet's base type, so one short list serves each base in
// k_pma3_groups. With a base B and the offsets {5, 6}, the types B + 5 and B + 6 match. An empty
// list matches nothing.
bool ASMJW_PM_PMA3_GROUP::is_pma3_sub_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::span<const int> offsets)
{
    const int type = static_cast<int>(block_type);
    for (const int triplet : k_pma3_groups)
        if (std::ranges::find(offsets, type - triplet) != offsets.end())
            return true;
    return false;
}

// Tests for the triplet's own type, that is offset 0, and also accepts the types in
// k_pendrowv_triplets, which is_pma3_sub_block does not consult.
bool ASMJW_PM_PMA3_GROUP::is_pma3_triplet_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    const int type = static_cast<int>(block_type);
    return std::ranges::find(k_pma3_groups, type) != std::end(k_pma3_groups) ||
           std::ranges::find(k_pendrowv_triplets, type) != std::end(k_pendrowv_triplets);
}

// Writes at the current atom's element, so the caller must have passed atom_matches first, which
// rules out an index of -1.
void ASMJW_PM_PMA3_GROUP::write(uint32_t value, ASMDB_SETTING_STREAMS& streams) const
{
    mux_select(static_cast<uint32_t>(ASM_MODEL::s_atom_asm_index), value, streams);
}

// Takes its elements from the caller instead of from the current atom, which makes it usable at
// the end of the phase. The indexes are cast without a test, so none may be negative; an empty
// list writes nothing.
void ASMJW_PM_PMA3_GROUP::write_at_each(const std::vector<int32_t>& indexes, uint32_t value,
                                        ASMDB_SETTING_STREAMS& streams) const
{
    for (const int32_t index : indexes)
        mux_select(static_cast<uint32_t>(index), value, streams);
}

// Gives 0 only when a netlist FAQ exists and reports no prewired periphery; without a FAQ the
// answer is 1. The PMA3 converter uses the same answer to announce its end-of-phase work and to
// decide whether receiver buffer values are held back, so the two uses must stay in step.
int ASMJW_PM_PMA3_GROUP::end_of_phase_rule()
{
    return ASM_MODEL::s_netlist_faq == nullptr || ASM_MODEL::s_netlist_faq->generate_netlist_with_prewired_periphery()
               ? 1
               : 0;
}

// The model pointer is dereferenced without a test, so a caller must already know that the
// registered model has a Halvernv model.
ASMJW_HALVERNV_MODEL& ASMJW_PM_PMA3_GROUP::halvernv_model()
{
    return *model().get_halvernv_model();
}

// The pair starts as -1 and BLOCK_NO_TYPE, so a lookup that leaves it unfilled yields a pair that
// stands for no block.
std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> ASMJW_PM_PMA3_GROUP::index_and_type(DEV_ELEMENT_ENUM element,
                                                                                    uint32_t gid)
{
    std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> found{-1, BLOCK_NO_TYPE};
    ASM_MODEL::s_chip_model->get_index_and_type(element, gid, &found.first, &found.second);
    return found;
}

// The ATT converters.

void ASMJW_PM_ATT_CGA_ENUM_TO_ENUM::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom_matches())
        return;
    // The object that receives the value is a member used again for each atom, so it must exist
    // before the first one, and the read has to succeed before its contents belong to this atom.
    INTERNAL_ASSERT(m_enum_base != NULL);
    // The read itself is an argument of the assertion, so the macro must evaluate it in each
    // build, or the value below would be left over from before. The other reads in these
    // converters depend on the same thing.
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(m_parameter),
                                                                   m_enum_base.get()),
                         "Failed to get enum data from ATT atom");
    write(static_cast<uint32_t>(m_enum_base->get_int_value()), streams);
}

void ASMJW_PM_ATT_CGA_BOOL_TO_ENUM::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom_matches())
        return;
    bool value = false;
    INTERNAL_ASSERT_TEXT(
        ASM_MODEL::s_cga_interface->get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(m_parameter), &value),
        "Failed to get bool data from ATT atom");
    write(value ? 1 : 0, streams);
}

void ASMJW_PM_ATT_CGA_INT_TO_ENUM::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom_matches())
        return;
    int value = -1;
    INTERNAL_ASSERT_TEXT(
        ASM_MODEL::s_cga_interface->get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(m_parameter), &value),
        "Failed to get int data from ATT atom");
    // The cast keeps the bit pattern, so a parameter of -1 would be written as 4294967295.
    write(static_cast<uint32_t>(value), streams);
}

void ASMJW_PM_ATT_CGA_BITVEC_TO_BITVEC::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom_matches())
        return;
    ZTL_BOOL_VECTOR bits;
    INTERNAL_ASSERT_TEXT(
        ASM_MODEL::s_cga_interface->get_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(m_parameter), &bits),
        "Failed to get vitvec data from ATT atom");
    const size_t bitvec_size = bits.size();
    // The group has a single setting, so a longer vector stops here instead of losing bits
    // silently. The check also excludes an empty vector, for which bit 0 could not be tested.
    INTERNAL_ASSERT(bitvec_size == 1);
    write(bits.test(0) ? 1 : 0, streams);
}

// The PMA3 converters.

namespace {

// What a type needs besides reading its parameter.
enum class RULE {
    NONE,
    LC_PLL_ATB,      // the LC PLLs of the workaround are written at the end of the phase
    SHARED_CHANNEL,  // 1 where a CDR PLL shares its channel with a receiver pin used as reference clock
    PMA_INTERFACE,   // also 2 at the PMA elements of an ATT channel
    REFERENCE_CLOCK, // the receiver's reference-clock select
    RX_BUFFERS,      // at the end of the phase, the receiver buffers of the I/O-fed reference clocks
};

struct CONVERSION {
    // The key that find_conversion looks for. The first match wins, so a second entry with the
    // same arch type would never be reached.
    int arch_type;
    // The number counts within the CGA enumeration of the table's kind: read_value casts it to the
    // integer, Boolean, unsigned or enumerated one. It therefore has no meaning apart from the
    // kind, and an entry cannot move to another table unchanged.
    int parameter;
    std::string_view enumeration = {}; // of an enumerated parameter
    // With NONE as the default, an ordinary entry needs only its arch type and parameter.
    RULE rule = RULE::NONE;
};

// Parameters 3903 and 3906 always write four bits.
constexpr int k_four_bit_vectors[] = {3903, 3906};
// process_atom resizes the vectors listed above to this length, whether they were read shorter or
// longer.
constexpr uint32_t k_four_bits = 4;

// The reference-clock select reads the CDR PLL that it feeds and the divider that may feed it.
constexpr DB_OUTPUT_PORT_TYPE k_refclk_select_output = DB_REFCLK_SELECT_OUT;
// Read from the CDR PLL that the select feeds, not from the receiver atom. When it is true the
// receiver's own value stands.
constexpr CGA_BOOL_DATA_ENUM k_cdr_pll_flag = static_cast<CGA_BOOL_DATA_ENUM>(575);
// An input of the receiver atom; where it is connected, its source must be a reference-clock
// divider.
constexpr DB_INPUT_PORT_TYPE k_refclk_select_input = static_cast<DB_INPUT_PORT_TYPE>(6685);
// An input of that divider, followed one step further back to the I/O input buffer.
constexpr DB_INPUT_PORT_TYPE k_refclk_divider_input = DB_REF_CLOCK_IN;
// The only parameter value that reference_clock_select may replace; all others pass through
// unchanged.
constexpr int k_refclk_from_divider = 5;
// The value that replaces 5 when the I/O buffer and the receiver lie in the same triplet.
constexpr int k_refclk_from_own_triplet = 0;
// Compared with the model's channel index, so receivers at other indexes keep their value.
constexpr unsigned long k_middle_channel = 1;

// The ATT PMA blocks and the setting that the PMA interface rule writes at their PMA elements.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_rx_att_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(348);
// Each block constant goes with its own atom test: 348 with the receiver atoms and 336 with the
// transmitter atoms.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_tx_att_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(336);
// A fixed value that goes to the PMA elements without regard to the atom's own parameter.
constexpr uint32_t k_pma_interface_value = 2;

bool is_rx_att_pma(const CDB_ATOM_NODE* atom)
{
    return atom->is_hssi_pma_rx_att();
}

bool is_tx_att_pma(const CDB_ATOM_NODE* atom)
{
    return atom->is_hssi_pma_tx_att();
}

} // namespace

struct ASMJW_PM_PMA3_CGA_CONVERTER::CLASS {
    std::string_view name;
    // Decides which CGA read is used, whether bits are written one by one, and whether the end of
    // the phase is asked for.
    KIND kind;
    // Offsets from a triplet's base type, in the form that is_pma3_sub_block expects.
    std::vector<int> sub_blocks;
    std::vector<CONVERSION> conversions;
    // The text for a failed read. The integer table leaves it empty because read_value has a fixed
    // text for that kind.
    std::string_view failure;
};

namespace {

// The result points into the vector, so it holds only while the table is unchanged; the tables are
// constants, which ensures that. A null result means the arch type is not listed, and each caller
// decides whether that is an error.
const CONVERSION* find_conversion(const std::vector<CONVERSION>& conversions, int arch_type)
{
    const auto found = std::ranges::find(conversions, arch_type, &CONVERSION::arch_type);
    return found == conversions.end() ? nullptr : &*found;
}

// The parameter's value as the setting, or nothing for a failed read of a kind without a text of its own.
std::optional<uint32_t> read_value(const CDB_ATOM_NODE* atom, ASMJW_PM_PMA3_CGA_CONVERTER::KIND kind, int parameter,
                                   std::string_view failure)
{
    using KIND = ASMJW_PM_PMA3_CGA_CONVERTER::KIND;
    const CGA_INTERFACE& cga = *ASM_MODEL::s_cga_interface;
    switch (kind) {
    case KIND::INT: {
        int value = -1;
        INTERNAL_ASSERT_TEXT(cga.get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(parameter), &value),
                             "cga_interface->get_int_data(atom_node, cga_int_enum, &int_value)");
        return static_cast<uint32_t>(value);
    }
    case KIND::BOOL: {
        bool value = false;
        INTERNAL_ASSERT_TEXT(cga.get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(parameter), &value), failure);
        return value ? 1 : 0;
    }
    case KIND::UINT: {
        // All bits are set before the read. The auxiliary converter wants 0 as its starting value,
        // which is why it reads its unsigned parameters without this function.
        uint32_t value = ~0u;
        INTERNAL_ASSERT_TEXT(cga.get_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(parameter), &value), failure);
        return value;
    }
    case KIND::ENUM: {
        ZTL_ENUM_BASE value;
        INTERNAL_ASSERT_TEXT(cga.get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(parameter), &value), failure);
        return static_cast<uint32_t>(value.get_int_value());
    }
    // A vector has no single value, so it falls through to the empty result. Callers dereference
    // the result without testing it and must therefore handle this kind before calling.
    case KIND::BITVEC: break;
    }
    return std::nullopt;
}

// The receiver's reference clock comes from the divider of its own triplet when that divider is fed from a pin.
uint32_t reference_clock_select(const CDB_ATOM_NODE* atom, int value)
{
    // The result is either the given value or 0. The function walks forward to the CDR PLL for its
    // flag, then back through the divider to the I/O buffer to compare triplets.
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(k_refclk_select_output, 0);
    const CDB_ATOM_ITERM* atom_iterm = nullptr;
    if (output)
        for (const CDB_ATOM_ITERM* fanout : output->fanouts()) {
            // The loop stops at the first CDR PLL. If there is none, it ends on the last fan-out,
            // which the second assertion below rejects; a missing output or one without fan-outs
            // leaves the pointer null for the first assertion.
            atom_iterm = fanout;
            if (fanout->get_my_node()->is_cdr_pll())
                break;
        }
    INTERNAL_ASSERT(atom_iterm);
    INTERNAL_ASSERT(atom_iterm->get_my_node()->is_cdr_pll());
    bool flag = false;
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_bool_data(atom_iterm->get_my_node(), k_cdr_pll_flag, &flag),
                         "Failed to get bool data from atom");
    // Only value 5, with the flag clear and channel index 1, goes on; a value of 3 returns 3 here.
    // The assertions above have already run by then, so a CDR PLL is required even for values that
    // are merely passed through.
    if (value != k_refclk_from_divider || flag ||
        ASM_MODEL::s_jw_model->get_28nm_base_model()->get_hssi_channel_index(atom->get_location_index()) !=
            k_middle_channel)
        return static_cast<uint32_t>(value);
    // An input that is missing, unconnected or tied to a constant has no divider behind it to
    // follow, so the value stays.
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_refclk_select_input, 0);
    if (!input || !input->is_connected() || input->is_vcc_or_gnd())
        return static_cast<uint32_t>(value);
    const CDB_ATOM_NODE* atom_node = input->get_source_node();
    INTERNAL_ASSERT(atom_node->is_hssi_refclk_divider());
    const CDB_ATOM_ITERM* divider_input = atom_node->get_input_term_by_type(k_refclk_divider_input, 0);
    // The variable changes its meaning here, from the divider to the node that drives the divider.
    // Null covers both a missing terminal and a missing source, and the next assertion catches it.
    atom_node = divider_input ? divider_input->get_source_node() : nullptr;
    INTERNAL_ASSERT_TEXT(atom_node && atom_node->is_io_ibuf(), "atom_node->is_io_ibuf()");
    // The triplets are compared by global id, once for the receiver and once for the I/O buffer;
    // the divider's own place plays no part.
    const uint32_t own_triplet = asmjw_container_gid(atom->get_location_index(), DEV_ELEMENT_HSSI_PMA_TRIPLET);
    const uint32_t buffer_triplet = asmjw_container_gid(atom_node->get_location_index(), DEV_ELEMENT_HSSI_PMA_TRIPLET);
    // With value 5, a receiver and a buffer both in triplet 40 give 0, while a buffer in triplet
    // 41 leaves 5.
    return own_triplet == buffer_triplet ? k_refclk_from_own_triplet : static_cast<uint32_t>(value);
}

} // namespace

// Some parameters serve two arch types: 330 is read for 3064 and 3116, and 326 for 3065 and 3117.
// Which entry applies depends only on the arch type of the group.
const ASMJW_PM_PMA3_CGA_CONVERTER::CLASS ASMJW_PM_PMA3_CGA_CONVERTER::INT_TO_ENUM{
    .name = "ASMJW_PM_PMA3_CGA_INT_TO_ENUM",
    .kind = KIND::INT,
    .sub_blocks = {5, 6},
    .conversions = {{3064, 330},
                    {3065, 326},
                    {3066, CGA_INT_PFD_L_COUNTER},
                    {3067, CGA_INT_PD_L_COUNTER},
                    {3069, 332},
                    {3071, 325},
                    {3072, 328},
                    {3074, 327},
                    {3075, 333},
                    {3094, 413, {}, RULE::LC_PLL_ATB},
                    {3116, 330},
                    {3117, 326},
                    {3119, CGA_INT_L_COUNTER},
                    {3121, 520},
                    {3123, 518},
                    {3124, 519}},
};

// For arch type 3098 the rule can override parameter 577 with 1; when the channel is not shared,
// the parameter is written as it was read.
const ASMJW_PM_PMA3_CGA_CONVERTER::CLASS ASMJW_PM_PMA3_CGA_CONVERTER::BOOL_TO_ENUM{
    .name = "ASMJW_PM_PMA3_CGA_BOOL_TO_ENUM",
    .kind = KIND::BOOL,
    .sub_blocks = {1, 2, 3, 4, 5, 6, 7},
    .conversions = {{2879, CGA_BOOL_AUTO_NEGOTIATION},
                    {2893, 612},
                    {2894, 793},
                    {2895, 611},
                    {2896, 794},
                    {2897, CGA_BOOL_AUTO_NEGOTIATION},
                    {2912, 792},
                    {2913, 791},
                    {2922, 790},
                    {2925, 610},
                    {2932, 788},
                    {2957, 786},
                    {2965, 605},
                    {3063, 580, {}, RULE::LC_PLL_ATB},
                    {3077, 581},
                    {3083, 579},
                    {3084, 469},
                    {3085, 470},
                    {3086, 472},
                    {3087, 582},
                    {3090, 576},
                    {3092, 583},
                    {3096, 584},
                    {3098, 577, {}, RULE::SHARED_CHANNEL},
                    {3100, 578},
                    {3105, CGA_BOOL_AUTO_NEGOTIATION},
                    {3106, 607},
                    {3108, 608},
                    {3109, 789},
                    {3126, 796}},
    .failure = "Failed to get bool data from atom.",
};

// Parameter 322 appears four times, but only arch type 3155 adds the PMA interface rule. No entry
// here has a rule that works at the end of the phase, in keeping with query_end_of_phase, which
// answers 0 for this kind.
const ASMJW_PM_PMA3_CGA_CONVERTER::CLASS ASMJW_PM_PMA3_CGA_CONVERTER::UINT_TO_ENUM{
    .name = "ASMJW_PM_PMA3_CGA_UINT_TO_ENUM",
    .kind = KIND::UINT,
    .sub_blocks = {1, 2, 3, 4, 7},
    .conversions = {{2880, 322},
                    {2882, CGA_UINT_X1_DIV_M_SEL},
                    {2898, 322},
                    {2899, 502},
                    {2904, 531},
                    {2905, 500},
                    {2906, 497},
                    {2907, 529},
                    {2911, 499},
                    {2927, 498},
                    {2938, 492},
                    {2962, 494},
                    {2963, 493},
                    {2964, 495},
                    {3104, 322},
                    {3155, 322, {}, RULE::PMA_INTERFACE}},
    .failure = "Failed to get uint data from atom.",
};

// The only table with the receiver buffer and reference-clock rules. Both act on the value after
// read_value has fetched it.
const ASMJW_PM_PMA3_CGA_CONVERTER::CLASS ASMJW_PM_PMA3_CGA_CONVERTER::ENUM_TO_ENUM{
    .name = "ASMJW_PM_PMA3_CGA_ENUM_TO_ENUM",
    .kind = KIND::ENUM,
    .sub_blocks = {1, 3, 4, 5, 6, 8},
    .conversions = {{2881, CGA_ENUM_X1_CLOCK_SOURCE_SEL, "CDB_HALVERNV_CGB_X1_CLOCK_SOURCE_SEL_ENUM"},
                    {2883, 5000, "CDB_XN_CLOCK_SOURCE_SEL_ENUM"},
                    {2903, 4991, "CDB_PM_TX_TX_POWERDOWN_ENUM"},
                    {2908, CGA_ENUM_PM_TX_TERM_SEL, "CDB_PM_TERM_SEL_ENUM"},
                    {2918, 4987, "CDB_PM_TX_LOCAL_IB_EN_ENUM"},
                    {2940, 4977, "CDB_PM_TERM_SEL_ENUM", RULE::RX_BUFFERS},
                    {2943, 12200, "CDB_PM_RX_SD_INPUT_VCM_SEL_ENUM"},
                    {3020, 12257, "CDB_PM_DFE_TOP_PHASE_STEPS_SEL_DFE_ENUM"},
                    {3049, 12285, "CDB_PM_ODI_EYE_PDB_ODI_ENUM"},
                    {3059, 4934, "CDB_CDR_REFCLK_SELECT_ENUM", RULE::REFERENCE_CLOCK},
                    {3068, CGA_ENUM_FB_SEL, "CDB_CDR_PLL_FB_SEL_ENUM"},
                    {3070, 144, "CDB_CDR_PLL_RIPPLE_CAP_CTRL_ENUM"},
                    {3073, 140, "CDB_CDR_PLL_CHARGE_PUMP_CURRENT_CTRL_ENUM"},
                    {3076, 174, "CDB_ATT_CDR_REGULATOR_VOLT_INC_ENUM", RULE::LC_PLL_ATB},
                    {3078, 142, "CDB_CDR_PLL_BBPD_SALATCH_OFFSET_CTRL_ENUM"},
                    {3079, 138, "CDB_CDR_PLL_BBPD_SALATCH_OFFSET_CTRL_ENUM"},
                    {3080, 145, "CDB_CDR_PLL_BBPD_SALATCH_OFFSET_CTRL_ENUM"},
                    {3081, 146, "CDB_CDR_PLL_BBPD_SALATCH_OFFSET_CTRL_ENUM"},
                    {3082, 139, "CDB_CDR_BBPD_SALATCH_SEL_ENUM"},
                    {3088, 3514, "CDB_CLOCK_MONITOR_ENUM"},
                    {3091, 11519, "CDB_EYE_MONITOR_BBPD_DATA_CTRL_ENUM"},
                    {3093, 3513, "CDB_CDR_ATB_SELECT_ENUM", RULE::LC_PLL_ATB},
                    {3095, 11520, "CDB_GPON_LOCK2REF_CTRL_ENUM"},
                    {3097, 3516, "CDB_VCO_OVERANGE_REF_ENUM"},
                    {3137, 12369, "CDB_PM_LC_CMU_SEL_BUF14G_ENUM"},
                    {3138, 12370, "CDB_PM_LC_CMU_SEL_BUF8G_ENUM"},
                    {4543, 12209, "CDB_PM_DFE_TOP_PI_BW_ENUM"},
                    {4552, 5002, "CDB_PM_CGB_FREF_VCO_BYPASS_ENUM"},
                    {4553, 5001, "CDB_PM_CGB_PCIE_RST_ENUM"}},
    .failure = "Failed to get enum data from atom",
};

// Each bit of a vector is a separate setting. Arch types 3005 and 3011 read the parameters 3903
// and 3906, the two that are brought to four bits.
const ASMJW_PM_PMA3_CGA_CONVERTER::CLASS ASMJW_PM_PMA3_CGA_CONVERTER::BITVEC_TO_BITVEC{
    .name = "PMA3_CGA_BITVEC",
    .kind = KIND::BITVEC,
    .sub_blocks = {4},
    .conversions = {{3001, 3901}, {3003, 3902}, {3005, 3903}, {3007, 3904}, {3009, 3905}, {3011, 3906}},
    .failure = "Failed to get bitvec data from atom.",
};

// Works in two independent steps. The first converts the parameter of an atom in this group's
// block; the second serves the PMA interface rule and also runs for atoms that the first step
// passed over, so the first must not return early.
void ASMJW_PM_PMA3_CGA_CONVERTER::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (atom_matches() && is_pma3_sub_block(ASM_MODEL::s_atom_block_type, m_class.sub_blocks)) {
        const CONVERSION* conversion = find_conversion(m_class.conversions, arch_type());
        // The atom has already matched the group's block and the table's offsets, so an arch type
        // that the table lacks is an error here, unlike in the second step.
        INTERNAL_ASSERT_TEXT(conversion != nullptr, fmt::format("unknown arch_type for {} archgroup", m_class.name));
        // The empty branch must stay ahead of the others: it keeps the atom's own value from being
        // written to an element that set_lc_pll_atb_workaround_bit will supply at the end of the
        // phase.
        if (conversion->rule == RULE::LC_PLL_ATB &&
            model().is_part_of_lc_pll_atb_workaround(atom->get_location_index()))
            ; // written with the other LC PLLs of the workaround at the end of the phase
        else if (conversion->rule == RULE::SHARED_CHANNEL && model().cmu_pll_and_rx_pin_as_refclk_in_same_channel(atom))
            write(1, streams);
        else if (m_class.kind == KIND::BITVEC) {
            ZTL_BOOL_VECTOR bits;
            INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_bitvec_data(
                                     atom, static_cast<CGA_BITVEC_DATA_ENUM>(conversion->parameter), &bits),
                                 m_class.failure);
            // If parameter 3903 is read with two bits, bits 0 to 3 are still written; parameter
            // 3901 with two bits writes only bits 0 and 1.
            if (std::ranges::find(k_four_bit_vectors, conversion->parameter) != std::end(k_four_bit_vectors))
                bits.resize(k_four_bits);
            for (uint32_t bit = 0; bit < bits.size(); ++bit)
                mux_select(static_cast<uint32_t>(ASM_MODEL::s_atom_asm_index), bit, bits.test(bit), streams);
        } else {
            // Dereferencing is sound because the bit vectors, the one kind without a value, were
            // taken by the branch above.
            const uint32_t value = *read_value(atom, m_class.kind, conversion->parameter, m_class.failure);
            // The value is held back because only the end of the phase shows which buffers take
            // the common value instead. The condition is the one query_end_of_phase answers with
            // for this kind; when it is 0, the value is written at once.
            if (conversion->rule == RULE::RX_BUFFERS && end_of_phase_rule())
                m_rx_buffer_atoms.keep(static_cast<int32_t>(ASM_MODEL::s_atom_asm_index), value);
            else
                write(conversion->rule == RULE::REFERENCE_CLOCK ? reference_clock_select(atom, static_cast<int>(value))
                                                                : value,
                      streams);
        }
    }

    // The PMA elements of an ATT channel are set whatever the block of the atom.
    const CONVERSION* conversion = find_conversion(m_class.conversions, arch_type());
    // A missing entry is no error here, since this step sees atoms that do not belong to the
    // group's block.
    if (!conversion || conversion->rule != RULE::PMA_INTERFACE)
        return;
    // Atom and group must be of the same direction; a receiver atom met by a transmitter group
    // writes nothing.
    if ((group_block_type() == k_rx_att_block && is_rx_att_pma(atom)) ||
        (group_block_type() == k_tx_att_block && is_tx_att_pma(atom))) {
        std::vector<int32_t> indexes;
        // The elements come from the atom's location and not from s_atom_asm_index, which may be
        // -1 at this point.
        halvernv_model().get_pma_interface_indexes(atom->get_location_index(), indexes, group_block_type());
        write_at_each(indexes, k_pma_interface_value, streams);
    }
}

// The unsigned and bit vector tables contain no rule that process_end_of_phase handles, so they
// answer 0. Giving one of them such a rule means changing this condition too.
int ASMJW_PM_PMA3_CGA_CONVERTER::query_end_of_phase()
{
    return m_class.kind == KIND::INT || m_class.kind == KIND::BOOL || m_class.kind == KIND::ENUM ? end_of_phase_rule()
                                                                                                 : 0;
}

// No atom is current here, so the settings go to explicit indexes and write() must not be used.
void ASMJW_PM_PMA3_CGA_CONVERTER::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const CONVERSION* conversion = find_conversion(m_class.conversions, arch_type());
    if (!conversion)
        return;
    std::vector<int32_t> indexes;
    if (conversion->rule == RULE::LC_PLL_ATB) {
        unsigned long value = static_cast<unsigned long>(-1);
        // The model fills both the indexes and the common value, and its result decides whether
        // they are used; the initial value of all ones is not written when it declines.
        if (model().set_lc_pll_atb_workaround_bit(m_asmdb_arch_group->get_type(), group_block_type(), indexes, value))
            write_at_each(indexes, static_cast<uint32_t>(value), streams);
    } else if (conversion->rule == RULE::RX_BUFFERS) {
        unsigned long value = 0;
        model().collect_pma_rx_buf_enum_settings(m_asmdb_arch_group->get_type(), group_block_type(), indexes, value);
        write_at_each(indexes, static_cast<uint32_t>(value), streams);
        // The elements that just received the common value are passed as exceptions, so the values
        // kept by process_atom go only to the remaining buffers and do not compete with it.
        m_rx_buffer_atoms.write_except(
            indexes, [&](int32_t index, uint32_t own) { mux_select(static_cast<uint32_t>(index), own, streams); });
    }
}

// The PMA auxiliary converters.

struct ASMJW_PMA_AUX_CGA::CLASS {
    std::string_view name;
    ASMJW_PM_PMA3_CGA_CONVERTER::KIND kind;
    // process_atom below does not look at an entry's rule, so a rule given in these tables would
    // have no effect.
    std::vector<CONVERSION> conversions;
};

namespace {

// These are complete block types, not offsets from a triplet's base as in the PMA3 tables.
constexpr int k_pma_aux_blocks[] = {442, 487};
constexpr std::string_view k_pma_aux_failure = "Illegal PMA_AUX atom state";

} // namespace

const ASMJW_PMA_AUX_CGA::CLASS ASMJW_PMA_AUX_CGA::BOOL{
    "PMA_AUX_CGA_BOOL",
    ASMJW_PM_PMA3_CGA_CONVERTER::KIND::BOOL,
    {{4455, 600}, {4456, 602}, {4458, 604}, {4463, 603}, {4466, 601}},
};
const ASMJW_PMA_AUX_CGA::CLASS ASMJW_PMA_AUX_CGA::UINT{
    "PMA_AUX_CGA_UINT", ASMJW_PM_PMA3_CGA_CONVERTER::KIND::UINT, {{4457, 490}, {4459, 491}}};
const ASMJW_PMA_AUX_CGA::CLASS ASMJW_PMA_AUX_CGA::ENUM{
    "PMA_AUX_CGA_ENUM",
    ASMJW_PM_PMA3_CGA_CONVERTER::KIND::ENUM,
    {{4460, 4930, "CDB_PM_AUX_CAL_RESULT_STATUS_ENUM"},
     {4461, 4931, "CDB_CAL_IMP_ENUM"},
     {4462, 4932, "CDB_CAL_IMP_ENUM"},
     {4464, 4929, "CDB_CAL_CLK_SOURCE_ENUM"}},
};
// The one vector here is a single-bit setting and is written as 0 or 1, not bit by bit as in the
// PMA3 converter.
const ASMJW_PMA_AUX_CGA::CLASS ASMJW_PMA_AUX_CGA::BITVEC{
    "PMA_AUX_CGA_BITVEC", ASMJW_PM_PMA3_CGA_CONVERTER::KIND::BITVEC, {{4465, 1732}}};

void ASMJW_PMA_AUX_CGA::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The group's block is tested as well as the atom's, so a group of another block type does
    // nothing, and the table lookup below is reached only for blocks 442 and 487.
    if (!atom_matches() ||
        std::ranges::find(k_pma_aux_blocks, static_cast<int>(group_block_type())) == std::end(k_pma_aux_blocks))
        return;
    const CONVERSION* conversion = find_conversion(m_class.conversions, arch_type());
    INTERNAL_ASSERT_TEXT(conversion != nullptr, fmt::format("unknown arch_type for {} archgroup", m_class.name));
    if (m_class.kind != ASMJW_PM_PMA3_CGA_CONVERTER::KIND::BITVEC) {
        // The unsigned values start at 0 here.
        uint32_t value = 0;
        // Only the unsigned kind is read here directly, to keep the starting value of 0;
        // read_value would start from all ones.
        if (m_class.kind == ASMJW_PM_PMA3_CGA_CONVERTER::KIND::UINT)
            INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_uint_data(
                                     atom, static_cast<CGA_UINT_DATA_ENUM>(conversion->parameter), &value),
                                 k_pma_aux_failure);
        else
            value = *read_value(atom, m_class.kind, conversion->parameter, k_pma_aux_failure);
        write(value, streams);
        return;
    }
    ZTL_BOOL_VECTOR bits;
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_bitvec_data(
                             atom, static_cast<CGA_BITVEC_DATA_ENUM>(conversion->parameter), &bits),
                         k_pma_aux_failure);
    const size_t bitvec_size = bits.size();
    // Fails for an empty vector too, so testing bit 0 below is always within range.
    INTERNAL_ASSERT(bitvec_size == 1);
    write(bits.test(0) ? 1 : 0, streams);
}
