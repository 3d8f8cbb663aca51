// Differential outputs, and outputs that carry a PLL's clock.
#include "comp/asmio/buffers/asmio_buffers.h"

#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_atom_io.h"

namespace {

// Only the positive pad of a pair gets a value. In the fifth generation and the Castline family
// the setting is written solely where a true output standard meets a pad with a true output
// buffer, so the value there is 1. Elsewhere each positive pad with an output buffer gets one, and
// a single-ended standard then writes an explicit 0.
ASMIO_SETTING use_differential_output(const ASMIO_SITE& site)
{
    const bool is_differential = ASMIO_STANDARD(site.atom).uses_true_output;
    const DEV_PAD& pad = asmio_get_dev_pad(site.atom);
    // The || binds tighter than the ?:, so either family test picks the first branch.
    const bool has_setting = asmio_is_fifth_generation() || asmio_is_castline_family()
                                 ? is_differential && asmio_has_true_output_buffer(pad)
                                 : site.has(ASMIO_OBUF);
    return has_setting && asmio_is_positive_pad(pad) ? ASMIO_SETTING(is_differential) : std::nullopt;
}

// This table serves only the assertion in get_pseudo_differential_setting: it lists the standards
// that are known and answer false. A row with two names spans the enumerators between them, so
// these rows depend on the order of DEV_IO_STANDARD_ENUM.
constexpr ASMIO_STANDARD_RANGE k_driven_from_one_buffer[] = {{DEV_IO_STANDARD_SSTL_2_I, DEV_IO_STANDARD_SSTL_12},
                                                             {DEV_IO_STANDARD_HSTL_15_I, DEV_IO_STANDARD_HSTL_15_II},
                                                             {DEV_IO_STANDARD_HSTL_18_I, DEV_IO_STANDARD_HSTL_18_II},
                                                             {DEV_IO_STANDARD_HSTL_12_I, DEV_IO_STANDARD_LVDS},
                                                             {DEV_IO_STANDARD_LDT},
                                                             {DEV_IO_STANDARD_PCML_1_2}};

// Membership here is the whole answer of get_pseudo_differential_setting. A new standard that
// needs both buffers has to fall inside one of these ranges, or it is either rejected or treated
// as driven from one buffer.
constexpr ASMIO_STANDARD_RANGE k_driven_from_two_buffers[] = {
    {DEV_IO_STANDARD_LVDS_E_1R, DEV_IO_STANDARD_LVDS_E_3R},
    {DEV_IO_STANDARD_RSDS_E_3R, DEV_IO_STANDARD_HCSL},
    {DEV_IO_STANDARD_BUS_LVDS, DEV_IO_STANDARD_DIFF_LVPECL},
    {DEV_IO_STANDARD_DIFF_HSTL_15_I, DEV_IO_STANDARD_DIFF_HSTL_18_II},
    {DEV_IO_STANDARD_DIFF_HSTL_12_I, DEV_IO_STANDARD_DIFF_HSUL_12},
    {DEV_IO_STANDARD_DIFF_SSTL_2_I, DEV_IO_STANDARD_DIFF_SSTL_12},
    {DEV_IO_STANDARD_MINI_LVDS_E_3R, DEV_IO_STANDARD_PCML_2_5}};

bool get_pseudo_differential_setting(DEV_IO_STANDARD_ENUM standard)
{
    // A standard found in neither table that is not plain single-ended either stops the run, so a
    // newly added enumerator cannot slip through as false.
    const bool is_pseudo_differential = asmio_is_in(standard, k_driven_from_two_buffers);
    INTERNAL_ASSERT_TEXT(is_pseudo_differential || asmio_is_plain_single_ended(standard) ||
                             asmio_is_in(standard, k_driven_from_one_buffer),
                         "Unknown I/O Standard");
    return is_pseudo_differential;
}

const CDB_ATOM_NODE* get_only_source(const CDB_ATOM_NODE* atom)
{
    // Null covers three cases that callers treat alike: no input, more than one input, and a
    // single input without a source node.
    return atom->iterms().size() == 1 ? atom->iterms()[0]->get_source_node() : nullptr;
}

// The atom that a pad's data come from.
struct DATA_SOURCE {
    explicit DATA_SOURCE(const CDB_ATOM_NODE* pad)
    {
        // The walk runs backwards from the pad to its output buffer and on to whatever feeds
        // DB_OBUF_IN. A break at either step leaves source null and both flags false.
        const CDB_ATOM_NODE* obuf = get_only_source(pad);
        const CDB_ATOM_NODE* source = obuf ? obuf->get_source_node(DB_OBUF_IN) : nullptr;
        // In the Galtor family a source that itself has a single input is stepped through, and the
        // atom behind it is examined instead. Asking get_only_source in the condition guarantees
        // that source is still not null after the step.
        if (source && ASM_MODEL::s_base_family == DEV_FAMILY_GALTOR && get_only_source(source)) {
            source = get_only_source(source);
            is_external_clock = ASM_MODEL::s_ddb_proxy->get_die_info()->get_int_data(source->get_location_index(),
                                                                                     DEV_DIE_INFO_INT_SUBTYPE) ==
                                DEV_PHYS_IMPL_EXTERNAL_CLKBUF;
        }
        // The routing element is taken from the atom reached after the Galtor step, not from the
        // direct driver of the buffer. An atom without a routing element does not count as a
        // clock.
        const CDB_RE_NODE* node = source ? source->get_routing_element() : nullptr;
        is_clock = node && asmio_is_one_of(node->get_re_type(),
                                           {CDB_RE_CLOCK_OUT_SOURCE_A_ENUM, CDB_RE_CLOCK_OUT_SOURCE_B_ENUM});
    }

