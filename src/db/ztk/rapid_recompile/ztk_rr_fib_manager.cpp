/*
 * Collects the boundary nodes of each netlist and keys them by instance name id, so that the same
 * boundary can be found again in another netlist. Where the logic has no natural boundary, around
 * memories and the periphery for instance, it inserts pass-through dummies on the driving outputs.
 * Collection first maps duplicate outputs to their parents, then walks the atoms, and adds the
 * dummies to the netlist last. Lookups by output, by node and by group share this state. Removal
 * reconnects drivers and loads, clears the lookups and deletes the dummies.
 */
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"

#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_debug.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>

namespace {

constexpr const char* k_dummy_fib_suffix = "rr_dummyFIB";
// A dummy forwards its one input to its one output.
constexpr DB_INPUT_PORT_TYPE k_dummy_input = DB_DATA_IN;
constexpr DB_OUTPUT_PORT_TYPE k_dummy_output = DB_DATA_OUT;

// The returned pointer refers to the caller's string and lasts only until that string changes. Two
// names in one message therefore need two strings.
const char* name_of(const CDB_ATOM_NODE* node, std::string* storage)
{
    *storage = node->get_string_hpath();
    return storage->c_str();
}

} // namespace

ZTK_RR_FIB_MANAGER::ZTK_RR_FIB_MANAGER(std::FILE* dump_file)
    : m_dump_file(dump_file), m_fib_debug(cfg_is_on("ztk_rr_fib_debug", false)),
      m_dummy_fib_debug(cfg_is_on("ztk_rr_dummy_fib_debug", false)),
      m_place_fibs_around_periphery(cfg_is_on("ztk_rr_place_fibs_around_periphery", true)),
      m_place_fibs_after_fanout_free_nodes(cfg_is_on("ztk_rr_place_fibs_after_fanout_free_nodes", false))
{}

// Takes out valid dummies too, and for that walks the registered netlists, which must therefore
// still exist when the manager is destroyed.
ZTK_RR_FIB_MANAGER::~ZTK_RR_FIB_MANAGER()
{
    remove_all_inserted_dummy_fibs(true);
}

bool ZTK_RR_FIB_MANAGER::is_valid_fib(const CDB_ATOM_NODE* node, int db_type) const
{
    // The sets hold non-const pointers; the cast serves only the lookup and the node is not
    // changed.
    return m_valid_fibs[db_type].contains(const_cast<CDB_ATOM_NODE*>(node));
}

bool ZTK_RR_FIB_MANAGER::is_dummy_fib(const CDB_ATOM_NODE* node, int db_type, bool also_valid) const
{
    CDB_ATOM_NODE* key = const_cast<CDB_ATOM_NODE*>(node);
    return m_dummy_fib_list[db_type].contains(key) && (!also_valid || m_valid_fibs[db_type].contains(key));
}

bool ZTK_RR_FIB_MANAGER::has_dummy_fibs() const
{
    return std::ranges::any_of(m_dummy_fib_list, [](const NODE_SET& list) { return !list.empty(); });
}

bool ZTK_RR_FIB_MANAGER::is_any_dummy_fib(const CDB_ATOM_NODE* node, bool also_valid) const
{
    // Asked of every atom of a netlist at a time.
    if (!has_dummy_fibs())
        return false;
    // Every kind is tried, because a node met in one netlist may have been registered as a dummy
    // of another.
    for (int db_type = 0; db_type < NUM_NETLISTS; ++db_type)
        if (is_dummy_fib(node, db_type, also_valid))
            return true;
    return false;
}

// A node without a registered parent is its own parent, so callers get a usable node in either
// case.
CDB_ATOM_NODE* ZTK_RR_FIB_MANAGER::get_parent_dummy_fib(CDB_ATOM_NODE* child, int db_type) const
{
    INTERNAL_ASSERT_TEXT(child != nullptr, "child");
    const auto parent = m_dummy_fib_parent[db_type].find(child);
    return parent == m_dummy_fib_parent[db_type].end() ? child : parent->second;
}

