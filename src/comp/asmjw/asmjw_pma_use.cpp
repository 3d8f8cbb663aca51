// The writers of what the fitter never stored as such: whether a block is used, whether a port is connected, which
// physical clock a logical choice stands for, and what the channel's pins ask for.
#include "comp/asmjw/asmjw_pma.h"

#include "comp/asmjw/asmjw_re_path.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>

namespace {

using BLOCK = ASMDB_ARCH_GROUP_BLOCK_TYPE;

constexpr auto block = asmjw_block;
constexpr auto input_port = asmjw_input_port;
constexpr auto output_port = asmjw_output_port;
constexpr auto flag = asmjw_flag;

// This is a linear search, so an empty list matches nothing. The writers use it as their block
// filter before reading an atom, because the settings they read differ from one block type to
// another.
bool is_in(BLOCK block_type, std::span<const BLOCK> blocks)
{
    return std::find(blocks.begin(), blocks.end(), block_type) != blocks.end();
}

// The model looks up the CMU that belongs to the atom. A missing model or a missing CMU stops on
// an assertion, so callers can use the result without a null check, but must first narrow the
// block type to one that has a CMU.
const CDB_ATOM_NODE* cmu_of(CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT(ASM_MODEL::s_jw_model != nullptr);
    const CDB_ATOM_NODE* cmu_atom = ASM_MODEL::s_jw_model->get_corresponding_cmu_atom(atom);
    INTERNAL_ASSERT(cmu_atom != NULL);
    return cmu_atom;
}

// The lookup runs on every call and asserts at both levels, so the returned reference can be used
// directly. It must not be called before s_jw_model is set.
const ASMJW_HALVERNIIJW_MODEL& halverniijw_model()
{
    INTERNAL_ASSERT(ASM_MODEL::s_jw_model != nullptr);
    const ASMJW_HALVERNIIJW_MODEL* hiijw_model = ASM_MODEL::s_jw_model->get_halverniijw_model();
    INTERNAL_ASSERT(hiijw_model != NULL);
    return *hiijw_model;
}

// The use-flag constructors receive these lists as spans, which own nothing. The arrays live at
// namespace scope, so a span over them stays valid for as long as a writer exists; a
// function-local array would not.
constexpr BLOCK k_quad_blocks[] = {BLOCK_JW_CMU, block(238)};
constexpr BLOCK k_cmu_pll_blocks[] = {BLOCK_JW_CMU_PLL, block(234)};
constexpr BLOCK k_rx_pma_blocks[] = {BLOCK_JW_RX_PMA};

// The receivers that are channels of their own, and the PMA blocks of the later families.
constexpr BLOCK k_rx_channels[] = {BLOCK_JW_RX, block(230)};
constexpr BLOCK k_rx_pmas[] = {BLOCK_JW_RX_PMA, block(222)};

// These numbers select boolean settings on an atom. Setting 209 is read on receiver channels only,
// while 196 is read on receiver channels and on the receiver PCS that a PMA feeds.
constexpr int32_t k_bool_rx_pll_bypass = 209;
constexpr int32_t k_bool_pcs_bypass = 196;
constexpr auto k_pma_dataout = DB_PMA_DATA_OUT;

// Whether the receiver PMA's data output feeds a receiver PCS that bypasses the PMA's clock recovery.
bool feeds_bypassing_pcs(const CDB_ATOM_NODE* atom)
{
    // The output term itself must exist, but it may have no fanout, and that counts as no bypass.
    // Only the first fanout is examined, so the answer rests on that one atom.
    const CDB_ATOM_OTERM* pma_dataout_oterm = atom->get_output_term_by_type(k_pma_dataout);
    INTERNAL_ASSERT(pma_dataout_oterm != NULL);
    if (pma_dataout_oterm->get_number_of_fanout() == 0)
        return false;
    const CDB_ATOM_ITERM* atom_datain_iterm = pma_dataout_oterm->get_first_fanout();
    INTERNAL_ASSERT(atom_datain_iterm != NULL);
    const CDB_ATOM_NODE* pma_dataout_atom = atom_datain_iterm->get_my_node();
    INTERNAL_ASSERT(pma_dataout_atom != NULL);
    // The kind test comes first so that setting 196 is read only on a receiver PCS. A fanout of
    // another kind gives false.
    return pma_dataout_atom->is_hssi_rx_pcs() && asmjw_read_bool(pma_dataout_atom, k_bool_pcs_bypass);
}

// The termination of an I/O atom or pin.
uint32_t termination_of(const CDB_ATOM_NODE* io_atom)
{
    // I/O buffers and pins both hold their termination under this setting, so one reader serves
    // the PMA blocks, which end in buffers, and the channel blocks, which end in pins.
    constexpr int32_t k_enum_oct_impedance_matching = 19;
    return static_cast<uint32_t>(asmjw_read_enum(io_atom, k_enum_oct_impedance_matching, "Illegal IO atom state"));
}

} // namespace

