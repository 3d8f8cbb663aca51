/*
 * Maps the pad that a netlist terminal connects to onto the matching port of a block node. A
 * constructor finds the pad from one side of the connection and keeps it in m_pad_atom; a terminal
 * that meets no pad leaves it unset. add_pin_port_map then reads that pad's device data, picks the
 * port by the tile's cell name and puts the pair of ports into the recipe. Transceiver pads get a
 * port name composed from their properties, the numbered tiles a bit of one common port.
 */
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsg/bsg_recipe_export.h"
#include "comp/bsgi/bsgi_compiler_proxy.h"
#include "comp/bsgi/bsgi_u2b2_portmap.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// Each of a transceiver pad's data is tested before it is read; one that is missing is named.
int read_int(const DEV_PAD* pad, DEV_PAD_INT_DATA_ENUM id, const char* missing)
{
    INTERNAL_ASSERT_TEXT(pad->is_valid_int_enum(id), missing);
    return pad->get_int_data(id);
}

bool read_bool(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM id, const char* missing)
{
    INTERNAL_ASSERT_TEXT(pad->is_valid_bool_enum(id), missing);
    return pad->get_bool_data(id);
}

// The I/O tiles that number their pads by their block number on the port "pad".
constexpr const char* k_numbered_pad_tiles[] = {"io_48_lvds_tile", "io_48_ddr_tile"};
constexpr const char* k_numbered_pad_port = "pad";
constexpr const char* k_transceiver_tile = "hssi_tile";

// The halves of a transceiver block whose reference clocks a pad can be: by the pad's I/O block number.
constexpr const char* k_refclk_half_suffixes[] = {"_b", "_t"};

} // namespace

BSGI_PAD_PORT_MAP::BSGI_PAD_PORT_MAP(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* source = iterm->get_source_node();
    if (source != nullptr && source->is_io_pad())
        m_pad_atom = source;
}

BSGI_PAD_PORT_MAP::BSGI_PAD_PORT_MAP(const CDB_ATOM_OTERM* oterm)
{
    for (const CDB_ATOM_ITERM* fanout : oterm->fanouts())
        if (fanout->get_my_node()->is_io_pad())
            m_pad_atom = fanout->get_my_node();
    // Catches a pad that shares its driver: with one pad and one other node the fanout is 2 and
    // the assertion fails. Without a pad, the fanout does not matter.
    if (m_pad_atom != nullptr)
        INTERNAL_ASSERT(oterm->get_number_of_fanout() == 1);
}

void BSGI_PAD_PORT_MAP::add_pin_port_map(BSG_RECIPE* recipe, BSG_PORT* source_port, const BSG_NODE* dest_node) const
{
    // The constructors accept a terminal without a pad, but this method does not.
    INTERNAL_ASSERT(m_pad_atom);
    const DEV_PAD* dev_pad = BSGI_DEV_PROXY::get_instance()->get_pad(m_pad_atom);
    INTERNAL_ASSERT(dev_pad);
    INTERNAL_ASSERT(dev_pad->is_valid_string_enum(DEV_PAD_STRING_IC_IO_BLOCK_CELL_NAME));
    const std::string& cell_name = dev_pad->get_string_data(DEV_PAD_STRING_IC_IO_BLOCK_CELL_NAME);
    BSG_PORT* dest_port = nullptr;
    // The names are compared by their characters, as cell_name is a std::string. In these tiles a
    // pad with block number 5 maps to bit 5 of "pad".
    if (std::ranges::find(k_numbered_pad_tiles, cell_name) != std::end(k_numbered_pad_tiles)) {
        INTERNAL_ASSERT(dev_pad->is_valid_int_enum(DEV_PAD_INT_IO_BLOCK_NUMBER));
        dest_port = dest_node->lookup_port(k_numbered_pad_port, dev_pad->get_int_data(DEV_PAD_INT_IO_BLOCK_NUMBER));
    } else if (cell_name == k_transceiver_tile) {
        // The name already holds the channel or the half, so the bit is 0.
        dest_port = dest_node->lookup_port(get_hssi_pin_name(dev_pad), 0);
    } else {
        INTERNAL_ERROR_FMT("Source port {} does not map to a valid pin in the pin table.  Invalid block_type from pin "
                           "table - {}",
                           source_port->debug_str(), cell_name);
    }
    INTERNAL_ASSERT(dest_port);
    recipe->add_operation(BSG_PIN_PORT_MAP_OP(source_port, dest_port));
}

std::string BSGI_PAD_PORT_MAP::get_hssi_pin_name(const DEV_PAD* pad)
{
    // Channel pads need a block number too, though their names do not use it.
    const int io_block_number =
        read_int(pad, DEV_PAD_INT_IO_BLOCK_NUMBER, "pad->is_valid_int_enum(DEV_PAD_INT_IO_BLOCK_NUMBER)");
    const bool is_hssi_output =
        read_bool(pad, DEV_PAD_BOOL_IS_HSSI_OUTPUT, "pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_HSSI_OUTPUT)");
    const bool is_hssi_input =
        read_bool(pad, DEV_PAD_BOOL_IS_HSSI_INPUT, "pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_HSSI_INPUT)");
    // Exactly one direction must be set, since the choice of "tx_" or "rx_" below looks at the
    // output flag alone.
    INTERNAL_ASSERT((is_hssi_output || is_hssi_input) && (!is_hssi_output || !is_hssi_input));
    const bool is_positive =
        read_bool(pad, DEV_PAD_BOOL_IS_HSSI_POSITIVE, "pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_HSSI_POSITIVE)");
    // Unlike the other flags, this one may be missing; the pad is then named as a channel pad.
    const bool is_refclk =
        pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_HSSI_REFCLK) && pad->get_bool_data(DEV_PAD_BOOL_IS_HSSI_REFCLK);
    const char* polarity = is_positive ? "p" : "n";
    if (is_refclk) {
        // The number indexes an array of two suffixes, so just 0 and 1 pass. A positive pad with
        // number 1 gives "refclk_inp_t", a negative one with 0 gives "refclk_inn_b".
        if (io_block_number != 0)
            INTERNAL_ASSERT(io_block_number == 1);
        return std::string("refclk_in") + polarity + k_refclk_half_suffixes[io_block_number];
    }
    // Read after the return above, so reference clock pads need no channel. A negative output on
    // channel 3 gives "tx_n_ch3".
    const int channel =
        read_int(pad, DEV_PAD_INT_HSSI_CHANNEL_ID, "pad->is_valid_int_enum(DEV_PAD_INT_HSSI_CHANNEL_ID)");
    return fmt::format("{}{}_ch{}", is_hssi_output ? "tx_" : "rx_", polarity, channel);
}
