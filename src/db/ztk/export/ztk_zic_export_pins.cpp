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

#include <algorithm>
#include <optional>
#include <vector>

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

/// An input pin passes its signal to its buffer by the pin's fan-outs, and the buffer passes it on by its outputs.
struct INPUT_PIN_SIDE {
    static constexpr const char* k_node_text = "dest_node";
    static constexpr const char* k_same_buffer_text = "ibuf == dest_node";
    static constexpr const char* k_link_text = "ibuf_iterm";

    static bool is_buffer(const CDB_ATOM_NODE* node) { return node->is_io_ibuf(); }

    /// Hands each fan-out of the pin, with its node, to the visitor, and stops at the first that it refuses.
    template <typename VISIT>
    static bool visit_links(const CDB_ATOM_NODE* pin, VISIT visit)
    {
        return std::ranges::all_of(pin->oterms(), [&visit](const CDB_ATOM_OTERM* output) {
            return std::ranges::all_of(
                output->fanouts(), [&visit](CDB_ATOM_ITERM* fanout) { return visit(fanout, fanout->get_my_node()); });
        });
    }

    /// Whether the buffer passes the signal on to anything, which keeps the buffer and the pin.
    static bool buffer_in_use(const CDB_ATOM_NODE* ibuf)
    {
        return std::ranges::any_of(ibuf->oterms(), [](const CDB_ATOM_OTERM* output) { return output->has_fanout(); });
    }
};

/// An output pin takes its signal from its buffer by the pin's inputs, and the buffer takes it by its own inputs.
struct OUTPUT_PIN_SIDE {
    static constexpr const char* k_node_text = "src_node";
    static constexpr const char* k_same_buffer_text = "obuf == src_node";
    static constexpr const char* k_link_text = nullptr;

    static bool is_buffer(const CDB_ATOM_NODE* node) { return node->is_io_obuf(); }

    /// Hands each input of the pin that has a source, with the source's node, to the visitor, and stops at the
    /// first that it refuses.
    template <typename VISIT>
    static bool visit_links(const CDB_ATOM_NODE* pin, VISIT visit)
    {
        return std::ranges::all_of(pin->iterms(), [&visit](CDB_ATOM_ITERM* input) {
            return !input->get_source() || visit(input, input->get_source_node());
        });
    }

    /// Whether anything drives the buffer, which keeps the buffer and the pin.
    static bool buffer_in_use(const CDB_ATOM_NODE* obuf)
    {
        return std::ranges::any_of(obuf->iterms(), [](const CDB_ATOM_ITERM* input) { return input->get_source(); });
    }
};

/// The buffer that goes with a simple pin and the input that joins the two; both null when the pin connects to
/// nothing on that side.
struct PASSING_BUFFER {
    CDB_ATOM_NODE* buffer = nullptr;
    CDB_ATOM_ITERM* link = nullptr;
};

/// The one buffer that all of a pin's connections on the side reach, where the buffer passes the signal no further;
/// nothing where the pin or the buffer has to stay.
template <typename SIDE>
std::optional<PASSING_BUFFER> find_passing_buffer(const CDB_ATOM_NODE* pin)
{
    PASSING_BUFFER passing;
    const bool only_buffers = SIDE::visit_links(pin, [&passing](CDB_ATOM_ITERM* link, CDB_ATOM_NODE* node) {
        INTERNAL_ASSERT_TEXT(node, SIDE::k_node_text);
        if (!SIDE::is_buffer(node))
            return false;
        if (!passing.buffer) {
            passing.buffer = node;
            passing.link = link;
        }
        INTERNAL_ASSERT_TEXT(passing.buffer == node, SIDE::k_same_buffer_text);
        return true;
    });
    if (!only_buffers)
        return std::nullopt;
    if (passing.buffer) {
        if (SIDE::buffer_in_use(passing.buffer))
            return std::nullopt;
        // An input pin's link is checked once more before it is cut.
        if constexpr (SIDE::k_link_text != nullptr)
            INTERNAL_ASSERT_TEXT(passing.link, SIDE::k_link_text);
    }
    return passing;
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
        remove_simple_pin(pin);
    }
    if (top)
        ztk_post_msg(std::move(top));
}

bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::remove_simple_pin(CDB_ATOM_NODE* pin)
{
    std::optional<PASSING_BUFFER> passing;
    if (pin->is_output()) {
        passing = find_passing_buffer<OUTPUT_PIN_SIDE>(pin);
    } else {
        INTERNAL_ASSERT_TEXT(pin->is_input(), "node->is_input()");
        passing = find_passing_buffer<INPUT_PIN_SIDE>(pin);
    }
    if (!passing)
        return false;
    if (passing->buffer) {
        passing->link->get_source()->delete_fanout(passing->link, CDB_ATOM_ITERM::OPEN);
        remove_node(passing->buffer);
    }
    remove_node(pin);
    return true;
}
