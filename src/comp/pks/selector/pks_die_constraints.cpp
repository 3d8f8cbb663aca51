// What a design needs of a die, whatever its package, beyond a count of its atoms.
#include "comp/pks/selector/pks_dev_selector_private.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/toolbox/cut_mac_util.h"
#include "platform/toolbox/cut_pll_util.h"

namespace {

using SELECTOR = PKS_DEV_SELECTOR_PRIVATE;

int get_eab_bits(const DEV_ELEMENT_DESC* eab)
{
    INTERNAL_ASSERT_TEXT(eab->is_valid_int_enum(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS),
                         "Missing DEV_ELEMENT_DESC_INT_MAX_RAM_BITS for EAB!");
    return eab->get_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS);
}

bool is_dsp(const CDB_ATOM_NODE* atom)
{
    return atom->is_mac() || atom->is_mac_mult() || atom->is_mac_out();
}

bool is_built_of_cles(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell_comb() || atom->is_lcell_ff() || is_dsp(atom);
}

const CDB_ATOM_NODE* previous_in_carry_chain(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_NODE* previous = atom->get_source_node(DB_CARRY_IN);
    return previous && previous->is_lcell_comb() ? previous : nullptr;
}

// In logic cells.
int longest_carry_chain(const CDB_ATOM_NETLIST& netlist)
{
    CDB_ATOM_MAP<const CDB_ATOM_NODE*> next(nullptr); // by atom id
    next.reserve(static_cast<std::size_t>(netlist.size()));
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (atom->is_lcell_comb())
            if (const CDB_ATOM_NODE* previous = previous_in_carry_chain(atom); previous && !next.at(previous->get_id()))
                next[previous->get_id()] = atom;
    int longest = 0;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (!next.at(atom->get_id()) || previous_in_carry_chain(atom))
            continue;
        int length = 0;
        for (const CDB_ATOM_NODE* link = atom; link; link = next.at(link->get_id()))
            ++length;
        longest = std::max(longest, length);
    }
    return longest;
}

// A carry runs from cell to cell down one column of logic blocks.
int tallest_column_of_logic_cells(const DEV_DIE_INFO& die)
{
    std::map<int, int> cells_of_column;
    for (const DEV_GLOBAL_ID cell : die.get_global_ids(DEV_ELEMENT_LCELL_COMB))
        ++cells_of_column[die.get_location(cell)[DEV_LOCATION_X]];
    int tallest = 0;
    for (const auto& [x, cells] : cells_of_column)
        tallest = std::max(tallest, cells);
    return tallest;
}

} // namespace

// The numbers go on where those of the elements end.
const PKS_DEV_SELECTOR_PRIVATE::NUMBERED_CONSTRAINT PKS_DEV_SELECTOR_PRIVATE::k_die_constraints[] = {
    {1803, &SELECTOR::check_cle_count},  {1804, &SELECTOR::check_ram_packing}, {1805, &SELECTOR::check_mac_blocks},
    {1806, &SELECTOR::check_eab_blocks}, {1807, &SELECTOR::check_deep_ram},    {1808, &SELECTOR::check_output_enables},
    {1809, &SELECTOR::check_ufm},
};

constexpr int k_first_die_constraint = 1803;
constexpr int k_last_die_constraint = 1809;

bool PKS_DEV_SELECTOR_PRIVATE::check_die_constraints() const
{
    INTERNAL_ASSERT(m_netlist != NULL);
    INTERNAL_ASSERT(m_basic_info != NULL);
    return passes_numbered(k_die_constraints, k_first_die_constraint, k_last_die_constraint,
                           "Special DIE Constraint %d not recognized!");
}

// A device of few cells in many columns can hold the cells of a design but not its longest chain. The layout of the
// die is known only once a part of it is the current device, so this is checked with the package.
PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_carry_chains() const
{
    const int longest = longest_carry_chain(*m_netlist);
    const DEV_DIE_INFO* die = get_device_under_test().get_die_info();
    if (longest == 0 || !die)
        return std::nullopt;
    return check_limit({"Carry chain", PKS_CONSTRAINT_CARRY_CHAIN, longest, tallest_column_of_logic_cells(*die)});
}

bool PKS_DEV_SELECTOR_PRIVATE::has_new_ddb_support() const
{
    const DEV_FAMILY_MANAGER family_mgr;
    return family_mgr.has_new_ddb_support(family_mgr.get_base_family_enum(m_basic_info->get_family_enum()));
}

