// What a run changes in a folder of databases, kept undoable until the run is concluded: a run that fails, or that is
// killed, leaves the folder as it found it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The contents of a file in parts, for a file too large to be held whole: each call appends the next part to the text
// that it is given, which the writer has emptied, and answers whether another part follows.
using DBM_OUTPUT_PARTS = std::function<bool(std::string& part)>;

// At the start every file of the folder is linked into a hidden folder inside it, which is renamed into place once it
// is complete. Databases are only ever written to a temporary name and renamed, or removed, so the links go on holding
// the old contents; where the file system has no links, the files are copied. A transaction that a killed process left
// open is rolled back by the next one on the folder, and one that is open when the process exits by the exit.
// Every operation throws PDB_DATABASE_EXCEPTION when the folder cannot be kept or restored.
//
// A file outside the folder that tells what its databases hold, as the pin-out file of a fit, goes with them: its new
// contents wait beside it under a hidden name, listed inside the folder, until the commit renames them into place; a
// roll back removes them. A commit that a killed process left half done is finished by the next transaction.
//
// The files that the run writes in the folder, and those that wait beside it, are flushed behind the run
// (FIO_DEFERRED_FLUSHES): the commit waits for them before it lets the kept folder go, and a flush that fails fails
// the commit, which leaves the transaction to be rolled back.
class FIO_DEFERRED_FLUSHES;

class DBM_TRANSACTION {
public:
    // Creates the folder when it is missing.
    explicit DBM_TRANSACTION(std::string directory);
    // Rolls back unless the transaction was concluded.
    ~DBM_TRANSACTION();
    DBM_TRANSACTION(const DBM_TRANSACTION&) = delete;
    DBM_TRANSACTION& operator=(const DBM_TRANSACTION&) = delete;

    // The files that the run has written stay, and the next change can be undone back to them.
    void commit();
    // The files that the run has written stay, and the transaction is concluded: nothing is kept for a change that
    // follows, which a roll back would not undo. For the end of a run, so that the folder's files are not linked
    // again only to be let go.
    void commit_and_end();
    // The folder is again what it was at the start, or at the last commit.
    void roll_back();

    // A file that goes with the databases takes these contents, or is removed, when the transaction commits. A pipe
    // or a device takes them at once. False, with a sentence in `error` that names the file, when it cannot be
    // written.
    bool write_output(const std::string& path, std::string_view contents, std::string* error);
    // The same, with each part written as it comes, but to a pipe or a device, which takes the contents whole.
    bool write_output(const std::string& path, const DBM_OUTPUT_PARTS& parts, std::string* error);
    bool remove_output(const std::string& path, std::string* error);

    // Finishes what a killed process left of a transaction on the folder.
    static void recover(const std::string& directory);
    // The transaction open on the folder, or null.
    static DBM_TRANSACTION* find_open(const std::string& directory);

private:
    void keep();
    // Lets the kept folder go and puts the files that go with the databases in place; answers the sentence that names
    // one that could not be written, or nothing.
    std::string conclude();
    void set_open(bool open);
    bool list_output(const std::string& target, bool is_removed, std::string* error);
    // Lists a file that the contents will replace, and answers where they wait; empty when it cannot be written.
    std::string begin_output(const std::string& path, std::string* error);

    std::string m_directory;
    bool m_open = false;
    std::map<std::string, int> m_outputs;            // the entry of each file that goes with the databases, by its path
    std::unique_ptr<FIO_DEFERRED_FLUSHES> m_flushes; // of the files that the run writes, while it is open
};

// Writes or removes a file that goes with the project's databases: through the transaction open on them, or at once
// when none is, as outside a run.
bool dbm_write_output(const std::string& path, std::string_view contents, std::string* error);
bool dbm_write_output(const std::string& path, const DBM_OUTPUT_PARTS& parts, std::string* error);
bool dbm_remove_output(const std::string& path, std::string* error);
