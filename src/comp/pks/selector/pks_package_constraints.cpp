// What a design needs of the pins of a part.
#include "comp/pks/pks_dev_selector.h"
#include "comp/pks/selector/pks_dev_selector_private.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/project/hdb_instance_name.h"

namespace {

using SELECTOR = PKS_DEV_SELECTOR_PRIVATE;

// Asserts that the pads list at least one standard. check_io_standards calls it for that assertion
// alone and drops the list, while check_pci_clamp_diode searches the list.
std::vector<DEV_IO_STANDARD_ENUM> list_io_standards(const DEV_PAD_INFO& pads)
{
    std::vector<DEV_IO_STANDARD_ENUM> io_standard_enums = pads.get_io_standard_enums();
    INTERNAL_ASSERT(!io_standard_enums.empty());
    return io_standard_enums;
}

// A name that matches no standard counts as unavailable, and the test comes first so that only
// known names are converted. DEV_IO_STANDARD_NONE passes without a look at the device. Other
// standards are translated before the support test, so one that is unsupported as written can
// still pass through its replacement.
bool is_available(const std::string& standard_name)
{
    if (!dstr_exists_dev_io_standard_enum_by_string(standard_name))
        return false;
    const DEV_IO_STANDARD_ENUM standard = dstr_get_dev_io_standard_enum_by_string(standard_name);
    return standard == DEV_IO_STANDARD_NONE ||
           PKS_DEV_SELECTOR::is_iostd_supported(PKS_DEV_SELECTOR::translate_iostd_if_unsupported(standard, false));
}

// Works by position in the enum: whatever lies from DEV_IO_STANDARD_PCI to DEV_IO_STANDARD_AGP_1X
// counts, both ends included. A standard inserted between the two would be taken to have the
// diode.
bool has_clamp_diode(DEV_IO_STANDARD_ENUM standard)
{
    return standard >= DEV_IO_STANDARD_PCI && standard <= DEV_IO_STANDARD_AGP_1X;
}

bool is_dqs_atom(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_TYPE type = atom->get_atom_type();
    return (type == CDB_ATOM_LWB_IO_ENUM || type == CDB_ATOM_MERROW_IO_ENUM) && atom->get_or(CGA_BOOL_IS_DQS, false);
}

// Follows the strobe's bus output and counts the inputs it feeds that are clock inputs of pins
// marked DQ. Strobe atoms on the same bus are left out even if they are marked DQ as well. A
// strobe without a bus output has 0.
int count_dq_pins(const CDB_ATOM_NODE* strobe)
{
    const CDB_ATOM_OTERM* bus = strobe->get_output_term_by_type(DB_DQS_BUS_OUT);
    if (!bus)
        return 0;
    return static_cast<int>(std::ranges::count_if(bus->fanouts(), [](const CDB_ATOM_ITERM* input) {
        const CDB_ATOM_NODE* atom = input->get_my_node();
        return input->is_used_as(DB_IN_CLOCK) && atom->is_pin() && atom->get_or(CGA_BOOL_IS_DQ, false) &&
               !is_dqs_atom(atom);
    }));
}

} // namespace

// The output at the pad is tried first, and the atom's preferred output stands in when there is
// none. The I/O standard and clamp diode checks look up their assignments under this name.
const HDB_INSTANCE_NAME* pks_get_pin_name(const CDB_ATOM_NODE* pin)
{
    const CDB_ATOM_OTERM* oterm = pin->get_output_term_by_type(DB_PAD_IO);
    if (!oterm)
        oterm = pin->get_preferred_oterm();
    return oterm ? oterm->get_instance_name() : nullptr;
}

// The device is taken from the global current device and not from a member, so the part to be
// tested must have been made current before a package check runs. m_basic_info is set separately
// and has to describe the same device.
const DEV_DEVICE& PKS_DEV_SELECTOR_PRIVATE::get_device_under_test()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device != NULL);
    return *device;
}

