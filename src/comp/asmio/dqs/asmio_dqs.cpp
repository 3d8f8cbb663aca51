#include "comp/asmio/dqs/asmio_dqs.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using BLOCK_TYPE = ASMDB_ARCH_GROUP_BLOCK_TYPE;

// The engineering samples of this die need some settings in both groups of a complementary pair.
constexpr auto k_device_with_paired_groups = static_cast<DEV_DEVICE_ENUM>(413);

constexpr BLOCK_TYPE k_dqs_blocks[] = {BLOCK_DQS,
                                       BLOCK_DQS_VARIANT_1,
                                       BLOCK_DQS_VARIANT_2,
                                       BLOCK_DQS_VARIANT_3,
                                       BLOCK_DQS_VARIANT_4,
                                       BLOCK_DQS_VARIANT_5,
                                       BLOCK_DQS_VARIANT_6,
                                       BLOCK_DQS_VARIANT_7,
                                       BLOCK_DQS_VARIANT_8,
                                       BLOCK_DQS_VARIANT_9,
                                       BLOCK_DQS_VARIANT_10,
                                       BLOCK_DQS_VARIANT_11,
                                       BLOCK_DQS_VARIANT_12,
                                       BLOCK_DQS_VARIANT_13};

int32_t convert(int32_t index, BLOCK_TYPE from, BLOCK_TYPE to)
{
    return asmio_is_index(index) ? ASM_MODEL::s_modular_io_pin_model->convert_index(index, from, to) : -1;
}

// The atom's own group, or else the one that controls the termination of its I/O.
int32_t find_group(BLOCK_TYPE io_block, int32_t io_index)
{
    return asmio_is_index(ASM_MODEL::s_dqs_index) ? ASM_MODEL::s_dqs_index : convert(io_index, io_block, BLOCK_OCT_DQS);
}

bool needs_complementary_writes()
{
    const DEV_BASIC_INFO* info = ASM_MODEL::s_ddb_proxy->get_basic_info();
    return DEV_PART_MANAGER().test_part_trait_of(info->get_part_enum(), DEV_PART_TRAIT_ENGINEERING_SAMPLE) &&
           asmcc_get_base_device(info->get_device_enum()) == k_device_with_paired_groups;
}

const CDB_ATOM_NODE* get_pad(BLOCK_TYPE block_type, int32_t index, const char* no_pad_text)
{
    const ASMIO_MODULAR_IO_PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
    INTERNAL_ASSERT_TEXT(model->exists_io_pad_pointer(block_type, index), no_pad_text);
    return model->get_io_pad_pointer(block_type, index);
}

class RULE_WRITER : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    RULE_WRITER(const ASMDB_ARCH_GROUP_BASE* group, std::optional<CDB_ATOM_BASIC_TYPE> kind, ASMIO_DQS_RULE rule,
                const ASMIO_DQS_OPTIONS& options)
        : ASMIO_MIO_DQS_ARCH_GROUP(group), m_kind(kind), m_rule(std::move(rule)), m_options(options)
    {
        if (options.check)
            options.check();
    }

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (m_kind && !atom->is_kind(*m_kind))
            return;
        const int32_t index = m_options.resolve(m_asmdb_arch_group);
        if (!asmio_is_index(index)) {
            INTERNAL_ASSERT_TEXT(!m_options.needs_index, "io_index != -1");
            return;
        }
        const ASMIO_SETTING setting = m_rule({atom, m_asmdb_arch_group, index});
        if (m_options.mirrored)
            write_mirrored(index, setting, streams);
        else
            write(index, setting, streams);
    }

private:
    std::optional<CDB_ATOM_BASIC_TYPE> m_kind;
    ASMIO_DQS_RULE m_rule;
    ASMIO_DQS_OPTIONS m_options;
};

} // namespace

const ASMIO_USAGE_MASK& get_dqs_io_usage_mask(int32_t dqs_index)
{
    static const ASMIO_USAGE_MASK s_unused;
    const ASMIO_MODULAR_IO_PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
    const auto [block_type, io_index] = model->get_io_of_dqs_group(dqs_index);
    return model->exists_io_mask(block_type, io_index) ? model->get_io_mask(block_type, io_index) : s_unused;
}