    // Set from the routing element alone, independently of is_external_clock, which can become
    // true only in the Galtor family.
    bool is_clock = false;
    bool is_external_clock = false; // such a clock reaches both pins by a path of its own
};

// Whether the two buffers of a differential pair are fed from one signal.
bool pair_shares_data(const CDB_ATOM_NODE* pad)
{
    const DATA_SOURCE own(pad);
    // A clock is shared unless it is external. For other data the pad's own flag decides, and a
    // pad that lacks the flag counts as sharing.
    const bool shares = own.is_clock ? !own.is_external_clock : pad->get_or(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, true);
    const CDB_ATOM_NODE* complement = CUT_ATOM_IO::get_complement_pad(pad);
    if (complement && asmio_is_fifth_generation())
        INTERNAL_ASSERT_TEXT(complement->iterms().size() == 1, "loop_counter == 1");
    // With no complement, or one without a single source, there is nothing to compare, so the
    // pad's own answer stands.
    if (!complement || !get_only_source(complement))
        return shares;
    // When the complement carries a clock, the pad's own flag no longer matters; only an external
    // clock on this pad prevents sharing.
    if (DATA_SOURCE(complement).is_clock)
        return !own.is_external_clock;
    // One flag of the two is enough. The complement's flag defaults to false, unlike the pad's
    // own, so a missing flag there adds nothing: own false and complement missing gives false, own
    // false and complement true gives true.
    return shares || complement->get_or(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, false);
}

class ASMIO_MIO_USE_PSEUDO_DIFFERENTIAL_OUTPUT : public ASMIO_GATED<ASMIO_WRITER> {
public:
    explicit ASMIO_MIO_USE_PSEUDO_DIFFERENTIAL_OUTPUT(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_GATED<ASMIO_WRITER>(group), m_table(group)
    {
        asmio_require_modular_io_family();
    }

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        const CDB_ATOM_NODE* pad = site.atom;
        // The writer may be handed other atoms than pads, and the standard below is read from a
        // pad, so they leave first.
        if (!pad->is_io_pad() || !site.has(ASMIO_OBUF))
            return std::nullopt;
        const ASMIO_STANDARD standard(pad);
        // The value is worked out before it is known whether this pad gets one. In the fifth
        // generation an unknown standard therefore fails the assertion even on a negative pad.
        const uint32_t setting = asmio_is_fifth_generation() ? get_pseudo_differential_setting(standard.id)
                                                             : m_table.lookup_iost_setting_in_dirt(standard.id);
        // The tests run from left to right, so the netlist walk of pair_shares_data happens only
        // for true differential standards. Such a pad gets no setting when its two buffers are fed
        // from different signals.
        const bool has_setting = !standard.is_differential || standard.is_pseudo_differential || pair_shares_data(pad);
        return has_setting && asmio_is_positive_pad(asmio_get_dev_pad(pad)) ? ASMIO_SETTING(setting) : std::nullopt;
    }

    ASMIO_STANDARD_TABLE m_table;
};

// A parameter of an output buffer that only the true differential driver has.
ASMIO_SETTING read_true_output_parameter(const ASMIO_SITE& site, CGA_INT_DATA_ENUM id, const char* failure)
{
    // The parameter belongs to the output buffer, while the standard that decides about it is read
    // from the pad of the same site.
    if (!site.atom->is_io_obuf())
        return std::nullopt;
    const ASMIO_STANDARD standard(site.pad());
    if (!standard.uses_true_output)
        return std::nullopt;
    // The buffer is demanded only after the standard is known to use true output, so pads of other
    // standards may lack one.
    asmio_require_true_output_buffer(site.atom, standard);
    return asmio_read(site.atom, id, failure);
}

ASMIO_SETTING set_pre_emphasis(const ASMIO_SITE& site)
{
    return read_true_output_parameter(site, CGA_INT_PRE_EMPHASIS, "Illegal Pre-Emphasis setting");
}

// Works in two stages that share m_written_indices. get_setting records each buffer that has a
// VOD, and the end of the phase then gives the medium setting to the HIO pins that were not
// recorded. The second stage is right only after all sites have been visited.
class ASMIO_MIO_SET_VOD : public ASMIO_GATED<ASMIO_WRITER> {
public:
    using ASMIO_GATED::ASMIO_GATED;

