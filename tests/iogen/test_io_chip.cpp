/*
 * Builds a small synthetic chip for tests of the ASMIO pin model and its writers. The constructor
 * lays out I/Os and DQS blocks, then derives pad, block and conversion data by arithmetic on the
 * I/O number, so that the tables agree with one another. Tests add pins and atoms, which the
 * helpers create in the design, place on the device and join through one-hop routes. The public
 * maps of blocks and conversions reach the database when model() is first called; it routes the
 * design beforehand and makes the pin model once. run() adds its groups, calls model() and then
 * starts the search for arch groups.
 */
#include "iogen/test_io_chip.h"

#include "comp/asmio/asmio.h"
#include "platform/base/text.h"

namespace {

// The sizes must divide evenly: 24 / 6 gives the 4 of DQS_GROUP_COUNT, 24 / 4 gives 6 modules, and
// 12 / 6 puts two whole groups on each side, so no DQS group straddles the left and top I/Os.
constexpr int k_ios_per_side = TEST_IO_CHIP::IO_COUNT / 2;
constexpr int k_ios_per_group = 6;
constexpr int k_ios_per_module = 4;

// One row of the lookup behind add(number, usage). The mode is set on the atom, whereas
// place.phys_impl goes to the device block; DEV_PHYS_IMPL_INVALID leaves the atom's mode
// untouched.
struct PART {
    ASMIO_IO_USAGE_ENUM usage;
    CDB_ATOM_TYPE type;
    TEST_PLACE place;
    DEV_PHYS_IMPL_ENUM mode = DEV_PHYS_IMPL_INVALID;
};

constexpr auto k_default = DEV_PHYS_IMPL_DEFAULT;
constexpr auto k_in = DEV_ELEMENT_IO_INPUT_PATH;
constexpr auto k_out = DEV_ELEMENT_IO_OUTPUT_PATH;
constexpr auto k_oe = DEV_ELEMENT_IO_OUTPUT_ENABLE_PATH;
constexpr auto k_delay = DEV_ELEMENT_DELAY_CHAIN;

// Each usage occurs once, so the order of rows doesn't matter. Rows may share an element:
// ASMIO_OUT_FF and ASMIO_DDIO_OUT both sit in DEV_ELEMENT_MP_DDIO_OUT under the output path and
// differ in atom type, mode and block name. A row without a path puts its block directly into the
// I/O.
const PART k_parts[] = {
    {ASMIO_IN_FF, CDB_ATOM_FF_ENUM, {DEV_ELEMENT_MP_DDIO_IN, k_default, k_in}, DEV_PHYS_IMPL_IO_IN_FF},
    {ASMIO_OUT_FF, CDB_ATOM_FF_ENUM, {DEV_ELEMENT_MP_DDIO_OUT, k_default, k_out}, DEV_PHYS_IMPL_IO_OUT_FF},
    {ASMIO_OE_FF, CDB_ATOM_FF_ENUM, {DEV_ELEMENT_MP_DDIO_OE, k_default, k_oe}, DEV_PHYS_IMPL_IO_OE_FF},
    {ASMIO_DDIO_IN, CDB_ATOM_DDIO_IN_ENUM, {DEV_ELEMENT_MP_DDIO_IN, k_default, k_in}},
    {ASMIO_DDIO_OUT, CDB_ATOM_DDIO_OUT_ENUM, {DEV_ELEMENT_MP_DDIO_OUT, k_default, k_out, "mp_ddio_out0"}},
    {ASMIO_DDIO_OE, CDB_ATOM_DDIO_OE_ENUM, {DEV_ELEMENT_MP_DDIO_OE, k_default, k_oe}},
    {ASMIO_DDIO_OUT_HR_LO,
     CDB_ATOM_DDIO_OUT_ENUM,
     {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OUT_LO, k_out, "ddio_out0"}},
    {ASMIO_DDIO_OUT_HR_HI,
     CDB_ATOM_DDIO_OUT_ENUM,
     {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OUT_HI, k_out, "ddio_out1"}},
    {ASMIO_DDIO_OUT_HR_OE, CDB_ATOM_DDIO_OUT_ENUM, {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OE, k_oe}},
    {ASMIO_OUTPUT_PHASE_ALIGN_OUT, CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM, {DEV_ELEMENT_MP_DDIO_OUT}},
    {ASMIO_OUTPUT_PHASE_ALIGN_OE, CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM, {DEV_ELEMENT_MP_DDIO_OE, k_default, k_oe}},
    {ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO,
     CDB_ATOM_OUTPUT_ALIGNMENT_ENUM,
     {DEV_ELEMENT_DDIO_OUT, k_default, k_out, "output_alignment0"}},
    {ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI,
     CDB_ATOM_OUTPUT_ALIGNMENT_ENUM,
     {DEV_ELEMENT_DDIO_OUT, k_default, k_out, "output_alignment1"}},
    {ASMIO_INPUT_PHASE_ALIGN_LO,
     CDB_ATOM_INPUT_PHASE_ALIGNMENT_ENUM,
     {DEV_ELEMENT_INPUT_PHASE_ALIGNMENT, DEV_PHYS_IMPL_INPUT_PHASE_ALIGN_LO, k_in, "input_phase_alignment0"}},
    {ASMIO_INPUT_PHASE_ALIGN_HI,
     CDB_ATOM_INPUT_PHASE_ALIGNMENT_ENUM,
     {DEV_ELEMENT_INPUT_PHASE_ALIGNMENT, DEV_PHYS_IMPL_INPUT_PHASE_ALIGN_HI, k_in, "input_phase_alignment1"}},
    {ASMIO_HALF_RATE_INPUT, CDB_ATOM_HALF_RATE_INPUT_ENUM, {DEV_ELEMENT_HALF_RATE_INPUT}},
    {ASMIO_PSEUDO_DIFF_OUT, CDB_ATOM_PSEUDO_DIFF_OUT_ENUM, {DEV_ELEMENT_PSEUDO_DIFF_OUT}},
    {ASMIO_IO_CONFIG, CDB_ATOM_IO_CONFIG_ENUM, {DEV_ELEMENT_IO_CONFIG}},
    {ASMIO_READ_FIFO, CDB_ATOM_READ_FIFO_ENUM, {DEV_ELEMENT_READ_FIFO}},
    {ASMIO_IR_FIFO_USERDES, CDB_ATOM_IR_FIFO_USERDES_ENUM, {DEV_ELEMENT_IR_FIFO_USERDES}},
    {ASMIO_T1_DELAY, CDB_ATOM_DELAY_CHAIN_ENUM, {k_delay, DEV_PHYS_IMPL_T1, k_in, "delay_chain_t1"}},
    {ASMIO_T9_DELAY_OUT, CDB_ATOM_DELAY_CHAIN_ENUM, {k_delay, DEV_PHYS_IMPL_T9_OUT, k_out, "delay_chain_t9"}},
    {ASMIO_T9_DELAY_OE, CDB_ATOM_DELAY_CHAIN_ENUM, {k_delay, DEV_PHYS_IMPL_T9_OE, k_oe, "delay_chain_t9"}},
    {ASMIO_T10_DELAY_OUT, CDB_ATOM_DELAY_CHAIN_ENUM, {k_delay, DEV_PHYS_IMPL_T10_OUT, k_out, "delay_chain_t10"}},
    {ASMIO_T10_DELAY_OE, CDB_ATOM_DELAY_CHAIN_ENUM, {k_delay, DEV_PHYS_IMPL_T10_OE, k_oe, "delay_chain_t10"}},
};

// Entry i of the result is entry(i), for i from 0 to count - 1; a count of 0 gives an empty table.
std::vector<int32_t> tabulate(int count, const std::function<int32_t(int)>& entry)
{
    std::vector<int32_t> table;
    for (int index = 0; index < count; ++index)
        table.push_back(entry(index));
    return table;
}

// What the pin model reads of the atom.
void give_defaults(CDB_ATOM_NODE* atom)
{
    // add_inside() calls this before it returns the atom, so a test can overwrite these values
    // afterwards. Atoms of other kinds pass through unchanged.
    if (atom->is_output_phase_alignment()) {
        atom->set(CGA_BOOL_USE_PRIMARY_CLOCK, true);
        for (const auto flag : {CGA_BOOL_USE_PHASECTRLIN, CGA_BOOL_USE_DELAYED_CLOCK, CGA_BOOL_USE_PHASECTRL_CLOCK})
            atom->set(flag, false);
        atom->set(CGA_UINT_PHASE_SETTING, 0);
        atom->set(CGA_UINT_PHASE_SETTING_FOR_DELAYED_CLOCK, 2);
        atom->set(CGA_ENUM_INVERT_PHASE, CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE);
    }
    if (atom->is_half_rate_input())
        atom->set(CGA_BOOL_USE_DATAOUT_BYPASS, false);
    // k_parts has no DQS config row; such an atom comes in through the overloads that take an
    // explicit type, which also end up here.
    if (atom->is_io_config() || atom->is_dqs_config())
        atom->set(CGA_BOOL_ENHANCED_MODE, false);
}

} // namespace

