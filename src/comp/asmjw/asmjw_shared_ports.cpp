// The shared base's port translations (physical port indexes of a block to the literal indexes of the atom's ports) and
// the relations between channel atoms: the CMU of an atom, and a transmitter PMA with its clock divider.
#include "comp/asmjw/asmjw_port_table.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cga_interface.h"

#include <array>
#include <optional>

namespace {

using SHARED = ASMJW_MODEL_BASE_SHARED;
using MODE = ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE;

constexpr DB_INPUT_PORT_TYPE in(int port)
{
    return static_cast<DB_INPUT_PORT_TYPE>(port);
}
constexpr DB_OUTPUT_PORT_TYPE out(int port)
{
    return static_cast<DB_OUTPUT_PORT_TYPE>(port);
}

// A run of physical indexes [first, last] that maps to physical - shift.
struct RANGE {
    unsigned long first;
    unsigned long last;
    long shift;
};
constexpr long k_unused_port = -1;

// The physical index through the ranges; -1 outside them. The comparison is unsigned, so a negative index is outside.
long through_ranges(std::span<const RANGE> ranges, long physical)
{
    const auto index = static_cast<unsigned long>(physical);
    for (const RANGE& range : ranges)
        if (index >= range.first && index <= range.last)
            return physical - range.shift;
    return k_unused_port;
}

// Transmitter data: four groups of ten bits, of which a mode uses the first eight or all ten of some.
constexpr std::array<RANGE, 4> k_eight_of_each_ten = {{{0, 7, 0}, {10, 17, 2}, {20, 27, 4}, {30, 37, 6}}};
constexpr std::array<RANGE, 2> k_eight_of_two_tens = {{{0, 7, 0}, {20, 27, 12}}};
constexpr std::array<RANGE, 2> k_ten_of_two_tens = {{{0, 9, 0}, {20, 29, 10}}};
constexpr std::array<RANGE, 2> k_eight_of_each_ten_pma = {{{0, 7, 0}, {10, 17, 2}}};
// The bounds are signed: a negative index passes them and then lies outside every range.
constexpr long k_txd_control_ports = 4;
constexpr long k_txd_data_ports = 40;
constexpr long k_tx_pma_data_ports = 20;

// The PLL input clock mapping of a CMU, ten entries for each PLL, and the entry that names the PLD clock.
constexpr auto k_cmu_pll_inclk_map = static_cast<CGA_ENUM_VEC_DATA_ENUM>(5);
constexpr long k_inclks_per_pll = 10;
constexpr int k_pld_clock_select = 9;
constexpr DB_INPUT_PORT_TYPE k_pll_clock_input = DB_CLOCK;
constexpr DB_INPUT_PORT_TYPE k_pll_feedback_clock = DB_PFD_FB_CLOCK;
// The routing elements that bring a feedback clock from the core.
constexpr std::array k_feedback_clock_sources = {191, 217, 220};

// The CMU output that reaches a channel through each input port type, and whether that channel is a central one.
struct CMU_OUTPUT_ROW {
    int input;
    int output;
    bool central;
};
constexpr std::array k_cmu_outputs = {
    CMU_OUTPUT_ROW{456, 445, false}, CMU_OUTPUT_ROW{249, 226, false}, CMU_OUTPUT_ROW{250, 227, false},
    CMU_OUTPUT_ROW{251, 229, false}, CMU_OUTPUT_ROW{460, 228, false}, CMU_OUTPUT_ROW{732, 225, true},
};
// Port 460 also reaches its channel through the output of port 251.
constexpr int k_input_with_second_output = 460;
constexpr int k_second_output = 229;
constexpr long k_channels_per_quad = 4;

// The output port that an output-mux arch group of a block type stands for; the literal is the arch group's port index
// where `literal_is_port_index`, else 0.
struct OUTPUT_MUX_ROW {
    int block_type;
    int arch_type;
    int output;
    bool literal_is_port_index;
};
constexpr std::array k_output_muxes = {
    OUTPUT_MUX_ROW{220, 1848, 22, false},  OUTPUT_MUX_ROW{220, 1849, 677, true},  OUTPUT_MUX_ROW{220, 1850, 430, true},
    OUTPUT_MUX_ROW{220, 1851, 208, false}, OUTPUT_MUX_ROW{221, 1842, 431, false}, OUTPUT_MUX_ROW{221, 1843, 437, false},
    OUTPUT_MUX_ROW{221, 1845, 22, false},  OUTPUT_MUX_ROW{239, 1844, 668, false}, OUTPUT_MUX_ROW{239, 1852, 385, false},
    OUTPUT_MUX_ROW{239, 1853, 669, false}, OUTPUT_MUX_ROW{240, 1844, 668, false}, OUTPUT_MUX_ROW{240, 1852, 385, false},
    OUTPUT_MUX_ROW{240, 1853, 669, false}, OUTPUT_MUX_ROW{241, 1844, 668, false}, OUTPUT_MUX_ROW{241, 1852, 385, false},
    OUTPUT_MUX_ROW{241, 1853, 669, false}, OUTPUT_MUX_ROW{230, 1846, 673, false}, OUTPUT_MUX_ROW{230, 1847, 672, false},
    OUTPUT_MUX_ROW{234, 1846, 673, false}, OUTPUT_MUX_ROW{234, 1847, 672, false},
};
// The text for an arch-group type that no row of a block type's output muxes has.
struct OUTPUT_MUX_FAILURE {
    int block_type;
    const char* text;
};
constexpr std::array k_output_mux_failures = {
    OUTPUT_MUX_FAILURE{220, "unknown arch_type for BLOCK_JW_RX_PMA OUTPUT_MUX archgroup"},
    OUTPUT_MUX_FAILURE{221, "unknown arch_type for BLOCK_JW_TX_PMA OUTPUT_MUX archgroup"},
    OUTPUT_MUX_FAILURE{239, "unknown arch_type for JW_CMU_CLK_DIV OUTPUT_MUX archgroup"},
    OUTPUT_MUX_FAILURE{240, "unknown arch_type for JW_CMU_CLK_DIV OUTPUT_MUX archgroup"},
    OUTPUT_MUX_FAILURE{241, "unknown arch_type for JW_CMU_CLK_DIV OUTPUT_MUX archgroup"},
    OUTPUT_MUX_FAILURE{230, "unknown arch_type for JW_CMU_PLL OUTPUT_MUX archgroup"},
    OUTPUT_MUX_FAILURE{234, "unknown arch_type for JW_CMU_PLL OUTPUT_MUX archgroup"},
};

// The clock inputs of a transmitter PMA that a clock divider may drive, in the order they are examined.
struct CLOCK_INPUT_ROW {
    int port;
    int literals;
};
constexpr std::array k_tx_pma_clock_inputs = {
    CLOCK_INPUT_ROW{689, 2}, CLOCK_INPUT_ROW{681, 1}, CLOCK_INPUT_ROW{480, 2}, CLOCK_INPUT_ROW{479, 2},
    CLOCK_INPUT_ROW{682, 1}, CLOCK_INPUT_ROW{691, 2}, CLOCK_INPUT_ROW{690, 2}, CLOCK_INPUT_ROW{683, 1},
    CLOCK_INPUT_ROW{693, 2}, CLOCK_INPUT_ROW{692, 2}, CLOCK_INPUT_ROW{700, 1}, CLOCK_INPUT_ROW{686, 2},
    CLOCK_INPUT_ROW{685, 2}, CLOCK_INPUT_ROW{702, 1},
};
// The clock outputs of a clock divider that may reach a transmitter PMA, in the order they are examined.
constexpr std::array k_clkdiv_clock_outputs = {667, 394, 393, 666, 671, 670};

bool is_fed(const CDB_ATOM_ITERM* iterm)
{
    return iterm != nullptr && iterm->is_connected() && !iterm->is_vcc_or_gnd();
}

const DEV_DIE_INFO* die_info_of_proxy()
{
    const DEV_DIE_INFO* die_info = ASM_MODEL::s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    return die_info;
}

// Where a channel atom sits: its quad's number and its position (channel number, plus 4 in a central channel).
struct QUAD_PLACE {
    int quad_num = -1;
    int position = -1;
    bool operator==(const QUAD_PLACE&) const = default;
};

// The texts of a failed read name the variable that the read fills, which differs by the role of the atom.
struct PLACE_TEXTS {
    const char* channel_read;
    const char* channel_bound;
    const char* quad_read;
};
constexpr PLACE_TEXTS k_tx_pma_texts = {
    "die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &tx_pma_channel_num)",
    "tx_pma_channel_num < 4",
    "die_info->get_int_data(quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &tx_pma_quad_num)",
};
constexpr PLACE_TEXTS k_clkdiv_texts = {
    "die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &clkdiv_channel_num)",
    "clkdiv_channel_num < 4",
    "die_info->get_int_data(quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &clkdiv_quad_num)",
};

// The place of an element whose channel number is known.
QUAD_PLACE place_after_channel(const DEV_DIE_INFO* die_info, uint32_t gid, int channel_num, const PLACE_TEXTS& texts)
{
    INTERNAL_ASSERT_TEXT(channel_num < k_channels_per_quad, texts.channel_bound);
    bool is_central_channel = false;
    INTERNAL_ASSERT_TEXT(die_info->get_bool_data(gid, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, &is_central_channel),
                         "die_info->get_bool_data(gid, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, &is_central_channel)");
    const uint32_t quad_gid = ASM_MODEL::s_jw_model->get_container_device_gid(gid, DEV_ELEMENT_HSSI_QUAD);
    INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
    QUAD_PLACE place;
    INTERNAL_ASSERT_TEXT(die_info->get_int_data(quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &place.quad_num),
                         texts.quad_read);
    place.position = channel_num + (is_central_channel ? static_cast<int>(k_channels_per_quad) : 0);
    return place;
}

// The place of an atom; none when its channel number cannot be read and `optional_channel` allows that.
std::optional<QUAD_PLACE> place_of(const DEV_DIE_INFO* die_info, const CDB_ATOM_NODE* atom, const PLACE_TEXTS& texts,
                                   bool optional_channel)
{
    const uint32_t gid = atom->get_location_index();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    int channel_num = -1;
    if (!die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel_num)) {
        if (optional_channel)
            return std::nullopt;
        INTERNAL_ERROR(texts.channel_read);
    }
    return place_after_channel(die_info, gid, channel_num, texts);
}

} // namespace

