// The index conversions of the families whose DQS groups are described by the data of their pads.
#include "comp/asmio/asmio_pin_model.h"

#include "comp/asmio/asmio_util.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/text.h"
#include "platform/device/dev_pad_info.h"

namespace {

using BLOCK_TYPE = ASMDB_ARCH_GROUP_BLOCK_TYPE;

// The strobe, its complement and four data pins.
constexpr size_t k_pins_per_group = 6;
// Positions 0 and 1 belong to the strobe and its complement, so the data pin numbered 0 lands on
// 2.
constexpr int k_first_data_position = 2;
// The name of a data pin ends in its number within the group.
constexpr size_t DQ_STR_LEN = 8;

// Message for the families whose strobes sit on either side: the entries of both maps together
// must equal the number of groups.
constexpr const char* k_one_strobe_pin_per_group = "(vio_cache->size() + hio_cache->size()) == NUM_DQS";

// Goes by the global ID, not the pad ID that find_strobe_pad uses. The assertion lets callers use
// the reference without a null check.
const DEV_PAD& get_pad(DEV_GLOBAL_ID gid)
{
    const DEV_PAD* dev_pad = ASM_MODEL::s_ddb_proxy->get_pad_info()->get_pad_by_global_id(gid);
    INTERNAL_ASSERT(dev_pad != NULL);
    return *dev_pad;
}

// For data that the caller cannot do without: a missing value is an internal error. pad_name only
// makes the message say which pad lacked it.
int get_required(const DEV_PAD& pad, DEV_PAD_INT_DATA_ENUM id, const char* pad_name = "dev_pad")
{
    if (!pad.is_valid_int_enum(id))
        INTERNAL_ERROR_FMT("{}->is_valid_int_enum({})", pad_name, id_text(id));
    return pad.get_int_data(id);
}

bool is_on_vio_side(const DEV_PAD& pad)
{
    return pad.get_bool_data(DEV_PAD_BOOL_IS_TOP) || pad.get_bool_data(DEV_PAD_BOOL_IS_BOTTOM);
}

// Null for a pin outside all DQS groups.
const DEV_PAD* find_strobe_pad(const DEV_PAD& pad)
{
    // A strobe is its own answer, so callers need no special case for it.
    if (pad.get_bool_data(DEV_PAD_BOOL_IS_DQS_PAD))
        return &pad;
    const bool is_complement = pad.get_bool_data(DEV_PAD_BOOL_IS_DQS_COMPLEMENT_PAD);
    if (!is_complement && !pad.get_bool_data(DEV_PAD_BOOL_IS_DQ_PAD))
        return nullptr;
    // The complement and the data pins refer to their strobe through different fields. Both hold a
    // pad ID, hence get_pad and not the lookup by global ID.
    const DEV_PAD* dqs_pad = ASM_MODEL::s_ddb_proxy->get_pad_info()->get_pad(
        get_required(pad, is_complement ? DEV_PAD_INT_DQS_COMPLEMENT_PAD_ID : DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID));
    INTERNAL_ASSERT(dqs_pad != NULL);
    // The reference must end at a real strobe, because map_pins_to_groups takes the group from
    // that pad's location.
    INTERNAL_ASSERT(dqs_pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_DQS_PAD) &&
                    dqs_pad->get_bool_data(DEV_PAD_BOOL_IS_DQS_PAD));
    return dqs_pad;
}

// Both pads must have a termination group, and it must be the same one; a pad without one is an
// error here, not a pass.
void check_same_oct_group(const DEV_PAD& pad, const DEV_PAD& strobe)
{
    const int local_oct_group = get_required(pad, DEV_PAD_INT_DYNAMIC_OCT_GROUP);
    const int dqs_oct_group = get_required(strobe, DEV_PAD_INT_DYNAMIC_OCT_GROUP, "dqs_pad");
    INTERNAL_ASSERT(dqs_oct_group == local_oct_group);
}

