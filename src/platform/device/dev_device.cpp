/*
 * Answers lookups in a device's supply, cell and delay records, creates the records that a device
 * owns, and narrows a device to the I/O pins that it shares with others. That narrowing first
 * reads the package and pad records of all the members and only then edits the device's own, so
 * none of these may have been removed before.
 */
#include "platform/device/dev_device.h"
#include "platform/device/dev_asm_info.h"

#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/device/dloc_translator.h"

namespace {

std::vector<int> without_trailing_zeros(std::vector<int> key)
{
    // {3, 0, 0} becomes {3} and {0, 0} becomes the empty key, while {0, 3} stays. Reading and
    // writing a delay both pass through here; otherwise {3} and {3, 0} would be separate entries.
    while (!key.empty() && key.back() == 0)
        key.pop_back();
    return key;
}

bool is_io_pin(const DEV_DEVICE& device, int pin)
{
    // The first pad decides for the whole pin; a pin without pads is no I/O pin.
    const std::vector<int>& pads = device.get_pkg_info()->get_list_of_pad_ids(pin);
    return !pads.empty() && device.get_pad_info()->get_pad(pads.front())->get_bool_data(DEV_PAD_BOOL_IS_IO_PAD);
}

void withdraw_io_pin(DEV_PIN& pin, DEV_PAD_INFO& pads)
{
    pin.set_bool_data(DEV_PIN_BOOL_IS_BONDED_TO_IO, false);
    for (const int pad_id : pin.pad_ids) {
        DEV_PAD& pad = *pads.get_pad(pad_id);
        for (const auto flag : {DEV_PAD_BOOL_IS_BONDED, DEV_PAD_BOOL_IS_IO_PAD, DEV_PAD_BOOL_IS_USER_IO})
            pad.set_bool_data(flag, false);
        pad.set_bool_data(DEV_PAD_BOOL_IS_NON_MIGRATABLE);
    }
}

} // namespace

int DEV_PART_INFO::get_millivolts(DEV_POWER_SUPPLY_ENUM supply) const
{
    const auto found = m_millivolts.find(supply);
    return found == m_millivolts.end() ? 0 : found->second;
}

const char* DEV_CL_INFO::get_cell_name(int cell_id) const
{
    const CELL* cell = find(cell_id);
    return cell ? cell->name.c_str() : nullptr;
}

int DEV_CL_INFO::get_cell_record_type(int cell_id) const
{
    const CELL* cell = find(cell_id);
    return cell ? cell->record_type : 0;
}

int DEV_CL_INFO::get_building_block_count(int cell_id) const
{
    const CELL* cell = find(cell_id);
    return cell ? cell->building_block_count : 0;
}

// Writes *value only when it returns true, so the caller's value survives a miss.
bool DEV_CL_INFO::get_record_value(int cell_id, DEV_CL_FIELD_ENUM field, int* value) const
{
    const CELL* cell = find(cell_id);
    if (!cell || !cell->fields.contains(field))
        return false;
    *value = cell->fields.at(field);
    return true;
}

const DEV_CL_INFO::CELL* DEV_CL_INFO::find(int cell_id) const
{
    const auto found = m_cells.find(cell_id);
    return found == m_cells.end() ? nullptr : &found->second;
}

int DTM_NODE::get_delay(std::vector<int> key) const
{
    const auto found = m_delays.find(without_trailing_zeros(std::move(key)));
    return found == m_delays.end() ? -1 : found->second;
}

void DTM_NODE::set_delay(std::vector<int> key, int picoseconds)
{
    m_delays[without_trailing_zeros(std::move(key))] = picoseconds;
}

// The translator receives the device while it is still being built: members declared before
// m_translator exist by then, later ones don't.
DEV_DEVICE::DEV_DEVICE(std::shared_ptr<DEV_BASIC_INFO> basic_info, std::shared_ptr<DEV_DIE_INFO> die_info)
    : m_basic_info(std::move(basic_info)), m_die_info(std::move(die_info)),
      m_pad_info(std::make_unique<DEV_PAD_INFO>()), m_pkg_info(std::make_unique<DEV_PKG_INFO>()),
      m_migration_info(std::make_unique<DEV_MIGRATION_INFO>()), m_translator(std::make_unique<DLOC_TRANSLATOR>(*this)),
      m_asm_info(std::make_unique<DEV_ASM_INFO>())
{}

// Defined here because a unique_ptr needs the complete type to delete its record, and the header
// only declares those types.
DEV_DEVICE::~DEV_DEVICE() = default;

DEV_CL_INFO& DEV_DEVICE::describe_cell_library()
{
    if (!m_cl_info)
        m_cl_info = std::make_shared<DEV_CL_INFO>();
    return *m_cl_info;
}

void DEV_DEVICE::remove_pad_and_pkg_info()
{
    m_pad_info.reset();
    m_pkg_info.reset();
}

void DEV_DEVICE::migrate_to(const std::vector<const DEV_DEVICE*>& members)
{
    const int pin_count = m_pkg_info->get_number_of_pins();
    // Every pin starts as shared, and one member without a matching I/O pin is enough to clear it.
    // With no members, nothing is withdrawn.
    std::vector<bool> is_shared(pin_count, true);
    *m_migration_info = {};
    for (const DEV_DEVICE* member : members) {
        std::vector<int> mapping;
        for (int pin = 0; pin < pin_count; ++pin) {
            const std::string& name = m_pkg_info->get_pin_string_data(pin, DEV_PIN_STRING_USER_PIN_NAME);
            // Pins are matched by user name, as ids may differ: if this device's pin 5 is the
            // member's pin 9, mapping[5] is 9.
            mapping.push_back(member->m_pkg_info->get_pin_id_by_string(name));
            if (!is_io_pin(*member, mapping.back()))
                is_shared[pin] = false;
        }
        m_migration_info->add_part(member->m_basic_info->get_part_enum(), *member->m_pkg_info, std::move(mapping));
    }

    for (int pin_id = 0; pin_id < pin_count; ++pin_id) {
        DEV_PIN& pin = m_pkg_info->edit_pin(pin_id);
        pin.set_string_data(DEV_PIN_STRING_MIGRATION_PIN_NAME, pin.get_string_data(DEV_PIN_STRING_USER_PIN_NAME));
        // A pin that is not I/O on this device keeps its flags, whatever the members have there.
        if (!is_shared[pin_id] && is_io_pin(*this, pin_id))
            withdraw_io_pin(pin, *m_pad_info);
    }
}
