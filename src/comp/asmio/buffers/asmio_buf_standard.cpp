// The receivers that a pad's I/O standard switches on.
#include "comp/asmio/buffers/asmio_buffers.h"

#include "comp/h/asmcc_caddy_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/device/dev_pad_info.h"
#include "platform/project/hdb_instance_name.h"

namespace {

using PIN_MODEL = ASMIO_MODULAR_IO_PIN_MODEL;

// The value of CGA_ENUM_IO_RESERVED_TYPE for a pin whose receivers stay off.
constexpr int k_reserved_without_receiver = 3;

bool has_no_receiver(const CDB_ATOM_NODE* pad)
{
    return asmio_read_as(pad, CGA_ENUM_IO_RESERVED_TYPE, "reserved_type") == k_reserved_without_receiver;
}

// The calibration pad test. It is put to the atom as it stands, so only an input buffer can pass.
bool pad_drives_oct_calibration(const CDB_ATOM_NODE* atom, std::initializer_list<DB_INPUT_PORT_TYPE> ports)
{
    return asmio_is_rup_or_rdn_pad(&asmio_get_dev_pad(atom)) && atom->is_io_ibuf() &&
           asmio_drives_termination(atom, ports);
}

// A structured ASIC configures only the blocks that have a target atom.
bool block_exists(const ASMIO_SITE& site)
{
    // Other families configure every block, and only the Castline family needs s_caddy_shack to be
    // set.
    if (!asmio_is_castline_family())
        return true;
    INTERNAL_ASSERT(ASM_MODEL::s_caddy_shack != NULL);
    return ASM_MODEL::s_caddy_shack->get_target_atom(site.block_type(), site.index, true) != nullptr;
}

bool may_receive(const ASMIO_SITE& site)
{
    // The negative pad of a differential pair takes part in receiving without an input buffer of
    // its own. A pad that lacks the flag counts as not negative.
    return site.has(ASMIO_IBUF) || site.atom->get_or(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, false);
}

// The standard in which the pad's input buffer takes the signal.
DEV_IO_STANDARD_ENUM get_received_standard(const CDB_ATOM_NODE* pad)
{
    const ASMIO_STANDARD standard(pad);
    // Only a differential standard is translated, because what its input buffer receives can
    // differ from the standard assigned to the pad.
    return standard.is_differential ? PIN_MODEL::get_correct_io_standard(pad, standard.id) : standard.id;
}

// Chooses the standard of the receiver in two parts: pads in the netlist get a value looked up in
// m_table, and VREF pins get a fixed one through get_pin_setting.
class ASMIO_MIO_SELECT_IOST_DIRT : public ASMIO_GATED<ASMIO_PIN_WRITER> {
public:
    explicit ASMIO_MIO_SELECT_IOST_DIRT(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_GATED<ASMIO_PIN_WRITER>(group, {BLOCK_MIIO_VARIANT_3, BLOCK_CLKN_VARIANT_2, BLOCK_HSIO_VARIANT_5,
                                                BLOCK_MIIO_VARIANT_5, BLOCK_CLKN_VARIANT_4, BLOCK_HSIO_VARIANT_11}),
          m_table(group)
    {
        asmio_require_family_except({DEV_FAMILY_OBRELV, DEV_FAMILY_HALVERNV});
    }

    int query_end_of_phase() override { return 1; }

private:
    static constexpr uint32_t k_reserved_setting = 3;
    static constexpr uint32_t k_vref_setting = 1;

    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        const CDB_ATOM_NODE* pad = site.atom;
        // These families read their outputs back during boundary scan.
        const bool reads_outputs_back = asmio_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON});
        // Outputs without an input buffer matter only in the families that read them back;
        // elsewhere such a pad needs the negative pin flag to get past the next test.
        const bool is_output_only = reads_outputs_back && site.has(ASMIO_OBUF) && !site.has(ASMIO_IBUF);
        if (!pad->is_io_pad() || !(is_output_only || may_receive(site)))
            return std::nullopt;

