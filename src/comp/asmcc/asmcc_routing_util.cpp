/*
 * Traces signals through the routing netlist, upstream from an atom's input or downstream from an
 * output, and identifies routing elements by their BLC name and index. Upstream walks follow the
 * single input of each element until they meet an atom or a block boundary, while downstream ones
 * search the whole fan-out. Names come from the route information of the current device, so a
 * device must be loaded. The functions that start from a term need a netlist with routing, since
 * they cross from the atom netlist to its routing equivalent.
 */
#include "comp/h/asmcc_util_export.h"

#include "comp/asmcc/asmcc_routing_walk.h"
#include "platform/base/text.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Reported when an element has no BLC identifier, so it should not be taken for a real index.
constexpr uint32_t k_no_blc_index = 0xFFFFFFFF;

// The kinds of structured-ASIC cell that hand their input on unchanged.
constexpr int k_buffer_record_type = 5;
constexpr int k_delay_record_type = 8;

const DEV_DEVICE& get_current_device()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(NULL != device);
    return *device;
}

// Crosses from the atom's input to its routing equivalent and then to the node that drives it.
// Each link must exist, so callers with a possibly undriven input check that beforehand.
CDB_RE_NODE* get_driver(const CDB_ATOM_ITERM* iterm)
{
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_OBJECT* fanin_re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(fanin_re_oterm != NULL);
    return fanin_re_oterm->get_my_node();
}

// Null when the input carries no signal, or takes it straight from an atom.
CDB_RE_NODE* find_driving_element(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t port_index)
{
    // Called only for its assertion that a device is loaded; the result is not used.
    get_current_device();
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, port_index);
    // Has to come before get_driver(), which treats a missing source as an internal error.
    if (!cdb_is_driven(iterm))
        return nullptr;
    CDB_RE_NODE* driver = get_driver(iterm);
    return driver->is_src_or_dest() ? nullptr : driver;
}

// Whether the path begins at this very node. Wherever it does, that must be the node of the source atom.
bool path_begins_at(const CDB_RE_NODE* source_re, const CDB_ATOM_NODE* source_atom)
{
    // Taken before the loop moves the node, because afterwards the node has an atom in every case.
    const bool begins_here = source_re->get_atom() != nullptr;
    while (source_re->get_atom() == nullptr)
        source_re = asmcc_step_up(source_re);
    // Checked for indirect paths too, so passing an atom that is not the source is an internal
    // error rather than a false result.
    INTERNAL_ASSERT(source_atom == source_re->get_atom());
    return begins_here;
}

bool is_block_boundary(CDB_RE_TYPE type)
{
    return type == CDB_RE_LEIM_ENUM || type == CDB_RE_ROWCLKSEL || type == CDB_RE_GLOBAL_LOCAL_SEL;
}

// The identity of one routing element, looked up on construction. Without an identifier, the name
// is empty, the index is k_no_blc_index, and the block and direction keep their defaults.
struct BLC {
    explicit BLC(const CDB_RE_NODE* node)
    {
        exists = asmcc_get_blc_re_string_name(node, block, direction, name, index);
    }

    bool matches(const std::string& wanted_name, int32_t wanted_index) const
    {
        // An index of -1 accepts any index, and is tested before the cast that would turn it into
        // 4294967295. A wanted index of 3 accepts only 3.
        return name == wanted_name && (wanted_index == -1 || static_cast<uint32_t>(wanted_index) == index);
    }

    DEV_ELEMENT_ENUM block = DEV_ELEMENT_INVALID;
    std::string direction;
    std::string name;
    uint32_t index = k_no_blc_index;
    bool exists = false;
};

bool is_pass_through_cell(const CDB_ATOM_NODE* atom)
{
    int cell = 0;
    // An atom with no cell id is an ordinary one, so tracing stops there.
    if (!cga_current_interface()->get_int_data(atom, CGA_INT_CELL_ID, &cell))
        return false;
    const DEV_CL_INFO* cl_info = get_current_device().get_cl_info();
    INTERNAL_ASSERT_TEXT(cl_info != nullptr && cl_info->get_cell_name(cell) != nullptr, "Illegal cell");
    const int record_type = cl_info->get_cell_record_type(cell);
    // The kind of cell is not enough: a buffer or delay cell without the router-created bit counts
    // as a true source.
    return asm_test_atom_bit(atom, CDB_ATOM_BITS_ROUTER_CREATED) &&
           (record_type == k_buffer_record_type || record_type == k_delay_record_type);
}

} // namespace