// Gives 0 for the strobe, 1 for its complement, 2 and up for data pins, and no value for a pin
// outside the groups, which map_pins_to_positions then leaves out.
std::optional<int32_t> get_position_in_group(const DEV_PAD* dev_pad)
{
    if (dev_pad->get_bool_data(DEV_PAD_BOOL_IS_DQS_PAD))
        return 0;
    if (dev_pad->get_bool_data(DEV_PAD_BOOL_IS_DQS_COMPLEMENT_PAD))
        return 1;
    if (!dev_pad->get_bool_data(DEV_PAD_BOOL_IS_DQ_PAD))
        return std::nullopt;
    INTERNAL_ASSERT(dev_pad->is_valid_string_enum(DEV_PAD_STRING_IC_AUXILIARY_FUNCTION_NAME));
    const std::string& aux_name = dev_pad->get_string_data(DEV_PAD_STRING_IC_AUXILIARY_FUNCTION_NAME);
    // The length is checked first, since the digit is taken from a fixed place, the eighth
    // character; whatever follows it in the name is ignored.
    INTERNAL_ASSERT(aux_name.size() >= DQ_STR_LEN);
    const std::string dq_str = aux_name.substr(0, DQ_STR_LEN);
    INTERNAL_ASSERT(strstr(dq_str.c_str(), "DQ") != NULL);
    // The substring is one character long, so the number is a single digit. A name whose first
    // eight characters end in 3 gives 2 + 3 = 5, the last position of a six-pin group.
    return k_first_data_position + gen_atoi(dq_str.substr(DQ_STR_LEN - 1));
}

} // namespace

// Fills the model's index conversion maps step by step, starting from the DQS groups. Order
// matters: map_groups_to_sides supplies the group counts, and map_pins_to_groups counts the unused
// blocks; the checks in the later steps compute the expected numbers of pins from both. Use one
// builder for one build, as the count of unused blocks is never reset.
class ASMIO_MODULAR_IO_PIN_MODEL::PAD_MAP_BUILDER {
public:
    explicit PAD_MAP_BUILDER(ASMIO_MODULAR_IO_PIN_MODEL& model)
        : m_model(model), m_groups(model.get_advanced_gid_map(BLOCK_DQS))
    {}

    // There is one leveling block for each I/O bank.
    void map_groups_to_leveling()
    {
        CONVERSION_MAP& banks = open(BLOCK_DQS, BLOCK_LEVELING);
        // Groups in the same bank share a value, but each group has a key of its own, so the check
        // below can still count the groups.
        for (const auto& [gid, group] : m_groups)
            banks[group] = get_required(get_pad(gid), DEV_PAD_INT_IO_BANK_ID);
        require_entry_for_each_group({BLOCK_LEVELING}, "leveling_cache->size() == NUM_DQS");
    }

    // The keys here are I/O bank IDs, the same numbers that map_groups_to_leveling stores as
    // values, so the two maps can be chained from a group to its leveling block on a side.
    void map_leveling_to_sides()
    {
        for (const BLOCK_TYPE side : {BLOCK_HIO_LEVELING, BLOCK_VIO_LEVELING}) {
            const GID_MAP& index_of_bank = m_model.get_advanced_gid_map(side);
            open(BLOCK_LEVELING, side).insert(index_of_bank.begin(), index_of_bank.end());
        }
    }

    void map_groups_to_sides()
    {
        // Opens both maps before the loop so that they exist even when one side has no groups.
        open(BLOCK_DQS, BLOCK_HIO_DQS);
        open(BLOCK_DQS, BLOCK_VIO_DQS);
        for (const auto& [gid, group] : m_groups) {
            const DEV_PAD& pad = get_pad(gid);
            // Left and right are tested first and decide the matter; top and bottom count only for
            // a pad that is on neither.
            const bool is_hio = pad.get_bool_data(DEV_PAD_BOOL_IS_RIGHT) || pad.get_bool_data(DEV_PAD_BOOL_IS_LEFT);
            INTERNAL_ASSERT_TEXT(is_hio || is_on_vio_side(pad), "don't know how to resolve DQS side location");
            const BLOCK_TYPE side = is_hio ? BLOCK_HIO_DQS : BLOCK_VIO_DQS;
            // The stored index comes from the numbering of that side, not from that of all groups.
            open(BLOCK_DQS, side)[group] = m_model.look_up_advanced_io_index(gid, side);
        }
        // Each group goes into just one of the two maps, so their sizes add up to the number of
        // groups.
        require_entry_for_each_group({BLOCK_HIO_DQS, BLOCK_VIO_DQS}, "(num_dqs_vio + num_dqs_hio) == NUM_DQS");
    }

