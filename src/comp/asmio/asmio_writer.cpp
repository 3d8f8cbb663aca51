/*
 * Carries settings from atoms and pins to mux_select. For an atom, process_atom finds the I/O
 * index and builds an ASMIO_SITE, and process_io by default hands the answer of get_setting to
 * write. At the end of the phase, a pin writer walks the pin model's list and hands each answer of
 * get_pin_setting to the same write. The sites and the pin walk query the static pin model, which
 * must exist by then. ASMIO_PROPERTY reads a parameter, or some bits of it, as a number that can
 * serve as a setting.
 */
#include "comp/asmio/asmio_writer.h"

#include "comp/h/asmcc_netlist_faq_export.h"
#include "platform/device/dev_pad_info.h"

namespace {

// The plain register and the DDIO register of each path.
constexpr std::pair<ASMIO_IO_USAGE_ENUM, ASMIO_IO_USAGE_ENUM> k_rival_registers[] = {
    {ASMIO_IN_FF, ASMIO_DDIO_IN}, {ASMIO_OUT_FF, ASMIO_DDIO_OUT}, {ASMIO_OE_FF, ASMIO_DDIO_OE}};

ASMDB_ARCH_GROUP_BLOCK_TYPE get_castline_pin_block_type(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    // The addresses are compared, not the indices: the pointer tells which of ASM_MODEL's index
    // variables belongs to the block type. Whatever matches neither clock variable counts as
    // BLOCK_GPIO.
    const int32_t* index = asmcc_find_io_index(block_type);
    if (index == &ASM_MODEL::s_miio_index)
        return BLOCK_CLK;
    return index == &ASM_MODEL::s_clkn_index ? BLOCK_CLKA : BLOCK_GPIO;
}

} // namespace

const CDB_ATOM_NODE* ASMIO_SITE::pad() const
{
    return ASM_MODEL::s_modular_io_pin_model->get_io_pad_pointer(block_type(), index);
}

const ASMIO_USAGE_MASK& ASMIO_SITE::mask() const
{
    return ASM_MODEL::s_modular_io_pin_model->get_io_mask(block_type(), index);
}

ASMIO_IO_USAGE_ENUM ASMIO_SITE::usage() const
{
    return ASM_MODEL::s_modular_io_pin_model->get_io_type(atom);
}

bool ASMIO_SITE::has_any(ASMIO_USAGES parts) const
{
    const ASMIO_USAGE_MASK& used = mask();
    return std::ranges::any_of(parts, [&](ASMIO_IO_USAGE_ENUM part) { return used.test(part); });
}

void ASMIO_SITE::require_none(ASMIO_USAGES parts) const
{
    for (const ASMIO_IO_USAGE_ENUM part : parts)
        INTERNAL_ASSERT_TEXT(!has(part), "!" + asmio_quote_test(part));
}

void ASMIO_SITE::require_any(ASMIO_USAGES parts) const
{
    // An empty list holds no part to find, so it ends in the error below.
    if (has_any(parts))
        return;
    std::string text;
    for (const ASMIO_IO_USAGE_ENUM part : parts)
        text += (text.empty() ? "" : " || ") + asmio_quote_test(part);
    INTERNAL_ERROR(text);
}

bool ASMIO_SITE::has_alone(ASMIO_IO_USAGE_ENUM part) const
{
    // An absent part answers false without an error, even when its rival is there.
    if (!has(part))
        return false;
    // If ASMIO_IN_FF is present, ASMIO_DDIO_IN must not be, and the reverse. A part in no pair,
    // such as ASMIO_INPUT_RESYNC_LO, is treated as by `has`.
    for (const auto& [plain, ddio] : k_rival_registers)
        if (part == plain || part == ddio)
            require_none({part == plain ? ddio : plain});
    return true;
}

bool ASMIO_SITE::is(ASMIO_IO_USAGE_ENUM part) const
{
    // The mask speaks for the whole I/O, so a part found there may be another atom; the switch
    // then tests this one.
    if (!has(part))
        return false;
    switch (part) {
    case ASMIO_IN_FF: return ASM_MODEL::atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_IO_IN_FF);
    case ASMIO_OUT_FF: return ASM_MODEL::atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_IO_OUT_FF);
    case ASMIO_OE_FF: return ASM_MODEL::atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_IO_OE_FF);
    // Both resync parts share one test. On an I/O that has both, such an atom passes for either,
    // and `find` answers the one listed first.
    case ASMIO_INPUT_RESYNC_LO:
    case ASMIO_INPUT_RESYNC_HI: return ASM_MODEL::atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_IO_IN_RESYNC_FF);
    case ASMIO_DDIO_OUT: return atom->is_ddio_out() && atom->get_location_element() == DEV_ELEMENT_MP_DDIO_OUT;
    case ASMIO_DDIO_OE: return atom->is_ddio_oe() && atom->get_location_element() == DEV_ELEMENT_MP_DDIO_OE;
    case ASMIO_INPUT_PHASE_ALIGN_LO:
        return atom->is_input_phase_alignment() && asmio_get_phys_impl(atom) == DEV_PHYS_IMPL_INPUT_PHASE_ALIGN_LO;
    case ASMIO_INPUT_PHASE_ALIGN_HI:
        return atom->is_input_phase_alignment() && asmio_get_phys_impl(atom) == DEV_PHYS_IMPL_INPUT_PHASE_ALIGN_HI;
    default: return usage() == part;
    }
}

