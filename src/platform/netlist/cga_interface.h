// Reading and writing the parameters of atoms by id, in the form that the assembler and the reports use.
#pragma once

#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_atom_node.h"

#include <type_traits>

/// A read answers whether the atom has the parameter, and leaves the result untouched when it has not.
class CGA_INTERFACE {
public:
    using ATOM = const CDB_ATOM_NODE*;

    // The id's type becomes part of the key, so a bool and an int parameter whose ids have the
    // same number remain two separate parameters.
    bool get_bool_data(ATOM atom, CGA_BOOL_DATA_ENUM id, bool* value) const { return read(atom, id, value); }
    bool get_int_data(ATOM atom, CGA_INT_DATA_ENUM id, int* value) const { return read(atom, id, value); }
    bool get_uint_data(ATOM atom, CGA_UINT_DATA_ENUM id, std::uint32_t* value) const { return read(atom, id, value); }
    // The text is copied into the caller's string, so it stays valid when the atom's parameters
    // change later.
    bool get_string_data(ATOM atom, CGA_STRING_DATA_ENUM id, std::string* value) const { return read(atom, id, value); }
    bool get_time_data(ATOM atom, CGA_TIME_DATA_ENUM id, BIG_TIME* value) const { return read(atom, id, value); }
    bool get_bitvec_data(ATOM atom, CGA_BITVEC_DATA_ENUM id, ZTL_BOOL_VECTOR* bits) const
    {
        return read(atom, id, bits);
    }
    bool get_lutmask_data(ATOM atom, CGA_LUTMASK_DATA_ENUM id, CDB_LUTMASK* mask) const { return read(atom, id, mask); }
    bool get_flag_data(ATOM atom, CGA_FLAG_DATA_ENUM id, CDB_RAM_MODE* flags) const { return read(atom, id, flags); }
    // CGA_VALUE does not list HDB_NAME_ID under that name, so it must be an alias of one of the
    // listed types; the kind in the key keeps these ids apart from plain numbers of the same type.
    bool get_hdbid_data(ATOM atom, CGA_HDBID_DATA_ENUM id, HDB_NAME_ID* name) const { return read(atom, id, name); }
    // Chosen for pointers to classes derived from ZTL_ENUM_BASE, since the template below accepts
    // only built-in enums and integers.
    bool get_enum_data(ATOM atom, CGA_ENUM_DATA_ENUM id, ZTL_ENUM_BASE* value) const;
    // The stored int is converted without a range check: 2 becomes the enumerator with value 2,
    // any number but 0 becomes true in a bool, and 300 read into an 8-bit unsigned integer becomes
    // 44. The caller must choose a type that can hold the parameter's values.
    template <class ENUM>
    requires std::is_enum_v<ENUM> || std::is_integral_v<ENUM>
    bool get_enum_data(ATOM atom, CGA_ENUM_DATA_ENUM id, ENUM* value) const
    {
        const int* stored = atom->parameters().find(id);
        if (stored)
            *value = static_cast<ENUM>(*stored);
        return stored != nullptr;
    }

    void set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value) const { atom->set(id, value); }
    void set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) const { atom->set(id, value); }
    void set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, std::uint32_t value) const { atom->set(id, value); }
    // Takes a plain int, the form in which enums are stored, so a scoped enum must be cast by the
    // caller.
    void set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) const { atom->set(id, value); }
    void set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, const std::string& text) const
    {
        atom->set(id, text);
    }
    void set_time_data(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, const BIG_TIME& time) const { atom->set(id, time); }
    void set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id, const ZTL_BOOL_VECTOR& bits) const
    {
        atom->set(id, bits);
    }
    void set_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id, HDB_NAME_ID name) const { atom->set(id, name); }

    // Lists. An element that the list does not have can be neither read nor written.
    bool size_of_int_vec(ATOM atom, CGA_INT_VEC_DATA_ENUM id, int* size) const;
    bool get_int_vec_data(ATOM atom, CGA_INT_VEC_DATA_ENUM id, int position, int* value) const;
    bool size_of_enum_vec(ATOM atom, CGA_ENUM_VEC_DATA_ENUM id, int* size) const;
    // Elements come back as plain ints, for the caller to convert. Enum lists and int lists have
    // the same value type, and only the kind in their keys separates them.
    bool get_enum_vec_data(ATOM atom, CGA_ENUM_VEC_DATA_ENUM id, int position, int* value) const;
    bool size_of_uint_vec(ATOM atom, CGA_UINT_VEC_DATA_ENUM id, int* size) const;
    bool get_uint_vec_data(ATOM atom, CGA_UINT_VEC_DATA_ENUM id, int position, std::uint32_t* value) const;
    // Replaces any earlier list with one of zeros, so it must come before the elements are set,
    // not between them. The size must not be negative; 0 leaves a list that is present but has no
    // elements.
    void init_uint_vec(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, int size) const;
    // Never lengthens or creates a list: after an init with size 4, position 4 answers false and
    // changes nothing.
    bool set_uint_vec_data(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, int position, std::uint32_t value) const;
    bool size_of_oterm_vec(ATOM atom, CGA_OTERM_VEC_DATA_ENUM id, int* size) const;
    bool get_oterm_vec_data(ATOM atom, CGA_OTERM_VEC_DATA_ENUM id, int position, CDB_ATOM_OTERM** output) const;
    // Every element starts as a reference with an empty port, which stands for no output, so
    // positions that are never set need no further care.
    void init_oterm_vec(CDB_ATOM_NODE* atom, CGA_OTERM_VEC_DATA_ENUM id, int size) const;
    /// The output must be null or the atom's own.
    bool set_oterm_vec_data(CDB_ATOM_NODE* atom, CGA_OTERM_VEC_DATA_ENUM id, int position,
                            const CDB_ATOM_OTERM* output) const;

private:
    // The compiler deduces ID from the id alone, and the value's type follows from it through
    // CGA_TRAITS, so a result pointer of the wrong type does not compile.
    template <class ID>
    static bool read(ATOM atom, ID id, CGA_VALUE_OF<ID>* value)
    {
        // The pointer holds only until the store changes, so the value is copied out at once and
        // the pointer never leaves this method.
        const auto* stored = atom->parameters().find(id);
        if (stored)
            *value = *stored;
        return stored != nullptr;
    }
};

/// Never null. Parameter ids mean the same in every family, so one interface serves them all.
CGA_INTERFACE* cga_current_interface();
// The family does not affect the result: calls for two different families return the same pointer.
inline CGA_INTERFACE* cga_init_for(DEV_FAMILY_ENUM)
{
    return cga_current_interface();
}
