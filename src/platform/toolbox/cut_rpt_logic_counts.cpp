#include "platform/toolbox/cut_rpt_logic_counts.h"

#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_changes.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_core_registers.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <bit>
#include <functional>
#include <limits>
#include <type_traits>
#include <unordered_set>
#include <utility>

CUT_RPT_WHITESPACE cut_rpt_whitespace_tracker;

namespace {

constexpr int k_halves_per_alm = 2;
// A lookup table with more inputs takes both halves of its module.
constexpr int k_max_inputs_of_a_half = 5;
// Separates the rows of the grid when LABs are numbered by their cell.
constexpr int k_lab_row_pitch = 1 << 15;

struct CLUSTERING {
    CUT_RPT_ATOM_LOCATIONS::SLOTS_BY_ATOM_ID slots;
    bool from_pre_checker = false;
} s_clustering;

bool is_real_logic(const CDB_ATOM_NODE* atom)
{
    return !atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
}

bool is_lut(const CDB_ATOM_NODE* atom)
{
    return (atom->is_lcell_comb() || atom->is_lcell()) && is_real_logic(atom);
}

bool is_core_register(const CDB_ATOM_NODE* atom)
{
    return (cut_is_core_ff(atom) || (atom->is_lcell() && atom->has_registered_oterm())) && is_real_logic(atom);
}

// The logic of a LAB on the current device.
struct LAB_SHAPE {
    int modules = 1;
    int halves_per_module = 1;
    int positions_per_module = 1;
    int registers_per_module = 1;
    DEV_LOCATION_ENUM position_coordinate = DEV_LOCATION_SUB_LOC;

    LAB_SHAPE()
    {
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        if (!device)
            return;
        const DEV_BASIC_INFO* info = device->get_basic_info();
        const DEV_FAMILY_ENUM family = DEV_FAMILY_MANAGER().get_base_family_enum(info->get_family_enum());
        const bool has_logic_elements = family == DEV_FAMILY_SORREL || family == DEV_FAMILY_QUILLON ||
                                        family == DEV_FAMILY_PENDROWII || family == DEV_FAMILY_DASKIN;
        halves_per_module = has_logic_elements ? 1 : k_halves_per_alm;
        modules = std::max(1, info->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB));
        positions_per_module = std::max(1, info->get_int_data(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE));
        registers_per_module = info->get_int_data(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE);
        position_coordinate = info->get_third_coordinate_enum();
    }

    // Half of all registers are primary: one in each half, or one in each module where a half has only one.
    CUT_RPT_LOGIC_SLOT primary_register_place(CUT_RPT_LOGIC_SLOT slot) const
    {
        return {slot.lab, slot.module, registers_per_module > halves_per_module ? slot.half : 0};
    }

    CUT_RPT_LOGIC_SLOT slot_at(const DEV_LOCATION& location) const
    {
        const int position = std::max(0, location[position_coordinate]);
        return {location[DEV_LOCATION_Y] * k_lab_row_pitch + location[DEV_LOCATION_X], position / positions_per_module,
                position % positions_per_module * halves_per_module / positions_per_module};
    }
};

// Hands out the slots of one LAB after another.
class SLOT_SUPPLY {
public:
    CUT_RPT_LOGIC_SLOT take_half()
    {
        const int module = m_next / m_shape.halves_per_module;
        return {module / m_shape.modules, module % m_shape.modules, m_next++ % m_shape.halves_per_module};
    }
    CUT_RPT_LOGIC_SLOT take_module()
    {
        skip_to_multiple_of(m_shape.halves_per_module);
        const CUT_RPT_LOGIC_SLOT slot = take_half();
        skip_to_multiple_of(m_shape.halves_per_module);
        return slot;
    }
    void start_new_lab() { skip_to_multiple_of(m_shape.halves_per_module * m_shape.modules); }

private:
    void skip_to_multiple_of(int halves) { m_next = (m_next + halves - 1) / halves * halves; }

    LAB_SHAPE m_shape;
    int m_next = 0;
};

struct CONTENTS {
    bool has_lut = false;
    bool has_register = false;
    bool has_memory = false;

    void add(const CDB_ATOM_NODE* atom)
    {
        has_lut |= is_lut(atom);
        has_register |= is_core_register(atom);
        has_memory |= atom->is_lutram();
    }
    void add(const CONTENTS& other)
    {
        has_lut |= other.has_lut;
        has_register |= other.has_register;
        has_memory |= other.has_memory;
    }
};

