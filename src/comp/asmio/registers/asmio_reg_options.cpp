// How each register uses its clears, its power-up level and its clock enable.
#include "comp/asmio/registers/asmio_registers.h"

namespace {

enum ASYNC_MODE { ASYNC_CLEAR = 1, ASYNC_PRESET = 2 };

// The modes before the first use no FIFO registers.
constexpr int k_first_fifo_mode_in_use = 2;
constexpr int k_last_fifo_mode = 4;

// The stages of a path that have a synchronous reset.
bool is_full_rate_stage(const ASMIO_SITE& site, DEV_PHYS_IMPL_ENUM path)
{
    if (asmio_find_register(site, path))
        return true;
    if (path == DEV_PHYS_IMPL_IO_OE_FF)
        return site.is(ASMIO_OUTPUT_PHASE_ALIGN_OE);
    return path == DEV_PHYS_IMPL_IO_OUT_FF &&
           site.find({ASMIO_OUTPUT_PHASE_ALIGN_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO, ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI});
}

// Those that have a clear and a power-up level.
bool is_stage(const ASMIO_SITE& site, DEV_PHYS_IMPL_ENUM path)
{
    if (is_full_rate_stage(site, path))
        return true;
    if (path == DEV_PHYS_IMPL_IO_OE_FF)
        return site.is(ASMIO_DDIO_OUT_HR_OE);
    if (path == DEV_PHYS_IMPL_IO_IN_FF)
        return asmio_is_resync_register(site) ||
               site.find({ASMIO_HALF_RATE_INPUT, ASMIO_INPUT_PHASE_ALIGN_HI, ASMIO_INPUT_PHASE_ALIGN_LO});
    asmio_check_half_rate_outputs(site);
    return site.find({ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI}).has_value();
}

bool is_fifo_in_use(const ASMIO_SITE& site, DEV_PHYS_IMPL_ENUM path)
{
    if (path != DEV_PHYS_IMPL_IO_IN_FF || !site.is(ASMIO_IR_FIFO_USERDES) ||
        !asmio_is_connected(site.atom, DB_DYNAMIC_MODE_IN))
        return false;
    const int mode = asmio_read(site.atom, CGA_ENUM_A_RB_FIFO_MODE, "Illegal FIFO atom state");
    INTERNAL_ASSERT_TEXT(mode >= 0 && mode <= k_last_fifo_mode, "Unhandled fifo mode");
    return mode >= k_first_fifo_mode_in_use;
}

// A register has one asynchronous input, which takes it to its power-up level.
void check_power_up(const CDB_ATOM_NODE* atom, bool clears, bool presets)
{
    if (clears)
        INTERNAL_ASSERT(!(atom->powers_up()));
    if (presets)
        INTERNAL_ASSERT(atom->powers_up());
}

bool plain_register_uses_clear(const CDB_ATOM_NODE* atom)
{
    const bool clears = asmio_is_connected(atom, DB_CLEAR);
    const bool presets = asmio_is_connected(atom, DB_ALOAD);
    INTERNAL_ASSERT_TEXT(!(clears && presets), "Illegal asynchronous reset state");
    check_power_up(atom, clears, presets);
    return clears || presets;
}

bool stage_uses_clear(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_ITERM* reset = atom->get_input_term_by_type(DB_ARESET);
    if (!cdb_is_connected(reset) ||
        (reset->is_vcc() && !atom->is_active_high(DB_ARESET) && atom->floats_high(DB_ARESET)))
        return false;
    const std::optional<int> ddio_mode = atom->get(CGA_ENUM_DDIO_ASYNC_MODE);
    const int mode = ddio_mode ? *ddio_mode : asmio_read_as(atom, CGA_ENUM_ASYNC_MODE, "async_mode");
    check_power_up(atom, mode == ASYNC_CLEAR, mode == ASYNC_PRESET);
    return true;
}

template <DEV_PHYS_IMPL_ENUM PATH>
ASMIO_SETTING use_clear(const ASMIO_SITE& site)
{
    if (is_stage(site, PATH))
        return site.atom->is_ff() ? plain_register_uses_clear(site.atom) : stage_uses_clear(site.atom);
    return is_fifo_in_use(site, PATH) ? ASMIO_SETTING(1) : std::nullopt;
}

template <DEV_PHYS_IMPL_ENUM PATH>
ASMIO_SETTING use_synchronous_reset(const ASMIO_SITE& site)
{
    if (!is_full_rate_stage(site, PATH))
        return std::nullopt;
    if (site.atom->is_ff())
        return asmio_get_synchronous_input(site.atom);
    return asmio_is_connected(site.atom, DB_SRESET) ? ASMIO_SETTING(asmio_read_sync_mode(site.atom)) : std::nullopt;
}

class ASMIO_MIO_POWERS_UP_HIGH : public ASMIO_WRITER {
public:
    ASMIO_MIO_POWERS_UP_HIGH(const ASMDB_ARCH_GROUP_BASE* group, DEV_PHYS_IMPL_ENUM path)
        : ASMIO_WRITER(group), m_reg_kind(path)
    {
        s_last_checked = nullptr;
        s_checker = nullptr;
    }

