// The DQS buses. These writers follow a strobe, and write at the groups and pins that it reaches.
#include "comp/asmio/dqs/asmio_dqs.h"
#include "comp/asmio/dqs/asmio_strobe_trace.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"

#include <charconv>

namespace {

// Turns the routing behind a DQS strobe into settings for the bus multiplexers and for what reads
// them. Both writers wait for the atom that is the last stage of a group, trace from its output to
// a known kind of bus multiplexer, and turn each multiplexer's location into the strobe pin and
// group it serves. One writer then sets bus modes and the clock and data lines of single pins. The
// other sets the local buses, the divider's bus and the source of the core clock. Settings
// therefore often land on other groups than the current atom's, and the arch group's type decides
// which part of the trace is written.
const ASMIO_STROBE_STEP k_steps_to_bus[] = {
    {{CDB_RE_IO_RAWDATAIN_ENUM}, "re_type == CDB_RE_IO_RAWDATAIN_ENUM"},
    {{CDB_RE_DQS_LOCAL_BUS_ENUM}, "re_type == CDB_RE_DQS_LOCAL_BUS_ENUM"},
};

// The two X48 entries must stay first, because the list without them is cut by position. X4 has no
// complementary multiplexer, so a complementary bus is X8 or wider.
constexpr ASMIO_STROBE_BUS_KIND k_buses[] = {
    {CDB_RE_DQS_BUS_MUX_X48_ENUM, false, ASM_DDR_DQS_BUS_MODE_X48},
    {CDB_RE_NDQS_BUS_MUX_X48_ENUM, true, ASM_DDR_DQS_BUS_MODE_X48},
    {CDB_RE_DQS_BUS_MUX_X4_ENUM, false, ASM_DDR_DQS_BUS_MODE_X4},
    {CDB_RE_DQS_BUS_MUX_X8_ENUM, false, ASM_DDR_DQS_BUS_MODE_X8},
    {CDB_RE_DQS_BUS_MUX_X16_ENUM, false, ASM_DDR_DQS_BUS_MODE_X16},
    {CDB_RE_DQS_BUS_MUX_X32_ENUM, false, ASM_DDR_DQS_BUS_MODE_X32},
    {CDB_RE_NDQS_BUS_MUX_X8_ENUM, true, ASM_DDR_DQS_BUS_MODE_X8},
    {CDB_RE_NDQS_BUS_MUX_X16_ENUM, true, ASM_DDR_DQS_BUS_MODE_X16},
    {CDB_RE_NDQS_BUS_MUX_X32_ENUM, true, ASM_DDR_DQS_BUS_MODE_X32},
};
// Drops the first two entries, the X48 pair, for the writer of the local buses.
constexpr auto k_buses_up_to_x32 = std::span(k_buses).subspan(2);

const DEV_DIE_INFO& get_die()
{
    return *ASM_MODEL::s_ddb_proxy->get_die_info();
}

// The atom is the last of the group's stages that the strobe passes.
bool starts_bus(const ASMIO_DQS_SITE& site)
{
    // An enable atom always starts the bus. A delay chain does so only when neither a T7 delay
    // chain nor an enable is recorded for the group, since the strobe would otherwise still have a
    // stage to pass and the bus would be traced from too early a point.
    return site.atom->is_dqs_enable() ||
           (site.atom->is_dqs_delay_chain() && !site.has_any({ASMIO_DQS_T7_DELAY_CHAIN, ASMIO_DQS_ENABLE}));
}

bool is_clock_line(const CDB_RE_NODE* node)
{
    return asmio_is_one_of(node->get_re_type(), {CDB_RE_DQS_CLOCK_LINE_ENUM, CDB_RE_NDQS_CLOCK_LINE_ENUM});
}

// The index counts in BLOCK_DQS, so a writer for another block type has to convert it. The pad is
// kept because its name tells the bank.
struct STROBE_PIN {
    const DEV_PAD* pad;
    int32_t dqs_index;
};

// The pin of the group that a local-bus multiplexer serves lies in the multiplexer's cell, at `z` when that is given.
STROBE_PIN locate_strobe_pin(const CDB_RE_NODE* mux, std::optional<int> z, const char* not_found)
{
    DEV_LOCATION location = get_die().get_location(mux->get_global_id());
    // Without a given z the multiplexer's own z is used, so the pad must then share the
    // multiplexer's full location.
    if (z)
        location[DEV_LOCATION_Z] = *z;
    const DEV_GLOBAL_ID gid = get_die().get_global_id(DEV_ELEMENT_IO_PAD, location);
    INTERNAL_ASSERT_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, not_found);
    const DEV_PAD* pad = &asmio_get_dev_pad(gid);
    // Guards the location arithmetic: a wrong z could still hit a real pad, but not one marked as
    // a DQS pad.
    INTERNAL_ASSERT(pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_DQS_PAD) && pad->get_bool_data(DEV_PAD_BOOL_IS_DQS_PAD));
    const int32_t new_dqs_index = ASM_MODEL::s_modular_io_pin_model->look_up_advanced_io_index(gid, BLOCK_DQS);
    INTERNAL_ASSERT(new_dqs_index != -1);
    return {pad, new_dqs_index};
}

