/*
 * Takes a project from its settings to a written programming file in two steps that share the
 * model pointer and the output path. Opening fills both and makes the assigned part current;
 * assembling refuses to run while the pointer is null. The routing dump uses neither member and
 * reads the current device instead, so it relies on the part that opening has created. Failures
 * are posted as messages, and the methods return no status.
 */
#include "host/palvor_asm2/asm2_project_proxy.h"

#include "platform/base/environment.h"
#include "platform/base/message.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/pjc_project.h"

#include <iostream>

namespace {

// Keeps references and copies nothing, so it must not outlive the chip and the string given to it;
// the one use below is a temporary that lasts for a single call.
class PROJECT_DATA : public ASM2_IPROJECT_DATA {
public:
    PROJECT_DATA(const DBCM_CHIP& chip, const std::string& output) : m_chip(chip), m_output(output) {}

    std::string get_device_name() const override { return m_chip.get_device_name(); }
    const DBCM_CHIP& get_bcm_chip() const override { return m_chip; }
    const DBCM_DEVICE& get_bcm_device() const override { return m_chip.get_device(); }
    const char* get_output_file_name() const override { return m_output.c_str(); }

private:
    const DBCM_CHIP& m_chip;
    const std::string& m_output;
};

} // namespace

void ASM2_PROJECT_PROXY::open_project_data(const std::string& name)
{
    // Cleared before anything can fail, so that a failed open leaves no model of the previous
    // project for assemble_project to write.
    m_chip = nullptr;
    if (PJC_PROJECT::get_current_project())
        PJC_PROJECT::close();
    std::string error;
    if (!zcu_open_project(name, "", &error)) {
        msg_post_error(error);
        return;
    }
    make_assigned_device_current();
    DBCM_DB_MANAGER& manager = DBCM_DB_MANAGER::get_or_create_instance();
    manager.forget();
    // A read that fails leaves here; the message about a missing model is for a read that went
    // through and gave no chip.
    if (!pdb_try([&] { m_chip = manager.read_chip(); }))
        return;
    const std::string revision = ZCU_FRAMEWORK::get_zcu_instance()->get_cap();
    if (!m_chip)
        msg_post_error(fmt::format("Revision {} has no block-configuration model: {} is missing", revision,
                                   DBCM_DB_MANAGER::get_database_path()));
    // Joined without a separator, so the directory must end with its own: "out/" and revision
    // "top" give "out/top.sof".
    m_output = gen_get_project_output_directory() + revision + ".sof";
}

void ASM2_PROJECT_PROXY::make_assigned_device_current()
{
    // Dereferences the current project unchecked, so this may run only after a project was opened.
    const std::string device =
        PJC_PROJECT::get_current_project()->get_active_revision()->get_settings().get_value(ACF_DEVICE);
    // A part that is not installed leaves no device, which dump_re_network then reports.
    if (const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(device); part != DEV_PART_INVALID)
        DMGR_UTILITY::create_device(part);
}

void ASM2_PROJECT_PROXY::assemble_project()
{
    if (!m_chip) {
        msg_post_error("No project with a block-configuration model is open. Run \"open_project_data\" first.");
        return;
    }
    bcmasm_get_iscripting0().open_project(PROJECT_DATA(*m_chip, m_output));
    msg_post_info(fmt::format("Wrote programming file {} for device {}", m_output, m_chip->get_device_name()));
}

void ASM2_PROJECT_PROXY::dump_re_network(const std::vector<std::string>& arguments)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DDKN_DIE_INFO* die = device && device->get_die_info() ? device->get_die_info()->get_ddkn_die_info() : nullptr;
    if (!die) {
        msg_post_error("No device with a routing graph is current");
        return;
    }
    const DDKN_ROUTE_INFO& routing = *die->get_route_info();
    for (const std::string& name : arguments) {
        const DEV_GLOBAL_ID gid = routing.get_global_id(name);
        const DDKN_ROUTE_ELEMENT* element = routing.get_route_element(gid);
        // An unknown name is reported and skipped, and the names after it are still listed.
        if (!element) {
            msg_post_error(fmt::format("No routing element is named {}", name));
            continue;
        }
        std::cout << name << " ->";
        for (const DEV_GLOBAL_ID fanout : routing.get_fanouts(gid))
            std::cout << " " << die->get_element_name(fanout);
        std::cout << "\n";
    }
    std::cout << std::flush;
}
