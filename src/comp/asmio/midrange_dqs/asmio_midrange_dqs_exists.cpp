// Which parts of an Obrel V or Pendrow V DQS group are in use, and which of two variants some are.
#include "comp/asmio/midrange_dqs/asmio_midrange_dqs.h"

#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"

#include <set>

namespace {

using RULE = std::function<ASMIO_SETTING(const ASMIO_DQS_SITE&)>;

// The number of DB_DELAY_CTRL_IN inputs that exists_under_control has checked on a chain.
constexpr int k_delay_controls = 5;
// The places of the die's DQS groups that the processor system can take for its memory.
constexpr int k_processor_io_positions[] = {8, 9};

// A false condition gives no setting instead of a 0. The rules run once for each atom, and one
// that does not match must not write a 0 over the 1 of another atom in the same group.
ASMIO_SETTING set_if(bool condition)
{
    return condition ? ASMIO_SETTING(1) : std::nullopt;
}

bool is_any(const ASMIO_DQS_SITE& site, ASMIO_USAGES usages)
{
    return asmio_is_one_of(site.usage(), usages);
}

RULE exists_for(ASMIO_USAGES usages)
{
    // The rule keeps its own copy of the usages, since it lives on in the static map after the
    // braced list of the call is gone.
    const std::vector<ASMIO_IO_USAGE_ENUM> list(usages);
    return [=](const ASMIO_DQS_SITE& site) { return set_if(std::ranges::count(list, site.usage()) != 0); };
}

// A part of one of these usages is in use when its input is connected, even to a constant.
RULE exists_with_input(std::initializer_list<std::pair<ASMIO_USAGES, DB_INPUT_PORT_TYPE>> cases)
{
    // Both levels are copied, the cases and the usages within each, for the same reason as in
    // exists_for.
    std::vector<std::pair<std::vector<ASMIO_IO_USAGE_ENUM>, DB_INPUT_PORT_TYPE>> list;
    for (const auto& [usages, port] : cases)
        list.emplace_back(usages, port);
    // The port to look at depends on the usage. For ASMDB_AT_MIO_DQS_LFIFO_EXISTS, an atom of
    // usage ASMIO_DQS_LFIFO is judged by DB_LFIFO_READ_DATA_ENABLE, while the two DDIO stages are
    // judged by DB_ARESET. A matching atom with an open input gives nothing, like an atom of
    // another usage.
    return [=](const ASMIO_DQS_SITE& site) {
        const ASMIO_IO_USAGE_ENUM usage = site.usage();
        for (const auto& [usages, port] : list)
            if (std::ranges::count(usages, usage) && asmio_is_connected(site.atom, port))
                return ASMIO_SETTING(1);
        // Spelled as an empty ASMIO_SETTING because the lambda deduces its return type, and both
        // returns must have the same one.
        return ASMIO_SETTING();
    };
}

// Goes from the input to the output that drives it and on to that output's atom. The port must
// have a real driver: an open or constant clock stops at the first assertion and is not reported
// as "no phase select".
bool is_driven_by_phase_select(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    INTERNAL_ASSERT(cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd());
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    INTERNAL_ASSERT(oterm != NULL);
    const CDB_ATOM_NODE* clkphase = oterm->get_my_node();
    INTERNAL_ASSERT(clkphase != NULL);
    return clkphase->is_clk_phase_select();
}

// In contrast to exists_for, a matching atom answers either way: 1 when a phase select drives the
// clock, 0 when something else does.
RULE clocked_by_phase_select(ASMIO_USAGES usages, DB_INPUT_PORT_TYPE port)
{
    const std::vector<ASMIO_IO_USAGE_ENUM> list(usages);
    return [=](const ASMIO_DQS_SITE& site) -> ASMIO_SETTING {
        // The usage is tested first, because the clock port is required to be driven only on the
        // stages listed.
        if (!std::ranges::count(list, site.usage()))
            return std::nullopt;
        return is_driven_by_phase_select(site.atom, port);
    };
}

// use_half_rate and switch_half_rate share this list, so the static and the dynamic setting are
// answered by the same stages.
constexpr ASMIO_USAGES k_half_rate_stages = {ASMIO_DQS_DDIO_OUT_DQSENA_HI, ASMIO_DQS_DDIO_OUT_DQSENA_LO,
                                             ASMIO_DQS_DDIO_OUT_RTENA, ASMIO_DDIO_OUT_LFIFO_HR_LO,
                                             ASMIO_DDIO_OUT_LFIFO_HR_HI};

ASMIO_SETTING use_half_rate(const ASMIO_DQS_SITE& site)
{
    if (!is_any(site, k_half_rate_stages))
        return std::nullopt;
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_OE_DATA_IN);
    // Only an input tied to VCC gives 0. An open input, one tied to GND and one with a driver all
    // give 1, so a stage switched at run time also has 1 here, next to the 1 from
    // switch_half_rate.
    return !(cdb_is_connected(iterm) && iterm->is_vcc());
}