// The use flags.

ASMJW_USE_FLAG::ASMJW_USE_FLAG(const ASMDB_ARCH_GROUP_BASE* arch_group, std::span<const BLOCK> blocks)
    : ASMJW_ATOM_VALUE_WRITER(arch_group), m_blocks(blocks)
{}

// Presence alone decides the answer: a listed block writes 1 and any other block writes nothing.
// This function never writes 0, so an absent block leaves the flag as it was.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_USE_FLAG::value_of(const ATOM_AT& at) const
{
    if (!is_in(at.block_type, m_blocks))
        return std::nullopt;
    return at.at_own_index(1);
}

ASMJW_USE_QUAD::ASMJW_USE_QUAD(const ASMDB_ARCH_GROUP_BASE* arch_group) : ASMJW_USE_FLAG(arch_group, k_quad_blocks) {}

ASMJW_USE_CMU_PLL::ASMJW_USE_CMU_PLL(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_USE_FLAG(arch_group, k_cmu_pll_blocks)
{}

ASMJW_PMA_USE_RX::ASMJW_PMA_USE_RX(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_USE_FLAG(arch_group, k_rx_pma_blocks)
{}

// The single-channel mode of the CMU PLL.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_CMU_PLL_SINGLE_CHANNEL_MODE::value_of(const ATOM_AT& at) const
{
    // The answer is 1 when the PLL's clock output reaches input port 478 of at least one
    // transmitter. A PLL without that output term, or without such a fanout, still writes, with
    // the value 0.
    if (!is_in(at.block_type, k_cmu_pll_blocks))
        return std::nullopt;
    constexpr auto k_pll_clock = DB_OPORT_CLOCK_OUT;
    constexpr auto k_transmitter_clock = input_port(478);
    bool clocks_transmitter = false;
    if (const CDB_ATOM_OTERM* oterm = at.atom->get_output_term_by_type(k_pll_clock))
        for (const CDB_ATOM_ITERM* iterm : oterm->fanouts()) {
            INTERNAL_ASSERT(iterm != NULL);
            const CDB_ATOM_NODE* fanout = iterm->get_my_node();
            INTERNAL_ASSERT(fanout != NULL);
            // Both tests are needed: the port number alone doesn't show that the atom is a
            // transmitter, and a transmitter may take the same net on another port. One match
            // settles the flag, so the scan stops there.
            if (iterm->get_any_usage_as() == k_transmitter_clock && fanout->is_hssi_tx()) {
                clocks_transmitter = true;
                break;
            }
        }
    return at.at_own_index(flag(clocks_transmitter));
}

// The receiver's own clock-recovery PLL.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_USE_RX_PLL::value_of(const ATOM_AT& at) const
{
    // A receiver channel carries both bypass settings itself, so no netlist walk is needed. The
    // PLL counts as used only when both are false; for example, PLL bypass false with PCS bypass
    // true writes 0.
    if (is_in(at.block_type, k_rx_channels)) {
        const bool bypassed = asmjw_read_bool(at.atom, k_bool_rx_pll_bypass);
        const bool pcs_bypass = asmjw_read_bool(at.atom, k_bool_pcs_bypass);
        return at.at_own_index(flag(!bypassed && !pcs_bypass));
    }
    if (is_in(at.block_type, k_rx_pmas)) {
        constexpr int32_t k_uint_cdr_bypass = 284;
        const uint32_t cdr_bypass = asmjw_read_uint(at.atom, k_uint_cdr_bypass);
        // A separate PMA doesn't hold the PCS setting, so it is taken from the PCS that its data
        // output feeds. That walk, which asserts that the output term exists, happens only when
        // the PMA's own bypass value is 0.
        return at.at_own_index(flag(cdr_bypass == 0 && !feeds_bypassing_pcs(at.atom)));
    }
    return std::nullopt;
}

// The receiver's input buffer.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_USE_RX_INPUT_BUFFER::value_of(const ATOM_AT& at) const
{
    // This block has no condition of its own and keeps the starting value of 1. The other listed
    // blocks lose the buffer only when the PCS bypasses clock recovery.
    constexpr BLOCK k_always_enabled = block(224);
    uint32_t value = 1;
    if (is_in(at.block_type, k_rx_channels))
        value = flag(!asmjw_read_bool(at.atom, k_bool_pcs_bypass));
    else if (is_in(at.block_type, k_rx_pmas))
        value = flag(!feeds_bypassing_pcs(at.atom));
    else if (at.block_type != k_always_enabled)
        return std::nullopt;
    // The setting is applied after the block filter, so it can raise a 0 to 1 for a listed block
    // but never causes a write for a block that isn't listed.
    if (cfg_is_on("asmjw_always_enable_input_buffer"))
        value = 1;
    return at.at_own_index(value);
}

// The transmitter's use.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_USE_TX::value_of(const ATOM_AT& at) const
{
    // The three codes are written as they stand into the arch group: 1 for channel blocks, 3 for
    // transmitter PMAs and for dividers with a connected clock output, and 2 for dividers with
    // neither output connected.
    constexpr uint32_t k_used = 1, k_clock_only = 2, k_used_with_clocks = 3;
    constexpr int k_transmitter_pll_clock = 9;
    constexpr BLOCK k_tx_pmas[] = {BLOCK_JW_TX_PMA, block(223)};
    constexpr BLOCK k_tx_clock_dividers[] = {block(239), block(240), block(241)};
    constexpr BLOCK k_extra_10g_tx = block(225);
    const BLOCK block_type = at.block_type;
    if (block_type == BLOCK_JW_TX || block_type == k_extra_10g_tx)
        return at.at_own_index(k_used);
    if (is_in(block_type, k_rx_channels)) {
        // A receiver whose recovery clock comes in on input 9 needs the transmitter side too, so
        // the receiver atom itself writes the used code. With any other input it writes nothing,
        // which leaves the answer to a transmitter atom if there is one.
        if (halverniijw_model().get_cru_clock_input(at.atom) != k_transmitter_pll_clock)
            return std::nullopt;
        return at.at_own_index(k_used);
    }
    if (is_in(block_type, k_tx_pmas))
        return at.at_own_index(k_used_with_clocks);
    if (is_in(block_type, k_tx_clock_dividers)) {
        constexpr auto k_parallel_clock = DB_REF_CLOCK_OUT, k_pcs_clock = DB_CORE_CLOCK_OUT;
        // The lookup from divider to PMA belongs to the shared part of the model, so both the
        // model and that part must exist before a divider can be judged.
        INTERNAL_ASSERT(s_jw_model != nullptr);
        const ASMJW_MODEL_BASE_SHARED* shared_model = s_jw_model->get_base_shared_model();
        INTERNAL_ASSERT(shared_model != NULL);
        // A divider that clocks a transmitter PMA has that PMA's mode.
        if (shared_model->get_tx_pma_atom_from_clkdiv(at.atom) != nullptr)
            return std::nullopt;
        // Only a divider without a transmitter PMA gets here. One connected output, parallel or
        // PCS, is enough for 3; with neither connected the value is 2.
        const bool clocks_something = cdb_is_connected(at.atom->get_output_term_by_type(k_parallel_clock)) ||
                                      cdb_is_connected(at.atom->get_output_term_by_type(k_pcs_clock));
        return at.at_own_index(clocks_something ? k_used_with_clocks : k_clock_only);
    }
    // In this one family a receiver PMA always writes 3, whatever its connections. In the other
    // families the same block falls through and writes nothing.
    if (block_type == BLOCK_JW_RX_PMA && s_base_family == DEV_FAMILY_QUILLON)
        return at.at_own_index(k_used_with_clocks);
    return std::nullopt;
}

// The connections of the central blocks.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_CENTRAL_FIND_CONNECTION::value_of(const ATOM_AT& at) const
{
    constexpr BLOCK k_blocks[] = {BLOCK_JW_CMU, block(233)};
    if (!is_in(at.block_type, k_blocks))
        return std::nullopt;
    DB_INPUT_PORT_TYPE port;
    // The arch group's type picks which CMU input is tested, and two types share one input. A type
    // outside the three is an internal error rather than a 0, so a new type needs a case here.
    switch (static_cast<uint32_t>(type())) {
    case 1070: port = input_port(457); break;
    case 1074:
    case 1606: port = DB_CMU_IN; break;
    default: INTERNAL_ERROR("unknown arch_type for ASMJW_CENTRAL_FIND_CONNECTION archgroup");
    }
    // No literal index is passed, so the arch group's index plays no part in which input is looked
    // at.
    return at.at_own_index(flag(cdb_is_connected(at.atom->get_input_term_by_type(port))));
}

// The connections of the channels and PLLs.

enum class CONNECTION : uint8_t {
    DIRECT,        // the input is connected
    DIRECT_UNTIED, // the input is connected to something other than a constant
    THROUGH_CMU,   // the input is driven by a CMU output whose matching CMU input is connected
    NONE,          // nothing is written
};

// One row answers one arch-group type for a list of blocks. The two CMU ports matter only to
// THROUGH_CMU: cmu_output is the port the clock must leave the CMU by, and cmu_input is the port
// then tested.
struct ASMJW_PMA_FIND_CONNECTION::ROW {
    std::span<const BLOCK> blocks;
    uint32_t type;
    int port;
    CONNECTION connection;
    int cmu_input = 0;
    int cmu_output = 0;
};

namespace {

// The lists overlap on purpose with those of other rows, because a block has one row for each type
// it can answer. A pair of block and type should match a single row, since the search takes the
// first.
constexpr BLOCK k_receivers_and_cmu_pll[] = {BLOCK_JW_RX, BLOCK_JW_RX_PMA, block(222), block(230), block(234)};
constexpr BLOCK k_transmitters[] = {BLOCK_JW_TX, BLOCK_JW_TX_PMA, block(223), block(239)};
constexpr BLOCK k_lc_pll[] = {BLOCK_HSSI_LC_PLL};
constexpr BLOCK k_cmu_pll_of_later_families[] = {block(234)};
constexpr BLOCK k_extra_10g[] = {block(225), block(238)};

constexpr uint32_t k_extra_10g_input = 1935;
// The receivers' clock input through the CMU: the receiver PMA blocks take it on port 502.
constexpr uint32_t k_cmu_clock_input = 1156;
constexpr int k_rx_pma_cmu_clock_port = 502;
// The CMU PLL's reference clock passes the CMU only when the PLL is not of the type that takes it directly.
constexpr uint32_t k_refclk_input = 1158;
constexpr int k_enum_pll_type = 35;
constexpr int k_pll_type_with_direct_refclk = 14;

using enum CONNECTION;

// Take type 1158 on block(230): the rows for the PMAs and the CMU PLL don't list the block, so the
// k_rx_channels row is chosen. Its input port 217 must be driven by CMU output 229, and the flag
// says whether CMU input 251 is connected. The NONE row is needed too, since a listed block with
// no row for its type stops on an assertion.
constexpr ASMJW_PMA_FIND_CONNECTION::ROW k_connection_rows[] = {
    {k_receivers_and_cmu_pll, k_cmu_clock_input, 514, THROUGH_CMU, 456, 446},
    {k_rx_pmas, k_refclk_input, 767, THROUGH_CMU, 251, 229},
    {k_cmu_pll_of_later_families, k_refclk_input, 71, THROUGH_CMU, 732, 225},
    {k_rx_channels, k_refclk_input, 217, THROUGH_CMU, 251, 229},
    {k_receivers_and_cmu_pll, 1893, 221, DIRECT},
    {k_transmitters, 1148, 471, DIRECT_UNTIED},
    {k_transmitters, k_cmu_clock_input, 0, NONE},
    {k_lc_pll, 1605, 71, THROUGH_CMU, 732, 225},
    {k_extra_10g, k_extra_10g_input, 934, DIRECT},
    {k_extra_10g, 1936, 502, DIRECT},
};

// The literal index of the extra 10G input by the arch group's index.
constexpr uint16_t k_extra_10g_literal_by_index[] = {6, 4, 5, 2, 0};

// Whether the CMU input that the CMU passes on to the atom's input is connected.
bool connected_through_cmu(const CDB_ATOM_ITERM* iterm, const ASMJW_PMA_FIND_CONNECTION::ROW& row)
{
    // An input that is unconnected or tied to a constant has no CMU behind it, so it gives false
    // before the source is followed.
    if (!asmjw_is_driven(iterm))
        return false;
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    if (oterm == nullptr)
        return false;
    const CDB_ATOM_NODE* cmu_atom = oterm->get_my_node();
    INTERNAL_ASSERT(cmu_atom != NULL);
    const auto cmu_output_port_type = output_port(row.cmu_output);
    // The driver must be exactly the output the row names, on a CMU atom. Anything else is treated
    // as a broken netlist and stops here instead of being reported as unconnected.
    INTERNAL_ASSERT(oterm->get_any_usage_as() == cmu_output_port_type);
    INTERNAL_ASSERT(cmu_atom->is_hssi_cmu());
    // The CMU passes a clock from input to output at the same literal index, so the index of the
    // driving output selects the input to test. A clock leaving output 229 at index 2 is judged by
    // input 251 at index 2.
    return cdb_is_connected(cmu_atom->get_input_term_by_type(input_port(row.cmu_input), oterm->get_literal_index()));
}

} // namespace

uint16_t ASMJW_PMA_FIND_CONNECTION::literal_index() const
{
    // A negative arch index counts as 0. Without the clamp, -1 would become 65535 when narrowed to
    // the unsigned 16-bit literal.
    const int32_t index = std::max(arch_index(), 0);
    if (static_cast<uint32_t>(type()) != k_extra_10g_input)
        return static_cast<uint16_t>(index);
    // Only type 1935 goes through the table, which reorders the literals: index 0 gives 6 and
    // index 3 gives 2. An index of 5 or more has no entry and must not reach the lookup.
    INTERNAL_ASSERT_TEXT(static_cast<size_t>(index) < std::size(k_extra_10g_literal_by_index),
                         "unexpected index for USE_EXTRA_10G_IN");
    return k_extra_10g_literal_by_index[index];
}

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_FIND_CONNECTION::value_of(const ATOM_AT& at) const
{
    const uint32_t own_type = static_cast<uint32_t>(type());
    // Two results are kept apart: a block in no row at all is simply not this writer's concern,
    // while a block that is listed but has no row for the type is an error. The flag therefore
    // stays set once any row lists the block.
    bool is_listed = false;
    const ROW* found = nullptr;
    for (const ROW& row : k_connection_rows)
        if (is_in(at.block_type, row.blocks)) {
            is_listed = true;
            if (row.type == own_type) {
                found = &row;
                break;
            }
        }
    if (!is_listed)
        return std::nullopt;
    INTERNAL_ASSERT_TEXT(found != nullptr, "unknown arch_type for JW_PMA_FIND_CONNECTION archgroup");
    if (found->connection == NONE)
        return std::nullopt;
    // The block test must come before the enum is read, because the other blocks with a 1158 row
    // are receivers. A PLL of type 14 writes nothing, since its reference clock doesn't pass the
    // CMU as the row assumes.
    if (found->type == k_refclk_input && at.block_type == block(234) &&
        asmjw_read_enum(at.atom, k_enum_pll_type) == k_pll_type_with_direct_refclk)
        return std::nullopt;
    // The row for type 1156 covers receiver channels, receiver PMAs and the CMU PLL with port 514,
    // but the PMAs take that clock on port 502. Any other type, and any other block, uses the
    // row's own port.
    const int port =
        found->type == k_cmu_clock_input && is_in(at.block_type, k_rx_pmas) ? k_rx_pma_cmu_clock_port : found->port;
    const uint16_t literal = literal_index();
    const CDB_ATOM_ITERM* iterm = at.atom->get_input_term_by_type(input_port(port), literal);
    // DIRECT and DIRECT_UNTIED differ for an input tied to a constant: the first writes 1 and the
    // second 0. All three kinds write a 0 when the input is unconnected.
    switch (found->connection) {
    case DIRECT: return at.at_own_index(flag(cdb_is_connected(iterm)));
    case DIRECT_UNTIED: return at.at_own_index(flag(asmjw_is_driven(iterm)));
    case THROUGH_CMU: return at.at_own_index(flag(connected_through_cmu(iterm, *found)));
    case NONE: break;
    }
    return std::nullopt;
}

// The remaps of the central blocks.

namespace {

constexpr BLOCK k_cmu_clock_dividers[] = {BLOCK_JW_CMU_CLK_DIV, block(240), block(241)};
constexpr const char* k_unknown_central_remap =
    "unknown arch_type for ASMJW_CENTRAL_REMAP_LOGICAL_TO_PHYSICAL archgroup";

} // namespace

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_CENTRAL_REMAP_LOGICAL_TO_PHYSICAL::value_of(const ATOM_AT& at) const
{
    // The divider and PLL settings hold logical numbers, while the table that translates them sits
    // on the CMU, so the CMU is fetched first and handed to the select function.
    if (is_in(at.block_type, k_cmu_clock_dividers))
        return divider_select(at, cmu_of(at.atom));
    if (is_in(at.block_type, k_cmu_pll_blocks))
        return pll_select(at, cmu_of(at.atom));
    return std::nullopt;
}

// A select of 0 leaves the divider unclocked, so none of its clock inputs may be in use.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE>
ASMJW_CENTRAL_REMAP_LOGICAL_TO_PHYSICAL::divider_select(const ATOM_AT& at, const CDB_ATOM_NODE* cmu_atom) const
{
    constexpr uint32_t k_divider_type = 1096;
    constexpr int32_t k_int_logical_input = 192;
    constexpr int32_t k_enum_vec_divider_map = 3;
    constexpr auto k_divider_clock = DB_CLOCK;
    constexpr uint16_t k_divider_clocks = 6;
    INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(type()) == k_divider_type, k_unknown_central_remap);
    // The divider's logical input is a position in the CMU's map, and the entry there is the
    // physical select. If the logical input is 2, the third entry is what gets written.
    const int logical = asmjw_read_int(at.atom, k_int_logical_input);
    const int select = asmjw_read_enum_vec(cmu_atom, k_enum_vec_divider_map, logical);
    if (select != 0)
        return at.at_own_index(static_cast<uint32_t>(select));
    for (uint16_t index = 0; index < k_divider_clocks; ++index) {
        const CDB_ATOM_ITERM* cmu_div_clock_iterm = at.atom->get_input_term_by_type(k_divider_clock, index);
        INTERNAL_ASSERT(!::cdb_is_connected(cmu_div_clock_iterm));
    }
    return std::nullopt;
}

// The CMU PLL at sub-location 3 serves the arch groups of index 1 and 2; the one of index 1 writes at the sibling at
// sub-location 2 unless it selects input 7.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE>
ASMJW_CENTRAL_REMAP_LOGICAL_TO_PHYSICAL::pll_select(const ATOM_AT& at, const CDB_ATOM_NODE* cmu_atom) const
{
    constexpr uint32_t k_pll_type = 1098;
    constexpr int32_t k_uint_logical_input = 109, k_uint_input_group = 117;
    constexpr int32_t k_enum_vec_pll_map = 2;
    constexpr int k_selects_per_group = 8;
    constexpr int k_own_select = 7;
    constexpr int k_shared_sub_location = 3, k_sibling_sub_location = 2;
    constexpr auto k_sibling_element = DEV_ELEMENT_CMU_PLL;
    INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(type()) == k_pll_type, k_unknown_central_remap);
    DEV_LOCATION location = asmjw_die_info()->get_location(at.atom->get_location_index());
    const int sub_location = location[DEV_LOCATION_SUB_LOC];
    const int32_t k = arch_index();
    bool is_own = false;
    // Several PLLs are offered the same arch group, and this picks the ones that may answer.
    // Sub-location 1 answers index 0, sub-location 2 answers index 1, and sub-location 3 answers 1
    // and 2. A PLL that isn't chosen writes nothing, so it can't overwrite another's select.
    switch (sub_location) {
    case 1: is_own = k == 0; break;
    case 2: is_own = k == 1; break;
    case 3: is_own = k == 1 || k == 2; break;
    default: INTERNAL_ERROR("unknown sub location for CMU PLL");
    }
    if (!is_own)
        return std::nullopt;
    const uint32_t logical = asmjw_read_uint(at.atom, k_uint_logical_input);
    const uint32_t group = asmjw_read_uint(at.atom, k_uint_input_group);
    // The map is a run of groups with eight selects each. A size that isn't a multiple of 8 would
    // mean the position worked out below no longer lines up with a group.
    INTERNAL_ASSERT_TEXT(asmjw_enum_vec_size(cmu_atom, k_enum_vec_pll_map) % k_selects_per_group == 0,
                         "Found inconsistent CMU_PLL physical <--> logical mapping vector size");
    // The group picks the run of eight and the logical input the place within it: logical 3 in
    // group 2 reads position 3 + 8 * 2 = 19.
    const int select =
        asmjw_read_enum_vec(cmu_atom, k_enum_vec_pll_map, static_cast<int>(logical + k_selects_per_group * group));
    // For the PLL at sub-location 3, index 2 with select 5 is written at its own index, and so is
    // index 1 with select 7. Index 1 with select 5 goes on to the sibling.
    if (sub_location != k_shared_sub_location || k != 1 || select == k_own_select)
        return at.at_own_index(static_cast<uint32_t>(select));
    // The sibling is found by its sub-location; a number of the PLL's own in the third coordinate would find the PLL.
    location[DEV_LOCATION_SUB_LOC] = k_sibling_sub_location;
    location[DEV_LOCATION_Z] = DEV_LOCATION::BAD_LOCATION_VALUE;
    const DEV_ELEMENT_DESC* elem_desc =
        ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(k_sibling_element);
    INTERNAL_ASSERT(elem_desc != NULL);
    const DEV_GLOBAL_ID sibling = asmjw_die_info()->get_global_id(elem_desc, location);
    // This is the one result that doesn't use at_own_index, because the value belongs to another
    // element. The sibling's global id has to be turned into an internal index before it can serve
    // as the place of the write.
    return WRITE{static_cast<uint32_t>(asmjw_die_info()->get_internal_index(sibling)), static_cast<uint32_t>(select)};
}