struct SLOT_HASH {
    std::size_t operator()(const CUT_RPT_LOGIC_SLOT& slot) const
    {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(static_cast<std::uint32_t>(slot.lab)) << 32 |
                                          static_cast<std::uint32_t>(slot.module) << 1 |
                                          static_cast<std::uint32_t>(slot.half));
    }
};

struct PLACED_CONTENTS {
    CUT_RPT_LOGIC_SLOT slot;
    CONTENTS contents;
    int atom_place; // in the atoms' order, among those with a slot
};

struct PLACED_REGISTER {
    CUT_RPT_LOGIC_SLOT primary_place;
    std::optional<bool> is_secondary; // as the atom keeps it
    int atom_place;
};

// The placed logic of some atoms, each list in the order of the slots and, within a slot, in the atoms' order.
struct PLACED_LOGIC {
    std::vector<PLACED_CONTENTS> contents;
    std::vector<PLACED_REGISTER> registers; // by their primary places
};

// Puts the registers, which are in the atoms' order, in the order of the contents that hold them, which are sorted by
// their slots. Where each register's primary place is its slot, that is the order of a stable sort by primary place.
void order_registers_as_contents(PLACED_LOGIC& logic)
{
    constexpr int k_no_register = -1;
    std::vector<int> register_at(logic.contents.size(), k_no_register); // by the atom's place
    for (std::size_t index = 0; index < logic.registers.size(); ++index)
        register_at[static_cast<std::size_t>(logic.registers[index].atom_place)] = static_cast<int>(index);
    std::vector<PLACED_REGISTER> ordered;
    ordered.reserve(logic.registers.size());
    for (const PLACED_CONTENTS& placed : logic.contents)
        if (const int index = register_at[static_cast<std::size_t>(placed.atom_place)]; index != k_no_register)
            ordered.push_back(logic.registers[static_cast<std::size_t>(index)]);
    logic.registers.swap(ordered);
}

// `count` is how many atoms there are, as room for their places. Tells `on_placed` of each atom with a slot, in the
// atoms' order, with its place among them.
template <class ATOMS, class ON_PLACED>
PLACED_LOGIC find_placed_logic(const ATOMS& atoms, std::size_t count, const CUT_RPT_ATOM_LOCATIONS& locations,
                               ON_PLACED on_placed)
{
    const LAB_SHAPE shape;
    PLACED_LOGIC logic;
    logic.contents.reserve(count);
    bool registers_at_their_slots = true; // each register's primary place is its own slot
    for (const CDB_ATOM_NODE* atom : atoms) {
        const std::optional<CUT_RPT_LOGIC_SLOT> slot = locations.get_slot(atom);
        if (!slot)
            continue;
        const int place = static_cast<int>(logic.contents.size());
        on_placed(atom, place);
        CONTENTS contents;
        contents.add(atom);
        if (contents.has_register) {
            const CUT_RPT_LOGIC_SLOT primary_place = shape.primary_register_place(*slot);
            registers_at_their_slots = registers_at_their_slots && primary_place == *slot;
            logic.registers.push_back({primary_place, atom->get(CGA_BOOL_SECONDARY_REGISTER), place});
        }
        logic.contents.push_back({*slot, contents, place});
    }
    cut_rpt_stable_sort_by_slot(logic.contents, &PLACED_CONTENTS::slot);
    // A stable sort of the registers by their slots keeps the order that they have among the contents.
    if (registers_at_their_slots)
        order_registers_as_contents(logic);
    else
        cut_rpt_stable_sort_by_slot(logic.registers, &PLACED_REGISTER::primary_place);
    return logic;
}

struct REGISTER_COUNTS {
    int primary = 0;
    int secondary = 0;
};

// A register that keeps whether it is secondary is counted so; any other is primary when it is the first of the
// netlist's registers in its primary place. The registers are sorted by their places, each place's in the netlist's
// order, as a sort that keeps it brings them together, rather than looked up in a set of places, which took a node of
// the heap for each.
REGISTER_COUNTS count_registers(const std::vector<PLACED_REGISTER>& registers)
{
    REGISTER_COUNTS counts;
    for (std::size_t index = 0; index < registers.size(); ++index) {
        const PLACED_REGISTER& place = registers[index];
        const bool is_first = index == 0 || registers[index - 1].primary_place != place.primary_place;
        ++(place.is_secondary.value_or(!is_first) ? counts.secondary : counts.primary);
    }
    return counts;
}

void count_place(CUT_RPT_FILL_COUNT& count, const CONTENTS& contents)
{
    if (contents.has_memory)
        ++count.memory;
    else if (contents.has_lut && contents.has_register)
        ++count.comb_with_reg;
    else
        ++(contents.has_lut ? count.comb_only : count.reg_only);
}

