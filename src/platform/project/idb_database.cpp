#include "platform/project/idb_database.h"

#include "platform/base/environment.h"
#include "platform/persist/pdb_segment.h"

#include <algorithm>

namespace {

constexpr PDB_SEGMENT_INFO k_id_field_segment = {"id fields", ".idb", 1};

std::unique_ptr<IDB_DATABASE> s_default_database;

PDB_ARCHIVE archive_of(const std::string& revision)
{
    return PDB_ARCHIVE(gen_generate_pdb_filename(revision, "cmp"));
}

// As cereal writes the list of the fields: its count, then each field's key, the index of its value's type as a 32-bit
// number, and the value. A fit gives nearly every name a truth or a number, a few bytes that go to the buffer with
// the key at once, where cereal's archive of the pair, its key and the variant took some ninety instructions a field.
template <class ENTRIES>
void write_fields(PDB_SEGMENT_WRITER& out, const ENTRIES& entries)
{
    out(cereal::make_size_tag(static_cast<cereal::size_type>(entries.size())));
    for (const auto& [key, value] : entries) {
        const auto index = static_cast<std::int32_t>(value.index());
        if (const bool* truth = std::get_if<bool>(&value)) {
            out.save_fixed(key.first, key.second, index, *truth);
        } else if (const int* number = std::get_if<int>(&value)) {
            out.save_fixed(key.first, key.second, index, *number);
        } else {
            out.save_fixed(key.first, key.second, index);
            std::visit([&](const auto& other) { out(other); }, value);
        }
    }
}

} // namespace

std::unique_ptr<IDB_DATABASE> IDB_DATABASE::create_from_disk(const std::string& revision)
{
    const PDB_ARCHIVE archive = archive_of(revision);
    if (!archive.exists(k_id_field_segment))
        return nullptr;
    std::unique_ptr<IDB_DATABASE> database = create_new_db();
    // The file holds the fields as a map of them gives them, its count and then each key and value in the order of the
    // keys, as a list of the pairs does too. A key that a damaged file gives twice keeps the first value, as the map
    // read from it did.
    std::vector<ENTRY>& entries = database->m_data;
    pdb_read_segment(archive.filename(k_id_field_segment), k_id_field_segment,
                     [&](PDB_SEGMENT_READER& in) { in(entries); });
    std::ranges::stable_sort(entries, {}, &ENTRY::first);
    const auto [end, _] = std::ranges::unique(entries, {}, &ENTRY::first);
    entries.erase(end, entries.end());
    return database;
}

void IDB_DATABASE::write_to_disk(const std::string& revision) const
{
    put_in_order();
    pdb_write_segment(archive_of(revision).filename(k_id_field_segment), k_id_field_segment,
                      [this](PDB_SEGMENT_WRITER& out) { write_fields(out, m_data); });
}

IDB_DATABASE* IDB_DATABASE::get_instance()
{
    return s_default_database.get();
}

void IDB_DATABASE::set_default(std::unique_ptr<IDB_DATABASE> database)
{
    s_default_database = std::move(database);
}

// A fit gives the names their fields in the order of the atoms, whose names mostly come in the order of their ids, so a
// field mostly goes at the end of the list, or takes the place of the last one given again.
void IDB_DATABASE::set_data(std::uint32_t name_id, IDB_FIELD field, IDB_VARIANT value)
{
    const KEY key(name_id, field);
    if (!m_data.empty() && m_data.back().first == key) {
        m_data.back().second = std::move(value);
        return;
    }
    m_is_in_order = m_is_in_order && (m_data.empty() || m_data.back().first < key);
    m_data.emplace_back(key, std::move(value));
}

const IDB_VARIANT* IDB_DATABASE::find(const KEY& key) const
{
    put_in_order();
    const auto found = std::ranges::lower_bound(m_data, key, {}, &ENTRY::first);
    return found != m_data.end() && found->first == key ? &found->second : nullptr;
}

// Of the fields given one key, the last is the one that holds: a stable sort keeps them in the order given, and the
// last of each run is kept.
void IDB_DATABASE::put_in_order() const
{
    if (m_is_in_order)
        return;
    std::ranges::stable_sort(m_data, {}, &ENTRY::first);
    std::vector<ENTRY> kept;
    kept.reserve(m_data.size());
    for (std::size_t at = 0; at < m_data.size(); ++at)
        if (at + 1 == m_data.size() || m_data[at + 1].first != m_data[at].first)
            kept.push_back(std::move(m_data[at]));
    m_data = std::move(kept);
    m_is_in_order = true;
}