// The remaps of the channels.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_REMAP_LOGICAL_TO_PHYSICAL::value_of(const ATOM_AT& at) const
{
    constexpr BLOCK k_receivers[] = {BLOCK_JW_RX, BLOCK_JW_RX_PMA, block(222), block(230)};
    // Unlike k_transmitters, this list leaves out block(239), so that block writes nothing here.
    constexpr BLOCK k_remapped_transmitters[] = {BLOCK_JW_TX, BLOCK_JW_TX_PMA, block(223)};
    if (is_in(at.block_type, k_receivers))
        return receiver_select(at);
    if (is_in(at.block_type, k_remapped_transmitters))
        return transmitter_select(at);
    return std::nullopt;
}

namespace {

constexpr const char* k_unknown_pma_remap = "unknown arch_type for JW_PMA_REMAP_LOGICAL_TO_PHYSICAL archgroup";

} // namespace

// A select of 0 leaves the receiver without a recovery clock, so none of its clock inputs may be in use.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE>
ASMJW_PMA_REMAP_LOGICAL_TO_PHYSICAL::receiver_select(const ATOM_AT& at) const
{
    constexpr uint32_t k_receiver_type = 1150;
    constexpr auto k_cru_clock = DB_CRU_CLOCK;
    constexpr uint16_t k_cru_clocks = 9;
    INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(type()) == k_receiver_type, k_unknown_pma_remap);
    // The model works out which clock input the receiver recovers from, and the number is already
    // the physical select, so no CMU map is read here.
    const int select = halverniijw_model().get_cru_clock_input(at.atom);
    if (select != 0)
        return at.at_own_index(static_cast<uint32_t>(select));
    for (uint16_t index = 0; index < k_cru_clocks; ++index) {
        const CDB_ATOM_ITERM* cru_clock_iterm = at.atom->get_input_term_by_type(k_cru_clock, index);
        INTERNAL_ASSERT(!::cdb_is_connected(cru_clock_iterm));
    }
    return std::nullopt;
}

