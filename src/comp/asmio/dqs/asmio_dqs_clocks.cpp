// The clocks of a DQS group: its divider, the choice among its clocks, and their inversions.
#include "comp/asmio/dqs/asmio_dqs.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// A divider on the DQS bus does not run on the group's resync clock. It therefore asks for no
// zero-degree clocks below, and lies behind no inverter of the resync clock.
bool divides_strobe(const CDB_ATOM_NODE* divider)
{
    return get_io_clock_divider_input_select(divider) == ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_DQS_BUS;
}

// The enum value itself is written as the setting, so its numbers are the encoding. The end marker
// of the enum is no real input and is stopped before it can be written.
ASMIO_SETTING select_divider_input(const ASMIO_DQS_SITE& site)
{
    const ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT result = get_io_clock_divider_input_select(site.atom);
    INTERNAL_ASSERT(result != ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_MAX);
    return result;
}

// Answers true or nothing, never false. An atom that does not need these clocks has no say, as
// another atom of the same group may need them.
ASMIO_SETTING use_zero_degree_clocks(const ASMIO_DQS_SITE& site)
{
    if (asmio_uses_leveled_clock(site.atom) || (site.atom->is_io_clock_divider() && !divides_strobe(site.atom)))
        return true;
    return std::nullopt;
}

// A class and not a rule, because a slave divider has to be compared with the master that feeds it
// once its own setting is written.
class ASMIO_MIO_DQS_USE_MASTERIN : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    using ASMIO_MIO_DQS_ARCH_GROUP::ASMIO_MIO_DQS_ARCH_GROUP;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (!atom->is_io_clock_divider())
            return;
        const bool is_slave = asmio_read(atom, CGA_BOOL_USE_MASTERIN, "Illegal IO_CLOCK_DIVIDER atom state");
        // Written for both roles: a master or lone divider gives false, a slave true. The checks
        // below concern slaves only.
        write(s_dqs_index, is_slave, streams);
        if (!is_slave)
            return;
        // This has to come before the comparison of clocks, which takes the node behind
        // DB_MASTER_IN to be a divider with a clock of its own.
        asmio_check_drivers(
            atom, DB_MASTER_IN, 1,
            {{DB_SLAVE_OUT}, "source_type == DB_SLAVE_OUT", CDB_KIND_IO_CLOCK_DIVIDER, "source->is_io_clock_divider()"},
            "found missing MASTERIN connection to IO_CLOCK_DIVIDER atom");
        if (!m_skip_identical_clocks_check)
            check_identical_clocks(atom->get_source_node(DB_MASTER_IN), atom);
    }

private:
    // A slave continues its master's division, so both must select the same input and, if that
    // input is phase shifted, shift it alike.
    static void check_identical_clocks(const CDB_ATOM_NODE* master, const CDB_ATOM_NODE* slave)
    {
        const CDB_ATOM_ITERM* master_clk = master->get_input_term_by_type(DB_CLOCK);
        const CDB_ATOM_ITERM* slave_clk = slave->get_input_term_by_type(DB_CLOCK);
        INTERNAL_ASSERT(cdb_is_connected(master_clk) && cdb_is_connected(slave_clk));
        const auto master_input_type = get_io_clock_divider_input_select(master);
        const auto slave_input_type = get_io_clock_divider_input_select(slave);
        INTERNAL_ASSERT(master_input_type == slave_input_type);
        // The phase parameters matter only for the phase-shifted input, so with another input the
        // comparison ends here.
        if (master_input_type != ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_PHASE_SHIFTED)
            return;

        // Classifying the inputs has shown that both atoms have these parameters.
        const auto agree = [&](auto id) { return master->get(id) == slave->get(id); };
        INTERNAL_ASSERT_TEXT(agree(CGA_ENUM_INVERT_PHASE), "invert_phase_slave == invert_phase_master");
        INTERNAL_ASSERT_TEXT(agree(CGA_BOOL_USE_PHASECTRLIN), "slave_use_phasectrlin == master_use_phasectrlin");
        // The fixed phase counts only when no port sets it. Reading the master alone is enough,
        // since the line above has shown that the slave has the same mode.
        if (!*master->get(CGA_BOOL_USE_PHASECTRLIN))
            INTERNAL_ASSERT_TEXT(agree(CGA_UINT_PHASE_SETTING), "slave_phase_setting == master_phase_setting");
    }

    // Read once, when the writer is constructed. It turns off only the comparison of clocks; the
    // setting is still written and the master connection still checked.
    const bool m_skip_identical_clocks_check = cfg_is_on("asmio_skip_clk_div_identical_clocks_check");
};

