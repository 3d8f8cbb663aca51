// The five core data inputs of an Obrel V or Pendrow V input register. Each picks the input buffer, the register, a bit
// of the read FIFO, a bit of a deserialiser word, or, for the last one, the output buffer's loopback path.
#include "comp/asmio/midrange_registers/asmio_midrange.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using BLOCK_TYPE = ASMDB_ARCH_GROUP_BLOCK_TYPE;

// The values are the mux settings themselves. The FIFO bits take 6, 8, 10 and 12, the own
// deserialiser bits 26 to 30 and the partner bits 31 to 35, so for CDATA2IN the deserialiser
// choices are 28 and 33.
enum CDATAIN_SOURCE : uint32_t {
    CDATAIN_INPUT_BUFFER = 0,
    CDATAIN_REGISTER = 2,
    CDATAIN_FIFO_BIT_0 = 6,
    CDATAIN_FIFO_BIT_STEP = 2,
    CDATAIN_OWN_DESERIALIZER_BIT = 26, // + n for CDATAnIN
    CDATAIN_PARTNER_DESERIALIZER_BIT = 31,
    CDATAIN_LOOPBACK = 36,
};

// The position of CDATA4IN in k_cdatain_types, compared with m_cdata_input; reordering that array
// would break the link.
constexpr uint32_t k_loopback_input = 4;
constexpr int k_fifo_bits = 4;
constexpr int k_ios_per_module = 4;
// A deserialiser word holds bits n and n + 5 for CDATAnIN, of the two I/Os of one pair.
constexpr int k_partner_bit_offset = 5;

// The order matters: a type's position here becomes m_cdata_input, which then serves as the number
// in the routing name, as the deserialiser bit and as the offset of the mux setting.
constexpr ASMDB_ARCH_GROUP_TYPE k_cdatain_types[] = {ASMDB_AT_IO_RB_CDATA0IN_SELECT, ASMDB_AT_IO_RB_CDATA1IN_SELECT,
                                                     ASMDB_AT_IO_RB_CDATA2IN_SELECT, ASMDB_AT_IO_RB_CDATA3IN_SELECT,
                                                     ASMDB_AT_IO_RB_CDATA4IN_SELECT};

// The usages of a delay chain for which select_loopback goes on to look for a test element; a
// chain with another usage is ignored.
constexpr ASMIO_IO_USAGE_ENUM k_loopback_chains[] = {ASMIO_DQS_DELAY_CHAIN, ASMIO_DQS_T7_DELAY_CHAIN,
                                                     ASMIO_DQS_T9_DELAY_RTENA, ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN,
                                                     ASMIO_DQS_T11_ENABLE_DELAY_CHAIN};

// The four I/Os of a module, A0, A1, B0 and B1, and where a pad lies among them.
struct MODULE_IOS {
    int32_t ios[k_ios_per_module];
};

// Both fields are I/O indices taken from MODULE_IOS, not positions from 0 to 3. The partner is the
// other I/O of the same A or B pair.
struct PAD_PLACE {
    int32_t own;
    int32_t partner;
};

// The table numbers the I/Os of all modules in one run, four to a module: module 5 reads entries
// 20 to 23. The table must belong to the block type that gave the module number.
MODULE_IOS list_module_ios(int32_t module, const char* table)
{
    MODULE_IOS module_ios{};
    for (int k = 0; k < k_ios_per_module; ++k)
        module_ios.ios[k] = ASM_MODEL::s_die->convert_index(k_ios_per_module * module + k, table);
    return module_ios;
}

// Turns the pad's position name into two of the module's I/O indices. For B1 the positions are 3
// and 2, so own is ios[3] and partner is ios[2]. An unknown name fails the assertion before the
// result is used.
PAD_PLACE locate_in_module(const MODULE_IOS& module, const DEV_PAD& pad)
{
    constexpr std::pair<std::string_view, std::pair<int, int>> k_positions[] = {
        {"A0", {0, 1}}, {"A1", {1, 0}}, {"B0", {2, 3}}, {"B1", {3, 2}}};
    const std::string position = pad.get_string_data(DEV_PAD_STRING_MODULE_POSITION);
    const auto found =
        std::ranges::find(k_positions, position, &std::pair<std::string_view, std::pair<int, int>>::first);
    INTERNAL_ASSERT_TEXT(found != std::end(k_positions), "Unknown io4moudle pin name");
    return {module.ios[found->second.first], module.ios[found->second.second]};
}