std::pair<BLOCK_TYPE, int32_t> asmio_get_local_io()
{
    if (asmio_is_index(ASM_MODEL::s_hio_index))
        return {BLOCK_HIO, ASM_MODEL::s_hio_index};
    if (asmio_is_index(ASM_MODEL::s_vio_index))
        return {BLOCK_VIO, ASM_MODEL::s_vio_index};
    if (asmio_is_index(ASM_MODEL::s_hsio_index))
        return {BLOCK_GPIO, ASM_MODEL::s_hsio_index};
    return {BLOCK_NO_TYPE, -1};
}

int32_t asmio_convert_local_io(BLOCK_TYPE to)
{
    const auto [block_type, index] = asmio_get_local_io();
    return convert(index, block_type, to);
}

int32_t resolve_dqs_index(const ASMDB_ARCH_GROUP_BASE* group)
{
    const auto of_any_io = [] { return std::apply(find_group, asmio_get_local_io()); };
    const auto of_hio = [] { return find_group(BLOCK_HIO, ASM_MODEL::s_hio_index); };
    const auto of_vio = [] { return find_group(BLOCK_VIO, ASM_MODEL::s_vio_index); };
    const auto leveling = [](int32_t dqs_index) { return convert(dqs_index, BLOCK_DQS, BLOCK_LEVELING); };

    switch (const BLOCK_TYPE block_type = group->get_block_type()) {
    case BLOCK_HIO_DQS: return convert(of_hio(), BLOCK_DQS, block_type);
    case BLOCK_VIO_DQS: return convert(of_vio(), BLOCK_DQS, block_type);
    case BLOCK_LEVELING:
    case BLOCK_DQS_LEVELING:
    case BLOCK_DQS_CLOCK_TREE: return leveling(of_any_io());
    case BLOCK_HIO_LEVELING: return convert(leveling(of_hio()), BLOCK_LEVELING, block_type);
    case BLOCK_VIO_LEVELING: return convert(leveling(of_vio()), BLOCK_LEVELING, block_type);
    case BLOCK_LEVELING_DELAY_CHAIN: return ASM_MODEL::s_leveling_index;
    default:
        INTERNAL_ASSERT_TEXT(asmio_is_dqs_block(block_type), "don't know how to resolve this block type");
        return of_any_io();
    }
}

bool asmio_is_dqs_block(BLOCK_TYPE block_type)
{
    return std::ranges::count(k_dqs_blocks, block_type) != 0;
}

int32_t asmio_get_own_dqs_index(const ASMDB_ARCH_GROUP_BASE*)
{
    return ASM_MODEL::s_dqs_index;
}

bool ASMIO_DQS_SITE::has_any(ASMIO_USAGES parts) const
{
    const ASMIO_USAGE_MASK& used = get_dqs_io_usage_mask(index);
    return std::ranges::any_of(parts, [&](ASMIO_IO_USAGE_ENUM part) { return used.test(part); });
}

ASMIO_MIO_DQS_ARCH_GROUP::ASMIO_MIO_DQS_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* group)
    : ASM_ARCH_GROUP(group), m_write_complementary_dqs(needs_complementary_writes())
{}

void ASMIO_MIO_DQS_ARCH_GROUP::write(int32_t index, ASMIO_SETTING setting, ASMDB_SETTING_STREAMS& streams) const
{
    if (setting && asmio_is_index(index))
        mux_select(index, *setting, streams);
}

void ASMIO_MIO_DQS_ARCH_GROUP::write_mirrored(int32_t index, ASMIO_SETTING setting,
                                              ASMDB_SETTING_STREAMS& streams) const
{
    write(index, setting, streams);
    if (!m_write_complementary_dqs || !setting || !asmio_is_index(index))
        return;
    const int32_t complementary_index = s_die->convert_index(index, "dqs_to_dqs_complementary_index");
    INTERNAL_ASSERT_TEXT(complementary_index != -1, "complementary_index != static_cast<DWORD>(-1)");
    write(complementary_index, setting, streams);
}

