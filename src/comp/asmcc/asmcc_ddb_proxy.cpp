/*
 * Gathers the counts and features of one device that depend on its family. The constructor finds
 * the family's row in a static table, evaluates its columns against the device database, builds a
 * record for each kind of memory block and last runs the row's further steps, which fill in or
 * overwrite members. Element totals come from the die information, while the columns hold fixed
 * numbers or refer to element descriptions. get_num_eab asks the database again at each call,
 * while get_ram reads the stored records.
 */
#include "comp/h/asmcc_proxy_export.h"

#include "comp/asmcc/asmcc_families.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_part_manager.h"

namespace {

constexpr uint32_t k_lcells_per_alm = 2;
constexpr uint32_t k_channels_per_quad = 4;
constexpr uint32_t k_seab_address_lines = 9;
constexpr uint32_t k_meab_address_lines = 12;
constexpr uint32_t k_mram_address_lines = 16;

// The dies of Obrel V and Pendrow V that lack the hard memory PHY: first those with transceivers, then those without.
constexpr int k_first_die_without_hmcphy = 153;
constexpr int k_first_die_without_hssi = 155;
constexpr int k_last_reduced_die = 158;

const DEV_ELEMENT_DESC* get_element(const DEV_BASIC_INFO* basic_info, DEV_ELEMENT_ENUM element)
{
    const DEV_ELEMENT_DESC* elem_desc = basic_info->get_element_by_enum(element);
    INTERNAL_ASSERT(elem_desc != NULL);
    return elem_desc;
}

} // namespace

// Where a count comes from: a fixed number, or a datum of a kind of element.
struct ASM_DDB_PROXY::COUNT {
    // LOCAL is the element's own local count and PIA its associated PIA count. VALID_PIA reads the
    // same datum as PIA but first asserts that it is valid for the element.
    enum SOURCE { FIXED, LOCAL, PIA, VALID_PIA };

    // Not explicit, so that a row can write a plain number such as 52 for a column; a count column
    // left out becomes a fixed 0.
    COUNT(uint32_t number = 0) : source(FIXED), value(number) {}
    COUNT(SOURCE from, DEV_ELEMENT_ENUM of) : source(from), element(of) {}

    SOURCE source;
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    uint32_t value = 0;
};

// The defaults describe an FPGA with LABs and PLLs, so a row names only what differs. Clearing
// has_labs or has_plls makes that total 0 without looking up the element, whose absent description
// would trip the assertion in get_element.
struct ASM_DDB_PROXY::FAMILY_ROW {
    ASMCC_FAMILIES families;
    ASM_DEVICE_TYPE device_type = ASM_DEVICE_FPGA;
    bool has_labs = true;
    bool has_plls = true;
    COUNT lcells_per_lab = {};
    COUNT pia_per_lab = {};
    COUNT pia_per_io = {};
    // The PIA lines of each kind of memory block that the family has a record for.
    std::optional<COUNT> seab = {};
    std::optional<COUNT> meab = {};
    std::optional<COUNT> mram = {};
    // What does not fit the columns.
    std::vector<void (ASM_DDB_PROXY::*)()> further_steps = {};
};