class ASMIO_MIO_DQS_BUS_SELECT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    using ASMIO_MIO_DQS_ARCH_GROUP::ASMIO_MIO_DQS_ARCH_GROUP;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (!asmio_is_index(s_dqs_index))
            return;
        asmio_get_phys_impl(atom); // every atom of the group must lie in a described place
        if (!starts_bus({atom, m_asmdb_arch_group, s_dqs_index}))
            return;
        // An atom whose output leads to none of the listed buses is passed over without an error.
        const auto bus = asmio_trace_strobe(atom, DB_DQS_BUS_OUT, k_steps_to_bus, k_buses);
        if (!bus)
            return;
        const ASMDB_ARCH_GROUP_TYPE type = m_asmdb_arch_group->get_type();
        // A wide bus has several multiplexers, each serving its own group, so the index written
        // comes from the multiplexer's pin and not from s_dqs_index.
        for (const CDB_RE_NODE* mux : bus->muxes) {
            // Located for every type, so the checks on the strobe pin also run for the types that
            // do not use its index.
            const STROBE_PIN pin =
                locate_strobe_pin(mux, k_pad_pitch, "error locating DQS pin in MIO_DQS_BUS_MODE_SELECT archgroup");
            if (type != ASMDB_AT_MIO_DQS_BUS_A_MODE_SELECT && type != ASMDB_AT_MIO_DQS_BUS_B_MODE_SELECT)
                select_pin_clocks(mux, bus->is_ndqs, streams);
            else if (bus->is_ndqs == (type == ASMDB_AT_MIO_DQS_BUS_B_MODE_SELECT))
                write(pin.dqs_index, bus->mode, streams);
        }
    }