const ZTK_RR_FIB_MANAGER::NODE_SET* ZTK_RR_FIB_MANAGER::get_dummy_fib_children(const CDB_ATOM_NODE* parent,
                                                                               int db_type) const
{
    INTERNAL_ASSERT_TEXT(parent != nullptr, "parent");
    const auto children = m_dummy_fib_children[db_type].find(parent);
    return children == m_dummy_fib_children[db_type].end() ? nullptr : &children->second;
}

// Returns the whole group whether it is asked with the parent or with a child. If dB is a child of
// dA, dB has no group of its own and the search goes on to dA, whose group {dA, dB} comes back. A
// node in no group gives null.
const ZTK_RR_FIB_MANAGER::NODE_SET* ZTK_RR_FIB_MANAGER::get_dummy_fib_siblings(CDB_ATOM_NODE* dummy, int db_type) const
{
    INTERNAL_ASSERT_TEXT(dummy != nullptr, "dummy");
    if (const NODE_SET* own = get_dummy_fib_children(dummy, db_type))
        return own;
    return get_dummy_fib_children(get_parent_dummy_fib(dummy, db_type), db_type);
}

// Drops the nodes from the valid and dummy sets of all kinds. They no longer pass as dummies
// afterwards, so remove_all_inserted_dummy_fibs() will not pick them out of a netlist.
void ZTK_RR_FIB_MANAGER::clear_nodes_from_internal_caches(const NODE_SET& nodes)
{
    GEN_PROFILER profile("ZTK", "clear_nodes_from_internal_caches");
    for (CDB_ATOM_NODE* node : nodes) {
        for (NODE_SET& valid : m_valid_fibs)
            valid.erase(node);
        for (NODE_SET& dummies : m_dummy_fib_list)
            dummies.erase(node);
    }
}

void ZTK_RR_FIB_MANAGER::report(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    // The first pass only measures: "FIB %d" with 12 needs 6 characters. The second may write 7,
    // because a string keeps room for the closing null behind its last character.
    std::string line(static_cast<std::size_t>(std::vsnprintf(nullptr, 0, format, args)), '\0');
    va_end(args);
    // The measuring pass has consumed the arguments, so they are started again.
    va_start(args, format);
    std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    // Passed through "%s" so that a percent sign in a node name is not read as a format.
    ztk_rr_file_print(m_dump_file, "%s", line.c_str());
    if (m_fib_debug)
        ztk_debug_print("%s", line.c_str());
}

// Lists the live entries by ascending name id. m_ids can still hold erased ids, which find()
// filters out, and repeated ones, which sorting brings together: 7, 3, 7 becomes 3, 7, 7, and only
// the last 7 is looked up.
std::vector<ZTK_RR_FIB_MAP::ENTRY> ZTK_RR_FIB_MAP::in_order() const
{
    std::vector<std::uint32_t> ids = m_ids;
    // A netlist's atoms mostly come in the order of their names' ids.
    if (!std::ranges::is_sorted(ids))
        std::ranges::sort(ids);
    std::vector<ENTRY> entries;
    entries.reserve(m_by_id.size());
    for (auto id = ids.begin(); id != ids.end(); ++id) {
        // An id that was erased and added again is listed twice.
        if (std::next(id) != ids.end() && *std::next(id) == *id)
            continue;
        if (CDB_ATOM_NODE* const* node = find(*id))
            entries.emplace_back(*id, *node);
    }
    return entries;
}

// False means that the name id is already taken in this netlist. Callers treat that as fatal,
// since a boundary could then no longer be told apart by its name.
bool ZTK_RR_FIB_MANAGER::add_fib(CDB_ATOM_NODE* node, int db_type)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "n");
    return m_fibs[db_type].emplace(node->get_instance_name_id(), node);
}

