/*
 * Decides whether an atom matches a reference atom, in two separate checks: one of the inputs and
 * what drives them, one of the parameters. The input check walks both atoms' inputs in step and
 * stops at the first pair that differs. For a connected pair it compares the inputs' own
 * properties through tables of named comparisons, then the two sources, and last looks the source
 * node up by name id among the reference nodes. The parameter check compares atom types first and
 * leaves the rest to are_atoms_equivalent(). Debug lines tell why inputs differ when a setting
 * asks for them, and do not affect the result.
 */
#include "db/ztk/rapid_recompile/ztk_rr_compare_atoms.h"

#include "db/ztk/ztk_debug.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace {

// The unsigned parameters that say nothing of an atom's function; the database gives 4, 5 and 349 no name.
constexpr unsigned k_ignored_uint_ids[] = {CGA_UINT_UNPRESERVED_BY_FIT_3, 4, 5, 349};

// The delay chain between pad and core is the one that a changed atom could lose.
constexpr DB_DELAY_CHAIN_TYPE k_compared_delay_chain = DB_PAD_TO_CORE_DELAY;

bool is_verbose()
{
    // A function-local static, so the setting object is built at the first call and serves every
    // later one; this is asked for on each mismatch.
    static const CFG_READ_ONCE<bool> s_verbose("ztk_are_atoms_iterms_connected_similarly_verbose", false);
    return s_verbose;
}

std::string port_name(const CDB_ATOM_ITERM* iterm)
{
    // A null input is allowed here. The name is looked up only when it will be printed.
    return iterm && is_verbose() ? DBS_TRANSLATOR::get_debug_string_name(iterm->get_port_type()) : "<unknown>";
}

// Returns false whether or not it prints, so that a caller can report and fail in one expression.
bool report_mismatch(const char* property, const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b)
{
    if (is_verbose())
        ztk_debug_print("RR: are_iterms_properties_same(): mismatch on %s on iterm %s/%s", property,
                        port_name(a).c_str(), port_name(b).c_str());
    return false;
}

bool report_connection_failure(const char* reason, const CDB_ATOM_ITERM* t, const CDB_ATOM_ITERM* r)
{
    if (is_verbose())
        ztk_debug_print("RR: are_atoms_iterms_connected_similarly() failed: when comparing iterms %s/%s, %s",
                        port_name(t).c_str(), port_name(r).c_str(), reason);
    return false;
}

// One property of the two inputs, by name, as the debug lines name it.
struct ITERM_PROPERTY {
    const char* name;
    // A plain function pointer, to which only a lambda without captures converts; that keeps the
    // tables constant expressions, as are_all_same() needs them for its template argument.
    bool (*same)(const CDB_ATOM_ITERM*, const CDB_ATOM_ITERM*);
};

// A further property needs only a row here. The comparisons are exact, the delay included, and
// dereference both inputs, so neither may be null.
constexpr ITERM_PROPERTY k_iterm_properties[] = {
    {"is_gnd", [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->is_gnd() == b->is_gnd(); }},
    {"is_logical_gnd",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->is_logical_gnd() == b->is_logical_gnd(); }},
    {"is_vcc", [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->is_vcc() == b->is_vcc(); }},
    {"is_logical_vcc",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->is_logical_vcc() == b->is_logical_vcc(); }},
    {"is_inverted",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->is_inverted() == b->is_inverted(); }},
    {"get_port_index",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->get_port_index() == b->get_port_index(); }},
    {"get_literal_index",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->get_literal_index() == b->get_literal_index(); }},
    {"get_port_type",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->get_port_type() == b->get_port_type(); }},
    {"get_any_usage_as",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->get_any_usage_as() == b->get_any_usage_as(); }},
    {"get_delay", [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->get_delay() == b->get_delay(); }},
    {"get_global", [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) { return a->get_global() == b->get_global(); }},
};

// Compared only when the chain is in use on the first input. The chain has no identity of its own here beyond its
// index, so the index stands for it in both of those comparisons.
constexpr ITERM_PROPERTY k_delay_chain_properties[] = {
    {"get_delay_chain_index",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
         return a->get_delay_chain_index(k_compared_delay_chain) == b->get_delay_chain_index(k_compared_delay_chain);
     }},
    {"get_delay_chain",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
         // Two chains in use with indices 2 and 3 fail both this row and the one before it, and so
         // give two debug lines.
         return a->use_delay_chain(k_compared_delay_chain) == b->use_delay_chain(k_compared_delay_chain) &&
                a->get_delay_chain_index(k_compared_delay_chain) == b->get_delay_chain_index(k_compared_delay_chain);
     }},
    {"has_user_delay_chain",
     [](const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
         return a->has_user_delay_chain(k_compared_delay_chain) == b->has_user_delay_chain(k_compared_delay_chain);
     }},
};

// Every property is compared, so that each mismatch is reported, in the order of the table. The rows are laid out
// as the code is compiled, so that each comparison is made in place: a partition's atoms have tens of thousands of
// inputs, each compared property by property.
template <const auto& PROPERTIES>
bool are_all_same(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b)
{
    return [&]<std::size_t... ROW>(std::index_sequence<ROW...>)
    {
        // Starts true and can only fall to false, since report_mismatch() returns nothing else.
        // The fold over the comma runs the rows left to right without stopping; the || inside each
        // row skips the report where the property matches.
        bool are_same = true;
        ((PROPERTIES[ROW].same(a, b) || (are_same = report_mismatch(PROPERTIES[ROW].name, a, b))), ...);
        return are_same;
    }
    (std::make_index_sequence<std::size(PROPERTIES)>());
}