private:
    // The distance in z between the pads of a cell. The strobe is the second of them.
    static constexpr int k_pad_pitch = 31;

    struct DATA_PIN {
        int32_t index; // -1 for an I/O of another block type than the arch group's
        int line;      // which of the pin's two lines the element is
    };

    DATA_PIN locate_data_pin(const CDB_RE_NODE* element) const
    {
        const DEV_GLOBAL_ID gid2 = element->get_global_id();
        INTERNAL_ASSERT(gid2 != DEV_ILLEGAL_GLOBAL_ID);
        DEV_LOCATION location = get_die().get_location(gid2);
        // The index within the cell tells the line, and must be cleared from the location before
        // it can name a pad.
        const int dqindex = std::exchange(location[DEV_LOCATION_INDEX], DEV_LOCATION::BAD_LOCATION_VALUE);
        INTERNAL_ASSERT((dqindex == 1) || (dqindex == 0));
        // Elements count pads as 0, 1 while pad locations are 31 apart, so an element at z 1
        // belongs to the pad at z 31.
        location[DEV_LOCATION_Z] *= k_pad_pitch;

        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type2 = BLOCK_NO_TYPE;
        const int32_t index = s_modular_io_pin_model->look_up_io_block_type_and_index(
            get_die().get_global_id(DEV_ELEMENT_IO_PAD, location), block_type2);
        INTERNAL_ASSERT((block_type2 == BLOCK_HIO) || (block_type2 == BLOCK_VIO));
        // The bus can reach both HIO and VIO pins. Returning -1 for the other kind makes the write
        // do nothing, and leaves that pin to the arch group of its own block type.
        return {block_type2 == m_asmdb_arch_group->get_block_type() ? index : -1, dqindex};
    }

    void select_pin_clocks(const CDB_RE_NODE* mux, bool is_ndqs, ASMDB_SETTING_STREAMS& streams) const
    {
        // The remaining types split the fanout: the one to the core takes the data lines, and the
        // two clock selects take the clock lines. Each skips the other's elements, but an element
        // of neither kind is an internal error for all of them.
        const bool serves_data_lines = m_asmdb_arch_group->get_type() == ASMDB_AT_MIO_DQS_BUS_TO_CORE_SELECT;
        for (const CDB_RE_NODE* element : asmio_get_fanout_nodes(mux->get_single_oterm())) {
            const bool is_data_line = element->get_re_type() == CDB_RE_IO_DATAIN_ENUM;
            INTERNAL_ASSERT_TEXT(is_data_line || is_clock_line(element), "unknown fanout of Galtor DQSMUX");
            if (is_data_line && serves_data_lines)
                select_data_line(element, is_ndqs, streams);
            else if (!is_data_line && !serves_data_lines)
                select_crossed_clock(element, is_ndqs, streams);
        }
    }

    void select_data_line(const CDB_RE_NODE* element, bool is_ndqs, ASMDB_SETTING_STREAMS& streams) const
    {
        constexpr uint32_t k_from_dqs_bus = 5;
        const auto [index, dqindex] = locate_data_pin(element);
        INTERNAL_ASSERT((is_ndqs && (dqindex == 1)) || (!is_ndqs && (dqindex == 0)));
        // The arch group's index is the line it sets, so of the two groups only the matching one
        // writes.
        if (m_asmdb_arch_group->get_index() == dqindex)
            write(index, k_from_dqs_bus, streams);
    }

    // By default the strobe clocks the first register of a DDIO input, and its complement the second.
    void select_crossed_clock(const CDB_RE_NODE* element, bool is_ndqs, ASMDB_SETTING_STREAMS& streams) const
    {
        const DATA_PIN pin = locate_data_pin(element);
        // Only the exchanged case is written. A complement that arrives at DB_CLOCK is crossed and
        // goes to the NDQS_TO_CLOCK group; a strobe at DB_CLOCK_N goes to the DQS_TO_CLOCK_N
        // group. A strobe at DB_CLOCK is the default and writes nothing.
        const bool is_crossed = get_ddio_clock_port(element) == (is_ndqs ? DB_CLOCK : DB_CLOCK_N);
        if (is_crossed && is_ndqs == (m_asmdb_arch_group->get_type() == ASMDB_AT_MIO_DQS_NDQS_TO_CLOCK_SELECT))
            write(pin.index, true, streams);
    }

    // Walks from the clock line to its single reader, a DDIO input element, and then finds the
    // clock port by comparing the routing input of each port with the one reached. Anything but
    // exactly one fanout is an internal error.
    static DB_INPUT_PORT_TYPE get_ddio_clock_port(const CDB_RE_NODE* clock_line)
    {
        const CDB_RE_OBJECT* re_oterm3 = clock_line->get_single_oterm();
        INTERNAL_ASSERT(re_oterm3 != NULL);
        INTERNAL_ASSERT_TEXT(re_oterm3->get_number_of_fanout() == 1, "re_oterm3->has_fanout_exactly(1)");
        const CDB_RE_OBJECT* clock = re_oterm3->get_first_fanout();
        const CDB_RE_TYPE re_type3 = clock->get_my_node()->get_re_type();
        INTERNAL_ASSERT(re_type3 == CDB_RE_BORELL_DDIO_IN_ENUM);
        const CDB_ATOM_NODE* ddio_atom = clock->get_my_node()->get_atom();
        INTERNAL_ASSERT(ddio_atom != NULL);
        for (const DB_INPUT_PORT_TYPE port : {DB_CLOCK, DB_CLOCK_N}) {
            const CDB_ATOM_ITERM* input = ddio_atom->get_input_term_by_type(port);
            if (ddio_atom->is_ddio_in() && input && input->get_equivalent_re_iterm() == clock)
                return port;
        }
        INTERNAL_ERROR("Unable to find which clock port of ddio atom dqs drives");
    }
};

