/*
 * Assembles a complete device in memory and registers it in the shared catalogue, so that code
 * under test finds it like any other part. The constructor makes the basic info, die and device,
 * fills the catalogue records and makes the part current. The methods that follow edit those same
 * objects: kinds are described first, then blocks are placed, and add_fabric combines the block
 * builders into a full grid. A count of living devices decides when the catalogue is reset and
 * when it is forgotten.
 */
#include "support/device/test_device.h"

#include "platform/device/dstr_text.h"

namespace {

constexpr int k_core_millivolts = 1200;
// Must match the number of children that add_io creates, as z is derived from it.
constexpr int k_sub_locations_per_io = 6;

// Counts the TEST_DEVICE objects alive; the first one resets the catalogue and the last one
// forgets it.
int s_live_devices = 0;

// Columns are tested before rows, so a corner such as (0, 0) counts as left. Expects an edge cell,
// since whatever is not left, right or bottom is taken for top.
DEV_PAD_BOOL_DATA_ENUM side_of(const DDKN_PLACE_INFO& grid, int x, int y)
{
    if (x == 0 || x == grid.get_nx() - 1)
        return x == 0 ? DEV_PAD_BOOL_IS_LEFT : DEV_PAD_BOOL_IS_RIGHT;
    return y == 0 ? DEV_PAD_BOOL_IS_BOTTOM : DEV_PAD_BOOL_IS_TOP;
}

} // namespace

TEST_DEVICE::TEST_DEVICE(DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options)
    : m_les_per_lab(options.les_per_lab)
{
    // Has to happen before the parts are counted below, or the numbering would continue from
    // whatever the catalogue held.
    if (s_live_devices++ == 0)
        DEV_CATALOG::reset();
    const int number = static_cast<int>(DEV_CATALOG::get().get_parts().size()) + 1;
    // The part always takes the next number, while the device may be chosen; its name follows the
    // device's number, not the part's.
    const auto device = options.device == DEV_DEVICE_INVALID ? static_cast<DEV_DEVICE_ENUM>(number) : options.device;
    const std::string device_name = "TESTDIE" + std::to_string(device);

    m_basic_info = std::make_shared<DEV_BASIC_INFO>(family, device, static_cast<DEV_PART_ENUM>(number));
    basic().set_int_data(DEV_BASIC_INFO_INT_THIRD_DIMENSION_ENUM, options.third_coordinate);
    basic().set_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB, m_les_per_lab);
    // These two agree with add_lab, which gives each logic element a LUT at 2 * le and one
    // register at 2 * le + 1.
    basic().set_int_data(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE, 2);
    basic().set_int_data(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE, 1);
    basic().set_string_data(DEV_BASIC_INFO_STRING_DIE_NAME, device_name);
    basic().set_string_data(DEV_BASIC_INFO_STRING_DEVICE_NAME, device_name);
    m_die = std::make_shared<DDKN_DIE_INFO>(m_basic_info, options.nx, options.ny);
    for (const auto kind : {DEV_DIE_INFO_TYPE_GID_DATABASE, DEV_DIE_INFO_TYPE_ROUTE, DEV_DIE_INFO_TYPE_PLACE})
        m_die->load_data(kind);
    m_device = std::make_shared<DEV_DEVICE>(m_basic_info, m_die);
    m_device->get_part_info()->set_millivolts(DEV_POWER_SUPPLY_VCC, k_core_millivolts);
    // Works through pads(), so m_device must exist by now.
    add_io_standards();

    // Both records are assigned whole before any block is added, because add_lab and add_io later
    // count cells and pins in them.
    device_record() = {.name = device_name, .family = family};
    // make_device holds a shared pointer to the device and returns it on each call, which is why
    // later edits reach everyone who creates the part. It also keeps the device alive for as long
    // as the record exists.
    part_record() = {.name = options.part_name.empty() ? "TESTPART" + std::to_string(number) : options.part_name,
                     .device = device,
                     .package = "QFP",
                     .pin_count = 100,
                     .speed = DEV_SPEED_ENUM{6},
                     .core_millivolts = k_core_millivolts,
                     .make_device = [shared = m_device] { return shared; }};
    // Comes last, as creating the part relies on the record above.
    make_current();
}

TEST_DEVICE::~TEST_DEVICE()
{
    // While another test device lives, the records of this one stay in the catalogue, so numbers
    // taken from its size are not given out twice.
    if (--s_live_devices == 0)
        DEV_CATALOG::forget();
}

void TEST_DEVICE::make_current() const
{
    DMGR_UTILITY::create_device(part());
}

