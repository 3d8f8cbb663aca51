/*
 * Builds a block netlist from the atom netlist of the current compilation. Each atom becomes
 * either a pin, if it is an I/O pad, or a node with parameters, ports and properties. Connections
 * are made by net name: an output and the inputs it drives all use the name of the same output
 * terminal, so they meet on one net. Logic cells and registers then get a second pass that adapts
 * their ports, and it relies on the ports, names and connection types that import_ports has left.
 */
#include "comp/bsgi/bsgi_atom_importer.h"

#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsgi/bsgi_compiler_proxy.h"
#include "comp/h/bsgi_flow_tracker_export.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/toolbox/cut_parameter_util.h"

#include <charconv>

namespace {

// The inputs of the device's own control signals, which no block netlist shows.
constexpr DB_INPUT_PORT_TYPE k_device_inputs[] = {DB_DEV_CLRN, DB_DEV_POR, DB_DEV_OE, DB_MODE_SELECT};

// The inputs of a logic cell that must exist and that are grounded when open.
constexpr const char* k_logic_cell_inputs[] = {"dataa", "datab", "datac", "datad",  "datae",
                                               "dataf", "datag", "cin",   "sharein"};
// These ports are removed from a logic cell, whether connected or not.
constexpr const char* k_logic_cell_dropped_ports[] = {"propagatein", "propagateout"};

constexpr const char* k_register_type = "dff_reg";
constexpr const char* k_register_sync_data = "sdata";
constexpr const char* k_register_async_data = "asdata";
constexpr const char* k_register_clear = "clrn";

// parse_pin_name counts on this suffix having three characters.
constexpr const char* k_negative_pin_suffix = "(n)";
constexpr const char* k_negative_name_suffix = "_n_";

const BSGI_ATOM_NAME_PROXY& names()
{
    return *BSGI_COMPILER_PROXY::get_instance()->get_atom_name_proxy();
}

bool is_device_input(DB_INPUT_PORT_TYPE type)
{
    return std::ranges::find(k_device_inputs, type) != std::end(k_device_inputs);
}

// An input whose terminal carries a signal or a constant.
bool is_in_use(const CDB_ATOM_ITERM* iterm)
{
    return iterm != nullptr && iterm->is_connected();
}

// How an input that the atom uses reaches the block: by the source's net, or as a constant, each with the polarity of
// the block's own port.
void connect_input(BSG_PORT* port, const CDB_ATOM_ITERM* iterm, bool keeps_polarity)
{
    // The caller has checked that the terminal is in use. Without a source it therefore carries a
    // constant, and what is not VCC is taken as ground.
    if (const CDB_ATOM_OTERM* source = iterm->get_source()) {
        port->connect_net(names().get_net_name(source));
        // The signal is inverted when exactly one of two things holds: the terminal inverts, or
        // the port does not keep the polarity. An inverted terminal on a port that does not keep
        // it cancels out and gives SIGNAL.
        port->set_connection_type(keeps_polarity == iterm->is_inverted() ? BSG_PORT::INVERTED_SIGNAL
                                                                         : BSG_PORT::SIGNAL);
    } else if (iterm->is_vcc()) {
        port->set_connection_type(keeps_polarity ? BSG_PORT::VCC : BSG_PORT::GND);
    } else {
        port->set_connection_type(keeps_polarity ? BSG_PORT::GND : BSG_PORT::VCC);
    }
}

// A port starts as NO_CONNECT and stays so unless a connection is found; the later port fixes
// recognise open ports by this. The node owns the port, and the returned pointer is for setting it
// up.
BSG_PORT* add_port(BSG_NODE* node, const std::string& name, BSG_END_POINT::DIRECTION direction, int index)
{
    return node->add_port(std::make_unique<BSG_PORT>(node, name, direction, index, BSG_PORT::NO_CONNECT));
}

BSG_PORT::CONNECTION_TYPE inverted(BSG_PORT::CONNECTION_TYPE type)
{
    switch (type) {
    case BSG_PORT::SIGNAL: return BSG_PORT::INVERTED_SIGNAL;
    case BSG_PORT::INVERTED_SIGNAL: return BSG_PORT::SIGNAL;
    case BSG_PORT::VCC: return BSG_PORT::GND;
    case BSG_PORT::GND: return BSG_PORT::VCC;
    // An open port has nothing to invert and stays NO_CONNECT.
    default: return type;
    }
}

// A bidirectional pad is marked as such, rather than as an input and an output.
BSG_END_POINT::DIRECTION pin_direction(const CDB_ATOM_NODE* atom)
{
    // This test must come first, because a pad that is both input and output would otherwise be
    // reported as an input.
    if (atom->is_bidir() || (atom->is_input() && atom->is_output()))
        return BSG_END_POINT::INOUT;
    if (atom->is_input())
        return BSG_END_POINT::INPUT;
    if (atom->is_output())
        return BSG_END_POINT::OUTPUT;
    INTERNAL_ERROR("unexpected pin type");
}

} // namespace

