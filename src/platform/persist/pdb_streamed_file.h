// A database written to its file as its contents come.
#pragma once

#include "platform/base/file_replacement.h"
#include "platform/persist/pdb_segment.h"

#include <memory>

/// The file of a database whose writer hands its contents over in parts, so that they are never held whole. The file is
/// written under a temporary name and its envelope filled in at the end; only then does it replace the old one.
class PDB_STREAMED_FILE final : public PDB_SEGMENT_WRITER::DRAIN {
public:
    /// A path that names a pipe or a device takes the database whole, as pdb_write_enveloped() writes it.
    static bool can_stream(const std::string& path) { return FIO_FILE_REPLACEMENT::can_replace(path); }

    PDB_STREAMED_FILE(const std::string& path, const PDB_SEGMENT_INFO& segment,
                      FIO_DURABILITY durability = FIO_DURABILITY::FLUSHED, FIO_AT_STOP at_stop = FIO_AT_STOP::KEPT);

    void take(std::string_view part, FIO_BYTES_OWNER owner) override;
    /// Takes the last part and fills in the envelope; the file then holds the whole database, with this stamp.
    PDB_STAMP seal(std::string_view rest);
    /// Replaces the old file with the sealed one; throws PDB_DATABASE_EXCEPTION when the file cannot be written.
    void commit();

private:
    void append(std::string_view part, FIO_NEXT_PART next, FIO_BYTES_OWNER owner = {});

    const PDB_SEGMENT_INFO& m_segment;
    FIO_FILE_REPLACEMENT m_file;
    bool m_has_first_part = false;
    std::uint64_t m_contents_size = 0;
    std::uint32_t m_checksum = 0; // of the contents taken so far
};

/// A database file that is written whole but replaces the file of its path only when committed; dropped uncommitted, it
/// leaves the old file as it was. A save whose files must take their names in an order can so write the later ones
/// while the disk still takes the earlier, and then commit them in their order.
class PDB_WRITTEN_SEGMENT {
public:
    /// Of a file that is streamed, or of none for contents that were written whole, as a pipe takes them.
    PDB_WRITTEN_SEGMENT(std::unique_ptr<PDB_STREAMED_FILE> file, const PDB_STAMP& stamp)
        : m_file(std::move(file)), m_stamp(stamp)
    {}

    /// What pdb_read_stamp() reads of the file once it is committed.
    const PDB_STAMP& stamp() const { return m_stamp; }
    /// Throws PDB_DATABASE_EXCEPTION when the file cannot be written; the old file then stays.
    void commit();

private:
    std::unique_ptr<PDB_STREAMED_FILE> m_file; // null for contents written whole, and once committed
    PDB_STAMP m_stamp;
};

/// The contents of a database file, made and sealed in memory ahead of the file's write: a thread can make the contents
/// of files that another thread then writes, in the order and the flush group of its own. The file gets the bytes that
/// pdb_write_segment() would give it.
class PDB_SEALED_SEGMENT {
public:
    /// `room` is taken for the contents at once, where it is known about how large they will be: a database that is
    /// written again at each compile is mostly about the size of its last file.
    PDB_SEALED_SEGMENT(const PDB_SEGMENT_INFO& segment, const std::function<void(PDB_SEGMENT_WRITER&)>& write,
                       std::size_t room = 0);

    /// Replaces the file of the path as pdb_write_segment() does, with the contents written from where they lie, which
    /// they are then the file's to free; throws PDB_DATABASE_EXCEPTION when the file cannot be written, and the old
    /// file then stays.
    void write(const std::string& path) &&;

private:
    std::unique_ptr<PDB_SEGMENT_WRITER> m_contents; // with the envelope filled in
};

/// As pdb_write_segment(), but the file takes its name only at PDB_WRITTEN_SEGMENT::commit(). One written beside checks
/// that may still fail leaves nothing where the process stops at an internal error before the commit
/// (FIO_AT_STOP::REMOVED). A path that cannot be streamed takes the contents whole at once.
PDB_WRITTEN_SEGMENT pdb_write_segment_uncommitted(const std::string& path, const PDB_SEGMENT_INFO& segment,
                                                  const std::function<void(PDB_SEGMENT_WRITER&)>& write,
                                                  FIO_DURABILITY durability = FIO_DURABILITY::FLUSHED,
                                                  FIO_AT_STOP at_stop = FIO_AT_STOP::KEPT);
