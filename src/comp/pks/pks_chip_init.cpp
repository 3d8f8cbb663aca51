/*
 * Completes the atoms of a chip entry in one fixed run of passes over its netlist. update_cdb_chip
 * is the entry: it leaves a chip without a device name untouched and marks any other as
 * initialized once the passes are done. init_pll_and_cdr_atoms fixes the order of the PLL and CDR
 * part: conversion comes first, so that the later passes find the converted atoms, and the CDR
 * checks come last. The passes hand their results on through the atoms themselves.
 */
#include "comp/pks/pks_chip_init.h"

#include "comp/pks/pks_common.h"
#include "comp/pks/pks_io_standards.h"
#include "comp/pks/pks_main_util.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_basic_info.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_hssi_parameters.h"
#include "platform/toolbox/cut_pll_computation_util.h"

namespace {

// An atom of a type listed here gets its settings from the PLL builder, and only if the device has
// an element for it. An atom of any other type gets derived parameters without that check, so
// adding a type moves it from one path to the other.
constexpr CDB_ATOM_TYPE k_hssi_pll_types[] = {CDB_ATOM_OBRELV_CDR_PLL_ENUM, CDB_ATOM_HALVERNV_CDR_PLL_ENUM,
                                              CDB_ATOM_HALVERNV_HSSI_PMA_CDR_ATT_ENUM, CDB_ATOM_HALVERNV_LC_PLL_ENUM};

bool is_convertible(const CDB_ATOM_NODE* atom)
{
    return !CUT_GENERIC_PLL_CONVERSION::get_supported_types(atom).empty();
}

void convert_generic_pll_atoms(CDB_CHIP_DB_ENTRY* chip)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "convert_generic_pll_atoms");
    CUT_GENERIC_PLL_CONVERSION::debug_dump(chip, "cut_generic_pll_conversion_debug_dump_old.abo");

    // Those whose type the user has assigned go first, and must convert. A conversion destroys no other atom.
    std::vector<CDB_ATOM_NODE*> unassigned;
    // The list is finished before the first conversion, so converting atoms cannot disturb a walk
    // over the netlist. Each atom in it had at least one supported type, which is what makes
    // taking the first one valid.
    for (CDB_ATOM_NODE* atom_node : pks_gather_atoms(chip->get_atom_netlist(), is_convertible)) {
        const std::vector<CDB_ATOM_TYPE> atom_types = CUT_GENERIC_PLL_CONVERSION::get_supported_types(atom_node);
        // Only the presence of the assignment is tested here; in both loops the target is the
        // first supported type.
        if (HDB_ENUM_OPTION::get_enum_option(atom_node->get_instance_name(), ACF_PLL_TYPE, false))
            INTERNAL_ASSERT(CUT_GENERIC_PLL_CONVERSION::convert_atom(atom_node, *atom_types.begin()) != NULL);
        else
            unassigned.push_back(atom_node);
    }
    // The result is not tested: an atom without an assignment that fails to convert is no error
    // here.
    for (CDB_ATOM_NODE* atom : unassigned)
        CUT_GENERIC_PLL_CONVERSION::convert_atom(atom, CUT_GENERIC_PLL_CONVERSION::get_supported_types(atom).front());

    CUT_GENERIC_PLL_CONVERSION::debug_dump(chip, "cut_generic_pll_conversion_debug_dump_new.abo");
}

// Answers whether the device has at least one element of the atom's default kind. A kind that the
// device does not describe and one with a total count of 0 both fail, and each failure adds a
// sub-message to `top_message`, which the caller posts. Without a current device the atom passes,
// since there is nothing to count.
bool check_hssi_pll_atom_supported(MSG_POST* top_message, const CDB_CHIP_DB_ENTRY* chip, const CDB_ATOM_NODE* atom)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (!device)
        return true;
    const DEV_ELEMENT_ENUM kind = atom->get_default_dev_element();
    const DEV_ELEMENT_DESC* element = device->get_basic_info()->get_element_by_enum(kind);
    if (element && element->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT) >= 1)
        return true;
    top_message->add_msg(EPKS_NO_HSSI_PLL_ATOMS_MAY_BE_PLACED_ON_DEVICE_SUB(
        chip->get_device_name(),
        element ? element->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME) : dstr_get_debug_string(kind)));
    return false;
}

