// Where the delay chains of an Obrel V or Pendrow V DQS group take their control from, the delay of its DQS enable, the
// power saving of its chains and the read bypass of a pin's dynamic termination.
#include "comp/asmio/asmio_ddr_input_select.h"
#include "comp/asmio/midrange_dqs/asmio_midrange_dqs.h"

#include "comp/h/asmcc_util_export.h"

namespace {

// A delay control comes from one of the two DLLs, the core, or a constant; these devices have no offset controls.
bool is_constant_select(uint32_t select)
{
    // Either level counts, so that process_atom can treat constant inputs as one class when it
    // compares them.
    return select == ASM_DDR_INPUT_SELECT_VCC || select == ASM_DDR_INPUT_SELECT_GND;
}

// Sorts a connected input into constant, core or DLL, in that order. The caller must have filtered
// out open inputs, as the source is followed without a further check of the connection.
uint32_t select_control_input(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm)
{
    const DB_INPUT_PORT_TYPE port = iterm->get_port_type();
    // The level is taken as the atom sees it, after the polarity of the port: VCC on an
    // active-high port and GND on an active-low port both select VCC, the two other pairings
    // select GND.
    if (iterm->is_vcc_or_gnd())
        return iterm->is_vcc() == atom->is_active_high(port) ? ASM_DDR_INPUT_SELECT_VCC : ASM_DDR_INPUT_SELECT_GND;
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    INTERNAL_ASSERT(oterm != NULL);
    const CDB_ATOM_NODE* source = oterm->get_my_node();
    INTERNAL_ASSERT(source != NULL);
    std::vector<CDB_RE_NODE*> core_res;
    // A DLL's signal can still reach the input by way of core routing. Then the select has to name
    // the core, so the route is looked at as well as the kind of the source; an empty list of
    // resources does not count as a route.
    const bool through_core =
        asmcc_find_core_res_to_input(atom, port, iterm->get_port_index(), core_res) && !core_res.empty();
    if (!source->is_dll() || through_core)
        return ASM_DDR_INPUT_SELECT_CORE;
    // The DLL select returned below carries only the choice of the DLL, so an inversion on the way
    // could not be expressed and is ruled out first.
    INTERNAL_ASSERT(!iterm->is_inverted());
    return get_obrelv_dll_source(source, atom, port);
}

// All connected control inputs of a delay chain must agree; constants of either level agree with each other.
class ASMIO_MIO_OBRELV_DQS_DELAY_CHAIN_INPUT_SELECT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    using ASMIO_MIO_DQS_ARCH_GROUP::ASMIO_MIO_DQS_ARCH_GROUP;

    // The first connected input sets the expected select and the later ones are compared with it.
    // If no input is connected, the empty result goes to write as it is.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (!atom->is_dqs_delay_chain())
            return;
        const auto [port, width] = find_controls();
        std::optional<uint32_t> result;
        for (uint16_t index = 0; index < width; ++index) {
            const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
            // Open inputs take no part in the comparison, so a chain with only some of its control
            // bits connected is judged by those alone.
            if (!cdb_is_connected(iterm))
                continue;
            const uint32_t temp_result = select_control_input(atom, iterm);
            // For constants this also fixes which level is written: with VCC on input 0 and GND on
            // input 1 the check passes and the result stays VCC.
            if (!result)
                result = temp_result;
            else if (is_constant_select(*result))
                INTERNAL_ASSERT((temp_result == ASM_DDR_INPUT_SELECT_VCC) || (temp_result == ASM_DDR_INPUT_SELECT_GND));
            else
                INTERNAL_ASSERT(temp_result == result);
        }
        // A delay chain without a group has nothing to write to.
        write(s_dqs_index, result, streams);
    }

private:
    // Gives the port to scan and how many of its inputs to visit: one for the update enable, seven
    // for the delay controls.
    std::pair<DB_INPUT_PORT_TYPE, uint16_t> find_controls() const
    {
        switch (m_asmdb_arch_group->get_type()) {
        case ASMDB_AT_MIO_DQS_UPDATE_ENABLE_SELECT: return {DB_DQS_UPDATE_ENABLE, 1};
        case ASMDB_AT_MIO_DQS_DELAY_CTRL_SELECT: return {DB_DELAY_CTRL_IN, 7};
        default: INTERNAL_ERROR("unknown arch_type for MIO_DQS_DELAY_CHAIN_INPUT_SELECT");
        }
    }
};

// The DLL that all connected delay controls of the atom name, when one does.
std::optional<uint32_t> get_common_obrelv_dll_source(const CDB_ATOM_NODE* atom)
{
    // The lambda adds the atom and the port, so that the search needs to know only the source. It
    // captures by reference and may therefore run only during this call.
    return asmio_find_common_dll(
        atom, [&](const CDB_ATOM_NODE* source) { return get_obrelv_dll_source(source, atom, DB_DELAY_CTRL_IN); },
        "dll_loc == this->get_obrelv_dll_source(source, atom, in_type)");
}

class ASMIO_MIO_OBRELV_LEVELING_DLL_SELECT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    using ASMIO_MIO_DQS_ARCH_GROUP::ASMIO_MIO_DQS_ARCH_GROUP;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // The index is tested before the DLL is looked up, so the controls of an atom without a
        // leveling index are not compared at all.
        if (asmio_is_index(s_leveling_index))
            write(s_leveling_index, get_common_obrelv_dll_source(atom), streams);
    }
};