void TEST_DEVICE::add_io_standards() const
{
    const std::pair<DEV_IO_STANDARD_ENUM, DEV_VOLTAGE_ENUM> standards[] = {
        {DEV_IO_STANDARD_LVTTL, DEV_VOLTAGE_3_3_V},
        {DEV_IO_STANDARD_2_5, DEV_VOLTAGE_2_5_V},
        {DEV_IO_STANDARD_1_8, DEV_VOLTAGE_1_8_V},
        {DEV_IO_STANDARD_SSTL_2_I, DEV_VOLTAGE_2_5_V},
        {DEV_IO_STANDARD_LVDS, DEV_VOLTAGE_2_5_V}};
    for (const auto& [standard, voltage] : standards) {
        DEV_IO_STANDARD_DESC& description = pads().describe_io_standard(standard);
        description.set_int_data(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE, voltage);
        // Each flag is written for each standard: true for LVDS, false for the other four.
        for (const auto flag :
             {DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL, DEV_IO_STANDARD_DESC_BOOL_USES_TRUE_DIFFERENTIAL_INPUT,
              DEV_IO_STANDARD_DESC_BOOL_USES_TRUE_DIFFERENTIAL_OUTPUT})
            description.set_bool_data(flag, standard == DEV_IO_STANDARD_LVDS);
    }
    pads().set_int_data(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD, DEV_IO_STANDARD_2_5);
    // Agrees with add_io, which puts pads in bank 0 or 1.
    pads().set_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT, 2);
}

void TEST_DEVICE::set_traits(const std::set<DEV_FAMILY_TRAIT_ENUM>& traits) const
{
    // Replaces the earlier traits instead of adding to them. For a family that is its own base,
    // the second assignment just repeats the first.
    family_record().traits = traits;
    DEV_CATALOG::get().edit_family(family_record().base_family).traits = traits;
}

DEV_ELEMENT_DESC& TEST_DEVICE::element(DEV_ELEMENT_ENUM element, int count, const std::string& user_name) const
{
    // May be called again and again for one kind, as the block builders do: without a count or
    // name it leaves what is there. A given name wins, then the one already set, and only a kind
    // with neither gets its debug string.
    DEV_ELEMENT_DESC& description = basic().describe_element(element);
    if (count >= 0)
        description.set_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT, count);
    if (!user_name.empty())
        description.set_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME, user_name);
    else if (!description.is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME))
        description.set_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME, dstr_get_debug_string(element));
    return description;
}

void TEST_DEVICE::set_primitive(DEV_ELEMENT_ENUM element, const std::string& name) const
{
    // The parameter hides the method of the same name, hence `this->`.
    this->element(element);
    place().describe_block_type(element).set_associated_block_type_name(name);
}

DEV_GLOBAL_ID TEST_DEVICE::add_block(const DDKN_BLOCK_SPEC& spec) const
{
    // The kind gets its description before the die receives a block of it; add_wire does the same.
    element(spec.element);
    return m_die->add_block(spec);
}

DEV_GLOBAL_ID TEST_DEVICE::add_wire(const DDKN_ROUTE_SPEC& spec) const
{
    element(spec.element);
    return m_die->add_route_element(spec);
}

void TEST_DEVICE::connect(const std::vector<DEV_GLOBAL_ID>& path) const
{
    // Starting at 1 makes an empty path or a single element add nothing; {a, b, c} gives a to b
    // and b to c.
    for (std::size_t i = 1; i < path.size(); ++i)
        route().add_edge(path[i - 1], path[i]);
}

DEV_GLOBAL_ID TEST_DEVICE::add_lab(int x, int y, DEV_PHYS_IMPL_ENUM mode) const
{
    set_primitive(DEV_ELEMENT_LCELL_COMB, "lcell_comb");
    set_primitive(DEV_ELEMENT_FF, "ff");
    element(DEV_ELEMENT_LCELL_COMB).set_string_data(DEV_ELEMENT_DESC_STRING_LOC_PREFIX, "LUT");
    for (const auto kind : {DEV_ELEMENT_LCELL_COMB, DEV_ELEMENT_FF})
        element(kind).set_int_data(DEV_ELEMENT_DESC_INT_LOCAL_COUNT, m_les_per_lab);

    // The LAB goes first because its id is the parent of all the cells. `mode` applies to the LAB
    // alone. With four logic elements, the LUTs take sub-locations 0, 2, 4 and 6 and the registers
    // 1, 3, 5 and 7.
    const DEV_GLOBAL_ID lab = add_block({.element = DEV_ELEMENT_LAB, .x = x, .y = y, .mode = mode});
    for (int le = 0; le < m_les_per_lab; ++le) {
        add_block({DEV_ELEMENT_LCELL_COMB, x, y, 2 * le, lab});
        add_block({DEV_ELEMENT_FF, x, y, 2 * le + 1, lab, DEV_PHYS_IMPL_LAB_FF});
    }
    device_record().lcell_count += m_les_per_lab;
    return lab;
}

