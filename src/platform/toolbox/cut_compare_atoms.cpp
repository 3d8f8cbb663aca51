/*
 * Decides whether two atoms do the same job, and keeps a text that names the first difference
 * found. The atom types come first, then the parameters, the inputs and a custom test, and the
 * first failure ends the comparison. Filters called is_valid_for_compare can exclude a parameter
 * or a single check of an input; the ones here exclude nothing. Each failure passes through
 * differ, which stores the text, so one object holds the result of its latest comparison only.
 */
#include "platform/toolbox/cut_compare_atoms.h"

#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>

namespace {

// The input as the other atom has it, or null.
const CDB_ATOM_ITERM* find_counterpart(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* input)
{
    // Inputs are matched by port type and literal index, not by their position in the list.
    return atom->get_input_term_by_type(input->get_port_type(), input->get_literal_index());
}

// The kinds of parameter, each with the filter that asks about its ids.
struct KIND_FILTER {
    CGA_KIND kind;
    // A plain function pointer, so that the table can be constant; the comparison object is passed
    // in because the lambda captures nothing.
    bool (*is_valid)(const CUT_COMPARE_ATOMS& comparison, CDB_ATOM_TYPE type, int id);
};

template <class ID>
constexpr KIND_FILTER filter_of()
{
    // A key carries its id as a bare int. The cast back to ID is what picks the
    // is_valid_for_compare overload of that kind.
    return {CGA_TRAITS<ID>::kind, [](const CUT_COMPARE_ATOMS& comparison, CDB_ATOM_TYPE type, int id) {
                return comparison.is_valid_for_compare(type, static_cast<ID>(id));
            }};
}

// A parameter kind needs a row here before it can be compared, since is_valid_key asserts that it
// finds one.
constexpr KIND_FILTER k_kind_filters[] = {
    filter_of<CGA_BOOL_DATA_ENUM>(),     filter_of<CGA_INT_DATA_ENUM>(),       filter_of<CGA_UINT_DATA_ENUM>(),
    filter_of<CGA_ENUM_DATA_ENUM>(),     filter_of<CGA_STRING_DATA_ENUM>(),    filter_of<CGA_TIME_DATA_ENUM>(),
    filter_of<CGA_BITVEC_DATA_ENUM>(),   filter_of<CGA_LUTMASK_DATA_ENUM>(),   filter_of<CGA_FLAG_DATA_ENUM>(),
    filter_of<CGA_HDBID_DATA_ENUM>(),    filter_of<CGA_INT_VEC_DATA_ENUM>(),   filter_of<CGA_UINT_VEC_DATA_ENUM>(),
    filter_of<CGA_ENUM_VEC_DATA_ENUM>(), filter_of<CGA_OTERM_VEC_DATA_ENUM>(), filter_of<CDB_RAM_PORT_ENUM>(),
};

// The checks of one input, each with what it compares.
struct INPUT_CHECK {
    CUT_COMPARE_CHECK_TYPE check;
    const char* what;
    bool (*agree)(const CDB_ATOM_ITERM& input, const CDB_ATOM_ITERM& other);
};

// The rows are tried in this order, so an input that differs in both inversion and delay chain is
// reported for its inversion.
constexpr INPUT_CHECK k_input_checks[] = {
    {CUT_COMPARE_CHECK_INVERSION, "inversion",
     [](const CDB_ATOM_ITERM& input, const CDB_ATOM_ITERM& other) {
         return input.is_inverted() == other.is_inverted();
     }},
    {CUT_COMPARE_CHECK_CONSTANT, "constant",
     [](const CDB_ATOM_ITERM& input, const CDB_ATOM_ITERM& other) {
         // Both constants are compared, so an input tied high differs from one tied low and also
         // from one that is tied to neither.
         return input.is_vcc() == other.is_vcc() && input.is_gnd() == other.is_gnd();
     }},
    {CUT_COMPARE_CHECK_DELAY, "delay chain",
     [](const CDB_ATOM_ITERM& input, const CDB_ATOM_ITERM& other) {
         // An equal setting is not enough: if the user set the chain on one input and not on the
         // other, the inputs differ.
         for (const DB_DELAY_CHAIN_TYPE chain :
              {DB_CE_TO_INPUT_REG_DELAY, DB_CE_TO_OUTPUT_REG_DELAY, DB_CE_TO_OE_REG_DELAY, DB_TCO_DELAY,
               DB_PAD_TO_INPUT_REG_DELAY, DB_CORE_TO_OUTPUT_REG_DELAY, DB_PAD_TO_CORE_DELAY})
             if (input.get_delay_chain_index(chain) != other.get_delay_chain_index(chain) ||
                 input.has_user_delay_chain(chain) != other.has_user_delay_chain(chain))
                 return false;
         return true;
     }},
};

} // namespace

