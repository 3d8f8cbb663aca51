// The delay chains of a Halvern V DQS group: static and dynamic delays, PVT compensation, duty-cycle correction, test
// and power-saving controls.
#include "comp/asmio/dqs_halvern5/asmio_dqs_h5.h"

namespace {

// The fitter records the static delays of a group on the pad of its GPIO.
const CDB_ATOM_NODE* get_group_pad(int32_t dqs_index)
{
    const ASMIO_MODULAR_IO_PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
    // The delays sit on a pad, which the model finds by GPIO index, so the group index is
    // converted first. A group without a GPIO stops here.
    const int32_t io_index = model->convert_index(dqs_index, BLOCK_DQS, BLOCK_GPIO);
    INTERNAL_ASSERT(io_index != -1);
    // The model is asked whether the pad exists before it is asked for the pad, and a missing pad
    // becomes null for the assertion below.
    const CDB_ATOM_NODE* result_atom =
        model->exists_io_pad_pointer(BLOCK_GPIO, io_index) ? model->get_io_pad_pointer(BLOCK_GPIO, io_index) : nullptr;
    // Callers read a parameter from the result without testing it, so null must not leave this
    // function.
    INTERNAL_ASSERT(result_atom != NULL);
    return result_atom;
}

// Looks at what is in use in the whole group, not at the atom at hand. If both members of the pair
// are the same usage, this reduces to a test for that one.
bool has_both(const ASMIO_DQS_SITE& site, std::pair<ASMIO_IO_USAGE_ENUM, ASMIO_IO_USAGE_ENUM> pair)
{
    return site.has(pair.first) && site.has(pair.second);
}

// The order matters in k_dynamic_chains: the first chain of a pair must take the first of the two
// sources, the second chain the second.
constexpr std::pair k_t7_pair = {ASMIO_DQS_T7A_DELAY_CHAIN, ASMIO_DQS_T7B_DELAY_CHAIN};
constexpr std::pair k_t9_pair = {ASMIO_DQS_T9_DELAY_RTENA, ASMIO_DQS_T9B_DELAY_RTENA};

// Looks at the atom's own usage, where has_both looks at the group. Rules that need the atom to be
// a member of a complete pair ask both.
bool is_one_of_pair(const ASMIO_DQS_SITE& site, std::pair<ASMIO_IO_USAGE_ENUM, ASMIO_IO_USAGE_ENUM> pair)
{
    return asmio_is_one_of(site.usage(), {pair.first, pair.second});
}

// The coarse and fine parts of the T11 delay.
ASMIO_SETTING select_t11_delay(const ASMIO_DQS_SITE& site)
{
    // One number on the pad holds both parts: the low five bits are the fine part and the next
    // three the coarse part. A delay of 163 gives 163 >> 5 = 5 and 163 & 31 = 3.
    const uint32_t delay = asmio_dqs_property(CGA_UINT_T11_DELAY_CHAIN).read(get_group_pad(site.index));
    switch (site.type()) {
    case ASMDB_AT_MIO_DQS_T11_STATIC_DELAY_HIGH_0:
    // Both HIGH groups get the same coarse value, as both LOW groups get the same fine one. Bits
    // above the eighth are dropped.
    case ASMDB_AT_MIO_DQS_T11_STATIC_DELAY_HIGH_1: return (delay >> 5) & 7;
    case ASMDB_AT_MIO_DQS_T11_STATIC_DELAY_LOW_0:
    case ASMDB_AT_MIO_DQS_T11_STATIC_DELAY_LOW_1: return delay & 31;
    default: INTERNAL_ERROR("Unknown delay chain arch group detected.");
    }
}

// The strobe's T7 delay, or the T9 delay of the termination path.
ASMIO_SETTING select_deskew_delay(const ASMIO_DQS_SITE& site)
{
    // Stays empty when no static delay applies to the atom. The pad is then not looked up at all,
    // so an atom without a setting needs no pad.
    std::optional<CGA_UINT_DATA_ENUM> delay_id;
    if (site.atom->is_dqs_delay_chain()) {
        // Once either T7 chain is in use, the strobe's delay is no longer the static one, and this
        // rule leaves the deskew settings alone.
        if (!site.has(ASMIO_DQS_T7A_DELAY_CHAIN) && !site.has(ASMIO_DQS_T7B_DELAY_CHAIN))
            delay_id = CGA_UINT_T7_DELAY_CHAIN;
    } else if (site.atom->is_io_obuf()) {
        // For an output buffer the T9 delay matters only if its termination control is driven and
        // the T9 chain is not in use.
        if (asmio_is_driven(site.atom, DB_DYNAMIC_TERMINATION_CONTROL) && !site.has(ASMIO_DQS_T9_DELAY_RTENA))
            delay_id = CGA_UINT_T9_DELAY_CHAIN;
    }
    if (!delay_id)
        return std::nullopt;
    // From here on the two cases are alike: the same arch groups receive the T7 or the T9 delay,
    // split in the same way.
    const uint32_t delay = asmio_dqs_property(*delay_id).read(get_group_pad(site.index));
    switch (site.type()) {
    case ASMDB_AT_MIO_DQS_DESKEW_A_LOW:
    // The low two bits go to the LOW groups and the next four to the HIGH groups. A delay of 45,
    // binary 101101, gives 45 & 3 = 1 and (45 >> 2) & 15 = 11.
    case ASMDB_AT_MIO_DQS_DESKEW_B_LOW: return delay & 3;
    case ASMDB_AT_MIO_DQS_DESKEW_A_HIGH:
    case ASMDB_AT_MIO_DQS_DESKEW_B_HIGH: return (delay >> 2) & 15;
    case ASMDB_AT_MIO_DQS_DESKEW_A_EXTRA_0:
    case ASMDB_AT_MIO_DQS_DESKEW_A_EXTRA_1:
    case ASMDB_AT_MIO_DQS_DESKEW_B_EXTRA_0:
    // The EXTRA groups do not depend on the delay, but 0 is written to them whenever a static
    // delay applies.
    case ASMDB_AT_MIO_DQS_DESKEW_B_EXTRA_1: return 0;
    default: INTERNAL_ERROR("Unknown delay chain arch group detected.");
    }
}

// A first sieve on the kind of atom. The delay rule narrows it further, so an I/O buffer that
// passes here can still end without a setting.
bool is_deskewed(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_dqs_delay_chain() || site.atom->is_io_buf();
}

// A delay chain that the group's logic drives at run time: which chains, and which outputs must drive its controls.
struct DYNAMIC_CHAIN {
    // The key by which enable_dynamic_delay finds its row; it must be unique in the table, as the
    // search stops at the first match.
    ASMDB_ARCH_GROUP_TYPE type;
    std::pair<ASMIO_IO_USAGE_ENUM, ASMIO_IO_USAGE_ENUM> chains; // the atom is either; both must be in use
    // Control inputs 0 up to but not including this number are checked, and all of them must be
    // driven.
    int inputs_tested;
    // The source that each chain takes, or two that either may take.
    std::pair<DB_OUTPUT_PORT_TYPE, DB_OUTPUT_PORT_TYPE> sources;
    bool is_pair; // two chains that work together, whose sources differ
    // Printed when one chain of a pair is in use without the other. Rows that are not pairs leave
    // it null, and it is used only after is_pair was tested.
    const char* only_one = nullptr;
};

// The T11 rows describe a single chain, so they name the same usage twice and the test for both
// being in use becomes a test for one. Their two sources are alternatives, while in the pair rows
// each source belongs to one chain.
const DYNAMIC_CHAIN k_dynamic_chains[] = {
    {ASMDB_AT_MIO_DQS_T11_DISABLE_DYNAMIC,
     {ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN, ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN},
     8,
     {DB_OPORT_DQS_DISABLE_DELAY_SETTING, DB_OPORT_DQS_DISABLE_DELAY_SETTING_ALT},
     false},
    {ASMDB_AT_MIO_DQS_T11_ENABLE_DYNAMIC,
     {ASMIO_DQS_T11_ENABLE_DELAY_CHAIN, ASMIO_DQS_T11_ENABLE_DELAY_CHAIN},
     8,
     {DB_OPORT_DQS_ENABLE_DELAY_SETTING, DB_OPORT_DQS_ENABLE_DELAY_SETTING_ALT},
     false},
    {ASMDB_AT_MIO_DQS_T7_PAIR_DYNAMIC,
     k_t7_pair,
     6,
     {DB_T7_DELAY_SETTING, DB_T7B_DELAY_SETTING},
     true,
     "Found only one T7 delay chain in the DQS delay chain path."},
    {ASMDB_AT_MIO_DQS_T9_PAIR_DYNAMIC,
     k_t9_pair,
     5,
     {DB_T9_OCT_DELAY_SETTING, DB_T10_OCT_DELAY_SETTING},
     true,
     "Found only one T9 delay chain in the OCT path."},
};

// Returns nothing: it either passes or stops the assembler. The setting only switches the chain to
// run-time control, so this confirms that the right outputs really do drive that control.
void check_dynamic_control(const CDB_ATOM_NODE* atom, const DYNAMIC_CHAIN& chain, ASMIO_IO_USAGE_ENUM usage)
{
    for (int bit = 0; bit < chain.inputs_tested; ++bit) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_DELAY_CTRL_IN, static_cast<uint16_t>(bit));
        // A control input tied to a constant counts as undriven here. This has to come before the
        // source is followed, since the checks below need a real driver.
        INTERNAL_ASSERT(cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd());
        const CDB_ATOM_OTERM* oterm = iterm->get_source();
        INTERNAL_ASSERT(oterm != NULL);
        const CDB_ATOM_NODE* config = oterm->get_my_node();
        INTERNAL_ASSERT(config != NULL);
        const DB_OUTPUT_PORT_TYPE port_type = oterm->get_any_usage_as();
        if (chain.is_pair) {
            INTERNAL_ASSERT(config->is_dqs_config());
            // In a pair the source must match the atom's own place in it. A T7B chain driven by
            // DB_T7_DELAY_SETTING fails, although that output is valid for T7A.
            const DB_OUTPUT_PORT_TYPE dynamic_src_type =
                usage == chain.chains.first ? chain.sources.first : chain.sources.second;
            INTERNAL_ASSERT(port_type == dynamic_src_type);
        } else {
            // A T11 chain may be driven by the configuration block or by the enable control, and
            // from either of the row's two outputs.
            INTERNAL_ASSERT(config->is_dqs_config() || config->is_dqs_enable_ctrl());
            const DB_OUTPUT_PORT_TYPE dynamic_src_type = chain.sources.first;
            const DB_OUTPUT_PORT_TYPE alt_dynamic_src_type_for_t11 = chain.sources.second;
            INTERNAL_ASSERT((port_type == dynamic_src_type) || (port_type == alt_dynamic_src_type_for_t11));
        }
    }
}

