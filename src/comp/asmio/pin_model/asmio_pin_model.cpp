// The construction of the pin model, and its look-ups by block and index.
#include "comp/asmio/asmio_pin_model.h"

#include "comp/asmio/asmio_util.h"
#include "comp/asmio/pin_model/asmio_block_types.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"

namespace {

using BLOCK_TYPE = ASMDB_ARCH_GROUP_BLOCK_TYPE;

// What the pins of a pad block type are until the package says more; nothing for any other block type.
std::optional<IO_PIN_TYPE> get_initial_pin_type(BLOCK_TYPE type)
{
    // These pads do not start as UNBONDED, so init_pin_types would stop on one that the package
    // names as an unbonded reference pad.
    if (asmio_is_one_of(type, {BLOCK_HIO_INPUT, BLOCK_VIO_INPUT, BLOCK_JTAG_PAD}))
        return IO_PIN_TYPE::UNUSED;
    // Starting from UNBONDED lets init_pin_types raise the bonded pads to UNUSED and leave the
    // rest as they are.
    if (asmio_is_one_of(
            type, {BLOCK_HIO, BLOCK_VIO, BLOCK_CLK, BLOCK_CLKA, BLOCK_SPECIAL_IO_A, BLOCK_SPECIAL_IO_B, BLOCK_GPIO}))
        return IO_PIN_TYPE::UNBONDED;
    return std::nullopt;
}

bool is_regular_block(BLOCK_TYPE type)
{
    // The first term asks whether there is an initial type, whichever it is, so UNUSED and
    // UNBONDED both count.
    return get_initial_pin_type(type) || std::ranges::count(k_asmio_hsio_blocks, type) ||
           std::ranges::count(k_asmio_miio_blocks, type) || std::ranges::count(k_asmio_clkn_blocks, type);
}

// Depends on the order of the enumerators: a block type inserted between these two becomes
// advanced without further change, and both ends are included.
bool is_advanced_block(BLOCK_TYPE type)
{
    return type >= BLOCK_DQS && type <= BLOCK_VIO_LEVELING;
}

// Reads the shared ASM_MODEL::s_dirt, which has to be set before a pin model is constructed. The
// result refers into that structure and is not a copy.
const ASMDB_DIRT& get_gid_lists(ASMDB_DIRT_TYPE type)
{
    const ASMDB_DIRT* dirt = ASM_MODEL::s_dirt;
    INTERNAL_ASSERT(dirt != NULL);
    const ASMDB_DIRT* index_cache = dirt->get_element(type);
    INTERNAL_ASSERT(index_cache != NULL);
    return *index_cache;
}

// The index of a block is its position in the list, so a list of three different GIDs yields 0, 1
// and 2. A GID listed twice keeps its last position.
std::map<DEV_GLOBAL_ID, int32_t> number_gids(const ASMDB_DIRT& list)
{
    std::map<DEV_GLOBAL_ID, int32_t> positions;
    for (uint32_t position = 0; position < list.get_length(); ++position)
        positions[list.get_gid(position)] = static_cast<int32_t>(position);
    return positions;
}

// Null when either key is missing.
template <class OUTER, class INNER_KEY>
auto find_nested(const OUTER& outer, const typename OUTER::key_type& outer_key, INNER_KEY inner_key) -> const
    typename OUTER::mapped_type::mapped_type*
{
    // Uses find at both levels, so asking for an unknown key adds no entry. The pointer returned
    // refers into the map and lasts as long as the entry does.
    const auto inner = outer.find(outer_key);
    if (inner == outer.end())
        return nullptr;
    const auto entry = inner->second.find(inner_key);
    return entry == inner->second.end() ? nullptr : &entry->second;
}

// A pad that can carry a reference voltage is an I/O only while the fitter has left it without one.
bool carries_reference_voltage(const DEV_PAD& pad, const CDB_CHIP_DB_ENTRY& chip)
{
    // Tested first, so that a pad without this ability does not need a pin ID.
    if (!pad.get_bool_data(DEV_PAD_BOOL_IS_VREF))
        return false;
    const int pin_id = pad.get_int_data_or(DEV_PAD_INT_PIN_ID, DEV_ILLEGAL_PIN_ID);
    INTERNAL_ASSERT(pin_id != DEV_ILLEGAL_PIN_ID);
    // A pin at 0 V counts as having no reference voltage, and its pad remains available as an I/O.
    return chip.get_voltage_at_pin(pin_id) != DEV_VOLTAGE_0_V;
}

} // namespace