// The pad of the I/O that holds a device element.
DEV_GLOBAL_ID find_pad_of_element(DEV_GLOBAL_ID gid)
{
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const DEV_GLOBAL_ID io_gid = ASM_MODEL::s_chip_model->get_local_element_container_gid(gid, DEV_ELEMENT_IO);
    INTERNAL_ASSERT(io_gid != DEV_ILLEGAL_GLOBAL_ID);
    // The pad is looked up under the internal index of its I/O, so this relies on the two element
    // kinds being numbered alike.
    const DEV_GLOBAL_ID pad_gid = die.get_global_id(DEV_ELEMENT_IO_PAD, die.get_internal_index(io_gid));
    INTERNAL_ASSERT_TEXT(pad_gid != DEV_ILLEGAL_GLOBAL_ID, "Unknown IO gid");
    return pad_gid;
}

// Checks only that the device describes I/O pad elements at all; callers run it before they look
// for a particular pad.
void require_pad_element()
{
    const auto* io_pad_desc = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_IO_PAD);
    INTERNAL_ASSERT(io_pad_desc != NULL);
}

// The FIFO that a deserialising output feeds.
const CDB_ATOM_NODE* get_deserializer(const CDB_ATOM_NODE* atom)
{
    // Steps from the given FIFO over its chain output to the next one, which must be in
    // deserialiser mode. A missing fan-out makes the condition false, so it ends in the assertion
    // and its mode is never read.
    const CDB_ATOM_NODE* atom_node = asmio_get_first_fanout(atom, DB_FIFO_CHAIN_OUT);
    const bool is_deserializer = atom_node && atom_node->is_ir_fifo_userdes() &&
                                 asmio_read(atom_node, CGA_ENUM_A_RB_FIFO_MODE, "Illegal FIFO atom state") ==
                                     CDB_A_RB_FIFO_MODE_DESERIALIZER_MODE;
    INTERNAL_ASSERT_TEXT(is_deserializer, "atom_node->is_ir_fifo_userdes() && fifo_mode_enum "
                                          "==CDB_A_RB_FIFO_MODE_DESERIALIZER_MODE");
    // select_deserializer_bits finds the pad from this location, so an unplaced FIFO is stopped
    // here.
    const DEV_GLOBAL_ID gid = atom_node->get_location_index();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    return atom_node;
}

// Walks from the element that an output feeds, over elements with one fan-out, to the first I/O element.
const CDB_RE_NODE* find_io_element_ahead(const CDB_ATOM_OTERM* oterm)
{
    const CDB_RE_OBJECT* re_oterm = oterm->get_equivalent_re_oterm();
    INTERNAL_ASSERT(re_oterm != NULL);
    INTERNAL_ASSERT_TEXT(re_oterm->get_number_of_fanout() == 1, "re_oterm->has_fanout_exactly(1)");
    // The type is tested after each step, so the element fed directly by the output is passed
    // over. An I/O element is returned even if the path ends there; any other end of the path
    // gives null. A branch on the way is an error, since the walk could not tell which way to
    // follow.
    for (const CDB_RE_NODE* node = re_oterm->get_first_fanout()->get_my_node(); !node->is_src_or_dest();) {
        re_oterm = node->get_single_oterm();
        INTERNAL_ASSERT(re_oterm != NULL);
        INTERNAL_ASSERT_TEXT(re_oterm->get_number_of_fanout() == 1, "re_oterm->has_fanout_exactly(1)");
        node = re_oterm->get_first_fanout()->get_my_node();
        if (node->get_re_type() == CDB_RE_IO_RE_ENUM)
            return node;
    }
    return nullptr;
}