// Physical to logical port indexes.

// The translations of the shared base, which the family-6 model uses as well.

long asmjw_txd_control_logical(MODE mode, long physical)
{
    INTERNAL_ASSERT_TEXT(physical < k_txd_control_ports, "asmdb_index_port < 4");
    switch (mode) {
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_32: return physical;
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_10:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20_DOUBLE:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_40: return k_unused_port;
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16_DOUBLE:
        // The control bit of each half: physical 0 and 2.
        return physical == 0 ? 0 : physical == 2 ? 1 : k_unused_port;
    default: INTERNAL_ERROR("unsupported channel mode");
    }
}

long asmjw_txd_datain_logical(MODE mode, long physical)
{
    INTERNAL_ASSERT_TEXT(physical < k_txd_data_ports, "asmdb_index_port < 40");
    switch (mode) {
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_32: return through_ranges(k_eight_of_each_ten, physical);
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_10:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_40: return physical;
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16_DOUBLE: return through_ranges(k_eight_of_two_tens, physical);
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20_DOUBLE: return through_ranges(k_ten_of_two_tens, physical);
    default: INTERNAL_ERROR("unsupported channel mode");
    }
}

void SHARED::translate_TXD_control_2_logical_port_index(MODE mode, long physical, long& logical) const
{
    logical = asmjw_txd_control_logical(mode, physical);
}