ASMIO_SETTING select_half_rate_resync_clock(const ASMIO_DQS_SITE& site)
{
    enum : uint32_t { CORE = 0, DIVIDER = 1 };

    asmio_get_phys_impl(site.atom); // every atom of the group must lie in a described place
    const bool is_input = site.atom->is_half_rate_input();
    if (!is_input && !asmio_is_half_rate_dqs_enable(site.atom))
        return std::nullopt;
    // The two kinds of register take this clock at different ports: a half-rate input at DB_CLOCK,
    // a half-rate DQS enable at DB_CLOCK_HIGH.
    const CDB_ATOM_ITERM* clock = site.atom->get_input_term_by_type(is_input ? DB_CLOCK : DB_CLOCK_HIGH);
    if (!cdb_is_connected(clock))
        return std::nullopt;
    // A constant must be handled before the routing source is asked for; it counts as coming from
    // the core.
    if (clock->is_vcc_or_gnd())
        return CORE;
    // The kind of routing element just behind the input tells core from divider. An unlisted kind
    // is an error, so a new route cannot silently be taken for the core.
    switch (asmio_get_useful_source(clock)->get_re_type()) {
    case CDB_RE_DKN_LAB_LINE_ENUM:
    case CDB_RE_LAB_CLOCK_ENUM:
    case CDB_RE_FAST_CLOCK_ENUM:
    case CDB_RE_CL_TURN_ENUM:
    case CDB_RE_CL_IO_INPUT_ENUM:
    case CDB_RE_CL_CELL_ENUM: return CORE;
    case CDB_RE_IO_CLOCK_DIVIDER_ENUM: return DIVIDER;
    default: INTERNAL_ERROR("unknown RE source for input half-rate resync clock");
    }
}

// The answer depends on the group that the atom is seen from, hence needs_index in its row. An
// alignment on the DQS clock says nothing about the DQ clock.
ASMIO_SETTING select_dq_clock(const ASMIO_DQS_SITE& site)
{
    if (ASM_MODEL::s_modular_io_pin_model->out_phase_align_uses_dqs_clk(site.atom, site.index))
        return std::nullopt;
    return asmio_read_as(site.atom, CGA_BOOL_USE_PRIMARY_CLOCK, "use_primary_clock");
}

// An inverter that lies behind that of a clock which other stages of the group share, and so must undo it. Atoms come
// in any order, so the settings wait for the end of the phase.
class SECOND_INVERTER : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    // The defaults also serve a group in which no atom reports: nothing is inverted, so false is
    // written for it.
    struct CLOCK {
        bool shared_is_inverted = false;
        bool own_is_inverted = false;
        bool bypasses_shared_inverter = false;
    };
    // Records what the atom says about its group's clock.
    using OBSERVER = void (*)(const CDB_ATOM_NODE* atom, CLOCK& clock);

    // The counting runs in the constructor, so the index cache must be filled before this writer
    // is created.
    SECOND_INVERTER(const ASMDB_ARCH_GROUP_BASE* group, OBSERVER observe)
        : ASMIO_MIO_DQS_ARCH_GROUP(group), m_observe(observe), m_clocks(count_dqs_groups())
    {}

    int query_end_of_phase() override { return 1; }

    // Only gathers facts and writes nothing. Atoms that resolve to no DQS group are skipped.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&) override
    {
        const int32_t dqs_index = resolve_dqs_index(m_asmdb_arch_group);
        if (!asmio_is_index(dqs_index))
            return;
        INTERNAL_ASSERT_TEXT(dqs_index < std::ssize(m_clocks), "dqs_index < m_dqs_count");
        m_observe(atom, m_clocks[dqs_index]);
    }

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override
    {
        // Walks all groups, not just those with atoms, and the index moves on inside the call to
        // write, so that call must stay unconditional.
        for (int32_t dqs_index = 0; const CLOCK& clock : m_clocks) {
            // With the shared clock inverted and the own clock not, true != false switches the
            // second inverter on to undo the first. With both inverted it stays off, as the clock
            // already arrives inverted. If the shared inverter is bypassed, the result is simply
            // own_is_inverted.
            const bool arrives_inverted = clock.shared_is_inverted && !clock.bypasses_shared_inverter;
            write(dqs_index++, clock.own_is_inverted != arrives_inverted, streams);
        }
    }