ASMIO_MAKER asmio_ask_dqs(ASMIO_DQS_RULE rule, const ASMIO_DQS_OPTIONS& options)
{
    return asmio_new<RULE_WRITER>(std::nullopt, rule, options);
}

ASMIO_MAKER asmio_ask_dqs(CDB_ATOM_BASIC_TYPE kind, ASMIO_DQS_RULE rule, const ASMIO_DQS_OPTIONS& options)
{
    return asmio_new<RULE_WRITER>(kind, rule, options);
}

ASMIO_DQS_RULE asmio_copy_dqs(ASMIO_DQS_CONDITION applies, ASMIO_PROPERTY property,
                              std::optional<ASMIO_DQS_CONTROL> control)
{
    return [=](const ASMIO_DQS_SITE& site) -> ASMIO_SETTING {
        if (!applies(site))
            return std::nullopt;
        const uint32_t value = property.read(site.atom);
        if (control && value == control->dynamic_value)
            asmio_check_drivers(site.atom, control->port, control->width, control->driver, control->missing);
        return value;
    };
}

ASMIO_DQS_RULE asmio_copy_dqs_delay(ASMIO_DQS_CONDITION applies, CGA_UINT_DATA_ENUM id, ASMIO_DQS_HOLDER holder)
{
    return [=](const ASMIO_DQS_SITE& site) -> ASMIO_SETTING {
        asmio_get_strobe_io(site.index);
        if (!applies(site))
            return std::nullopt;
        const CDB_ATOM_NODE* atom = site.atom;
        if (holder == ASMIO_DQS_HOLDER::STROBE_PAD)
            atom = asmio_get_strobe_pad(site.index);
        else if (holder == ASMIO_DQS_HOLDER::LOCAL_PAD)
            atom = asmio_get_local_pad("oct_local_index != -1", "result_atom != NULL");
        return asmio_dqs_property(id).read(atom);
    };
}

std::optional<uint32_t> asmio_find_common_dll(const CDB_ATOM_NODE* atom,
                                              const std::function<uint32_t(const CDB_ATOM_NODE* dll)>& locate,
                                              const char* disagree)
{
    constexpr uint16_t k_inputs = 6;
    std::optional<uint32_t> dll_loc;
    for (uint16_t index = 0; index < k_inputs; ++index) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_DELAY_CTRL_IN, index);
        if (!cdb_is_driven(iterm))
            continue;
        const CDB_ATOM_OTERM* oterm = iterm->get_source();
        INTERNAL_ASSERT(oterm != NULL);
        const CDB_ATOM_NODE* source = oterm->get_my_node();
        INTERNAL_ASSERT(source != NULL);
        const DB_OUTPUT_PORT_TYPE out_type = oterm->get_any_usage_as();
        INTERNAL_ASSERT(out_type == DB_DELAY_CTRL_OUT);
        INTERNAL_ASSERT(source->is_dll());
        const uint32_t location = locate(source);
        if (dll_loc)
            INTERNAL_ASSERT_TEXT(*dll_loc == location, disagree);
        dll_loc = location;
    }
    return dll_loc;
}

const CDB_RE_NODE* asmio_get_useful_source(const CDB_ATOM_ITERM* iterm)
{
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_NODE* re_source = ASM_MODEL::s_re_proxy->get_first_useful_re_source(re_iterm);
    INTERNAL_ASSERT(re_source != NULL);
    return re_source;
}

const CDB_RE_NODE* asmio_get_source_element(const CDB_RE_OBJECT* re_iterm)
{
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_OBJECT* src_re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(src_re_oterm != NULL);
    const CDB_RE_NODE* src_re_node = src_re_oterm->get_my_node();
    INTERNAL_ASSERT(src_re_node != NULL);
    return src_re_node;
}

