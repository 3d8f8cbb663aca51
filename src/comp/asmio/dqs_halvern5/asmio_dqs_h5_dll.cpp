// Which delay-locked loop of Halvern V drives the delay controls of a DQS group's delay chain and of the leveling
// delay chain.
#include "comp/asmio/asmio_ddr_input_select.h"
#include "comp/asmio/dqs_halvern5/asmio_dqs_h5.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dev_basic_info.h"

#include <algorithm>

namespace {

// A DLL's offset control lies this far from the DLL among the values of a select.
constexpr uint32_t k_offset_control_of_dll = ASM_DDR_INPUT_SELECT_DLL1 - ASM_DDR_INPUT_SELECT_FIRST_DLL;

// The base devices whose dies name their DLL blocks by the alternate scheme, as ranges of the device database's
// numbers, which it gives these dies without names.
struct DEVICE_RANGE {
    // Both ends belong to the range, so 391 and 397 match and 398 does not. A single device would
    // have equal ends.
    int first;
    int last;
};
constexpr DEVICE_RANGE k_alternate_dll_naming_devices[] = {{97, 98}, {391, 397}, {416, 418}};

// The base device is compared, not the device itself, so devices derived from one die get the same
// answer.
bool uses_alternate_dll_names()
{
    const int device = asmcc_get_base_device(ASM_MODEL::s_ddb_proxy->get_basic_info()->get_device_enum());
    return std::ranges::any_of(k_alternate_dll_naming_devices, [device](const DEVICE_RANGE& range) {
        return device >= range.first && device <= range.last;
    });
}

// The first name part found gives the DLL.
using DLL_NAMES = std::initializer_list<std::pair<const char*, uint32_t>>;
// Here the side letter decides: both left blocks are the first DLL, and the top and bottom ones
// the second. The standard scheme takes dll_t0 and dll_b0 as the first DLL, so using the wrong
// table would select the other loop without any assertion failing.
constexpr DLL_NAMES k_alternate_names = {{"dll_l1", ASM_DDR_INPUT_SELECT_FIRST_DLL},
                                         {"dll_l0", ASM_DDR_INPUT_SELECT_FIRST_DLL},
                                         {"dll_t0", ASM_DDR_INPUT_SELECT_SECOND_DLL},
                                         {"dll_b0", ASM_DDR_INPUT_SELECT_SECOND_DLL}};
// The part dll_l has no number, so it matches every left block, and dll_r every right one. At the
// top and bottom the number decides: 0 is the first DLL and 1 the second.
constexpr DLL_NAMES k_standard_names = {
    {"dll_l", ASM_DDR_INPUT_SELECT_FIRST_DLL},   {"dll_t0", ASM_DDR_INPUT_SELECT_FIRST_DLL},
    {"dll_b0", ASM_DDR_INPUT_SELECT_FIRST_DLL},  {"dll_r", ASM_DDR_INPUT_SELECT_SECOND_DLL},
    {"dll_t1", ASM_DDR_INPUT_SELECT_SECOND_DLL}, {"dll_b1", ASM_DDR_INPUT_SELECT_SECOND_DLL}};

// Shared base of the two writers below. It turns a DLL or offset-control atom into the value of a
// select by way of the name of the block that holds it; the derived classes decide which inputs to
// follow and where to write.
class ASMIO_MIO_H5_DLL_SELECTION : public ASM_ARCH_GROUP {
public:
    // The naming scheme is settled once here, so the device information must be available when the
    // writer is created.
    explicit ASMIO_MIO_H5_DLL_SELECTION(const ASMDB_ARCH_GROUP_BASE* group)
        : ASM_ARCH_GROUP(group), m_uses_alternate_dll_names(uses_alternate_dll_names())
    {}