// The CMU maps each logical clock of the transmitters to two physical selects, one for each half of the quad.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE>
ASMJW_PMA_REMAP_LOGICAL_TO_PHYSICAL::transmitter_select(const ATOM_AT& at) const
{
    constexpr uint32_t k_transmitter_type = 1140;
    constexpr int32_t k_bool_high_half = 214;
    constexpr int32_t k_uint_logical_clock = 39;
    constexpr int32_t k_enum_vec_tx_map = 1;
    const CDB_ATOM_NODE* cmu_atom = cmu_of(at.atom);
    INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(type()) == k_transmitter_type, k_unknown_pma_remap);
    const bool high_half = asmjw_read_bool(at.atom, k_bool_high_half);
    const uint32_t logical = asmjw_read_uint(at.atom, k_uint_logical_clock);
    // Each logical clock owns two neighbouring entries, so an odd size would leave one clock with
    // half a pair.
    INTERNAL_ASSERT_TEXT(asmjw_enum_vec_size(cmu_atom, k_enum_vec_tx_map) % 2 == 0,
                         "Found inconsistent TX physical <--> logical mapping vector size");
    // The high half comes first in each pair: logical clock 2 reads position 4 for the high half
    // and position 5 for the other.
    const int position = static_cast<int>(2 * logical) + (high_half ? 0 : 1);
    const int select = asmjw_read_enum_vec(cmu_atom, k_enum_vec_tx_map, position);
    // A 0 in the map means there is no select to write. Unlike the receiver, the transmitter's
    // clock inputs are not checked in that case.
    if (select == 0)
        return std::nullopt;
    return at.at_own_index(static_cast<uint32_t>(select));
}

