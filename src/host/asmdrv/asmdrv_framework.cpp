/*
 * Opens a revision's fitted databases, refuses a fit that cannot be assembled, runs the
 * assembler's plug-ins over the rest and writes the resulting image as a programming file. The
 * three public steps hand their work on through members, so they must run in the order
 * initialize_databases, execute, write_databases: loading leaves the die and the routing in use,
 * assembly turns them into an image and sections, and writing reads those two. The current device
 * is shared state held by DMGR_UTILITY, which load_device sets and execute asks again for its data
 * folder.
 */
#include "host/asmdrv/asmdrv_framework.h"

#include "comp/h/asmram_export.h"
#include "host/asmdrv/asmdrv_device_ahead.h"
#include "host/asmdrv/asmdrv_dsp_check.h"
#include "host/asmdrv/asmdrv_fit_check.h"
#include "host/asmdrv/asmdrv_plug_ins.h"
#include "host/asmh/asmh_run.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/base/text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/acf_settings.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_section.h"

namespace {

// Returns false in every case, so that a step can post its error and stop in one return statement.
template <class... ARGS>
bool fail(fmt::format_string<ARGS...> format, ARGS&&... args)
{
    msg_post_error(fmt::format(format, std::forward<ARGS>(args)...));
    return false;
}

} // namespace

ASMDRV_FRAMEWORK::ASMDRV_FRAMEWORK() : ZCU_FRAMEWORK(FSTR_EXE_ASSEMBLER) {}

// Defined here because the header only forward-declares the classes behind the unique_ptr members,
// and deleting them needs their complete types.
ASMDRV_FRAMEWORK::~ASMDRV_FRAMEWORK() = default;

bool ASMDRV_FRAMEWORK::initialize_databases()
{
    if (!get_facade()->open_databases())
        return false;
    // Started before the fit is read, so that load_device can take over what it has made ready.
    // The pointer may be null, which load_device allows for.
    m_device_ahead =
        ASMDRV_DEVICE_AHEAD::start(CMP_STAGE_DATABASE(get_facade()->get_revision_name(), CMP_STAGE_FITTED));
    // The order matters: load_fit proves that there is a chip entry, which the two later steps
    // dereference without a test. The first step that fails keeps the others from running.
    return load_fit() && check_fit_suits_settings() && load_device();
}

bool ASMDRV_FRAMEWORK::load_fit()
{
    CMP_FACADE& facade = *get_facade();
    const std::string& revision = facade.get_revision_name();
    // The chip entry and the compile status below are read from the facade after this instance is
    // set.
    facade.set_cap_instance(facade.load_cap_instance(revision, CMP_STAGE_FITTED));
    if (zexe_found_errors())
        return false;

    const CDB_CHIP_DB_ENTRY* chip = facade.get_chip_entry();
    if (!chip || !chip->get_atom_netlist())
        return fail("Revision \"{}\" has not been fitted: run the Fitter before the Assembler", revision);
    const HDB_CMP_ACTION_PT_INSTANCE& cap = *facade.get_cap_instance();
    if (const std::string no_fit = cmp_no_fit_error(cap, revision); !no_fit.empty())
        return fail("{}", no_fit);
    // Either record of a failure is enough, the flag in the chip entry or the status in the
    // compilation's instance.
    if (!chip->get_fit_successful() || cap.test_compile_status(HDB_STATUS_FIT_FAILED))
        return fail("The last fit of revision \"{}\" failed: there is nothing to assemble", revision);
    // A fit that passed the tests above is still refused if it came from an I/O check or an early
    // timing estimate.
    if (chip->get_fit_ran_check_ios() || chip->get_fit_ran_early_timing_estimate())
        return fail("The last fit of revision \"{}\" was not a complete one: run the Fitter again", revision);
    return true;
}

