// The pins and global signals of an exported netlist: a partition may not take a global signal of a package across
// its boundary, and the pins that merely pass a signal through a buffer go, since the parent project has its own.
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_msgs.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hut_util.h"
#include "platform/project/idu_partition.h"
#include "platform/toolbox/cut_atom_io.h"

namespace {

// The terminals by which a pin's signal passes a buffer, and the flag that marks one of them as in use.
constexpr DB_INPUT_PORT_TYPE k_pin_data_input = static_cast<DB_INPUT_PORT_TYPE>(23);
constexpr DB_INPUT_PORT_TYPE k_pin_buffer_input = DB_DATA_IN;
constexpr DB_OUTPUT_PORT_TYPE k_pin_output = DB_COMB_OUT;
constexpr DB_OUTPUT_PORT_TYPE k_pin_buffer_output = DB_PAD_IO;
constexpr std::uint8_t k_terminal_in_use = 1u << 0;

/// A pin that is no more than a pad with its buffer: the parent project's own pin takes its place.
bool is_simple_pin(const CDB_ATOM_NODE* pin)
{
    return CUT_ATOM_IO::get_number_of_io_registers(pin) == 0 && !pin->is_bidir();
}

/// A pin whose I/O element holds registers, which the parent cannot take from its own pin.
bool is_complex_io(const CDB_ATOM_NODE* pin)
{
    return CUT_ATOM_IO::get_number_of_io_registers(pin) > 0;
}

/// Whether the terminals of a pin that neither test settles show more than a passed signal.
bool has_complex_terminals(const CDB_ATOM_NODE* pin)
{
    if (!pin->is_output()) {
        for (const CDB_ATOM_ITERM* input : pin->iterms()) {
            if (input->get_any_usage_as() != k_pin_data_input && input->get_source())
                return true;
        }
        for (const CDB_ATOM_OTERM* output : pin->oterms()) {
            if (output->get_any_usage_as() == k_pin_output ? output->test_flags(k_terminal_in_use)
                                                           : output->has_fanout())
                return true;
        }
        return false;
    }
    for (const CDB_ATOM_ITERM* input : pin->iterms()) {
        if (input->get_any_usage_as() != k_pin_buffer_input || input->test_flags(k_terminal_in_use))
            return true;
    }
    for (const CDB_ATOM_OTERM* output : pin->oterms()) {
        if (output->get_any_usage_as() != k_pin_buffer_output && output->has_fanout())
            return true;
    }
    return false;
}

} // namespace

bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::check_global_signals()
{
    if (cfg_is_on("zic_export_allow_global_signal"))
        return true;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!node->cast_to_boundary_port())
            continue;
        // A port carries the flag only where synthesis found a global signal on it, so its absence is no fault.
        if (node->get_or(CGA_BOOL_IS_GLOBAL_PORT, false)) {
            ztk_post_msg(EZTK_ZIC_EXPORT_GLOBAL_SIGNAL_PARTITION(m_idu_partition->get_name()));
            return false;
        }
    }
    return true;
}

void ZTK_ZIC_EXPORT_FLATTEN_WRITER::remove_simple_pins()
{
    INTERNAL_ASSERT_TEXT(m_chip, "m_chip");
    INTERNAL_ASSERT_TEXT(m_netlist, "m_netlist");
    std::vector<CDB_ATOM_NODE*> queued;
    MSG_PTR top;
    for (CDB_ATOM_NODE* pin : *m_netlist) {
        if (!pin->is_pin())
            continue;
        if (is_simple_pin(pin)) {
            queued.push_back(pin);
            continue;
        }
        if (!is_complex_io(pin) && !has_complex_terminals(pin))
            continue;
        if (!top) {
            top = IZTK_ZIC_EXPORT_FOUND_PIN_TOP();
            INTERNAL_ASSERT_TEXT(top, "top_msg");
        }
        MSG_PTR message = IZTK_ZIC_EXPORT_FOUND_PIN(pin->get_string_hpath());
        HUT_UTIL::add_iname_location_to_msg(message.get(), pin->get_instance_name());
        top->add_msg(std::move(message));
        ztk_debug_print("Found non-simple pin %d %s", pin->get_id(), pin->get_string_hpath().c_str());
    }
    ztk_debug_print("ZIC: removing %d pins", static_cast<int>(queued.size()));
    for (CDB_ATOM_NODE* pin : queued) {
        INTERNAL_ASSERT_TEXT(pin, "node");
        if (pin->is_output())
            remove_simple_output_pin(pin);
        else
            remove_simple_input_pin(pin);
    }
    if (top)
        ztk_post_msg(std::move(top));
}

bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::remove_simple_input_pin(CDB_ATOM_NODE* pin)
{
    INTERNAL_ASSERT_TEXT(pin->is_input(), "node->is_input()");
    CDB_ATOM_NODE* ibuf = nullptr;
    CDB_ATOM_ITERM* ibuf_input = nullptr;
    for (const CDB_ATOM_OTERM* output : pin->oterms()) {
        for (CDB_ATOM_ITERM* fanout : output->fanouts()) {
            CDB_ATOM_NODE* destination = fanout->get_my_node();
            INTERNAL_ASSERT_TEXT(destination, "dest_node");
            if (!destination->is_io_ibuf())
                return false;
            if (!ibuf) {
                ibuf = destination;
                ibuf_input = fanout;
            }
            INTERNAL_ASSERT_TEXT(ibuf == destination, "ibuf == dest_node");
        }
    }
    if (ibuf) {
        for (const CDB_ATOM_OTERM* output : ibuf->oterms()) {
            if (output->has_fanout())
                return false;
        }
        INTERNAL_ASSERT_TEXT(ibuf_input, "ibuf_iterm");
        ibuf_input->get_source()->delete_fanout(ibuf_input, CDB_ATOM_ITERM::OPEN);
        remove_node(ibuf);
    }
    remove_node(pin);
    return true;
}

bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::remove_simple_output_pin(CDB_ATOM_NODE* pin)
{
    CDB_ATOM_NODE* obuf = nullptr;
    CDB_ATOM_ITERM* from_obuf = nullptr;
    for (CDB_ATOM_ITERM* input : pin->iterms()) {
        if (!input->get_source())
            continue;
        CDB_ATOM_NODE* source = input->get_source_node();
        INTERNAL_ASSERT_TEXT(source, "src_node");
        if (!source->is_io_obuf())
            return false;
        if (!obuf) {
            obuf = source;
            from_obuf = input;
        }
        INTERNAL_ASSERT_TEXT(obuf == source, "obuf == src_node");
    }
    if (obuf) {
        for (const CDB_ATOM_ITERM* input : obuf->iterms()) {
            if (input->get_source())
                return false;
        }
        from_obuf->get_source()->delete_fanout(from_obuf, CDB_ATOM_ITERM::OPEN);
        remove_node(obuf);
    }
    remove_node(pin);
    return true;
}
