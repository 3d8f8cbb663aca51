// The record beside a device description that was read without a fault: what the catalogue takes from it, so that
// a tool does not parse and check again every description that it only lists. A record counts only for the text that
// it was written for, by the same reader, in the same place: it is keyed by the digest of the description's text, of
// the text of the description that it is derived from, by the description's place, and by the suite's version and the
// device library's file. A record that is missing, damaged, stale or of another layout is ignored; the description is
// then read and the record written anew.
#include "platform/device/description/dev_description.h"

#include "platform/base/file_system.h"
#include "platform/base/version_info.h"
#include "platform/base/ztl_md5.h"
#include "platform/persist/pdb_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <dlfcn.h>
#include <filesystem>

namespace {

using JSON = nlohmann::json;

// The version rises with every change of the layout, and of what the record holds of a description.
constexpr PDB_SEGMENT_INFO k_record_segment = {"device description record", ".record", 3};

// The reader that checked the description: its rules change with the library, which any build replaces.
const std::string& reader_identity()
{
    static const std::string s_identity = [] {
        Dl_info self{};
        std::string library;
        if (dladdr(reinterpret_cast<const void*>(&reader_identity), &self) != 0 && self.dli_fname)
            library = self.dli_fname;
        std::error_code no_size;
        const std::uintmax_t size = std::filesystem::file_size(library, no_size);
        return fmt::format("{} {} {} {}", ver_get_full_version(), library, no_size ? 0 : size,
                           FIO_FILE_SYSTEM::get_modification_time(library).value_or(0));
    }();
    return s_identity;
}

std::string record_path(const std::string& description_path)
{
    return description_path + k_record_segment.extension;
}

template <class ENUM>
JSON write_ids(const std::set<ENUM>& ids)
{
    JSON list = JSON::array();
    for (const ENUM id : ids)
        list.push_back(static_cast<int>(id));
    return list;
}

template <class ENUM>
std::set<ENUM> read_ids(const JSON& list)
{
    std::set<ENUM> ids;
    for (const JSON& id : list.get_ref<const JSON::array_t&>())
        ids.insert(static_cast<ENUM>(id.get<int>()));
    return ids;
}

template <class ENUM>
ENUM read_id(const JSON& value)
{
    return static_cast<ENUM>(value.get<int>());
}

JSON write_part(const DEV_PART_DESCRIPTION& part)
{
    const DEV_PART_RECORD& record = part.record;
    return {{"id", +part.id},
            {"name", record.name},
            {"device", +record.device},
            {"package", record.package},
            {"pin_count", record.pin_count},
            {"io_count", record.io_count},
            {"speed", +record.speed},
            {"temperature_grade", +record.temperature_grade},
            {"variant", +record.variant},
            {"core_millivolts", record.core_millivolts},
            {"traits", write_ids(record.traits)}};
}

DEV_PART_DESCRIPTION read_part(const JSON& value)
{
    DEV_PART_DESCRIPTION part{.id = read_id<DEV_PART_ENUM>(value.at("id")), .record = {}, .package = {}};
    DEV_PART_RECORD& record = part.record;
    record.name = value.at("name").get<std::string>();
    record.device = read_id<DEV_DEVICE_ENUM>(value.at("device"));
    record.package = value.at("package").get<std::string>();
    record.pin_count = value.at("pin_count").get<int>();
    record.io_count = value.at("io_count").get<int>();
    record.speed = read_id<DEV_SPEED_ENUM>(value.at("speed"));
    record.temperature_grade = read_id<DEV_TEMPERATURE_ENUM>(value.at("temperature_grade"));
    record.variant = read_id<DEV_FAMILY_VARIANT_ENUM>(value.at("variant"));
    record.core_millivolts = value.at("core_millivolts").get<int>();
    record.traits = read_ids<DEV_PART_TRAIT_ENUM>(value.at("traits"));
    return part;
}

JSON write_die(const DEV_DIE_DESCRIPTION& die)
{
    const DEV_DEVICE_RECORD& record = die.record;
    JSON parts = JSON::array();
    for (const DEV_PART_DESCRIPTION& part : die.parts)
        parts.push_back(write_part(part));
    return {{"id", +die.id},
            {"name", record.name},
            {"family", +record.family},
            {"base_device", +record.base_device},
            {"traits", write_ids(record.traits)},
            {"lcell_count", record.lcell_count},
            {"is_soc", record.is_soc},
            {"memory_bits", record.memory_bits},
            {"dsp_element_count", record.dsp_element_count},
            {"parts", std::move(parts)}};
}

DEV_DIE_DESCRIPTION read_die(const JSON& value)
{
    DEV_DIE_DESCRIPTION die{.id = read_id<DEV_DEVICE_ENUM>(value.at("id")), .record = {}};
    DEV_DEVICE_RECORD& record = die.record;
    record.name = value.at("name").get<std::string>();
    record.family = read_id<DEV_FAMILY_ENUM>(value.at("family"));
    record.base_device = read_id<DEV_DEVICE_ENUM>(value.at("base_device"));
    record.traits = read_ids<DEV_DEVICE_TRAIT_ENUM>(value.at("traits"));
    record.lcell_count = value.at("lcell_count").get<int>();
    record.is_soc = value.at("is_soc").get<bool>();
    record.memory_bits = value.at("memory_bits").get<int>();
    record.dsp_element_count = value.at("dsp_element_count").get<int>();
    for (const JSON& part : value.at("parts").get_ref<const JSON::array_t&>())
        die.parts.push_back(read_part(part));
    return die;
}

JSON write_enumeration_texts(const DEV_FAMILY_DESCRIPTION& family)
{
    JSON enumerations = JSON::object();
    for (const auto& [enumeration, texts] : family.enumeration_texts) {
        JSON& values = enumerations[enumeration] = JSON::array();
        for (const auto& [value, text] : texts)
            values.push_back({value, text});
    }
    return enumerations;
}

void read_enumeration_texts(const JSON& enumerations, DEV_FAMILY_DESCRIPTION& family)
{
    for (const auto& [enumeration, values] : enumerations.get_ref<const JSON::object_t&>()) {
        std::map<int, std::string>& texts = family.enumeration_texts[enumeration];
        for (const JSON& value : values.get_ref<const JSON::array_t&>())
            texts.emplace(value.at(0).get<int>(), value.at(1).get<std::string>());
    }
}

// Where the description lies, whatever the spelling of its path. A record holds in its own place alone: a copy of a
// folder of descriptions derives its families from the bases beside it, which may have been edited since apart from
// those that the records name.
std::string place_of(const std::string& description_path)
{
    std::error_code unresolved;
    const std::filesystem::path place = std::filesystem::weakly_canonical(description_path, unresolved);
    return unresolved ? std::filesystem::absolute(description_path).lexically_normal().string() : place.string();
}

// The keys that the record must match: the reader, the description's place, and the texts that it was read from.
JSON write_key(const std::string& path, std::string_view text, const std::optional<DEV_DESCRIPTION_SOURCE>& base)
{
    JSON key = {{"reader", reader_identity()}, {"place", place_of(path)}, {"digest", dev_digest_description(text)}};
    if (base)
        key["base"] = {{"path", base->path}, {"digest", base->digest}};
    return key;
}

// The base that the record names still holds the text that it names.
bool matches_key(const JSON& key, const std::string& path, std::string_view text)
{
    if (key.at("reader") != reader_identity() || key.at("place") != place_of(path) ||
        key.at("digest") != dev_digest_description(text))
        return false;
    if (!key.contains("base"))
        return true;
    const JSON& base = key.at("base");
    const std::optional<std::string> base_text = fio_read_file(base.at("path").get<std::string>());
    return base_text && base.at("digest") == dev_digest_description(*base_text);
}

} // namespace

