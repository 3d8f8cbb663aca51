// How strongly and how fast an output drives, and what holds a pin that nothing drives.
#include "comp/asmio/buffers/asmio_buffers.h"

#include "platform/base/ini_settings.h"
#include "platform/ids/dev_output_duty_cycle.h"

namespace {

// One of the two transistors of an output buffer.
struct DRIVER {
    // The buffer parameter that holds this transistor's strength.
    CGA_INT_DATA_ENUM parameter;
    // Used in the text of range errors only.
    const char* name;
    // The message for a parameter that asmio_read cannot deliver.
    const char* unreadable;
    // What pins without a strength of their own get in the Sorrel and Quillon families, the only
    // ones where the two transistors differ in this.
    uint32_t sorrel_default;
};

constexpr DRIVER k_pull_up = {CGA_INT_PULL_UP_STRENGTH, "pullup_strength", "Illegal pullup strength value", 255};
constexpr DRIVER k_pull_down = {CGA_INT_PULL_DOWN_STRENGTH, "pulldown_strength", "Illegal pulldown strength value",
                                511};

DEV_OCT_IMPEDANCE_MATCHING_ENUM read_oct_type(const CDB_ATOM_NODE* obuf)
{
    return asmio_read_oct_type(obuf, "Illegal oct type");
}

bool never_drives(const CDB_ATOM_NODE* obuf)
{
    const CDB_ATOM_ITERM* enable = obuf->get_input_term_by_type(DB_OUTPUT_ENABLE);
    // True when the enable is tied to its inactive level. Active high and tied to ground gives
    // false != true, so the buffer never drives; active high and tied to VCC gives true != true,
    // so it does. A missing enable, or one driven by logic, counts as driving.
    return enable && enable->is_vcc_or_gnd() && enable->is_vcc() != obuf->is_active_high(DB_OUTPUT_ENABLE);
}

// Before the fifth generation each transistor has a setting of its own.
class ASMIO_MIO_SET_STRENGTH : public ASMIO_GATED<ASMIO_PIN_WRITER> {
public:
    // One class serves both transistors; the driver given here decides which parameter is read and
    // which default applies.
    ASMIO_MIO_SET_STRENGTH(const ASMDB_ARCH_GROUP_BASE* group, const DRIVER& driver)
        : ASMIO_GATED<ASMIO_PIN_WRITER>(group, {BLOCK_HSIO_VARIANT_6}), m_driver(driver)
    {
        // The two families refused here are exactly those that ASMIO_MIO_SET_DRIVE_STRENGTH
        // requires, so a device uses one writer or the other.
        asmio_require_family_except({DEV_FAMILY_OBRELV, DEV_FAMILY_HALVERNV});
    }

    int query_end_of_phase() override { return asmio_is_one_of(get_block_type(), {BLOCK_HIO, BLOCK_VIO}); }

private:
    static constexpr uint32_t k_galtor_default = 255;
    static constexpr uint32_t k_borell_default = 127;

    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        const CDB_ATOM_NODE* obuf = site.atom;
        // The kind test comes first because the other two read properties of an output buffer.
        // Only calibrated termination is exempt here, whereas ASMIO_MIO_SET_DRIVE_STRENGTH leaves
        // out any series or parallel termination.
        if (!obuf->is_io_obuf() || asmio_is_calibrated_termination(read_oct_type(obuf)) || never_drives(obuf))
            return std::nullopt;
        const int strength = asmio_read(obuf, m_driver.parameter, m_driver.unreadable);
        // A strength of zero or less is accepted only for a true differential output; for other
        // standards it stops the run.
        if (!ASMIO_STANDARD(site.pad()).uses_true_output && strength <= 0)
            INTERNAL_ERROR_FMT("{} > 0", m_driver.name);
        return strength;
    }

    ASMIO_SETTING get_pin_setting(int32_t, IO_PIN_TYPE type) override
    {
        // An unbonded pin gets a default in any case. Other pins that are not used, VREF pins
        // among them, get one only if unused pins are set to drive.
        if (type == IO_PIN_TYPE::USED || (type != IO_PIN_TYPE::UNBONDED && !unused_pins_drive()))
            return std::nullopt;
        if (asmio_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON}))
            return m_driver.sorrel_default;
        // Outside Sorrel and Quillon the default is the same for the pull-up and the pull-down.
        return s_base_family == DEV_FAMILY_GALTOR ? k_galtor_default : k_borell_default;
    }

    DRIVER m_driver;
};