TEST_IO TEST_DEVICE::add_io(int x, int y, bool bonded)
{
    set_primitive(DEV_ELEMENT_IO_PAD, "io_pad");
    set_primitive(DEV_ELEMENT_IO_INPUT_BUFFER, "io_ibuf");
    set_primitive(DEV_ELEMENT_IO_OUTPUT_BUFFER, "io_obuf");
    set_primitive(DEV_ELEMENT_FF, "ff");
    const std::pair<DEV_ELEMENT_ENUM, int> registers[] = {{DEV_ELEMENT_MP_DDIO_IN, DEV_PHYS_IMPL_IO_IN_FF},
                                                          {DEV_ELEMENT_MP_DDIO_OUT, DEV_PHYS_IMPL_IO_OUT_FF},
                                                          {DEV_ELEMENT_MP_DDIO_OE, DEV_PHYS_IMPL_IO_OE_FF}};
    // The three I/O registers are kinds of their own that can serve as a flip-flop, each in a mode
    // of its own, so they are described as multi-purpose and not through set_primitive.
    for (const auto& [kind, mode] : registers) {
        place().describe_block_type(kind).set_multi_purpose();
        element(kind).set_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PURPOSES, {{DEV_ELEMENT_FF, mode}});
    }

    // A second I/O in the same cell starts at sub-location 6 and so gets z = 6 / 6 = 1.
    int sub_location = next_sub_location(x, y);
    const int z = sub_location / k_sub_locations_per_io;
    TEST_IO io{};
    io.io = add_block({.element = DEV_ELEMENT_IO, .x = x, .y = y, .sub_location = sub_location, .z = z});
    // Advances sub_location after each child. The first child, the pad, therefore shares its
    // sub-location with the I/O block itself. io.io must be set before the first call, as it is
    // the parent.
    const auto add_child = [&](DEV_ELEMENT_ENUM kind) {
        return add_block({.element = kind, .x = x, .y = y, .sub_location = sub_location++, .parent = io.io, .z = z});
    };
    io.pad = add_child(DEV_ELEMENT_IO_PAD);
    io.input_buffer = add_child(DEV_ELEMENT_IO_INPUT_BUFFER);
    io.output_buffer = add_child(DEV_ELEMENT_IO_OUTPUT_BUFFER);
    io.input_register = add_child(DEV_ELEMENT_MP_DDIO_IN);
    io.output_register = add_child(DEV_ELEMENT_MP_DDIO_OUT);
    io.enable_register = add_child(DEV_ELEMENT_MP_DDIO_OE);

    DEV_PAD& pad = pads().add_pad(io.pad);
    io.pad_id = pad.get_id();
    // Relies on the seven blocks having consecutive ids, from the I/O block to the enable
    // register. Do not add another block between them or change which comes first and last.
    for (DEV_GLOBAL_ID gid = io.io; gid <= io.enable_register; ++gid)
        pads().attach_to_pad(gid, io.pad_id);
    // In a grid 12 wide, columns 0 to 5 are bank 0 and 6 to 11 are bank 1.
    const int bank = x < place().get_nx() / 2 ? 0 : 1;
    pad.set_int_data(DEV_PAD_INT_IO_BANK_ID, bank);
    pad.set_string_data(DEV_PAD_STRING_ICD_NAME, "PAD" + std::to_string(io.pad_id));
    pad.set_bool_data(side_of(place(), x, y));
    pad.set_bool_data(DEV_PAD_BOOL_IS_BONDED, bonded);
    for (const auto flag : {DEV_PAD_BOOL_IS_USER_IO, DEV_PAD_BOOL_IS_IO_PAD, DEV_PAD_BOOL_IS_GENERAL_PURPOSE})
        pad.set_bool_data(flag);
    for (const auto flag : {DEV_PAD_BOOL_IS_OCTRUP_PAD, DEV_PAD_BOOL_IS_OCTRDN_PAD})
        pad.set_bool_data(flag, false);

    // An unbonded pad keeps this id, gets no user name and is not counted in io_count.
    io.pin_id = DEV_ILLEGAL_PIN_ID;
    if (bonded) {
        // The pins are counted before the new one is added, so the first is "P1" and its pad's
        // user name "PIN_P1".
        const std::string name = "P" + std::to_string(package().get_number_of_pins() + 1);
        io.pin_id = package().add_pin(name);
        DEV_PIN& pin = package().edit_pin(io.pin_id);
        pin.pad_ids = {io.pad_id};
        pin.set_bool_data(DEV_PIN_BOOL_IS_BONDED_TO_IO);
        pin.set_int_data(DEV_PIN_INT_IO_BANK_ID, bank);
        pin.set_string_data(DEV_PIN_STRING_TYPE_NAME, "IO");
        pad.set_string_data(DEV_PAD_STRING_USER_NAME, "PIN_" + name);
        ++part_record().io_count;
    }
    pad.set_int_data(DEV_PAD_INT_PIN_ID, io.pin_id);
    // Returns a copy, which stays valid when later calls make m_ios grow.
    return m_ios.emplace_back(io);
}