// Each half, module and LAB that the atoms fill, counted once by all that it holds.
struct FILL_COUNTS {
    CUT_RPT_FILL_COUNT halves, modules, labs;
};

// Counts each place once, by all that it holds. The atoms must be sorted by their slots, so that those of one half, of
// one module and of one LAB are next to each other. A half lies in a module, and a module in a LAB, so the places of
// all three sizes are counted in one walk: a place ends where the next atom's slot leaves it.
FILL_COUNTS count_by_contents(const std::vector<PLACED_CONTENTS>& atoms)
{
    FILL_COUNTS counts;
    CONTENTS half, module, lab;
    for (std::size_t index = 0; index < atoms.size(); ++index) {
        const PLACED_CONTENTS& atom = atoms[index];
        half.add(atom.contents);
        module.add(atom.contents);
        lab.add(atom.contents);
        const CUT_RPT_LOGIC_SLOT* next = index + 1 < atoms.size() ? &atoms[index + 1].slot : nullptr;
        if (next && *next == atom.slot)
            continue;
        count_place(counts.halves, std::exchange(half, {}));
        if (next && next->lab == atom.slot.lab && next->module == atom.slot.module)
            continue;
        count_place(counts.modules, std::exchange(module, {}));
        if (next && next->lab == atom.slot.lab)
            continue;
        count_place(counts.labs, std::exchange(lab, {}));
    }
    return counts;
}

int halves_to_modules(int halves)
{
    return (halves + k_halves_per_alm - 1) / k_halves_per_alm;
}

} // namespace

struct CUT_RPT_ATOM_STATS::ATOM_COUNTS {
    enum class LUT : std::uint8_t { NONE, WIRE, NORMAL, EXTENDED, ARITHMETIC, SHARED_ARITHMETIC };
    enum class REGISTER : std::uint8_t { NONE, OF_LUT, OF_LAB, OF_LAB_BY_ROUTER };

    LUT lut = LUT::NONE;
    REGISTER core_register = REGISTER::NONE;
    std::uint8_t lutram_address_bits = 0; // none where the atom is no LUT RAM
    std::uint8_t lut_inputs = 0;          // at most k_max_lut_inputs
    int io_registers = 0;

    static ATOM_COUNTS of(const CDB_ATOM_NODE* atom)
    {
        ATOM_COUNTS counts;
        if (is_lut(atom))
            counts.take_lut(atom);
        if (is_core_register(atom))
            counts.core_register = atom->get_location_element() == DEV_ELEMENT_LAB_COMB ? REGISTER::OF_LUT
                                   : atom->test_bit(CDB_ATOM_BITS_ROUTER_CREATED)       ? REGISTER::OF_LAB_BY_ROUTER
                                                                                        : REGISTER::OF_LAB;
        if (atom->is_lutram()) {
            const unsigned span = atom->get_or(CGA_UINT_LAST_ADDRESS, 0) - atom->get_or(CGA_UINT_FIRST_ADDRESS, 0);
            counts.lutram_address_bits = static_cast<std::uint8_t>(std::max<int>(1, std::bit_width(span)));
        }
        const bool holds_its_registers = atom->is_pin() && !atom->is_io_pad();
        counts.io_registers = holds_its_registers ? CUT_ATOM_IO::get_number_of_io_registers(atom)
                                                  : CUT_ATOM_IO::get_registers_in_io_atom(atom);
        return counts;
    }

private:
    void take_lut(const CDB_ATOM_NODE* atom)
    {
        if (CUT_LCELL_UTIL::atom_is_router_created_wire(atom)) {
            lut = LUT::WIRE;
            return;
        }
        lut_inputs = static_cast<std::uint8_t>(CUT_LCELL_UTIL::get_num_lut_inputs(atom));
        if (atom->test_bit(CDB_ATOM_BITS_SHARED_ARITHMETIC))
            lut = LUT::SHARED_ARITHMETIC;
        else if (atom->test_bit(CDB_ATOM_BITS_ARITHMETIC_MODE) ||
                 cdb_is_connected(atom->get_output_term_by_type(DB_CARRY_OUT)))
            lut = LUT::ARITHMETIC;
        else if (atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT) || lut_inputs == k_max_lut_inputs)
            lut = LUT::EXTENDED;
        else
            lut = LUT::NORMAL;
    }
};