ASMIO_SETTING enable_dynamic_delay(const ASMIO_DQS_SITE& site)
{
    const auto* chain = std::ranges::find(k_dynamic_chains, site.type(), &DYNAMIC_CHAIN::type);
    INTERNAL_ASSERT_TEXT(chain != std::end(k_dynamic_chains), "Unsupported Dynamic Delay Chain in DQS block detected.");
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    // Two conditions: the atom is one of the row's chains, and all chains of the row are in use.
    // An unrelated delay chain returns quietly.
    if (!is_one_of_pair(site, chain->chains) || !has_both(site, chain->chains)) {
        // Half a pair is not an error. It is reported as debug output and gets no setting, so the
        // pair is not switched to dynamic control.
        if (chain->is_pair && is_one_of_pair(site, chain->chains))
            asmio_debug_print("%s\n", chain->only_one);
        return std::nullopt;
    }
    // The connections are checked before 1 is returned, so the dynamic setting is never written
    // for a chain with a wrong driver.
    check_dynamic_control(site.atom, *chain, usage);
    return 1;
}

// Writes 0 for a pair whose two chains are both in use, and nothing otherwise. Only the group's
// usage is asked, so the answer is the same whichever delay chain of the group leads here.
ASMIO_SETTING save_power(const ASMIO_DQS_SITE& site)
{
    switch (site.type()) {
    case ASMDB_AT_MIO_DQS_T9_PAIR_POWER_SAVING_0:
    case ASMDB_AT_MIO_DQS_T9_PAIR_POWER_SAVING_1: return has_both(site, k_t9_pair) ? ASMIO_SETTING(0) : std::nullopt;
    case ASMDB_AT_MIO_DQS_T7_PAIR_POWER_SAVING_0:
    case ASMDB_AT_MIO_DQS_T7_PAIR_POWER_SAVING_1: return has_both(site, k_t7_pair) ? ASMIO_SETTING(0) : std::nullopt;
    default: INTERNAL_ERROR("Unsupported Power Saving attribute detected.");
    }
}