bool asm_is_connected(const CDB_ATOM_OTERM* oterm)
{
    return cdb_is_connected(oterm);
}

bool asm_is_connected(const CDB_RE_OBJECT* re_oterm)
{
    // A null output counts as unconnected, so callers need not test for it.
    return re_oterm != nullptr && re_oterm->has_fanout();
}

bool asm_is_direct_connection(const CDB_ATOM_NODE* source_atom, const CDB_ATOM_ITERM* iterm)
{
    // True when the node driving the input already belongs to an atom. That atom must be the given
    // source, or the walk asserts.
    return path_begins_at(get_driver(iterm), source_atom);
}

bool asm_two_atoms_connected_via_blc(const CDB_ATOM_NODE* source_atom, const CDB_ATOM_ITERM* iterm)
{
    // One element for the port at each end.
    const CDB_RE_NODE* source_re = get_driver(iterm);
    // Climbs exactly two elements, both of which must have an identifier. For a path of input, B,
    // A, atom, it checks B and A and ends on the atom's node, giving true; one more element in
    // between gives false.
    for (int end = 0; end < 2; ++end) {
        INTERNAL_ASSERT_TEXT(BLC(source_re).exists,
                             "asmcc_get_blc_re_string_name(source_re, block, direction, name, index)");
        source_re = asmcc_step_up(source_re);
    }
    return path_begins_at(source_re, source_atom);
}

const CDB_ATOM_OTERM* asmcc_get_source_atom_oterm(const CDB_RE_OBJECT* re_oterm)
{
    if (re_oterm == nullptr)
        return nullptr;
    // First climbs the routing to the output of an atom, because only such an output is asked for
    // its counterpart in the atom netlist.
    while (!re_oterm->get_my_node()->is_src_or_dest())
        re_oterm = asmcc_get_driving_oterm(re_oterm->get_my_node());

    const CDB_ATOM_OTERM* atom_oterm = re_oterm->get_equivalent_atom_oterm();
    // Then goes back through router-created buffers and delays by their DB_DATA_A input. If a
    // flip-flop feeds a delay cell that feeds this output, the flip-flop's output is returned.
    while (atom_oterm != nullptr && is_pass_through_cell(atom_oterm->get_my_node())) {
        const CDB_ATOM_ITERM* atom_iterm = atom_oterm->get_my_node()->get_input_term_by_type(DB_DATA_A);
        INTERNAL_ASSERT(atom_iterm != NULL);
        atom_oterm = atom_iterm->get_source();
        INTERNAL_ASSERT(atom_oterm != NULL);
    }
    return atom_oterm;
}

bool asmcc_get_blc_re_string_name(const CDB_RE_NODE* source_re, DEV_ELEMENT_ENUM& block, std::string& direction,
                                  std::string& name, uint32_t& index)
{
    const DDKN_DIE_INFO* die = get_current_device().get_die_info()->get_ddkn_die_info();
    const DDKN_ROUTE_INFO* route_info = die != nullptr ? die->get_route_info() : nullptr;
    INTERNAL_ASSERT(NULL != route_info);
    const DEV_GLOBAL_ID gid = source_re->get_global_id();
    INTERNAL_ASSERT(DEV_ILLEGAL_GLOBAL_ID != gid);

    const std::vector<DDKN_BLC_IDENTIFIER>& identifiers = route_info->get_blc_identifiers(gid);
    if (identifiers.empty()) {
        // Only the name and index are reset on failure; the block and direction keep whatever the
        // caller put in them.
        name.clear();
        index = k_no_blc_index;
        return false;
    }
    // An element may carry several identifiers, and only the first is used.
    const DDKN_BLC_IDENTIFIER& identifier = identifiers.front();
    const size_t bracket = identifier.port.find('[');
    INTERNAL_ASSERT_TEXT(bracket != std::string::npos, "i != STL_STRING::npos");
    INTERNAL_ASSERT_TEXT(identifier.port.find(']') != std::string::npos, "j != STL_STRING::npos");
    block = identifier.block_element;
    direction = identifier.block_name;
    name = identifier.port.substr(0, bracket);
    // For a port of "DATA[12]" the name is "DATA", and the text handed over for conversion is
    // "12]", starting just after the opening bracket.
    index = static_cast<uint32_t>(gen_atoi(std::string_view(identifier.port).substr(bracket + 1)));
    return true;
}