        const ASMIO_STANDARD standard(pad);
        // A differential pad is judged by its input buffer atom, a single-ended one by the mask of
        // the site or by being read back.
        const bool receives =
            standard.is_differential ? has_differential_receiver(pad) : site.has(ASMIO_IBUF) || is_output_only;
        // The looked-up standard is kept apart from standard, so the replacements below change the
        // setting but not the later decision whether the pad is served.
        DEV_IO_STANDARD_ENUM id = standard.id;
        // An output that is only read back does not use its SSTL or HSTL receiver, so an LVTTL
        // standard takes its place in the lookup.
        if (is_output_only && PIN_MODEL::check_for_xstl_standard(id))
            id = PIN_MODEL::get_lvttl_io_standard(id);
        if (standard.uses_true_input)
            id = PIN_MODEL::get_correct_io_standard(pad, id);

        uint32_t setting = m_table.lookup_iost_setting_in_dirt(id);
        // The reserved setting replaces the looked-up one. Sorrel and Quillon skip the calibration
        // test and honour only the reserved type.
        if (has_no_receiver(pad) || (!reads_outputs_back && pad_drives_oct_calibration(pad, {DB_RUP, DB_RDN})))
            setting = k_reserved_setting;
        // The decision falls last, after the lookup, so m_table is also consulted for pads that
        // end up with no setting.
        return receives && is_served(site, standard) && block_exists(site) ? ASMIO_SETTING(setting) : std::nullopt;
    }

    // A pin that is excused from having a differential buffer must not be read.
    static bool has_differential_receiver(const CDB_ATOM_NODE* pad)
    {
        const CDB_ATOM_NODE* ibuf = asmio_get_input_buffer(pad);
        const HDB_INSTANCE_NAME* name = pad->get_instance_name();
        // The excuse needs both the user's option on this pad and a pair that qualifies for it.
        // Even then the buffer still counts as a receiver; the assertion only makes sure that
        // nothing uses its output.
        if (ibuf && name && HDB_BOOL_OPTION::get_bool_option(name, ACF_IGNORE_DIFFERENTIAL_BUFFER_CHECK) &&
            asmio_pair_skips_buffer_check(pad)) {
            const CDB_ATOM_OTERM* ibuf_oterm = ibuf->get_output_term_by_type(DB_BUFFER_OUT);
            INTERNAL_ASSERT(!cdb_is_connected(ibuf_oterm));
        }
        return ibuf != nullptr;
    }

    // These three block types of a structured ASIC are the differential receivers.
    static bool is_served(const ASMIO_SITE& site, const ASMIO_STANDARD& standard)
    {
        // Other block types serve every pad. The three listed take only the positive pad of a true
        // differential input, so the negative pad gets nothing there.
        return !asmio_is_one_of(site.block_type(),
                                {BLOCK_MIIO_VARIANT_5, BLOCK_CLKN_VARIANT_4, BLOCK_HSIO_VARIANT_11}) ||
               (standard.uses_true_input &&
                asmio_get_dev_pad(site.atom).get_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE));
    }

    ASMIO_SETTING get_pin_setting(int32_t, IO_PIN_TYPE type) override
    {
        // A VREF pin has no atom to take a standard from, hence the constant. Other pins without
        // an atom are left alone.
        return type == IO_PIN_TYPE::VREF ? ASMIO_SETTING(k_vref_setting) : std::nullopt;
    }

    ASMIO_STANDARD_TABLE m_table;
};

ASMIO_SETTING select_input_buffer_standard(const ASMIO_SITE& site)
{
    const CDB_ATOM_NODE* pad = site.atom;
    const CDB_ATOM_NODE* ibuf = site.has(ASMIO_IBUF) ? asmio_get_input_buffer(pad) : nullptr;
    // The standard is translated only for a buffer whose output is used. No buffer, or one with an
    // open output, means that the receiver is off.
    const ASM_IOCSR_INB_STD_ENUM receiver =
        ibuf && asmio_is_connected(ibuf, DB_BUFFER_OUT)
            ? PIN_MODEL::get_io_input_buffer_control_setting(get_received_standard(pad))
            : ASM_IOCSR_INB_STD_OFF;
    // Both exceptions override a working receiver. Off is a setting of its own here, so each pad
    // gets an explicit value and none is left out.
    return has_no_receiver(pad) || pad_drives_oct_calibration(pad, {DB_RZQ_IN}) ? ASM_IOCSR_INB_STD_OFF : receiver;
}