void SHARED::translate_TXD_datain_2_logical_port_index(MODE mode, long physical, long& logical) const
{
    logical = asmjw_txd_datain_logical(mode, physical);
}

void SHARED::translate_tx_pma_datain_logical_port_index(MODE mode, long physical, long& logical) const
{
    INTERNAL_ASSERT_TEXT(physical < k_tx_pma_data_ports, "asmdb_index_port < 20");
    switch (mode) {
    case ASMJW_CHANNEL_MODE_8:
    case ASMJW_CHANNEL_MODE_10:
    case ASMJW_CHANNEL_MODE_20: logical = physical; return;
    case ASMJW_CHANNEL_MODE_16: logical = through_ranges(k_eight_of_each_ten_pma, physical); return;
    default: INTERNAL_ERROR("unsupported channel mode");
    }
}

void SHARED::translate_clk_logical_2_physical_port_index(CDB_ATOM_NODE* pll_atom, DB_INPUT_PORT_TYPE& port,
                                                         long& literal_index) const
{
    port = k_pll_clock_input;
    const CDB_ATOM_NODE* cmu_atom = get_corresponding_cmu_atom(pll_atom);
    INTERNAL_ASSERT(cmu_atom != NULL);
    const CGA_INTERFACE* cga = s_cga_interface;
    uint32_t channel = 0;
    INTERNAL_ASSERT_TEXT(cga->get_uint_data(pll_atom, CGA_UINT_CHANNEL_NUM, &channel), "Illegal HSSI PLL atom state");
    int size = 0;
    INTERNAL_ASSERT_TEXT(cga->size_of_enum_vec(cmu_atom, k_cmu_pll_inclk_map, &size), "Illegal HSSI atom state");
    INTERNAL_ASSERT_TEXT(size % k_inclks_per_pll == 0,
                         "Found inconsistent CMU_PLL physical <--> logical mapping vector size");

    bool cmu_pld_clk = false;
    const long first = k_inclks_per_pll * static_cast<long>(channel);
    for (long i = first; i < first + k_inclks_per_pll; ++i) {
        int select = 0;
        INTERNAL_ASSERT_TEXT(cga->get_enum_vec_data(cmu_atom, k_cmu_pll_inclk_map, static_cast<int>(i), &select),
                             "Illegal HSSI atom state");
        if (select == k_pld_clock_select) {
            cmu_pld_clk = true;
            literal_index = i % k_inclks_per_pll;
            break;
        }
    }
    if (!cmu_pld_clk)
        literal_index = -1;

    bool pfd_fb_clock = false;
    const CDB_ATOM_ITERM* feedback = pll_atom->get_input_term_by_type(k_pll_feedback_clock, 0);
    if (is_fed(feedback)) {
        const CDB_RE_NODE* data_source = s_re_proxy->get_first_useful_re_source(feedback->get_equivalent_re_iterm());
        INTERNAL_ASSERT(data_source != NULL);
        if (std::ranges::find(k_feedback_clock_sources, static_cast<int>(data_source->get_re_type())) !=
            k_feedback_clock_sources.end()) {
            pfd_fb_clock = true;
            literal_index = 0;
            port = k_pll_feedback_clock;
        } else {
            literal_index = -1;
        }
    }
    INTERNAL_ASSERT(!(cmu_pld_clk && pfd_fb_clock));
}

