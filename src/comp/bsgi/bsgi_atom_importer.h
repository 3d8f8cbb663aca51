// The atom import: every atom of the fitted design becomes a node of the block netlist, every pad a top-level pin, and
// every connection a net named after the output that drives it.
#pragma once

#include <string>

class BSG_NETLIST;
class BSG_NODE;
class CDB_ATOM_NODE;
class CUT_ATOM_PARAMETER;

// A name of a pin or block port, split: "d[3](n)" is the base name "d_n_" with bus index 3.
struct BSGI_PIN_NAME {
    std::string base_name;
    int bus_index = 0;
};
BSGI_PIN_NAME parse_pin_name(const std::string& name);

// Writes an atom parameter as a Verilog literal.
class BSGI_CDB_ATOM_PARAMETER_IMPORTER {
public:
    virtual ~BSGI_CDB_ATOM_PARAMETER_IMPORTER() = default;

    // By the parameter's type; a type without a literal form is an internal error.
    void import(std::string& text, const CUT_ATOM_PARAMETER& param) const;

    virtual void import_integer(std::string& text, const CUT_ATOM_PARAMETER& param) const;
    virtual void import_string(std::string& text, const CUT_ATOM_PARAMETER& param) const;
    virtual void import_bit_vector(std::string& text, const CUT_ATOM_PARAMETER& param) const;
    virtual void import_enum(std::string& text, const CUT_ATOM_PARAMETER& param) const;
    virtual void import_hex_string(std::string& text, const CUT_ATOM_PARAMETER& param) const;
    virtual void import_bool(std::string& text, const CUT_ATOM_PARAMETER& param) const;
};

class BSGI_CDB_ATOM_IMPORTER {
public:
    explicit BSGI_CDB_ATOM_IMPORTER(BSG_NETLIST* netlist) : m_netlist(netlist) {}
    virtual ~BSGI_CDB_ATOM_IMPORTER() = default;

    void import_atom(const CDB_ATOM_NODE* atom) const;

private:
    BSG_NODE* import_as_node(const CDB_ATOM_NODE* atom) const;
    void import_parameters(const CDB_ATOM_NODE* atom, BSG_NODE* node) const;
    void import_ports(const CDB_ATOM_NODE* atom, BSG_NODE* node) const;
    void import_as_pin(const CDB_ATOM_NODE* atom) const;
    static void fix_logic_cell_ports(BSG_NODE* node);
    static void fix_register_ports(BSG_NODE* node);

    BSG_NETLIST* m_netlist;
};