// One object writes one of the five inputs, for the arch group it was made with. Three routes lead
// to a setting: the elements of the I/O itself, an LVDS receiver, and the FIFO of a
// general-purpose I/O.
class ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER : public ASM_ARCH_GROUP {
public:
    ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER(const ASMDB_ARCH_GROUP_BASE* group, bool is_user_family_8)
        : ASM_ARCH_GROUP(group), m_user_family_8(is_user_family_8)
    {
        const auto type = std::ranges::find(k_cdatain_types, group->get_type());
        INTERNAL_ASSERT_TEXT(type != std::end(k_cdatain_types), "Unhandled arch type");
        // The distance from the start of the array is the input's number, so CDATA3IN gives 3.
        m_cdata_input = static_cast<uint32_t>(type - std::begin(k_cdatain_types));
    }

    int query_atom() override { return 1; }

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // An atom at an I/O of this block is handled as part of the input register. The receiver
        // route is tried only if no such I/O index resolves.
        if (const int32_t index = resolve_io_index_for_block(); asmio_is_index(index))
            process_io_register(atom, index, streams);
        else if (asmio_is_index(s_rx_index))
            process_rx_deserializer(atom, streams);
        // This is not a further else branch: a FIFO atom that has already passed through
        // process_io_register comes here as well, as its chain output may feed a deserialiser.
        if (!m_user_family_8 && atom->is_ir_fifo_userdes())
            process_gpio_deserializer(atom, streams);
    }

protected:
    virtual void process_rx_deserializer(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams);
    virtual void process_io_register(const CDB_ATOM_NODE* atom, int32_t index, ASMDB_SETTING_STREAMS& streams);
    virtual void process_gpio_deserializer(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams);
    // An unconnected output or an I/O that does not exist leaves the mux untouched, which is why
    // callers can pass both halves of a deserialiser word without checking them first.
    virtual void select_if_connected(const CDB_ATOM_OTERM* oterm, int32_t index, uint32_t value,
                                     ASMDB_SETTING_STREAMS& streams)
    {
        if (cdb_is_connected(oterm) && asmio_is_index(index))
            mux_select(index, value, streams);
    }

private:
    // A possible source for this input: the output port, its bit within that port, and the mux
    // setting to write if the routing from there really reaches the input.
    struct CANDIDATE {
        DB_OUTPUT_PORT_TYPE port;
        uint16_t index;
        uint32_t value;
    };

    bool selects(const CDB_ATOM_NODE* atom, const CANDIDATE& candidate) const;
    std::vector<CANDIDATE> list_candidates(const CDB_ATOM_NODE* atom, const ASMIO_USAGE_MASK& mask) const;
    void select_loopback(const CDB_ATOM_NODE* obuf, int32_t index, ASMDB_SETTING_STREAMS& streams);
    void select_test_path(const CDB_ATOM_NODE* receiver, const MODULE_IOS& module, ASMDB_SETTING_STREAMS& streams);
    void select_deserializer_bits(const CDB_ATOM_NODE* deserializer, const MODULE_IOS& module,
                                  ASMDB_SETTING_STREAMS& streams);

    // Ranges from 0 to 4, as the constructor rejects other types.
    uint32_t m_cdata_input = 0;
    bool m_user_family_8;
};

void ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER::process_io_register(const CDB_ATOM_NODE* atom, int32_t index,
                                                                  ASMDB_SETTING_STREAMS& streams)
{
    const ASMIO_USAGE_MASK& mask = s_modular_io_pin_model->get_io_mask(m_asmdb_arch_group->get_block_type(), index);
    // CDATA4IN leaves here in every case, so the candidates below are built for inputs 0 to 3
    // only.
    if (m_cdata_input == k_loopback_input) {
        if (atom->is_io_obuf())
            select_loopback(atom, index, streams);
        return;
    }
    // Only the candidates whose own output is connected can be on a path to this input.
    for (const CANDIDATE& candidate : list_candidates(atom, mask))
        if (asm_is_connected(atom->get_output_term_by_type(candidate.port, candidate.index)) &&
            selects(atom, candidate))
            mux_select(index, candidate.value, streams);
}