bool asmcc_check_for_specific_re_on_input_path(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t port_index,
                                               CDB_RE_TYPE re_type, const std::string& blc_name, int32_t blc_index,
                                               bool stop_at_boundary, uint32_t* found_index)
{
    const CDB_RE_NODE* node = find_driving_element(atom, port, port_index);
    while (node != nullptr && !node->is_src_or_dest()) {
        // Steps up before testing, so the element that drives the input directly is never
        // compared.
        node = asmcc_step_up(node);
        // The type is compared first, which spares the name lookup for elements that cannot match.
        if (node->get_re_type() == re_type) {
            if (const BLC blc(node); blc.matches(blc_name, blc_index)) {
                if (found_index != nullptr)
                    *found_index = blc.index;
                return true;
            }
        }
        // Tested after the match, so a boundary element can itself be the one found; only what
        // lies beyond it is cut off.
        if (stop_at_boundary && is_block_boundary(node->get_re_type()))
            break;
    }
    // Also the result for an undriven input or one fed straight by an atom. The caller's index is
    // left untouched.
    return false;
}

bool asmcc_trace_fanout(const CDB_RE_OBJECT* re_oterm, CDB_RE_TYPE re_type, const std::string& blc_name,
                        int32_t blc_index, uint32_t& found_index, CDB_RE_NODE** found_node,
                        DEV_ELEMENT_ENUM& found_block)
{
    CDB_RE_NODE* found = asmcc_search_fanout(re_oterm, [&](const CDB_RE_NODE* node) {
        // The search offers atom nodes as well, and these are turned down before their type or
        // name is considered.
        if (node->is_src_or_dest() || node->get_re_type() != re_type)
            return false;
        const BLC blc(node);
        return blc.exists && blc.matches(blc_name, blc_index);
    });
    if (found == nullptr)
        return false;
    // The identity built inside the predicate is gone by now, so it is looked up again for the
    // element that was accepted. None of the outputs is written unless there is a match.
    const BLC blc(found);
    found_index = blc.index;
    found_block = blc.block;
    if (found_node != nullptr)
        *found_node = found;
    return true;
}

bool asmcc_check_for_specific_re_on_output_path(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                uint16_t port_index, CDB_RE_TYPE re_type, const std::string& blc_name,
                                                int32_t blc_index, uint32_t& found_index, CDB_RE_NODE** found_node,
                                                DEV_ELEMENT_ENUM& found_block)
{
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, port_index);
    // A missing port or routing equivalent becomes null, which the fan-out search treats as an
    // internal error, so the atom must have this output routed.
    const CDB_RE_OBJECT* re_oterm = oterm != nullptr ? oterm->get_equivalent_re_oterm() : nullptr;
    return asmcc_trace_fanout(re_oterm, re_type, blc_name, blc_index, found_index, found_node, found_block);
}

bool asmcc_find_core_res_to_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t port_index,
                                  std::vector<CDB_RE_NODE*>& re_s)
{
    CDB_RE_NODE* node = find_driving_element(atom, port, port_index);
    while (node != nullptr && !node->is_src_or_dest()) {
        CDB_RE_NODE* source = asmcc_step_up(node);
        // Looks one element ahead, so what gets recorded is the last element before the boundary.
        // For an input fed by N1, then N2, then a CDB_RE_LEIM_ENUM element, N2 is recorded.
        if (is_block_boundary(source->get_re_type()) || source->get_re_type() == CDB_RE_CORE_BOUNDARY_ENUM) {
            re_s.push_back(node);
            // The caller must pass an empty vector, since this holds only if the element just
            // added is the sole one.
            INTERNAL_ASSERT(re_s.size() == 1);
            return true;
        }
        node = source;
    }
    return false;
}