void SHARED::translate_phy_2_logical_port_index(CDB_ATOM_NODE* cmu_atom, DB_INPUT_PORT_TYPE port, long physical,
                                                long literals, long& logical) const
{
    const auto row = std::ranges::find(k_cmu_outputs, static_cast<int>(port), &CMU_OUTPUT_ROW::input);
    if (row == k_cmu_outputs.end())
        INTERNAL_ERROR("unknown input_port_type for phy 2 logical port index translation");
    bool want_central = row->central;
    if (physical >= k_channels_per_quad) {
        physical -= k_channels_per_quad;
        want_central = true;
    }
    const DEV_DIE_INFO* die_info = die_info_of_proxy();
    const auto find_in = [&](int output) {
        for (long i = 0; i < literals; ++i) {
            const CDB_ATOM_OTERM* oterm = cmu_atom->get_output_term_by_type(out(output), static_cast<uint16_t>(i));
            if (oterm == nullptr || !oterm->has_fanout())
                continue;
            const uint32_t gid = oterm->get_first_fanout()->get_my_node()->get_location_index();
            int channel_index = -1;
            bool is_cmu_channel_iter = false;
            INTERNAL_ASSERT(die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel_index));
            INTERNAL_ASSERT(die_info->get_bool_data(gid, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, &is_cmu_channel_iter));
            if (channel_index == physical && is_cmu_channel_iter == want_central) {
                logical = i;
                return true;
            }
        }
        return false;
    };
    if (!find_in(row->output) && port == k_input_with_second_output)
        find_in(k_second_output);
}

