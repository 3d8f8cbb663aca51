// The compilation log: rows of text that one stage leaves for the reports of a later one.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

enum LOGDB_TYPE : int { LOGDB_TYPE_SYNTHESIS = 1, LOGDB_TYPE_FITTER = 2 };

enum LOGDB_ENTRY_KIND : int {
    LOGDB_IO_RULES_SUMMARY = 5,
    LOGDB_IO_RULES_DETAILS = 6,
    LOGDB_IO_RULES_MATRIX = 7,
    LOGDB_PLL_MIF_MISMATCH = 15,
    LOGDB_DLL = 16,
    LOGDB_DQS = 17,
    LOGDB_DQ = 18,
    LOGDB_PLL_COMPENSATED_INPUT = 19,
    LOGDB_TRANSCEIVER_RECONFIGURATION = 20,
};

struct LOGDB_DATABASE_ENTRY {
    LOGDB_ENTRY_KIND kind;
    std::vector<std::string> strings;
};

class LOGDB_DATABASE {
public:
    /// Chooses the log of this process, in the database directory, and drops the one that was loaded.
    static void initialize(const std::string& revision, LOGDB_TYPE type);
    /// Loads the chosen log unless it is loaded; one without a file loads as empty. False when none was chosen, or
    /// its file is damaged, which is reported as an error.
    static bool load_database();
    /// Null until a log is loaded.
    static LOGDB_DATABASE* get_database();
    /// Writes the loaded log. False when that fails, which is reported as an error.
    static bool commit_database();
    static void unload_database();

    /// The file of a revision's log of a stage.
    static std::string get_file_name(const std::string& revision, LOGDB_TYPE type);
    /// True when the file is gone, also when there was none.
    static bool delete_database_file(const std::string& revision, LOGDB_TYPE type);
    /// False when there is nothing to copy.
    static bool copy_database_file(const std::string& revision, LOGDB_TYPE from, LOGDB_TYPE to);

    void add_entry(LOGDB_ENTRY_KIND kind, std::vector<std::string> strings);
    /// Drops the entries of those kinds, keeping the others in their order.
    void remove_entries(std::initializer_list<LOGDB_ENTRY_KIND> kinds);
    const std::vector<LOGDB_DATABASE_ENTRY>& get_entries() const { return m_entries; }
    int get_number_of_entries() const { return static_cast<int>(m_entries.size()); }
    const LOGDB_DATABASE_ENTRY& get_entry(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }

private:
    std::vector<LOGDB_DATABASE_ENTRY> m_entries;
};