bool uses_pvt_compensation(const CDB_ATOM_NODE* atom)
{
    return asmio_read(atom, CGA_BOOL_USE_PVT_COMPENSATION, "Not able to fetch use pvt compensation parameter.");
}

// Switches compensation on for a complete pair. The flag is read from the atom itself, so the atom
// must also belong to the pair; otherwise the flag of a T7 chain could set the T9 group.
ASMIO_SETTING compensate_pvt(const ASMIO_DQS_SITE& site)
{
    if (!uses_pvt_compensation(site.atom))
        return std::nullopt;
    switch (site.type()) {
    case ASMDB_AT_MIO_DQS_T9_PAIR_PVT_COMPENSATION:
        return is_one_of_pair(site, k_t9_pair) && has_both(site, k_t9_pair) ? ASMIO_SETTING(1) : std::nullopt;
    case ASMDB_AT_MIO_DQS_T7_PAIR_PVT_COMPENSATION:
        return is_one_of_pair(site, k_t7_pair) && has_both(site, k_t7_pair) ? ASMIO_SETTING(1) : std::nullopt;
    default: INTERNAL_ERROR("Unsupported arch group encountered for pvt compensation.");
    }
}

// Concerns the configuration block. It writes 0 when compensation is in use and otherwise leaves
// the setting as it is.
ASMIO_SETTING reconfigure_pvt_compensation(const ASMIO_DQS_SITE& site)
{
    // The kind is tested first, so that the compensation parameter is read only from a
    // configuration atom.
    if (!asmio_is_config(site.atom) || !uses_pvt_compensation(site.atom))
        return std::nullopt;
    return 0;
}

