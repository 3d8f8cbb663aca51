// In the fifth generation one kind of atom serves in several paths of an I/O. Its usage follows from the path that
// encloses its place, and from the name of that place.
#include "comp/asmio/pin_model/asmio_pin_model_classify.h"

#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/text.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_die_info.h"

namespace {

using USAGE = ASMIO_IO_USAGE_ENUM;

// Bits, so that a row of a table can serve both: BOTH is 3, and 3 & OBREL is nonzero. The
// classification itself is given a single family.
enum FAMILIES : unsigned { HALVERN = 1, OBREL = 2, BOTH = HALVERN | OBREL };

// As a container this makes lies_in true for every atom. The same value as the element of a place
// means that no element is demanded.
constexpr DEV_ELEMENT_ENUM k_anywhere = DEV_ELEMENT_INVALID;

// One place of a path. It is recognised by its name or else, when the path has several, by its element.
struct PLACE {
    USAGE usage;
    // Must be in lower case, because lies_at_place_named compares it with a lowered name or raises
    // it to capitals itself.
    const char* name = nullptr; // as Halvern V spells it
    // Has two uses: it selects among nameless places if the path has an error text, and
    // classify_by_path demands it of the atom once the place is chosen.
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    // This and the mode never help to choose a place; they are demanded of the atom afterwards,
    // unless they are DEV_PHYS_IMPL_ANY.
    DEV_PHYS_IMPL_ENUM phys_impl = DEV_PHYS_IMPL_ANY;
    DEV_PHYS_IMPL_ENUM mode = DEV_PHYS_IMPL_ANY;
};

// A row counts only if it includes the family and its container encloses the atom, so one
// container may have separate rows for the two families.
struct PATH {
    DEV_ELEMENT_ENUM container;
    FAMILIES families;
    // Searched in order, and the first match is taken.
    std::vector<PLACE> places;
    const char* unknown_place = nullptr; // the internal error for an atom at none of them; null lets it pass
};

// Of the paths that enclose an atom, the last one counts.
struct KIND_PATHS {
    CDB_ATOM_BASIC_TYPE kind;
    std::vector<PATH> paths;
    // The internal error when no path yields a usage; with null the atom is left at
    // ASMIO_USAGE_END.
    const char* unknown_path = nullptr;
};

// Mind the halves: ddio_out0 is the low one in the output path, but the high one in the postamble
// and LFIFO paths of Obrel V. The LFIFO row has no error text of its own, so an atom at neither of
// its places is caught only by the general error at the end, if no other path has classified it.
const KIND_PATHS k_ddio_out_paths = {
    CDB_KIND_DDIO_OUT,
    {{DEV_ELEMENT_IO_OUTPUT_PATH,
      BOTH,
      {{ASMIO_DDIO_OUT_HR_LO, "ddio_out0", DEV_ELEMENT_DDIO_OUT},
       {ASMIO_DDIO_OUT_HR_HI, "ddio_out1", DEV_ELEMENT_DDIO_OUT},
       {ASMIO_DDIO_OUT, "mp_ddio_out0", DEV_ELEMENT_MP_DDIO_OUT}},
      "Unknown DDIO OUT element in the io output path"},
     {DEV_ELEMENT_IO_OUTPUT_ENABLE_PATH, BOTH, {{ASMIO_DDIO_OUT_HR_OE, nullptr, DEV_ELEMENT_DDIO_OUT}}},
     {DEV_ELEMENT_FIFO_CONTROL_PATH, BOTH, {{ASMIO_DDIO_OUT_FIFO_CTRL, nullptr, DEV_ELEMENT_MP_DDIO_OUT}}},
     {DEV_ELEMENT_DYNAMIC_OCT_PATH, BOTH, {{ASMIO_DQS_DDIO_OUT_RTENA}}},
     {DEV_ELEMENT_DQS_POSTAMBLE_PATH, HALVERN, {{ASMIO_DQS_DDIO_OUT_DQSENA}}},
     {DEV_ELEMENT_DQS_POSTAMBLE_PATH,
      OBREL,
      {{ASMIO_DQS_DDIO_OUT_DQSENA_HI, "ddio_out0", DEV_ELEMENT_DDIO_OUT},
       {ASMIO_DQS_DDIO_OUT_DQSENA_LO, "ddio_out1", DEV_ELEMENT_DDIO_OUT}},
      "Unknown DDIO OUT element in the io output path"},
     {DEV_ELEMENT_LFIFO_HALF_RATE_PATH,
      OBREL,
      {{ASMIO_DDIO_OUT_LFIFO_HR_HI, "ddio_out0", DEV_ELEMENT_DDIO_OUT},
       {ASMIO_DDIO_OUT_LFIFO_HR_LO, "ddio_out1", DEV_ELEMENT_DDIO_OUT}}},
     {DEV_ELEMENT_MULTI_RANK_WRITE_CONTROL_PATH, HALVERN, {{ASMIO_DQS_DDIO_OUT_MRANK}}}},
    "Unknown DDIO OUT element"};

// The places have no names and the rows no error texts, so any such atom in the path is accepted.
// The first two rows then still demand the default implementation.
const KIND_PATHS k_ddio_oe_paths = {
    CDB_KIND_DDIO_OE,
    {{DEV_ELEMENT_IO_OUTPUT_ENABLE_PATH, BOTH, {{.usage = ASMIO_DDIO_OE, .phys_impl = DEV_PHYS_IMPL_DEFAULT}}},
     {DEV_ELEMENT_DYNAMIC_OCT_PATH, BOTH, {{.usage = ASMIO_DQS_DDIO_OE_RTENA, .phys_impl = DEV_PHYS_IMPL_DEFAULT}}},
     {DEV_ELEMENT_MULTI_RANK_WRITE_CONTROL_PATH, HALVERN, {{ASMIO_DQS_DDIO_OE_MRANK}}}},
    "Unknown DDIO_OE element type"};

// Only the output path tells a low from a high register by name; in the other paths one usage
// covers every atom of this kind.
const KIND_PATHS k_output_alignment_paths = {
    CDB_KIND_OUTPUT_ALIGNMENT,
    {{DEV_ELEMENT_IO_OUTPUT_PATH,
      BOTH,
      {{ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO, "output_alignment0"}, {ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI, "output_alignment1"}},
      "Unknown phase alignment type in the io output path"},
     {DEV_ELEMENT_IO_OUTPUT_ENABLE_PATH, BOTH, {{ASMIO_OUTPUT_PHASE_ALIGN_OE}}},
     {DEV_ELEMENT_DYNAMIC_OCT_PATH, BOTH, {{ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA}}},
     {DEV_ELEMENT_MULTI_RANK_WRITE_CONTROL_PATH, HALVERN, {{ASMIO_DQS_OUTPUT_PHASE_ALIGN_MRANK}}}},
    "Unknown output phase alignment"};

// This row applies to every atom, so its own error text catches all unknown names and no general
// one is needed.
const KIND_PATHS k_input_alignment_paths = {
    CDB_KIND_INPUT_PHASE_ALIGNMENT,
    {{k_anywhere,
      BOTH,
      {{ASMIO_INPUT_PHASE_ALIGN_LO, "input_phase_alignment0"}, {ASMIO_INPUT_PHASE_ALIGN_HI, "input_phase_alignment1"}},
      "Unknown input phase alignment"}}};

// The element tells the registers of a path apart: on a plain FF element it is the 2X register, on
// a DDIO element the ordinary one. The input path demands a mode, while the 2X registers demand a
// physical implementation, which is why the input entry names its fields.
const KIND_PATHS k_register_paths = {
    CDB_KIND_FF,
    {{DEV_ELEMENT_IO_INPUT_PATH,
      BOTH,
      {{.usage = ASMIO_IN_FF, .element = DEV_ELEMENT_MP_DDIO_IN, .mode = DEV_PHYS_IMPL_IO_IN_FF}},
      "Unknown FF element in the io input path"},
     {DEV_ELEMENT_IO_OUTPUT_PATH,
      BOTH,
      {{ASMIO_OUT_2X_FF, nullptr, DEV_ELEMENT_FF, DEV_PHYS_IMPL_IO_OUT_FF},
       {ASMIO_OUT_FF, nullptr, DEV_ELEMENT_MP_DDIO_OUT}},
      "Unknown FF element in the io output path"},
     {DEV_ELEMENT_IO_OUTPUT_ENABLE_PATH,
      BOTH,
      {{ASMIO_OE_2X_FF, nullptr, DEV_ELEMENT_FF, DEV_PHYS_IMPL_IO_OE_FF},
       {ASMIO_OE_FF, nullptr, DEV_ELEMENT_MP_DDIO_OE}},
      "Unknown FF element in the io output enable path"},
     {DEV_ELEMENT_DYNAMIC_OCT_PATH,
      BOTH,
      {{ASMIO_OCT_2X_FF, nullptr, DEV_ELEMENT_FF, DEV_PHYS_IMPL_IO_OE_FF},
       {ASMIO_DQS_FF_RTENA, nullptr, DEV_ELEMENT_MP_DDIO_OE}},
      "Unknown FF element in the Dynamic OCT path"},
     {DEV_ELEMENT_DQS_POSTAMBLE_PATH, HALVERN, {{ASMIO_DQS_FF_DQSENA}}},
     {DEV_ELEMENT_DQS_POSTAMBLE_PATH,
      OBREL,
      {{ASMIO_DQS_FF_DQSENA, "ff0"}},
      "Unknown FF element in the DQS postamble path"},
     {DEV_ELEMENT_FIFO_CONTROL_PATH, BOTH, {{ASMIO_FF_FIFO_CTRL, nullptr, DEV_ELEMENT_MP_DDIO_OUT}}},
     {DEV_ELEMENT_MULTI_RANK_WRITE_CONTROL_PATH,
      HALVERN,
      {{ASMIO_MRANK_2X_FF, nullptr, DEV_ELEMENT_FF, DEV_PHYS_IMPL_IO_OE_FF},
       {ASMIO_DQS_FF_MRANK, nullptr, DEV_ELEMENT_MP_DDIO_OE}},
      "Unknown FF element in the multi rank write control path"}},
    "Unknown FF element"};

// Without error texts, any VFIFO other than vfifo0 in the postamble path of Obrel V ends up as
// ASMIO_USAGE_END, and so does every VFIFO of Halvern V.
const KIND_PATHS k_vfifo_paths = {CDB_KIND_VFIFO,
                                  {{DEV_ELEMENT_DQS_POSTAMBLE_PATH, OBREL, {{ASMIO_DQS_VFF_DQSENA, "vfifo0"}}}}};

// These texts are shared by the separate rows that the two families have for the same container.
constexpr const char* k_unknown_input_delay = "Unknown Delay Chain in the io input path";
constexpr const char* k_unknown_output_delay = "Unknown Delay Chain in the io output path";
constexpr const char* k_unknown_enable_delay = "Unknown Delay Chain in the io output enable path";
constexpr const char* k_unknown_dqs_delay = "Unknown Delay Chain in the DQS delay chain path";
constexpr const char* k_unknown_oct_delay = "Unknown Delay Chain in the dynamic OCT control path";
constexpr const char* k_unknown_postamble_delay = "Unknown Delay Chain in the DQS Postamble path";

// The families have different sets of chains, so most containers have a row for each: T7 is split
// into a and b in Halvern V but is a single chain in Obrel V. The places in the dynamic OCT and
// multi rank write control paths lack the delay_chain_ prefix. Every row has an error text, so a
// chain with an unexpected name fails at once, even if another row would know it.
const KIND_PATHS k_delay_chain_paths = {
    CDB_KIND_DELAY_CHAIN,
    {{DEV_ELEMENT_IO_INPUT_PATH,
      HALVERN,
      {{ASMIO_T1_DELAY, "delay_chain_t1"},
       {ASMIO_T1B_DELAY, "delay_chain_t1_b"},
       {ASMIO_T8A_DELAY_IN, "delay_chain_t8a"},
       {ASMIO_T8B_DELAY_IN, "delay_chain_t8b"},
       {ASMIO_TRF_DELAY_IN, "delay_chain_trf"}},
      k_unknown_input_delay},
     {DEV_ELEMENT_IO_OUTPUT_PATH,
      HALVERN,
      {{ASMIO_T9_DELAY_OUT, "delay_chain_t9"},
       {ASMIO_T9B_DELAY_OUT, "delay_chain_t9_b"},
       {ASMIO_T10_DELAY_OUT, "delay_chain_t10"}},
      k_unknown_output_delay},
     {DEV_ELEMENT_IO_OUTPUT_ENABLE_PATH,
      HALVERN,
      {{ASMIO_T9_DELAY_OE, "delay_chain_t9"},
       {ASMIO_T9B_DELAY_OE, "delay_chain_t9_b"},
       {ASMIO_T10_DELAY_OE, "delay_chain_t10"}},
      k_unknown_enable_delay},
     {DEV_ELEMENT_DQS_DELAY_CHAIN_PATH,
      HALVERN,
      {{ASMIO_DQS_T7A_DELAY_CHAIN, "delay_chain_t7a"}, {ASMIO_DQS_T7B_DELAY_CHAIN, "delay_chain_t7b"}},
      k_unknown_dqs_delay},
     {DEV_ELEMENT_DYNAMIC_OCT_PATH,
      HALVERN,
      {{ASMIO_DQS_T9_DELAY_RTENA, "t9"}, {ASMIO_DQS_T9B_DELAY_RTENA, "t9_b"}, {ASMIO_DQS_T10_DELAY_RTENA, "t10"}},
      k_unknown_oct_delay},
     {DEV_ELEMENT_IO_INPUT_PATH, OBREL, {{ASMIO_T1_DELAY, "delay_chain_t1"}}, k_unknown_input_delay},
     {DEV_ELEMENT_IO_OUTPUT_PATH, OBREL, {{ASMIO_T9_DELAY_OUT, "delay_chain_t9"}}, k_unknown_output_delay},
     {DEV_ELEMENT_IO_OUTPUT_ENABLE_PATH, OBREL, {{ASMIO_T9_DELAY_OE, "delay_chain_t9"}}, k_unknown_enable_delay},
     {DEV_ELEMENT_DQS_DELAY_CHAIN_PATH, OBREL, {{ASMIO_DQS_T7_DELAY_CHAIN, "delay_chain_t7"}}, k_unknown_dqs_delay},
     {DEV_ELEMENT_DYNAMIC_OCT_PATH, OBREL, {{ASMIO_DQS_T9_DELAY_RTENA, "t9"}}, k_unknown_oct_delay},
     {DEV_ELEMENT_DQS_POSTAMBLE_PATH,
      BOTH,
      {{ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN, "delay_chain_t11_disable_n"},
       {ASMIO_DQS_T11_ENABLE_DELAY_CHAIN, "delay_chain_t11_enable"}},
      k_unknown_postamble_delay},
     {DEV_ELEMENT_MULTI_RANK_DQS_POSTAMBLE_PATH,
      HALVERN,
      {{ASMIO_DQS_T11_DELAY_MRANK, "delay_chain_t11_mrank"}},
      k_unknown_postamble_delay},
     {DEV_ELEMENT_MULTI_RANK_WRITE_CONTROL_PATH,
      HALVERN,
      {{ASMIO_DQS_T9_DELAY_MRANK, "t9"}, {ASMIO_DQS_T9B_DELAY_MRANK, "t9_b"}, {ASMIO_DQS_T10_DELAY_MRANK, "t10"}},
      "Unknown Delay Chain in the multi rank write control path"}},
    "Unknown Delay Chain"};

// For either family two rows apply to every atom, the common one and its own. They must stay
// without error texts: dq_select matches the first row but not the second, which has to pass it
// over quietly and leave the usage as it is. A name in neither row gives ASMIO_USAGE_END.
const KIND_PATHS k_clk_phase_select_paths = {CDB_KIND_CLK_PHASE_SELECT,
                                             {{k_anywhere,
                                               BOTH,
                                               {{ASMIO_CLK_PHASE_ADDR_SELECT, "addr_select"},
                                                {ASMIO_CLK_PHASE_DQS_2X_SELECT, "dqs_2x_select"},
                                                {ASMIO_CLK_PHASE_DQS_SELECT, "dqs_select"},
                                                {ASMIO_CLK_PHASE_DQ_SELECT, "dq_select"},
                                                {ASMIO_CLK_PHASE_PST_0PHASE_SELECT, "pst_0phase_select"},
                                                {ASMIO_CLK_PHASE_PST_SELECT, "pst_select"}}},
                                              {k_anywhere,
                                               HALVERN,
                                               {{ASMIO_CLK_PHASE_CK_2X_SELECT, "ck_2x_select"},
                                                {ASMIO_CLK_PHASE_DQS_0PHASE_SELECT, "dqs_0phase_select"},
                                                {ASMIO_CLK_PHASE_DQ_0PHASE_SELECT, "dq_0phase_select"},
                                                {ASMIO_CLK_PHASE_DQ_2X_SELECT, "dq_2x_select"},
                                                {ASMIO_CLK_PHASE_IO_CLKDIV0_SELECT, "io_clkdiv0"},
                                                {ASMIO_CLK_PHASE_RSC_0PHASE_SELECT, "rsc_0phase_select"},
                                                {ASMIO_CLK_PHASE_RSC_SELECT, "rsc_select"}}},
                                              {k_anywhere, OBREL, {{ASMIO_CLK_PHASE_SEQ_HR_SEL, "seq_hr_select"}}}}};

// classify finds the paths of a kind only through this list, so a new table has to be entered
// here.
const KIND_PATHS* const k_kinds_in_paths[] = {
    &k_ddio_out_paths, &k_ddio_oe_paths, &k_output_alignment_paths, &k_input_alignment_paths,
    &k_register_paths, &k_vfifo_paths,   &k_delay_chain_paths,      &k_clk_phase_select_paths};

// Obrel V names all places but those of the alignment registers in capitals; elsewhere case does not matter.
bool lies_at_place_named(const CDB_ATOM_NODE* atom, const char* name, FAMILIES family)
{
    const std::string& design_name = asmio_get_place_name(atom->get_location_index());
    // For Obrel V the capitals are compared exactly: ddio_out0 in a table matches DDIO_OUT0 but
    // not Ddio_Out0.
    if (family == OBREL && !atom->is_input_phase_alignment() && !atom->is_output_alignment())
        return design_name == gen_toupper(name);
    return gen_tolower(design_name) == name;
}

bool lies_in(const CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM container)
{
    constexpr int k_any_depth = -1;
    // The container may be at any distance above the atom. For k_anywhere the chip model is not
    // asked at all.
    return container == k_anywhere || ASM_MODEL::s_chip_model->get_container_device_gid(
                                          atom->get_location_index(), container, k_any_depth) != DEV_ILLEGAL_GLOBAL_ID;
}

// Returns an entry of the constant tables, or null if the path lets unknown places pass.
const PLACE* find_place(const ASMIO_PLACED_ATOM& placed, const PATH& path, FAMILIES family)
{
    // A place with a name is judged by the name alone. A nameless one needs the right element if
    // the path has an error text; otherwise it takes any atom, and a wrong element comes to light
    // in classify_by_path.
    for (const PLACE& place : path.places)
        if (place.name ? lies_at_place_named(placed.atom, place.name, family)
                       : !path.unknown_place || placed.element == place.element)
            return &place;
    // Reached only when nothing matched, so it fails for exactly those paths that have an error
    // text.
    INTERNAL_ASSERT_TEXT(!path.unknown_place, path.unknown_place);
    return nullptr;
}

// Goes through all rows even after a match, so the order of the rows in a table is significant
// where containers enclose one another.
USAGE classify_by_path(const ASMIO_PLACED_ATOM& placed, const KIND_PATHS& kind, FAMILIES family)
{
    USAGE usage = ASMIO_USAGE_END;
    for (const PATH& path : kind.paths) {
        // Tests the family first, which spares the search for the container in rows of the other
        // family.
        const bool applies = (path.families & family) && lies_in(placed.atom, path.container);
        const PLACE* place = applies ? find_place(placed, path, family) : nullptr;
        if (!place)
            continue;
        // These demands are made for each path that matches, including one whose usage a later
        // path replaces.
        if (place->element != DEV_ELEMENT_INVALID)
            placed.require_element(place->element);
        if (place->phys_impl != DEV_PHYS_IMPL_ANY)
            placed.require_phys_impl(place->phys_impl);
        if (place->mode != DEV_PHYS_IMPL_ANY)
            placed.require_mode(place->mode);
        // Overwrites what an earlier path gave.
        usage = place->usage;
    }
    // ASMIO_USAGE_END still means that no path matched; it is returned as it is when the kind has
    // no error text.
    INTERNAL_ASSERT_TEXT(usage != ASMIO_USAGE_END || !kind.unknown_path, kind.unknown_path);
    return usage;
}

// Kinds listed in k_kinds_in_paths get their usage from their paths, all others from
// asmio_classify_by_kind.
USAGE classify(const ASMIO_PLACED_ATOM& placed, FAMILIES family, bool any_phys_impl)
{
    const CDB_ATOM_NODE* atom = placed.atom;
    // These two kinds have one possible element wherever they are, so it is demanded here and not
    // in each place of their tables.
    if (atom->is_input_phase_alignment())
        placed.require_element(DEV_ELEMENT_INPUT_PHASE_ALIGNMENT);
    if (atom->is_delay_chain())
        placed.require_element(DEV_ELEMENT_DELAY_CHAIN);

    // Called for every atom, but the result is used only if the kind has no paths. Duty cycle
    // adjustments pass any_phys_impl in both families.
    const USAGE by_kind = asmio_classify_by_kind(placed, any_phys_impl || atom->is_duty_cycle_adjustment());
    for (const KIND_PATHS* kind : k_kinds_in_paths)
        if (atom->is_kind(kind->kind))
            return classify_by_path(placed, *kind, family);
    return by_kind;
}

} // namespace

USAGE get_io_type_for_halvernv(const ASMIO_PLACED_ATOM& placed)
{
    // No kind gets the exemption for processor systems here; only the one for duty cycle
    // adjustments within classify remains.
    return classify(placed, HALVERN, false);
}

USAGE get_io_type_for_obrelv(const ASMIO_PLACED_ATOM& placed)
{
    // The pins of a processor system have implementations of their own.
    const CDB_ATOM_NODE* atom = placed.atom;
    // Only these kinds are exempted, so the other atoms of a device with a processor system are
    // classified as on any other device.
    const bool has_hps_form = atom->is_io_buf() || atom->is_io_pad() || atom->is_ddio_in() || atom->is_read_fifo() ||
                              atom->is_ir_fifo_userdes();
    return classify(placed, OBREL, has_hps_form && ASM_MODEL::s_ddb_proxy->is_hps_devce());
}