    int query_atom() override { return 1; }

protected:
    // The result starts from the DLL found by name and moves to that DLL's offset control when the
    // connection runs from an offset output to an offset input.
    uint32_t get_h5_dll_source(const CDB_ATOM_NODE* source_dll, DB_INPUT_PORT_TYPE port,
                               DB_OUTPUT_PORT_TYPE source_usage) const
    {
        INTERNAL_ASSERT((source_dll != NULL) && (source_dll->is_dll() || source_dll->is_dll_offset_ctrl()));
        // The atom's own location is too fine for the name tables. The DLL block around it carries
        // the name, and it is the same for a DLL and its offset control.
        const DEV_GLOBAL_ID container_gid =
            s_chip_model->get_container_device_gid(source_dll->get_location_index(), DEV_ELEMENT_DLL_BLOCK, -1);
        INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
        const std::string& icd_name = asmio_get_place_name(container_gid);
        // Copying an initializer list copies only a view. The entries belong to the constants at
        // namespace level, so they stay valid.
        const DLL_NAMES names = m_uses_alternate_dll_names ? k_alternate_names : k_standard_names;
        // A part may occur anywhere in the name, and the tables are searched in order, so a more
        // general part placed ahead of a more specific one would hide it.
        const auto* found = std::ranges::find_if(
            names, [&](const auto& name) { return icd_name.find(name.first) != std::string::npos; });
        INTERNAL_ASSERT_TEXT(found != names.end(), "Unknown DLL icd string location");
        // Both ends must agree. An offset control that drives a delay-control input through
        // another output still gives the value of the DLL itself.
        const bool is_offset_control = source_usage == DB_OFFSET_CTRL_OUT && port == DB_OFFSET_CTRL_IN;
        // The distance is the same for both loops: the second DLL's offset control is the second
        // DLL's value plus ASM_DDR_INPUT_SELECT_DLL1 - ASM_DDR_INPUT_SELECT_FIRST_DLL.
        return found->second + (is_offset_control ? k_offset_control_of_dll : 0);
    }

    // The DLL that drives all driven delay-control inputs, which must be the same.
    std::optional<uint32_t> get_common_dll_source(const CDB_ATOM_NODE* atom) const
    {
        // The callback fixes both ports to delay control, so the offset step is never added on
        // this path and the result is a plain DLL.
        return asmio_find_common_dll(
            atom,
            [&](const CDB_ATOM_NODE* source) { return get_h5_dll_source(source, DB_DELAY_CTRL_IN, DB_DELAY_CTRL_OUT); },
            "dll_loc == this->get_h5_dll_source(source, atom, DB_DELAY_CTRL_IN, DB_DELAY_CTRL_OUT)");
    }

private:
    // Decides between the two name tables for the life of the writer.
    bool m_uses_alternate_dll_names;
};

// Sets the leveling chain's DLL from the delay-control inputs of the atom, addressed by the
// leveling index and not by the group's index.
class ASMIO_MIO_H5_LEVELING_DLL_SELECT : public ASMIO_MIO_H5_DLL_SELECTION {
public:
    using ASMIO_MIO_H5_DLL_SELECTION::ASMIO_MIO_H5_DLL_SELECTION;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (!asmio_is_index(s_leveling_index))
            return;
        // With no driven delay-control input there is no DLL to select, and the multiplexer is
        // left as it is.
        if (const std::optional<uint32_t> location = get_common_dll_source(atom))
            mux_select(s_leveling_index, *location, streams);
    }
};

class ASMIO_MIO_H5_DQS_DELAY_CHAIN_INPUT_SELECT : public ASMIO_MIO_H5_DLL_SELECTION {
public:
    using ASMIO_MIO_H5_DLL_SELECTION::ASMIO_MIO_H5_DLL_SELECTION;

    // A delay chain outside a group has nowhere to write.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (!atom->is_dqs_delay_chain())
            return;
        const bool dqs_offsetctrl_enable = asmio_read_as(atom, CGA_BOOL_DQS_OFFSETCTRL_ENABLE, "dqs_offsetctrl_enable");
        // The source is worked out before the group index is tested, so the connection checks also
        // run for a delay chain outside a group.
        const std::optional<uint32_t> result = select_source(atom, get_port(dqs_offsetctrl_enable));
        if (result && asmio_is_index(s_dqs_index))
            mux_select(s_dqs_index, *result, streams);
    }