// The group's logic block switches the half rate at run time.
ASMIO_SETTING switch_half_rate(const ASMIO_DQS_SITE& site)
{
    if (!is_any(site, k_half_rate_stages))
        return std::nullopt;
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_OE_DATA_IN);
    // A stage without a driver on this input answers with a definite 0; only atoms of other usages
    // leave the setting open.
    if (!cdb_is_driven(iterm))
        return 0;
    // A driver of any kind is not enough for the 1 below: it is checked to be the half-rate bypass
    // output of a DQS configuration block.
    asmio_check_driver(iterm, {{DB_OPORT_DQS_HALF_RATE_BYPASS},
                               "port_type == DB_OPORT_DQS_HALF_RATE_BYPASS",
                               CDB_KIND_DQS_CONFIG,
                               "dqsconfig->is_dqs_config()",
                               nullptr});
    return 1;
}

// The termination of an output-enable DDIO stage can be timed by the read latency of the group's LFIFO.
ASMIO_SETTING terminate_from_lfifo(const ASMIO_DQS_SITE& site)
{
    switch (site.usage()) {
    // A plain register settles the question with 0 and its inputs are not looked at; only the DDIO
    // stage goes on to the LFIFO.
    case ASMIO_DQS_FF_RTENA: return 0;
    case ASMIO_DQS_DDIO_OE_RTENA: break;
    default: return std::nullopt;
    }
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_OCT_ENABLE_IN);
    if (!cdb_is_driven(iterm))
        return 0;
    const CDB_ATOM_OTERM* oterm = asmio_check_driver(
        iterm, {{DB_OPORT_OCT_LFIFO}, "port_type == DB_OPORT_OCT_LFIFO", CDB_KIND_LFIFO, "lfifo->is_lfifo()", nullptr});
    // A connection to the LFIFO does not suffice. With a latency of 0 the setting is 0 although
    // the LFIFO drives the input; with a latency of 3 it is 1.
    return asmio_read(oterm->get_my_node(), CGA_INT_LFIFO_OCT_LATENCY, "Illegal DQS atom state") != 0;
}

