// Which pair of DQS-logic clock lines an Obrel V or Pendrow V serialiser or deserialiser takes: the 2X strobe clock
// with the DQ clock, or the strobe clock with the half-rate sequencer clock.
#include "comp/asmio/midrange_dqs/asmio_midrange_dqs.h"

#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dev_die_info.h"

namespace {

// Which arch group of the two types, by its index, serves a block.
struct ARCH_GROUP_SLOT {
    // Index and type identify an arch group together. Index 3 occurs under both types, for dpaa
    // and for dpac, so comparing the index alone would let one group answer for two channels.
    int32_t index;
    ASMDB_ARCH_GROUP_TYPE type;
};

constexpr auto k_type_a = ASMDB_AT_MIO_DQS_SERDES_LOADEN_FCLK_SELECT_A;
constexpr auto k_type_b = ASMDB_AT_MIO_DQS_SERDES_LOADEN_FCLK_SELECT_B;

// The eight index and type pairs in the table all differ, so an arch group matches at most one
// side of one channel: index 2 with k_type_b is the transmitter of dpac, and index 3 its receiver.
struct CHANNEL_SLOT {
    std::string_view icd_name;
    ARCH_GROUP_SLOT receiver;
    ARCH_GROUP_SLOT transmitter;
};

// The blocks of a DQS group's four channels, named whole.
constexpr CHANNEL_SLOT k_channel_slots[] = {
    {"dpaa", {3, k_type_a}, {2, k_type_a}},
    {"dpab", {1, k_type_a}, {0, k_type_a}},
    {"dpac", {3, k_type_b}, {2, k_type_b}},
    {"dpad", {1, k_type_b}, {0, k_type_b}},
};

// The I/Os whose names contain one of two texts, looked for in this order.
constexpr std::pair<std::array<std::string_view, 2>, ARCH_GROUP_SLOT> k_io_slots[] = {
    {{"io_a0", "io_a1"}, {3, k_type_a}}, {{"io_a2", "io_a3"}, {2, k_type_a}}, {{"io_b0", "io_b1"}, {1, k_type_a}},
    {{"io_b2", "io_b3"}, {0, k_type_a}}, {{"io_c0", "io_c1"}, {3, k_type_b}}, {{"io_c2", "io_c3"}, {2, k_type_b}},
    {{"io_d0", "io_d1"}, {1, k_type_b}}, {{"io_d2", "io_d3"}, {0, k_type_b}},
};

// Searches the routing that leads to the input port for a DQS logic element with the given line
// name.
bool is_clocked_over(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, const char* line)
{
    return asmcc_check_for_specific_re_on_input_path(atom, port, 0, CDB_RE_DQS_LOGIC_RE_ENUM, line, 0, true, nullptr);
}

// `half_rate_port` carries the half-rate or the DQ clock, `strobe_port` the strobe clock.
uint32_t serdes_uses_dqs_2x_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE half_rate_port,
                                  DB_INPUT_PORT_TYPE strobe_port)
{
    const bool found_dqs_clk = is_clocked_over(atom, strobe_port, "DQS_CLK_X");
    const bool found_dqs2x_clk = is_clocked_over(atom, strobe_port, "DQS_2X_CLK_X");
    // Exclusive or fails when neither line is found as well as when both are, so from here on one
    // flag describes the strobe clock fully.
    INTERNAL_ASSERT(found_dqs_clk ^ found_dqs2x_clk);
    const bool found_hr_clk = is_clocked_over(atom, half_rate_port, "SEQ_HR_CLK_X");
    const bool found_dq_clk = is_clocked_over(atom, half_rate_port, "DQ_CLK_X");
    INTERNAL_ASSERT(found_hr_clk ^ found_dq_clk);
    // Only two pairings are legal. A strobe port on DQS_2X_CLK_X with the other port on
    // SEQ_HR_CLK_X passes both checks above, but gives true against false here and fails.
    INTERNAL_ASSERT(found_dqs2x_clk == found_dq_clk);
    INTERNAL_ASSERT(found_dqs_clk == found_hr_clk);
    // The bool becomes the select value: 1 for the 2X strobe clock with the DQ clock, 0 for the
    // strobe clock with the half-rate clock.
    return found_dqs2x_clk;
}

