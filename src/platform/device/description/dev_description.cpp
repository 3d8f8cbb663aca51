// Enters the parts of a description in the catalogue.
#include "platform/device/description/dev_description.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/base/text.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace {

void describe_block_types(const DEV_FAMILY_DESCRIPTION& family, DDKN_PLACE_INFO& grid)
{
    for (const auto& [element, primitive] : family.primitives)
        grid.describe_block_type(element).set_associated_block_type_name(primitive);
    for (const DEV_ELEMENT_ENUM element : family.basic_info.get_element_enums())
        if (family.basic_info.get_element_by_enum(element)->is_valid_2d_int_enum(DEV_ELEMENT_DESC_2D_INT_PURPOSES))
            grid.describe_block_type(element).set_multi_purpose();
}

std::shared_ptr<DEV_DEVICE> derive_device(const std::shared_ptr<const DEV_FAMILY_DESCRIPTION>& family_owner,
                                          const DEV_DIE_DESCRIPTION& description, const DEV_PART_DESCRIPTION& part)
{
    const DEV_FAMILY_DESCRIPTION& family = *family_owner;
    auto basic_info = std::make_shared<DEV_BASIC_INFO>(family.basic_info);
    basic_info->set_device_enum(description.id);
    basic_info->set_part_enum(part.id);
    basic_info->set_string_data(DEV_BASIC_INFO_STRING_DIE_NAME, description.record.name);
    basic_info->set_string_data(DEV_BASIC_INFO_STRING_DEVICE_NAME, description.record.name);

    auto die = std::make_shared<DDKN_DIE_INFO>(basic_info, description.get_nx(), description.get_ny());
    describe_block_types(family, *die->get_place_info());
    const DEV_IO_RING ring = dev_derive_die(family_owner, description, *die);
    for (const auto& [alias, element] : family.counted_as)
        basic_info->describe_element(alias).set_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT,
                                                         die->get_num_elements(element));

    auto device = std::make_shared<DEV_DEVICE>(basic_info, die);
    dev_derive_pads_and_package(family, part.package, ring, *device);
    device->get_part_info()->set_millivolts(DEV_POWER_SUPPLY_VCC, family.core_millivolts);
    device->set_assembler_data_path(family.assembler_data_path);
    return device;
}

// Databases hold the numbers of devices and parts and settings files their names, so each must be unique.
std::string find_clash(const DEV_CATALOG& catalog, const DEV_FAMILY_DESCRIPTION& family)
{
    std::set<std::string> taken;
    const auto take_part = [&](DEV_PART_ENUM part, const std::string& name) {
        return taken.insert(fmt::format("part {}", +part)).second && taken.insert(gen_toupper(name)).second;
    };
    const auto take_device = [&](DEV_DEVICE_ENUM device) {
        return taken.insert(fmt::format("die {}", +device)).second;
    };
    for (const auto& [part, record] : catalog.get_parts())
        take_part(part, record.name);
    for (const auto& [device, record] : catalog.get_devices())
        take_device(device);

    for (const DEV_DIE_DESCRIPTION& die : family.dies) {
        if (!take_device(die.id))
            return fmt::format("device {} has the id of another device", die.record.name);
        for (const DEV_PART_DESCRIPTION& part : die.parts)
            if (!take_part(part.id, part.record.name))
                return fmt::format("part {} has the id or the name of another part", part.record.name);
    }
    return {};
}

// A family's description as the catalogue found it: read, or named by its record and read only when a device of the
// family is first made. Most tools make a device of one family alone.
class FAMILY_SOURCE {
public:
    explicit FAMILY_SOURCE(std::shared_ptr<const DEV_FAMILY_DESCRIPTION> family) : m_family(std::move(family)) {}
    // The file's place is fixed now, as reading it at once would fix it, though the process may change its directory.
    FAMILY_SOURCE(std::string path, std::string text)
        : m_path(std::move(path)), m_absolute_path(std::filesystem::absolute(m_path).string()), m_text(std::move(text))
    {}