// Half of the banks are mirror images of the others, with their two local buses exchanged.
enum BANK_ORIENTATION { ASMIO_DQS_IO_BANK_ORIENTATION_CASE_A, ASMIO_DQS_IO_BANK_ORIENTATION_CASE_B };

// Reads the bank number from the pad's function name, starting five characters after the start of
// "DQS". A name such as "DQSxx3" gives bank 3 and so case A.
BANK_ORIENTATION get_bank_orientation(const DEV_PAD* pad)
{
    constexpr size_t k_bank_offset = 5;
    INTERNAL_ASSERT(pad->is_valid_string_enum(DEV_PAD_STRING_IC_AUXILIARY_FUNCTION_NAME));
    const std::string name = pad->get_string_data(DEV_PAD_STRING_IC_AUXILIARY_FUNCTION_NAME);
    const size_t pos = name.find("DQS");
    INTERNAL_ASSERT_TEXT(pos != std::string::npos, "pos != STL_STRING::npos");

    int bank = 0;
    // The start is clamped to the end of the name. A name that is too short, or has no digit
    // there, leaves the bank at 0, which the check below rejects.
    std::from_chars(name.data() + std::min(pos + k_bank_offset, name.size()), name.data() + name.size(), bank);
    if (asmio_is_one_of(bank, {1, 3, 6, 8}))
        return ASMIO_DQS_IO_BANK_ORIENTATION_CASE_A;
    INTERNAL_ASSERT_TEXT(asmio_is_one_of(bank, {2, 4, 5, 7}), "bad I/O bank found");
    return ASMIO_DQS_IO_BANK_ORIENTATION_CASE_B;
}

// True as soon as one fanout leads to the core. Elements seen before that must be a data source or
// a half-rate input, or it is an internal error. An unconnected output feeds nothing.
bool divider_feeds_core(const CDB_ATOM_NODE* divider)
{
    const CDB_ATOM_OTERM* oterm = divider->get_output_term_by_type(DB_DIVIDED_CLOCK_OUT);
    if (!cdb_is_connected(oterm))
        return false;
    for (const CDB_RE_NODE* node : asmio_get_fanout_nodes(oterm->get_equivalent_re_oterm())) {
        const CDB_RE_TYPE type = node->get_re_type();
        if (type == CDB_RE_CL_TURN_ENUM || type == CDB_RE_DQS_CLOCK_TO_CORE_ENUM)
            return true;
        INTERNAL_ASSERT_TEXT(type == CDB_RE_IO_DATA_SOURCE_I_ENUM || type == CDB_RE_HALF_RATE_INPUT_ENUM,
                             "unknown output of IO_CLOCK_DIVIDER CLK_OUT");
    }
    return false;
}