// Packs both strengths into one setting and remembers which pins got one, so that the end of the
// phase can treat the rest.
class ASMIO_MIO_SET_DRIVE_STRENGTH : public ASMIO_GATED<ASMIO_PIN_WRITER> {
public:
    explicit ASMIO_MIO_SET_DRIVE_STRENGTH(const ASMDB_ARCH_GROUP_BASE* group) : ASMIO_GATED<ASMIO_PIN_WRITER>(group, {})
    {
        asmio_require_family({DEV_FAMILY_OBRELV, DEV_FAMILY_HALVERNV});
    }

    int query_end_of_phase() override
    {
        // For other block types the short circuit answers 0 without asking the base class.
        return get_block_type() == BLOCK_GPIO && ASMIO_PIN_WRITER::query_end_of_phase();
    }

private:
    struct FORMAT {
        // The number of values a strength can take, and so also the factor that shifts the pull-up
        // above the pull-down in the packed setting.
        int strengths; // of each transistor
        // Already packed, as it is written without going through get_setting. For k_halvern it
        // equals 255 * 256 + 255, the largest strength on both transistors.
        uint32_t default_strength;
    };
    static constexpr FORMAT k_obrel = {1024, 255};
    static constexpr FORMAT k_halvern = {256, 65535};

    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        const CDB_ATOM_NODE* obuf = site.atom;
        if (!obuf->is_io_obuf())
            return std::nullopt;
        const DEV_OCT_IMPEDANCE_MATCHING_ENUM oct_type = read_oct_type(obuf);
        // These buffers leave before m_written is updated, so in the Obrelv family the end of the
        // phase can still give them a 0.
        if (asmio_is_series_termination(oct_type) || asmio_is_parallel_termination(oct_type) || never_drives(obuf))
            return std::nullopt;
        // Both strengths are read before the test for true output, so an unreadable value is
        // reported even for a pad that gets no setting.
        const int pull_up = asmio_read(obuf, k_pull_up.parameter, k_pull_up.unreadable);
        const int pull_down = asmio_read(obuf, k_pull_down.parameter, k_pull_down.unreadable);
        if (ASMIO_STANDARD(site.pad()).uses_true_output)
            return std::nullopt;
        // The range must hold before packing: with 1024 strengths, a pull-down of 1024 would add
        // one to the pull-up.
        check_strength(pull_up, k_pull_up);
        check_strength(pull_down, k_pull_down);
        m_written.insert(site.index);
        // With 1024 strengths, a pull-up of 3 and a pull-down of 5 give 3 * 1024 + 5 = 3077; with
        // 256 they give 773.
        return pull_up * m_format.strengths + pull_down;
    }

    void check_strength(int strength, const DRIVER& driver) const
    {
        if (strength < 0 || strength >= m_format.strengths)
            INTERNAL_ERROR_FMT("{0} >= 0 && {0} <= {1}", driver.name, m_format.strengths - 1);
    }

    ASMIO_SETTING get_pin_setting(int32_t index, IO_PIN_TYPE type) override
    {
        // Tested first, so that in the Obrelv family a VREF pin gets 0 even when unused pins are
        // set to drive.
        if (type == IO_PIN_TYPE::VREF && m_is_obrel)
            return 0;
        // An unused pin gets the default if the whole device or the configuration of that single
        // pad says that it drives.
        if (type == IO_PIN_TYPE::UNBONDED ||
            (type != IO_PIN_TYPE::USED &&
             (unused_pins_drive() || get_unused_pad_config(index) == CDB_CHIP_DB_ENTRY::UNUSED_PAD_DRIVEN)))
            return m_format.default_strength;
        // This also reaches used pins. An input-only pin passes both tests above, its index is not
        // in m_written, and it gets 0 when tracking is on. Without tracking nothing is written.
        return m_track_written && !m_written.contains(index) ? ASMIO_SETTING(0) : std::nullopt;
    }

    // Must stay declared before m_format and m_track_written, whose initializers read it; members
    // are initialized in the order of declaration.
    bool m_is_obrel = s_base_family == DEV_FAMILY_OBRELV;
    FORMAT m_format = m_is_obrel ? k_obrel : k_halvern;
    // A pin with any strength at all glitches before the device enters user mode, so those that do not drive get none.
    bool m_track_written = m_is_obrel && !cfg_is_on("asmio_reproduce_glitch_before_usermode");
    // Holds the indices for which get_setting returned a strength, and no others.
    std::set<int32_t> m_written;
};