// One parameter feeds two groups. Input 5 writes 5 and a full-range flag of 0; input 12, the last
// one, writes 12 and a flag of 1.
ASMIO_SETTING correct_duty_cycle(const ASMIO_DQS_SITE& site)
{
    constexpr int32_t k_last_input = 12;
    const int32_t* input = site.atom->parameters().find(CGA_INT_DCA_CALIBRATION_INPUT_SELECT);
    // The pointer is tested before it is followed: a parameter that is not set stops here in the
    // same way as one outside 0 to 12.
    INTERNAL_ASSERT_TEXT(input && *input >= 0 && *input <= k_last_input, "Illegal DCA calibration input select value");
    switch (site.type()) {
    case ASMDB_AT_MIO_DQS_DYNAMIC_DCC_INPUT_SELECT: return *input;
    case ASMDB_AT_MIO_DQS_DYNAMIC_DCC_FULL_RANGE: return *input == k_last_input;
    default: INTERNAL_ERROR("Unsupported Dynamic DCC arch group in DQS block detected.");
    }
}

// Each I/O configuration block has its own arch group.
ASMIO_SETTING track_vt(const ASMIO_DQS_SITE& site)
{
    // Several I/O configuration blocks can reach this rule for the same arch group. Without the
    // comparison of indexes, one block's flag would be written to another block's group.
    if (!site.atom->is_io_config() || site.group_index() != get_io_config_index(site.atom))
        return std::nullopt;
    // A flag that is off returns no setting instead of 0, so this rule never clears the bit.
    return asmio_read(site.atom, CGA_BOOL_ENABLE_VT_TRACKING, "Illegal IO_CONFIG atom found") ? ASMIO_SETTING(1)
                                                                                              : std::nullopt;
}