inline void CUT_RPT_ATOM_STATS::add(const ATOM_COUNTS& atom)
{
    using LUT = ATOM_COUNTS::LUT;
    using REGISTER = ATOM_COUNTS::REGISTER;
    if (atom.lut == LUT::WIRE) {
        ++m_wire_luts;
    } else if (atom.lut != LUT::NONE) {
        ++m_luts;
        ++m_luts_by_inputs[atom.lut_inputs];
        m_shared_arithmetic += atom.lut == LUT::SHARED_ARITHMETIC;
        m_arithmetic += atom.lut == LUT::ARITHMETIC;
        m_extended += atom.lut == LUT::EXTENDED;
    }
    m_lutreg_dffs += atom.core_register == REGISTER::OF_LUT;
    m_lab_dffs += atom.core_register == REGISTER::OF_LAB || atom.core_register == REGISTER::OF_LAB_BY_ROUTER;
    m_router_dffs += atom.core_register == REGISTER::OF_LAB_BY_ROUTER;
    if (atom.lutram_address_bits != 0)
        count_lutram(atom.lutram_address_bits);
    m_io_dffs += atom.io_registers;
}

void CUT_RPT_ATOM_STATS::count_lutram(int address_bits)
{
    ++m_lutrams;
    ++m_lutrams_by_address_bits[address_bits];
}

// In the netlist's order, and found by the atoms' ids in a table as long as they reach: a netlist whose ids lie too far
// apart for one keeps none.
struct CUT_RPT_ATOM_LOCATIONS_MEMO::NETLIST_COUNTS {
    struct KEPT {
        const CDB_ATOM_NODE* atom;
        CUT_RPT_ATOM_STATS::ATOM_COUNTS counts;
    };
    static constexpr std::uint32_t k_none = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::size_t k_ids_per_atom = 4;
    static constexpr std::size_t k_ids_at_least = 1 << 16;

    std::uint64_t netlist_changes = cdb_netlist_change_count();
    std::vector<KEPT> atoms;
    std::int64_t lowest_id = 0;
    std::vector<std::uint32_t> place_by_id; // from the lowest

    // `ids` are those of the atoms.
    NETLIST_COUNTS(std::vector<KEPT> kept, const std::vector<int>& ids) : atoms(std::move(kept))
    {
        if (ids.empty())
            return;
        const auto [lowest, highest] = std::ranges::minmax(ids);
        const auto reach = static_cast<std::size_t>(std::int64_t{highest} - lowest) + 1;
        if (reach > k_ids_per_atom * ids.size() + k_ids_at_least)
            return;
        lowest_id = lowest;
        place_by_id.assign(reach, k_none);
        for (std::size_t place = 0; place < ids.size(); ++place)
            place_by_id[static_cast<std::size_t>(ids[place] - lowest_id)] = static_cast<std::uint32_t>(place);
    }

    // An atom of another netlist may have the same id, and is read as it stands.
    CUT_RPT_ATOM_STATS::ATOM_COUNTS of(const CDB_ATOM_NODE* atom) const
    {
        const std::int64_t offset = atom->get_id() - lowest_id;
        if (offset >= 0 && offset < std::ssize(place_by_id))
            if (const std::uint32_t place = place_by_id[static_cast<std::size_t>(offset)];
                place != k_none && atoms[place].atom == atom)
                return atoms[place].counts;
        return CUT_RPT_ATOM_STATS::ATOM_COUNTS::of(atom);
    }
};

void CUT_RPT_ATOM_LOCATIONS_MEMO::keep_counts(std::shared_ptr<const NETLIST_COUNTS> counts)
{
    INTERNAL_ASSERT(s_memo);
    s_memo->m_counts = std::move(counts);
}

const CUT_RPT_ATOM_LOCATIONS_MEMO::NETLIST_COUNTS* CUT_RPT_ATOM_LOCATIONS_MEMO::kept_counts()
{
    if (!s_memo || !s_memo->m_counts || s_memo->m_counts->netlist_changes != cdb_netlist_change_count())
        return nullptr;
    return s_memo->m_counts.get();
}

// While a memo stands, what each atom adds is kept for the counts of the netlist's parts.
CUT_RPT_ATOM_STATS::CUT_RPT_ATOM_STATS(const CDB_ATOM_NETLIST* netlist)
{
    using NETLIST_COUNTS = CUT_RPT_ATOM_LOCATIONS_MEMO::NETLIST_COUNTS;
    const bool keeps = CUT_RPT_ATOM_LOCATIONS_MEMO::stands();
    std::vector<NETLIST_COUNTS::KEPT> kept;
    std::vector<int> ids;
    if (keeps) {
        kept.reserve(static_cast<std::size_t>(netlist->size()));
        ids.reserve(static_cast<std::size_t>(netlist->size()));
    }
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        const ATOM_COUNTS counts = ATOM_COUNTS::of(atom);
        add(counts);
        if (keeps) {
            kept.push_back({atom, counts});
            ids.push_back(atom->get_id());
        }
    }
    if (keeps)
        CUT_RPT_ATOM_LOCATIONS_MEMO::keep_counts(std::make_shared<const NETLIST_COUNTS>(std::move(kept), ids));
}