// A delay chain under dynamic control takes all its control bits from the group's configuration block.
RULE exists_under_control(ASMIO_IO_USAGE_ENUM usage, DB_OUTPUT_PORT_TYPE source)
{
    // The usage and the output port are captured by value, so one function serves the T7, T9 and
    // both T11 chains.
    return [=](const ASMIO_DQS_SITE& site) -> ASMIO_SETTING {
        if (site.usage() != usage)
            return std::nullopt;
        // The inputs are checked before the 1 is returned, all against the same output port of the
        // configuration block. Only a chain of the wanted usage is checked, so other chains may
        // have constant or open controls.
        asmio_check_drivers(
            site.atom, DB_DELAY_CTRL_IN, k_delay_controls,
            {{source}, "port_type == dyn_source", CDB_KIND_DQS_CONFIG, "config->is_dqs_config()", nullptr},
            "cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
        return 1;
    };
}

// The one place that ties a type to its rule. The map is a local static, built on first use, so it
// is ready when list_types asks for it during the initialization of k_writers.
const std::map<ASMDB_ARCH_GROUP_TYPE, RULE>& get_rules()
{
    static const std::map<ASMDB_ARCH_GROUP_TYPE, RULE> s_rules = {
        {ASMDB_AT_MIO_DQS_USE_ENABLE_CTRL, exists_for({ASMIO_DQS_DELAY_CHAIN})},
        {ASMDB_AT_MIO_DQS_OCT_2X_EXISTS, exists_for({ASMIO_OCT_2X_FF})},
        {ASMDB_AT_MIO_DQS_LFIFO_EXISTS,
         exists_with_input({{{ASMIO_DDIO_OUT_LFIFO_HR_LO, ASMIO_DDIO_OUT_LFIFO_HR_HI}, DB_ARESET},
                            {{ASMIO_DQS_LFIFO}, DB_LFIFO_READ_DATA_ENABLE}})},
        {ASMDB_AT_MIO_DQS_VFIFO_EXISTS,
         exists_with_input({{{ASMIO_DQS_ENABLE_CTRL, ASMIO_DQS_VFF_DQSENA}, DB_DYNAMIC_MODE_IN},
                            {{ASMIO_DQS_DDIO_OUT_DQSENA_HI, ASMIO_DQS_DDIO_OUT_DQSENA_LO}, DB_ARESET}})},
        {ASMDB_AT_MIO_DQS_ADDR_PHASE_EXISTS, exists_for({ASMIO_CLK_PHASE_ADDR_SELECT})},
        {ASMDB_AT_MIO_DQS_DQS_2X_PHASE_EXISTS, exists_for({ASMIO_CLK_PHASE_DQS_2X_SELECT})},
        {ASMDB_AT_MIO_DQS_DQS_PHASE_EXISTS, exists_for({ASMIO_CLK_PHASE_DQS_SELECT})},
        {ASMDB_AT_MIO_DQS_LFIFO_USED, exists_for({ASMIO_DQS_LFIFO})},
        {ASMDB_AT_MIO_DQS_DQ_PHASE_EXISTS, exists_for({ASMIO_CLK_PHASE_DQ_SELECT})},
        {ASMDB_AT_MIO_DQS_IR_FIFO_WRITE_ENABLE_EXISTS,
         [](const ASMIO_DQS_SITE& site) {
             // The usage alone is not enough here: the write enable must have a driver as well, or
             // the setting stays open.
             return set_if(site.usage() == ASMIO_IR_FIFO_USERDES &&
                           asmio_is_driven(site.atom, DB_IR_FIFO_WRITE_ENABLE));
         }},
        {ASMDB_AT_MIO_DQS_OCT_RTENA_EXISTS, exists_for({ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_FF_RTENA})},
        {ASMDB_AT_MIO_DQS_OCT_RTENA_PHASE_CLOCK,
         clocked_by_phase_select({ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_FF_RTENA}, DB_CLOCK)},
        {ASMDB_AT_MIO_DQS_HALF_RATE_BYPASS, use_half_rate},
        {ASMDB_AT_MIO_DQS_HALF_RATE_DYNAMIC_BYPASS, switch_half_rate},
        {ASMDB_AT_MIO_DQS_SEQ_HR_PHASE_EXISTS, exists_for({ASMIO_CLK_PHASE_SEQ_HR_SEL})},
        {ASMDB_AT_MIO_DQS_DDIO_OUT_RTENA_EXISTS, exists_for({ASMIO_DQS_DDIO_OUT_RTENA})},
        {ASMDB_AT_MIO_DQS_DDIO_OUT_RTENA_PHASE_CLOCK,
         clocked_by_phase_select({ASMIO_DQS_DDIO_OUT_RTENA}, DB_CLOCK_HIGH)},
        {ASMDB_AT_MIO_DQS_DQSENA_PHASE_CLOCK,
         clocked_by_phase_select({ASMIO_DQS_DDIO_OUT_DQSENA_HI, ASMIO_DQS_DDIO_OUT_DQSENA_LO}, DB_CLOCK_HIGH)},
        {ASMDB_AT_MIO_DQS_OCT_FROM_LFIFO, terminate_from_lfifo},
        {ASMDB_AT_MIO_DQS_LFIFO_PHASE_CLOCK,
         clocked_by_phase_select({ASMIO_DDIO_OUT_LFIFO_HR_LO, ASMIO_DDIO_OUT_LFIFO_HR_HI}, DB_CLOCK_HIGH)},
        {ASMDB_AT_MIO_DQS_POSTAMBLE_ZERO_PHASE_EXISTS, exists_for({ASMIO_CLK_PHASE_PST_0PHASE_SELECT})},
        {ASMDB_AT_MIO_DQS_POSTAMBLE_PHASE_EXISTS, exists_for({ASMIO_CLK_PHASE_PST_SELECT})},
        {ASMDB_AT_MIO_DQS_T11_ENABLE_DYNAMIC_CONTROL,
         exists_under_control(ASMIO_DQS_T11_ENABLE_DELAY_CHAIN, DB_OPORT_T11_ENABLE_DELAY_SETTING)},
        {ASMDB_AT_MIO_DQS_T11_DISABLE_DYNAMIC_CONTROL,
         exists_under_control(ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN, DB_OPORT_T11_DISABLE_DELAY_SETTING)},
        {ASMDB_AT_MIO_DQS_T7_DYNAMIC_CONTROL, exists_under_control(ASMIO_DQS_T7_DELAY_CHAIN, DB_T7_DELAY_SETTING)},
        {ASMDB_AT_MIO_DQS_T9_RTENA_DYNAMIC_CONTROL,
         exists_under_control(ASMIO_DQS_T9_DELAY_RTENA, DB_OPORT_T9_RTENA_DELAY_SETTING)},
        {ASMDB_AT_MIO_DQS_VFIFO_DQSENA_EXISTS, exists_for({ASMIO_DQS_VFF_DQSENA})},
    };
    return s_rules;
}

// Takes the types from the keys of the rule map, so a type added there is registered by itself and
// process_atom finds a rule for each type in the row.
std::vector<ASMDB_ARCH_GROUP_TYPE> list_types()
{
    std::vector<ASMDB_ARCH_GROUP_TYPE> types;
    for (const auto& [type, rule] : get_rules())
        types.push_back(type);
    return types;
}

// Works in two steps that share m_hps_written_dqs_indexes: process_atom writes what the atoms say
// and notes the index, then process_end_of_phase fills in the processor system's groups that were
// not noted. The second step relies on the first being finished for all atoms.
class ASMIO_MIO_OBRELV_DQS_EXISTS_ATOM : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    using ASMIO_MIO_DQS_ARCH_GROUP::ASMIO_MIO_DQS_ARCH_GROUP;

    // Goes with process_end_of_phase below, which has its work to do once the atoms are through.
    int query_end_of_phase() override { return 1; }

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // Without a valid index there is nowhere to write, so the rule and its assertions are
        // skipped for such an atom.
        const int32_t index = resolve_obrelv_dqs_index(m_asmdb_arch_group);
        if (!asmio_is_index(index))
            return;
        asmio_get_phys_impl(atom); // the die must know the atom's place
        const auto rule = get_rules().find(m_asmdb_arch_group->get_type());
        INTERNAL_ASSERT_TEXT(rule != get_rules().end(), "unknown arch_type for MIO_DQS_EXISTS_ATOM archgroup");
        const ASMIO_SETTING setting = rule->second({atom, m_asmdb_arch_group, index});
        // An atom without an answer must not claim the group: its index is left out of the set,
        // and the end of the phase can still give the group its idle value.
        if (!setting)
            return;
        // A written 0 claims the group just as a 1 does. If the clock of an LFIFO stage does not
        // come from a phase select, the 0 has to survive, and without this entry the idle value 1
        // would be written after it.
        if (is_hps_case())
            m_hps_written_dqs_indexes.insert(index);
        write(index, setting, streams);
    }

    // The processor system's memory groups that no atom claims get the value of an idle group.
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override
    {
        if (!is_hps_case())
            return;
        const DEV_DIE_INFO& die = *s_ddb_proxy->get_die_info();
        const DEV_ELEMENT_DESC* dqs_desc = s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_DQS_LOGIC);
        // A die without a descriptor for this element gives a count of 0, so the loop does not run
        // and the null descriptor is not used in it.
        const int count = dqs_desc ? die.get_num_elements(dqs_desc) : 0;
        // Of the four types that get here, only ASMDB_AT_MIO_DQS_LFIFO_USED is idle at 0; the
        // other three are idle at 1.
        const uint32_t idle = m_asmdb_arch_group->get_type() == ASMDB_AT_MIO_DQS_LFIFO_USED ? 0 : 1;
        for (int k = 0; k < count; ++k) {
            const DEV_GLOBAL_ID gid = die.get_global_id(dqs_desc, k);
            INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
            // Starts at 0, which is not one of the processor positions, so a group whose position
            // is not filled in is passed over.
            int position = 0;
            die.get_int_data(gid, DEV_DIE_INFO_INT_IO_POSITION, &position);
            // The element number k doubles as the DQS index, so it has to count the groups in the
            // same way as resolve_obrelv_dqs_index. If the group at position 8 was written by an
            // atom and the one at 9 was not, only the latter gets the idle value here.
            if (std::ranges::count(k_processor_io_positions, position) &&
                !m_hps_written_dqs_indexes.contains(static_cast<uint32_t>(k)))
                write(k, idle, streams);
        }
    }

private:
    // Both steps ask this same question, so indexes are noted for exactly the types that are
    // filled in later. A type added to the list also needs a fitting idle value in
    // process_end_of_phase.
    bool is_hps_case() const
    {
        return s_ddb_proxy->is_hps_devce() && s_user_family == DEV_FAMILY_OBRELV &&
               asmio_is_one_of(m_asmdb_arch_group->get_type(),
                               {ASMDB_AT_MIO_DQS_LFIFO_EXISTS, ASMDB_AT_MIO_DQS_DQS_PHASE_EXISTS,
                                ASMDB_AT_MIO_DQS_LFIFO_USED, ASMDB_AT_MIO_DQS_LFIFO_PHASE_CLOCK});
    }

    // The DQS indexes that process_atom has written, each held once however many atoms wrote to
    // it. It stays empty outside the processor system case.
    std::set<uint32_t> m_hps_written_dqs_indexes;
};

// A single row serves all types of the rule map; the class looks up the rule by type for each
// atom.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_OBRELV_DQS_EXISTS_ATOM", ASMIO_OBRELV_DQS, list_types(), asmio_new<ASMIO_MIO_OBRELV_DQS_EXISTS_ATOM>()},
};

} // namespace