// The order of the steps matters: init_pin_types finds pads through the block caches, so these
// have to be read from the dirt before it runs.
ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_MODULAR_IO_PIN_MODEL(const CDB_CHIP_DB_ENTRY* chip, const DEV_DIE_INFO*,
                                                       const DEV_PAD_INFO* pad_info)
{
    init_pin_modes_from_chip(chip);
    // Hands out the model while its maps are still empty; code that uses it during construction
    // finds just what the earlier steps have stored.
    register_modular_io_pin_model(this);
    read_gidmap_block_cache_from_dirt();
    init_pin_types(chip, pad_info);
    build_conversion_maps(chip);
}

void ASMIO_MODULAR_IO_PIN_MODEL::init_pin_modes_from_chip(const CDB_CHIP_DB_ENTRY* chip)
{
    INTERNAL_ASSERT_TEXT(asmio_is_modular_io_family(s_base_family), "Unsupported family");
    // Unbonded pins are outputs whatever the device option says; the option decides the mode of
    // unused pins.
    m_unbonded_pin_mode = ASM_IO_PIN_MODE_OUTPUT;
    // The full option is kept beside the mode, because the switch folds three input variants into
    // one and so loses bus hold and weak pull-up.
    m_unused_pins_reserved_mode = chip->get_unused_pins_reserved_mode();
    switch (m_unused_pins_reserved_mode) {
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED:
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED_WITH_BUS_HOLD:
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED_WITH_WEAK_PULL_UP:
        m_unused_pin_mode = ASM_IO_PIN_MODE_INPUT;
        break;
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_OUTPUT_DRIVING_GROUND:
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_OUTPUT_DRIVING_UNSPECIFIED:
    // Pins without a reservation are treated like the ones reserved as outputs.
    case CDB_CHIP_DB_ENTRY::NOT_RESERVED: m_unused_pin_mode = ASM_IO_PIN_MODE_OUTPUT; break;
    default: INTERNAL_ERROR("Unsupported device option");
    }
}

void ASMIO_MODULAR_IO_PIN_MODEL::read_gidmap_block_cache_from_dirt()
{
    for (const ASMDB_DIRT* list : get_gid_lists(ASMDB_DIRT_INDEX_CACHE).get_children()) {
        // The index of a list in this cache is the number of its block type.
        const auto type = static_cast<BLOCK_TYPE>(list->get_index());
        // The regular test goes first, so a type that met both tests would be stored as regular.
        // Lists of neither sort are skipped.
        if (is_regular_block(type))
            m_gidmap_block_cache[type] = number_gids(*list);
        else if (is_advanced_block(type))
            m_advanced_gidmap_block_cache[type] = number_gids(*list);
    }
    // The way back from index to GID is built for the regular blocks alone, so look_up_io_gid has
    // no answer for the advanced ones.
    for (const auto& [type, gid_map] : m_gidmap_block_cache)
        for (const auto& [gid, index] : gid_map)
            m_index_to_gid[type].emplace(index, gid);
}

void ASMIO_MODULAR_IO_PIN_MODEL::read_clx_dqs_clock_tree_from_dirt()
{
    GID_MAP& tree_of_gid = m_advanced_gidmap_block_cache[BLOCK_DQS_CLOCK_TREE];
    for (const ASMDB_DIRT* tree : get_gid_lists(ASMDB_DIRT_DQS_CLOCK_TREES).get_children())
        for (uint32_t position = 0; position < tree->get_length(); ++position)
            tree_of_gid[tree->get_gid(position)] = tree->get_index();
}

void ASMIO_MODULAR_IO_PIN_MODEL::construct_gid_to_pin_index_map(GID_MAP& gid_to_pin_index_map, BLOCK_TYPE block_type)
{
    // The map is replaced as a whole below, so a caller has to bring an empty one.
    INTERNAL_ASSERT(gid_to_pin_index_map.size() == 0);
    const ASMDB_DIRT* pad_type_cache = get_gid_lists(ASMDB_DIRT_INDEX_CACHE).get_child_by_index(block_type);
    INTERNAL_ASSERT(pad_type_cache != NULL);
    gid_to_pin_index_map = number_gids(*pad_type_cache);
}