    // Looks up the I/O block at the location of each group and files its index under the type
    // found there. The caller lists the block types its family may have.
    void map_groups_to_strobe_pins(std::initializer_list<BLOCK_TYPE> pin_types, const char* one_per_group)
    {
        for (const BLOCK_TYPE type : pin_types)
            open(BLOCK_DQS, type);
        for (const auto& [gid, group] : m_groups) {
            BLOCK_TYPE type = BLOCK_NO_TYPE;
            // The lookup also sets type, so the check has to follow it. The initial BLOCK_NO_TYPE
            // is in no caller's list and would fail there.
            const int32_t index = m_model.look_up_io_block_type_and_index(gid, type);
            INTERNAL_ASSERT_TEXT(asmio_is_one_of(type, pin_types), "don't know how to handle this DQS pin");
            open(BLOCK_DQS, type)[group] = index;
        }
        require_entry_for_each_group(pin_types, one_per_group);
    }

    void map_groups_to_clock_trees()
    {
        CONVERSION_MAP& trees = open(BLOCK_DQS, BLOCK_DQS_CLOCK_TREE);
        for (const auto& [gid, group] : m_groups)
            trees[group] = m_model.look_up_advanced_io_index(gid, BLOCK_DQS_CLOCK_TREE);
        require_entry_for_each_group({BLOCK_DQS_CLOCK_TREE}, "dqs_clock_tree_cache->size() == NUM_DQS");
    }

    // Takes each pin to its strobe and from there to the group at the strobe's location. Pins
    // outside the groups get no entry, except the pad of an unused block, which is mapped to that
    // block's own group.
    void map_pins_to_groups(BLOCK_TYPE pin_type, bool check_oct_groups)
    {
        CONVERSION_MAP& groups = open(pin_type, BLOCK_DQS);
        for (const auto& [gid, index] : m_model.get_gid_map(pin_type)) {
            const DEV_PAD& pad = get_pad(gid);
            if (const DEV_PAD* strobe = find_strobe_pad(pad)) {
                // Groups are looked up by location, so the strobe's pad is turned into its global
                // ID first.
                groups[index] = get_group_at(get_required(*strobe, DEV_PAD_INT_ELEMENT_GLOBAL_ID, "dqs_pad"));
                if (check_oct_groups)
                    check_same_oct_group(pad, *strobe);
            } else if (stands_for_unused_group(pad, pin_type)) {
                groups[index] = get_group_at(gid);
                // The size checks of the later steps rely on this count, so running this twice for
                // the same pins would upset them.
                ++m_unused_dqs_blocks;
            }
        }
    }

    void map_sides_to_groups(bool check_oct_groups)
    {
        // map_groups_to_sides must come first, as the expected sizes below derive from its maps.
        map_pins_to_groups(BLOCK_HIO, check_oct_groups);
        map_pins_to_groups(BLOCK_VIO, check_oct_groups);
        // With four groups on this side, one of them unused, 3 * 6 + 1 = 19 entries are expected:
        // six for each group in use and one for the unused block.
        INTERNAL_ASSERT_TEXT(count_vio_group_pins() + m_unused_dqs_blocks == open(BLOCK_VIO, BLOCK_DQS).size(),
                             "(((num_dqs_vio - unused_dqs_blocks) * 6) + unused_dqs_blocks) == from_vio_cache->size()");
        // No term for unused blocks here, because stands_for_unused_group never accepts a pin of
        // type BLOCK_HIO.
        INTERNAL_ASSERT_TEXT(count_hio_group_pins() == open(BLOCK_HIO, BLOCK_DQS).size(),
                             "(num_dqs_hio * 6) == from_hio_cache->size()");
    }