// The usage mask of the I/O decides first and the atom second. An I/O whose FIFO is in use gives
// no candidate for its flip-flop or buffer atoms, because the later branches are not reached. An
// empty list means that nothing is written for this atom.
std::vector<ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER::CANDIDATE>
ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER::list_candidates(const CDB_ATOM_NODE* atom, const ASMIO_USAGE_MASK& mask) const
{
    std::vector<CANDIDATE> candidates;
    if (mask.test(ASMIO_IR_FIFO_USERDES)) {
        // All four bits are offered, whatever the input's number, and selects finds the one that
        // is routed to it. Bit 3, for example, carries the setting 6 + 2 * 3 = 12.
        if (atom->is_ir_fifo_userdes())
            for (int bit = 0; bit < k_fifo_bits; ++bit)
                candidates.push_back({DB_IR_FIFO_DATA_OUT, static_cast<uint16_t>(bit),
                                      CDATAIN_FIFO_BIT_0 + CDATAIN_FIFO_BIT_STEP * bit});
    } else if (mask.test(ASMIO_IN_FF)) {
        INTERNAL_ASSERT_TEXT(!mask.test(ASMIO_DDIO_IN), "!(mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DDIO_IN))");
        if (atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_IO_IN_FF))
            candidates.push_back({DB_REG_OUT, 0, CDATAIN_REGISTER});
    } else if (mask.test(ASMIO_DDIO_IN)) {
        // CDATA0IN and CDATA3IN look at the high output of the double data rate register, CDATA1IN
        // and CDATA2IN at the low one. The mux setting is the same for both.
        const bool takes_high_bit = m_cdata_input == 0 || m_cdata_input == 3;
        if (atom->is_ddio_in())
            candidates.push_back({takes_high_bit ? DB_REG_OUT_HIGH : DB_REG_OUT_LOW, 0, CDATAIN_REGISTER});
    } else if (mask.test(ASMIO_IBUF)) {
        // The unregistered input is offered to CDATA0IN and CDATA1IN alone.
        if (atom->is_io_ibuf() && m_cdata_input <= 1)
            candidates.push_back({DB_BUFFER_OUT, 0, CDATAIN_INPUT_BUFFER});
    }
    return candidates;
}

// Confirms a candidate by the routing: the path from its output must contain an I/O element named
// after this input, such as CDATA2IN. The found index, node and block are needed for the call but
// not used.
bool ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER::selects(const CDB_ATOM_NODE* atom, const CANDIDATE& candidate) const
{
    uint32_t found_index = 0;
    CDB_RE_NODE* found_node = nullptr;
    DEV_ELEMENT_ENUM found_block{};
    return asmcc_check_for_specific_re_on_output_path(atom, candidate.port, candidate.index, CDB_RE_IO_RE_ENUM,
                                                      fmt::format("CDATA{}IN", m_cdata_input), -1, found_index,
                                                      &found_node, found_block);
}

// The loopback of a delay chain's test path: the pad whose I/O holds the test element takes it.
void ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER::select_loopback(const CDB_ATOM_NODE* obuf, int32_t index,
                                                              ASMDB_SETTING_STREAMS& streams)
{
    const CDB_ATOM_ITERM* iterm = obuf->get_input_term_by_type(DB_OBUF_IN);
    if (!cdb_is_connected(iterm))
        return;
    // A constant has no routing to trace back, so the loopback is set on the output buffer's own
    // I/O.
    if (iterm->is_vcc_or_gnd()) {
        mux_select(index, CDATAIN_LOOPBACK, streams);
        return;
    }
    require_pad_element();
    const CDB_ATOM_NODE* chain = iterm->get_source_node();
    if (!chain->is_delay_chain() && !chain->is_dqs_delay_chain())
        return;
    if (!std::ranges::count(k_loopback_chains, s_modular_io_pin_model->get_io_type(chain)))
        return;

    // Follows the routing from the buffer's input back towards the chain until an element with DFT
    // in its name turns up.
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    const CDB_RE_NODE* test_element = nullptr;
    while (re_iterm && !test_element) {
        const CDB_RE_NODE* re_source = re_iterm->get_source_node();
        INTERNAL_ASSERT(re_source != NULL);
        DEV_ELEMENT_ENUM block{};
        std::string direction, name;
        uint32_t blc_index = 0;
        if (asmcc_get_blc_re_string_name(re_source, block, direction, name, blc_index) &&
            name.find("DFT") != std::string::npos)
            test_element = re_source;
        // The name is tested before this line, so the element at the end of the path is examined
        // too. After it the null pointer ends the loop, and the assertion below reports a path
        // without a test element.
        re_iterm = re_source->is_src_or_dest() ? nullptr : re_source->get_single_iterm();
    }
    INTERNAL_ASSERT_TEXT(test_element != nullptr, "re_is_useful");
    const DEV_GLOBAL_ID gid = test_element->get_global_id();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    // The I/O is found anew from the test element's pad, so the index written can differ from the
    // one passed in, which belongs to the output buffer.
    const int32_t io_index =
        s_modular_io_pin_model->look_up_io_block_type_and_index(find_pad_of_element(gid), block_type);
    if (asmio_is_index(io_index))
        mux_select(io_index, CDATAIN_LOOPBACK, streams);
}