// Splits a pin name into base name and bus index, and moves a negative marker into the base name.
// "data[3](n)" loses "(n)" at position 7, leaves "data" and index 3 from "data[3]", and ends as
// "data_n_" with index 3.
BSGI_PIN_NAME parse_pin_name(const std::string& name)
{
    std::string tmp = name;
    const std::size_t negative_pin_start = tmp.find(k_negative_pin_suffix);
    const bool negative = negative_pin_start != std::string::npos;
    // The suffix has to go before the brackets are examined, since the closing bracket is required
    // to be the last character.
    if (negative) {
        INTERNAL_ASSERT(negative_pin_start == tmp.size() - 3);
        tmp.resize(negative_pin_start);
    }
    BSGI_PIN_NAME parsed;
    // Without a bracket the bus index keeps the default of BSGI_PIN_NAME.
    const std::size_t bracket_start_pos = tmp.find('[');
    if (bracket_start_pos == std::string::npos) {
        parsed.base_name = tmp;
    } else {
        const std::size_t bracket_end_pos = tmp.find(']');
        // A missing closing bracket fails here too, because npos does not equal the last position.
        INTERNAL_ASSERT(bracket_end_pos == tmp.size() - 1);
        parsed.base_name = tmp.substr(0, bracket_start_pos);
        const std::string_view digits =
            std::string_view(tmp).substr(bracket_start_pos + 1, bracket_end_pos - bracket_start_pos - 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed.bus_index);
        // from_chars stops at the first character that does not fit, so the end is checked as well
        // as the error: "[3a]" fails by its end, "[]" by its error.
        INTERNAL_ASSERT_TEXT(error == std::errc() && end == digits.data() + digits.size(),
                             fmt::format("The bus index of {} is no number", name));
    }
    // The marker joins the base name rather than the index, so the two halves of a differential
    // bus become two buses with the same indexes.
    if (negative)
        parsed.base_name += k_negative_name_suffix;
    return parsed;
}

// Replaces text with the parameter's value as a Verilog literal, in the form its type needs. A
// type without a case ends in an internal error, and so does BOOL, through its own method.
void BSGI_CDB_ATOM_PARAMETER_IMPORTER::import(std::string& text, const CUT_ATOM_PARAMETER& param) const
{
    switch (param.get_type()) {
    case CUT_ATOM_PARAMETER::INTEGER: return import_integer(text, param);
    case CUT_ATOM_PARAMETER::STRING: return import_string(text, param);
    case CUT_ATOM_PARAMETER::HEX_STRING: return import_hex_string(text, param);
    case CUT_ATOM_PARAMETER::BOOL: return import_bool(text, param);
    case CUT_ATOM_PARAMETER::BIT_VECTOR: return import_bit_vector(text, param);
    case CUT_ATOM_PARAMETER::ENUM: return import_enum(text, param);
    default: INTERNAL_ERROR("Unsupported parameter type");
    }
}

void BSGI_CDB_ATOM_PARAMETER_IMPORTER::import_integer(std::string& text, const CUT_ATOM_PARAMETER& param) const
{
    INTERNAL_ASSERT_TEXT(param.get_type() == CUT_ATOM_PARAMETER::INTEGER,
                         "param.get_type() == CUT_ATOM_PARAMETER::INTEGER");
    text = param.get_value();
}