// Returns a reference into m_pin_type_list, so callers change a pin's type by assigning to it.
IO_PIN_TYPE& ASMIO_MODULAR_IO_PIN_MODEL::find_pin_type(const DEV_PAD* pad)
{
    BLOCK_TYPE type = BLOCK_NO_TYPE;
    // A pad that is in no regular block comes back as BLOCK_NO_TYPE with index -1; the assertion
    // on the list look-up is there to stop it before it is used as a subscript.
    const int32_t index = look_up_io_block_type_and_index(pad->get_global_id(), type);
    const auto block_iter = m_pin_type_list.find(type);
    INTERNAL_ASSERT(block_iter != this->m_pin_type_list.end());
    INTERNAL_ASSERT_TEXT(index < std::ssize(block_iter->second), "pin_iter != pin_list->end()");
    return block_iter->second[index];
}

// Types are settled in three passes: first a start value for each block type, then the unbonded
// reference pads named by the package, then the bonded or forced pads. The later passes assert on
// the type left by the earlier ones, so they cannot be swapped.
void ASMIO_MODULAR_IO_PIN_MODEL::init_pin_types(const CDB_CHIP_DB_ENTRY* chip, const DEV_PAD_INFO* pad_info)
{
    for (const auto& [type, gid_map] : m_gidmap_block_cache) {
        const std::optional<IO_PIN_TYPE> initial = get_initial_pin_type(type);
        INTERNAL_ASSERT_TEXT(initial, "unknown I/O GID MAP");
        // There is one entry for each GID, which covers the positions of the list as long as no
        // GID occurs in it twice.
        m_pin_type_list[type].assign(gid_map.size(), *initial);
    }

    const DEV_PKG_INFO* package = s_ddb_proxy->get_pkg_info();
    for (int pin = 0; pin < package->get_number_of_pins(); ++pin) {
        // Most of the loop applies to pins that name such a pad; the value is read after this
        // check has shown that it exists.
        if (!package->is_valid_pin_int_enum(pin, DEV_PIN_INT_UNBONDED_VREF_PAD_ID))
            continue;
        const DEV_PAD* dev_pad = pad_info->get_pad(package->get_pin_int_data(pin, DEV_PIN_INT_UNBONDED_VREF_PAD_ID));
        INTERNAL_ASSERT(dev_pad != NULL);
        INTERNAL_ASSERT(!dev_pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED));
        IO_PIN_TYPE& type = find_pin_type(dev_pad);
        // Also stops a second pin that names the same pad, since the first has already made it
        // VREF.
        INTERNAL_ASSERT_TEXT(type == IO_PIN_TYPE::UNBONDED, "pin_iter->second == UNBONDED");
        type = IO_PIN_TYPE::VREF;
    }

    for (int pad_id = 0; pad_id < pad_info->get_number_of_pads(); ++pad_id) {
        const DEV_PAD* pad = pad_info->get_pad(pad_id);
        const bool is_forced_vref = pad->get_int_data(DEV_PAD_INT_FORCED_VREF) == 1;
        // A forced pad goes on to be typed even when it is not bonded; other unbonded pads are
        // left as the earlier passes set them.
        if (is_forced_vref)
            asmio_debug_print("Force set pin %s as vref type\n", pad->get_string_data(DEV_PAD_STRING_ICD_NAME).c_str());
        else if (!pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED))
            continue;
        // For a forced pad the second test is skipped, and with it the demand for a legal pin ID.
        const bool is_vref = is_forced_vref || carries_reference_voltage(*pad, *chip);
        IO_PIN_TYPE& type = find_pin_type(pad);
        // The package pass handles unbonded pads and this one mainly bonded pads, so a pad should
        // not already be VREF here. One that is both forced and named by the package would stop at
        // this point.
        INTERNAL_ASSERT_TEXT(type != IO_PIN_TYPE::VREF,
                             "(pin_iter->second == UNBONDED) || (pin_iter->second == UNUSED)");
        // A bonded GPIO pad thus goes from UNBONDED to UNUSED, or to VREF if its pin has a voltage
        // other than 0 V.
        type = is_vref ? IO_PIN_TYPE::VREF : IO_PIN_TYPE::UNUSED;
    }
}