// The steps depend on one another: pads and block lists look up I/Os by number, so the I/Os have
// to be added first, the left side before the top.
TEST_IO_CHIP::TEST_IO_CHIP(DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options)
    : TEST_ASSEMBLY(family == DEV_FAMILY_PENDROWV ? DEV_FAMILY_OBRELV : family, options)
{
    compile.set_families(device.family(), family, family);
    // Two I/Os share each row: 0 and 1 are at y = 1, and 10 and 11 at y = 6.
    for (int i = 0; i < k_ios_per_side; ++i)
        device.add_io(0, 1 + i / 2);
    // Three I/Os share each column: 12 to 14 are at x = nx / 2, and 21 to 23 at nx / 2 + 3.
    for (int i = 0; i < k_ios_per_side; ++i)
        device.add_io(options.nx / 2 + i / 3, options.ny - 1);
    // Added in group order, because add_to_dqs_group() finds a block by its group index.
    for (int group = 0; group < DQS_GROUP_COUNT; ++group)
        device.add_block({.element = DEV_ELEMENT_DQS_LOGIC, .x = 1 + group, .y = 0});
    describe_standards();
    describe_pads();
    list_blocks();
    if (is_fifth_generation())
        describe_fifth_generation();
}

// Goes by the device's family, not the user family, so a chip made for DEV_FAMILY_PENDROWV counts
// as fifth generation through its DEV_FAMILY_OBRELV device.
bool TEST_IO_CHIP::is_fifth_generation() const
{
    return device.family() == DEV_FAMILY_OBRELV || device.family() == DEV_FAMILY_HALVERNV;
}