class KEEPER_WRITER : public ASMIO_GATED<ASMIO_PIN_WRITER> {
public:
    explicit KEEPER_WRITER(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_GATED<ASMIO_PIN_WRITER>(group, {BLOCK_MIIO_VARIANT_3, BLOCK_CLKN_VARIANT_2, BLOCK_HSIO_VARIANT_5})
    {}

protected:
    bool unused_pins_are(CDB_CHIP_DB_ENTRY::RESERVED_MODE mode) const
    {
        // The reserved mode holds for the whole device, so arch groups that serve clock pins are
        // left out here rather than by each writer.
        return s_modular_io_pin_model->get_unused_pins_reserved_mode() == mode && !serves_clock_pins();
    }
};

class ASMIO_MIO_USE_BUS_HOLD : public KEEPER_WRITER {
public:
    using KEEPER_WRITER::KEEPER_WRITER;

private:
    static constexpr ASMIO_PROPERTY k_bus_hold{CGA_BOOL_BUS_HOLD, "Illegal bus_hold atom state"};

    // The buffer of each path that the I/O uses holds the pin.
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        const bool holds_input = site.has(ASMIO_IBUF) && site.atom->is_io_ibuf();
        const bool holds_output = site.has(ASMIO_OBUF) && site.atom->is_io_obuf();
        // One atom cannot be both kinds of buffer. On a bidirectional I/O each buffer is judged
        // when its own atom is visited, and the pad atom itself yields nothing.
        INTERNAL_ASSERT_TEXT(!(holds_input && holds_output), "set_bits != true");
        return holds_input || holds_output ? ASMIO_SETTING(k_bus_hold.read(site.atom)) : std::nullopt;
    }

    ASMIO_SETTING get_pin_setting(int32_t, IO_PIN_TYPE type) override
    {
        // Only truly unused pins are held. In any other mode nothing is written, whereas
        // ASMIO_MIO_USE_PULL_UP writes a 0.
        const bool holds = type == IO_PIN_TYPE::UNUSED &&
                           unused_pins_are(CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED_WITH_BUS_HOLD);
        return holds ? ASMIO_SETTING(1) : std::nullopt;
    }
};

class ASMIO_MIO_USE_PULL_UP : public KEEPER_WRITER {
public:
    using KEEPER_WRITER::KEEPER_WRITER;

private:
    static constexpr ASMIO_PROPERTY k_weak_pull_up{CGA_BOOL_WEAK_PULL_UP, "Illegal weak pullup atom state"};

    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        // The pull-up is a property of the pad, so it is read there once, unlike bus hold, which
        // is read from the buffers.
        return site.atom->is_io_pad() ? ASMIO_SETTING(k_weak_pull_up.read(site.atom)) : std::nullopt;
    }

    ASMIO_SETTING get_pin_setting(int32_t index, IO_PIN_TYPE type) override
    {
        if (type == IO_PIN_TYPE::USED)
            return std::nullopt;
        // VREF and unbonded pins get an explicit 0 or 1, and the 1 appears only when the
        // configuration forces it.
        if (type != IO_PIN_TYPE::UNUSED)
            return m_is_forced && !serves_clock_pins();
        // Either the pad's own configuration or the device's reserved mode is enough. The
        // exception for clock pins applies to the second only. False becomes a written 0, not an
        // empty setting.
        return get_unused_pad_config(index) == CDB_CHIP_DB_ENTRY::UNUSED_PAD_WEAK_PULL_UP ||
               unused_pins_are(CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED_WITH_WEAK_PULL_UP);
    }

    // Read once, when the writer is built.
    bool m_is_forced = cfg_is_on("asm_pe_force_weak_pull_up");
};

// The settings of an edge are those of a delay of one, two and three steps.
constexpr std::pair<DEV_OUTPUT_DUTY_CYCLE_ENUM, uint32_t> k_first_duty_cycle_settings[] = {
    {DEV_OUTPUT_DUTY_CYCLE_FALLING_EDGE, 1},
    {DEV_OUTPUT_DUTY_CYCLE_RISING_EDGE, 4},
    {DEV_OUTPUT_DUTY_CYCLE_BOTH_EDGES, 7}};

