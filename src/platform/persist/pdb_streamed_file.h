// A database written to its file as its contents come.
#pragma once

#include "platform/base/file_replacement.h"
#include "platform/persist/pdb_segment.h"

/// The file of a database whose writer hands its contents over in parts, so that they are never held whole. The file is
/// written under a temporary name and its envelope filled in at the end; only then does it replace the old one.
class PDB_STREAMED_FILE final : public PDB_SEGMENT_WRITER::DRAIN {
public:
    /// A path that names a pipe or a device takes the database whole, as pdb_write_enveloped() writes it.
    static bool can_stream(const std::string& path) { return FIO_FILE_REPLACEMENT::can_replace(path); }

    PDB_STREAMED_FILE(const std::string& path, const PDB_SEGMENT_INFO& segment,
                      FIO_DURABILITY durability = FIO_DURABILITY::FLUSHED);

    void take(std::string_view part) override;
    /// Takes the last part and replaces the old file; throws PDB_DATABASE_EXCEPTION when the file cannot be written.
    void finish(std::string_view rest);

private:
    const PDB_SEGMENT_INFO& m_segment;
    FIO_FILE_REPLACEMENT m_file;
    bool m_has_first_part = false;
    std::uint64_t m_contents_size = 0;
    std::uint32_t m_checksum = 0; // of the contents taken so far
};