void ZTK_RR_FIB_MANAGER::collect_fibs_in_netlist(ZTK_RR_DATABASE* db)
{
    GEN_PROFILER profile("ZTK", "collect_fibs_in_netlist");
    INTERNAL_ASSERT_TEXT(db != nullptr, "db");
    const int db_type = db->get_db_type();
    CDB_ATOM_NETLIST* netlist = db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    // A kind may be collected again, but only from the same netlist; the dummies registered for it
    // are linked into that one.
    INTERNAL_ASSERT_TEXT(m_netlists_by_db[db_type] == nullptr || m_netlists_by_db[db_type] == netlist,
                         "m_netlists_by_db[db_type] == NULL || m_netlists_by_db[db_type] == netlist");
    m_netlists_by_db[db_type] = netlist;
    // Has to come before the walk, because insert_dummy_fib() looks up in this map whether an
    // output is a duplicate of another.
    build_duplicate_oterm_map(netlist, &m_duplicate_oterm_map[db_type], m_fib_debug, db_type);

    // The dummies join the netlist only after the walk, which therefore never meets them.
    m_fibs[db_type].reserve(m_fibs[db_type].size() + static_cast<std::size_t>(netlist->size()));
    for (CDB_ATOM_NODE* node : netlist->nodes())
        collect_node(node, db_type);
    for (CDB_ATOM_NODE* dummy : m_dummy_fib_list[db_type])
        netlist->add_node(dummy);
    if (m_dummy_fib_debug)
        ztk_debug_print("DUMMY_FIBS: db=%d: Added %d dummy FIBs to the netlist.", db_type,
                        static_cast<int>(m_dummy_fib_list[db_type].size()));
}

// Tries the cases in order: a node that is a boundary itself is only recorded, a memory gets
// dummies on its inputs and registered outputs, and a peripheral node gets them towards the core.
// The fanout-free option at the end is separate and applies to whichever case came before.
void ZTK_RR_FIB_MANAGER::collect_node(CDB_ATOM_NODE* node, int db_type)
{
    std::string name;
    if (ztk_rr_is_fib_candidate(node)) {
        if (!add_fib(node, db_type)) {
            ztk_debug_print("Found FIB %s with dup name (%d)", name_of(node, &name), node->get_id());
            ztk_rr_file_print(m_dump_file, "Found FIB %s with dup name (%d)", name.c_str(), node->get_id());
            INTERNAL_ERROR("fib_inserted_successfully");
        }
        if (m_fib_debug) {
            ztk_debug_print("FIBS: Adding FIB %d %s", node->get_id(), name_of(node, &name));
            ztk_rr_file_print(m_dump_file, "FIBS: Adding FIB %d %s", node->get_id(), name.c_str());
        }
    } else if (ztk_rr_place_dummy_fibs_on_ram(node)) {
        place_dummy_fibs_on_ram(node, db_type);
    } else if (node->is_peripheral()) {
        if (m_place_fibs_around_periphery)
            place_dummy_fibs_around_periphery(node, db_type);
        // For an output buffer the remaining connected inputs are moved as well. Those that the
        // periphery step has just placed behind a dummy now have that dummy as their source, and
        // reassignment leaves them alone.
        if (node->is_io_obuf()) {
            ITERM_SET inputs;
            collect_connected_iterms(node, &inputs);
            reassign_iterms_to_dummy_fibs(&inputs, db_type);
        } else if (node->is_io_ibuf()) {
            place_dummy_fibs_on_all_oterms(node, db_type);
        }
    }
    if (m_place_fibs_after_fanout_free_nodes && !ztk_rr_has_fanout(node)) {
        if (m_dummy_fib_debug)
            ztk_debug_print("Placing dummy FIBs on all oterms of fanout-free node %d %s", node->get_id(),
                            name_of(node, &name));
        place_dummy_fibs_on_all_oterms(node, db_type);
    }
}