    // Null when the description can't be read after all, as when the one that it is derived from has changed since.
    std::shared_ptr<DEV_DEVICE> make_device(DEV_DEVICE_ENUM die_id, DEV_PART_ENUM part_id)
    {
        const std::shared_ptr<const DEV_FAMILY_DESCRIPTION> family = read();
        if (!family)
            return nullptr;
        for (const DEV_DIE_DESCRIPTION& die : family->dies)
            for (const DEV_PART_DESCRIPTION& part : die.parts)
                if (die.id == die_id && part.id == part_id)
                    return derive_device(family, die, part);
        return nullptr;
    }

private:
    std::shared_ptr<const DEV_FAMILY_DESCRIPTION> read()
    {
        const std::scoped_lock lock(m_mutex);
        if (m_family || m_text.empty())
            return m_family;
        std::string error;
        if (std::optional<DEV_FAMILY_DESCRIPTION> read = dev_read_description_text(m_absolute_path, m_text, &error))
            m_family = std::make_shared<const DEV_FAMILY_DESCRIPTION>(std::move(*read));
        else
            msg_post_warning(fmt::format("Can't read device description \"{}\": {}", m_path, error));
        m_text.clear(); // read once, with or without a fault
        return m_family;
    }

    std::mutex m_mutex;
    std::shared_ptr<const DEV_FAMILY_DESCRIPTION> m_family;
    std::string m_path; // as the catalogue was given it
    std::string m_absolute_path;
    std::string m_text; // until it is read
};

} // namespace

bool DEV_PAD_FUNCTION::is_vref() const
{
    return std::ranges::count(flags, DEV_PAD_BOOL_IS_VREF);
}

int DEV_DIE_DESCRIPTION::get_pad_count(int side) const
{
    return DEV_IOS_PER_CELL *
           (side == DEV_SIDE_LEFT || side == DEV_SIDE_RIGHT ? rows : static_cast<int>(columns.size()));
}

bool DEV_CATALOG::load_file(const std::string& path)
{
    std::string error, family_name;
    std::shared_ptr<FAMILY_SOURCE> source;
    std::optional<DEV_FAMILY_DESCRIPTION> read;
    if (std::optional<std::string> text = fio_read_file(path)) {
        read = dev_find_description_record(path, *text);
        if (read) {
            // Named as the catalogue names it, should the family clash with another's.
            family_name = get_family(read->family).name;
            source = std::make_shared<FAMILY_SOURCE>(path, std::move(*text));
        } else if ((read = dev_read_description_text(path, *text, &error, &family_name))) {
            dev_keep_description_record(path, *text, *read);
        }
    } else {
        read = dev_read_description(path, &error, &family_name); // which says why the file can't be read
    }
    if (read)
        error = find_clash(*this, *read);
    if (!error.empty()) {
        // The other files still describe their families, so a project of one of them compiles; one of this
        // family finds its part unknown, and is told of the file.
        msg_post_warning(fmt::format("Can't read device description \"{}\": {}", path, error));
        m_unreadable.push_back({path, family_name});
        return false;
    }

    const auto family = std::make_shared<const DEV_FAMILY_DESCRIPTION>(std::move(*read));
    if (!source)
        source = std::make_shared<FAMILY_SOURCE>(family);
    DEV_FAMILY_RECORD& record = edit_family(family->family);
    record.traits.insert(family->traits.begin(), family->traits.end());
    for (const auto& [enumeration, texts] : family->enumeration_texts)
        record.enumeration_texts[enumeration].insert(texts.begin(), texts.end());
    for (const DEV_DIE_DESCRIPTION& die : family->dies) {
        edit_device(die.id) = die.record;
        for (const DEV_PART_DESCRIPTION& part : die.parts) {
            edit_part(part.id) = part.record;
            edit_part(part.id).make_device = [source, die = die.id, part = part.id] {
                return source->make_device(die, part);
            };
        }
    }
    return true;
}