    // Every placed atom must lie at a place that the die describes, also outside the I/Os. The writers of the three
    // registers see each atom one after the other, and the first of them asks the die. The driver asks the writers
    // for their gates in the order in which it shows them the atoms: the first asked sees every atom, and the others,
    // which write nothing elsewhere, only the atoms of an I/O of their block type.
    const int32_t* query_atom_gate() override
    {
        if (!s_checker)
            s_checker = this;
        return s_checker == this ? nullptr : asmcc_find_io_index(m_asmdb_arch_group->get_block_type());
    }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (atom != s_last_checked) {
            asmio_get_phys_impl(atom);
            s_last_checked = atom;
        }
        ASMIO_WRITER::process_atom(atom, streams);
    }

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        if (is_stage(site, m_reg_kind))
            return site.atom->powers_up();
        return is_fifo_in_use(site, m_reg_kind) ? ASMIO_SETTING(0) : std::nullopt;
    }

    DEV_PHYS_IMPL_ENUM m_reg_kind;
    static inline const CDB_ATOM_NODE* s_last_checked = nullptr;       // by any of the three, in this run
    static inline const ASMIO_MIO_POWERS_UP_HIGH* s_checker = nullptr; // the one that sees every atom, in this run
};

bool has_clock_enable_tie_off(const ASMIO_SITE& site, DEV_PHYS_IMPL_ENUM path)
{
    const ASMIO_PART part = asmio_find_register(site, path);
    if (asmio_is_fifth_generation())
        return part == site.usage();
    if (path == DEV_PHYS_IMPL_IO_OUT_FF && site.has(ASMIO_OUTPUT_PHASE_ALIGN_OUT))
        site.require_none({ASMIO_DDIO_OUT, ASMIO_OUT_FF});
    return part || asmio_find_phase_alignment(site, path);
}

template <DEV_PHYS_IMPL_ENUM PATH>
ASMIO_SETTING tie_off_clock_enable(const ASMIO_SITE& site)
{
    if (!has_clock_enable_tie_off(site, PATH))
        return std::nullopt;
    const CDB_ATOM_ITERM* enable = site.atom->get_input_term_by_type(DB_CLOCK_ENABLE);
    return !cdb_is_connected(enable) || (ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV && enable->is_vcc() &&
                                         site.atom->floats_high(DB_CLOCK_ENABLE));
}

constexpr DEV_PHYS_IMPL_ENUM k_in = DEV_PHYS_IMPL_IO_IN_FF;
constexpr DEV_PHYS_IMPL_ENUM k_out = DEV_PHYS_IMPL_IO_OUT_FF;
constexpr DEV_PHYS_IMPL_ENUM k_oe = DEV_PHYS_IMPL_IO_OE_FF;

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_USE_CLR", ASMIO_EVERY_MIO, {ASMDB_AT_IO_INREG_USE_CLR}, asmio_ask(use_clear<k_in>)},
    {"ASMIO_MIO_USE_CLR", ASMIO_EVERY_MIO, {ASMDB_AT_IO_OUTREG_USE_CLR}, asmio_ask(use_clear<k_out>)},
    {"ASMIO_MIO_USE_CLR", ASMIO_EVERY_MIO, {ASMDB_AT_IO_OEREG_USE_CLR}, asmio_ask(use_clear<k_oe>)},
    {"ASMIO_MIO_USE_SCLR", ASMIO_EVERY_MIO, {ASMDB_AT_IO_INREG_USE_SCLR}, asmio_ask(use_synchronous_reset<k_in>)},
    {"ASMIO_MIO_USE_SCLR", ASMIO_EVERY_MIO, {ASMDB_AT_IO_OUTREG_USE_SCLR}, asmio_ask(use_synchronous_reset<k_out>)},
    {"ASMIO_MIO_USE_SCLR", ASMIO_EVERY_MIO, {ASMDB_AT_IO_OEREG_USE_SCLR}, asmio_ask(use_synchronous_reset<k_oe>)},
    {"ASMIO_MIO_POWERS_UP_HIGH",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_INREG_POWERS_UP_HIGH},
     asmio_new<ASMIO_MIO_POWERS_UP_HIGH>(k_in)},
    {"ASMIO_MIO_POWERS_UP_HIGH",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OUTREG_POWERS_UP_HIGH},
     asmio_new<ASMIO_MIO_POWERS_UP_HIGH>(k_out)},
    {"ASMIO_MIO_POWERS_UP_HIGH",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OEREG_POWERS_UP_HIGH},
     asmio_new<ASMIO_MIO_POWERS_UP_HIGH>(k_oe)},
    {"ASMIO_MIO_SET_CE_TO_TIE_OFF",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OUTREG_CE_TIE_OFF},
     asmio_ask(tie_off_clock_enable<k_out>, asmio_require_modular_io_family)},
    {"ASMIO_MIO_SET_CE_TO_TIE_OFF",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OEREG_CE_TIE_OFF},
     asmio_ask(tie_off_clock_enable<k_oe>, asmio_require_modular_io_family)},
};

} // namespace