std::string dev_digest_description(std::string_view text)
{
    return ZTL_MD5().update(text).hex_digest();
}

std::optional<DEV_FAMILY_DESCRIPTION> dev_find_description_record(const std::string& path, std::string_view text)
{
    if (!FIO_FILE_SYSTEM::exists(record_path(path)))
        return std::nullopt;
    try {
        const JSON record = JSON::parse(pdb_read_file(record_path(path), k_record_segment));
        if (!matches_key(record.at("key"), path, text))
            return std::nullopt;
        DEV_FAMILY_DESCRIPTION family;
        family.family = read_id<DEV_FAMILY_ENUM>(record.at("family"));
        family.traits = read_ids<DEV_FAMILY_TRAIT_ENUM>(record.at("traits"));
        read_enumeration_texts(record.at("enumeration_texts"), family);
        for (const JSON& die : record.at("dies").get_ref<const JSON::array_t&>())
            family.dies.push_back(read_die(die));
        return family;
    } catch (const PDB_DATABASE_EXCEPTION&) {
    } catch (const JSON::exception&) {
    }
    return std::nullopt;
}

// Written as every database is, under a name of this process's own and then renamed, so that another tool that reads
// or writes the record meanwhile finds the old record or the new one, whole; what a tool killed while it wrote the
// record left is removed then. A folder that can't be written keeps no record, nor does one whose path, or the device
// library's, is not text that a record can hold.
void dev_keep_description_record(const std::string& path, std::string_view text, const DEV_FAMILY_DESCRIPTION& family)
{
    JSON dies = JSON::array();
    for (const DEV_DIE_DESCRIPTION& die : family.dies)
        dies.push_back(write_die(die));
    const JSON record = {{"key", write_key(path, text, family.base)},
                         {"family", +family.family},
                         {"traits", write_ids(family.traits)},
                         {"enumeration_texts", write_enumeration_texts(family)},
                         {"dies", std::move(dies)}};
    std::string contents;
    try {
        contents = record.dump();
    } catch (const JSON::exception&) {
        return;
    }
    try {
        pdb_write_file(record_path(path), k_record_segment, contents);
    } catch (const PDB_DATABASE_EXCEPTION&) {
    }
}