void init_hssi_pll_parameters(CDB_CHIP_DB_ENTRY* chip)
{
    // Gathers the failures of the whole netlist: three PLL atoms without an element give one
    // message with three sub-messages, and no failure gives no message.
    const MSG_PTR unsupported = EPKS_NO_HSSI_PLL_ATOMS_MAY_BE_PLACED_ON_DEVICE();
    if (cfg_is_on("hssi_enable_extended_atx_pll_range"))
        WPKS_PKS_PROVIDE_WARNING_TO_VERIFY_ATX_PLLS_ARE_OPERATING_AT_DESIRED_DATARATES.post();
    if (const CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist()) {
        for (CDB_ATOM_NODE* atom : netlist->nodes()) {
            // The check stands before the builder, so a PLL atom without an element gets no
            // parameters, while the loop goes on to the remaining atoms.
            if (std::ranges::count(k_hssi_pll_types, atom->get_atom_type()) == 0)
                CUT_HALVERNV_HSSI_PMA_UTIL::set_derived_parameters(atom);
            else if (check_hssi_pll_atom_supported(unsupported.get(), chip, atom))
                CUT_PLL_SETTINGS_BUILDER_UTIL::set_pll_parameters(atom);
        }
    }
    if (!unsupported->get_sub_messages().empty())
        unsupported->post();
    CUT_PLL_SETTINGS_BUILDER_UTIL::debug_dump(chip);
}

void calculate_daskin_pll_parameters(CDB_CHIP_DB_ENTRY* chip, CDB_ATOM_NODE* pll, DEV_FAMILY_ENUM user_family)
{
    INTERNAL_ASSERT_TEXT(pll->get_atom_type() == CDB_ATOM_DKN_PLL_ENUM, "pll_atom != 0");
    CUT_ATOM_DKN_PLL::process_user_asg(pll);
    // Taken before the lines below can replace the automatic type, because the test for the lock
    // signal needs the type as it was before the calculation.
    const bool was_automatic = CUT_PLL_UTIL::get_pll_type(pll) == CDB_PLL_TYPE_AUTO;
    if (was_automatic && user_family == DEV_FAMILY_PENDROW)
        CUT_PLL_UTIL::set_pll_type(pll, CDB_PLL_TYPE_GENERAL);
    CUT_ATOM_DKN_PLL::calculate_real_parameters(pll);

    // The lock signal of a fast PLL has the opposite polarity to the one that synthesis assumed.
    CDB_ATOM_OTERM* locked = pll->get_output_term_by_type(DB_LOCKED);
    // An automatic PLL that the calculation makes FAST qualifies. One that was FAST before the
    // calculation does not, so its lock signal keeps its polarity.
    const bool became_fast = was_automatic && CUT_PLL_UTIL::get_pll_type(pll) == CDB_PLL_TYPE_FAST;
    // The inversion changes the netlist, so it stands last in the condition and runs only for a
    // connected output. The message then reports only an inversion that succeeded.
    if (became_fast && cdb_is_connected(locked) && CUT_ATOM_DKN_PLL::invert_oterm(locked, chip))
        DEBUG_PRINTF("Converted PLL atom %d from AUTO to FAST. Inverted its LOCKED oterm by inserting lcell.",
                     pll->get_id());
}

// The base family decides first: Daskin has a calculation of its own, which still needs the user
// family to settle an automatic type. For any other base family the user family must be supported,
// or the PLLs stay as they are.
void calculate_pll_parameters(CDB_CHIP_DB_ENTRY* cdb_chip, DEV_FAMILY_ENUM base_family, DEV_FAMILY_ENUM user_family)
{
    INTERNAL_ASSERT(cdb_chip != 0);
    const std::string& dev_name = cdb_chip->get_device_name();
    INTERNAL_ASSERT(!dev_name.empty());
    INTERNAL_ASSERT(base_family != DEV_FAMILY_INVALID);
    INTERNAL_ASSERT(base_family != DEV_FAMILY_GENERIC);
    // A list of its own is needed, since inverting a lock signal inserts a cell into the netlist
    // that would otherwise be walked.
    const std::vector<CDB_ATOM_NODE*> plls = pks_gather_atoms(cdb_chip->get_atom_netlist(), &CDB_ATOM_NODE::is_pll);
    if (plls.empty())
        return;
    if (base_family == DEV_FAMILY_DASKIN) {
        DEBUG_PRINTF("Performing PLL parameter calculation for base family %s.",
                     dstr_get_user_string(base_family).c_str());
        for (CDB_ATOM_NODE* pll : plls)
            calculate_daskin_pll_parameters(cdb_chip, pll, user_family);
    } else if (CUT_PLL_COMPUTATION_UTIL::is_family_supported(user_family)) {
        DEBUG_PRINTF("Performing PLL parameter calculation for family %s.", dstr_get_user_string(user_family).c_str());
        for (CDB_ATOM_NODE* pll : plls) {
            CUT_PLL_COMPUTATION_UTIL::process_user_asg(pll);
            CUT_PLL_COMPUTATION_UTIL::calculate_real_parameters(pll);
        }
    }
}

