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
#include "platform/persist/pdb_segment.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

// The version rises with every change of the layout, and of what the record holds of a description.
constexpr PDB_SEGMENT_INFO k_record_segment = {"device description record", ".record", 4};

// The device library's file, whatever the spelling of the path by which the loader found it: "bin/../lib/..." for a
// tool, and a path relative to the directory that a Tcl shell ran in when it loaded a package, which must be resolved
// before the host changes directory.
const std::string& library_path()
{
    static const std::string s_path = [] {
        Dl_info self{};
        if (dladdr(reinterpret_cast<const void*>(&library_path), &self) == 0 || !self.dli_fname)
            return std::string();
        std::error_code unresolved;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(self.dli_fname, unresolved);
        return unresolved ? std::string(self.dli_fname) : resolved.string();
    }();
    return s_path;
}

[[maybe_unused]] const std::string& s_resolved_at_load = library_path();

// The reader that checked the description: its rules change with the library, which any build replaces.
const std::string& reader_identity()
{
    static const std::string s_identity = [] {
        const std::string& library = library_path();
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

// The fields of a record, listed once for writing and reading alike: ids and numbers as 32-bit numbers, texts and
// lists with cereal's counts, as every database holds them.
class RECORD_WRITER {
public:
    explicit RECORD_WRITER(PDB_SEGMENT_WRITER& out) : m_out(out) {}

    template <class NUMBER>
    void number(const NUMBER& value)
    {
        m_out.save_fixed(static_cast<std::int32_t>(value));
    }
    void truth(const bool& value) { m_out.save_fixed(value); }
    void text(const std::string& text)
    {
        count(text.size());
        m_out.saveBinary(text.data(), text.size());
    }
    template <class ENUM>
    void ids(const std::set<ENUM>& ids)
    {
        count(ids.size());
        for (const ENUM id : ids)
            number(id);
    }
    template <class ITEM, class FIELDS>
    void list(const std::vector<ITEM>& items, FIELDS fields)
    {
        count(items.size());
        for (const ITEM& item : items)
            fields(*this, item);
    }
    template <class ITEM, class FIELDS>
    void optional(const std::optional<ITEM>& item, FIELDS fields)
    {
        truth(item.has_value());
        if (item)
            fields(*this, *item);
    }
    template <class TEXTS>
    void enumeration_texts(const TEXTS& enumerations)
    {
        count(enumerations.size());
        for (const auto& [enumeration, texts] : enumerations) {
            text(enumeration);
            count(texts.size());
            for (const auto& [value, name] : texts) {
                number(value);
                text(name);
            }
        }
    }

private:
    void count(std::size_t count) { m_out.save_fixed(static_cast<std::uint64_t>(count)); }

    PDB_SEGMENT_WRITER& m_out;
};

class RECORD_READER {
public:
    explicit RECORD_READER(PDB_SEGMENT_READER& in) : m_in(in) {}

    template <class NUMBER>
    void number(NUMBER& value)
    {
        std::int32_t number = 0;
        m_in.load_fixed(number);
        value = static_cast<NUMBER>(number);
    }
    void truth(bool& value) { m_in.load_fixed(value); }
    void text(std::string& text) { text = m_in.load_text(); }
    template <class ENUM>
    void ids(std::set<ENUM>& ids)
    {
        for (std::uint64_t count = m_in.load_count(); count > 0; --count) {
            ENUM id{};
            number(id);
            ids.insert(ids.end(), id);
        }
    }
    template <class ITEM, class FIELDS>
    void list(std::vector<ITEM>& items, FIELDS fields)
    {
        for (std::uint64_t count = m_in.load_count(); count > 0; --count)
            fields(*this, items.emplace_back());
    }
    template <class ITEM, class FIELDS>
    void optional(std::optional<ITEM>& item, FIELDS fields)
    {
        bool is_present = false;
        truth(is_present);
        if (is_present)
            fields(*this, item.emplace());
    }
    template <class TEXTS>
    void enumeration_texts(TEXTS& enumerations)
    {
        for (std::uint64_t count = m_in.load_count(); count > 0; --count) {
            std::string enumeration;
            text(enumeration);
            auto& texts = enumerations[enumeration];
            for (std::uint64_t values = m_in.load_count(); values > 0; --values) {
                int value = 0;
                number(value);
                text(texts[value]);
            }
        }
    }

private:
    PDB_SEGMENT_READER& m_in;
};

// Each takes the record's writer or reader, and what it writes from or reads into.
constexpr auto k_part_fields = [](auto& record, auto& part) {
    auto& fields = part.record;
    record.number(part.id);
    record.text(fields.name);
    record.number(fields.device);
    record.text(fields.package);
    record.number(fields.pin_count);
    record.number(fields.io_count);
    record.number(fields.speed);
    record.number(fields.temperature_grade);
    record.number(fields.variant);
    record.number(fields.core_millivolts);
    record.ids(fields.traits);
};

constexpr auto k_die_fields = [](auto& record, auto& die) {
    auto& fields = die.record;
    record.number(die.id);
    record.text(fields.name);
    record.number(fields.family);
    record.number(fields.base_device);
    record.ids(fields.traits);
    record.number(fields.lcell_count);
    record.truth(fields.is_soc);
    record.number(fields.memory_bits);
    record.number(fields.dsp_element_count);
    record.list(die.parts, k_part_fields);
};

constexpr auto k_family_fields = [](auto& record, auto& family) {
    record.number(family.family);
    record.ids(family.traits);
    record.enumeration_texts(family.enumeration_texts);
    record.list(family.dies, k_die_fields);
};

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
struct RECORD_KEY {
    std::string reader;
    std::string place;
    std::string digest;
    std::optional<DEV_DESCRIPTION_SOURCE> base;
};

RECORD_KEY make_key(const std::string& path, std::string_view text, const std::optional<DEV_DESCRIPTION_SOURCE>& base)
{
    return {.reader = reader_identity(), .place = place_of(path), .digest = dev_digest_description(text), .base = base};
}

constexpr auto k_source_fields = [](auto& record, auto& source) {
    record.text(source.path);
    record.text(source.digest);
};

constexpr auto k_key_fields = [](auto& record, auto& key) {
    record.text(key.reader);
    record.text(key.place);
    record.text(key.digest);
    record.optional(key.base, k_source_fields);
};

// The key names the description's place and the device library as text, which a path that is not UTF-8 is not.
bool can_name(const RECORD_KEY& key)
{
    try {
        for (const std::string* text : {&key.reader, &key.place})
            static_cast<void>(nlohmann::json(*text).dump());
        if (key.base)
            static_cast<void>(nlohmann::json(key.base->path).dump());
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

// The base that the record names still holds the text that it names.
bool matches_key(const RECORD_KEY& key, const std::string& path, std::string_view text)
{
    if (key.reader != reader_identity() || key.place != place_of(path) || key.digest != dev_digest_description(text))
        return false;
    if (!key.base)
        return true;
    const std::optional<std::string> base_text = fio_read_file(key.base->path);
    return base_text && key.base->digest == dev_digest_description(*base_text);
}

} // namespace

// A folder's descriptions are few, and a base is digested again for each family derived from it: the digests of the
// texts digested last are kept with the texts, and a text that equals one of them takes its digest.
std::string dev_digest_description(std::string_view text)
{
    constexpr std::size_t k_kept_digests = 16;
    static std::mutex s_mutex;
    static std::map<std::string, std::string, std::less<>> s_digests; // by text
    const std::scoped_lock lock(s_mutex);
    if (const auto kept = s_digests.find(text); kept != s_digests.end())
        return kept->second;
    if (s_digests.size() == k_kept_digests)
        s_digests.clear();
    return s_digests.emplace(text, ZTL_MD5().update(text).hex_digest()).first->second;
}

std::optional<DEV_FAMILY_DESCRIPTION> dev_find_description_record(const std::string& path, std::string_view text)
{
    if (!FIO_FILE_SYSTEM::exists(record_path(path)))
        return std::nullopt;
    RECORD_KEY key;
    DEV_FAMILY_DESCRIPTION family;
    try {
        pdb_read_segment(record_path(path), k_record_segment, [&](PDB_SEGMENT_READER& in) {
            RECORD_READER record(in);
            k_key_fields(record, key);
            k_family_fields(record, family);
        });
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return std::nullopt;
    }
    if (!matches_key(key, path, text))
        return std::nullopt;
    return family;
}

// Written as every database is, under a name of this process's own and then renamed, so that another tool that reads
// or writes the record meanwhile finds the old record or the new one, whole; what a tool killed while it wrote the
// record left is removed then. A folder that can't be written keeps no record, nor does one whose path, or the device
// library's, is not text that a record can name.
void dev_keep_description_record(const std::string& path, std::string_view text, const DEV_FAMILY_DESCRIPTION& family)
{
    const RECORD_KEY key = make_key(path, text, family.base);
    if (!can_name(key))
        return;
    try {
        pdb_write_segment(record_path(path), k_record_segment, [&](PDB_SEGMENT_WRITER& out) {
            RECORD_WRITER record(out);
            k_key_fields(record, key);
            k_family_fields(record, family);
        });
    } catch (const PDB_DATABASE_EXCEPTION&) {
    }
}