const DEV_PAD_INFO& PKS_DEV_SELECTOR_PRIVATE::get_pads_under_test()
{
    const DEV_PAD_INFO* pad_info = get_device_under_test().get_pad_info();
    INTERNAL_ASSERT(pad_info != NULL);
    return *pad_info;
}

// Rows stay in the order of their numbers, and the numbers must run without a gap between the two
// bounds below, since a number without a row fails the device.
const PKS_DEV_SELECTOR_PRIVATE::NUMBERED_CONSTRAINT PKS_DEV_SELECTOR_PRIVATE::k_package_constraints[] = {
    {1811, &SELECTOR::check_user_io},
    {1812, &SELECTOR::check_io_standards},
    {1813, &SELECTOR::check_pci_clamp_diode},
    {1814, &SELECTOR::check_plls},
    {1815, &SELECTOR::check_pll_external_clock_outputs},
    {1816, &SELECTOR::check_serdes},
    {1817, &SELECTOR::check_dq_per_dqs},
};

constexpr int k_first_package_constraint = 1811;
// Goes up together with a new last row. Raised alone, it would make the number without a row fail
// every part that gets that far.
constexpr int k_last_package_constraint = 1817;

// The carry chains come last, as a constraint of this system's own: the numbered ones do not see the columns.
bool PKS_DEV_SELECTOR_PRIVATE::check_package_constraints() const
{
    // The checks walk the netlist without testing it for null, so a run that only checks I/O
    // assignments and has no netlist must not get here.
    INTERNAL_ASSERT(m_netlist != NULL);
    INTERNAL_ASSERT(m_basic_info != NULL);
    DEBUG_PRINTF("Testing %s", dstr_get_user_string(get_part_under_test()).c_str());
    // The carry chains are measured only if all the numbered constraints hold, as && stops at the
    // first false.
    return passes_numbered(k_package_constraints, k_first_package_constraint, k_last_package_constraint,
                           "Special PKG Constraint %d not recognized!") &&
           passes({&SELECTOR::check_carry_chains});
}