CUT_COMPARE_ATOMS::CUT_COMPARE_ATOMS(const char* debug_switch, const char* debug_switch_2, const char* debug_switch_3,
                                     const char* debug_switch_4, const char* debug_switch_5, const char* debug_switch_6)
    : m_debug_switches{debug_switch, debug_switch_2, debug_switch_3, debug_switch_4, debug_switch_5, debug_switch_6}
{}

bool CUT_COMPARE_ATOMS::are_atoms_equivalent(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other)
{
    INTERNAL_ASSERT(atom != nullptr && other != nullptr);
    // Clears the text of an earlier comparison, so that it is empty after the atoms are found
    // equivalent.
    m_difference.clear();
    // The later steps hand only the first atom's type to the filters, which is right only once
    // both types are known to be equal.
    if (atom->get_atom_type() != other->get_atom_type())
        return differ("atom type");
    // differ returns false, so the last term records the reason without changing the result. The
    // parameter and input steps record their own.
    return are_parameters_equivalent(atom, other) && are_inputs_equivalent(atom, other) &&
           (are_atoms_equivalent_custom(atom, other) || differ("custom test"));
}

bool CUT_COMPARE_ATOMS::is_valid_key(CDB_ATOM_TYPE type, CGA_KEY key) const
{
    const auto* row = std::ranges::find(k_kind_filters, key.kind, &KIND_FILTER::kind);
    INTERNAL_ASSERT(row != std::end(k_kind_filters));
    return row->is_valid(*this, type, key.id);
}

// The parameters of either atom are taken in the order of their keys, so that the first that differs is named.
bool CUT_COMPARE_ATOMS::are_parameters_equivalent(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other)
{
    CGA_KEY differing{};
    const auto agree = [&](CGA_KEY key, const CGA_VALUE* value, const CGA_VALUE* other_value) {
        // An excluded key agrees whatever its values are. For the others a null pointer on one
        // side means that only one atom has the parameter, and that is a difference even if the
        // value equals a default.
        if (!is_valid_key(atom->get_atom_type(), key) || (value && other_value && *value == *other_value))
            return true;
        differing = key;
        return false;
    };
    // The callback leaves the key in differing when it refuses, which is where the message below
    // gets it.
    if (CGA_PARAMETERS::all_keys_agree(atom->parameters(), other->parameters(), agree))
        return true;
    return differ(fmt::format("parameter {} of kind {}", differing.id, static_cast<int>(differing.kind)));
}