void ZTK_RR_FIB_MANAGER::build_duplicate_oterm_map(const CDB_ATOM_NETLIST* netlist, OTERM_TO_OTERM* map, bool debug,
                                                   int db_type) const
{
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    int num_null = 0;
    for (const auto& [duplicate, parent] : netlist->build_list_of_duplicate_oterms()) {
        if (!duplicate || !parent) {
            ++num_null;
            continue;
        }
        if (debug)
            ztk_debug_print("FIBS: db=%d: Mapping duplicate oterm %s to parent oterm %s", db_type,
                            duplicate->get_string_hpath().c_str(), parent->get_string_hpath().c_str());
        // When a duplicate is listed more than once, its first parent is kept.
        map->emplace(duplicate, parent);
    }
    if (num_null >= 1)
        ztk_debug_print("FIBS: db=%d: WARNING - Found %d NULL %s in the duplicate oterm list.", db_type, num_null,
                        num_null == 1 ? "entry" : "entries");
}

// Creates the dummy for an output and joins it to the group of that output's duplicates. Suppose B
// is a duplicate of A and neither has a dummy: the call for B creates dB, calls itself for A to
// create dA, and registers dB under dA. The inner call passes false, which makes dA its own parent
// and ends the recursion after one step.
CDB_ATOM_NODE* ZTK_RR_FIB_MANAGER::insert_dummy_fib(CDB_ATOM_OTERM* oterm, int db_type, bool register_as_duplicate)
{
    INTERNAL_ASSERT_TEXT(oterm != nullptr, "invariant_oterm");
    if (m_dummy_fib_by_oterm[db_type].count(oterm)) {
        ztk_debug_print("DUMMY_FIBS: Tried to insert FIB on oterm %s twice\n", oterm->get_string_hpath().c_str());
        INTERNAL_ERROR("!oterm_already_inserted");
    }
    const CDB_ATOM_NODE* src_node = oterm->get_my_node();
    INTERNAL_ASSERT_TEXT(src_node != nullptr, "src_node");
    HDB_INSTANCE_NAME* oterm_name = oterm->get_instance_name();
    INTERNAL_ASSERT_TEXT(oterm_name != nullptr, "invariant_oterm");
    // The same output has the same name in all three netlists, and so has its dummy.
    const HDB_INSTANCE_NAME* name = oterm_name->create_synthesized_name(k_dummy_fib_suffix);
    CDB_ATOM_NODE* new_atom = CDB_ATOM_NODE::create(CDB_ATOM_BOUNDARY_PORT_ENUM, name).release();
    INTERNAL_ASSERT_TEXT(new_atom != nullptr, "new_atom");
    // The dummy lives in the hierarchy of the node that drives it.
    new_atom->set_hierarchy(src_node->get_hierarchy());
    new_atom->cast_to_boundary_port()->set_pass_through(true);
    CDB_ATOM_OTERM* dummy_oterm = new_atom->create_output_term(k_dummy_output);
    dummy_oterm->set_instance_name(name);
    // The dummy becomes one more load of the output. The existing loads stay put here; the callers
    // decide which of them move behind it.
    oterm->insert_fanout(new_atom->create_input_term(k_dummy_input));

    m_dummy_fib_by_oterm[db_type].emplace(oterm, new_atom);
    // Registered under its own output too, so that asking for a dummy on a dummy's output returns
    // the same dummy and no chain of them builds up.
    m_dummy_fib_by_oterm[db_type].emplace(dummy_oterm, new_atom);
    INTERNAL_ASSERT_TEXT(m_dummy_fib_list[db_type].insert(new_atom), "!m_dummy_fib_list[db_type].exists( new_atom )");
    std::string dummy_name;
    if (!add_fib(new_atom, db_type)) {
        ztk_debug_print("DUMMY_FIBS: Inserted dummy FIB %s with dup name (%d)", name_of(new_atom, &dummy_name),
                        new_atom->get_id());
        INTERNAL_ERROR("fib_inserted_successfully");
    }
    if (m_dummy_fib_debug)
        ztk_debug_print("DUMMY_FIBS: db=%d: Inserted & registered dummy FIB %s on oterm %s", db_type,
                        name_of(new_atom, &dummy_name), oterm->get_string_hpath().c_str());

    CDB_ATOM_NODE* parent = new_atom;
    const auto duplicate = m_duplicate_oterm_map[db_type].find(oterm);
    if (register_as_duplicate && duplicate != m_duplicate_oterm_map[db_type].end()) {
        CDB_ATOM_OTERM* parent_oterm = duplicate->second;
        INTERNAL_ASSERT_TEXT(parent_oterm != nullptr, "parent_oterm");
        const auto existing = m_dummy_fib_by_oterm[db_type].find(parent_oterm);
        parent = existing != m_dummy_fib_by_oterm[db_type].end() ? existing->second
                                                                 : insert_dummy_fib(parent_oterm, db_type, false);
        INTERNAL_ASSERT_TEXT(parent != nullptr, "parent_dummy");
    }
    if (!register_dummy_fib_child(new_atom, parent, db_type)) {
        std::string parent_name;
        ztk_debug_print("DUMMY_FIBS: Registered duplicate dummy FIB %s (id=%d) as child of dummy FIB %s (id=%d)",
                        name_of(new_atom, &dummy_name), new_atom->get_id(), name_of(parent, &parent_name),
                        parent->get_id());
        INTERNAL_ERROR("fib_inserted_successfully");
    }
    return new_atom;
}