void TEST_IO_CHIP::describe_standards()
{
    // Relies on the order of the enumerators: the loop walks the values from LVTTL to PCML_2_5,
    // and those from LVDS upwards become differential.
    for (int value = DEV_IO_STANDARD_LVTTL; value <= DEV_IO_STANDARD_PCML_2_5; ++value) {
        DEV_IO_STANDARD_DESC& standard = device.pads().describe_io_standard(static_cast<DEV_IO_STANDARD_ENUM>(value));
        standard.set_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL, value >= DEV_IO_STANDARD_LVDS);
        standard.set_bool_data(DEV_IO_STANDARD_DESC_BOOL_USES_TRUE_DIFFERENTIAL_INPUT, value >= DEV_IO_STANDARD_LVDS);
    }
}

void TEST_IO_CHIP::describe_pads()
{
    for (int number = 0; number < IO_COUNT; ++number) {
        DEV_PAD& data = pad(number);
        data.set_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE, number % 2 == 0);
        data.set_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_IN_BUFFER);
        data.set_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_OUT_BUFFER);
        // Flipping the lowest bit pairs each even number with the next odd one, in both
        // directions: 6 gives 7, and 7 gives 6.
        data.set_int_data(DEV_PAD_INT_PARTNER_PAD_ID, io(number ^ 1).pad_id);

        // The place within the DQS group decides the pad's role. For I/O 8 it is 8 % 6 = 2, a DQ
        // pad; its strobe is I/O 8 - 2 = 6, its OCT group 8 / 6 = 1 and its function name
        // DQ_GRP_0.
        const int position = number % k_ios_per_group;
        data.set_bool_data(position == 0   ? DEV_PAD_BOOL_IS_DQS_PAD
                           : position == 1 ? DEV_PAD_BOOL_IS_DQS_COMPLEMENT_PAD
                                           : DEV_PAD_BOOL_IS_DQ_PAD);
        for (const auto strobe : {DEV_PAD_INT_DQS_COMPLEMENT_PAD_ID, DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID})
            data.set_int_data(strobe, io(number - position).pad_id);
        data.set_int_data(DEV_PAD_INT_DYNAMIC_OCT_GROUP, number / k_ios_per_group);
        if (position >= 2)
            data.set_string_data(DEV_PAD_STRING_IC_AUXILIARY_FUNCTION_NAME, fmt::format("DQ_GRP_{}", position - 2));
    }
}