void BSGI_CDB_ATOM_PARAMETER_IMPORTER::import_string(std::string& text, const CUT_ATOM_PARAMETER& param) const
{
    INTERNAL_ASSERT_TEXT(param.get_type() == CUT_ATOM_PARAMETER::STRING,
                         "param.get_type() == CUT_ATOM_PARAMETER::STRING");
    // Quotes make it a Verilog string, and the value is put into lower case: AUTO becomes "auto".
    text = gen_tolower("\"" + param.get_value() + "\"");
}

void BSGI_CDB_ATOM_PARAMETER_IMPORTER::import_bit_vector(std::string& text, const CUT_ATOM_PARAMETER& param) const
{
    INTERNAL_ASSERT_TEXT(param.get_type() == CUT_ATOM_PARAMETER::BIT_VECTOR,
                         "param.get_type() == CUT_ATOM_PARAMETER::BIT_VECTOR");
    // Each character is one bit, so the length is the width: 0101 becomes 4'b0101.
    text = fmt::format("{}'b{}", param.get_value().size(), param.get_value());
}

void BSGI_CDB_ATOM_PARAMETER_IMPORTER::import_enum(std::string& text, const CUT_ATOM_PARAMETER& param) const
{
    INTERNAL_ASSERT_TEXT(param.get_type() == CUT_ATOM_PARAMETER::ENUM, "param.get_type() == CUT_ATOM_PARAMETER::ENUM");
    text = gen_tolower("\"" + param.get_value() + "\"");
}

void BSGI_CDB_ATOM_PARAMETER_IMPORTER::import_hex_string(std::string& text, const CUT_ATOM_PARAMETER& param) const
{
    INTERNAL_ASSERT_TEXT(param.get_type() == CUT_ATOM_PARAMETER::HEX_STRING,
                         "param.get_type() == CUT_ATOM_PARAMETER::HEX_STRING");
    constexpr std::size_t k_bits_per_digit = 4;
    // The width counts each digit as four bits, leading zeros included: 00FF becomes 16'h00FF.
    text = fmt::format("{}'h{}", k_bits_per_digit * param.get_value().size(), param.get_value());
}

void BSGI_CDB_ATOM_PARAMETER_IMPORTER::import_bool(std::string&, const CUT_ATOM_PARAMETER&) const
{
    INTERNAL_ERROR("bool parameters not supported yet");
}

// A pad ends with its pin and gets no node. For other atoms the fixes run last, since they look up
// ports that import_as_node creates.
void BSGI_CDB_ATOM_IMPORTER::import_atom(const CDB_ATOM_NODE* atom) const
{
    if (atom->is_io_pad())
        return import_as_pin(atom);
    BSG_NODE* node = import_as_node(atom);
    if (atom->is_lcell_comb()) {
        fix_logic_cell_ports(node);
    } else if (atom->is_ff()) {
        // This replaces the type name that import_as_node took from the name proxy.
        node->set_node_type(k_register_type);
        fix_register_ports(node);
    }
}

BSG_NODE* BSGI_CDB_ATOM_IMPORTER::import_as_node(const CDB_ATOM_NODE* atom) const
{
    const BSGI_COMPILER_PROXY* proxy = BSGI_COMPILER_PROXY::get_instance();
    BSG_NODE* node = m_netlist->create_node(names().get_node_name(atom));
    node->set_node_type(names().get_node_type(atom));
    import_parameters(atom, node);
    import_ports(atom, node);
    // The id is the way back from the node to the atom it was made from.
    node->get_properties()->set_int(k_bsgi_atom_id_key, atom->get_id());
    const std::string location = proxy->get_user_location_string(atom);
    // An atom without a user location gets no location property at all, rather than an empty one.
    if (!location.empty())
        node->get_properties()->set_string(k_bsgi_location_key, location);
    return node;
}

