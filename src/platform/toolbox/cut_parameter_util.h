// The parameters of an atom as typed texts, in the form in which netlist writers print them.
#pragma once

#include "platform/ids/dev_family.h"

#include <string>
#include <vector>

class CDB_ATOM_NODE;

// One parameter: its name, the kind of its value and the value as text.
class CUT_ATOM_PARAMETER {
public:
    // The kinds, by the numbers that writers switch on. BOOL is never listed: a boolean has no literal form here.
    enum TYPE : int { INTEGER = 1, STRING = 2, HEX_STRING = 3, BOOL = 4, BIT_VECTOR = 5, ENUM = 6 };

    CUT_ATOM_PARAMETER(std::string name, TYPE type, std::string value)
        : m_name(std::move(name)), m_type(type), m_value(std::move(value))
    {}

    const std::string& get_name() const { return m_name; }
    TYPE get_type() const { return m_type; }
    // An integer in decimal, a string or enumeration value as it is, a bit vector as 0s and 1s with the highest bit
    // first, a hex string as hexadecimal digits with the highest first.
    const std::string& get_value() const { return m_value; }

private:
    std::string m_name;
    TYPE m_type;
    std::string m_value;
};

class CUT_PARAMETER_UTIL {
public:
    explicit CUT_PARAMETER_UTIL(DEV_FAMILY_ENUM family) : m_family(family) {}

    // The atom's parameters that have a literal form: integers, texts, enumerations, bit vectors and LUT masks, in
    // the order of their kinds and ids (named ones of a generic atom by name). `with_defaults` also lists the values
    // that the atom takes from its type; `lower_case_names` gives names such as "lut_mask" instead of "LUT_MASK".
    std::vector<CUT_ATOM_PARAMETER> get_parameter_list(const CDB_ATOM_NODE* atom, bool with_defaults,
                                                       bool lower_case_names) const;

    DEV_FAMILY_ENUM get_family() const { return m_family; }

private:
    DEV_FAMILY_ENUM m_family;
};