private:
    // The update-enable select always follows the delay control. The other select follows the
    // offset control when the atom enables it, and then takes its source from those inputs
    // instead.
    DB_INPUT_PORT_TYPE get_port(bool dqs_offsetctrl_enable) const
    {
        switch (m_asmdb_arch_group->get_type()) {
        case ASMDB_AT_MIO_DQS_UPDATE_ENABLE_SELECT: return DB_DELAY_CTRL_IN;
        case ASMDB_AT_MIO_DQS_DELAY_OR_OFFSET_CTRL_SELECT:
            return dqs_offsetctrl_enable ? DB_OFFSET_CTRL_IN : DB_DELAY_CTRL_IN;
        default: INTERNAL_ERROR("unknown arch_type for MIO_DQS_DELAY_CHAIN_INPUT_SELECT");
        }
    }

    // Gives the select value for one connected input. Callers must skip unconnected inputs,
    // because the terminal is used here without a test for null.
    uint32_t get_input_source(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index) const
    {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
        if (iterm->is_vcc_or_gnd()) {
            // A constant is accepted on the delay control only. With the offset control enabled,
            // constant offset inputs contradict the atom's own parameter.
            INTERNAL_ASSERT_TEXT(port != DB_OFFSET_CTRL_IN, "dqs_delay_chain error:  dqs_offsetctrl_enable==true but "
                                                            "offsetctrlin is connected to vcc/gnd");
            // This select has no settings of its own for a constant: one selects as the core does.
            return ASM_DDR_INPUT_SELECT_CORE;
        }
        const CDB_ATOM_OTERM* oterm = iterm->get_source();
        INTERNAL_ASSERT(oterm != NULL);
        const CDB_ATOM_NODE* source = oterm->get_my_node();
        INTERNAL_ASSERT(source != NULL);
        std::vector<CDB_RE_NODE*> core_elements;
        // Routing counts as well as the driver: a DLL whose signal reaches the input through core
        // resources is selected as the core, not as the DLL.
        const bool core = asmcc_find_core_res_to_input(atom, port, index, core_elements);
        if (core || !(source->is_dll() || source->is_dll_offset_ctrl()))
            return ASM_DDR_INPUT_SELECT_CORE;
        // Reached only for a direct connection from a DLL or its offset control, which has to
        // arrive uninverted.
        INTERNAL_ASSERT(!iterm->is_inverted());
        return get_h5_dll_source(source, port, oterm->get_any_usage_as());
    }

    // One multiplexer serves the whole bus, so all connected inputs must agree on one source. Two
    // bits from different DLLs, or one from a DLL and one from the core, fail the assertion.
    std::optional<uint32_t> select_source(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const
    {
        constexpr uint16_t k_inputs = 7;
        std::optional<uint32_t> result;
        for (uint16_t index = 0; index < k_inputs; ++index) {
            // Gaps in the bus are allowed. If no input is connected at all, the result stays empty
            // and the caller writes nothing.
            if (!cdb_is_connected(atom->get_input_term_by_type(port, index)))
                continue;
            const uint32_t temp_result = get_input_source(atom, port, index);
            if (result)
                INTERNAL_ASSERT(temp_result == result);
            result = temp_result;
        }
        return result;
    }
};

// Both rows create writers of a class instead of asking a rule, because the writers keep the
// device's naming scheme between atoms.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_H5_LEVELING_DLL_SELECT",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_LEVELING_DLL_SELECT},
     asmio_new<ASMIO_MIO_H5_LEVELING_DLL_SELECT>()},
    {"ASMIO_MIO_H5_DQS_DELAY_CHAIN_INPUT_SELECT",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_UPDATE_ENABLE_SELECT, ASMDB_AT_MIO_DQS_DELAY_OR_OFFSET_CTRL_SELECT},
     asmio_new<ASMIO_MIO_H5_DQS_DELAY_CHAIN_INPUT_SELECT>()},
};

} // namespace