    int query_end_of_phase() override { return 1; }

    // The indexes of the walk are those of HIOs, and mean nothing to an arch group of another block type.
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override
    {
        if (!m_force_medium || get_block_type() != BLOCK_HIO)
            return;
        // The walk covers every I/O pad of the die, not just those in the netlist, because the
        // pins to be filled in are the ones that no atom led to.
        for (const DEV_GLOBAL_ID gid : s_ddb_proxy->get_die_info()->get_global_ids(DEV_ELEMENT_IO_PAD)) {
            const DEV_PAD* pad = s_ddb_proxy->get_pad_info()->get_pad_by_global_id(gid);
            ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
            const int32_t index = s_modular_io_pin_model->look_up_io_block_type_and_index(gid, block_type);
            // The null test must come before asmio_get_partner_index, which is given the
            // dereferenced pad. Looking up the partner as well protects a pair written through one
            // half: if index 8 was written and its partner is 9, the walk skips 9 too.
            if (pad && block_type == BLOCK_HIO && !m_written_indices.contains(index) &&
                !m_written_indices.contains(asmio_get_partner_index(*pad)))
                write(index, k_medium_setting, streams);
        }
    }

private:
    static constexpr uint32_t k_low_setting = 1;
    static constexpr uint32_t k_medium_setting = 2;

    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        // The index is recorded whatever the value is, so a pin with a VOD of its own is not
        // overwritten at the end of the phase.
        const ASMIO_SETTING vod = read_true_output_parameter(site, CGA_INT_VOD, "Illegal VOD setting");
        if (vod)
            m_written_indices.insert(site.index);
        // Only the low setting is raised: 1 becomes 2, while a 3 stays 3. An empty setting
        // compares unequal to 1 and passes through empty.
        return m_force_medium && vod == k_low_setting ? k_medium_setting : vod;
    }

    bool m_force_medium =
        asmio_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON}) && cfg_is_on("force_VOD_setting_to_medium");
    std::set<int32_t> m_written_indices;
};

// The select between the core's data and a PLL's clock.

// What drives the output buffer, seen through a clock buffer; null when its data are open or constant.
const CDB_ATOM_NODE* find_data_source(const ASMIO_SITE& site)
{
    const CDB_ATOM_NODE* source = site.atom->get_source_node(DB_OBUF_IN);
    // A clock buffer whose DB_IN_CLOCK has no source is returned itself, so null still means that
    // the output buffer has no source.
    const CDB_ATOM_NODE* clock = source && source->is_clkbuf() ? source->get_source_node(DB_IN_CLOCK) : nullptr;
    return clock ? clock : source;
}

bool is_external_clock_source(const CDB_ATOM_NODE* atom)
{
    // The PLL test guards the read of int_data, which is made for PLL atoms only.
    return atom->is_pll() && asmio_get_phys_impl(atom, "int_data") == DEV_PHYS_IMPL_EXTERNAL_CLKBUF;
}

// The answer is 1 or nothing; 0 is never written.
ASMIO_SETTING select_core_pll(const ASMIO_SITE& site)
{
    const CDB_ATOM_NODE* source = find_data_source(site);
    // Open or constant data leave here, before the assertion, so a differential pad related to a
    // PLL may have them.
    if (!source)
        return std::nullopt;
    if (is_external_clock_source(source))
        return 1;
    INTERNAL_ASSERT_TEXT(!ASMIO_STANDARD(site.pad()).is_differential ||
                             !asmio_get_dev_pad(site.pad()).get_bool_data(DEV_PAD_BOOL_IS_PLL_RELATED),
                         "You can't use differential IO on PLL clock out pin that is not connected directly to an "
                         "external clock buffer connected to the counter 0 output of a PLL.");
    return std::nullopt;
}

// Differs from select_core_pll in accepting a PLL's extclk output as well, and in leaving other
// sources without an assertion.
ASMIO_SETTING select_borell_core_pll(const ASMIO_SITE& site)
{
    const CDB_ATOM_NODE* source = find_data_source(site);
    if (!source || !(is_external_clock_source(source) || source->is_pll_extclk_output()))
        return std::nullopt;
    // For a differential standard only the positive pad holds the select; a single-ended pad holds
    // its own.
    const bool has_select = !ASMIO_STANDARD(site.pad()).is_differential ||
                            asmio_get_dev_pad(site.pad()).get_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE);
    return has_select ? ASMIO_SETTING(1) : std::nullopt;
}