CUT_RPT_ATOM_STATS::CUT_RPT_ATOM_STATS(std::span<const CDB_ATOM_NODE* const> atoms)
{
    const CUT_RPT_ATOM_LOCATIONS_MEMO::NETLIST_COUNTS* kept = CUT_RPT_ATOM_LOCATIONS_MEMO::kept_counts();
    for (const CDB_ATOM_NODE* atom : atoms)
        add(kept ? kept->of(atom) : ATOM_COUNTS::of(atom));
}

int CUT_RPT_ATOM_STATS::get_nlut_count_up_to(int inputs) const
{
    return std::accumulate(m_luts_by_inputs.begin(), m_luts_by_inputs.begin() + inputs + 1, 0);
}

int CUT_RPT_ATOM_STATS::get_lutram_depth_count(int address_bits) const
{
    return get_lutram_depth_count_up_to(address_bits) - get_lutram_depth_count_up_to(address_bits - 1);
}

int CUT_RPT_ATOM_STATS::get_lutram_depth_count_up_to(int address_bits) const
{
    int count = 0;
    for (const auto& [bits, cells] : m_lutrams_by_address_bits)
        count += bits <= address_bits ? cells : 0;
    return count;
}

void CUT_RPT_ATOM_LOCATIONS::get_locations_from_placed_netlist()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const LAB_SHAPE shape;
    clear_slots();
    if (!device || !device->get_die_info())
        return;
    const CDB_ATOM_LOCATIONS& locations = cdb_get_atom_locations(*m_netlist, *device);
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
        if (atom->is_placed() && (is_lut(atom) || is_core_register(atom) || atom->is_lutram()))
            set_slot(atom->get_id(), shape.slot_at(locations.get_location(*atom)));
}

void CUT_RPT_ATOM_LOCATIONS::get_locations_from_clustered_netlist()
{
    INTERNAL_ASSERT(did_clustering_store_block_locations());
    clear_slots();
    for (const auto& [atom_id, slot] : s_clustering.slots)
        set_slot(atom_id, slot);
}

void CUT_RPT_ATOM_LOCATIONS::generate_fake_locations_for_estimation()
{
    clear_slots();
    SLOT_SUPPLY supply;
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
        if (is_lut(atom) && CUT_LCELL_UTIL::get_num_lut_inputs(atom) > k_max_inputs_of_a_half)
            set_slot(atom->get_id(), supply.take_module());
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
        if (is_lut(atom) && !has_slot(atom->get_id()))
            set_slot(atom->get_id(), supply.take_half());

    std::unordered_set<const CDB_ATOM_NODE*> paired_luts;
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        if (!is_core_register(atom) || is_lut(atom))
            continue;
        const CDB_ATOM_NODE* driver = atom->get_source_node(DB_DATA_IN);
        const auto lut_slot = driver && is_lut(driver) ? get_slot(driver) : std::nullopt;
        set_slot(atom->get_id(), lut_slot && paired_luts.insert(driver).second ? *lut_slot : supply.take_half());
    }

    supply.start_new_lab();
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
        if (atom->is_lutram())
            set_slot(atom->get_id(), supply.take_half());
}

void CUT_RPT_ATOM_LOCATIONS::get_best_locations(bool is_placed)
{
    if (is_placed)
        get_locations_from_placed_netlist();
    else if (did_clustering_store_block_locations())
        get_locations_from_clustered_netlist();
    else
        generate_fake_locations_for_estimation();
}

CUT_RPT_ATOM_LOCATIONS_MEMO::CUT_RPT_ATOM_LOCATIONS_MEMO() : m_outer(std::exchange(s_memo, this)) {}

CUT_RPT_ATOM_LOCATIONS_MEMO::~CUT_RPT_ATOM_LOCATIONS_MEMO()
{
    s_memo = m_outer;
}

bool CUT_RPT_ATOM_LOCATIONS_MEMO::holds(const CDB_ATOM_NETLIST* netlist, bool is_placed) const
{
    return m_locations && m_netlist == netlist && m_is_placed == is_placed &&
           m_netlist_changes == cdb_netlist_change_count();
}