void TEST_IO_CHIP::list_blocks()
{
    const bool is_castline = device.family() == DEV_FAMILY_CLX || device.family() == DEV_FAMILY_CLXIV;
    for (int number = 0; number < IO_COUNT; ++number) {
        const bool is_left = number < k_ios_per_side;
        // io_block() tests whether the BLOCK_GPIO key exists, so families that tell HIOs from VIOs
        // must not get that key, not even with an empty list.
        blocks[is_castline || is_fifth_generation() ? BLOCK_GPIO
               : is_left                            ? BLOCK_HIO
                                                    : BLOCK_VIO]
            .push_back(io(number).pad);
        // The first I/O of a group stands for the group: 0 and 6 go to the HIO list, 12 and 18 to
        // the VIO list, and all four to BLOCK_DQS.
        if (number % k_ios_per_group == 0)
            for (const auto type : {BLOCK_DQS, is_left ? BLOCK_HIO_DQS : BLOCK_VIO_DQS})
                blocks[type].push_back(io(number).pad);
    }
    // These two list banks.
    blocks[BLOCK_HIO_LEVELING] = {0};
    blocks[BLOCK_VIO_LEVELING] = {1};

    // One child per side, holding the strobe pads gathered above, so this has to follow the loop.
    // The lists are copied here; later changes to blocks don't reach the clock trees.
    ASMDB_DIRT& trees = database.get_dirt().get_or_add_element(ASMDB_DIRT_DQS_CLOCK_TREES);
    for (const auto side : {BLOCK_HIO_DQS, BLOCK_VIO_DQS})
        trees.add_child({ASMDB_DIRT_ENTRY, std::vector<int32_t>(blocks[side].begin(), blocks[side].end())});
}