void BSGI_CDB_ATOM_IMPORTER::import_parameters(const CDB_ATOM_NODE* atom, BSG_NODE* node) const
{
    const CUT_PARAMETER_UTIL parameter_util(BSGI_COMPILER_PROXY::get_instance()->get_base_family());
    const BSGI_CDB_ATOM_PARAMETER_IMPORTER parameter_importer;
    for (const CUT_ATOM_PARAMETER& param : parameter_util.get_parameter_list(atom, false, true)) {
        std::string value;
        parameter_importer.import(value, param);
        node->add_param(param.get_name(), value);
    }
}

// The port map of the atom's type decides which ports exist, not the atom's connections. An input
// of width 4 gives ports 0 to 3 even if just one of them is used.
void BSGI_CDB_ATOM_IMPORTER::import_ports(const CDB_ATOM_NODE* atom, BSG_NODE* node) const
{
    for (const WYS_PORT& entry : WYS_INFO::get_port_map(atom->get_wysiwyg_type())) {
        if (entry.direction == WYS_PORT::INPUT) {
            const DB_INPUT_PORT_TYPE type = entry.get_input_type();
            // Such an input gets no port, not even an open one.
            if (is_device_input(type))
                continue;
            // Lower case matters beyond looks: the port fixes find their ports by lower-case
            // names.
            const std::string name = gen_tolower(atom->get_input_port_string(type));
            for (int index = 0; index < entry.width; ++index) {
                BSG_PORT* port = add_port(node, name, BSG_END_POINT::INPUT, index);
                const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(type, static_cast<std::uint16_t>(index));
                // A missing or unconnected terminal leaves the port open, but the port still gets
                // its type property below.
                if (is_in_use(iterm))
                    connect_input(port, iterm, atom->keeps_polarity(type));
                port->get_properties()->set_int(k_bsgi_input_port_type_key, type);
            }
        } else if (entry.direction == WYS_PORT::OUTPUT) {
            const DB_OUTPUT_PORT_TYPE type = entry.get_output_type();
            // Unlike an unused input, an output that the atom does not implement is left out
            // completely.
            if (!atom->implements(type))
                continue;
            const std::string name = gen_tolower(atom->get_output_port_string(type));
            for (int index = 0; index < entry.width; ++index) {
                BSG_PORT* port = add_port(node, name, BSG_END_POINT::OUTPUT, index);
                const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(type, static_cast<std::uint16_t>(index));
                if (cdb_is_connected(oterm)) {
                    port->connect_net(names().get_net_name(oterm));
                    // An output is a plain signal in every case; inversion is recorded at the
                    // inputs that use the net.
                    port->set_connection_type(BSG_PORT::SIGNAL);
                }
                port->get_properties()->set_int(k_bsgi_output_port_type_key, type);
            }
        } else {
            INTERNAL_ERROR("Unrecognized port type");
        }
    }
}

// Grounds the open inputs and removes the dropped ports. The inputs must all exist, while a
// dropped port may be missing. A lookup covers index 0, which is the whole port for these
// single-bit names.
void BSGI_CDB_ATOM_IMPORTER::fix_logic_cell_ports(BSG_NODE* node)
{
    for (const char* name : k_logic_cell_inputs) {
        BSG_PORT* port = node->lookup_port(name, 0);
        INTERNAL_ASSERT(port != NULL);
        // Inputs that already carry a signal or a constant are left as they are, so a VCC input is
        // not grounded.
        if (port->get_connection_type() == BSG_PORT::NO_CONNECT) {
            INTERNAL_ASSERT(port->get_net() == NULL);
            port->set_connection_type(BSG_PORT::GND);
        }
    }
    for (const char* name : k_logic_cell_dropped_ports) {
        // A connected port leaves its net first, so that the net keeps no port that is destroyed.
        while (BSG_PORT* port = node->lookup_port(name, 0)) {
            // The lookup is repeated after each deletion, and the loop ends once no port of that
            // name is found.
            if (port->get_net() != nullptr)
                port->disconnect_net();
            node->delete_port(port);
        }
    }
}