// The input of the current atom comes first and the reference's second; the maps hold reference
// nodes, so the two cannot be swapped.
bool are_iterms_connected_similarly(const CDB_ATOM_ITERM* t, const CDB_ATOM_ITERM* r,
                                    const ZTK_RR_NAME_TO_NODE_MAP& ref_nodes_map,
                                    const ZTK_RR_NAME_TO_NODE_MAP& ref_ports_map)
{
    if (t->is_connected() != r->is_connected())
        return report_connection_failure("connected on one atom and not the other", t, r);
    // Both are unconnected here, which counts as alike: their properties are not compared, and
    // there is no source to look at.
    if (!t->is_connected())
        return true;
    if (!are_iterms_properties_same(t, r))
        return report_connection_failure("do not match properties", t, r);
    const CDB_ATOM_OTERM* source = t->get_source();
    const CDB_ATOM_OTERM* ref_source = r->get_source();
    // Two missing sources are alike, one missing is a failure. Past this point both pointers can
    // be dereferenced.
    if (!source || !ref_source)
        return source == ref_source || report_connection_failure("source oterms do not match", t, r);
    if (source->get_port_index() != ref_source->get_port_index())
        return report_connection_failure("source oterms port indices do not match", t, r);
    if (source->get_port_type() != ref_source->get_port_type())
        return report_connection_failure("source oterms port types do not match", t, r);
    if (source->is_inverted() != ref_source->is_inverted())
        return report_connection_failure("source oterms port inversions do not match", t, r);

    const CDB_ATOM_NODE* source_node = source->get_my_node();
    const ZTK_RR_NAME_TO_NODE_MAP& map = source_node->is_port() ? ref_ports_map : ref_nodes_map;
    // The map yields a pointer to its entry, null when the reference has no node of that name id.
    CDB_ATOM_NODE* const* namesake = map.find(source_node->get_instance_name_id());
    if (!namesake)
        return report_connection_failure("source node not found in ref node map", t, r);
    // Compares node pointers, not contents: a reference input driven by another node fails, even
    // if that node is configured just like the namesake.
    if (*namesake != ref_source->get_my_node())
        return report_connection_failure("source node does not match source node in ref node map", t, r);
    return true;
}

} // namespace

bool are_iterms_properties_same(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b)
{
    if (!are_all_same<k_iterm_properties>(a, b))
        return false;
    // Both inputs must agree on using the chain before its details count; after this the answer
    // for the first input holds for the second too.
    if (a->use_delay_chain(k_compared_delay_chain) != b->use_delay_chain(k_compared_delay_chain))
        return report_mismatch("is_connected_to_delay_chain", a, b);
    if (!a->use_delay_chain(k_compared_delay_chain))
        return true;
    return are_all_same<k_delay_chain_properties>(a, b);
}

// The reference atom comes first here, while the comparison of each pair takes the current atom's
// input first.
bool are_atoms_iterms_connected_similarly(const CDB_ATOM_NODE* ref_atom, const CDB_ATOM_NODE* atom,
                                          const ZTK_RR_NAME_TO_NODE_MAP* ref_nodes_map,
                                          const ZTK_RR_NAME_TO_NODE_MAP* ref_ports_map)
{
    INTERNAL_ASSERT_TEXT(ref_nodes_map != nullptr, "ref_nodes_map");
    INTERNAL_ASSERT_TEXT(ref_ports_map != nullptr, "ref_ports_map");
    INTERNAL_ASSERT_TEXT(ref_atom != nullptr, "ref_atom");
    INTERNAL_ASSERT_TEXT(atom != nullptr, "atom");
    auto iterm = atom->iterms().begin();
    auto ref_iterm = ref_atom->iterms().begin();
    bool are_similar = true;
    for (; are_similar && iterm != atom->iterms().end() && ref_iterm != ref_atom->iterms().end(); ++iterm, ++ref_iterm)
        are_similar = are_iterms_connected_similarly(*iterm, *ref_iterm, *ref_nodes_map, *ref_ports_map);
    // The flag is needed beside the end checks, because the loop advances both iterators after a
    // failing pair too. With three inputs each and a mismatch on the third, both iterators stand
    // at the end and only the flag tells of the failure.
    if (are_similar && iterm == atom->iterms().end() && ref_iterm == ref_atom->iterms().end())
        return true;
    if (is_verbose())
        ztk_debug_print("RR: are_atoms_iterms_connected_similarly() failed: number of iterms does not match");
    return false;
}

bool ZTK_RR_COMPARE_ATOMS::are_atoms_parameters_equivalent(const CDB_ATOM_NODE* ref_atom, const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(ref_atom != nullptr, "ref_atom");
    INTERNAL_ASSERT_TEXT(atom != nullptr, "atom");
    if (ref_atom->get_atom_type() != atom->get_atom_type())
        return false;
    return are_atoms_equivalent(ref_atom, atom);
}

// Refuses every id for every atom type, so no parameter of this kind counts as a difference.
bool ZTK_RR_COMPARE_ATOMS::is_valid_for_compare(CDB_ATOM_TYPE, CGA_HDBID_DATA_ENUM) const
{
    return false;
}

bool ZTK_RR_COMPARE_ATOMS::is_valid_for_compare(CDB_ATOM_TYPE, CGA_UINT_DATA_ENUM id) const
{
    // Reaching the end means that the id is not in the list and is compared. For 349 the search
    // stops at the last entry, short of the end, and the result is false.
    return std::find(std::begin(k_ignored_uint_ids), std::end(k_ignored_uint_ids), static_cast<unsigned>(id)) ==
           std::end(k_ignored_uint_ids);
}