// The 10G corner PLL.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_10G_CORNER_USE_RING_VCO_PLL::value_of(const ATOM_AT& at) const
{
    constexpr auto k_pll_clock = DB_DIVIDER_PLL_CLOCK0;
    constexpr int k_lc_variant = 471, k_ring_vco_variant = 472;
    const CDB_ATOM_NODE* atom = at.atom;
    // There is no block filter in this writer, so it must be offered clock dividers only. From the
    // divider it follows the clock input back to the PLL that drives it, and the answer is a
    // property of that PLL's location on the die.
    INTERNAL_ASSERT(atom->is_hssi_clock_divider());
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(k_pll_clock);
    INTERNAL_ASSERT_TEXT(asmjw_is_driven(iterm), "cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
    const CDB_ATOM_NODE* pll = iterm->get_source_node();
    INTERNAL_ASSERT((pll != NULL) && pll->is_hssi_pll());
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    const uint32_t gid = pll->get_location_index();
    int temp_phys_impl = 0;
    // The die info fills the value through the pointer, and its return value reports whether it
    // could. The starting 0 is neither of the two variants accepted next.
    INTERNAL_ASSERT(die_info->get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &temp_phys_impl));
    INTERNAL_ASSERT_TEXT(temp_phys_impl == k_lc_variant || temp_phys_impl == k_ring_vco_variant,
                         "expected to find 10G corner hssi pll type");
    return at.at_own_index(flag(temp_phys_impl == k_ring_vco_variant));
}