void TEST_IO_CHIP::describe_fifth_generation()
{
    // Takes x = 5 because the four DQS blocks fill x = 1 to 4 in the same row.
    device.add_block({.element = DEV_ELEMENT_LEVELING_TOP, .x = 5, .y = 0});
    for (const auto element :
         {DEV_ELEMENT_LEVELING_DELAY_CHAIN, DEV_ELEMENT_P5_IOREGDQS16, DEV_ELEMENT_H_P5_IOREGDQS16})
        device.element(element);

    // Gives each listed name its own table from the same rule. Assignment replaces a table already
    // stored under that name.
    const auto add_tables = [&](int count, const std::vector<std::string>& names, auto entry) {
        for (const std::string& name : names)
            conversions[name] = tabulate(count, entry);
    };
    const auto same = [](int index) { return index; };
    const auto absent = [](int) { return -2; };
    add_tables(DQS_GROUP_COUNT, {"leveling_delay_chain_to_ir_lvl_top", "dqs_to_ir_lvl_top_index"},
               [](int) { return 0; });
    // The inverse of gpio_to_dqs_index at the start of a group: group 2 gives GPIO 12, and 12 / 6
    // gives 2 again. A change to one side needs the same change to the other.
    add_tables(DQS_GROUP_COUNT, {"dqs_to_gpio_reverse_index", "dqs_to_dev_io_index"},
               [](int group) { return group * k_ios_per_group; });
    add_tables(DQS_GROUP_COUNT,
               {"dqs_to_ir_ioregdqs12_index", "dqs_to_ir_ioregdqs16_index", "dqs_to_dqs_sub_index",
                "ir_ioregdqs16_to_dqs_index"},
               same);
    add_tables(DQS_GROUP_COUNT,
               {"dqs_to_h_p5_ir_ioregdqs16_index", "dqs_to_h_ir_ioregdqs16_index", "dqs_to_ir_ioregdqs16_h_index"},
               absent);
    add_tables(IO_COUNT, {"io_4iomodule_to_gpio"}, same);
    // The quotient is the module and the remainder in the next table is the slot within it: GPIO
    // 13 is in module 3, slot 1. By DQS group the same GPIO is in group 2 at position 1.
    add_tables(IO_COUNT, {"gpio_to_io_4iomodule"}, [](int gpio) { return gpio / k_ios_per_module; });
    add_tables(IO_COUNT, {"gpio_to_group_index"}, [](int gpio) { return gpio % k_ios_per_module; });
    add_tables(IO_COUNT,
               {"gpio_to_dqs_index", "gpio_to_ir_ioregdqs12_block_index", "gpio_to_ir_ioregdqs16_block_index"},
               [](int gpio) { return gpio / k_ios_per_group; });
    add_tables(IO_COUNT, {"gpio_to_ir_ioregdqs12_group_index", "gpio_to_ir_ioregdqs16_group_index"},
               [](int gpio) { return gpio % k_ios_per_group; });
    // The names are still entered, with -2 for each of the 24 GPIOs, so a lookup finds a table; a
    // test can replace one in conversions before the model is made.
    add_tables(IO_COUNT,
               {"gpio_vref_to_io_4iomodule_vref", "gpio_vref_to_group_index", "gpio_vref_h_to_io_4iomodule_vref_h",
                "gpio_vref_h_to_group_index", "gpio_h_to_io_4iomodule_h", "gpio_h_to_group_index",
                "gpio_a_to_io_4iomodule", "gpio_a_to_group_index", "gpio_to_io_4iomodule_h_p5",
                "gpio_to_h_p5_group_index", "gpio_to_h_ir_ioregdqs16_block_index",
                "gpio_to_h_ir_ioregdqs16_group_index", "gpio_to_ir_ioregdqs16_h_block_index",
                "gpio_to_ir_ioregdqs16_h_group_index", "gpio_to_h_p5_ir_ioregdqs16_block_index",
                "gpio_to_h_p5_ir_ioregdqs16_group_index"},
               absent);
}

// Shared by the pin makers and complement(). A null buffer is skipped, which lets an input, an
// output or a bare pad take the same path.
TEST_PIN TEST_IO_CHIP::place_pin(int number, const TEST_PIN& pin, DEV_IO_STANDARD_ENUM standard)
{
    pin.pad->set_io_standard(standard);
    pin.pad->set(CGA_BOOL_IS_DQS, false);
    design.place(pin.pad, io(number).pad);
    if (pin.input_buffer)
        design.place(pin.input_buffer, io(number).input_buffer);
    if (pin.output_buffer)
        design.place(pin.output_buffer, io(number).output_buffer);
    return pin;
}