ASMIO_SETTING adjust_duty_cycle(const ASMIO_SITE& site)
{
    // Must match the spacing of k_first_duty_cycle_settings: the first settings 1, 4 and 7 leave
    // room for three steps each, and 0 means off.
    constexpr int k_steps = 3;
    // These families get no setting but may build the writer, while the check in the table below
    // refuses Galtor outright.
    if (asmio_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON}))
        return std::nullopt;
    const int picoseconds_per_step = ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV ? 25 : 50;
    const int edges = asmio_read(site.atom, CGA_ENUM_OUTPUT_DUTY_CYCLE, "Illegal OUTPUT_DUTY_CYCLE setting");
    const int delay =
        asmio_read(site.atom, CGA_INT_OUTPUT_DUTY_CYCLE_DELAY, "Illegal OUTPUT_DUTY_CYCLE_DELAY Standard");
    // Both parameters have been read by now, so an unreadable delay is reported even when the
    // adjustment is off.
    if (edges == DEV_OUTPUT_DUTY_CYCLE_OFF)
        return 0;
    for (const auto& [choice, first_setting] : k_first_duty_cycle_settings) {
        if (choice != edges)
            continue;
        // A rising edge delayed by 100 at 50 ps per step takes 2 steps and gives 4 + 2 - 1 = 5.
        // Both edges delayed by 75 at 25 ps take 3 steps and give 9.
        const int steps = delay / picoseconds_per_step;
        // Rejects a delay between two steps and one beyond the third. Zero is rejected as well,
        // since no delay has to be expressed by the off choice.
        INTERNAL_ASSERT_TEXT(delay % picoseconds_per_step == 0 && steps >= 1 && steps <= k_steps,
                             "Unexpected delay value");
        return first_setting + steps - 1;
    }
    // Reached only when the choice is neither off nor in the table.
    INTERNAL_ERROR("Unexpected Duty Cycle Enum");
}

// The device's own slew rate is ASMDB_NO_SETTING, which writes nothing.
constexpr ASMIO_PROPERTY k_slew_rate(CGA_INT_SLEW_RATE, "Illegal SLEW RATE setting");

// Both strength rows build the same class with a different driver. The slew rate has two rows
// under one name, because its third arch group type applies to a different set of blocks. The
// output enable needs no parameter: the presence of an output buffer is enough for a 1.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_SET_PULLDOWN_STRENGTH",
     ASMIO_MIO,
     {ASMDB_AT_IO_PULLDOWN_STRENGTH},
     asmio_new<ASMIO_MIO_SET_STRENGTH>(k_pull_down)},
    {"ASMIO_MIO_SET_PULLUP_STRENGTH",
     ASMIO_MIO,
     {ASMDB_AT_IO_PULLUP_STRENGTH},
     asmio_new<ASMIO_MIO_SET_STRENGTH>(k_pull_up)},
    {"ASMIO_MIO_SET_DRIVE_STRENGTH",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_DRIVE_STRENGTH},
     asmio_new<ASMIO_MIO_SET_DRIVE_STRENGTH>()},
    {"ASMIO_MIO_USE_BUS_HOLD", ASMIO_EVERY_MIO, {ASMDB_AT_IO_BUS_HOLD}, asmio_new<ASMIO_MIO_USE_BUS_HOLD>()},
    {"ASMIO_MIO_USE_PULL_UP", ASMIO_EVERY_MIO, {ASMDB_AT_IO_WEAK_PULL_UP}, asmio_new<ASMIO_MIO_USE_PULL_UP>()},
    {"ASMIO_MIO_USE_PCI_DIODE_CLAMP",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_PCI_DIODE_CLAMP},
     asmio_copy(CDB_KIND_IO_PAD, {CGA_BOOL_PCI_IO, "Illegal PCI DIODE setting"})},
    {"ASMIO_MIO_SET_SLEW_RATE",
     ASMIO_MIO,
     {ASMDB_AT_IO_SLEW_RATE, ASMDB_AT_IO_SLEW_RATE_B},
     asmio_copy(CDB_KIND_IO_OBUF, k_slew_rate)},
    {"ASMIO_MIO_SET_SLEW_RATE", ASMIO_EVERY_MIO, {ASMDB_AT_IO_SLEW_RATE_C}, asmio_copy(CDB_KIND_IO_OBUF, k_slew_rate)},
    {"ASMIO_MIO_OUTPUT_ENABLE",
     ASMIO_MIO,
     {ASMDB_AT_IO_OUTPUT_ENABLE},
     asmio_ask(CDB_KIND_IO_OBUF, [](const ASMIO_SITE&) { return 1; })},
    {"ASMIO_MIO_OUTPUT_DUTY_CYCLE",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OUTPUT_DUTY_CYCLE},
     asmio_ask(CDB_KIND_IO_OBUF, adjust_duty_cycle, [] { asmio_require_family_except({DEV_FAMILY_GALTOR}); })},
};

} // namespace