// Two kinds of atom can answer, and the recorded enable control decides which one does: without it
// the delay chain gives 3, with it the control block gives 0, 1 or 2. The two cases exclude each
// other, so the atoms of a group do not compete for the setting.
ASMIO_SETTING delay_dqs_enable(const ASMIO_DQS_SITE& site)
{
    const bool has_enable_ctrl = site.has(ASMIO_DQS_ENABLE_CTRL);
    if (site.atom->is_dqs_delay_chain() && !has_enable_ctrl)
        return 3;
    if (!site.atom->is_dqs_enable_ctrl() || !has_enable_ctrl)
        return std::nullopt;
    const int delay_dqs = asmio_read_as(site.atom, CGA_ENUM_DELAY_DQS_ENABLE, "delay_dqs");
    // The codes do not follow the order of the parameter: 0 becomes 1, 5 becomes 0 and 6 becomes
    // 2. The code 3 is left to the case without an enable control.
    switch (delay_dqs) {
    case 0: return 1;
    case 5: return 0;
    case 6: return 2;
    default: INTERNAL_ERROR("Unknown clock phase select input clock type");
    }
}

ASMIO_SETTING save_chain_power(const ASMIO_DQS_SITE& site)
{
    if (!site.atom->is_delay_chain())
        return std::nullopt;
    INTERNAL_ASSERT_TEXT(site.type() == ASMDB_AT_MIO_DQS_DELAY_CHAIN_POWER_SAVING,
                         "Unsupported Power Saving attribute in IO register detected.");
    // One chain of the four is enough to keep the power saving off. The setting is then left
    // unwritten; no 0 is written for it.
    const bool is_used = site.has_any({ASMIO_DQS_T7_DELAY_CHAIN, ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN,
                                       ASMIO_DQS_T11_ENABLE_DELAY_CHAIN, ASMIO_DQS_T9_DELAY_RTENA});
    // The 1 is wrapped because std::nullopt and a plain number have no common type in a
    // conditional expression.
    return is_used ? std::nullopt : ASMIO_SETTING(1);
}

// The enumerators are the values written to the setting. The enum is unscoped so that they convert
// to it without a cast.
enum RB_BYPASS_OCT : uint32_t { RB_BYPASS_OCT_FROM_REGISTER = 2, RB_BYPASS_OCT_NONE = 4, RB_BYPASS_OCT_2X = 5 };

// Which stage of the group times the dynamic termination of an output buffer.
ASMIO_SETTING select_termination_bypass(const ASMIO_DQS_SITE& site)
{
    if (!site.atom->is_io_obuf())
        return std::nullopt;
    // This is demanded of every output buffer that gets here, also of one whose termination turns
    // out not to be dynamic.
    INTERNAL_ASSERT_TEXT(asmio_is_index(asmio_get_local_io().second), "local_io_index != -1");
    if (!asmio_is_driven(site.atom, DB_DYNAMIC_TERMINATION_CONTROL))
        return std::nullopt;
    // Tested first, so it wins in a group that has both this stage and one of the registers below:
    // the result is 5, not 2.
    if (site.has(ASMIO_OCT_2X_FF))
        return RB_BYPASS_OCT_2X;
    if (site.has_any({ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_FF_RTENA}))
        return RB_BYPASS_OCT_FROM_REGISTER;
    // By now neither register stage is recorded. An output DDIO stage without one of them would be
    // hidden by the value for no stage at all, so it is ruled out before that value is returned.
    INTERNAL_ASSERT_TEXT(!site.has(ASMIO_DQS_DDIO_OUT_RTENA),
                         "!usage_flag.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DQS_DDIO_OUT_RTENA)");
    return RB_BYPASS_OCT_NONE;
}

// The first two rows need classes of their own because they choose the index they write to, the
// DQS index or the leveling index. The others only compute a value and leave the rest to
// asmio_ask_dqs.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_OBRELV_DQS_DELAY_CHAIN_INPUT_SELECT",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_UPDATE_ENABLE_SELECT, ASMDB_AT_MIO_DQS_DELAY_CTRL_SELECT},
     asmio_new<ASMIO_MIO_OBRELV_DQS_DELAY_CHAIN_INPUT_SELECT>()},
    {"ASMIO_MIO_OBRELV_LEVELING_DLL_SELECT",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_LEVELING_DLL_SELECT},
     asmio_new<ASMIO_MIO_OBRELV_LEVELING_DLL_SELECT>()},
    {"ASMIO_MIO_OBRELV_DQS_DELAY_DQS_ENABLE_SELECTION",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_DELAY_DQS_ENABLE_SELECTION},
     asmio_ask_dqs(delay_dqs_enable, k_obrelv_dqs_options)},
    {"ASMIO_MIO_OBRELV_DELAY_CHAIN_POWER_SAVING",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_DELAY_CHAIN_POWER_SAVING},
     asmio_ask_dqs(save_chain_power, k_obrelv_dqs_options)},
    {"ASMIO_MIO_RB_BYP_SEL_OCT",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_RB_BYPASS_SELECT_OCT},
     asmio_ask_dqs(select_termination_bypass, k_obrelv_dqs_options)},
};

} // namespace
