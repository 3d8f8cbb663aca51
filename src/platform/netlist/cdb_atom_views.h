// Typed views of atoms. CDB_ATOM_NODE::create() makes them by the atom's type; reach them through its casts.
#pragma once

#include "platform/netlist/cdb_atom_node.h"

#include <map>
#include <string>
#include <string_view>

/// A port of a partition: one input, DB_DATA_IN, and one output, DB_DATA_OUT.
class CDB_ATOM_BOUNDARY_PORT : public CDB_ATOM_NODE {
public:
    static constexpr int k_jtag_port_kind = 1;

    /// Null until the terminal is created.
    CDB_ATOM_ITERM* get_single_iterm() const { return get_input_term_by_type(DB_DATA_IN); }
    CDB_ATOM_OTERM* get_single_oterm() const { return get_output_term_by_type(DB_DATA_OUT); }
    /// The tools inserted the port; the design does not have it.
    bool is_tool_inserted() const { return get_or(CGA_BOOL_TOOL_INSERTED_PORT, false); }
    void set_tool_inserted(bool inserted) { set(CGA_BOOL_TOOL_INSERTED_PORT, inserted); }
    bool is_pass_through() const { return get_or(CGA_BOOL_PASS_THROUGH_PORT, false); }
    void set_pass_through(bool pass_through) { set(CGA_BOOL_PASS_THROUGH_PORT, pass_through); }
    int get_port_kind() const { return get_or(CGA_INT_PORT_KIND, 0); }
    void set_port_kind(int kind) { set(CGA_INT_PORT_KIND, kind); }

private:
    friend class CDB_ATOM_NODE;
    using CDB_ATOM_NODE::CDB_ATOM_NODE;
};

/// A logic cell that holds a LUT, a carry function and a register in one atom.
class CDB_ATOM_DKN_LCELL : public CDB_ATOM_NODE {
public:
    CDB_LUTMASK get_sum_lutmask() const { return get_or(CGA_LUTMASK_SUM, {}); }
    CDB_LUTMASK get_carry_lutmask() const { return get_or(CGA_LUTMASK_CARRY, {}); }
    /// With `uses_carry_in`, the table's third input is the carry in rather than input C.
    void set_sum_lutmask(const CDB_LUTMASK& mask, bool uses_carry_in);
    void set_carry_lutmask(const CDB_LUTMASK& mask, bool uses_carry_in);

private:
    friend class CDB_ATOM_NODE;
    using CDB_ATOM_NODE::CDB_ATOM_NODE;
};

/// An atom whose ports and parameters go by name. Its terminals have the types DB_GENERIC_IN and DB_GENERIC_OUT, and
/// get_wysiwyg_port_name() tells them apart.
class CDB_ATOM_GENERIC : public CDB_ATOM_NODE {
public:
    using NAMED_PARAMETERS = std::map<std::string, CGA_VALUE, std::less<>>;

    using CDB_ATOM_NODE::create_input_term;
    using CDB_ATOM_NODE::create_output_term;
    using CDB_ATOM_NODE::get_input_term_by_type;
    using CDB_ATOM_NODE::get_output_term_by_type;
    CDB_ATOM_ITERM* get_input_term_by_type(std::string_view port, std::uint16_t index = 0) const;
    CDB_ATOM_OTERM* get_output_term_by_type(std::string_view port, std::uint16_t index = 0) const;
    CDB_ATOM_ITERM* create_input_term(std::string_view port, std::uint16_t index = 0);
    CDB_ATOM_OTERM* create_output_term(std::string_view port, std::uint16_t index = 0);

    /// A read is false when the parameter is absent or of the other kind. Enumerated values are their texts.
    bool get_enum_data(std::string_view name, std::string* value) const;
    bool get_bitvec_data(std::string_view name, ZTL_BOOL_VECTOR* bits) const;
    void set_enum_data(const std::string& name, std::string value) { m_named[name] = std::move(value); }
    void set_bitvec_data(const std::string& name, ZTL_BOOL_VECTOR bits) { m_named[name] = std::move(bits); }
    const NAMED_PARAMETERS& get_named_parameters() const { return m_named; }

private:
    friend class CDB_ARCHIVER;
    friend class CDB_ATOM_NODE;
    using CDB_ATOM_NODE::CDB_ATOM_NODE;

    NAMED_PARAMETERS m_named;
};