// Renames the synchronous data port, ties an open data port to VCC and inverts the clear. It must
// run once for each node, since a second run would turn the clear back.
void BSGI_CDB_ATOM_IMPORTER::fix_register_ports(BSG_NODE* node)
{
    if (BSG_PORT* sync_data = node->lookup_port(k_register_sync_data, 0))
        sync_data->set_name(k_register_async_data);
    // The lookup comes after the renaming, so it finds the port under its new name as well as one
    // that had this name from the start. A port in use keeps its connection.
    if (BSG_PORT* async_data = node->lookup_port(k_register_async_data, 0);
        async_data != nullptr && async_data->get_connection_type() == BSG_PORT::NO_CONNECT)
        async_data->set_connection_type(BSG_PORT::VCC);
    BSG_PORT* port = node->lookup_port(k_register_clear, 0);
    INTERNAL_ASSERT(port != NULL);
    // The clear port must exist but may be open, in which case it stays open. Otherwise its sense
    // changes: SIGNAL becomes INVERTED_SIGNAL, and GND becomes VCC.
    port->set_connection_type(inverted(port->get_connection_type()));
}

// A pin has one main net and, if bidirectional, possibly a second. The inputs are handled first,
// so the net that drives the pad takes the main place and the net that the pad drives takes what
// is left.
void BSGI_CDB_ATOM_IMPORTER::import_as_pin(const CDB_ATOM_NODE* atom) const
{
    const BSGI_COMPILER_PROXY* proxy = BSGI_COMPILER_PROXY::get_instance();
    INTERNAL_ASSERT(atom->is_pin());
    const BSG_END_POINT::DIRECTION port_direction = pin_direction(atom);
    const BSGI_PIN_NAME name = parse_pin_name(names().get_pin_name(atom));
    BSG_PIN* new_pin =
        m_netlist->add_pin(std::make_unique<BSG_PIN>(m_netlist, name.base_name, port_direction, name.bus_index));
    // The pad's name comes from device data, so the property is absent when that data is not
    // available.
    if (proxy->bcm_data_available()) {
        const DEV_PAD* pad = BSGI_DEV_PROXY::get_instance()->get_pad(atom);
        new_pin->get_properties()->set_string(k_bsgi_icd_name_key, pad->get_string_data(DEV_PAD_STRING_ICD_NAME));
    }
    for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
        // A pad input tied to a constant has no source and so leaves the pin without a net from
        // this side.
        if (!is_in_use(iterm) || iterm->get_source() == nullptr)
            continue;
        // At most one input of a pad may have a source; a second one stops here, even if it names
        // the same net.
        INTERNAL_ASSERT(new_pin->get_net() == NULL);
        new_pin->connect_net(names().get_net_name(iterm->get_source()));
    }
    for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
        if (!cdb_is_connected(oterm))
            continue;
        const std::string net_name = names().get_net_name(oterm);
        // An inout pad driven by net "a" and driving net "b" gets "a" as its net and "b" as its
        // bidirectional net. A third net fails the assertion below, and so does a second one on a
        // pad of another direction.
        if (new_pin->get_net() != nullptr && new_pin->get_net()->get_name() != net_name) {
            INTERNAL_ASSERT(port_direction == BSG_PORT::INOUT);
            INTERNAL_ASSERT(new_pin->get_bidir_net() == NULL);
            new_pin->set_bidir_net(net_name);
        } else {
            // Reached when the pin has no net yet, as for a pure input pad, or when its net
            // already has this name.
            new_pin->connect_net(net_name);
        }
    }
}

// Fills the given netlist from the compilation's chip database. The importer keeps nothing from
// one atom to the next except the netlist itself, and the design name is set once the atoms are
// in.
void bsgi_import_atom_netlist(BSG_NETLIST* netlist)
{
    const BSGI_COMPILER_PROXY* proxy = BSGI_COMPILER_PROXY::get_instance();
    const CDB_ATOM_NETLIST* atom_netlist = proxy->get_chip_db_entry()->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist != NULL);
    const BSGI_CDB_ATOM_IMPORTER importer(netlist);
    for (const CDB_ATOM_NODE* atom : atom_netlist->nodes())
        importer.import_atom(atom);
    netlist->set_design_name(proxy->get_design_name());
}