    // From each dynamic termination group to the DQS group that controls it.
    CONVERSION_MAP find_oct_controllers() const
    {
        // A termination group may have only one controller: emplace reports a key that is already
        // present, and the assertion then fails. DQS groups without a termination group are passed
        // over.
        CONVERSION_MAP dqs_oct_map;
        for (const auto& [gid, group] : m_groups)
            if (const DEV_PAD& pad = get_pad(gid); pad.is_valid_int_enum(DEV_PAD_INT_DYNAMIC_OCT_GROUP))
                INTERNAL_ASSERT_TEXT(dqs_oct_map.emplace(pad.get_int_data(DEV_PAD_INT_DYNAMIC_OCT_GROUP), group).second,
                                     "oct_map_iter == dqs_oct_map.end()");
        return dqs_oct_map;
    }

    // This and the next answer the number of pins that they have mapped.
    size_t map_pins_to_oct_controllers(BLOCK_TYPE pin_type, const CONVERSION_MAP& dqs_oct_map)
    {
        CONVERSION_MAP& controllers = open(pin_type, BLOCK_OCT_DQS);
        for (const auto& [gid, index] : m_model.get_gid_map(pin_type)) {
            const DEV_PAD& pad = get_pad(gid);
            if (!pad.is_valid_int_enum(DEV_PAD_INT_DYNAMIC_OCT_GROUP))
                continue;
            // Having a termination group obliges a pin to have a controller, so a failed search is
            // an error and not a pin to skip.
            const auto oct_map_iter = dqs_oct_map.find(pad.get_int_data(DEV_PAD_INT_DYNAMIC_OCT_GROUP));
            INTERNAL_ASSERT(oct_map_iter != dqs_oct_map.end());
            controllers[index] = oct_map_iter->second;
        }
        // This is the size of the map, so it counts distinct pin indices.
        return controllers.size();
    }

    size_t map_pins_to_positions(BLOCK_TYPE pin_type)
    {
        CONVERSION_MAP& positions = open(pin_type, BLOCK_IO_CONFIG);
        for (const auto& [gid, index] : m_model.get_gid_map(pin_type))
            if (const std::optional<int32_t> position = get_position_in_group(&get_pad(gid)))
                positions[index] = *position;
        return positions.size();
    }

    // A termination group may reach beyond its DQS group.
    void map_sides_to_oct_controllers()
    {
        const CONVERSION_MAP controllers = find_oct_controllers();
        // Unused groups are expected to have no termination group: ten groups with two unused need
        // eight controllers. The count must therefore already be set by map_sides_to_groups.
        INTERNAL_ASSERT_TEXT(controllers.size() == m_groups.size() - m_unused_dqs_blocks,
                             "dqs_oct_map.size() == (NUM_DQS - unused_dqs_blocks)");
        const size_t hio_pins = map_pins_to_oct_controllers(BLOCK_HIO, controllers);
        const size_t vio_pins = map_pins_to_oct_controllers(BLOCK_VIO, controllers);
        // Only a lower bound, since pins beyond the six of a group may share its termination
        // group.
        INTERNAL_ASSERT_TEXT(count_vio_group_pins() <= vio_pins,
                             "((num_dqs_vio - unused_dqs_blocks) * 6) <= from_vio_cache->size()");
        INTERNAL_ASSERT_TEXT(count_hio_group_pins() <= hio_pins, "(num_dqs_hio * 6) <= from_hio_cache->size()");
    }

    void map_sides_to_positions()
    {
        const size_t hio_pins = map_pins_to_positions(BLOCK_HIO);
        const size_t vio_pins = map_pins_to_positions(BLOCK_VIO);
        // Must match exactly, without the extra entry for each unused block that
        // map_sides_to_groups allows, since such a pad has no position in a group.
        INTERNAL_ASSERT_TEXT(count_vio_group_pins() == vio_pins,
                             "((num_dqs_vio - unused_dqs_blocks) * 6) == from_vio_cache->size()");
        INTERNAL_ASSERT_TEXT(count_hio_group_pins() == hio_pins, "(num_dqs_hio * 6) == from_hio_cache->size()");
    }

private:
    // Creates the map when it is not there yet, so even asking for a size leaves an empty map
    // behind.
    CONVERSION_MAP& open(BLOCK_TYPE from, BLOCK_TYPE to) { return m_model.m_index_conversion_maps[{from, to}]; }