// Serves both the setting and the checking of receivers, so its message appears once for each. It
// can name Daskin outright because both run only for that base family.
std::vector<CDB_ATOM_NODE*> gather_cdr_receivers(const CDB_CHIP_DB_ENTRY* chip)
{
    std::vector<CDB_ATOM_NODE*> receivers = pks_gather_atoms(chip->get_atom_netlist(), &CDB_ATOM_NODE::is_cdr_rx);
    if (!receivers.empty())
        DEBUG_PRINTF("Performing CDR RX parameter calculation for base family %s.",
                     dstr_get_user_string(DEV_FAMILY_DASKIN).c_str());
    return receivers;
}

void calculate_cdr_rx_parameters(const CDB_CHIP_DB_ENTRY* cdb_chip)
{
    INTERNAL_ASSERT(cdb_chip != 0);
    const std::string& dev_name = cdb_chip->get_device_name();
    INTERNAL_ASSERT(!dev_name.empty());
    for (CDB_ATOM_NODE* receiver : gather_cdr_receivers(cdb_chip))
        CUT_ATOM_DKN_CDR_RX::set_parameters(receiver);
}

void check_cdr_parameters(const CDB_CHIP_DB_ENTRY* chip)
{
    for (const CDB_ATOM_NODE* receiver : gather_cdr_receivers(chip))
        CUT_ATOM_DKN_CDR_RX::check_parameters(receiver);

    const std::vector<CDB_ATOM_NODE*> transmitters =
        pks_gather_atoms(chip->get_atom_netlist(), &CDB_ATOM_NODE::is_cdr_tx);
    if (!transmitters.empty())
        DEBUG_PRINTF("Performing CDR TX parameter checking for base family %s.",
                     dstr_get_user_string(DEV_FAMILY_DASKIN).c_str());
    for (const CDB_ATOM_NODE* transmitter : transmitters)
        CUT_ATOM_DKN_CDR_TX::check_parameters(transmitter);
}

// Receivers are set before the PLLs are calculated, and the checks wait for both, so that they
// judge the final values.
void init_pll_and_cdr_atoms(CDB_CHIP_DB_ENTRY* chip, DEV_FAMILY_ENUM base_family, DEV_FAMILY_ENUM user_family)
{
    const bool has_cdr_channels = base_family == DEV_FAMILY_DASKIN;
    convert_generic_pll_atoms(chip);
    init_hssi_pll_parameters(chip);
    if (has_cdr_channels)
        calculate_cdr_rx_parameters(chip);
    calculate_pll_parameters(chip, base_family, user_family);
    if (has_cdr_channels)
        check_cdr_parameters(chip);
}

// The solver is created for the chip entry, run once and destroyed. The toolbox's solver has one way of solving, so
// its run takes no flag to choose another (the run is the plain one, as with false).
void run_hssi_parameter_solver(const CDB_CHIP_DB_ENTRY* cdb_chip)
{
    INTERNAL_ASSERT(cdb_chip != 0);
    CUT_HSSI_PARAMETER_SOLVER(cdb_chip).solve();
}

} // namespace

void update_cdb_chip(CDB_CHIP_DB_ENTRY* cdb_chip, DEV_FAMILY_ENUM base_family, DEV_FAMILY_ENUM user_family,
                     bool has_short_name_db)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "update_cdb_chip");
    INTERNAL_ASSERT(cdb_chip != 0);
    INTERNAL_ASSERT(base_family > DEV_FAMILY_INVALID && base_family < DEV_FAMILY_GENERIC);
    INTERNAL_ASSERT(user_family > DEV_FAMILY_INVALID && user_family < DEV_FAMILY_GENERIC);
    // The PLL and CDR passes assert a device name, so a chip without one has to leave before them.
    // It is not marked as initialized.
    if (cdb_chip->get_device_name().empty())
        return;

    // Without short names the remaining steps still run, and the chip is marked as initialized all
    // the same.
    if (has_short_name_db)
        init_pll_and_cdr_atoms(cdb_chip, base_family, user_family);
    else
        DEBUG_PRINTF("Skipping PLL and CDR init at this stage due to missing short-name DB");
    set_default_io_standard_on_pins(cdb_chip);
    PKS_MAIN_UTIL::init_ram_atoms(cdb_chip);
    run_hssi_parameter_solver(cdb_chip);
    cdb_chip->set_netlist_initialized_by_pks(true);
}