// A structured ASIC builds its logic and DSP atoms from small cells, as many for each as its library says.
PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_cle_count() const
{
    const DEV_CL_INFO* library = get_device_under_test().get_cl_info();
    const int available = library ? get_capacity(DEV_ELEMENT_CLE) : 0;
    if (available <= 0)
        return std::nullopt;

    int required = 0;
    for (const CDB_ATOM_NODE* atom : pks_gather_atoms(m_netlist, is_built_of_cles)) {
        const int cell_id = CUT_PLL_UTIL::get_int_data(atom, CGA_INT_CELL_ID);
        INTERNAL_ASSERT_TEXT(cell_id != DEV_ILLEGAL_CL_ID, "CL_ID not set on atom for CLE counting");
        required += library->get_building_block_count(cell_id);
    }
    if (check_element_requirement(DEV_ELEMENT_CLE, required, available, required))
        return std::nullopt;
    return PKS_SHORTAGE{DEV_ELEMENT_CLE, required + get_reserve_percent(DEV_ELEMENT_CLE), available};
}

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_mac_blocks() const
{
    if (!has_new_ddb_support() || cfg_is_on("PKS_CHECK_MAC_SKIP"))
        return std::nullopt;
    const std::vector<CDB_ATOM_NODE*> atoms = pks_gather_atoms(m_netlist, is_dsp);
    return check_element(DEV_ELEMENT_MAC,
                         CUT_MAC_UTIL::get_num_mac_blocks_needed_for_list_of_slices({atoms.begin(), atoms.end()}),
                         get_capacity(DEV_ELEMENT_MAC));
}

// An embedded array block can be a memory, a CAM or product terms. No memory atom says which it is or how it could
// share a block, so each takes one.
PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_eab_blocks() const
{
    const DEV_ELEMENT_DESC* eab = m_basic_info->get_element_by_enum(DEV_ELEMENT_EAB);
    if (!eab)
        return std::nullopt;
    const int available = get_capacity(DEV_ELEMENT_EAB);
    const int bits_per_block = get_eab_bits(eab);

    int required = 0;
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        if (atom->is_ram()) {
            DEBUG_PRINTF("Unknown EC type");
            ++required;
        }
    }
    if (required == 0) {
        DEBUG_PRINTF("Neither RAM nor PTERMs required");
        return std::nullopt;
    }
    if (bits_per_block <= 0)
        return PKS_SHORTAGE{DEV_ELEMENT_EAB, PKS_SHORTAGE::k_uncounted, 0};

    DEBUG_PRINTF("Estimated ESB for RAM by method 1 = %d,\t by method 2 = %d", required, required);
    DEBUG_PRINTF("n_pterm %d, esb_for_pterms %d, for_ram %d, for_cam %d, n_unpackable %d, ram_bits %d, ram_size %d", 0,
                 0, required, 0, required, 0, bits_per_block);
    return check_element(DEV_ELEMENT_EAB, required, available);
}

// The blocks of a deep memory would have to lie in one column. No atom says that it is part of one, so only the
// device's data are checked.
PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_deep_ram() const
{
    const DEV_ELEMENT_DESC* eab = m_basic_info->get_element_by_enum(DEV_ELEMENT_EAB);
    const DEV_LOCATION_DESC* depth = m_basic_info->get_location_by_enum(DEV_LOCATION_RAM_DEPTH);
    if (!eab || !depth || !depth->is_valid_int_enum(DEV_LOCATION_DESC_INT_SIZE) || get_eab_bits(eab) < 1)
        return std::nullopt;
    return check_limit({"Deep RAM", PKS_CONSTRAINT_DEEP_RAM, 0, depth->get_int_data(DEV_LOCATION_DESC_INT_SIZE)});
}

// A macrocell device has only a few output-enable lines for all its pins.
PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_output_enables() const
{
    const int available = get_capacity(DEV_ELEMENT_OUTPUT_ENABLE);
    if (available <= 0 || get_capacity(DEV_ELEMENT_MACROCELL) <= 0)
        return std::nullopt;
    std::set<const CDB_ATOM_OTERM*> enables;
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(DB_OUTPUT_ENABLE);
        // An enable tied to a constant is lawful in this netlist and takes no output-enable line, so only an enable
        // with a source counts rather than stopping the selection.
        if (atom->is_pin() && !atom->is_io_pad() && cdb_is_driven(enable))
            enables.insert(enable->get_source());
    }
    return check_element(DEV_ELEMENT_OUTPUT_ENABLE, static_cast<int>(enables.size()), available);
}

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_ufm() const
{
    const std::vector<CDB_ATOM_NODE*> atoms = pks_gather_atoms(m_netlist, &CDB_ATOM_NODE::is_unvm);
    const int needed = static_cast<int>(atoms.size());
    if (needed == 0)
        return std::nullopt;
    const DEV_ELEMENT_DESC* flash = m_basic_info->get_element_by_enum(DEV_ELEMENT_UNVM);
    if (!flash)
        return PKS_SHORTAGE{PKS_CONSTRAINT_UFM, needed, 0};

    int address_width = 0;
    for (const CDB_ATOM_NODE* atom : atoms)
        address_width = std::max(address_width, static_cast<int>(atom->get_or(CGA_UINT_UFM_ADDRESS_WIDTH, 0)));
    const int available = flash->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT);
    const bool are_enough = check_element_requirement(DEV_ELEMENT_UNVM, needed, available, available);
    const bool width_matches = address_width == flash->get_int_data(DEV_ELEMENT_DESC_INT_UFM_ADDRESS_WIDTH);
    if (!width_matches && m_testing_largest_device && !m_silent)
        EPKS_PKS_DESIGN_ILLEGAL_UNVM_SIZE.post(address_width);
    if (!are_enough)
        return PKS_SHORTAGE{PKS_CONSTRAINT_UFM, needed, available};
    return width_matches ? PKS_VERDICT() : PKS_SHORTAGE{PKS_CONSTRAINT_UFM};
}
