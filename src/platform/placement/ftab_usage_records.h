// The fitter's statistics among the usage data of a run.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

class CDB_ATOM_NETLIST;
class MSG_POST;

struct FTAB_UTIL {
    static bool tv2_enabled();
};

// Figures by their position in the record.
class FTAB_RECORD {
public:
    using WORD = std::variant<int, float>;

    void set_word(int position, WORD value) { m_words[position] = value; }
    // The integer 0 until it is set.
    WORD get_word(int position) const { return m_words.contains(position) ? m_words.at(position) : WORD(); }

private:
    std::map<int, WORD> m_words;
};

struct FTAB_INT_PHASE_COMMON : FTAB_RECORD {};

struct FTAB_INT_CLUSTER_CONSTRAINT {
    std::string name;
    std::string value;
};

struct FTAB_INT_CLUSTER : FTAB_INT_PHASE_COMMON {
    std::vector<FTAB_INT_CLUSTER_CONSTRAINT> constraints;
};

struct FTAB_INT_PLACE : FTAB_INT_PHASE_COMMON {
    std::vector<std::pair<int, unsigned>> autofit_points;
};

// The record of the fit as a whole, with those of its attempts.
class FTAB_INTERNALS : public FTAB_RECORD {
public:
    enum POSITION : int { STATUS_CODE = 0, DESIRED_USER_SLACK = 1, FIT_ATTEMPTS = 2, PROCESSORS = 3 };
    struct ATTEMPT {
        FTAB_INT_CLUSTER cluster;
        FTAB_INT_PLACE place;
        FTAB_INT_PHASE_COMMON route;
    };

    static FTAB_INTERNALS* get_instance();
    // The attempt that the word FIT_ATTEMPTS names; null before the first.
    ATTEMPT* get_current_attempt();

private:
    std::map<int, ATTEMPT> m_attempts;
};

class FTAB_RAM_USAGE {
public:
    static FTAB_RAM_USAGE* get_instance();

    // Replaces what was collected before.
    void collect_tv2_data(const CDB_ATOM_NETLIST* netlist);
    // The number of memory atoms, by the name of the kind of block that they need.
    const std::map<std::string, int>& get_atom_counts() const { return m_atom_counts; }

private:
    std::map<std::string, int> m_atom_counts;
};

class FTAB_PLL_USAGE {
public:
    static FTAB_PLL_USAGE* get_instance();

    // Keeps only the number: a text may hold the user's names.
    void collect_msg(const MSG_POST& message);
    // How often each message about PLLs was given.
    const std::map<unsigned, int>& get_message_counts() const { return m_message_counts; }

private:
    std::map<unsigned, int> m_message_counts;
};