// The reserve is a share of all the I/O of the die, although the package may bond only some of it.
PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_user_io() const
{
    const DEV_ELEMENT_DESC* io_elem_desc = m_basic_info->get_element_by_enum(DEV_ELEMENT_IO);
    INTERNAL_ASSERT(io_elem_desc != 0);
    // Where the I/O element is composite, the design's need is counted in I/O pads instead. The
    // shortage is reported as DEV_ELEMENT_IO either way.
    const bool is_composite = io_elem_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE);
    const int needed = m_atom_counter.get_count_of(is_composite ? DEV_ELEMENT_IO_PAD : DEV_ELEMENT_IO);
    const int available = DEV_PART_MANAGER().get_io_count_of(get_part_under_test());
    // Two different totals go in. For a die with 200 I/O in a package that offers 120, available
    // is 120 but the base for the reserve is 200.
    if (check_element_requirement(DEV_ELEMENT_IO, needed, available, get_capacity(DEV_ELEMENT_IO), "User IO"))
        return std::nullopt;
    DEBUG_PRINTF("Insufficient user IO count for any available part of this device");
    return PKS_SHORTAGE{DEV_ELEMENT_IO, needed, available};
}

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_io_standards() const
{
    list_io_standards(get_pads_under_test());
    MSG_PTR warning;
    for (const CDB_ATOM_NODE* pin : pks_gather_atoms(m_netlist, &CDB_ATOM_NODE::is_pin)) {
        const HDB_STRING_OPTION* standard =
            HDB_STRING_OPTION::get_string_option(pks_get_pin_name(pin), ACF_IO_STANDARD);
        if (!standard || is_available(standard->get_value()))
            continue;
        // The warning is created at the first offending pin and doubles as the failure flag: while
        // it is null, no pin has failed. Later pins add a line each, so two pins with the same
        // unavailable standard give two lines under one heading.
        if (!warning)
            warning = WPKS_PKS_UNAVAILABLE_IO_STANDARD_IN_DEVICE(dstr_get_user_string(get_part_under_test()));
        warning->add_msg(IPKS_PKS_UNAVAILABLE_IO_STANDARD(standard->get_value()));
    }
    if (!warning)
        return std::nullopt;
    warning->post();
    return PKS_SHORTAGE{PKS_CONSTRAINT_IO_STANDARDS};
}

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_pci_clamp_diode() const
{
    const auto needs_diode = [](const CDB_ATOM_NODE* atom) {
        return atom->is_pin() && HDB_BOOL_OPTION::is_on(pks_get_pin_name(atom), ACF_PCI_CLAMP_DIODE);
    };
    // One suitable standard among the pads settles the matter for the whole part, and the pins are
    // searched only when there is none. Without a pin that asks for the diode, the constraint is
    // met too.
    if (std::ranges::any_of(list_io_standards(get_pads_under_test()), has_clamp_diode) ||
        std::ranges::none_of(*m_netlist, needs_diode))
        return std::nullopt;
    WPKS_PKS_UNAVAILABLE_PCI_IO_IN_DEVICE.post(dstr_get_user_string(get_part_under_test()));
    return PKS_SHORTAGE{PKS_CONSTRAINT_PCI_CLAMP_DIODE};
}

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_pll_external_clock_outputs() const
{
    if (!DEV_FAMILY_MANAGER().has_new_ddb_support(m_basic_info->get_family_enum()))
        return std::nullopt;
    int needed = 0;
    for (const CDB_ATOM_NODE* pll : pks_gather_atoms(m_netlist, &CDB_ATOM_NODE::is_pll))
        for (const CDB_ATOM_OTERM* output : pll->oterms())
            needed += output->is_used_as(DB_EXT_CLOCK_OUT) && output->has_fanout();

    const DEV_PAD_INFO& pads = get_pads_under_test();
    int available = 0;
    for (int id = 0; id < pads.get_number_of_pads(); ++id) {
        const DEV_PAD* pad = pads.get_pad(id);
        // A pad counts only if it is bonded in this package and is also marked as a PLL clock
        // output, so two packages of one die can differ here.
        available += pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED) && pad->get_bool_data(DEV_PAD_BOOL_IS_PLL_CLOCK_OUTPUT);
    }
    return check_limit({"PLL Ext Clkout", PKS_CONSTRAINT_EXTERNAL_CLOCK_OUTPUTS, needed, available});
}

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_dq_per_dqs() const
{
    const DEV_PKG_INFO* pkg_info = get_device_under_test().get_pkg_info();
    INTERNAL_ASSERT(pkg_info != NULL);
    // A package without this figure yields k_uncounted, which is -1, and the next test takes any
    // negative value as no restriction.
    const int available = pkg_info->get_int_data_or(DEV_PKG_INFO_INT_MAX_DQ_PER_DQS_GROUP, PKS_SHORTAGE::k_uncounted);
    if (available < 0)
        return std::nullopt;

    // Starting at -1 lets a design without strobes pass even a limit of 0. Otherwise the largest
    // group decides: with groups of 4 and 9 and a limit of 8, needed is 9 and the part fails.
    // Strobes whose DB_DQSN_IN input is connected are passed over.
    int needed = PKS_SHORTAGE::k_uncounted;
    for (const CDB_ATOM_NODE* strobe : pks_gather_atoms(m_netlist, is_dqs_atom))
        if (!cdb_is_connected(strobe->get_input_term_by_type(DB_DQSN_IN)))
            needed = std::max(needed, count_dq_pins(strobe));
    DEBUG_PRINTF("WARNING: DQ per DQS restriction of %d found, but the design requires %d DQ per DQS!", available,
                 needed);
    return needed <= available ? PKS_VERDICT() : PKS_SHORTAGE{PKS_CONSTRAINT_DQ_PER_DQS, needed, available};
}