// The kind of container decides which table the name can be looked up in: a SERDES block's name
// goes with k_channel_slots, an I/O's name with k_io_slots.
std::string read_container_name(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM container)
{
    const DEV_GLOBAL_ID container_gid = ASM_MODEL::s_chip_model->get_container_device_gid(gid, container, -1);
    INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_DIE_INFO* die_info = ASM_MODEL::s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    std::string icd_name;
    die_info->get_string_data(container_gid, DEV_DIE_INFO_STRING_ICD_NAME, &icd_name);
    return icd_name;
}

// One side of an LVDS channel: the input that must be connected for the side to count, and the strobe clock input.
struct CHANNEL_SIDE {
    // Points at the model's static index, so that the constant table still yields the value that
    // holds when an atom is processed.
    const int32_t* index;
    DB_INPUT_PORT_TYPE half_rate_port;
    DB_INPUT_PORT_TYPE strobe_port;
    // Picks the receiver or transmitter member of whichever CHANNEL_SLOT is found later, which
    // lets process_channel serve both sides with the same code.
    ARCH_GROUP_SLOT CHANNEL_SLOT::*slot;
};

constexpr CHANNEL_SIDE k_channel_sides[] = {
    {&ASM_MODEL::s_rx_index, DB_SERDES_RX_ENABLE, DB_SERDES_RX_CLOCK, &CHANNEL_SLOT::receiver},
    {&ASM_MODEL::s_tx_index, DB_SERDES_TX_ENABLE, DB_SERDES_TX_CLOCK, &CHANNEL_SLOT::transmitter},
};

class ASMIO_MIO_OBRELV_SERDES_LOADEN_FCLK_SELECT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    ASMIO_MIO_OBRELV_SERDES_LOADEN_FCLK_SELECT(const ASMDB_ARCH_GROUP_BASE* group, bool is_user_family_8)
        : ASMIO_MIO_DQS_ARCH_GROUP(group), m_user_family_8(is_user_family_8)
    {}

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        for (const CHANNEL_SIDE& side : k_channel_sides)
            process_channel(atom, side, streams);
        // The flag turns the general-purpose I/O path off; the two channel sides are tried in
        // either case.
        if (!m_user_family_8)
            process_gpio_deserializer(atom, streams);
    }

