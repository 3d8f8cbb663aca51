// What a run changes in a folder of databases, kept undoable until the run is concluded: a run that fails, or that is
// killed, leaves the folder as it found it.
#pragma once

#include <string>

// At the start every file of the folder is linked into a hidden folder inside it, which is renamed into place once it
// is complete. Databases are only ever written to a temporary name and renamed, or removed, so the links go on holding
// the old contents; where the file system has no links, the files are copied. A transaction that a killed process left
// open is rolled back by the next one on the folder, and one that is open when the process exits by the exit.
// Every operation throws PDB_DATABASE_EXCEPTION when the folder cannot be kept or restored.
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
    // The folder is again what it was at the start, or at the last commit.
    void roll_back();

    // Finishes what a killed process left of a transaction on the folder.
    static void recover(const std::string& directory);

private:
    void keep();
    void set_open(bool open);

    std::string m_directory;
    bool m_open = false;
};
