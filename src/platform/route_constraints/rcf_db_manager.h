// The routing constraints that a fit keeps on disk under a base name.
#pragma once

#include "platform/base/file_system.h"

#include <future>
#include <latch>
#include <memory>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
class RCF_INTERFACE_WRAPPER;
class RCF_PLACEMENTS_LET_GO;
struct RCF_PLACEMENT_RECORD;

class RCF_DB_MANAGER {
public:
    static std::string get_file_name(const std::string& base_name) { return base_name + ".rcfdb"; }
    /// False, with an error for the user, when the database cannot be written.
    static bool save_pdb(const std::string& base_name, const RCF_INTERFACE_WRAPPER* wrapper);
    /// Writes the set as save_pdb does, the same bytes, but leaves the flush to the disk to the system: for a copy that
    /// only a later attempt of the same run reads back, which need not wait for the disk.
    static bool save_scratch_pdb(const std::string& base_name, const RCF_INTERFACE_WRAPPER* wrapper);
    /// Writes the bytes that save_scratch_pdb() writes of a set that holds the nets of `nets_of` and the placement
    /// records given, and throws PDB_DATABASE_EXCEPTION where save_scratch_pdb() would tell the user, for a copy
    /// written on a thread of its own while the process reads the same nets, which nothing changes meanwhile. The
    /// caller's thread has removed the database first (remove_pdb).
    static void write_scratch_pdb(const std::string& base_name, const RCF_INTERFACE_WRAPPER& nets_of,
                                  const RCF_PLACEMENTS_LET_GO& placements);
    /// Writes the set as save_pdb does and keeps it, so that the next load of the database in this process takes the
    /// set as it stands rather than reading the file back: a fit reads at once the routing that its merge wrote.
    static bool save_pdb_and_keep(const std::string& base_name, std::unique_ptr<RCF_INTERFACE_WRAPPER> wrapper);
    /// Writes what RCF_INTERFACE_WRAPPER::collect() gathers from the netlist in `mode` as save_pdb would write that
    /// set, net by net as the routing is walked, so that the set is never held; a netlist without routing leaves no
    /// database behind. False, with an error for the user, when the database cannot be written or removed.
    static bool save_collected_pdb(const std::string& base_name, const CDB_ATOM_NETLIST& netlist, int mode);
    /// Lets go of a set that save_pdb_and_keep kept and no load took, and of a read that RCF_DB_READ_AHEAD::start_early
    /// began and no start() took.
    static void forget_kept();
    /// A new set, prepared after loading and owned by the caller; null, with an error for the user, when the database
    /// is missing or cannot be read.
    static RCF_INTERFACE_WRAPPER* load_pdb(const std::string& base_name);
    static bool exists_pdb(const std::string& base_name);
    /// True when the database is gone, also when there was none.
    static bool remove_pdb(const std::string& base_name);
    /// False when there is nothing to copy or the copy cannot be written.
    static bool copy_pdb(const std::string& from_base_name, const std::string& to_base_name);
    /// Gives the database of the base name the file that the set was read from, where the set holds just what that
    /// file holds (RCF_INTERFACE_WRAPPER::get_unchanged_source) and the file stands as it was read: the bytes that
    /// save_scratch_pdb() would write, without writing them, as a recompile that keeps all of the earlier routing
    /// hands it on. False, with nothing changed, where the set or the file has changed or the file cannot be shared.
    static bool share_unchanged_source(const std::string& base_name, const RCF_INTERFACE_WRAPPER& set);
};

/// A load of a set's database that a thread of its own reads while the caller's thread goes on with other work, for the
/// tens of megabytes of a whole design's kept routing. The read posts nothing: what the load would tell the user is
/// told on the caller's thread when the set is taken, in its place among the caller's own messages. A file that was
/// replaced or removed meanwhile, or a set that the process kept for it since, is loaded then as load_pdb() loads it.
class RCF_DB_READ_AHEAD {
public:
    /// Starts reading the database of the base name; null where there is no file, where the set that the process keeps
    /// is the file's, which the load takes, and where no thread can be started.
    /// A read that start_early() began of the same file is taken as it goes on.
    static std::unique_ptr<RCF_DB_READ_AHEAD> start(const std::string& base_name);
    /// Starts reading the database of the base name for the process's next start() of it, as soon as the file is what
    /// that start() will ask for: the read has the time between. Nothing where start() would give null.
    static void start_early(const std::string& base_name);

    RCF_DB_READ_AHEAD(std::string path, const FIO_FILE_IDENTITY& stamp);
    RCF_DB_READ_AHEAD(const RCF_DB_READ_AHEAD&) = delete;
    RCF_DB_READ_AHEAD& operator=(const RCF_DB_READ_AHEAD&) = delete;
    /// Waits for a read that nobody took, and lets its set go.
    ~RCF_DB_READ_AHEAD();

    /// What RCF_DB_MANAGER::load_pdb(base_name) answers at this moment, and tells the user, once the read is finished.
    /// Called once, and take() not at all.
    RCF_INTERFACE_WRAPPER* load(const std::string& base_name);
    /// Whether the read is of what RCF_DB_MANAGER::load_pdb(base_name) would read at this moment: the file as it was
    /// when the read opened it, which no set kept since stands for. Waits until the read has the file's contents, and
    /// no longer: the read of the set may go on.
    bool is_of_the_file(const std::string& base_name) const;
    /// The set as read, once the read is finished, and what its load tells the user, told now; null where the file
    /// could not be read. For a caller that asked is_of_the_file() when it chose the read, and that takes the set
    /// later, whatever has become of the file since. Called once, and load() not at all.
    RCF_INTERFACE_WRAPPER* take();

private:
    std::string m_path;
    FIO_FILE_IDENTITY m_stamp;                    // of the file before the read opened it
    std::unique_ptr<RCF_INTERFACE_WRAPPER> m_set; // the read's own until it is finished
    std::latch m_bound{1};                        // let go once the read has the file's contents, or has failed
    std::future<void> m_read;                     // the failure that a load would post, where it failed
};