// Returns false only if both directions were known already. A child keeps the first parent it was
// given, as the emplace does not replace it.
bool ZTK_RR_FIB_MANAGER::register_dummy_fib_child(CDB_ATOM_NODE* child, CDB_ATOM_NODE* parent, int db_type)
{
    INTERNAL_ASSERT_TEXT(child != nullptr, "child");
    INTERNAL_ASSERT_TEXT(parent != nullptr, "parent");
    const bool has_new_parent = m_dummy_fib_parent[db_type].emplace(child, parent).second;
    const bool has_new_child = m_dummy_fib_children[db_type][parent].insert(child);
    const bool is_registered = has_new_parent || has_new_child;
    if (is_registered && m_dummy_fib_debug) {
        std::string child_name;
        std::string parent_name;
        ztk_debug_print("DUMMY_FIBS: Registered dummy FIB %s (id=%d) as child of dummy FIB %s (id=%d)",
                        name_of(child, &child_name), child->get_id(), name_of(parent, &parent_name), parent->get_id());
    }
    return is_registered;
}

// Returns the output that loads should be connected to, creating the dummy on first use. Given the
// output of a dummy, it returns that same output, which callers compare against to see that
// nothing has to move.
CDB_ATOM_OTERM* ZTK_RR_FIB_MANAGER::get_or_insert_dummy_fib(CDB_ATOM_OTERM* oterm, int db_type, bool* inserted)
{
    INTERNAL_ASSERT_TEXT(oterm != nullptr, "oterm");
    const auto existing = m_dummy_fib_by_oterm[db_type].find(oterm);
    const bool is_new = existing == m_dummy_fib_by_oterm[db_type].end();
    CDB_ATOM_NODE* dummy = is_new ? insert_dummy_fib(oterm, db_type, true) : existing->second;
    if (inserted)
        *inserted = is_new;
    INTERNAL_ASSERT_TEXT(dummy != nullptr, "dummy_fib");
    CDB_ATOM_OTERM* fib_oterm = dummy->get_output_term_by_type(k_dummy_output);
    INTERNAL_ASSERT_TEXT(fib_oterm != nullptr, "fib_oterm");
    return fib_oterm;
}

