// The local DQS bus line that feeds each DQS pin that an Obrel V or Pendrow V group's strobe reaches.
#include "comp/asmio/dqs/asmio_strobe_trace.h"
#include "comp/asmio/midrange_dqs/asmio_midrange_dqs.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"

namespace {

// The three lines of each kind of bus; the setting is the line's number.
constexpr ASMIO_STROBE_BUS_KIND k_lines[] = {
    {CDB_RE_DQS_BUS_MUX_X8_ENUM, false, 1},  {CDB_RE_DQS_BUS_MUX_X16_ENUM, false, 2},
    {CDB_RE_DQS_BUS_MUX_X32_ENUM, false, 3}, {CDB_RE_NDQS_BUS_MUX_X8_ENUM, true, 1},
    {CDB_RE_NDQS_BUS_MUX_X16_ENUM, true, 2}, {CDB_RE_NDQS_BUS_MUX_X32_ENUM, true, 3},
};

bool has_pad_flag(const DEV_PAD& pad, DEV_PAD_BOOL_DATA_ENUM flag)
{
    // The value is read only if the pad has the flag at all; a pad without it counts as not set.
    return pad.is_valid_bool_enum(flag) && pad.get_bool_data(flag);
}

// A processor system's memory interface may also take the strobe pins of its own controller.
void check_strobe_pad(const DEV_PAD* pad)
{
    INTERNAL_ASSERT(pad != NULL);
    if (ASM_MODEL::s_ddb_proxy->is_hps_devce())
        INTERNAL_ASSERT_TEXT(has_pad_flag(*pad, DEV_PAD_BOOL_IS_DQS_PAD) ||
                                 has_pad_flag(*pad, DEV_PAD_BOOL_IS_HMI_DQS_PAD),
                             "(pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_DQS_PAD) && "
                             "pad->get_bool_data(DEV_PAD_BOOL_IS_DQS_PAD)) ||"
                             "(pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_HMI_DQS_PAD) && "
                             "pad->get_bool_data(DEV_PAD_BOOL_IS_HMI_DQS_PAD))");
    else
        INTERNAL_ASSERT_TEXT(has_pad_flag(*pad, DEV_PAD_BOOL_IS_DQS_PAD),
                             "pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_DQS_PAD) && "
                             "pad->get_bool_data(DEV_PAD_BOOL_IS_DQS_PAD)");
}

// The DQS index of the strobe pin of the group that holds a local-bus multiplexer.
int32_t locate_strobe_pin(const CDB_RE_NODE* mux)
{
    // Goes from the multiplexer to the DQS logic that contains it, from there to the I/O pad of
    // the strobe, and from the pad back to a DQS index.
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const DEV_GLOBAL_ID group_gid =
        ASM_MODEL::s_chip_model->get_local_element_container_gid(mux->get_global_id(), DEV_ELEMENT_DQS_LOGIC);
    const int32_t group = group_gid == DEV_ILLEGAL_GLOBAL_ID ? -1 : die.get_internal_index(group_gid);
    const int32_t pad_index = ASM_MODEL::s_modular_io_pin_model->convert_index(group, BLOCK_DQS, BLOCK_IO);
    const DEV_GLOBAL_ID pad_gid =
        asmio_is_index(pad_index) ? die.get_global_id(DEV_ELEMENT_IO_PAD, pad_index) : DEV_ILLEGAL_GLOBAL_ID;
    // This one assertion covers two failures: a group that converts to no valid pad index, and an
    // index for which the die has no pad.
    INTERNAL_ASSERT_TEXT(pad_gid != DEV_ILLEGAL_GLOBAL_ID,
                         "error locating DQS pin in MIO_DQS_LOCAL_DQS_BUS_SELECT archgroup");
    check_strobe_pad(ASM_MODEL::s_ddb_proxy->get_pad_info()->get_pad_by_global_id(pad_gid));
    // The result is looked up from the pad itself, so it need not equal the group number that led
    // there. It is the index at which the caller writes.
    const int32_t new_dqs_index = ASM_MODEL::s_modular_io_pin_model->look_up_advanced_io_index(pad_gid, BLOCK_DQS);
    INTERNAL_ASSERT(new_dqs_index != -1);
    return new_dqs_index;
}

// Starts from the one atom in a DQS group that sends out the strobe, traces it to the local bus
// multiplexers it reaches, and writes the bus line at the group of each multiplexer.
class ASMIO_MIO_OBRELV_DQS_LOCAL_DQS_BUS_SELECT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    using ASMIO_MIO_DQS_ARCH_GROUP::ASMIO_MIO_DQS_ARCH_GROUP;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (!asmio_is_index(s_dqs_index))
            return;
        const std::optional<DB_OUTPUT_PORT_TYPE> output_port = find_strobe_output(atom);
        if (!output_port)
            return;
        const auto* dqs_desc = s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_DQS_LOGIC);
        INTERNAL_ASSERT(dqs_desc != NULL);
        // An empty result means that the strobe reaches none of the listed bus lines, and nothing
        // is written.
        const auto line = asmio_trace_strobe(atom, *output_port, k_asmio_steps_to_local_bus, k_lines);
        if (!line)
            return;
        // The current group is only the source of the strobe; the writes go to the groups it
        // feeds. A strobe on an x16 line that reaches two multiplexers writes 2 at the index of
        // each one's strobe pin.
        for (const CDB_RE_NODE* mux : line->muxes)
            write(locate_strobe_pin(mux), line->mode, streams);
    }

private:
    // The group's strobe leaves its last delay chain: the T7 chain where the group has one.
    std::optional<DB_OUTPUT_PORT_TYPE> find_strobe_output(const CDB_ATOM_NODE* atom) const
    {
        const ASMIO_IO_USAGE_ENUM usage = s_modular_io_pin_model->get_io_type(atom);
        // The usage mask of the group decides which atom answers. Without a T7 chain it is the DQS
        // delay chain, through its bus output. With one, the delay chain fails this test and the
        // T7 chain answers through its data output, so the strobe is not traced from both.
        if (atom->is_dqs_delay_chain() && !get_dqs_io_usage_mask(s_dqs_index).test(ASMIO_DQS_T7_DELAY_CHAIN))
            return DB_DQS_BUS_OUT;
        return usage == ASMIO_DQS_T7_DELAY_CHAIN ? std::optional(DB_DATA_OUT) : std::nullopt;
    }
};

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_OBRELV_DQS_LOCAL_DQS_BUS_SELECT",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_LOCAL_BUS_SELECT},
     asmio_new<ASMIO_MIO_OBRELV_DQS_LOCAL_DQS_BUS_SELECT>()},
};

} // namespace