TEST_PIN TEST_IO_CHIP::input(int number, DEV_IO_STANDARD_ENUM standard)
{
    return place_pin(number, design.input_pin(fmt::format("pin{}", number)), standard);
}

TEST_PIN TEST_IO_CHIP::output(int number, DEV_IO_STANDARD_ENUM standard)
{
    return place_pin(number, design.output_pin(fmt::format("pin{}", number), nullptr), standard);
}

TEST_PIN TEST_IO_CHIP::bidir(int number, DEV_IO_STANDARD_ENUM standard)
{
    return place_pin(number, design.bidir_pin(fmt::format("pin{}", number), nullptr, nullptr), standard);
}

// The number must be even, since describe_pads() pairs 0 with 1 and 2 with 3. The pin must already
// be placed, because its pad supplies the I/O standard for this one. I/O number + 1 must not have
// a pin of its own: the pad takes that name and place.
CDB_ATOM_NODE* TEST_IO_CHIP::complement(int number, const TEST_PIN& pin)
{
    CDB_ATOM_NODE* atom = design.add(CDB_ATOM_IO_PAD_ENUM, fmt::format("pin{}", number + 1));
    place_pin(number + 1, {atom}, pin.pad->get_io_standard());
    pin.pad->set(CGA_BOOL_DIFFERENTIAL_POSITIVE_PIN, true);
    atom->set(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, true);
    if (pin.input_buffer)
        design.connect(design.out(atom), pin.input_buffer, DB_BUFFER_IN_BAR);
    if (pin.output_buffer)
        design.connect(design.out(pin.output_buffer, DB_BUFFER_OUT_BAR), atom, DB_PAD_IN);
    return atom;
}

// Adds a device block inside the parent, at the parent's coordinates, then creates an atom and
// places it there. The other add functions come through here.
CDB_ATOM_NODE* TEST_IO_CHIP::add_inside(DEV_GLOBAL_ID parent, CDB_ATOM_TYPE type, const TEST_PLACE& place)
{
    const DEV_LOCATION at = device.die().get_location(parent);
    const int x = at[DEV_LOCATION_X], y = at[DEV_LOCATION_Y];
    // With a path, a block of that element is put in between, and the atom's block becomes its
    // child rather than the parent's.
    if (place.path != DEV_ELEMENT_INVALID)
        parent = device.add_block({.element = place.path, .x = x, .y = y, .parent = parent});
    // DEV_FAMILY_OBRELV gets block names in upper case, so "delay_chain_t1" becomes
    // "DELAY_CHAIN_T1"; DEV_FAMILY_HALVERNV keeps them as written.
    const std::string name = device.family() == DEV_FAMILY_OBRELV ? gen_toupper(place.name) : place.name;
    const DEV_GLOBAL_ID gid = device.add_block(
        {.element = place.element, .x = x, .y = y, .parent = parent, .mode = place.phys_impl, .name = name});

    CDB_ATOM_NODE* atom = design.add(type, new_name("atom"));
    design.place(atom, place.element, gid);
    give_defaults(atom);
    return atom;
}

CDB_ATOM_NODE* TEST_IO_CHIP::add(int number, CDB_ATOM_TYPE type, const TEST_PLACE& place)
{
    CDB_ATOM_NODE* atom = add_inside(io(number).io, type, place);
    // Needs the atom's location index, so it has to come after add_inside() has placed the atom.
    // Atoms in DQS groups and the leveling block get no such link to a pad.
    device.pads().attach_to_pad(atom->get_location_index(), io(number).pad_id);
    return atom;
}