// A fit belongs to the part that it was made for. Once the settings name another part or family, its programming file
// would program a part that the project no longer targets, so the fit is refused and the last programming file kept.
bool ASMDRV_FRAMEWORK::check_fit_suits_settings() const
{
    const std::optional<ACF_SETTINGS> settings = read_settings();
    if (!settings)
        return false;
    const CDB_CHIP_DB_ENTRY& chip = *get_facade()->get_chip_entry();
    // A fit without a part of its own is load_device's to refuse.
    if (chip.get_part_enum() <= DEV_PART_INVALID || chip.get_part_enum() >= DEV_PART_GENERIC)
        return true;
    const std::string& revision = get_facade()->get_revision_name();
    const std::string fitted_part = chip.get_device_name();

    const std::string device = settings->get_value(ACF_DEVICE);
    // An empty device setting, or the automatic one in any letter case, accepts whatever part the
    // Fitter chose.
    const bool names_part = !device.empty() && gen_stricmp(device, HDB_DEVICE::k_automatic) != 0;
    // Parts are compared by enum, not by spelling. The fitted part lies strictly between
    // DEV_PART_INVALID and DEV_PART_GENERIC here, so a name that resolves to either of these
    // bounds counts as another part.
    if (names_part && dstr_get_dev_part_enum_by_string(device) != chip.get_part_enum())
        return fail("Revision \"{}\" was fitted into part {}, but its settings now name part {}: run the Fitter "
                    "(palvor_fit) again",
                    revision, fitted_part, device);

    const std::string family = settings->get_value(ACF_FAMILY);
    const DEV_FAMILY_ENUM fitted_family = DEV_PART_MANAGER().get_family_of(chip.get_part_enum());
    // Tested even where the device setting names no part, since a changed family is then the one
    // sign that the fit is out of date. An empty family setting is not compared.
    if (!family.empty() && dstr_get_dev_family_enum_by_string(family) != fitted_family)
        return fail("Revision \"{}\" was fitted into part {} of family {}, but its settings now name family {}: run "
                    "the Fitter (palvor_fit) again",
                    revision, fitted_part, dstr_get_user_string(fitted_family), family);
    return true;
}

bool ASMDRV_FRAMEWORK::load_device()
{
    const CDB_CHIP_DB_ENTRY& chip = *get_facade()->get_chip_entry();
    // Asked for by the part of the fit now loaded. A null answer means that the device and its die
    // are made below in the ordinary way.
    const std::unique_ptr<ASMDRV_DEVICE_AHEAD::READY> ready =
        m_device_ahead ? m_device_ahead->take(chip.get_part_enum()) : nullptr;
    m_device_ahead.reset();
    // Both branches end with a current device, which the rest of this function and execute's error
    // handling rely on.
    if (ready)
        DMGR_UTILITY::set_current_device(ready->device);
    else if (!DMGR_UTILITY::create_device(chip.get_part_enum()))
        return fail("The part that the design was fitted into is not installed");
    if (!ASM_DDB_PROXY::supports(chip.get_base_family_enum()))
        return fail("The Assembler does not support the family of part {}", chip.get_device_name());

    const DEV_DEVICE& device = *DMGR_UTILITY::get_current_device();
    asmdrv_prepare_die_for_routing(*device.get_die_info(), chip);
    try {
        // Both sources of the die stand inside the try, so a description error from either ends as
        // a message instead of leaving the function.
        m_die = ready ? ready->take_die() : asmdb_load_die(device);
    } catch (const ASMDB_DESCRIPTION_ERROR& error) {
        return fail("Can't assemble for part {}: {}", chip.get_device_name(), error.what());
    }
    for (const DEV_DIE_INFO_TYPE kind :
         {DEV_DIE_INFO_TYPE_GID_DATABASE, DEV_DIE_INFO_TYPE_PLACE, DEV_DIE_INFO_TYPE_ROUTE})
        device.get_die_info()->load_data(kind);
    // Stays in force until the function returns, and so covers the check of the fit below.
    const HDB_CAP_INST_SCOPE names(get_facade()->get_cap_instance());
    // The check fills this through a reference, so it has to exist first. A pointer that is set
    // therefore does not mean that the check found any elements in use.
    m_routing_in_use = std::make_unique<ASMH_ROUTING_IN_USE>();
    if (const std::optional<std::string> fault =
            asmdrv_find_fit_fault(*device.get_die_info(), chip, device.get_pad_info(), *m_routing_in_use))
        return fail("The fit of revision \"{}\" does not suit part {}: {}", get_facade()->get_revision_name(),
                    chip.get_device_name(), *fault);
    return true;
}