private:
    // Keeps a block's setting from being written by more than the one arch group that its slot
    // names.
    bool is_served(const ARCH_GROUP_SLOT& slot) const
    {
        return slot.index == m_asmdb_arch_group->get_index() && slot.type == m_asmdb_arch_group->get_type();
    }

    static void require_connected(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
    {
        const CDB_ATOM_ITERM* atom_iterm = atom->get_input_term_by_type(port);
        INTERNAL_ASSERT(cdb_is_connected(atom_iterm));
    }

    void process_channel(const CDB_ATOM_NODE* atom, const CHANNEL_SIDE& side, ASMDB_SETTING_STREAMS& streams)
    {
        // An unused side is normal and is skipped quietly. Once the enable is connected, a missing
        // strobe clock is an error, which the next check raises.
        if (!asmio_is_index(*side.index) || !asmio_is_connected(atom, side.half_rate_port))
            return;
        require_connected(atom, side.strobe_port);
        // The DQS group is reached in two steps through GPIO numbering, the first with the chip
        // model and the second with the modular I/O pin model.
        const int32_t gpio_index = s_chip_model->convert_index(s_cl_index, BLOCK_LVDS_RX, BLOCK_GPIO);
        const int32_t dqs_index = s_modular_io_pin_model->convert_index(gpio_index, BLOCK_GPIO, BLOCK_DQS);
        INTERNAL_ASSERT_TEXT(dqs_index != -2, "dqs_index != static_cast<DWORD>(-2)");
        // A channel outside every DQS group has no select to write.
        INTERNAL_ASSERT_TEXT(dqs_index != -1, "dqs_index != static_cast<DWORD>(-1)");
        const DEV_GLOBAL_ID gid = atom->get_location_index();
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const std::string icd_name = read_container_name(gid, DEV_ELEMENT_SERDES_BLOCK);
        // The match is on the whole name, unlike the substring search for I/Os below, so a name
        // with any prefix or suffix ends in the assertion.
        const auto slot = std::ranges::find(k_channel_slots, std::string_view(icd_name), &CHANNEL_SLOT::icd_name);
        INTERNAL_ASSERT_TEXT(slot != std::end(k_channel_slots), "unknow dpa icd string");
        // The clock lines are searched, and their pairing checked, only for the arch group that
        // serves this side. The other groups leave without writing.
        if (is_served((*slot).*side.slot))
            write(dqs_index, serdes_uses_dqs_2x_clock(atom, side.half_rate_port, side.strobe_port), streams);
    }

    // Pendrow V also deserialises in the FIFO of a general-purpose I/O, from a PLL's LVDS clock.
    void process_gpio_deserializer(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
    {
        if (!atom->is_ir_fifo_userdes() || !asmio_is_connected(atom, DB_FIFO_ENABLE))
            return;
        require_connected(atom, DB_IR_FIFO_LVDS_CLOCK);
        const CDB_ATOM_NODE* source = atom->get_source_node(DB_IR_FIFO_LVDS_CLOCK);
        // A FIFO clocked from another source is no error here; it just gets no select from this
        // path.
        if (!source || !source->is_pll_lvds_output())
            return;
        const std::string icd_name = read_container_name(atom->get_location_index(), DEV_ELEMENT_IO);
        const int32_t dqs_index = convert_gpio_to_dqs();
        // The first entry with a text inside the I/O's name wins. A name containing io_b3 matches
        // the fourth entry and so belongs to index 0 of k_type_a.
        const auto slot = std::ranges::find_if(k_io_slots, [&](const auto& entry) {
            return std::ranges::any_of(entry.first,
                                       [&](std::string_view name) { return icd_name.find(name) != std::string::npos; });
        });
        INTERNAL_ASSERT_TEXT(slot != std::end(k_io_slots), "unknow io icd string");
        // The FIFO enable plays the part of the half-rate port here, and the LVDS clock that of
        // the strobe port.
        if (is_served(slot->second))
            write(dqs_index, serdes_uses_dqs_2x_clock(atom, DB_FIFO_ENABLE, DB_IR_FIFO_LVDS_CLOCK), streams);
    }

    static int32_t convert_gpio_to_dqs()
    {
        const ASMIO_MODULAR_IO_PIN_MODEL* model = s_modular_io_pin_model;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_P5_IOREGDQS16;
        int32_t index = model->convert_index(s_gpio_index, BLOCK_GPIO, block_type);
        // Only -2 leads to the second block type. The type that was used last must stay in
        // block_type, because the index is meaningful only together with it in the conversion to a
        // DQS group.
        if (index == -2) {
            block_type = BLOCK_H_P5_IOREGDQS16;
            index = model->convert_index(s_gpio_index, BLOCK_GPIO, block_type);
        }
        const int32_t dqs_index = model->convert_index(index, block_type, BLOCK_DQS);
        INTERNAL_ASSERT_TEXT(asmio_is_index(dqs_index),
                             "dqs_index != static_cast<DWORD>(-2) && dqs_index != static_cast<DWORD>(-1)");
        return dqs_index;
    }

    bool m_user_family_8;
};

// One writer is registered for both types; is_served tells them apart for each block.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_OBRELV_SERDES_LOADEN_FCLK_SELECT",
     ASMIO_OBRELV_DQS,
     {k_type_a, k_type_b},
     asmio_new_for_user_family<ASMIO_MIO_OBRELV_SERDES_LOADEN_FCLK_SELECT>()},
};

} // namespace