// The SSTL and LVDS buffer before the fifth generation.

constexpr ASMIO_STANDARD_RANGE k_always_sstl_lvds[] = {{DEV_IO_STANDARD_SSTL_2_I, DEV_IO_STANDARD_SSTL_15_II},
                                                       {DEV_IO_STANDARD_LVDS, DEV_IO_STANDARD_HCSL},
                                                       {DEV_IO_STANDARD_BUS_LVDS},
                                                       {DEV_IO_STANDARD_DIFF_SSTL_2_I, DEV_IO_STANDARD_DIFF_SSTL_15_II},
                                                       {DEV_IO_STANDARD_PCML_1_2, DEV_IO_STANDARD_PCML_2_5}};

// The WJW family has another receiver for these.
constexpr ASMIO_STANDARD_RANGE k_hstl_and_lvpecl[] = {
    {DEV_IO_STANDARD_HSTL_15_I, DEV_IO_STANDARD_HSTL_15_II},
    {DEV_IO_STANDARD_HSTL_18_I, DEV_IO_STANDARD_HSTL_18_II},
    {DEV_IO_STANDARD_HSTL_12_I, DEV_IO_STANDARD_HSTL_12_II},
    {DEV_IO_STANDARD_DIFF_LVPECL},
    {DEV_IO_STANDARD_DIFF_HSTL_15_I, DEV_IO_STANDARD_DIFF_HSTL_18_II},
    {DEV_IO_STANDARD_DIFF_HSTL_12_I, DEV_IO_STANDARD_DIFF_HSTL_12_II}};

bool needs_sstl_lvds_buffer(DEV_IO_STANDARD_ENUM standard)
{
    // Must be tested before the table below. In the WJW family these standards answer false, and
    // they are not in k_always_sstl_lvds, so they would otherwise fail the assertion as unknown.
    if (asmio_is_in(standard, k_hstl_and_lvpecl))
        return ASM_MODEL::s_base_family != DEV_FAMILY_WJW;
    const bool is_needed = asmio_is_in(standard, k_always_sstl_lvds);
    // False is allowed only for plain single-ended standards; a standard in none of the lists
    // stops the run.
    INTERNAL_ASSERT_TEXT(is_needed || asmio_is_plain_single_ended(standard), "Unknown I/O Standard");
    return is_needed;
}

ASMIO_SETTING process_atom_generic(const ASMIO_SITE& site)
{
    // Outside the Castline family the standard alone decides, and the direction of the pad is not
    // looked at.
    if (!needs_sstl_lvds_buffer(asmio_read_io_standard(site.atom)) || !block_exists(site))
        return std::nullopt;
    // Castline also wants a pad that can receive and, for a differential standard, one whose
    // DB_PAD_OUT is connected.
    if (asmio_is_castline_family() && (!may_receive(site) || (ASMIO_STANDARD(site.atom).is_differential &&
                                                              !asmio_is_connected(site.atom, DB_PAD_OUT))))
        return std::nullopt;
    return 1;
}

// In the fifth generation two pads of a module share the buffer with a third, whose differential input has priority.

constexpr int32_t k_gpios_per_module = 4;

struct MODULE_ROW {
    // The kind of module, matched against the type that the pin model reports for a pad.
    ASMDB_ARCH_GROUP_BLOCK_TYPE module;
    // Converting a GPIO to this block type gives its place within the module, from 0 to 3.
    ASMDB_ARCH_GROUP_BLOCK_TYPE position;
    const char* obrel_table; // from four times the module's index plus a position to the GPIO
    // Null where the family has no such module, as is obrel_table; find_obrelv_sharer asserts on
    // it.
    const char* pendrow_table;
};