// Returns null for a family without a row. The rows cover the same families as
// ASM_CONST_CACHE::supports, so a new family needs an entry in both places. The first match wins,
// so a family listed in two rows would get only the earlier one.
const ASM_DDB_PROXY::FAMILY_ROW* ASM_DDB_PROXY::find_family_row(DEV_FAMILY_ENUM family)
{
    const auto local = [](DEV_ELEMENT_ENUM element) { return COUNT(COUNT::LOCAL, element); };
    const auto pia = [](DEV_ELEMENT_ENUM element) { return COUNT(COUNT::PIA, element); };
    const auto valid_pia = [](DEV_ELEMENT_ENUM element) { return COUNT(COUNT::VALID_PIA, element); };

    // Built once, at the first call, so the returned row pointer stays valid. The designators have
    // to follow the member order of FAMILY_ROW.
    static const FAMILY_ROW s_rows[] = {
        {.families = {DEV_FAMILY_LOWBECK, DEV_FAMILY_HALVERNIIJW, DEV_FAMILY_HALVERNIIJW_LITE},
         .lcells_per_lab = local(DEV_ELEMENT_LCELL_FF),
         .pia_per_lab = pia(DEV_ELEMENT_LAB),
         .pia_per_io = pia(DEV_ELEMENT_LAB),
         .seab = valid_pia(DEV_ELEMENT_SMALL_EAB),
         .meab = valid_pia(DEV_ELEMENT_MEDIUM_EAB),
         .mram = valid_pia(DEV_ELEMENT_LARGE_EAB)},
        {.families = {DEV_FAMILY_WJW_LOGIC, DEV_FAMILY_GALTOR, DEV_FAMILY_WJW},
         .lcells_per_lab = local(DEV_ELEMENT_LAB_COMB),
         .pia_per_lab = 52,
         .pia_per_io = 126},
        {.families = {DEV_FAMILY_BORELL},
         .lcells_per_lab = local(DEV_ELEMENT_LAB_COMB),
         .pia_per_lab = 52,
         .pia_per_io = 86},
        {.families = {DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV},
         .has_plls = false,
         .further_steps = {&ASM_DDB_PROXY::read_alm_count, &ASM_DDB_PROXY::read_hard_block_flags}},
        {.families = {DEV_FAMILY_HALVERNV_LITE, DEV_FAMILY_HALVERNV},
         .has_plls = false,
         .pia_per_lab = 52,
         .further_steps = {&ASM_DDB_PROXY::read_alm_count}},
        {.families = {DEV_FAMILY_HALVERNJW, DEV_FAMILY_DASKIN},
         .lcells_per_lab = local(DEV_ELEMENT_LE),
         .pia_per_lab = pia(DEV_ELEMENT_LAB),
         .pia_per_io = pia(DEV_ELEMENT_LAB),
         .seab = pia(DEV_ELEMENT_SMALL_EAB),
         .meab = pia(DEV_ELEMENT_MEDIUM_EAB),
         .mram = 30,
         .further_steps = {&ASM_DDB_PROXY::read_cdr_counts}},
        {.families = {DEV_FAMILY_SORREL, DEV_FAMILY_SORREL_SECURE, DEV_FAMILY_QUILLON, DEV_FAMILY_SORREL_II},
         .lcells_per_lab = local(DEV_ELEMENT_LCELL_COMB),
         .pia_per_lab = 38,
         .pia_per_io = 42},
        {.families = {DEV_FAMILY_PENDROWII},
         .lcells_per_lab = local(DEV_ELEMENT_LCELL_FF),
         .pia_per_lab = pia(DEV_ELEMENT_LAB),
         .pia_per_io = pia(DEV_ELEMENT_IO),
         .meab = pia(DEV_ELEMENT_MEDIUM_EAB)},
        {.families = {DEV_FAMILY_PENDROW},
         .lcells_per_lab = local(DEV_ELEMENT_LE),
         .pia_per_lab = pia(DEV_ELEMENT_LAB),
         .pia_per_io = pia(DEV_ELEMENT_IO),
         .meab = pia(DEV_ELEMENT_MEDIUM_EAB)},
        {.families = {DEV_FAMILY_MERROW}, .has_labs = false, .meab = 0, .mram = 0},
        {.families = {DEV_FAMILY_CLX, DEV_FAMILY_CLXIV}, .has_labs = false},
        {.families = k_asmcc_macrocell_families,
         .device_type = ASM_DEVICE_PRODUCT_TERM,
         .has_labs = false,
         .has_plls = false,
         .further_steps = {&ASM_DDB_PROXY::read_macrocell_counts}},
        {.families = {DEV_FAMILY_FLASH_LOGIC, DEV_FAMILY_FLASH_LOGIC_II},
         .device_type = ASM_DEVICE_LUT_CPLD,
         .has_plls = false,
         .lcells_per_lab = local(DEV_ELEMENT_LE),
         .pia_per_lab = pia(DEV_ELEMENT_LAB),
         .pia_per_io = pia(DEV_ELEMENT_LAB)},
    };
    for (const FAMILY_ROW& row : s_rows)
        if (row.families.contains(family))
            return &row;
    return nullptr;
}