CDB_ATOM_ITERM* ZTK_RR_FIB_MANAGER::get_dummy_fib_input(const CDB_ATOM_OTERM* fib_oterm)
{
    INTERNAL_ASSERT_TEXT(fib_oterm != nullptr, "fib_oterm");
    const CDB_ATOM_NODE* node = fib_oterm->get_my_node();
    return node->implements(k_dummy_input) ? node->get_input_term_by_type(k_dummy_input) : nullptr;
}

// Afterwards the output drives only its dummy, and the dummy all that the output drove.
void ZTK_RR_FIB_MANAGER::place_dummy_fib_on_oterm(CDB_ATOM_OTERM* oterm, int db_type)
{
    CDB_ATOM_OTERM* fib_oterm = get_or_insert_dummy_fib(oterm, db_type);
    INTERNAL_ASSERT_TEXT(fib_oterm != nullptr, "fib_oterm");
    // A count of one is the dummy's own input, so there is nothing left to move. This also makes a
    // second call on the same output harmless.
    if (fib_oterm == oterm || oterm->get_number_of_fanout() <= 1)
        return;
    CDB_ATOM_ITERM* fib_iterm = get_dummy_fib_input(fib_oterm);
    // The dummy's input is taken off first, otherwise the dummy would adopt it and drive itself.
    // An output with loads a, b and dummy d goes from {a, b, d} to {a, b}, hands both over and
    // ends with {d}.
    fib_iterm->remove_fanin();
    fib_oterm->adopt_fanouts(oterm);
    fib_iterm->insert_fanin(oterm);
}

void ZTK_RR_FIB_MANAGER::collect_connected_iterms(const CDB_ATOM_NODE* node, ITERM_SET* iterm_set)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    INTERNAL_ASSERT_TEXT(iterm_set != nullptr, "iterm_set");
    for (CDB_ATOM_ITERM* iterm : node->iterms())
        if (iterm->get_source())
            iterm_set->insert(iterm);
}

// Only the listed inputs move behind the dummy; the source's other loads stay where they are.
void ZTK_RR_FIB_MANAGER::reassign_iterms_to_dummy_fibs(const ITERM_SET* iterms, int db_type)
{
    INTERNAL_ASSERT_TEXT(iterms != nullptr, "iterms_to_reassign");
    // Remembers the dummy of each source, so that several inputs on one driver share one lookup.
    // The moves are gathered first and applied at the end, so each source is read before any
    // connection has changed.
    std::unordered_map<const CDB_ATOM_OTERM*, CDB_ATOM_OTERM*> dummy_of_source;
    REASSIGNMENTS reassignments;
    for (CDB_ATOM_ITERM* iterm : *iterms) {
        CDB_ATOM_OTERM* source = iterm->get_source();
        if (!source)
            continue;
        auto known = dummy_of_source.find(source);
        if (known == dummy_of_source.end())
            known = dummy_of_source.emplace(source, get_or_insert_dummy_fib(source, db_type)).first;
        INTERNAL_ASSERT_TEXT(known->second != nullptr, "fib_oterm != NULL");
        // Equal outputs mean that the input already hangs behind a dummy.
        if (known->second != source)
            reassignments.emplace_back(iterm, known->second);
    }
    apply_reassignments(&reassignments, m_dummy_fib_debug);
}

void ZTK_RR_FIB_MANAGER::apply_reassignments(const REASSIGNMENTS* reassignments, bool debug) const
{
    INTERNAL_ASSERT_TEXT(reassignments != nullptr, "connections_to_reassign");
    for (const auto& [iterm, driver] : *reassignments) {
        // An input has one driver, so the old connection is removed before the new one is made.
        iterm->remove_fanin();
        iterm->insert_fanin(driver);
        if (debug) {
            const CDB_ATOM_NODE* node = iterm->get_my_node();
            ztk_debug_print("DUMMY_FIBS: Reassigned driver of node=%d, port=%s to %s (node name=%s, type=%d)",
                            node->get_id(), iterm->get_wysiwyg_port_name().c_str(), driver->get_string_hpath().c_str(),
                            node->get_string_hpath().c_str(), node->get_atom_type());
        }
    }
}