void ASMIO_MODULAR_IO_PIN_MODEL::build_conversion_maps(const CDB_CHIP_DB_ENTRY* chip)
{
    switch (s_base_family) {
    case DEV_FAMILY_OBRELV:
        // Obrel V and Pendrow V share a base family, so the user family of the chip has to choose
        // between their maps.
        if (chip->get_user_family_enum() == DEV_FAMILY_OBRELV) {
            build_conversion_maps_for_obrel5();
        } else {
            INTERNAL_ASSERT_TEXT(chip->get_user_family_enum() == DEV_FAMILY_PENDROWV,
                                 "unknown user family for ASMIO_MODULAR_PIN_MODEL");
            build_conversion_maps_for_pendrow5();
        }
        // Cleared for this base family and for Halvern V; the other cases leave the member at the
        // value it already has.
        m_ddio_out_clock_forbidden = false;
        return;
    case DEV_FAMILY_SORREL:
    // No conversion maps are built here for these two families, so their look-ups in convert_index
    // find nothing that this step would have added.
    case DEV_FAMILY_QUILLON: return;
    case DEV_FAMILY_CLX:
    case DEV_FAMILY_CLXIV: read_clx_dqs_clock_tree_from_dirt(); return build_conversion_maps_for_clx();
    case DEV_FAMILY_GALTOR: return build_conversion_maps_for_galtor();
    case DEV_FAMILY_HALVERNV:
        build_conversion_maps_for_halvern5();
        m_ddio_out_clock_forbidden = false;
        return;
    case DEV_FAMILY_WJW:
    case DEV_FAMILY_BORELL: return build_conversion_maps_for_borell();
    default: INTERNAL_ERROR("unknown family for ASMIO_MODULAR_PIN_MODEL");
    }
}

// Meant for a block type known to be on the device: a missing one is an internal error here,
// whereas the look_up methods report a missing GID or index by a special value.
const ASMIO_MODULAR_IO_PIN_MODEL::GID_MAP& ASMIO_MODULAR_IO_PIN_MODEL::get_gid_map(BLOCK_TYPE block_type) const
{
    const auto gidmap_cache_iter = m_gidmap_block_cache.find(block_type);
    INTERNAL_ASSERT(gidmap_cache_iter != this->m_gidmap_block_cache.end());
    return gidmap_cache_iter->second;
}

const ASMIO_MODULAR_IO_PIN_MODEL::GID_MAP& ASMIO_MODULAR_IO_PIN_MODEL::get_advanced_gid_map(BLOCK_TYPE block_type) const
{
    const auto gidmap_cache_iter = m_advanced_gidmap_block_cache.find(block_type);
    INTERNAL_ASSERT(gidmap_cache_iter != this->m_advanced_gidmap_block_cache.end());
    return gidmap_cache_iter->second;
}

// Lets a caller ask before it uses get_io_mask, which asserts when either the block type or the
// index is missing.
bool ASMIO_MODULAR_IO_PIN_MODEL::exists_io_mask(BLOCK_TYPE block_type, int32_t index) const
{
    return find_nested(m_index_to_atom, block_type, index) != nullptr;
}

const ASMIO_USAGE_MASK& ASMIO_MODULAR_IO_PIN_MODEL::get_io_mask(BLOCK_TYPE block_type, int32_t index) const
{
    const auto iter = m_index_to_atom.find(block_type);
    INTERNAL_ASSERT(iter != this->m_index_to_atom.end());
    const auto* map = &iter->second;
    const auto map_iter = map->find(index);
    INTERNAL_ASSERT(map_iter != map->end());
    return map_iter->second;
}

// Tells that an entry exists for this index; it does not look at the pointer stored there.
bool ASMIO_MODULAR_IO_PIN_MODEL::exists_io_pad_pointer(BLOCK_TYPE block_type, int32_t index) const
{
    return find_nested(m_index_to_pad, block_type, index) != nullptr;
}

CDB_ATOM_NODE* ASMIO_MODULAR_IO_PIN_MODEL::get_io_pad_pointer(BLOCK_TYPE block_type, int32_t index) const
{
    const auto iter = m_index_to_pad.find(block_type);
    INTERNAL_ASSERT(iter != this->m_index_to_pad.end());
    const auto* cache = &iter->second;
    const auto cache_iter = cache->find(index);
    INTERNAL_ASSERT(cache_iter != cache->end());
    return cache_iter->second;
}

// The subscript in the returned list is the same block index that look_up_io_block_type_and_index
// returns.
const std::vector<IO_PIN_TYPE>& ASMIO_MODULAR_IO_PIN_MODEL::get_pin_types(BLOCK_TYPE block_type) const
{
    INTERNAL_ASSERT_TEXT(block_type != BLOCK_NO_TYPE, "Illegal function call");
    const auto iter = m_pin_type_list.find(block_type);
    INTERNAL_ASSERT(iter != this->m_pin_type_list.end());
    return iter->second;
}