class ASMIO_MIO_DQS_LOCAL_DQS_BUS_SELECT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    explicit ASMIO_MIO_DQS_LOCAL_DQS_BUS_SELECT(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_MIO_DQS_ARCH_GROUP(group), m_type(group->get_type()),
          m_locate_dqs_pin_by_sub_position(asmio_is_castline_family())
    {
        // The way to find the strobe pin depends on the family, so a family that is neither
        // Castline nor listed here must stop instead of using the wrong location.
        INTERNAL_ASSERT_TEXT(m_locate_dqs_pin_by_sub_position || asmio_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON,
                                                                                  DEV_FAMILY_WJW, DEV_FAMILY_BORELL}),
                             "Unknown Family");
    }

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (!asmio_is_index(s_dqs_index))
            return;
        asmio_get_phys_impl(atom);
        const ASMIO_DQS_SITE site{atom, m_asmdb_arch_group, s_dqs_index};
        if (starts_bus(site))
            follow_strobe(atom, DB_DQS_BUS_OUT, streams);
        else if (asmio_is_stage(atom, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T7) && !site.has(ASMIO_DQS_ENABLE))
            follow_strobe(atom, DB_DATA_OUT, streams);
        else if (m_type == ASMDB_AT_MIO_DQS_CLOCK_TO_CORE_SELECT && atom->is_io_clock_divider() &&
                 divider_feeds_core(atom))
            write(s_dqs_index, CORE_CLOCK_FROM_DIVIDER, streams);
    }