// The analog power mode.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_ANALOG_POWER::value_of(const ATOM_AT& at) const
{
    constexpr BLOCK k_blocks[] = {BLOCK_JW_RX_PMA, BLOCK_JW_TX_PMA, block(222), block(223), block(225)};
    if (!is_in(at.block_type, k_blocks))
        return std::nullopt;
    constexpr int k_first_mode = 1, k_second_mode = 2;
    const int mode = asmjw_read_enum(at.atom, CGA_ENUM_ANALOG_POWER);
    // The flag is 1 for mode 1 and 0 for mode 2. Without this check any other mode would be
    // written as 0 and pass for the second one.
    INTERNAL_ASSERT_TEXT(mode == k_first_mode || mode == k_second_mode,
                         "unknown analog power value for CGA_ENUM_ANALOG_POWER archgroup");
    return at.at_own_index(flag(mode == k_first_mode));
}

// The termination of the serial pin.

namespace {

constexpr auto k_serial_output = DB_DATA_OUT;
constexpr auto k_serial_input = DB_DATA_IN;
// When this setting is true on a PMA, the pin is not consulted and the default termination stands.
// The channel blocks don't read it.
constexpr int32_t k_bool_no_serial_pin_termination = 452;

// The atom at the pin end of the transmitter's serial output, when it has one.
const CDB_ATOM_NODE* transmitter_pin_atom(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(k_serial_output);
    // Only the first fanout is taken as the pin end. A missing output term and an output without
    // fanout both give null, which callers read as having no pin.
    const CDB_ATOM_ITERM* fanout = oterm != nullptr ? oterm->get_first_fanout() : nullptr;
    if (fanout == nullptr)
        return nullptr;
    const CDB_ATOM_NODE* tx_io = fanout->get_my_node();
    INTERNAL_ASSERT(tx_io != NULL);
    return tx_io;
}

// The atom that drives the receiver's serial input, when one does.
const CDB_ATOM_NODE* receiver_pin_atom(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(k_serial_input);
    // An undriven or constant input gives null. Past this point the input must have a source, so a
    // missing one is an assertion and not another null.
    if (!asmjw_is_driven(iterm))
        return nullptr;
    const CDB_ATOM_OTERM* rx_fanin = iterm->get_source();
    INTERNAL_ASSERT(rx_fanin != NULL);
    const CDB_ATOM_NODE* rx_io = rx_fanin->get_my_node();
    INTERNAL_ASSERT(rx_io != NULL);
    return rx_io;
}

} // namespace

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_TERMINATION_RESISTOR::value_of(const ATOM_AT& at) const
{
    constexpr BLOCK k_tx_pmas[] = {BLOCK_JW_TX_PMA, block(223)};
    const CDB_ATOM_NODE* atom = at.atom;
    // The value 1 stands whenever no pin atom is found or the PMA's setting 452 is true. Every
    // listed block therefore writes something, and only an unlisted block returns without a value.
    uint32_t value = 1;
    if (is_in(at.block_type, k_tx_pmas)) {
        if (!asmjw_read_bool(atom, k_bool_no_serial_pin_termination))
            if (const CDB_ATOM_NODE* tx_io = transmitter_pin_atom(atom)) {
                // The PMA blocks meet the pin through a separate buffer atom, whereas BLOCK_JW_TX
                // and BLOCK_JW_RX connect to the pin atom itself. The assertion in each branch
                // keeps the termination from being read off the wrong kind of atom.
                INTERNAL_ASSERT(tx_io->is_io_obuf());
                value = termination_of(tx_io);
            }
    } else if (is_in(at.block_type, k_rx_pmas)) {
        if (!asmjw_read_bool(atom, k_bool_no_serial_pin_termination))
            if (const CDB_ATOM_NODE* rx_io = receiver_pin_atom(atom)) {
                INTERNAL_ASSERT(rx_io->is_io_ibuf());
                value = termination_of(rx_io);
            }
    } else if (at.block_type == BLOCK_JW_TX) {
        if (const CDB_ATOM_NODE* tx_io = transmitter_pin_atom(atom)) {
            INTERNAL_ASSERT(tx_io->is_pin());
            value = termination_of(tx_io);
        }
    } else if (at.block_type == BLOCK_JW_RX) {
        if (const CDB_ATOM_NODE* rx_io = receiver_pin_atom(atom)) {
            INTERNAL_ASSERT(rx_io->is_pin());
            value = termination_of(rx_io);
        }
    } else {
        return std::nullopt;
    }
    return at.at_own_index(value);
}