CDB_ATOM_NODE* TEST_IO_CHIP::add(int number, ASMIO_IO_USAGE_ENUM usage)
{
    const PART* part = std::ranges::find(k_parts, usage, &PART::usage);
    // Not every usage has a row; the caller then has to use the overload with a type and a place.
    if (part == std::end(k_parts))
        throw std::invalid_argument("this usage needs a type and a place");
    // The table holds the type for the older families. In the fifth generation the two full-rate
    // phase alignments become CDB_ATOM_OUTPUT_ALIGNMENT_ENUM at the same place, while the other
    // rows keep their type.
    const bool is_alignment = part->type == CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM && is_fifth_generation();
    CDB_ATOM_NODE* atom = add(number, is_alignment ? CDB_ATOM_OUTPUT_ALIGNMENT_ENUM : part->type, part->place);
    if (part->mode != DEV_PHYS_IMPL_INVALID)
        atom->set_mode(part->mode);
    return atom;
}

CDB_ATOM_NODE* TEST_IO_CHIP::add_to_dqs_group(int group, CDB_ATOM_TYPE type, const TEST_PLACE& place)
{
    return add_inside(device.die().get_global_id(DEV_ELEMENT_DQS_LOGIC, group), type, place);
}

CDB_ATOM_NODE* TEST_IO_CHIP::add_to_leveling_block(CDB_ATOM_TYPE type, const TEST_PLACE& place)
{
    return add_inside(device.die().get_global_id(DEV_ELEMENT_LEVELING_TOP, 0), type, place);
}

// Each call makes a new cell without inputs. Its name uses the counter shared with the atoms, so
// "atom0" may be followed by "core1".
CDB_ATOM_OTERM* TEST_IO_CHIP::core_signal()
{
    return design.out(design.lut(new_name("core")));
}

TEST_HOP TEST_IO_CHIP::wire(CDB_RE_TYPE type, int index, const std::string& blc_port)
{
    // The device element is a block input line at (1, 1) whatever the type; the type is just
    // carried in the hop.
    const DEV_GLOBAL_ID gid =
        device.add_wire({.element = DEV_ELEMENT_BLOCK_INPUT_LINE, .x = 1, .y = 1, .index = index});
    if (!blc_port.empty())
        device.route().add_blc_identifier(gid, {DEV_ELEMENT_IO, "INPUT", blc_port});
    return {type, gid};
}

CDB_ATOM_ITERM* TEST_IO_CHIP::feed(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int line, CDB_RE_TYPE type)
{
    // The connection comes first because the route is attached to the input terminal that it
    // returns.
    CDB_ATOM_ITERM* input = design.connect(core_signal(), atom, port);
    design.route(input, {wire(type, line)});
    return input;
}

void TEST_IO_CHIP::tap(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int line)
{
    // The route belongs to the reading end, so the output needs a reader: a new logic cell whose
    // first input, DB_DATA_A, takes the signal.
    CDB_ATOM_NODE* reader = design.lut(new_name("core"), {design.out(atom, port)});
    design.route(reader->get_input_term_by_type(DB_DATA_A), {wire(CDB_RE_IO_DATAIN_ENUM, line)});
}

ASMIO_MODULAR_IO_PIN_MODEL& TEST_IO_CHIP::model()
{
    // Later calls return here, so changes to blocks, conversions or connections after the first
    // call are not taken up by this function.
    if (m_model)
        return *m_model;
    design.route_all();
    for (const auto& [type, gids] : blocks)
        add_block(type, gids);
    for (const auto& [name, table] : conversions)
        database.add_conversion(name, table);
    ASMH_RUN& assembly = start();
    // The assembly takes over the unique_ptr; m_model merely points to the model and must not
    // delete it.
    m_model =
        assembly.add_model(std::make_unique<ASMIO_MODULAR_IO_PIN_MODEL>(compile.chip(), &device.die(), &device.pads()));
    return *m_model;
}

void TEST_IO_CHIP::run(const std::vector<ASMDB_ARCH_GROUP_TYPE>& types)
{
    // Groups go in before model(), whose first call starts the run. An empty list adds none and
    // leaves those that the test added itself.
    for (const ASMDB_ARCH_GROUP_TYPE type : types)
        add_group(type, io_block());
    model();
    TEST_ASSEMBLY::run(asmio_search_for_arch_groups);
}