std::shared_ptr<const CUT_RPT_ATOM_LOCATIONS>
CUT_RPT_ATOM_LOCATIONS_MEMO::best_locations(const CDB_ATOM_NETLIST* netlist, bool is_placed)
{
    if (s_memo && s_memo->holds(netlist, is_placed))
        return s_memo->m_locations;
    auto locations = std::make_shared<CUT_RPT_ATOM_LOCATIONS>(netlist);
    locations->get_best_locations(is_placed);
    if (s_memo) {
        s_memo->m_locations = locations;
        s_memo->m_logic = nullptr;
        s_memo->m_netlist = netlist;
        s_memo->m_is_placed = is_placed;
        s_memo->m_netlist_changes = cdb_netlist_change_count();
    }
    return locations;
}

std::optional<CUT_RPT_LOGIC_SLOT> CUT_RPT_ATOM_LOCATIONS::get_slot(const CDB_ATOM_NODE* atom) const
{
    return m_slots.at(atom->get_id());
}

void CUT_RPT_ATOM_LOCATIONS::clear_slots()
{
    m_slots.clear();
    m_slots.reserve(static_cast<std::size_t>(m_netlist->size()));
}

void CUT_RPT_ATOM_LOCATIONS::set_slot(int atom_id, CUT_RPT_LOGIC_SLOT slot)
{
    m_slots[atom_id] = slot;
}

bool CUT_RPT_ATOM_LOCATIONS::has_slot(int atom_id) const
{
    return m_slots.at(atom_id).has_value();
}

void CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(SLOTS_BY_ATOM_ID slots, bool from_pre_checker)
{
    s_clustering = {std::move(slots), from_pre_checker};
}

bool CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations()
{
    return !s_clustering.slots.empty();
}

bool CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_come_from_pre_checker()
{
    return s_clustering.from_pre_checker;
}

void CUT_RPT_ALE_COUNT::update_ale_counts_from_placement(const CDB_ATOM_NETLIST* netlist,
                                                         const CUT_RPT_ATOM_LOCATIONS& locations)
{
    count_placed(netlist->nodes(), static_cast<std::size_t>(netlist->size()), locations);
}

void CUT_RPT_ALE_COUNT::update_ale_counts_from_placement(std::span<const CDB_ATOM_NODE* const> atoms,
                                                         const CUT_RPT_ATOM_LOCATIONS& locations)
{
    count_placed(atoms, atoms.size(), locations);
}

namespace {

// A set of places in a list, kept as bits, which are walked in the order of the list.
class PLACE_SET {
public:
    explicit PLACE_SET(std::size_t places) : m_words((places + k_bits - 1) / k_bits) {}

    void insert(std::size_t place)
    {
        m_words[place / k_bits] |= std::uint64_t{1} << place % k_bits;
        ++m_size;
    }
    // Each place is inserted once.
    std::size_t size() const { return m_size; }

    template <class VISIT>
    void for_each(VISIT visit) const
    {
        for (std::size_t word = 0; word < m_words.size(); ++word)
            for (std::uint64_t bits = m_words[word]; bits != 0; bits &= bits - 1)
                visit(word * k_bits + static_cast<std::size_t>(std::countr_zero(bits)));
    }

private:
    static constexpr std::size_t k_bits = std::numeric_limits<std::uint64_t>::digits;
    std::vector<std::uint64_t> m_words;
    std::size_t m_size = 0;
};

} // namespace

// The netlist's placed logic; and of each of its atoms with a slot, by its place among them in the netlist's order,
// the atom and where its contents and its register stand in the lists in the order of the slots.
struct CUT_RPT_ATOM_LOCATIONS_MEMO::NETLIST_LOGIC {
    static constexpr int k_none = -1;

    const CDB_ATOM_NETLIST* netlist = nullptr;
    PLACED_LOGIC logic;
    CDB_ATOM_MAP<int> place_of_id{k_none};
    std::vector<const CDB_ATOM_NODE*> atom_at_place;
    std::vector<int> contents_of_place;
    std::vector<int> register_of_place;

    NETLIST_LOGIC(const CDB_ATOM_NETLIST& of, const CUT_RPT_ATOM_LOCATIONS& locations) : netlist(&of)
    {
        const auto atoms = static_cast<std::size_t>(of.size());
        place_of_id.reserve(atoms);
        atom_at_place.reserve(atoms);
        logic = find_placed_logic(of, atoms, locations, [&](const CDB_ATOM_NODE* atom, int place) {
            place_of_id[atom->get_id()] = place;
            atom_at_place.push_back(atom);
        });
        contents_of_place.assign(atom_at_place.size(), k_none);
        register_of_place.assign(atom_at_place.size(), k_none);
        for (std::size_t index = 0; index < logic.contents.size(); ++index)
            contents_of_place[static_cast<std::size_t>(logic.contents[index].atom_place)] = static_cast<int>(index);
        for (std::size_t index = 0; index < logic.registers.size(); ++index)
            register_of_place[static_cast<std::size_t>(logic.registers[index].atom_place)] = static_cast<int>(index);
    }

