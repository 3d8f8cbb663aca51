/*
 * Reads and writes the parameters of an atom, above all the single elements of its lists. The
 * typed methods hand their id to shared templates, where the type of the id picks the list and one
 * bounds check guards reading and writing alike. A list must exist before its elements can be
 * written, so it is first set at its full size and then filled. Outputs are kept as a port name
 * and an index, and are looked up among the atom's outputs on reading.
 */
#include "platform/netlist/cga_interface.h"

#include "platform/base/internal_error.h"

namespace {

// A list that is present but empty answers true with size 0, which tells it from an absent one.
template <class ID>
bool read_size(const CDB_ATOM_NODE* atom, ID id, int* size)
{
    const auto* list = atom->parameters().find(id);
    if (list)
        *size = static_cast<int>(list->size());
    return list != nullptr;
}

template <class ID>
bool has_element(const CDB_ATOM_NODE* atom, ID id, int position)
{
    int size = 0;
    // An absent list fails before the position is looked at; a list of 3 elements accepts
    // positions 0 to 2.
    return read_size(atom, id, &size) && position >= 0 && position < size;
}

template <class ID, class ELEMENT>
bool read_element(const CDB_ATOM_NODE* atom, ID id, int position, ELEMENT* value)
{
    if (!has_element(atom, id, position))
        return false;
    *value = (*atom->parameters().find(id))[position];
    return true;
}

template <class ID, class ELEMENT>
bool write_element(CDB_ATOM_NODE* atom, ID id, int position, ELEMENT value)
{
    if (!has_element(atom, id, position))
        return false;
    // What find() points to is constant and may belong to the defaults, so a list of our own is
    // changed and then set whole. Each write therefore handles the entire list, not just one
    // element.
    auto list = *atom->get(id);
    list[position] = value;
    atom->set(id, std::move(list));
    return true;
}

} // namespace

bool CGA_INTERFACE::get_enum_data(ATOM atom, CGA_ENUM_DATA_ENUM id, ZTL_ENUM_BASE* value) const
{
    const int* stored = atom->parameters().find(id);
    // The wrapper takes the stored number through its base class, so its own enum type need not be
    // known here.
    if (stored)
        value->set_int_value(*stored);
    return stored != nullptr;
}

bool CGA_INTERFACE::size_of_int_vec(ATOM atom, CGA_INT_VEC_DATA_ENUM id, int* size) const
{
    return read_size(atom, id, size);
}

bool CGA_INTERFACE::get_int_vec_data(ATOM atom, CGA_INT_VEC_DATA_ENUM id, int position, int* value) const
{
    return read_element(atom, id, position, value);
}

bool CGA_INTERFACE::size_of_enum_vec(ATOM atom, CGA_ENUM_VEC_DATA_ENUM id, int* size) const
{
    return read_size(atom, id, size);
}

bool CGA_INTERFACE::get_enum_vec_data(ATOM atom, CGA_ENUM_VEC_DATA_ENUM id, int position, int* value) const
{
    return read_element(atom, id, position, value);
}

bool CGA_INTERFACE::size_of_uint_vec(ATOM atom, CGA_UINT_VEC_DATA_ENUM id, int* size) const
{
    return read_size(atom, id, size);
}

bool CGA_INTERFACE::get_uint_vec_data(ATOM atom, CGA_UINT_VEC_DATA_ENUM id, int position, std::uint32_t* value) const
{
    return read_element(atom, id, position, value);
}

void CGA_INTERFACE::init_uint_vec(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, int size) const
{
    atom->set(id, std::vector<std::uint32_t>(size));
}

bool CGA_INTERFACE::set_uint_vec_data(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, int position,
                                      std::uint32_t value) const
{
    return write_element(atom, id, position, value);
}

bool CGA_INTERFACE::size_of_oterm_vec(ATOM atom, CGA_OTERM_VEC_DATA_ENUM id, int* size) const
{
    return read_size(atom, id, size);
}

bool CGA_INTERFACE::get_oterm_vec_data(ATOM atom, CGA_OTERM_VEC_DATA_ENUM id, int position,
                                       CDB_ATOM_OTERM** output) const
{
    CGA_OTERM_REF reference;
    if (!read_element(atom, id, position, &reference))
        return false;
    *output = nullptr;
    // Port and index must both agree: a reference to index 2 of a port does not find index 1 of
    // the same port.
    for (CDB_ATOM_OTERM* candidate : atom->oterms())
        if (candidate->get_literal_index() == reference.index && candidate->get_wysiwyg_port_name() == reference.port)
            *output = candidate;
    // True says only that the element exists; the output is still null when no output of the atom
    // matches the reference.
    return true;
}

void CGA_INTERFACE::init_oterm_vec(CDB_ATOM_NODE* atom, CGA_OTERM_VEC_DATA_ENUM id, int size) const
{
    atom->set(id, std::vector<CGA_OTERM_REF>(size));
}

bool CGA_INTERFACE::set_oterm_vec_data(CDB_ATOM_NODE* atom, CGA_OTERM_VEC_DATA_ENUM id, int position,
                                       const CDB_ATOM_OTERM* output) const
{
    // The stored reference does not say which atom it belongs to, so another atom's output would
    // later be looked up among this atom's outputs, and give the wrong one or none.
    INTERNAL_ASSERT(!output || output->get_my_node() == atom);
    return write_element(atom, id, position,
                         output ? CGA_OTERM_REF{output->get_wysiwyg_port_name(), output->get_literal_index()}
                                : CGA_OTERM_REF{});
}

CGA_INTERFACE* cga_current_interface()
{
    // Made at the first call and shared by all callers; the class has no data members, so they
    // share no state through it.
    static CGA_INTERFACE s_interface;
    return &s_interface;
}