// Finds the module of four I/Os around the receiver, then writes the muxes of the I/Os in it, not
// one of the receiver's own.
void ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER::process_rx_deserializer(const CDB_ATOM_NODE* atom,
                                                                      ASMDB_SETTING_STREAMS& streams)
{
    const ASMIO_MODULAR_IO_PIN_MODEL* model = s_modular_io_pin_model;
    const int32_t module_io = s_chip_model->convert_index(s_rx_index, BLOCK_LVDS_RX, BLOCK_GPIO);
    const char* table = "io_4iomodule_to_gpio";
    int32_t module = model->convert_index(module_io, BLOCK_GPIO, BLOCK_IO_MODULE);
    // The table has to change along with the block type, because the module number is used as an
    // offset into it. If the second conversion finds no module either, the function returns
    // without writing.
    if (module == -2) {
        table = "io_4iomodule_vref_to_gpio_vref";
        module = model->convert_index(module_io, BLOCK_GPIO, BLOCK_IO_MODULE_VREF);
    }
    if (!asmio_is_index(module))
        return;
    const int32_t io_4iomodule_subindex = model->convert_index(module_io, BLOCK_GPIO, BLOCK_IO_MODULE_POSITION);
    // The receiver must sit at the first position of its module.
    INTERNAL_ASSERT(io_4iomodule_subindex == 0);
    const MODULE_IOS module_ios = list_module_ios(module, table);

    const CDB_ATOM_OTERM* data = atom->get_output_term_by_type(DB_SERDES_RX_DATA);
    if (!asm_is_connected(data))
        return;
    // There is no return after the test path: CDATA4IN also carries deserialiser bits 4 and 9,
    // which are selected below.
    if (m_cdata_input == k_loopback_input)
        select_test_path(atom, module_ios, streams);
    // The receiver's data output feeds a first FIFO, and get_deserializer steps from that one to
    // the FIFO which holds the word.
    select_deserializer_bits(get_deserializer(data->get_first_fanout()->get_my_node()), module_ios, streams);
}

// A receiver's test outputs reach CDATA4IN of the I/O whose element they meet first.
void ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER::select_test_path(const CDB_ATOM_NODE* receiver, const MODULE_IOS& module,
                                                               ASMDB_SETTING_STREAMS& streams)
{
    // The two outputs are handled independently, so each can set the loopback on a different I/O
    // of the module.
    for (const DB_OUTPUT_PORT_TYPE port : {DB_SERDES_RX_LOOPBACK_OUT, DB_SERDES_RX_TEST_OUT}) {
        const CDB_ATOM_OTERM* oterm = receiver->get_output_term_by_type(port);
        if (!asm_is_connected(oterm))
            continue;
        const CDB_RE_NODE* element = find_io_element_ahead(oterm);
        // A test output whose path meets no I/O element is left out without an error.
        if (!element)
            continue;
        require_pad_element();
        const DEV_GLOBAL_ID gid = element->get_global_id();
        INTERNAL_ASSERT_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "Cannot find valid IO pin");
        // The pad's position name gives the place within the module, and only the own I/O is used;
        // the partner plays no part in the loopback.
        const PAD_PLACE place = locate_in_module(module, asmio_get_dev_pad(find_pad_of_element(gid)));
        if (asmio_is_index(place.own))
            mux_select(place.own, CDATAIN_LOOPBACK, streams);
    }
}