private:
    // Both values belong to the same setting: the first is written when a bus multiplexer drives
    // the core clock element, the second when a divider does.
    enum : uint32_t { CORE_CLOCK_FROM_BUS = 0, CORE_CLOCK_FROM_DIVIDER = 1 };

    // A group that the strobe reaches.
    struct TARGET {
        int32_t index;
        bool is_ours; // the arch group, not one of its siblings, holds the group's bus settings
        bool on_bus_b;
    };

    void follow_strobe(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, ASMDB_SETTING_STREAMS& streams) const
    {
        const auto bus = asmio_trace_strobe(atom, port, k_steps_to_bus, k_buses_up_to_x32);
        if (!bus)
            return;
        for (const CDB_RE_NODE* mux : bus->muxes) {
            const TARGET target = locate(mux, bus->is_ndqs);
            // The types for bus A and B set a mode; the other two depend on what reads the
            // multiplexer.
            if (m_type == ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_A_SELECT || m_type == ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_B_SELECT)
                select_bus_mode(target, bus->mode, streams);
            else
                select_bus_readers(target, mux, streams);
        }
    }

    TARGET locate(const CDB_RE_NODE* mux, bool is_ndqs) const
    {
        constexpr int k_strobe_sub_position = 1;
        constexpr int32_t k_tree_in_leveling_block = 12;

        const STROBE_PIN pin = locate_strobe_pin(
            mux, m_locate_dqs_pin_by_sub_position ? std::optional(k_strobe_sub_position) : std::nullopt,
            "error locating DQS pin in MIO_DQS_LOCAL_DQS_BUS_SELECT archgroup");
        // In case A the strobe uses bus A and its complement bus B. In case B they are exchanged,
        // so there a plain strobe gives true.
        const bool on_bus_b = is_ndqs == (get_bank_orientation(pin.pad) == ASMIO_DQS_IO_BANK_ORIENTATION_CASE_A);
        const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = m_asmdb_arch_group->get_block_type();
        const bool is_by_tree = block_type == BLOCK_DQS_CLOCK_TREE || block_type == BLOCK_DQS_LEVELING;
        // These families have no split by clock tree, so the groups of the tree and leveling
        // blocks never hold the bus settings.
        if (!m_locate_dqs_pin_by_sub_position)
            return {pin.dqs_index, !is_by_tree, on_bus_b};

        const auto convert = [&](auto to) {
            return s_modular_io_pin_model->convert_index(pin.dqs_index, BLOCK_DQS, to);
        };
        // BLOCK_DQS_VARIANT_5 is addressed by the DQS index itself; the other block types are
        // addressed by the leveling block that holds the pin's group.
        const int32_t new_dqs_index = block_type == BLOCK_DQS_VARIANT_5 ? pin.dqs_index : convert(BLOCK_LEVELING);
        INTERNAL_ASSERT(new_dqs_index != -1);
        // Sibling groups each hold one clock tree, and only the one with the pin's tree may write.
        // A pin on tree 3 is taken by the clock tree group of index 3, while a pin on tree 12 is
        // taken by the leveling block's group.
        const int32_t our_tree =
            block_type == BLOCK_DQS_LEVELING ? k_tree_in_leveling_block : m_asmdb_arch_group->get_index();
        return {new_dqs_index, !is_by_tree || convert(BLOCK_DQS_CLOCK_TREE) == our_tree, on_bus_b};
    }

    void select_bus_mode(const TARGET& target, uint32_t asm_bus_mode, ASMDB_SETTING_STREAMS& streams) const
    {
        if (!target.is_ours || target.on_bus_b != (m_type == ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_B_SELECT))
            return;
        // A group in the leveling block accepts only an X4 bus; a wider one that reaches it is an
        // internal error.
        if (m_asmdb_arch_group->get_block_type() == BLOCK_DQS_LEVELING)
            INTERNAL_ASSERT(asm_bus_mode == ASM_DDR_DQS_BUS_MODE_X4);
        write(target.index, asm_bus_mode, streams);
    }

    void select_bus_readers(const TARGET& target, const CDB_RE_NODE* mux, ASMDB_SETTING_STREAMS& streams) const
    {
        for (const CDB_RE_NODE* reader : asmio_get_fanout_nodes(mux->get_single_oterm())) {
            // Clock lines go to the pins' registers and are not set by these types.
            if (is_clock_line(reader))
                continue;
            const bool is_core = reader->get_re_type() == CDB_RE_DQS_CLOCK_TO_CORE_ENUM;
            INTERNAL_ASSERT_TEXT(is_core || reader->get_re_type() == CDB_RE_IO_CLOCK_DIVIDER_ENUM,
                                 "unknown fanout of DQSMUX");
            // Either kind of reader, core or divider, causes the bus to be written, as 1 for bus B
            // and 0 for bus A. Several readers only repeat the same value.
            if (m_type == ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_DQS_BUS_SELECT && target.is_ours)
                write(target.index, target.on_bus_b, streams);
            else if (m_type == ASMDB_AT_MIO_DQS_CLOCK_TO_CORE_SELECT && is_core)
                write(target.index, CORE_CLOCK_FROM_BUS, streams);
        }
    }

    ASMDB_ARCH_GROUP_TYPE m_type;
    bool m_locate_dqs_pin_by_sub_position;
};

// A type added here must also get a branch in its writer. The first writer treats any type it does
// not name as DQS_TO_CLOCK_N, and the second writes nothing for one when it follows a strobe.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_DQS_BUS_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_BUS_A_MODE_SELECT, ASMDB_AT_MIO_DQS_BUS_B_MODE_SELECT, ASMDB_AT_MIO_DQS_BUS_TO_CORE_SELECT,
      ASMDB_AT_MIO_DQS_NDQS_TO_CLOCK_SELECT, ASMDB_AT_MIO_DQS_DQS_TO_CLOCK_N_SELECT},
     asmio_new<ASMIO_MIO_DQS_BUS_SELECT>()},
    {"ASMIO_MIO_DQS_LOCAL_DQS_BUS_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_A_SELECT, ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_B_SELECT,
      ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_DQS_BUS_SELECT, ASMDB_AT_MIO_DQS_CLOCK_TO_CORE_SELECT},
     asmio_new<ASMIO_MIO_DQS_LOCAL_DQS_BUS_SELECT>()},
};

} // namespace