std::pair<BLOCK_TYPE, int32_t> asmio_get_strobe_io(int32_t dqs_index)
{
    for (const BLOCK_TYPE block_type : {BLOCK_HIO, BLOCK_VIO, BLOCK_GPIO})
        if (const int32_t io_index = convert(dqs_index, BLOCK_DQS, block_type); asmio_is_index(io_index))
            return {block_type, io_index};
    INTERNAL_ERROR("dqs_io_index != -1");
}

const CDB_ATOM_NODE* asmio_get_strobe_pad(int32_t dqs_index)
{
    const auto [block_type, io_index] = asmio_get_strobe_io(dqs_index);
    return get_pad(block_type, io_index, "result_atom != NULL");
}

const CDB_ATOM_NODE* asmio_get_local_pad(const char* no_io_text, const char* no_pad_text)
{
    const auto [block_type, index] = asmio_get_local_io();
    INTERNAL_ASSERT_TEXT(asmio_is_index(index), no_io_text);
    return get_pad(block_type, index, no_pad_text);
}

ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT get_io_clock_divider_input_select(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT((atom != NULL) && atom->is_io_clock_divider());
    const bool use_phasectrlin = asmio_read_as(atom, CGA_BOOL_USE_PHASECTRLIN, "use_phasectrlin");
    const uint32_t phase_setting = asmio_read_as(atom, CGA_UINT_PHASE_SETTING, "phase_setting");
    const int invert_phase = asmio_read_as(atom, CGA_ENUM_INVERT_PHASE, "invert_phase");

    const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(DB_CLOCK);
    if (!cdb_is_connected(clock))
        return ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_MAX;
    if (!clock->is_vcc_or_gnd()) {
        const CDB_RE_OBJECT* re_iterm = clock->get_equivalent_re_iterm();
        INTERNAL_ASSERT(re_iterm != NULL);
        const CDB_RE_OBJECT* re_source = re_iterm->get_source();
        INTERNAL_ASSERT(re_source != NULL);
        const CDB_RE_NODE* re_node = re_source->get_my_node();
        INTERNAL_ASSERT(re_node != NULL);
        switch (re_node->get_re_type()) {
        case CDB_RE_CL_TURN_ENUM:
        case CDB_RE_DKN_LAB_LINE_ENUM:
        case CDB_RE_LEVELING_CLOCK_ENUM:
        case CDB_RE_CL_CELL_ENUM: break;
        case CDB_RE_DQS_LOCAL_BUS_MUX_ENUM:
        case CDB_RE_NDQS_LOCAL_BUS_MUX_ENUM:
            INTERNAL_ASSERT(!use_phasectrlin);
            INTERNAL_ASSERT(phase_setting == 0);
            INTERNAL_ASSERT(invert_phase == CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE);
            return ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_DQS_BUS;
        default: INTERNAL_ERROR("unknown CLK source for IO_CLOCK_DIVIDER");
        }
    }
    const bool shifts = use_phasectrlin || phase_setting != 0 || invert_phase != CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE;
    return shifts ? ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_PHASE_SHIFTED : ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_ZERO_PHASE;
}

bool asmio_is_fed_by_divider(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_NODE* source = atom->get_source_node(port);
    return source && source->is_io_clock_divider() &&
           asm_is_direct_connection(source, atom->get_input_term_by_type(port));
}

void asmio_check_register_controls_unused(const CDB_ATOM_NODE* atom)
{
    for (const DB_INPUT_PORT_TYPE port : {DB_CLOCK_ENABLE, DB_ARESET, DB_SRESET}) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
        if (!cdb_is_connected(iterm))
            continue;
        const bool is_enable = port == DB_CLOCK_ENABLE;
        if (!iterm->is_vcc_or_gnd() || (is_enable ? iterm->is_vcc() : iterm->is_gnd()) != atom->is_active_high(port))
            INTERNAL_ERROR_FMT(
                "!cdb_is_connected(iterm) || (iterm->is_vcc_or_gnd() && (iterm->is_{}() == atom->is_active_high({})))",
                is_enable ? "vcc" : "gnd", id_text(port));
    }
}