// Splits the word over a pair of I/Os. For CDATA2IN, bit 2 goes to the I/O at the deserialiser's
// pad with setting 26 + 2 = 28, and bit 7 to its partner with setting 31 + 2 = 33. Over the five
// inputs this covers bits 0 to 9.
void ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER::select_deserializer_bits(const CDB_ATOM_NODE* deserializer,
                                                                       const MODULE_IOS& module,
                                                                       ASMDB_SETTING_STREAMS& streams)
{
    INTERNAL_ASSERT_TEXT(std::ranges::count(k_cdatain_types, m_asmdb_arch_group->get_type()) != 0,
                         "unknown arch type on cdatain mux of input register");
    INTERNAL_ASSERT_TEXT(m_cdata_input < std::size(k_cdatain_types), "Unhandled arch type for CDATA#IN");
    const auto bit = static_cast<uint16_t>(m_cdata_input);
    // The place follows from where the deserialising FIFO lies, not from the atom being processed,
    // so own may be any of the four I/Os.
    const PAD_PLACE place =
        locate_in_module(module, asmio_get_dev_pad(find_pad_of_element(deserializer->get_location_index())));
    select_if_connected(deserializer->get_output_term_by_type(DB_DESERIALIZER_OUT, bit), place.own,
                        CDATAIN_OWN_DESERIALIZER_BIT + bit, streams);
    select_if_connected(deserializer->get_output_term_by_type(DB_DESERIALIZER_OUT, bit + k_partner_bit_offset),
                        place.partner, CDATAIN_PARTNER_DESERIALIZER_BIT + bit, streams);
}

// A module of each kind of I/O, with the table that numbers its I/Os.
struct MODULE_KIND {
    BLOCK_TYPE module;
    BLOCK_TYPE position;
    const char* table;
};

// The first row whose module type yields an index for the I/O is taken, and its position type and
// table are then used with it; the three must stay together in a row.
constexpr MODULE_KIND k_module_kinds[] = {
    {BLOCK_IO_MODULE, BLOCK_IO_MODULE_POSITION, "io_4iomodule_to_gpio_a"},
    {BLOCK_IO_MODULE_P5, BLOCK_IO_MODULE_P5_POSITION, "io_4iomodule_to_gpio"},
    {BLOCK_IO_MODULE_H_P5, BLOCK_IO_MODULE_H_P5_POSITION, "io_4iomodule_h_p5_to_gpio"},
    {BLOCK_IO_MODULE_VREF_H, BLOCK_IO_MODULE_VREF_H_POSITION, "io_4iomodule_vref_h_to_gpio"},
    {BLOCK_IO_MODULE_H, BLOCK_IO_MODULE_H_POSITION, "io_4iomodule_h_to_gpio"},
};

// Pendrow V deserialises in the FIFO of a general-purpose I/O too; the first I/O of the module writes the word.
void ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER::process_gpio_deserializer(const CDB_ATOM_NODE* atom,
                                                                        ASMDB_SETTING_STREAMS& streams)
{
    const ASMIO_MODULAR_IO_PIN_MODEL* model = s_modular_io_pin_model;
    const auto kind = std::ranges::find_if(k_module_kinds, [&](const MODULE_KIND& candidate) {
        return asmio_is_index(model->convert_index(s_gpio_index, BLOCK_GPIO, candidate.module));
    });
    // A general-purpose I/O that belongs to none of the listed module kinds is an error, whereas
    // the receiver route simply returns.
    INTERNAL_ASSERT_TEXT(kind != std::end(k_module_kinds), "Bad Io index");
    // The other three I/Os of the module stop here, so the settings for the pair are written from
    // one place.
    if (model->convert_index(s_gpio_index, BLOCK_GPIO, kind->position) != 0)
        return;
    const MODULE_IOS module_ios =
        list_module_ios(model->convert_index(s_gpio_index, BLOCK_GPIO, kind->module), kind->table);
    // get_deserializer treats a missing fan-out as an error, so a FIFO that feeds no other has to
    // be sorted out first.
    if (!asm_is_connected(atom->get_output_term_by_type(DB_FIFO_CHAIN_OUT)))
        return;
    select_deserializer_bits(get_deserializer(atom), module_ios, streams);
}

// The same class is registered for all five types, and each object learns its input from the type
// of its arch group.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER",
     ASMIO_OBRELV_MIO,
     {std::begin(k_cdatain_types), std::end(k_cdatain_types)},
     asmio_new_for_user_family<ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER>()},
};

} // namespace
