// The exports of the debug driver.
#include "comp/asmdbg/asmdbg.h"
#include "platform/base/internal_error.h"
#include "platform/base/tracked_alloc.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

// The die data that the flows read.
constexpr DEV_DIE_INFO_TYPE k_die_data[] = {DEV_DIE_INFO_TYPE_PLACE, DEV_DIE_INFO_TYPE_ROUTE};

// Whether the current action point is a synthesis copied over the fit, which the set-up refuses.
bool holds_no_fit(const ZASMDBG_FRAMEWORK& frame)
{
    const CMP_FACADE& facade = *frame.get_facade();
    const HDB_CMP_ACTION_PT_INSTANCE* cap = facade.get_cap_instance();
    return cap != nullptr && !cmp_no_fit_error(*cap, facade.get_revision_name()).empty();
}

} // namespace

void asmdbg_init_debug_env(const char* project)
{
    ZASMDBG_FRAMEWORK& frame = ZASMDBG_FRAMEWORK::instance();
    frame.set_project(project != nullptr ? project : "");
    frame.post_check_arguments();
    frame.create_facade();
    if (!frame.initialize_databases()) {
        // A synthesis in place of the fit ends the set-up with the user's error that names it, which the host reports.
        // Any other false answer leaves no database to read: going on as if the set-up had worked would read nothing.
        INTERNAL_ASSERT_TEXT(holds_no_fit(frame), "initialize_databases()");
        return;
    }

    ASMDBG_COMPILER_PROXY& proxy = ASMDBG_COMPILER_PROXY::get_instance();
    proxy.init_chip_entry();
    ASMDBG_DEBUG_ENV& env = ASMDBG_DEBUG_ENV::get_instance();
    const CDB_CHIP_DB_ENTRY& chip = *proxy.get_chip_entry();
    env.m_atom_netlist = chip.get_atom_netlist();
    INTERNAL_ASSERT_TEXT(env.m_atom_netlist != nullptr, "atom_netlist != NULL");

    const DEV_DEVICE* device = proxy.get_device();
    DEV_DIE_INFO* die_info = proxy.get_die_info();
    INTERNAL_ASSERT_TEXT(die_info != nullptr, "die_info != NULL");
    for (const DEV_DIE_INFO_TYPE data : k_die_data)
        INTERNAL_ASSERT_TEXT(die_info->load_data(data), "Unable to load device data");
    env.m_die_info = die_info;

    const DEV_PART_ENUM dev_part_enum = chip.get_part_enum();
    INTERNAL_ASSERT_TEXT(dev_part_enum != DEV_PART_INVALID && dev_part_enum != DEV_PART_GENERIC,
                         "(dev_part_enum != DEV_PART_INVALID) && (dev_part_enum != DEV_PART_GENERIC)");
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    INTERNAL_ASSERT_TEXT(basic_info != nullptr, "basic_info != NULL");
    env.m_pad_info = device->get_pad_info();
    INTERNAL_ASSERT_TEXT(env.m_pad_info != nullptr, "pad_info != NULL");
    env.m_pkg_info = device->get_pkg_info();
    INTERNAL_ASSERT_TEXT(env.m_pkg_info != nullptr, "pkg_info != NULL");
    env.m_device_text = dstr_get_debug_string(basic_info->get_device_enum());
    env.m_part_text = dstr_get_user_string(basic_info->get_part_enum());

    const CMP_FACADE* facade = frame.get_facade();
    INTERNAL_ASSERT_TEXT(facade != nullptr, "facade != NULL");
    env.init_output_path(*facade, chip);
}

void asmdbg_run_debug_flow(std::vector<const char*>* arguments)
{
    INTERNAL_ASSERT_TEXT(arguments != nullptr && !arguments->empty(), "Missing the name of the debug flow to run !");
    const std::string name = arguments->front() != nullptr ? arguments->front() : "";
    arguments->erase(arguments->begin());
    std::unique_ptr<ASMDBG_DEBUG_FLOW> flow = ASMDBG_DEBUG_FLOW_SERVER::get_instance().create_flow(name, *arguments);
    if (!flow)
        INTERNAL_ERROR(fmt::format("Could not find a debug flow with the name \"{}\"", name));
    ASMDBG_DEBUG_FLOW& running = *flow;
    ASMDBG_DEBUG_ENV::get_instance().add_flow(std::move(flow));
    running.setup();
    running.run();
    running.finish();
}

void asmdbg_dump_ffit_file(const char*) {}
