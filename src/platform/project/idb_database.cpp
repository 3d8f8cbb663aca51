#include "platform/project/idb_database.h"

#include "platform/base/environment.h"
#include "platform/persist/pdb_segment.h"

namespace {

constexpr PDB_SEGMENT_INFO k_id_field_segment = {"id fields", ".idb", 1};

std::unique_ptr<IDB_DATABASE> s_default_database;

PDB_ARCHIVE archive_of(const std::string& revision)
{
    return PDB_ARCHIVE(gen_generate_pdb_filename(revision, "cmp"));
}

} // namespace

std::unique_ptr<IDB_DATABASE> IDB_DATABASE::create_from_disk(const std::string& revision)
{
    const PDB_ARCHIVE archive = archive_of(revision);
    if (!archive.exists(k_id_field_segment))
        return nullptr;
    std::unique_ptr<IDB_DATABASE> database = create_new_db();
    pdb_read_segment(archive.filename(k_id_field_segment), k_id_field_segment,
                     [&](PDB_SEGMENT_READER& in) { in(database->m_data); });
    return database;
}

void IDB_DATABASE::write_to_disk(const std::string& revision) const
{
    pdb_write_segment(archive_of(revision).filename(k_id_field_segment), k_id_field_segment,
                      [this](PDB_SEGMENT_WRITER& out) { out(m_data); });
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
// field is first offered to the end of the table, where it then goes without a search.
void IDB_DATABASE::set_data(std::uint32_t name_id, IDB_FIELD field, IDB_VARIANT value)
{
    m_data.insert_or_assign(m_data.end(), {name_id, field}, std::move(value));
}