    // The placed logic of the atoms, picked from the netlist's as it stands in the order of the slots. None where one
    // of them is not the netlist's atom of its id, or they are not in the netlist's order, which the counts of
    // registers follow: those are found as they stand.
    template <class ATOMS>
    std::optional<PLACED_LOGIC> pick(const ATOMS& atoms, const CUT_RPT_ATOM_LOCATIONS& locations) const
    {
        PLACE_SET contents(logic.contents.size()), registers(logic.registers.size());
        int last_place = k_none;
        for (const CDB_ATOM_NODE* atom : atoms) {
            const int place = place_of_id.at(atom->get_id());
            if (place == k_none) {
                if (locations.get_slot(atom))
                    return std::nullopt;
                continue;
            }
            const auto at = static_cast<std::size_t>(place);
            if (atom_at_place[at] != atom || place <= last_place)
                return std::nullopt;
            last_place = place;
            contents.insert(static_cast<std::size_t>(contents_of_place[at]));
            if (register_of_place[at] != k_none)
                registers.insert(static_cast<std::size_t>(register_of_place[at]));
        }
        PLACED_LOGIC picked;
        picked.contents.reserve(contents.size());
        picked.registers.reserve(registers.size());
        contents.for_each([&](std::size_t index) { picked.contents.push_back(logic.contents[index]); });
        registers.for_each([&](std::size_t index) { picked.registers.push_back(logic.registers[index]); });
        return picked;
    }
};

const CUT_RPT_ATOM_LOCATIONS_MEMO::NETLIST_LOGIC*
CUT_RPT_ATOM_LOCATIONS_MEMO::netlist_logic(const CUT_RPT_ATOM_LOCATIONS& locations)
{
    if (!s_memo || s_memo->m_locations.get() != &locations || !s_memo->holds(s_memo->m_netlist, s_memo->m_is_placed))
        return nullptr;
    if (!s_memo->m_logic)
        s_memo->m_logic = std::make_shared<const NETLIST_LOGIC>(*s_memo->m_netlist, locations);
    return s_memo->m_logic.get();
}

std::optional<std::vector<CUT_RPT_ATOM_LOCATIONS_MEMO::PLACED_ATOM>>
CUT_RPT_ATOM_LOCATIONS_MEMO::found_atoms_by_slot(const CUT_RPT_ATOM_LOCATIONS& locations,
                                                 const CDB_ATOM_NETLIST& netlist)
{
    if (!s_memo || !s_memo->m_logic || s_memo->m_locations.get() != &locations ||
        !s_memo->holds(s_memo->m_netlist, s_memo->m_is_placed) || s_memo->m_logic->netlist != &netlist)
        return std::nullopt;
    const NETLIST_LOGIC& found = *s_memo->m_logic;
    std::vector<PLACED_ATOM> atoms;
    atoms.reserve(found.logic.contents.size());
    for (const PLACED_CONTENTS& placed : found.logic.contents)
        atoms.push_back({found.atom_at_place[static_cast<std::size_t>(placed.atom_place)], placed.slot});
    return atoms;
}

// `count` is how many atoms there are, as room for their places. The logic of a netlist whose locations a memo keeps
// is found once, and that of a part of it picked from it.
template <class ATOMS>
void CUT_RPT_ALE_COUNT::count_placed(const ATOMS& atoms, std::size_t count, const CUT_RPT_ATOM_LOCATIONS& locations)
{
    const CUT_RPT_ATOM_LOCATIONS_MEMO::NETLIST_LOGIC* netlist = CUT_RPT_ATOM_LOCATIONS_MEMO::netlist_logic(locations);
    std::optional<PLACED_LOGIC> own;
    const PLACED_LOGIC* logic = nullptr;
    if constexpr (std::is_same_v<ATOMS, CDB_ATOM_NETLIST>)
        if (netlist && netlist->netlist == &atoms)
            logic = &netlist->logic;
    if (!logic && netlist)
        if ((own = netlist->pick(atoms, locations)))
            logic = &*own;
    if (!logic)
        logic = &own.emplace(find_placed_logic(atoms, count, locations, [](const CDB_ATOM_NODE*, int) {}));

    *this = {};
    const REGISTER_COUNTS register_counts = count_registers(logic->registers);
    m_primary_registers = register_counts.primary;
    m_secondary_registers = register_counts.secondary;
    const FILL_COUNTS fills = count_by_contents(logic->contents);
    m_halves = fills.halves;
    m_ales = fills.modules;
    m_labs = fills.labs;
}