    // Only the top and the bottom have DQS blocks without pins of their own.
    static bool stands_for_unused_group(const DEV_PAD& pad, BLOCK_TYPE pin_type)
    {
        // BLOCK_VIO already implies the top or the bottom, whereas a GPIO pin can be on any side
        // and its pad has to tell.
        return pad.get_bool_data(DEV_PAD_BOOL_IS_UNUSED_DQS_BLOCK) &&
               (pin_type == BLOCK_VIO || (pin_type == BLOCK_GPIO && is_on_vio_side(pad)));
    }

    // Together the maps from the DQS groups to these block types hold one entry for each group.
    void require_entry_for_each_group(std::initializer_list<BLOCK_TYPE> types, const char* condition)
    {
        size_t entries = 0;
        for (const BLOCK_TYPE type : types)
            entries += open(BLOCK_DQS, type).size();
        // Also catches two locations with the same group index: the second would overwrite the
        // first and leave one entry too few.
        INTERNAL_ASSERT_TEXT(entries == m_groups.size(), condition);
    }

    int32_t get_group_at(DEV_GLOBAL_ID gid) const
    {
        // The lookup answers -1 where there is no DQS group; that must not get into a map as an
        // index.
        const int32_t group = m_model.look_up_advanced_io_index(gid, BLOCK_DQS);
        INTERNAL_ASSERT_TEXT(group != -1, "new_dqs_index != static_cast<DWORD>(-1)");
        return group;
    }

    size_t count_hio_group_pins() { return open(BLOCK_DQS, BLOCK_HIO_DQS).size() * k_pins_per_group; }
    size_t count_vio_group_pins()
    {
        // With five groups and one unused this gives (5 - 1) * 6 = 24. The sizes are unsigned, so
        // the map of the side must be filled before any unused block is counted.
        return (open(BLOCK_DQS, BLOCK_VIO_DQS).size() - m_unused_dqs_blocks) * k_pins_per_group;
    }

    ASMIO_MODULAR_IO_PIN_MODEL& m_model;
    const GID_MAP& m_groups;
    size_t m_unused_dqs_blocks = 0;
};

// Needs no leveling, termination or position maps, and so does not compare the termination groups
// of pins and strobes either.
void ASMIO_MODULAR_IO_PIN_MODEL::build_conversion_maps_for_galtor()
{
    PAD_MAP_BUILDER builder(*this);
    builder.map_groups_to_sides();
    builder.map_groups_to_strobe_pins({BLOCK_HIO, BLOCK_VIO}, k_one_strobe_pin_per_group);
    builder.map_sides_to_groups(/*check_oct_groups=*/false);
}

// The last three steps depend on their order: map_sides_to_groups counts the unused blocks that
// the two after it subtract.
void ASMIO_MODULAR_IO_PIN_MODEL::build_conversion_maps_for_borell()
{
    PAD_MAP_BUILDER builder(*this);
    builder.map_groups_to_leveling();
    builder.map_groups_to_sides();
    builder.map_groups_to_strobe_pins({BLOCK_HIO, BLOCK_VIO}, k_one_strobe_pin_per_group);
    builder.map_leveling_to_sides();
    builder.map_sides_to_groups(/*check_oct_groups=*/true);
    builder.map_sides_to_oct_controllers();
    builder.map_sides_to_positions();
}

// Here all pins are of one block type, BLOCK_GPIO, so the steps for single pin types are called
// directly. The checks of the pin totals for each side do not take place, and the returned numbers
// of pins go unused.
void ASMIO_MODULAR_IO_PIN_MODEL::build_conversion_maps_for_clx()
{
    PAD_MAP_BUILDER builder(*this);
    builder.map_groups_to_leveling();
    builder.map_groups_to_sides();
    builder.map_groups_to_strobe_pins({BLOCK_GPIO}, "gpio_cache->size() == NUM_DQS");
    builder.map_groups_to_clock_trees();
    builder.map_pins_to_groups(BLOCK_GPIO, /*check_oct_groups=*/true);
    builder.map_pins_to_oct_controllers(BLOCK_GPIO, builder.find_oct_controllers());
    builder.map_pins_to_positions(BLOCK_GPIO);
}