// The positive pad holds the selects of both pads of a pair, one in each arch group.
class ASMIO_MIO_CLX_CORE_PLL_SELECT : public ASMIO_GATED<ASMIO_WRITER> {
public:
    using ASMIO_GATED::ASMIO_GATED;

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        const CDB_ATOM_NODE* source = site.atom->is_io_obuf() ? find_data_source(site) : nullptr;
        if (!source || !is_external_clock_source(source))
            return std::nullopt;
        // The parity of the source's z location picks the arch group. With z = 2 the select is 1,
        // so the group with index 1 writes a 1 and the group with index 0 writes nothing; with z =
        // 3 it is the other way round.
        const int z = s_ddb_proxy->get_die_info()->get_location(source->get_location_index())[DEV_LOCATION_Z];
        const int32_t select = z % 2 == 0 ? 1 : 0;
        return select == site.group_index() ? ASMIO_SETTING(1) : std::nullopt;
    }

    // Overridden only to redirect the index: the setting found for a negative pad is written at
    // its partner's index, so both selects of a pair end up at the positive pad.
    void process_io(const ASMIO_SITE& site, ASMDB_SETTING_STREAMS& streams) override
    {
        const DEV_PAD& pad = asmio_get_dev_pad(site.atom);
        const bool is_positive = pad.get_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE);
        write(is_positive ? site.index : asmio_get_partner_index(pad), get_setting(site), streams);
    }
};

template <DEV_FAMILY_ENUM... FAMILIES>
void require_user_family()
{
    // The list is a template argument so that each instance is a plain function without
    // parameters, as the writer table needs. It tests the user family, which can be narrower than
    // the base family tested elsewhere.
    INTERNAL_ASSERT_TEXT(asmio_is_one_of(ASM_MODEL::s_user_family, {FAMILIES...}),
                         "Unexpected Family for IO archgroup");
}

// Each row ties a writer name and a set of blocks to the arch group type it serves and to a
// factory. asmio_ask wraps a free function and can add a family check, while asmio_new builds a
// class that needs state or an end of phase. Two rows share select_core_pll and differ in the arch
// group type and the families they accept.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_USE_DIFFERENTIAL_OUTPUT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_DIFFERENTIAL_OUTPUT},
     asmio_ask(CDB_KIND_IO_PAD, use_differential_output, asmio_require_modular_io_family)},
    {"ASMIO_MIO_USE_PSEUDO_DIFFERENTIAL_OUTPUT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_PSEUDO_DIFFERENTIAL_OUTPUT},
     asmio_new<ASMIO_MIO_USE_PSEUDO_DIFFERENTIAL_OUTPUT>()},
    {"ASMIO_MIO_SET_VOD", ASMIO_EVERY_MIO, {ASMDB_AT_IO_VOD}, asmio_new<ASMIO_MIO_SET_VOD>()},
    {"ASMIO_MIO_SET_PRE_EMPHASIS_AMPLITUDE", ASMIO_EVERY_MIO, {ASMDB_AT_IO_PRE_EMPHASIS}, asmio_ask(set_pre_emphasis)},
    {"ASMIO_MIO_CORE_PLL_SELECT",
     ASMIO_MIO,
     {ASMDB_AT_IO_CORE_PLL_SELECT},
     asmio_ask(
         CDB_KIND_IO_OBUF, select_core_pll,
         require_user_family<DEV_FAMILY_SORREL, DEV_FAMILY_SORREL_SECURE, DEV_FAMILY_QUILLON, DEV_FAMILY_SORREL_II>)},
    {"ASMIO_MIO_GALTOR_CORE_PLL_SELECT",
     ASMIO_MIO,
     {ASMDB_AT_IO_GALTOR_CORE_PLL_SELECT},
     asmio_ask(CDB_KIND_IO_OBUF, select_core_pll, require_user_family<DEV_FAMILY_GALTOR>)},
    {"ASMIO_MIO_BORELL_CORE_PLL_SELECT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_BORELL_CORE_PLL_SELECT},
     asmio_ask(CDB_KIND_IO_OBUF, select_borell_core_pll,
               require_user_family<DEV_FAMILY_WJW_LOGIC, DEV_FAMILY_OBRELV, DEV_FAMILY_HALVERNV_LITE,
                                   DEV_FAMILY_PENDROWV, DEV_FAMILY_HALVERNV, DEV_FAMILY_WJW, DEV_FAMILY_BORELL>)},
    {"ASMIO_MIO_CLX_CORE_PLL_SELECT",
     ASMIO_MIO,
     {ASMDB_AT_IO_CLX_CORE_PLL_SELECT},
     asmio_new<ASMIO_MIO_CLX_CORE_PLL_SELECT>()},
};

} // namespace