std::optional<ASMIO_IO_USAGE_ENUM> ASMIO_SITE::find(ASMIO_USAGES parts) const
{
    // The order of the parts is their priority. As has_alone runs before `is`, two rival registers
    // are an internal error even when this atom is neither of them.
    for (const ASMIO_IO_USAGE_ENUM part : parts)
        if (has_alone(part) && is(part))
            return part;
    return std::nullopt;
}

void ASMIO_WRITER::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (const int32_t index = resolve_io_index_for_block(); asmio_is_index(index))
        process_io({atom, m_asmdb_arch_group, index}, streams);
}

void ASMIO_WRITER::process_io(const ASMIO_SITE& site, ASMDB_SETTING_STREAMS& streams)
{
    write(site.index, get_setting(site), streams);
}

void ASMIO_WRITER::write(int32_t index, ASMIO_SETTING setting, ASMDB_SETTING_STREAMS& streams) const
{
    // An empty setting, ASMDB_NO_SETTING and a negative index all write nothing, so callers can
    // pass them on untested.
    if (setting && *setting != ASMDB_NO_SETTING && asmio_is_index(index))
        mux_select(index, *setting, streams);
}

ASMIO_PIN_WRITER::ASMIO_PIN_WRITER(const ASMDB_ARCH_GROUP_BASE* group,
                                   std::initializer_list<ASMDB_ARCH_GROUP_BLOCK_TYPE> castline_block_types)
    : ASMIO_WRITER(group), m_pin_block_type(group->get_block_type())
{
    asmio_require_modular_io_family();
    if (!asmio_is_castline_family())
        return;
    INTERNAL_ASSERT_TEXT(castline_block_types.size() != 0, "Unsupported Family");
    // This test must precede the mapping, because the list names the arch group's own block types.
    INTERNAL_ASSERT_TEXT(asmio_is_one_of(m_pin_block_type, castline_block_types), "Unknown Cast Line Block Type");
    // From here on the pin walk and get_dev_pad use the mapped type, while ASMIO_SITE and
    // serves_clock_pins still go by the arch group's.
    m_pin_block_type = get_castline_pin_block_type(m_pin_block_type);
}

int ASMIO_PIN_WRITER::query_end_of_phase()
{
    // A null s_netlist_faq counts as yes, and its test must stay ahead of the call through it.
    return s_netlist_faq == nullptr || s_netlist_faq->generate_netlist_with_prewired_periphery();
}

void ASMIO_PIN_WRITER::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const std::vector<IO_PIN_TYPE>& pins = s_modular_io_pin_model->get_pin_types(m_pin_block_type);
    // Pins are visited whatever their type, so get_pin_setting must answer nothing for those it
    // leaves alone. The position in the list is also the index written.
    for (int32_t index = 0; index < std::ssize(pins); ++index)
        write(index, get_pin_setting(index, pins[index]), streams);
}

const DEV_PAD& ASMIO_PIN_WRITER::get_dev_pad(int32_t index) const
{
    const DEV_GLOBAL_ID pad_gid = s_modular_io_pin_model->look_up_io_gid(m_pin_block_type, index);
    INTERNAL_ASSERT_TEXT(pad_gid != DEV_ILLEGAL_GLOBAL_ID, "pad_gid!=DEV_ILLEGAL_GLOBAL_ID");
    return asmio_get_dev_pad(pad_gid);
}

CDB_CHIP_DB_ENTRY::UNUSED_PAD_CONFIG ASMIO_PIN_WRITER::get_unused_pad_config(int32_t index) const
{
    return s_chip->get_config_at_unused_pad(get_dev_pad(index).get_id());
}

bool ASMIO_PIN_WRITER::unused_pins_drive() const
{
    return s_modular_io_pin_model->get_unused_pin_mode() == ASM_IO_PIN_MODE_OUTPUT;
}

bool ASMIO_PIN_WRITER::serves_clock_pins() const
{
    return asmio_is_one_of(m_asmdb_arch_group->get_block_type(), {BLOCK_CLK, BLOCK_CLKA});
}

bool ASMIO_PROPERTY::exists_on(const CDB_ATOM_NODE* atom) const
{
    const CGA_VALUE* value = atom->parameters().find_value(m_key);
    // A parameter that is listed but holds std::monostate counts as absent.
    return value && !std::holds_alternative<std::monostate>(*value);
}

uint32_t ASMIO_PROPERTY::read(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT_TEXT(exists_on(atom), m_failure);
    // A negative integer wraps, so -1 becomes 0xFFFFFFFF before the shift.
    const auto as_word = [](const auto& value) -> uint32_t {
        if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>)
            return static_cast<uint32_t>(value);
        else
            INTERNAL_ERROR("The parameter is no number");
    };
    // The shift comes before the mask: bits(4, 3) sets shift 4 and mask 7, so 0xDA gives 0xD, then
    // 5.
    return (std::visit(as_word, *atom->parameters().find_value(m_key)) >> m_shift) & m_mask;
}