// The same table name can stand in different rows for the two columns: io_4iomodule_to_gpio
// belongs to BLOCK_IO_MODULE in one and to BLOCK_IO_MODULE_P5 in the other. A row must therefore
// be read together with its column.
constexpr MODULE_ROW k_modules[] = {
    {BLOCK_IO_MODULE, BLOCK_IO_MODULE_POSITION, "io_4iomodule_to_gpio", "io_4iomodule_to_gpio_a"},
    {BLOCK_IO_MODULE_H, BLOCK_IO_MODULE_H_POSITION, "io_4iomodule_h_to_gpio_h", "io_4iomodule_h_to_gpio"},
    {BLOCK_IO_MODULE_VREF, BLOCK_IO_MODULE_VREF_POSITION, "io_4iomodule_vref_to_gpio_vref", nullptr},
    {BLOCK_IO_MODULE_VREF_H, BLOCK_IO_MODULE_VREF_H_POSITION, "io_4iomodule_vref_h_to_gpio_vref_h",
     "io_4iomodule_vref_h_to_gpio"},
    {BLOCK_IO_MODULE_P5, BLOCK_IO_MODULE_P5_POSITION, nullptr, "io_4iomodule_to_gpio"},
    {BLOCK_IO_MODULE_H_P5, BLOCK_IO_MODULE_H_P5_POSITION, nullptr, "io_4iomodule_h_p5_to_gpio"},
};

// Both answer -1 for a pad that shares with none.
int32_t find_obrelv_sharer(int32_t gpio)
{
    // The position whose differential input takes the buffer away from positions 2 and 3.
    constexpr int32_t k_sharer = 1;
    const PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
    const MODULE_ROW* row =
        std::ranges::find(k_modules, model->get_bcm_block_type_for_io(gpio, BLOCK_IO_MODULE), &MODULE_ROW::module);
    // A pointer to member selects the column by user family, so the lookup below is written once
    // for both.
    const auto column =
        ASM_MODEL::s_user_family == DEV_FAMILY_PENDROWV ? &MODULE_ROW::pendrow_table : &MODULE_ROW::obrel_table;
    // The test for the end of the table must come first, as row->*column would otherwise read past
    // it.
    INTERNAL_ASSERT_TEXT(row != std::end(k_modules) && row->*column, "Unsupported IO BCM ");

    // The model answers -2 when a GPIO has no counterpart, which must not enter the arithmetic
    // below.
    const int32_t module = model->convert_index(gpio, BLOCK_GPIO, row->module);
    INTERNAL_ASSERT_TEXT(module != -2, "io_4iomodule_index != static_cast<DWORD>(-2)");
    const int32_t position = model->convert_index(gpio, BLOCK_GPIO, row->position);
    INTERNAL_ASSERT_TEXT(position != -2, "io_4iomodule_subindex != static_cast<DWORD>(-2)");
    // For module 5 and position 2 the entry is 5 * 4 + 1 = 21, and the table turns it into the
    // GPIO of the sharer. Positions 0 and 1 answer -1.
    return position == 2 || position == 3
               ? ASM_MODEL::s_die->convert_index(module * k_gpios_per_module + k_sharer, row->*column)
               : -1;
}

int32_t find_h5_sharer(int32_t gpio)
{
    // Here positions 1 and 2 depend on position 3, so for module 5 the entry is 5 * 4 + 3 = 23.
    // One kind of module and one table are used, so k_modules is not consulted.
    constexpr int32_t k_sharer = 3;
    const PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
    const int32_t position = model->convert_index(gpio, BLOCK_GPIO, BLOCK_IO_MODULE_POSITION);
    const int32_t first = model->convert_index(gpio, BLOCK_GPIO, BLOCK_IO_MODULE) * k_gpios_per_module;
    return position == 1 || position == 2 ? ASM_MODEL::s_die->convert_index(first + k_sharer, "io_4iomodule_to_gpio")
                                          : -1;
}