// The basic and die information is read again after construction, by get_num_eab for one, so both
// have to outlive the proxy.
ASM_DDB_PROXY::ASM_DDB_PROXY(const DEV_BASIC_INFO* basic_info, const DEV_DIE_INFO* die_info,
                             const DEV_PAD_INFO* pad_info, const DEV_PKG_INFO* pkg_info, DEV_SPEED_ENUM speed_grade)
    : m_basic_info(basic_info), m_die_info(die_info), m_pad_info(pad_info), m_pkg_info(pkg_info),
      m_speed_grade(speed_grade)
{
    const FAMILY_ROW* row = find_family_row(basic_info->get_family_enum());
    INTERNAL_ASSERT_TEXT(row != nullptr, "Illegal device family");

    m_device_type = row->device_type;
    m_num_labs = row->has_labs ? get_num_elem(DEV_ELEMENT_LAB) : 0;
    m_num_plls = row->has_plls ? get_num_elem(DEV_ELEMENT_PLL) : 0;
    m_num_lcells_per_lab = evaluate(row->lcells_per_lab);
    m_num_pia_lines_per_lab = evaluate(row->pia_per_lab);
    m_num_pia_lines_per_io = evaluate(row->pia_per_io);

    // A column left out and a column of 0 differ: without meab the record is the default one,
    // while .meab = 0 still gives a record with 0 PIA lines and 12 address lines.
    const auto describe_ram = [&](const std::optional<COUNT>& pia_lines, uint32_t address_lines) {
        return pia_lines ? RAM_RECORD{.pia_lines = evaluate(*pia_lines), .address_lines = address_lines} : RAM_RECORD{};
    };
    m_rams = {{BLOCK_NO_TYPE, {}},
              {BLOCK_SEAB, describe_ram(row->seab, k_seab_address_lines)},
              {BLOCK_MEAB, describe_ram(row->meab, k_meab_address_lines)},
              {BLOCK_MRAM, describe_ram(row->mram, k_mram_address_lines)}};

    // The steps run last because they replace column results. The macrocell row, for example,
    // leaves pia_per_lab at 0 and read_macrocell_counts then writes the real number; in the other
    // order the 0 would win.
    for (const auto step : row->further_steps)
        (this->*step)();
}

uint32_t ASM_DDB_PROXY::evaluate(const COUNT& count) const
{
    if (count.source == COUNT::FIXED)
        return count.value;
    if (count.source == COUNT::LOCAL)
        return get_elem_local_count(count.element);
    const DEV_ELEMENT_DESC* elem_desc = get_element(m_basic_info, count.element);
    if (count.source == COUNT::VALID_PIA)
        INTERNAL_ASSERT(elem_desc->is_valid_int_enum(DEV_ELEMENT_DESC_INT_ASSOCIATED_PIA_COUNT));
    return elem_desc->get_int_data(DEV_ELEMENT_DESC_INT_ASSOCIATED_PIA_COUNT);
}

void ASM_DDB_PROXY::read_alm_count()
{
    // Kept signed until it is tested, so that 0 and -1 are both caught before the multiplication.
    // With 10 from the database, a LAB has 2 * 10 = 20 logic cells.
    const int alms = m_basic_info->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB);
    INTERNAL_ASSERT_TEXT(alms > 0, "m_num_lcells_per_lab != 0 && m_num_lcells_per_lab != (DWORD)-1");
    m_num_lcells_per_lab = k_lcells_per_alm * alms;
}

void ASM_DDB_PROXY::read_hard_block_flags()
{
    m_is_hps_device = DEV_PART_MANAGER().is_soc_device(m_basic_info->get_device_enum());
    const int die = asmcc_get_base_device(m_basic_info->get_device_enum());
    // Both reduced ranges end at 158, but the memory PHY is missing from 153 on and the
    // transceivers only from 155 on. So 152 and 159 have both, 154 has transceivers only and 156
    // has neither.
    m_has_hp_40_hmcphy = die < k_first_die_without_hmcphy || die > k_last_reduced_die;
    m_is_hssi_device = die < k_first_die_without_hssi || die > k_last_reduced_die;
}