// Every connection between a peripheral node and core logic passes a dummy on its driver.
void ZTK_RR_FIB_MANAGER::place_dummy_fibs_around_periphery(const CDB_ATOM_NODE* node, int db_type)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "periph_node");
    INTERNAL_ASSERT_TEXT(node->is_peripheral(), "periph_node->is_peripheral()");
    const auto is_core = [](const CDB_ATOM_NODE* other) { return !other->is_peripheral() && !other->is_port(); };
    // Collected over both directions first and moved afterwards, because moving an input alters
    // the fanout list of its driver, which may be the one being walked.
    ITERM_SET crossings;
    for (CDB_ATOM_ITERM* iterm : node->iterms()) {
        if (!iterm->get_source())
            continue;
        const CDB_ATOM_NODE* source = iterm->get_source_node();
        INTERNAL_ASSERT_TEXT(source != nullptr, "src_node");
        if (is_core(source))
            crossings.insert(iterm);
    }
    for (const CDB_ATOM_OTERM* oterm : node->oterms())
        for (CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
            const CDB_ATOM_NODE* destination = fanout->get_my_node();
            INTERNAL_ASSERT_TEXT(destination != nullptr, "dest_node");
            if (is_core(destination))
                crossings.insert(fanout);
        }
    reassign_iterms_to_dummy_fibs(&crossings, db_type);
}

void ZTK_RR_FIB_MANAGER::place_dummy_fibs_on_ram(const CDB_ATOM_NODE* node, int db_type)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    // Every driven input is placed behind a dummy, whatever drives it. On the output side only
    // registered outputs follow, so an unregistered one keeps its direct connections.
    ITERM_SET inputs;
    collect_connected_iterms(node, &inputs);
    reassign_iterms_to_dummy_fibs(&inputs, db_type);
    for (CDB_ATOM_OTERM* oterm : node->oterms())
        if (oterm->is_registered())
            place_dummy_fib_on_oterm(oterm, db_type);
}

void ZTK_RR_FIB_MANAGER::place_dummy_fibs_on_all_oterms(const CDB_ATOM_NODE* node, int db_type)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    for (CDB_ATOM_OTERM* oterm : node->oterms())
        place_dummy_fib_on_oterm(oterm, db_type);
}

// Hands the dummy's loads back to its driver; false when the node has neither of a dummy's terminals.
bool ZTK_RR_FIB_MANAGER::disconnect_dummy_fib(CDB_ATOM_NODE* dummy, int db_type) const
{
    CDB_ATOM_OTERM* fib_oterm = dummy->get_output_term_by_type(k_dummy_output);
    CDB_ATOM_ITERM* fib_iterm = dummy->get_input_term_by_type(k_dummy_input);
    if (!fib_oterm && !fib_iterm)
        return false;
    INTERNAL_ASSERT_TEXT(fib_oterm != nullptr && fib_iterm != nullptr, "fib_oterm != NULL && fib_iterm != NULL");
    if (m_dummy_fib_debug) {
        std::string name;
        ztk_debug_print("DUMMY_FIBS: db=%d: Removing dummy FIB %s from netlist, is_fib = %d", db_type,
                        name_of(dummy, &name), is_valid_fib(dummy, HYBRID_NETLIST) ? 1 : 0);
    }
    // A dummy with neither source nor loads is left as it is. One with loads must have a source,
    // as there would be nothing to hand them to.
    if (fib_iterm->get_source() || fib_oterm->get_first_fanout()) {
        CDB_ATOM_OTERM* src_oterm = fib_iterm->get_source();
        INTERNAL_ASSERT_TEXT(src_oterm != nullptr, "src_oterm");
        // From s driving d and d driving a and b, adopting gives s the loads {d, a, b}, and
        // deleting d's input leaves {a, b}. Both ends of the dummy are then open and it can be
        // deleted.
        src_oterm->adopt_fanouts(fib_oterm);
        src_oterm->delete_fanout(fib_iterm, CDB_ATOM_ITERM::OPEN);
        INTERNAL_ASSERT_TEXT(fib_iterm->get_source() == nullptr, "NULL == fib_iterm->get_source()");
        INTERNAL_ASSERT_TEXT(fib_oterm->get_first_fanout() == nullptr, "NULL == fib_oterm->get_first_fanout()");
    }
    return true;
}

