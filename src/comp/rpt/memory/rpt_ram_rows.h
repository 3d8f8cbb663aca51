// Gathers the slices of RAM atoms into one record for each logical memory.
#pragma once

#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_ram_info.h"

#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class RPT_COLLECTOR;
class RUTIL_RAM_ESTIMATOR;

// Texts in the order in which they were first met.
class RPT_LOCATION_LIST {
public:
    bool contains(const std::string& text) const { return m_members.contains(text); }
    // False when the list has it already.
    bool add(const std::string& text);
    const std::vector<std::string>& texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
    std::unordered_set<std::string> m_members;
};

struct RPT_RAM_PORT {
    // Takes the slice's sizes unless the port has some, and widens what is implemented to hold the slice.
    void add_slice(const CDB_RAM_SLICE_INFO& slice);
    bool is_used() const { return width != 0; }

    int depth = 0;
    int width = 0;
    bool reg_input = false;
    bool reg_output = false;
    // What the slices implement.
    int first_address = 0;
    int last_address = 0;
    std::set<unsigned> bits;
};

struct RPT_RAM_STANDARD_ROW {
    std::string name;
    std::string type;
    std::string mode;
    std::string clock_mode;
    std::string mif = "None";
    std::string dcd_mode;
    std::string mixed_rdw_mode;
    std::string porta_rdw_mode;
    std::string portb_rdw_mode;
    RPT_LOCATION_LIST locations;
    std::map<DEV_ELEMENT_ENUM, int> blocks;
    RPT_RAM_PORT porta;
    RPT_RAM_PORT portb;
    int n_size = 0;
    int n_implementation_bits = 0;
};

class RPT_RAM_ROWS {
public:
    // The estimator may be null.
    RPT_RAM_ROWS(const RPT_COLLECTOR& collector, const RUTIL_RAM_ESTIMATOR* estimator)
        : m_collector(collector), m_estimator(estimator)
    {}

    void process_ram_atom(const CDB_ATOM_NODE* atom);
    // A LUT RAM cell that is one bit of a memory, and one that has a slice for each output.
    void process_lutram_atom(const CDB_ATOM_NODE* atom);
    void process_hram_atom(const CDB_ATOM_NODE* atom);

    // In the order of their creation.
    const std::deque<RPT_RAM_STANDARD_ROW>& rows() const { return m_rows; }

private:
    RPT_RAM_STANDARD_ROW* find_row(const std::string& name) const;
    RPT_RAM_STANDARD_ROW& add_row(RPT_RAM_STANDARD_ROW row);
    RPT_RAM_STANDARD_ROW describe_ram_atom(const CDB_ATOM_NODE* atom) const;
    void add_ram_row(const CDB_ATOM_NODE* atom, RPT_RAM_STANDARD_ROW row, const CDB_ATOM_OTERM* output,
                     const CDB_RAM_SLICE_INFO& slice, const std::string& location);

    const RPT_COLLECTOR& m_collector;
    const RUTIL_RAM_ESTIMATOR* m_estimator;
    std::deque<RPT_RAM_STANDARD_ROW> m_rows;
    std::unordered_map<std::string, RPT_RAM_STANDARD_ROW*> m_row_by_name;
};