void ASM_DDB_PROXY::read_cdr_counts()
{
    // The table row is shared with DEV_FAMILY_DASKIN, for which the CDR members are left as they
    // were.
    if (m_basic_info->get_family_enum() != DEV_FAMILY_HALVERNJW)
        return;
    m_num_cdr_channels = get_num_elem(DEV_ELEMENT_HSSI_RX);
    m_num_cdr_quads = get_num_elem(DEV_ELEMENT_CDR_QUAD);
    // Receivers and transmitters have to come in equal numbers, four of each to a quad: 5 quads
    // require 20 of both.
    INTERNAL_ASSERT(m_num_cdr_channels == this->get_num_elem(DEV_ELEMENT_HSSI_TX));
    INTERNAL_ASSERT_TEXT(m_num_cdr_channels == k_channels_per_quad * m_num_cdr_quads,
                         "m_num_cdr_channels == (4*m_num_cdr_quads)");
}

void ASM_DDB_PROXY::read_macrocell_counts()
{
    m_num_total_macrocells = get_num_elem(DEV_ELEMENT_MACROCELL);
    m_num_macrocells_per_lab = get_elem_local_count(DEV_ELEMENT_MACROCELL);
    // Has to be read before the PIA count, because the flag picks the element whose local count is
    // taken. The IO figure then repeats the LAB figure.
    m_has_lab_2x2_pia_mux = m_basic_info->get_bool_data(DEV_BASIC_INFO_BOOL_HAS_2X2_PIA_MUX);
    m_num_pia_lines_per_lab = get_elem_local_count(m_has_lab_2x2_pia_mux ? DEV_ELEMENT_PIA_MUX_2X2 : DEV_ELEMENT_PIA);
    m_num_pia_lines_per_io = m_num_pia_lines_per_lab;
    m_num_io_pads = get_num_elem(DEV_ELEMENT_IO);
}

uint32_t ASM_DDB_PROXY::get_num_elem(DEV_ELEMENT_ENUM element) const
{
    return m_die_info->get_num_elements(get_element(m_basic_info, element));
}

// Comes from the element's description alone; get_num_elem asks the die for the total instead.
uint32_t ASM_DDB_PROXY::get_elem_local_count(DEV_ELEMENT_ENUM element) const
{
    return get_element(m_basic_info, element)->get_int_data(DEV_ELEMENT_DESC_INT_LOCAL_COUNT);
}

uint32_t ASM_DDB_PROXY::get_num_eab(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    switch (block_type) {
    case BLOCK_SEAB: return get_num_elem(DEV_ELEMENT_SMALL_EAB);
    // BLOCK_EAB is counted as a medium block here, but m_rams has no entry for it, so get_ram
    // rejects it.
    case BLOCK_EAB:
    case BLOCK_MEAB: return get_num_elem(DEV_ELEMENT_MEDIUM_EAB);
    case BLOCK_MRAM: return get_num_elem(DEV_ELEMENT_LARGE_EAB);
    default: INTERNAL_ERROR("Unsupported Block Type");
    }
}

uint32_t ASM_DDB_PROXY::get_num_blocks_per_eab(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    INTERNAL_ASSERT_TEXT(block_type == BLOCK_NO_TYPE, "Unsupported Block Type");
    return 0;
}

// SEAB, MEAB and MRAM are found even when the family's row leaves them out; the result is then the
// default record, as it is for BLOCK_NO_TYPE. The reference points into m_rams and ends with the
// proxy.
const ASM_DDB_PROXY::RAM_RECORD& ASM_DDB_PROXY::get_ram(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    const auto found = m_rams.find(block_type);
    INTERNAL_ASSERT_TEXT(found != m_rams.end(), "Unsupported Block Type");
    return found->second;
}