// One used test output is enough to switch them on. Unlike most rules here, it also writes the
// negative answer: a configuration block with no used test output gives 0.
ASMIO_SETTING enable_test_outputs(const ASMIO_DQS_SITE& site)
{
    constexpr uint16_t k_test_outputs = 7;
    if (site.usage() != ASMIO_DQS_CONFIG)
        return std::nullopt;
    for (uint16_t index = 0; index < k_test_outputs; ++index) {
        // An output that the atom lacks comes back as null and counts as unused, as does one that
        // drives nothing.
        const CDB_ATOM_OTERM* oterm = site.atom->get_output_term_by_type(DB_DFT_OUT, index);
        if (oterm && oterm->has_fanout())
            return 1;
    }
    return 0;
}

// The presence of the configuration block is itself the condition; none of its parameters are
// read.
ASMIO_SETTING power_config_clock(const ASMIO_DQS_SITE& site)
{
    return asmio_is_config(site.atom) ? ASMIO_SETTING(1) : std::nullopt;
}

// The group whose read FIFO lies in the current GPIO; -1 for an atom outside the GPIOs, or for a GPIO without group.
int32_t find_group_of_read_fifo(const ASMDB_ARCH_GROUP_BASE*)
{
    const ASMIO_MODULAR_IO_PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
    const int32_t gpio_index = ASM_MODEL::s_gpio_index;
    // The order of the tests matters: the index must be valid before the mask is looked up, and
    // the mask must exist before a usage is tested in it.
    if (!asmio_is_index(gpio_index) || !model->exists_io_mask(BLOCK_GPIO, gpio_index) ||
        !model->get_io_mask(BLOCK_GPIO, gpio_index).test(ASMIO_READ_FIFO))
        return -1;
    return model->convert_index(gpio_index, BLOCK_GPIO, BLOCK_DQS);
}

// Does not look at the atom, because find_group_of_read_fifo has already decided. Its -1 is what
// keeps this 1 from being written for a GPIO without a read FIFO.
ASMIO_SETTING power_read_fifo_clock(const ASMIO_DQS_SITE&)
{
    return 1;
}

constexpr ASMIO_DQS_OPTIONS k_own_group{.resolve = asmio_get_own_dqs_index};

