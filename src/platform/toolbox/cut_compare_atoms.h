// Whether two atoms are configured alike: their types, their parameters and the properties of their inputs. Which
// items count is up to a derived class, one overridable filter for each kind of parameter and one for inputs.
#pragma once

#include "platform/ids/cdb_atom_type.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/netlist/cga_parameters.h"

#include <array>
#include <string>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;

// What is compared of an input that both atoms may have.
enum CUT_COMPARE_CHECK_TYPE : int {
    CUT_COMPARE_CHECK_PRESENCE = 0,  // both have the input, or neither
    CUT_COMPARE_CHECK_INVERSION = 1, // both invert it, or neither
    CUT_COMPARE_CHECK_CONSTANT = 2,  // both tie it to the same constant, or neither ties it
    CUT_COMPARE_CHECK_DELAY = 3,     // both have the same user delay and delay chain
};

class CUT_COMPARE_ATOMS {
public:
    static constexpr std::size_t k_num_debug_switches = 6;

    // While any of these developer switches is on, each difference is written as a debug line. Null is no switch.
    explicit CUT_COMPARE_ATOMS(const char* debug_switch = nullptr, const char* debug_switch_2 = nullptr,
                               const char* debug_switch_3 = nullptr, const char* debug_switch_4 = nullptr,
                               const char* debug_switch_5 = nullptr, const char* debug_switch_6 = nullptr);
    virtual ~CUT_COMPARE_ATOMS() = default;

    // Same type, the same value for every parameter that the filters let through (one that only one atom has is a
    // difference), alike inputs, and the derived class's own test. Connections are the caller's to compare.
    bool are_atoms_equivalent(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other);
    // What the last comparison found first; empty when the atoms were equivalent.
    const std::string& get_difference() const { return m_difference; }

    // The filters: true when the item takes part in the comparison. By default everything does.
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port, int index,
                                      CUT_COMPARE_CHECK_TYPE check) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_BOOL_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_INT_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_UINT_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_ENUM_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_STRING_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_TIME_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_BITVEC_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_LUTMASK_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_FLAG_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_HDBID_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_INT_VEC_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_UINT_VEC_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_ENUM_VEC_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OTERM_VEC_DATA_ENUM id) const;
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CDB_RAM_PORT_ENUM id) const;
    // A further test of the derived class, asked last.
    virtual bool are_atoms_equivalent_custom(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other);

private:
    bool is_valid_key(CDB_ATOM_TYPE type, CGA_KEY key) const;
    bool are_parameters_equivalent(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other);
    bool are_inputs_equivalent(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other);
    bool are_inputs_alike(CDB_ATOM_TYPE type, const CDB_ATOM_ITERM* input, const CDB_ATOM_ITERM* other);
    bool is_present_alike(CDB_ATOM_TYPE type, const CDB_ATOM_ITERM* input);
    bool differ(std::string what);

    std::array<const char*, k_num_debug_switches> m_debug_switches;
    std::string m_difference;
};