// A constant or group that the plug-ins need and the device's assembler data lack stops the run with an error.
bool ASMDRV_FRAMEWORK::execute()
{
    try {
        return assemble();
    } catch (const ASMDB_DESCRIPTION_ERROR& error) {
        // An error that names the file of the data that is at fault needs the folder no more.
        const std::string& folder = DMGR_UTILITY::get_current_device()->get_assembler_data_path();
        const std::string_view text = error.what();
        // For a folder D, the text "D/x: no group" is posted as it stands, while "no group" gets D
        // put before it. An empty folder is a prefix of any text and adds nothing.
        if (text.starts_with(folder))
            return fail("Can't assemble for part {}: {}", get_facade()->get_chip_entry()->get_device_name(), text);
        return fail("Can't assemble for part {}: the assembler data in {}: {}",
                    get_facade()->get_chip_entry()->get_device_name(), folder, text);
    }
}

bool ASMDRV_FRAMEWORK::assemble()
{
    // Writers read the options of atoms through their names.
    const HDB_CAP_INST_SCOPE names(get_facade()->get_cap_instance());
    ASMH_RUN run(*get_facade(), *m_die);
    // Must come before the plug-ins are attached: the fabric plug-in reads the run's routing in
    // use as it makes its factory.
    if (m_routing_in_use)
        run.take_routing_in_use(std::move(*m_routing_in_use));
    // The contents have been moved away, so the pointer is cleared to keep a later call from
    // handing over the emptied object.
    m_routing_in_use.reset();
    asmdrv_attach_plug_ins(run);
    if (const CDB_ATOM_NETLIST* netlist = get_facade()->get_chip_entry()->get_atom_netlist()) {
        std::optional<std::string> fault =
            asmdrv_find_dsp_block_fault(*netlist, get_facade()->get_chip_entry()->get_base_family_enum());
        // Each further check runs only while no fault is known, so the error names the first one
        // found, before any atom is visited.
        if (!fault)
            fault = asmdrv_find_dsp_register_fault(*m_die, *netlist);
        if (!fault)
            fault = asmram_find_content_fault(*m_die, *netlist);
        if (fault)
            return fail("Can't assemble the design: {}", *fault);
    }
    // Its bits would silently keep their defaults. A group of a kind of block that the die lacks has no bits.
    for (const ASMDB_ARCH_GROUP_BASE& group : m_die->get_arch_groups())
        if (group.get_num_instances() > 0 && !run.get_writer(&group))
            return fail("No plug-in of the Assembler writes arch group {}", group.get_debug_name());

    run.visit();
    // The run ends with this function, so what write_databases needs is kept in members here.
    m_sections = run.get_subspace_sections();
    m_image = run.get_image().extract_pgmio_bitfield();
    // The visit gives no result of its own to test; errors posted along the way show up here. The
    // image is already stored by then, so a stored image does not mean success.
    return !zexe_found_errors();
}

// Dereferences m_image, so assemble must have got as far as extracting it.
bool ASMDRV_FRAMEWORK::write_databases()
{
    const CMP_FACADE& facade = *get_facade();
    const FIO_PATH path =
        facade.get_output_directory().base(facade.get_output_base_name()).extension(PGMIO_SOF_EXTENSION);
    // Only database exceptions become an error message here; others pass on to the caller.
    try {
        pgmio_write_sof(path.fullpath(), *m_image, m_sections);
    } catch (const PDB_DATABASE_EXCEPTION& error) {
        return fail("{}", error.what());
    }
    msg_post_info(fmt::format("Wrote programming file {} for part {}", path.filename(), m_image->get_name()));
    return true;
}