// Goes through the regular block types in the order of the map and stops at the first that holds
// the GID. block_type is written in either case, with BLOCK_NO_TYPE and -1 for a GID that is not
// found. Advanced blocks are not searched.
int32_t ASMIO_MODULAR_IO_PIN_MODEL::look_up_io_block_type_and_index(DEV_GLOBAL_ID gid, BLOCK_TYPE& block_type) const
{
    for (const auto& [type, gid_map] : m_gidmap_block_cache) {
        if (const auto entry = gid_map.find(gid); entry != gid_map.end()) {
            block_type = type;
            return entry->second;
        }
    }
    block_type = BLOCK_NO_TYPE;
    return -1;
}

int32_t ASMIO_MODULAR_IO_PIN_MODEL::look_up_io_index(DEV_GLOBAL_ID gid) const
{
    BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    // The block type is dropped, and an index has no meaning without it, so the caller has to know
    // the type from elsewhere.
    return look_up_io_block_type_and_index(gid, block_type);
}

DEV_GLOBAL_ID ASMIO_MODULAR_IO_PIN_MODEL::look_up_io_gid(BLOCK_TYPE block_type, int32_t index) const
{
    const DEV_GLOBAL_ID* gid = find_nested(m_index_to_gid, block_type, index);
    // Covers an unknown block type as well as an unknown index.
    return gid ? *gid : DEV_ILLEGAL_GLOBAL_ID;
}

int32_t ASMIO_MODULAR_IO_PIN_MODEL::look_up_advanced_io_index(DEV_GLOBAL_ID gid, BLOCK_TYPE block_type) const
{
    const int32_t* index = find_nested(m_advanced_gidmap_block_cache, block_type, gid);
    return index ? *index : -1;
}

int32_t ASMIO_MODULAR_IO_PIN_MODEL::convert_index(int32_t index, BLOCK_TYPE from, BLOCK_TYPE to) const
{
    // The key is an ordered pair, so converting back needs an entry of its own. -1 stands for a
    // missing entry, while a stored value is returned as it is, even a negative one such as the -2
    // that the loopback writer tests for.
    const int32_t* converted = find_nested(m_index_conversion_maps, {from, to}, index);
    return converted ? *converted : -1;
}

std::pair<BLOCK_TYPE, int32_t> ASMIO_MODULAR_IO_PIN_MODEL::get_io_of_dqs_group(int32_t dqs_index) const
{
    // The order sets the priority: a GPIO index is looked for after the HIO and VIO look-ups have
    // both answered -1.
    for (const BLOCK_TYPE type : {BLOCK_HIO, BLOCK_VIO, BLOCK_GPIO})
        if (const int32_t io_index = convert_index(dqs_index, BLOCK_DQS, type); io_index != -1)
            return {type, io_index};
    INTERNAL_ERROR("io_index != -1");
}

BLOCK_TYPE ASMIO_MODULAR_IO_PIN_MODEL::get_bcm_block_type_for_io(int32_t index, BLOCK_TYPE kind) const
{
    static constexpr BLOCK_TYPE k_modules[] = {BLOCK_IO_MODULE_H_P5, BLOCK_IO_MODULE_P5, BLOCK_IO_MODULE_H,
                                               BLOCK_IO_MODULE_VREF, BLOCK_IO_MODULE,    BLOCK_IO_MODULE_VREF_H};
    static constexpr BLOCK_TYPE k_register_blocks[] = {BLOCK_P5_IOREGDQS16, BLOCK_H_P5_IOREGDQS16, BLOCK_H_IOREGDQS16};
    using CANDIDATES = std::span<const BLOCK_TYPE>;
    // kind names a family of block types and not one exact type; these two are accepted, and each
    // has its own list of candidates.
    INTERNAL_ASSERT_TEXT(kind == BLOCK_IO_MODULE || kind == BLOCK_IOREGDQS16, "Unsuported block");

    BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    for (const BLOCK_TYPE candidate : kind == BLOCK_IO_MODULE ? CANDIDATES(k_modules) : CANDIDATES(k_register_blocks)) {
        if (asmio_is_index(convert_index(index, BLOCK_GPIO, candidate))) {
            // The loop runs on after a match so that this can prove the match unique. If an index
            // converted to both BLOCK_IO_MODULE and BLOCK_IO_MODULE_H, the second hit would stop
            // here.
            INTERNAL_ASSERT(block_type == BLOCK_NO_TYPE);
            block_type = candidate;
        }
    }
    // Still BLOCK_NO_TYPE when no candidate has a valid index for this GPIO, so callers have to
    // allow for that.
    return block_type;
}