DEV_GLOBAL_ID TEST_DEVICE::add_ram(int x, int y, int height) const
{
    set_primitive(DEV_ELEMENT_MEDIUM_EAB, "ram");
    // The limits belong to the kind, not to one block, so further calls write the same values
    // again.
    DEV_ELEMENT_DESC& ram = element(DEV_ELEMENT_MEDIUM_EAB);
    ram.set_string_data(DEV_ELEMENT_DESC_STRING_LOC_PREFIX, "RAM");
    ram.set_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS, 9216);
    ram.set_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_ADDRESS_WIDTH, 13);
    ram.set_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_DATA_WIDTH, 36);
    return add_block({.element = DEV_ELEMENT_MEDIUM_EAB, .x = x, .y = y, .sub_location = 0, .height = height});
}

DEV_GLOBAL_ID TEST_DEVICE::add_dsp(int x, int y, int height) const
{
    set_primitive(DEV_ELEMENT_MAC_MULT, "mac_mult");
    set_primitive(DEV_ELEMENT_MAC_OUT, "mac_out");
    const DEV_GLOBAL_ID dsp = add_block({.element = DEV_ELEMENT_MAC, .x = x, .y = y, .height = height, .z = 0});
    // Runs on across both kinds to keep the sub-locations in the cell distinct, while z begins
    // again for each kind.
    int sub_location = 0;
    for (const auto kind : {DEV_ELEMENT_MAC_MULT, DEV_ELEMENT_MAC_OUT})
        for (const int z : {0, 1})
            add_block({.element = kind, .x = x, .y = y, .sub_location = sub_location++, .parent = dsp, .z = z});
    return dsp;
}

DEV_GLOBAL_ID TEST_DEVICE::add_clock_buffer(int x, int y) const
{
    set_primitive(DEV_ELEMENT_CLKBUF, "clkctrl");
    // Read before the buffer is added, so that lines are numbered from 0; the four of add_fabric
    // get 0 to 3 on a die that had none.
    const int line = m_die->get_num_elements(DEV_ELEMENT_CLKBUF);
    const DEV_GLOBAL_ID gid = add_block({DEV_ELEMENT_CLKBUF, x, y, next_sub_location(x, y)});
    data(gid).set_int_data(DEV_DIE_INFO_INT_SUBTYPE, DEV_PHYS_IMPL_GLOBAL_CLKBUF);
    data(gid).set_int_data(DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER, line);
    return gid;
}

void TEST_DEVICE::add_fabric()
{
    constexpr int k_ram_column = 3, k_dsp_column = 6, k_block_height = 2, k_clock_buffers = 4, k_clock_capacity = 2;
    const int nx = place().get_nx(), ny = place().get_ny();
    for (int x = 0; x < nx; ++x) {
        for (int y = 1; y < ny - 1; ++y) {
            // Blocks start in odd rows and must end below the top row. With 8 rows they start at
            // 1, 3 and 5; with 7 rows at 1 and 3, and row 5 of those columns stays empty.
            const bool starts_block = y % k_block_height == 1 && y + k_block_height < ny;
            // Tested first, so that in a grid four wide column 3 holds I/Os and not RAMs.
            if (x == 0 || x == nx - 1)
                add_io(x, y);
            else if (x != k_ram_column && x != k_dsp_column)
                add_lab(x, y);
            else if (starts_block)
                x == k_ram_column ? add_ram(x, y, k_block_height) : add_dsp(x, y, k_block_height);
        }
    }
    // Row 0 is left free by the loop above, so the buffers share their cell with no other block.
    for (int i = 0; i < k_clock_buffers; ++i)
        add_clock_buffer(1, 0);
    // The right half takes nx - nx / 2 columns so that an odd width is covered in full: 13 splits
    // into 6 and 7.
    for (const GEN_RECT half : {GEN_RECT{0, 0, nx / 2, ny}, GEN_RECT{nx / 2, 0, nx - nx / 2, ny}})
        place().get_clock_region_info()->add_clock_region(DDKN_CLOCK_REGION_INFO::LAB_CLOCK_REGIONS, half,
                                                          k_clock_capacity);
}