// A destroyed dummy leaves its group too: a sibling's group must never hold it, and its children stay one group.
void ZTK_RR_FIB_MANAGER::forget_dummy_fib(CDB_ATOM_NODE* dummy, int db_type)
{
    // Reads the output terminal and the name id of the dummy, so it must run while the atom still
    // exists. Erasing what is not there does nothing, which allows repeated calls for the same
    // kind.
    m_dummy_fib_by_oterm[db_type].erase(dummy->get_output_term_by_type(k_dummy_output));
    m_dummy_fib_list[db_type].erase(dummy);
    m_valid_fibs[db_type].erase(dummy);
    m_fibs[db_type].erase(dummy->get_instance_name_id());
    const auto parent = m_dummy_fib_parent[db_type].find(dummy);
    if (parent != m_dummy_fib_parent[db_type].end()) {
        const auto siblings = m_dummy_fib_children[db_type].find(parent->second);
        if (siblings != m_dummy_fib_children[db_type].end())
            siblings->second.erase(dummy);
        m_dummy_fib_parent[db_type].erase(parent);
    }
}

// Takes the dummies out of each registered netlist. With remove_valid false, those that are also
// recorded as valid stay, together with their connections.
void ZTK_RR_FIB_MANAGER::remove_all_inserted_dummy_fibs(bool remove_valid)
{
    GEN_PROFILER profile("ZTK", "remove_all_inserted_dummy_fibs");
    for (int db_type = 0; db_type < NUM_NETLISTS; ++db_type) {
        if (m_dummy_fib_debug)
            ztk_debug_print("DUMMY_FIBS: db=%d: Inserted %d dummy FIBS into this netlist", db_type,
                            static_cast<int>(m_dummy_fib_list[db_type].size()));
        // Dummies of another kind may have been merged into this netlist after its own list emptied.
        CDB_ATOM_NETLIST* netlist = m_netlists_by_db[db_type];
        if (!netlist)
            continue;
        // Deletion waits until the walk is over, so that the netlist does not lose atoms while it
        // is being iterated.
        std::vector<CDB_ATOM_NODE*> doomed;
        // No atom is a dummy while no list holds one, and the netlist need not be walked for them.
        if (has_dummy_fibs())
            for (CDB_ATOM_NODE* node : netlist->nodes()) {
                if (!is_any_dummy_fib(node, false) || (!remove_valid && is_any_dummy_fib(node, true)))
                    continue;
                if (disconnect_dummy_fib(node, db_type))
                    doomed.push_back(node);
            }
        if (m_dummy_fib_debug)
            ztk_debug_print("DUMMY_FIBS: db=%d: Removing %d dummy FIBS from netlist", db_type,
                            static_cast<int>(doomed.size()));
        // For each dummy the lookups are cleared first, then the netlist lets go of it, and the
        // atom itself is deleted last.
        for (CDB_ATOM_NODE* dummy : doomed) {
            for (int kind = 0; kind < NUM_NETLISTS; ++kind)
                if (m_dummy_fib_list[kind].contains(dummy))
                    forget_dummy_fib(dummy, kind);
            // A dummy merged in from another kind can still be recorded as a boundary or as valid
            // under this netlist's kind, so that kind is cleared as well.
            forget_dummy_fib(dummy, db_type);
            netlist->delete_node(dummy);
            CDB_ATOM_NODE::delete_node(dummy);
        }
    }
}