bool is_true_differential_input(int32_t gpio)
{
    const PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
    // The -1 of a pad that shares with none arrives here unfiltered, so this test has to turn it
    // away before the pad is fetched.
    if (!model->exists_io_pad_pointer(BLOCK_GPIO, gpio))
        return false;
    const CDB_ATOM_NODE* a1_pad = model->get_io_pad_pointer(BLOCK_GPIO, gpio);
    if (!ASMIO_STANDARD(a1_pad).uses_true_input)
        return false;
    INTERNAL_ASSERT(a1_pad->is_io_pad());
    const CDB_ATOM_NODE* ibuf = asmio_get_input_buffer(a1_pad);
    // The standard alone is not enough: the inverted input of the buffer has to be connected as
    // well.
    return ibuf && asmio_is_connected(ibuf, DB_BUFFER_IN_BAR);
}

// Of a standard that the family knows.
bool leaves_sstl_option_alone(DEV_IO_STANDARD_ENUM standard)
{
    return standard == DEV_IO_STANDARD_LVTTL || standard == DEV_IO_STANDARD_LVCMOS ||
           (standard >= DEV_IO_STANDARD_2_5 && standard <= DEV_IO_STANDARD_AGP_1X);
}

// Both fifth-generation families follow the same steps and differ only in how the sharing pad is
// found, which the caller passes in.
ASMIO_SETTING process_atom_of_module(const ASMIO_SITE& site, int32_t (*find_sharer)(int32_t gpio))
{
    // The mask is read with the site's index as a GPIO, whatever the block type of the arch group.
    if (!ASM_MODEL::s_modular_io_pin_model->get_io_mask(BLOCK_GPIO, site.index).test(ASMIO_IBUF))
        return std::nullopt;
    const CDB_ATOM_NODE* ibuf = asmio_get_input_buffer(site.atom);
    // Two near cases differ: a pad marked as an input but without a buffer atom writes 0, while a
    // buffer with an open output writes nothing.
    if (!ibuf)
        return 0;
    if (!asmio_is_connected(ibuf, DB_BUFFER_OUT))
        return std::nullopt;

    const DEV_IO_STANDARD_ENUM standard = get_received_standard(site.atom);
    const bool option = PIN_MODEL::get_LVDS_SSTL_input_option_setting(standard, site.block_type());
    // The shared setting is left alone when the pad's standard does not care about it or when the
    // third pad has a claim on it. The exemption by standard applies to GPIO blocks only, and it
    // also spares the search for the sharer.
    if ((site.block_type() == BLOCK_GPIO && leaves_sstl_option_alone(standard)) ||
        is_true_differential_input(find_sharer(site.index)))
        return std::nullopt;
    // The bool becomes a written 0 or 1, so a receiver that does not need the option still clears
    // it.
    return option;
}

ASMIO_SETTING use_sstl_lvds_buffer(const ASMIO_SITE& site)
{
    // The choice goes by base family; find_obrelv_sharer then tells Pendrowv apart by user family.
    switch (ASM_MODEL::s_base_family) {
    case DEV_FAMILY_OBRELV: return process_atom_of_module(site, find_obrelv_sharer);
    case DEV_FAMILY_HALVERNV: return process_atom_of_module(site, find_h5_sharer);
    default: return process_atom_generic(site);
    }
}

// Only the first writer is a class, as it keeps a lookup table and also handles pins without an
// atom. The other two are asked pad by pad.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_SELECT_IOST_DIRT", ASMIO_MIO, {ASMDB_AT_IO_STANDARD}, asmio_new<ASMIO_MIO_SELECT_IOST_DIRT>()},
    {"ASMIO_MIO_INPUT_BUFFER_IOCSR_STD",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_INPUT_BUFFER_STANDARD},
     asmio_ask(CDB_KIND_IO_PAD, select_input_buffer_standard)},
    {"ASMIO_MIO_SSTL_LVDS_BUFFER_USED",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_SSTL_LVDS_BUFFER_USED},
     asmio_ask(CDB_KIND_IO_PAD, use_sstl_lvds_buffer,
               [] {
                   // These families are refused when the writer is set up, so process_atom_generic
                   // does not have to test for them.
                   asmio_require_family_except({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON, DEV_FAMILY_BORELL});
               })},
};

} // namespace