// The atom's inputs are compared with their counterparts, and then the other's are only looked for in the atom. Where
// each of the atom's inputs stood at its counterpart's place and the two lists are as long, each of the other's stands
// at its own counterpart's, so that the look from the other side finds every one; a generic atom's inputs may have
// names, which that look does not find.
bool CUT_COMPARE_ATOMS::are_inputs_equivalent(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other)
{
    bool is_each_in_place = !atom->is_generic() && atom->iterms().size() == other->iterms().size();
    std::size_t place = 0;
    for (const CDB_ATOM_ITERM* input : atom->iterms()) {
        const CDB_ATOM_ITERM* counterpart =
            CUT_UTIL::get_input_at_place(other, input->get_port_type(), input->get_literal_index(), place);
        // The index is within the other's list: the flag starts false unless both lists are
        // equally long, and a false flag stops the expression before the list is read.
        is_each_in_place = is_each_in_place && counterpart == other->iterms()[place];
        ++place;
        if (!counterpart) {
            if (!is_present_alike(atom->get_atom_type(), input))
                return false;
            // The other atom has no such input and that was accepted, so there is nothing left to
            // compare for it.
            continue;
        }
        if (!are_inputs_alike(atom->get_atom_type(), input, counterpart))
            return false;
    }
    if (is_each_in_place)
        return true;
    // Finds inputs that only the other atom has. If it has four and this atom three, the first
    // pass can match all three and never meet the fourth. Pairs found here were already compared
    // above, so only presence is tested.
    for (const CDB_ATOM_ITERM* input : other->iterms())
        if (!find_counterpart(atom, input) && !is_present_alike(atom->get_atom_type(), input))
            return false;
    return true;
}

// For an input that the other atom lacks: whether that is no difference, as for one that is not connected.
bool CUT_COMPARE_ATOMS::is_present_alike(CDB_ATOM_TYPE type, const CDB_ATOM_ITERM* input)
{
    // An input excluded from the presence check is accepted even when it is connected.
    if (!is_valid_for_compare(type, input->get_port_type(), input->get_literal_index(), CUT_COMPARE_CHECK_PRESENCE) ||
        !input->is_connected())
        return true;
    return differ(fmt::format("presence of input {}[{}]", input->get_wysiwyg_port_name(), input->get_literal_index()));
}

bool CUT_COMPARE_ATOMS::are_inputs_alike(CDB_ATOM_TYPE type, const CDB_ATOM_ITERM* input, const CDB_ATOM_ITERM* other)
{
    for (const INPUT_CHECK& row : k_input_checks)
        if (is_valid_for_compare(type, input->get_port_type(), input->get_literal_index(), row.check) &&
            !row.agree(*input, *other))
            return differ(fmt::format("{} of input {}[{}]", row.what, input->get_wysiwyg_port_name(),
                                      input->get_literal_index()));
    return true;
}

// Returns false in every case, so that a caller can record the reason and fail in one return
// statement.
bool CUT_COMPARE_ATOMS::differ(std::string what)
{
    m_difference = std::move(what);
    // A null name is rejected before the setting is looked up. However many of the switches are
    // on, the message is printed once.
    const auto is_on = [](const char* name) { return name && cfg_is_on(name); };
    if (std::ranges::any_of(m_debug_switches, is_on))
        DEBUG_PRINTF("CUT_COMPARE_ATOMS: the atoms differ in their %s", m_difference.c_str());
    return false;
}

// The base answer adds no condition, so atoms that pass the earlier steps are equivalent.
bool CUT_COMPARE_ATOMS::are_atoms_equivalent_custom(const CDB_ATOM_NODE*, const CDB_ATOM_NODE*)
{
    return true;
}

// Accepts every check, including the presence check, on every port.
bool CUT_COMPARE_ATOMS::is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE, int, CUT_COMPARE_CHECK_TYPE) const
{
    return true;
}

// Defines one overload for each id type, all accepting every id. The list has to cover the types
// in k_kind_filters, because each row there calls the overload of its own type.
#define CUT_COMPARE_ALL_OF_KIND(ID)                                                                                    \
    bool CUT_COMPARE_ATOMS::is_valid_for_compare(CDB_ATOM_TYPE, ID) const                                              \
    {                                                                                                                  \
        return true;                                                                                                   \
    }
CUT_COMPARE_ALL_OF_KIND(CGA_BOOL_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_INT_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_UINT_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_ENUM_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_STRING_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_TIME_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_BITVEC_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_LUTMASK_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_FLAG_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_HDBID_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_INT_VEC_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_UINT_VEC_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_ENUM_VEC_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CGA_OTERM_VEC_DATA_ENUM)
CUT_COMPARE_ALL_OF_KIND(CDB_RAM_PORT_ENUM)
#undef CUT_COMPARE_ALL_OF_KIND
