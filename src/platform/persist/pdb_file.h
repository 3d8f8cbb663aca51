// The envelope of every database on disk: a magic number, the kind and version of the contents, their size and a
// checksum. A file is replaced atomically, so a killed process leaves the previous one readable.
#pragma once

#include "platform/base/file_replacement.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// The one exception of the platform. Its text is a sentence for the user that names the file.
class PDB_DATABASE_EXCEPTION : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a kind of database file holds. The version rises with every change of its contents' layout.
struct PDB_SEGMENT_INFO {
    const char* kind;      // "atom netlist"
    const char* extension; // ".cdb"
    std::uint32_t version;
};

// A set of database files under one stem, such as "db/top.cmp", with one file for each kind of segment.
class PDB_ARCHIVE {
public:
    explicit PDB_ARCHIVE(std::string stem) : m_stem(std::move(stem)) {}

    const std::string& get_name() const { return m_stem; }
    std::string filename(const PDB_SEGMENT_INFO& segment) const { return m_stem + segment.extension; }
    bool exists(const PDB_SEGMENT_INFO& segment) const;
    bool remove(const PDB_SEGMENT_INFO& segment) const; // true when the file is gone

private:
    std::string m_stem;
};

// Creates the directory when it is missing. Throws PDB_DATABASE_EXCEPTION.
void pdb_write_file(const std::string& path, const PDB_SEGMENT_INFO& segment, std::string_view contents);
// The bytes of a database file in front of its contents: the magic number and the header.
inline constexpr std::size_t k_pdb_envelope_bytes = 32;
// As pdb_write_file(), for a file whose first k_pdb_envelope_bytes are room for the envelope, which this fills in, and
// the rest its contents: a large database is then written without a copy.
void pdb_write_enveloped(const std::string& path, const PDB_SEGMENT_INFO& segment, std::span<char> file);
// The two halves of pdb_write_enveloped(), for a file whose contents are made and sealed ahead of its write, which may
// be on another thread: the envelope filled in, and then the file written as it stands.
void pdb_seal_envelope(const PDB_SEGMENT_INFO& segment, std::span<char> file);
// A file handed over with its owner is written from where it lies.
void pdb_write_sealed(const std::string& path, std::string_view file, FIO_BYTES_OWNER owner = {});
// Throws PDB_DATABASE_EXCEPTION for a file that is missing, damaged, of another kind or of another version.
std::string pdb_read_file(const std::string& path, const PDB_SEGMENT_INFO& segment);

// The contents of a database file. A regular file's pages are mapped as the system keeps them, so that a large
// database is neither copied nor put into memory that the system must first clear; another file is read into memory
// that nothing cleared beforehand.
class PDB_CONTENTS {
public:
    /// Frees the block that holds the contents.
    struct RELEASE {
        std::size_t mapped_length; // 0 for memory of the allocator
        void operator()(char* block) const;
    };

    PDB_CONTENTS(std::unique_ptr<char[]> bytes, std::size_t size)
        : m_block(bytes.release(), RELEASE{0}), m_view(m_block.get(), size)
    {}
    PDB_CONTENTS(std::unique_ptr<char[], RELEASE> block, std::string_view view)
        : m_block(std::move(block)), m_view(view)
    {}

    std::string_view view() const { return m_view; }

private:
    std::unique_ptr<char[], RELEASE> m_block;
    std::string_view m_view; // within the block
};
// As pdb_read_file(), for a reader that takes the contents as they lie.
PDB_CONTENTS pdb_read_contents(const std::string& path, const PDB_SEGMENT_INFO& segment);
// Throws PDB_DATABASE_EXCEPTION for a file that is missing or damaged, whatever it holds.
void pdb_check_file(const std::string& path);

// The check of pdb_check_file(), begun on a thread of its own so that the caller goes on meanwhile, as the merge of the
// kept partitions does while the tens of megabytes of the routing that it names as the earlier routing are summed. The
// check posts nothing: its failure is thrown on the caller's thread, where the caller asks for the check.
class PDB_CHECK_AHEAD {
public:
    /// Starts checking the file; null where it is no regular file or no thread can be started.
    static std::unique_ptr<PDB_CHECK_AHEAD> start(const std::string& path);

    struct STATE;
    explicit PDB_CHECK_AHEAD(std::unique_ptr<STATE> state);
    PDB_CHECK_AHEAD(const PDB_CHECK_AHEAD&) = delete;
    PDB_CHECK_AHEAD& operator=(const PDB_CHECK_AHEAD&) = delete;
    /// Waits for a check that nobody asked for.
    ~PDB_CHECK_AHEAD();

    /// What pdb_check_file(path) does at this moment, once the check begun ahead is finished: that check's answer where
    /// it was of this path and the file is still the one that it began on, or else a check made now. Called once.
    void check(const std::string& path);

private:
    std::unique_ptr<STATE> m_state;
};

// What tells the contents of a database file from others: their size and checksum, as its header gives them. Zero for
// none.
struct PDB_STAMP {
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;
    bool operator==(const PDB_STAMP&) const = default;
};
// Reads only the header. Throws PDB_DATABASE_EXCEPTION for a file that is missing or is no database.
PDB_STAMP pdb_read_stamp(const std::string& path);
// The first `count` bytes of the contents of a database file of the segment, or all of them where it holds fewer,
// read without the rest and so not checked: for a caller that guesses from the head of a large file what it holds
// before it is read whole. Throws PDB_DATABASE_EXCEPTION, as a read does, for a file that is missing, is no database,
// or is of another kind or version.
std::string pdb_read_head(const std::string& path, const PDB_SEGMENT_INFO& segment, std::size_t count);

// Whether two files hold the same bytes from `from` on, read side by side a block at a time and not checked, so that
// files that differ early, as the name trees of two stages of one design do in their stamps, are hardly read, and no
// file is held whole. False where either cannot be read.
bool pdb_have_same_bytes(const std::string& file, const std::string& other, std::size_t from = 0);

// Runs the access, and turns its exception into an error for the user and the answer false.
bool pdb_try(const std::function<void()>& access);

class FIO_FLUSH_GROUP;
// Puts the files of the group in place; throws PDB_DATABASE_EXCEPTION, naming the first that could not be written, when
// it and those after it keep their old contents.
void pdb_finish_writes(FIO_FLUSH_GROUP& writes);

[[noreturn]] void pdb_throw_damaged(const std::string& path, std::string_view reason);