private:
    // An absent index cache and an absent DQS entry both end in the same assertion.
    static size_t count_dqs_groups()
    {
        const ASMDB_DIRT* index_cache = s_dirt->get_element(ASMDB_DIRT_INDEX_CACHE);
        const ASMDB_DIRT* dqs_cache = index_cache ? index_cache->get_child_by_index(BLOCK_DQS) : nullptr;
        INTERNAL_ASSERT(dqs_cache != NULL);
        return dqs_cache->get_length();
    }

    OBSERVER m_observe;
    std::vector<CLOCK> m_clocks;
};

// An atom without an answer keeps the value recorded earlier; otherwise the last atom to answer
// wins.
void record_inversion(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, bool& is_inverted)
{
    is_inverted = asmio_get_inversion(atom, port).value_or(is_inverted);
}

void observe_divider_clock(const CDB_ATOM_NODE* atom, SECOND_INVERTER::CLOCK& clock)
{
    if (atom->is_input_phase_alignment() || atom->is_dqs_enable_ctrl()) {
        record_inversion(atom, DB_CLOCK, clock.shared_is_inverted);
    } else if (atom->is_io_clock_divider()) {
        // Accumulated with |=, so one divider on the DQS bus marks the group whatever the order of
        // its atoms.
        clock.bypasses_shared_inverter |= divides_strobe(atom);
        record_inversion(atom, DB_CLOCK, clock.own_is_inverted);
    }
}

void observe_dqs_enable_clock(const CDB_ATOM_NODE* atom, SECOND_INVERTER::CLOCK& clock)
{
    asmio_get_phys_impl(atom); // every atom of the group must lie in a described place
    // These are the registers that share the half-rate clock, and they are the ones that
    // enter_half_rate_clock lets in at DB_CLOCK.
    if (atom->is_half_rate_input() || (asmio_is_at_oct_register(atom) && (atom->is_ff() || atom->is_ddio_oe()))) {
        record_inversion(atom, DB_CLOCK, clock.shared_is_inverted);
    } else if (asmio_is_half_rate_dqs_enable(atom)) {
        // A clock that comes through the divider does not pass the shared inverter. An undriven
        // port proves nothing and leaves the flag as it was.
        if (asmio_is_driven(atom, DB_CLOCK_HIGH))
            clock.bypasses_shared_inverter = asmio_is_fed_by_divider(atom, DB_CLOCK_HIGH);
        record_inversion(atom, DB_CLOCK_HIGH, clock.own_is_inverted);
    }
}

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_DQS_CLOCK_DIVIDER_INPUT_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_INPUT_SELECT},
     asmio_ask_dqs(CDB_KIND_IO_CLOCK_DIVIDER, select_divider_input, {.needs_index = true})},
    {"ASMIO_MIO_DQS_USE_ZERO_DEGREE_CLOCKS",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_USE_ZERO_DEGREE_CLOCKS},
     asmio_ask_dqs(use_zero_degree_clocks)},
    {"ASMIO_MIO_DQS_USE_MASTERIN", ASMIO_DQS, {ASMDB_AT_MIO_DQS_USE_MASTERIN}, asmio_new<ASMIO_MIO_DQS_USE_MASTERIN>()},
    {"ASMIO_MIO_DQS_HALF_RATE_RESYNC_CLOCK_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_HALF_RATE_RESYNC_CLOCK_SELECT},
     asmio_ask_dqs(select_half_rate_resync_clock)},
    {"ASMIO_MIO_DQS_DQ_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_DQ_SELECT},
     asmio_ask_dqs(CDB_KIND_OUTPUT_PHASE_ALIGNMENT, select_dq_clock, {.needs_index = true})},
    {"ASMIO_MIO_DQS_CLOCK_DIVIDER_CLK_INVERT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_CLK_INVERT},
     asmio_new<SECOND_INVERTER>(&observe_divider_clock)},
    {"ASMIO_MIO_DQS_DDIO_OUT_DQSENA_CLK_INVERT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_DDIO_OUT_DQSENA_CLK_INVERT},
     asmio_new<SECOND_INVERTER>(&observe_dqs_enable_clock)},
};

} // namespace