// Rows without options rely on the default way of finding the group. The read FIFO's row must keep
// its own resolver, since its rule has no condition of its own.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_DQS_STATIC_T11_DELAY_SETTING",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_T11_STATIC_DELAY_HIGH_0, ASMDB_AT_MIO_DQS_T11_STATIC_DELAY_HIGH_1,
      ASMDB_AT_MIO_DQS_T11_STATIC_DELAY_LOW_0, ASMDB_AT_MIO_DQS_T11_STATIC_DELAY_LOW_1},
     asmio_ask_dqs(CDB_KIND_DQS_ENABLE_CTRL, select_t11_delay)},
    {"ASMIO_MIO_DQS_STATIC_DESKEW_DELAY_SETTING",
     ASMIO_MIO,
     {ASMDB_AT_MIO_DQS_DESKEW_A_LOW, ASMDB_AT_MIO_DQS_DESKEW_A_HIGH, ASMDB_AT_MIO_DQS_DESKEW_A_EXTRA_0,
      ASMDB_AT_MIO_DQS_DESKEW_A_EXTRA_1, ASMDB_AT_MIO_DQS_DESKEW_B_LOW, ASMDB_AT_MIO_DQS_DESKEW_B_HIGH,
      ASMDB_AT_MIO_DQS_DESKEW_B_EXTRA_0, ASMDB_AT_MIO_DQS_DESKEW_B_EXTRA_1},
     asmio_ask_dqs(
         [](const ASMIO_DQS_SITE& site) { return is_deskewed(site) ? select_deskew_delay(site) : std::nullopt; })},
    {"ASMIO_MIO_DQS_H5_DYNAMIC_DELAY_SETTING",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_T11_DISABLE_DYNAMIC, ASMDB_AT_MIO_DQS_T11_ENABLE_DYNAMIC, ASMDB_AT_MIO_DQS_T7_PAIR_DYNAMIC,
      ASMDB_AT_MIO_DQS_T9_PAIR_DYNAMIC},
     asmio_ask_dqs(CDB_KIND_DELAY_CHAIN, enable_dynamic_delay)},
    {"ASMIO_MIO_DQS_H5_POWER_SAVING_SETTING",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_T9_PAIR_POWER_SAVING_0, ASMDB_AT_MIO_DQS_T9_PAIR_POWER_SAVING_1,
      ASMDB_AT_MIO_DQS_T7_PAIR_POWER_SAVING_0, ASMDB_AT_MIO_DQS_T7_PAIR_POWER_SAVING_1},
     asmio_ask_dqs(CDB_KIND_DELAY_CHAIN, save_power)},
    {"ASMIO_MIO_DQS_H5_PVT_DELAY_SETTING",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_T9_PAIR_PVT_COMPENSATION, ASMDB_AT_MIO_DQS_T7_PAIR_PVT_COMPENSATION},
     asmio_ask_dqs(CDB_KIND_DELAY_CHAIN, compensate_pvt)},
    {"ASMIO_MIO_DQS_H5_PVT_COMP_RECONFIG",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_PVT_COMP_RECONFIG},
     asmio_ask_dqs(reconfigure_pvt_compensation)},
    {"ASMIO_MIO_DQS_H5_DYNAMIC_DCC",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_DYNAMIC_DCC_INPUT_SELECT, ASMDB_AT_MIO_DQS_DYNAMIC_DCC_FULL_RANGE},
     asmio_ask_dqs(CDB_KIND_DQS_CONFIG, correct_duty_cycle)},
    {"ASMIO_MIO_DQS_H5_ENABLE_VT_TRACKING",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_ENABLE_VT_TRACKING},
     asmio_ask_dqs(track_vt, {.resolve = resolve_h5_dqs_index})},
    {"ASMIO_MIO_DQS_DFT_RDFT2_ITG", ASMIO_H5_DQS, {ASMDB_AT_MIO_DQS_DFT_RDFT2_ITG}, asmio_ask_dqs(enable_test_outputs)},
    {"ASMIO_MIO_DQS_RBL_IP_SC_CLK_PWR_SVG_N",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_RBL_IP_SC_CLK_PWR_SVG_N},
     asmio_ask_dqs(power_config_clock, k_own_group)},
    // A group index that the GPIO lacks writes nothing.
    {"ASMIO_MIO_DQS_RBL_PHYCLK_PWR_SVG_N",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_RBL_PHYCLK_PWR_SVG_N},
     asmio_ask_dqs(power_read_fifo_clock, {.resolve = find_group_of_read_fifo})},
};

} // namespace