void SHARED::find_output_port_type(CDB_ATOM_NODE*, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                                   long port_index, long atom_index, DB_OUTPUT_PORT_TYPE& port,
                                   long& literal_index) const
{
    if (atom_index == -1)
        return;
    const auto failure =
        std::ranges::find(k_output_mux_failures, static_cast<int>(block_type), &OUTPUT_MUX_FAILURE::block_type);
    if (failure == k_output_mux_failures.end())
        return;
    for (const OUTPUT_MUX_ROW& row : k_output_muxes)
        if (row.block_type == block_type && row.arch_type == type) {
            port = out(row.output);
            literal_index = row.literal_is_port_index ? port_index : 0;
            return;
        }
    INTERNAL_ERROR(failure->text);
}

// Atom relations.

CDB_ATOM_NODE* SHARED::get_corresponding_cmu_atom(CDB_ATOM_NODE* atom) const
{
    long index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    get_index_and_type(atom, &index, &block_type);
    if (index == -1 || atom->is_hssi_pcie_hip())
        return nullptr;
    const ASMDB_ARCH_GROUP_BLOCK_TYPE container_type = get_container_block_type(block_type);
    const auto it1 = m_cmu_atom_cache.find(container_type);
    INTERNAL_ASSERT(it1 != m_cmu_atom_cache.end());
    const long container_index = convert_index(index, block_type, container_type);
    INTERNAL_ASSERT(container_index != -1);
    const CMU_MAP& cmu_map = it1->second;
    const auto it2 = cmu_map.find(static_cast<int32_t>(container_index));
    INTERNAL_ASSERT_TEXT(it2 != cmu_map.end(), "it2 != cmu_map->end()");
    return it2->second;
}

CDB_ATOM_NODE* SHARED::get_clkdiv_atom_from_tx_pma(CDB_ATOM_NODE* tx_pma_atom) const
{
    INTERNAL_ASSERT(tx_pma_atom->is_hssi_tx_pma());
    const DEV_DIE_INFO* die_info = s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    const QUAD_PLACE tx_pma_place = *place_of(die_info, tx_pma_atom, k_tx_pma_texts, false);
    for (const CLOCK_INPUT_ROW& input : k_tx_pma_clock_inputs)
        for (int literal = 0; literal < input.literals; ++literal) {
            const CDB_ATOM_ITERM* iterm =
                tx_pma_atom->get_input_term_by_type(in(input.port), static_cast<uint16_t>(literal));
            if (!is_fed(iterm))
                continue;
            CDB_ATOM_NODE* src_atom = iterm->get_source_node();
            INTERNAL_ASSERT(src_atom->is_hssi_clock_divider());
            const std::optional<QUAD_PLACE> clkdiv_place = place_of(die_info, src_atom, k_clkdiv_texts, true);
            if (clkdiv_place && *clkdiv_place == tx_pma_place)
                return src_atom;
        }
    return nullptr;
}

CDB_ATOM_NODE* SHARED::get_tx_pma_atom_from_clkdiv(CDB_ATOM_NODE* clkdiv_atom) const
{
    INTERNAL_ASSERT(clkdiv_atom->is_hssi_clock_divider());
    const DEV_DIE_INFO* die_info = s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    const QUAD_PLACE clkdiv_place = *place_of(die_info, clkdiv_atom, k_clkdiv_texts, false);
    for (const int output : k_clkdiv_clock_outputs) {
        const CDB_ATOM_OTERM* oterm = clkdiv_atom->get_output_term_by_type(out(output), 0);
        if (oterm == nullptr)
            continue;
        CDB_ATOM_NODE* tx_pma_atom = nullptr;
        for (CDB_ATOM_ITERM* oterm_dest : oterm->fanouts()) {
            INTERNAL_ASSERT(oterm_dest != NULL);
            CDB_ATOM_NODE* dest_atom = oterm_dest->get_my_node();
            INTERNAL_ASSERT(dest_atom != NULL);
            if (!dest_atom->is_hssi_tx_pma())
                continue;
            // A later match on the same output replaces an earlier one.
            if (*place_of(die_info, dest_atom, k_tx_pma_texts, false) == clkdiv_place)
                tx_pma_atom = dest_atom;
        }
        if (tx_pma_atom != nullptr)
            return tx_pma_atom;
    }
    return nullptr;
}
