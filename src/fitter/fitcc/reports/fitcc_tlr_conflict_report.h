#pragma once

#include <set>
#include <string>

class HDB_INSTANCE_NAME;

// A node whose region and whose location were assigned equally specifically, so that the region was dropped.
class FITCC_TLR_CONFLICT_RPT_ENTRY {
public:
    FITCC_TLR_CONFLICT_RPT_ENTRY(const HDB_INSTANCE_NAME* node_name, std::string tlr_str, std::string loc_str,
                                 std::string source_str);

    const HDB_INSTANCE_NAME* get_node_name() const { return m_node_name; }
    const std::string& get_tlr_str() const { return m_tlr_str; }
    const std::string& get_loc_str() const { return m_loc_str; }
    const std::string& get_source_str() const { return m_source_str; }
    int get_sequence_number() const { return m_sequence_number; }

private:
    const HDB_INSTANCE_NAME* m_node_name;
    std::string m_tlr_str;
    std::string m_loc_str;
    std::string m_source_str;
    int m_sequence_number;
};

// By name id, then in the order of building.
struct FITCC_TLR_CONFLICT_ENTRY_COMPARATOR {
    bool operator()(const FITCC_TLR_CONFLICT_RPT_ENTRY& lhs, const FITCC_TLR_CONFLICT_RPT_ENTRY& rhs) const;
};

class FITCC_TLR_CONFLICT_REPORT {
public:
    FITCC_TLR_CONFLICT_REPORT();
    ~FITCC_TLR_CONFLICT_REPORT(); // flushes
    FITCC_TLR_CONFLICT_REPORT(const FITCC_TLR_CONFLICT_REPORT&) = delete;
    FITCC_TLR_CONFLICT_REPORT& operator=(const FITCC_TLR_CONFLICT_REPORT&) = delete;

    void add_entry(const FITCC_TLR_CONFLICT_RPT_ENTRY& entry) { m_conflict_entries.insert(entry); }
    // Appends the entries to the table of the report's current folder. The user is warned when the table is made.
    void flush();

private:
    std::set<FITCC_TLR_CONFLICT_RPT_ENTRY, FITCC_TLR_CONFLICT_ENTRY_COMPARATOR> m_conflict_entries;
};
