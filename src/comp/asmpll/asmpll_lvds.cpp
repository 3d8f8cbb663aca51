#include "comp/asmpll/asmpll_lvds.h"

#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

#include <optional>

namespace asmpll {

namespace {

// What the first record of a clock takes as its setting: 1 unless the clock is the plain one.
enum class LVDS_FIRST_SETTING {
    NOT_DPACLK0_I,       // 0 when the element's name is "DPACLK0_I"
    NOT_FROM_PLL,        // 0 when the source is a PLL LVDS output
    NOT_CLK0_OR_LOADEN0, // 0 when the element's name is "LVDS_CLK0" or "LVDS_LOADEN0"
    ZERO,                // always 0
};

// Which arch-group types a clock records. The first takes the first setting, the others 1.
enum class LVDS_RECORD_TYPES {
    DPA_VCO_PHASE,     // 2768, then 2758
    QUADRUPLE_OF_NAME, // A to D of the element's bracketed index (0 or 1); A and B take the first setting
    PAIR_OF_PATH,      // 2760 + k and 2764 + k for the LVDS_CLKA or LVDS_CLKB element k on the path
    PAIR_OF_LEVELING,  // 2760 + k and 2764 + k for the element's bracketed index k, plus 2 for a LOADEN clock
};

// How the arch-group index of a clock's records is found.
enum class LVDS_INDEX_RULE {
    SIDE,          // the side of the PLL output towards the atom
    PENDROWV_SIDE, // as SIDE across, but index 0 and converted records on the atom's own side
    PATH,          // 0 when the path passes an LVDS_CLKA element, else 1
};

// Which element of the end pair of the clock walk names the clock.
enum class LVDS_NAMED_BY { NO_WALK, LOWER, UPPER };

// What must drive a clock input.
struct LVDS_SOURCE {
    // An input tied to ground is passed over too, and so is one whose source is of another kind.
    bool skips_ground_and_other_sources;
    // The kinds of atom that may drive the input (the second may be null), and the internal error of another kind.
    bool (CDB_ATOM_NODE::*kind)() const;
    bool (CDB_ATOM_NODE::*other_kind)() const;
    const char* check;
    // Whether a source without global id is the internal error "gid != DEV_ILLEGAL_GLOBAL_ID".
    bool tests_key;
};

// The walk up from the input: it ends where the element D has the end type and the element U above it type 635.
struct LVDS_WALK {
    CDB_RE_TYPE end_type;
    LVDS_NAMED_BY named_by;
    // When set, the name must be "LVDS_CLK0" or "LVDS_LOADEN0", else this internal error.
    const char* plain_name_check;
};

struct LVDS_RECORDS {
    LVDS_RECORD_TYPES types;
    LVDS_FIRST_SETTING first_setting;
    LVDS_INDEX_RULE index_rule;
    // The internal error of a path that passes neither LVDS_CLKA nor LVDS_CLKB, where the path is asked.
    const char* path_check;
};

struct LVDS_CLOCK_PROCEDURE {
    LVDS_CLOCK clock;
    LVDS_SOURCE source;
    LVDS_WALK walk;
    LVDS_RECORDS records;
};

constexpr CDB_RE_TYPE k_halvernv_dpa_walk_end = re_type(732);
constexpr CDB_RE_TYPE k_obrelv_dpa_walk_end = re_type(836);
constexpr CDB_RE_TYPE k_no_walk = CDB_RE_ATOM_ENUM;

constexpr ASMDB_ARCH_GROUP_TYPE k_lvds_vcoph = arch_group_type(2758);
constexpr ASMDB_ARCH_GROUP_TYPE k_lvds_vcoph_dpa = arch_group_type(2768);
constexpr int k_lvdsclk_a = 2760, k_lvdsclk_b = 2762, k_lvdsclk_c = 2764, k_lvdsclk_d = 2766;
// The clock lines of a pair; a LOADEN clock follows the two plain ones.
constexpr uint32_t k_lvds_clock_count = 4;
constexpr uint32_t k_loaden_offset = 2;
// The clocks of a quadruple.
constexpr uint32_t k_quadruple_count = 2;

constexpr LVDS_SOURCE k_pll_dpa_output{false, &CDB_ATOM_NODE::is_pll_dpa_output, nullptr,
                                       "atom_oterm->get_my_node()->is_pll_dpa_output()", true};
constexpr LVDS_SOURCE k_pll_lvds_output{false, &CDB_ATOM_NODE::is_pll_lvds_output, nullptr,
                                        "atom_oterm->get_my_node()->is_pll_lvds_output()", true};
// The Halvern V LVDS clock keys its records by the source's gid as it stands.
constexpr LVDS_SOURCE k_pll_lvds_output_or_io_ibuf{
    false, &CDB_ATOM_NODE::is_pll_lvds_output, &CDB_ATOM_NODE::is_io_ibuf,
    "atom_oterm->get_my_node()->is_pll_lvds_output() || atom_oterm->get_my_node()->is_io_ibuf()", false};
constexpr LVDS_SOURCE k_pll_lvds_output_or_nothing{true, &CDB_ATOM_NODE::is_pll_lvds_output, nullptr, nullptr, true};

constexpr const char* k_plain_name_check =
    "!gen_strcmp(blc_name.c_str(), \"LVDS_CLK0\") || !gen_strcmp(blc_name.c_str(), \"LVDS_LOADEN0\")";
constexpr const char* k_receiver_path_check =
    "asmcc_check_for_specific_re_on_input_path(atom, DB_CLOCK0, 0, CDB_RE_IM_SYSCLK_RE_ENUM, \"LVDS_CLKA\", -1, "
    "true, &blc_index) || asmcc_check_for_specific_re_on_input_path(atom, DB_CLOCK0, 0, CDB_RE_IM_SYSCLK_RE_ENUM, "
    "\"LVDS_CLKB\", -1, true, &blc_index)";
constexpr const char* k_leveling_path_check =
    "asmcc_check_for_specific_re_on_input_path(atom, clk_port, i, CDB_RE_IM_SYSCLK_RE_ENUM, \"LVDS_CLKA\", -1, "
    "true, &blc_index) || asmcc_check_for_specific_re_on_input_path(atom, clk_port, i, CDB_RE_IM_SYSCLK_RE_ENUM, "
    "\"LVDS_CLKB\", -1, true, &blc_index)";

using enum LVDS_NAMED_BY;
using enum LVDS_RECORD_TYPES;
using enum LVDS_FIRST_SETTING;
using enum LVDS_INDEX_RULE;

// Each clock's row: what drives it, the walk that names it, and the records that it adds.
constexpr LVDS_CLOCK_PROCEDURE k_procedures[] = {
    {LVDS_CLOCK::HALVERNV_DPA,
     k_pll_dpa_output,
     {k_halvernv_dpa_walk_end, UPPER, nullptr},
     {DPA_VCO_PHASE, NOT_DPACLK0_I, SIDE, nullptr}},
    {LVDS_CLOCK::HALVERNV_LVDS,
     k_pll_lvds_output_or_io_ibuf,
     {k_no_walk, NO_WALK, nullptr},
     {PAIR_OF_PATH, NOT_FROM_PLL, PATH, k_receiver_path_check}},
    {LVDS_CLOCK::OBRELV_DPA,
     k_pll_dpa_output,
     {k_obrelv_dpa_walk_end, UPPER, nullptr},
     {DPA_VCO_PHASE, NOT_DPACLK0_I, SIDE, nullptr}},
    {LVDS_CLOCK::OBRELV_LVDS,
     k_pll_lvds_output,
     {k_im_sysclk_re, LOWER, nullptr},
     {QUADRUPLE_OF_NAME, NOT_CLK0_OR_LOADEN0, SIDE, nullptr}},
    {LVDS_CLOCK::OBRELV_LEVELING,
     k_pll_lvds_output_or_nothing,
     {k_im_sysclk_re, LOWER, nullptr},
     {PAIR_OF_LEVELING, NOT_CLK0_OR_LOADEN0, PATH, k_leveling_path_check}},
    // Always driven by a PLL LVDS output: the loop that calls it has tested that.
    {LVDS_CLOCK::PENDROWV_PLL_LVDS_OUTPUT,
     k_pll_lvds_output,
     {k_im_sysclk_re, LOWER, k_plain_name_check},
     {QUADRUPLE_OF_NAME, ZERO, PENDROWV_SIDE, nullptr}},
};

constexpr bool rows_follow_their_clocks()
{
    for (size_t row = 0; row < std::size(k_procedures); ++row)
        if (k_procedures[row].clock != static_cast<LVDS_CLOCK>(row))
            return false;
    return true;
}
static_assert(rows_follow_their_clocks(), "a clock's row is found by its number");

bool is_plain_clock_name(const std::string& name)
{
    return name == "LVDS_CLK0" || name == "LVDS_LOADEN0";
}

// The driving atom, or null when the row passes the input over.
const CDB_ATOM_NODE* clock_source(const LVDS_CLOCK_PROCEDURE& row, const CDB_ATOM_ITERM* input)
{
    const bool carries_clock = row.source.skips_ground_and_other_sources ? is_driven(input) : is_routed(input);
    if (!carries_clock)
        return nullptr;
    const CDB_ATOM_OTERM* source = input->get_source();
    const CDB_ATOM_NODE* driver = source == nullptr ? nullptr : source->get_my_node();
    const bool expected =
        driver != nullptr &&
        ((driver->*row.source.kind)() || (row.source.other_kind != nullptr && (driver->*row.source.other_kind)()));
    if (!expected && row.source.skips_ground_and_other_sources)
        return nullptr;
    INTERNAL_ASSERT_TEXT(expected, row.source.check);
    return driver;
}

// Upstream from the input to the first element D of the end type whose driver U has type 635.
BLC_NAME read_clock_name(const LVDS_CLOCK_PROCEDURE& row, const CDB_ATOM_ITERM* input)
{
    if (row.walk.named_by == LVDS_NAMED_BY::NO_WALK)
        return {};
    RE_WALKER walker(input);
    for (;;) {
        INTERNAL_ASSERT_TEXT(walker.step_up(), "re_node->get_re_type() == re_type");
        const CDB_RE_NODE* upper = walker.node()->get_source_node();
        if (walker.at(row.walk.end_type) && upper != nullptr && upper->get_re_type() == k_lvds_walk_upper_re)
            return read_blc_name(row.walk.named_by == LVDS_NAMED_BY::UPPER ? upper : walker.node());
    }
}

// Whether the path into the input passes an IM_SYSCLK element "LVDS_CLKA" or "LVDS_CLKB"; which one and its index.
struct LVDS_CLK_PATH {
    bool through_a = false;
    uint32_t index = k_no_index;
};

LVDS_CLK_PATH find_lvds_clk_path(const LVDS_CLOCK_PROCEDURE& row, const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_NODE* atom = input->get_my_node();
    const DB_INPUT_PORT_TYPE port = input->get_port_type();
    const uint16_t port_index = input->get_literal_index();
    LVDS_CLK_PATH path;
    path.through_a = asmcc_check_for_specific_re_on_input_path(atom, port, port_index, k_im_sysclk_re, "LVDS_CLKA", -1,
                                                               true, &path.index);
    const bool found =
        path.through_a || asmcc_check_for_specific_re_on_input_path(atom, port, port_index, k_im_sysclk_re, "LVDS_CLKB",
                                                                    -1, true, &path.index);
    INTERNAL_ASSERT_TEXT(found, row.records.path_check);
    return path;
}

struct LVDS_RECORD {
    ASMDB_ARCH_GROUP_TYPE type;
    uint32_t setting;
};

uint32_t first_setting(const LVDS_CLOCK_PROCEDURE& row, const CDB_ATOM_NODE* source, const BLC_NAME& blc)
{
    switch (row.records.first_setting) {
    case LVDS_FIRST_SETTING::NOT_DPACLK0_I: return blc.name == "DPACLK0_I" ? 0 : 1;
    case LVDS_FIRST_SETTING::NOT_FROM_PLL: return source->is_pll_lvds_output() ? 0 : 1;
    case LVDS_FIRST_SETTING::NOT_CLK0_OR_LOADEN0: return is_plain_clock_name(blc.name) ? 0 : 1;
    case LVDS_FIRST_SETTING::ZERO: return 0;
    }
    return 1;
}

std::vector<LVDS_RECORD> clock_records(const LVDS_CLOCK_PROCEDURE& row, const BLC_NAME& blc, uint32_t first,
                                       const std::function<const LVDS_CLK_PATH&()>& path)
{
    const auto pair = [first](uint32_t k) {
        INTERNAL_ASSERT_TEXT(k < k_lvds_clock_count, "Illegal value");
        const int offset = static_cast<int>(k);
        return std::vector<LVDS_RECORD>{{arch_group_type(k_lvdsclk_a + offset), first},
                                        {arch_group_type(k_lvdsclk_c + offset), 1}};
    };
    switch (row.records.types) {
    case LVDS_RECORD_TYPES::DPA_VCO_PHASE: return {{k_lvds_vcoph_dpa, first}, {k_lvds_vcoph, 1}};
    case LVDS_RECORD_TYPES::QUADRUPLE_OF_NAME: {
        INTERNAL_ASSERT_TEXT(blc.index < k_quadruple_count, "Illegal value");
        const int offset = static_cast<int>(blc.index);
        return {{arch_group_type(k_lvdsclk_a + offset), first},
                {arch_group_type(k_lvdsclk_b + offset), first},
                {arch_group_type(k_lvdsclk_c + offset), 1},
                {arch_group_type(k_lvdsclk_d + offset), 1}};
    }
    case LVDS_RECORD_TYPES::PAIR_OF_PATH: return pair(path().index);
    case LVDS_RECORD_TYPES::PAIR_OF_LEVELING:
        return pair(blc.index + (contains(blc.name, "LOADEN") ? k_loaden_offset : 0));
    }
    return {};
}

struct LVDS_INDEX {
    uint32_t ag_index;
    uint32_t index_kind;
};

// Across, the index is 1 when the PLL output lies at or before the atom. On the atom's own side it is 1 unless the
// PLL output's block is a right-hand one; the Pendrow V writer converts that index itself.
LVDS_INDEX clock_index(const LVDS_CLOCK_PROCEDURE& row, uint32_t pll_gid, int atom_x,
                       const std::function<const LVDS_CLK_PATH&()>& path)
{
    if (row.records.index_rule == LVDS_INDEX_RULE::PATH)
        return {path().through_a ? 0U : 1U, ASMPLL_AG_INDEX_AND_SETTING::LVDS_RECORD};
    const int pll_x = location_x(pll_gid);
    if (pll_x != atom_x)
        return {pll_x <= atom_x ? 1U : 0U, ASMPLL_AG_INDEX_AND_SETTING::LVDS_RECORD};
    if (row.records.index_rule == LVDS_INDEX_RULE::PENDROWV_SIDE)
        return {0, ASMPLL_AG_INDEX_AND_SETTING::CONVERTED_LVDS_RECORD};
    const uint32_t pll = ASM_MODEL::s_chip_model->get_container_device_gid(pll_gid, k_pll_block_element, -1);
    const std::string name = ASM_MODEL::s_ddb_proxy->get_die_info()->get_element_name(pll);
    return {contains(name, "pll_r") ? 0U : 1U, ASMPLL_AG_INDEX_AND_SETTING::LVDS_RECORD};
}

const LVDS_CLOCK_PROCEDURE& lvds_clock_procedure(LVDS_CLOCK clock)
{
    return k_procedures[static_cast<size_t>(clock)];
}

} // namespace

uint32_t expect_gid(const CDB_ATOM_NODE* atom)
{
    const uint32_t gid = atom->get_location_index();
    INTERNAL_ASSERT_TEXT(gid != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
    return gid;
}

int location_x(uint32_t gid)
{
    return ASM_MODEL::s_ddb_proxy->get_die_info()->get_location(gid)[DEV_LOCATION_X];
}

} // namespace asmpll

using namespace asmpll;

void ASMPLL_28NM_MODEL_BASE::process_lvds_clock_input(LVDS_CLOCK clock, const CDB_ATOM_ITERM* input, int atom_x)
{
    const LVDS_CLOCK_PROCEDURE& row = lvds_clock_procedure(clock);
    const CDB_ATOM_NODE* source = clock_source(row, input);
    if (source == nullptr)
        return;
    const uint32_t key = row.source.tests_key ? expect_gid(source) : source->get_location_index();
    const BLC_NAME blc = read_clock_name(row, input);
    if (row.walk.plain_name_check != nullptr)
        INTERNAL_ASSERT_TEXT(is_plain_clock_name(blc.name), row.walk.plain_name_check);

    // Asked once, by whichever step needs it first.
    std::optional<LVDS_CLK_PATH> found_path;
    const std::function<const LVDS_CLK_PATH&()> path = [&]() -> const LVDS_CLK_PATH& {
        if (!found_path)
            found_path = find_lvds_clk_path(row, input);
        return *found_path;
    };
    const std::vector<LVDS_RECORD> records = clock_records(row, blc, first_setting(row, source, blc), path);
    const LVDS_INDEX index = clock_index(row, key, atom_x, path);

    bool is_new = false;
    ASMPLL_CLKBUF_ATOM_INFO* info = find_or_create_info(key, is_new);
    for (const LVDS_RECORD& record : records)
        info->add(record.type, record.setting, index.ag_index, index.index_kind);
    if (is_new)
        store_info(info);
}