void CUT_RPT_ALE_COUNT::mark_secondary_registers(const CDB_ATOM_NETLIST* netlist,
                                                 const CUT_RPT_ATOM_LOCATIONS& locations)
{
    const LAB_SHAPE shape;
    std::unordered_set<CUT_RPT_LOGIC_SLOT, SLOT_HASH> with_a_register;
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        const std::optional<CUT_RPT_LOGIC_SLOT> slot = is_core_register(atom) ? locations.get_slot(atom) : std::nullopt;
        if (slot)
            atom->set(CGA_BOOL_SECONDARY_REGISTER, !with_a_register.insert(shape.primary_register_place(*slot)).second);
    }
}

void CUT_RPT_LOGIC_UTILIZATION::collect_counts(const CUT_RPT_ALE_COUNT& ale_count,
                                               const CUT_ALE_UTILIZATION_STATISTICS& statistics)
{
    const CUT_RPT_FILL_COUNT& ales = ale_count.get_ales();
    final_alms = ales.total();
    lut_and_register_alms = ales.comb_with_reg;
    lut_only_alms = ales.comb_only;
    register_only_alms = ales.reg_only;
    memory_alms = ales.memory;

    location_constrained_alms = halves_to_modules(statistics.location_constrained);
    lab_wide_signal_conflict_alms = halves_to_modules(statistics.lab_wide_signal_conflicts);
    lab_input_limit_alms = halves_to_modules(statistics.lab_input_limits);
    virtual_io_alms = halves_to_modules(statistics.virtual_ios);
    unavailable_alms =
        location_constrained_alms + lab_wide_signal_conflict_alms + lab_input_limit_alms + virtual_io_alms;

    recoverable_alms = -statistics.recoverable / k_halves_per_alm;
    needed_alms = final_alms - recoverable_alms + unavailable_alms;
}

void CUT_RPT_WHITESPACE::store_logic_utilization_statistics(const CUT_ALE_UTILIZATION_STATISTICS& losses,
                                                            DIFFICULTY difficulty)
{
    m_losses = losses;
    m_difficulty = difficulty;
}

void CUT_RPT_WHITESPACE::invalidate_stored_logic_utilization_statistics()
{
    *this = {};
    s_clustering = {};
}

CUT_ALE_UTILIZATION_STATISTICS CUT_RPT_WHITESPACE::get_logic_utilization_stats(const CUT_RPT_ALE_COUNT& ale_count,
                                                                               bool no_fit_from_clusterer,
                                                                               bool is_part_of_design) const
{
    CUT_ALE_UTILIZATION_STATISTICS stats = is_part_of_design ? CUT_ALE_UTILIZATION_STATISTICS() : m_losses;
    if (no_fit_from_clusterer)
        stats.recoverable = 0;
    stats.unavailable = stats.memory_labs + stats.partial_logic + stats.unpartnered_7_luts + stats.unpartnered_6_luts +
                        stats.unpartnered_5_luts + stats.lab_wide_signal_conflicts + stats.lab_input_limits +
                        stats.virtual_ios + stats.location_constrained + stats.miscellaneous_conflicts;
    stats.needed = ale_count.get_half_ale_count() + stats.recoverable + stats.unavailable;
    return stats;
}

void CUT_RPT_WHITESPACE::print_detailed_packing_details(const CDB_ATOM_NETLIST* netlist, bool is_placed) const
{
    CUT_RPT_ATOM_LOCATIONS locations(netlist);
    locations.get_best_locations(is_placed);
    std::map<int, std::set<CUT_RPT_LOGIC_SLOT>> halves_by_lab;
    for (const CDB_ATOM_NODE* atom : netlist->nodes())
        if (const auto slot = locations.get_slot(atom))
            halves_by_lab[slot->lab].insert(*slot);

    std::map<std::size_t, int> labs_by_fill;
    for (const auto& [lab, halves] : halves_by_lab)
        ++labs_by_fill[halves.size()];
    for (const auto& [halves, labs] : labs_by_fill)
        msg_post_info(fmt::format("Packing: {} LAB(s) with {} module half(s) in use", labs, halves));
}
