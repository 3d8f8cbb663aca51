// The PCS writers of connections, channel use, quad bonding and self-test, which no single parameter holds.
#include "comp/asmjw/asmjw_msgs.h"
#include "comp/asmjw/asmjw_pcs.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>

namespace {

// Shared text for the parameter readers below: it is reported when a parameter that a caller needs
// cannot be read from the atom.
constexpr const char* k_illegal_state = "Illegal HSSI atom state";

// Maps a block type to the side of the channel. The combined blocks and the PCS blocks have a side
// here; a PMA block or a CMU gives no value, and the callers then write nothing.
std::optional<ASMJW_SIDE> side_of(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    if (block_type == BLOCK_JW_RX || block_type == BLOCK_JW_RX_PCS)
        return ASMJW_SIDE::RECEIVER;
    if (block_type == BLOCK_JW_TX || block_type == BLOCK_JW_TX_PCS)
        return ASMJW_SIDE::TRANSMITTER;
    return std::nullopt;
}

// Access to the parameter interface, which is a static of the model. The check runs at each
// access, so a read before the interface is set stops here and not at a null reference.
const CGA_INTERFACE& cga()
{
    INTERNAL_ASSERT(ASM_MODEL::s_cga_interface != nullptr);
    return *ASM_MODEL::s_cga_interface;
}

// Takes a plain int because several callers know a parameter only by its number, such as 47 for
// the bonded quad mode. The atom must have the parameter: a failed read is an internal error, not
// a default.
int read_enum(const CDB_ATOM_NODE* atom, int parameter)
{
    ZTL_ENUM_BASE value;
    INTERNAL_ASSERT_TEXT(cga().get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(parameter), &value),
                         k_illegal_state);
    return value.get_int_value();
}

// Like read_enum, a strict read: the initial false is never returned in place of a missing
// parameter, since a failed read trips the assertion first.
bool read_bool(const CDB_ATOM_NODE* atom, int parameter)
{
    bool value = false;
    INTERNAL_ASSERT_TEXT(cga().get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(parameter), &value),
                         k_illegal_state);
    return value;
}

uint32_t read_uint(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM parameter)
{
    uint32_t value = 0;
    INTERNAL_ASSERT_TEXT(cga().get_uint_data(atom, parameter, &value), k_illegal_state);
    return value;
}

// True only for an input that is connected to something other than a constant. The connection test
// must come first, because the second test dereferences the terminal.
bool is_fed(const CDB_ATOM_ITERM* iterm)
{
    return cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd();
}

const DEV_DIE_INFO& die()
{
    INTERNAL_ASSERT(ASM_MODEL::s_ddb_proxy != nullptr);
    return *ASM_MODEL::s_ddb_proxy->get_die_info();
}

// Parameter number of a CMU's bonding role. process_atom reads it from the CMU being written and
// find_bonding from the CMU of the master's quad; the values are compared with the two mode
// constants further down.
constexpr int k_enum_bonded_quad_mode = 47;

} // namespace

// Whether a PCS input is fed.

namespace {

// An input fed through the CMU counts when the CMU's own input of the same literal is connected.
struct CONNECTION_ROW {
    // Architecture group type; together with the side it is the key of the row, and each type
    // occurs once in the table.
    uint32_t type;
    ASMJW_SIDE side;
    // Input port of the PCS atom to examine. The group's own index chooses the literal within that
    // port.
    int port;
    int cmu_output = -1; // -1: the input counts when it is connected
    // Read only when cmu_output is set, so a row gives either both CMU ports or neither.
    int cmu_input = -1;
};

// A row with three values is a direct input, one with five goes through the CMU. The port number
// alone does not identify a row: 473 stands in the rows of types 1203 and 1229, with different CMU
// ports, and 474 serves both sides.
constexpr CONNECTION_ROW k_connection_rows[] = {
    {1203, ASMJW_SIDE::RECEIVER, 473, 227, 250},
    {1232, ASMJW_SIDE::RECEIVER, 474},
    {1233, ASMJW_SIDE::RECEIVER, 494},
    {1234, ASMJW_SIDE::RECEIVER, 495},
    {1235, ASMJW_SIDE::RECEIVER, 493},
    {1225, ASMJW_SIDE::TRANSMITTER, 474},
    {1226, ASMJW_SIDE::TRANSMITTER, 476},
    {1227, ASMJW_SIDE::TRANSMITTER, 477},
    {1229, ASMJW_SIDE::TRANSMITTER, 473, 226, 249},
};

// Follows the input back to the CMU output that drives it, then asks whether the CMU input with
// the same literal is connected. For type 1203, an input 473 driven by literal 2 of CMU output 227
// counts when literal 2 of CMU input 250 is connected.
bool is_fed_through_cmu(const CDB_ATOM_ITERM* iterm, const CONNECTION_ROW& row)
{
    // An open or constant input, or one without a source, is an ordinary "not fed" and not an
    // error. The return also guards the dereferences of the source below.
    if (!is_fed(iterm) || iterm->get_source() == nullptr)
        return false;
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    const CDB_ATOM_NODE* cmu_atom = oterm->get_my_node();
    const auto cmu_output_port_type = static_cast<DB_OUTPUT_PORT_TYPE>(row.cmu_output);
    INTERNAL_ASSERT(cmu_atom != NULL);
    // Once a source exists, it must be the CMU output that the row names. A different driver would
    // make the literal index meaningless for the CMU input looked up below, so it is an internal
    // error.
    INTERNAL_ASSERT(oterm->get_any_usage_as() == cmu_output_port_type);
    INTERNAL_ASSERT(cmu_atom->is_hssi_cmu());
    return cdb_is_connected(
        cmu_atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(row.cmu_input), oterm->get_literal_index()));
}

} // namespace

// Finds the row for the group's type and the atom's side, tests the input, and writes the answer
// either way: an unconnected input gets an explicit 0, whereas ASMJW_PCS_USE_CHANNEL writes
// nothing for an unused channel.
void ASMJW_PCS_FIND_CONNECTION::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const uint32_t type = static_cast<uint32_t>(m_asmdb_arch_group->get_type());
    const int arch_index = m_asmdb_arch_group->get_index();
    const auto [index, block_type] = resolved(atom);
    // An index of -1 means there is no setting to write for this atom; the writers in this file
    // all leave at this point, before any parameter is read.
    if (index == -1)
        return;
    const std::optional<ASMJW_SIDE> side = side_of(block_type);
    if (!side)
        return;
    // Both parts of the key must match, so a receiver type met on a transmitter block finds no row
    // and stops at the assertion below. A new group type needs its row in the table first.
    const auto row = std::ranges::find_if(k_connection_rows, [&](const CONNECTION_ROW& candidate) {
        return candidate.type == type && candidate.side == side;
    });
    INTERNAL_ASSERT_TEXT(row != std::end(k_connection_rows), "unknown arch_type for JW_PCS_FIND_CONNECTION archgroup");
    // A group without an index of its own has a negative one; it is raised to 0 so that the cast
    // to an unsigned literal cannot wrap. Index -1 reads literal 0, index 2 reads literal 2.
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(row->port),
                                                               static_cast<uint16_t>(std::max(arch_index, 0)));
    // A direct row accepts whatever cdb_is_connected accepts, without the test for VCC or ground
    // that is_fed adds on the CMU path.
    const bool is_connected = row->cmu_output == -1 ? cdb_is_connected(iterm) : is_fed_through_cmu(iterm, *row);
    mux_select(static_cast<uint32_t>(index), is_connected ? 1 : 0, streams);
}

// Whether the channel is used.

namespace {

// Lets block types that are given here only by number stand in the same lists as the named ones.
constexpr auto block(int type)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type);
}

bool is_one_of(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::initializer_list<ASMDB_ARCH_GROUP_BLOCK_TYPE> types)
{
    return std::ranges::find(types, block_type) != types.end();
}

} // namespace

// Decides from the group type and the block type whether the channel is used. Type 1210 needs only
// a block from its list; type 1213 has one rule for receivers and another list for transmitters.
// Other types, and blocks outside the lists, write nothing.
void ASMJW_PCS_USE_CHANNEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    constexpr uint32_t k_any_channel = 1210, k_clocked_channel = 1213;
    constexpr int k_cru_clock_of_a_used_receiver = 9;
    const uint32_t type = static_cast<uint32_t>(m_asmdb_arch_group->get_type());
    const auto [index, block_type] = resolved(atom);
    if (index == -1)
        return;
    bool is_used = false;
    if (type == k_any_channel)
        is_used = is_one_of(block_type, {BLOCK_JW_RX, BLOCK_JW_RX_PCS, BLOCK_JW_RX_PMA, block(230), block(234)});
    else if (type == k_clocked_channel && is_one_of(block_type, {BLOCK_JW_RX, BLOCK_JW_RX_PMA})) {
        // For type 1213 this family counts a receiver as used by its block alone; the other
        // families also look at the clock that the receiver takes.
        if (s_base_family == DEV_FAMILY_QUILLON)
            is_used = true;
        else {
            INTERNAL_ASSERT(s_jw_model != nullptr);
            const ASMJW_HALVERNIIJW_MODEL* hiijw_model = s_jw_model->get_halverniijw_model();
            INTERNAL_ASSERT(hiijw_model != NULL);
            // Outside that family the receiver counts only if the model reports clock input 9 for
            // it; with another input the setting stays unwritten, although the atom is placed
            // there.
            is_used = hiijw_model->get_cru_clock_input(atom) == k_cru_clock_of_a_used_receiver;
        }
    } else if (type == k_clocked_channel)
        is_used = is_one_of(block_type, {BLOCK_JW_TX, BLOCK_JW_TX_PCS, BLOCK_JW_TX_PMA, block(223), block(239),
                                         block(240), block(241)});
    // The value is 1 or nothing at all, so an atom that does not count cannot overwrite a 1
    // already written to the same setting with a 0.
    if (is_used)
        mux_select(static_cast<uint32_t>(index), 1, streams);
}

// Where the bonding master lies.

struct ASMJW_PCS_BONDED_MASTER_UP::BONDING {
    // Filled by find_bonding and read by direction_of. A null slave means that no bonding
    // connection was found, and the other fields then keep their initial values and must not be
    // used.
    const CDB_ATOM_NODE* slave = nullptr;
    const CDB_ATOM_NODE* master = nullptr;
    // Channel numbers within the quad. A valid pair is slave 0 with master 3, or slave 3 with
    // master 0, as only these channels lie next to each other across a quad border.
    int slave_channel = -1, master_channel = -1;
    // Device rows of the two PCS atoms, used to confirm the direction that the channel numbers
    // imply.
    int slave_y = -1, master_y = -1;
};

namespace {

constexpr int k_channel_below = 0, k_channel_above = 3; // the channels of a quad that face its neighbours
constexpr int k_cmu_bonding_outputs = 4;
// Values of the bonded quad mode: the slave quad's CMU gets the setting, and the CMU that feeds
// the master PCS must be in the driver mode.
constexpr int k_bonded_quad_mode_slave = 1;
constexpr int k_bonded_quad_mode_driver = 2;

// The atom's channel in its quad; `text` names the read in the error.
int channel_of(const CDB_ATOM_NODE* atom, const char* text)
{
    // The channel number belongs to the atom's location on the die, so the atom must be placed
    // before this is called.
    int channel = -1;
    INTERNAL_ASSERT_TEXT(die().get_int_data(atom->get_location_index(), DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel),
                         text);
    return channel;
}

// Separate texts for the two ends of the bonding, so that the error tells whether the slave's or
// the master's channel could not be read.
constexpr const char* k_slave_channel_read =
    "s_ddb_proxy->get_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &pcs_slave_channel_id)";
constexpr const char* k_master_channel_read =
    "s_ddb_proxy->get_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &pcs_master_channel_id)";

} // namespace

// The debug switch is read once per group, here. The family is checked here too, so a group of
// another family fails when it is built and not at its first atom.
ASMJW_PCS_BONDED_MASTER_UP::ASMJW_PCS_BONDED_MASTER_UP(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ARCH_GROUP(arch_group), m_debug_msgs(cfg_is_on("asmjw_pcs_bonding_debug_msgs"))
{
    INTERNAL_ASSERT_TEXT(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_GALTOR ||
                             s_base_family == DEV_FAMILY_WJW,
                         "unknown family for ASMJW_PCS_BONDED_MASTER_UP");
}

// Writes the direction for a CMU in slave mode. The connection is searched for in all modes,
// because a CMU in another mode must be shown to have none.
void ASMJW_PCS_BONDED_MASTER_UP::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The group index chooses the side: 1 is the transmitter, and any other value is handled as
    // the receiver.
    constexpr int k_transmitter_side = 1;
    constexpr int k_transmitter_driver_direction = 109, k_receiver_driver_direction = 110;
    const int arch_index = m_asmdb_arch_group->get_index();
    const auto [index, block_type] = resolved(atom);
    if (index == -1 || block_type != BLOCK_JW_CMU || !atom->is_hssi_cmu())
        return;
    if (m_debug_msgs)
        xcvrgen_debug_print("PCS: CMU Found.  index = %d, arch_index = %d(1 == TX, 0 == RX)", index, arch_index);
    BONDING found;
    // This must come before the mode test below, whose assertions need the result of the search.
    find_bonding(atom, arch_index, found);
    // The driver direction decides nothing here, but a CMU must have it.
    read_enum(atom, arch_index == k_transmitter_side ? k_transmitter_driver_direction : k_receiver_driver_direction);
    // Only the slave quad needs to know where its master lies. For the other modes a bonding
    // connection found above contradicts the parameter and is an internal error.
    if (read_enum(atom, k_enum_bonded_quad_mode) != k_bonded_quad_mode_slave) {
        const CDB_ATOM_NODE* found_pcs_slave_atom = found.slave;
        const CDB_ATOM_NODE* found_pcs_master_atom = found.master;
        INTERNAL_ASSERT(found_pcs_slave_atom == NULL);
        INTERNAL_ASSERT(found_pcs_master_atom == NULL);
        return;
    }
    // A slave CMU without a bonding connection is normally accepted and gets no setting; this
    // switch turns that case into an internal error.
    if (cfg_is_on("asmjw_check_phfifo_bonded_connections")) {
        const CDB_ATOM_NODE* found_pcs_slave_atom = found.slave;
        const CDB_ATOM_NODE* found_pcs_master_atom = found.master;
        INTERNAL_ASSERT(found_pcs_slave_atom != NULL);
        INTERNAL_ASSERT(found_pcs_master_atom != NULL);
    }
    // No value means no connection, and the setting is then left unwritten. That differs from 0,
    // which says that the master is below.
    if (const std::optional<uint32_t> value = direction_of(found))
        mux_select(static_cast<uint32_t>(index), *value, streams);
}

// The one bonding connection that the CMU's bonding outputs lead to, if any: a slave PCS whose bonding input comes
// from a master PCS in the neighbouring quad, whose CMU drives the bonding.
void ASMJW_PCS_BONDED_MASTER_UP::find_bonding(const CDB_ATOM_NODE* cmu, int arch_index, BONDING& found) const
{
    constexpr int k_transmitter_side = 1;
    constexpr auto k_transmitter_bonding = DB_CMU_TX_BONDING_OUT;
    constexpr auto k_receiver_bonding = DB_CMU_RX_BONDING_OUT;
    constexpr auto k_slave_bonding_input = DB_SLAVE_BONDING_IN;
    constexpr auto k_cmu_feed = DB_CMU_CONTROL_IN;
    constexpr auto k_ph_fifo_xn_select = static_cast<CGA_INT_DATA_ENUM>(303);
    // Picks which of the CMU's two bonding outputs to follow; the rest of the search is the same
    // for both sides and accepts receiver and transmitter PCS atoms alike.
    const DB_OUTPUT_PORT_TYPE bonding_output =
        arch_index == k_transmitter_side ? k_transmitter_bonding : k_receiver_bonding;
    for (int literal = 0; literal < k_cmu_bonding_outputs; ++literal) {
        const CDB_ATOM_OTERM* oterm = cmu->get_output_term_by_type(bonding_output, static_cast<uint16_t>(literal));
        if (!cdb_is_connected(oterm))
            continue;
        // The search continues from the first fanout of the output, which must be a PCS atom. The
        // connection test above ensures that there is an output to follow.
        const CDB_ATOM_NODE* pcs_slave_atom = oterm->get_first_fanout()->get_my_node();
        INTERNAL_ASSERT(pcs_slave_atom->is_hssi_rx_pcs() || pcs_slave_atom->is_hssi_tx_pcs());
        const int pcs_slave_channel_id = channel_of(pcs_slave_atom, k_slave_channel_read);
        // A slave that lacks the select must not inherit the previous slave's: the check below then stops the run.
        int iqp_ph_fifo_xn_select_param = -1;
        cga().get_int_data(pcs_slave_atom, k_ph_fifo_xn_select, &iqp_ph_fifo_xn_select_param);
        INTERNAL_ASSERT(iqp_ph_fifo_xn_select_param == 0 || iqp_ph_fifo_xn_select_param == 1);
        if (m_debug_msgs)
            xcvrgen_debug_print("PCS: PCS Found.  pcs_slave_channel_id = %d", pcs_slave_channel_id);
        // The select, 0 or 1, is used directly as the literal of the slave's bonding input, so
        // only the input that the slave really listens to is followed.
        const CDB_ATOM_ITERM* iterm = pcs_slave_atom->get_input_term_by_type(
            k_slave_bonding_input, static_cast<uint16_t>(iqp_ph_fifo_xn_select_param));
        // A PCS whose selected input is open or constant is not bonded to another quad, so the
        // next output is tried. The stricter checks below apply only to bonded ones.
        if (!is_fed(iterm))
            continue;
        // Bonding crosses a quad border, so the slave must be an outer channel, 0 or 3;
        // direction_of relies on this when it treats all channels but 0 as 3.
        INTERNAL_ASSERT(pcs_slave_channel_id == 0 || pcs_slave_channel_id == 3);
        const CDB_ATOM_NODE* pcs_master_atom = iterm->get_source_node();
        INTERNAL_ASSERT(pcs_master_atom != nullptr);
        INTERNAL_ASSERT(pcs_master_atom->is_hssi_rx_pcs() || pcs_master_atom->is_hssi_tx_pcs());
        const int pcs_master_channel_id = channel_of(pcs_master_atom, k_master_channel_read);
        const CDB_ATOM_NODE* found_pcs_slave_atom = found.slave;
        const CDB_ATOM_NODE* found_pcs_master_atom = found.master;
        // At most one of the four outputs may lead to a bonding connection. A second one would
        // make the direction ambiguous, so it stops here before it can overwrite the first.
        INTERNAL_ASSERT(found_pcs_slave_atom == NULL);
        INTERNAL_ASSERT(found_pcs_master_atom == NULL);
        found.master = pcs_master_atom;
        found.master_channel = pcs_master_channel_id;
        found.master_y = die().get_location(pcs_master_atom->get_location_index())[DEV_LOCATION_Y];
        found.slave_y = die().get_location(pcs_slave_atom->get_location_index())[DEV_LOCATION_Y];
        if (m_debug_msgs)
            xcvrgen_debug_print("PCS: PCS bonding connection found.  found_pcs_slave_y_coord(%d) = %d, "
                                "found_pcs_master_y_coord(%d) = %d",
                                pcs_slave_channel_id, found.slave_y, pcs_master_channel_id, found.master_y);
        // Checks the far end of the chain: the master PCS must be fed by a CMU, and that CMU must
        // be in driver mode (2). A master whose own quad does not drive the bonding is an internal
        // error.
        const CDB_ATOM_ITERM* feed = pcs_master_atom->get_input_term_by_type(k_cmu_feed);
        INTERNAL_ASSERT_TEXT(is_fed(feed), "::cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
        const CDB_ATOM_NODE* cmu_master_atom = feed->get_source_node();
        INTERNAL_ASSERT(cmu_master_atom != nullptr);
        INTERNAL_ASSERT(cmu_master_atom->is_hssi_cmu());
        const int quad_bonding = read_enum(cmu_master_atom, k_enum_bonded_quad_mode);
        constexpr int CDB_CDR_BONDED_QUAD_MODE_DRIVER = k_bonded_quad_mode_driver;
        INTERNAL_ASSERT(quad_bonding == CDB_CDR_BONDED_QUAD_MODE_DRIVER);
        // The slave is what direction_of tests for a found connection; it is stored after all
        // checks on the master have passed.
        found.slave = pcs_slave_atom;
        found.slave_channel = pcs_slave_channel_id;
    }
}

// 0 for a master in the quad below, 1 above; nothing without a bonding connection.
std::optional<uint32_t> ASMJW_PCS_BONDED_MASTER_UP::direction_of(const BONDING& found) const
{
    constexpr uint32_t k_master_below = 0, k_master_above = 1;
    if (found.slave == nullptr)
        return std::nullopt;
    const int found_pcs_slave_channel_id = found.slave_channel;
    const int found_pcs_master_channel_id = found.master_channel;
    const int found_pcs_slave_y_coord = found.slave_y;
    const int found_pcs_master_y_coord = found.master_y;
    // The starting values describe a master below; the other branch replaces both together. The
    // direction value and the expected quad difference must stay in step.
    uint32_t value = k_master_below;
    int quad_difference = -1;
    // The slave's channel gives the direction and the rows must agree. Slave channel 0 at row 40
    // with master channel 3 at row 30 gives 0; slave channel 3 at row 30 with master channel 0 at
    // row 40 gives 1.
    if (found_pcs_slave_channel_id == k_channel_below) {
        INTERNAL_ASSERT(found_pcs_master_channel_id == 3);
        INTERNAL_ASSERT(found_pcs_master_y_coord < found_pcs_slave_y_coord);
    } else {
        INTERNAL_ASSERT(found_pcs_slave_channel_id == 3);
        INTERNAL_ASSERT(found_pcs_master_channel_id == 0);
        INTERNAL_ASSERT(found_pcs_master_y_coord > found_pcs_slave_y_coord);
        value = k_master_above;
        quad_difference = 1;
    }
    // The channel and row checks would also pass for quads that are far apart. The enclosing quads
    // are therefore looked up to prove that they are direct neighbours.
    const ASMJW_MODEL_BASE_SHARED* model = s_jw_model->get_base_shared_model();
    const uint32_t master_quad_gid =
        model->get_container_device_gid(found.master->get_location_index(), DEV_ELEMENT_HSSI_QUAD);
    INTERNAL_ASSERT(master_quad_gid != DEV_ILLEGAL_GLOBAL_ID);
    const uint32_t slave_quad_gid =
        model->get_container_device_gid(found.slave->get_location_index(), DEV_ELEMENT_HSSI_QUAD);
    INTERNAL_ASSERT(slave_quad_gid != DEV_ILLEGAL_GLOBAL_ID);
    int master_quad_num = -1, slave_quad_num = -1;
    INTERNAL_ASSERT(
        s_ddb_proxy->get_die_info()->get_int_data(master_quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &master_quad_num));
    INTERNAL_ASSERT(
        s_ddb_proxy->get_die_info()->get_int_data(slave_quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &slave_quad_num));
    // Quad numbers rise with the rows here. With the master in quad 4 and the slave in quad 5 the
    // difference is -1, as a master below needs; the reverse gives 1.
    if (quad_difference == -1)
        INTERNAL_ASSERT(master_quad_num - slave_quad_num == -1);
    else
        INTERNAL_ASSERT(master_quad_num - slave_quad_num == 1);
    // Consecutive quad numbers alone do not prove that the quads share a column, so their X
    // coordinates must be equal too.
    const int master_quad_x_coord = die().get_location(master_quad_gid)[DEV_LOCATION_X];
    const int slave_quad_x_coord = die().get_location(slave_quad_gid)[DEV_LOCATION_X];
    INTERNAL_ASSERT(master_quad_x_coord == slave_quad_x_coord);
    return value;
}

// The self-test pattern generator.

ASMJW_PCS_SELF_TEST_MODE::ASMJW_PCS_SELF_TEST_MODE(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ARCH_GROUP(arch_group), m_read_select_bool(s_base_family != DEV_FAMILY_QUILLON)
{
    const DEV_FAMILY_ENUM family = s_base_family;
    INTERNAL_ASSERT_TEXT(family == DEV_FAMILY_LOWBECK || family == DEV_FAMILY_CLXIV || family == DEV_FAMILY_GALTOR ||
                             family == DEV_FAMILY_QUILLON || family == DEV_FAMILY_WJW,
                         "unknown family for ASMJW_PCS_SELF_TEST_MODE");
}

// Reads the channel's self-test mode, selector and symbol width, and turns them into a setting
// through the device's table. A channel with self-test off writes nothing.
void ASMJW_PCS_SELF_TEST_MODE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // What differs between the sides: the group type that belongs to the side, the 8B/10B mode
    // parameter and the boolean that selects the table's first level.
    struct SIDE_PARAMETERS {
        uint32_t type;
        int symbol_mode;
        int selector;
    };
    static constexpr SIDE_PARAMETERS k_receiver{1211, CGA_ENUM_DEC_8B10B_MODE,
                                                CGA_BOOL_USE_DESERIALIZER_DOUBLE_DATA_MODE};
    static constexpr SIDE_PARAMETERS k_transmitter{1206, CGA_ENUM_8B10B_MODE, 171};
    constexpr int k_self_test_enable = 201, k_self_test_mode = 56;
    const uint32_t type = static_cast<uint32_t>(m_asmdb_arch_group->get_type());
    const auto [index, block_type] = resolved(atom);
    if (index == -1)
        return;
    const std::optional<ASMJW_SIDE> side = side_of(block_type);
    const SIDE_PARAMETERS* parameters = nullptr;
    if (side == ASMJW_SIDE::RECEIVER && type == k_receiver.type)
        parameters = &k_receiver;
    else if (side == ASMJW_SIDE::TRANSMITTER && type == k_transmitter.type)
        parameters = &k_transmitter;
    // The enable is read only after a side has matched its group type, so atoms that this group
    // does not concern are never asked for the parameter.
    if (parameters == nullptr || !read_bool(atom, k_self_test_enable))
        return;
    const int mode = read_enum(atom, k_self_test_mode);
    const int symbol_mode = read_enum(atom, parameters->symbol_mode);
    // In the family without this boolean the read is skipped, since read_bool fails on a missing
    // parameter; such a device always uses the first branch of its table.
    const bool selector = m_read_select_bool && read_bool(atom, parameters->selector);
    const uint32_t width = read_uint(atom, CGA_UINT_DATA_WIDTH);
    // Multiples of 8 carry ten-bit symbols only if 8B/10B coding is on, while multiples of 10
    // always do. Width 16 with symbol mode 0 gives false, width 16 with a nonzero mode gives true,
    // and width 20 gives true whatever the mode.
    bool ten_bit_symbols = false;
    if (width == 8 || width == 16 || width == 32)
        ten_bit_symbols = symbol_mode != 0;
    else if (width == 10 || width == 20 || width == 40)
        ten_bit_symbols = true;
    else
        INTERNAL_ERROR("invalid HSSI data width");
    mux_select(static_cast<uint32_t>(index), setting_of(mode, selector, ten_bit_symbols), streams);
}

const ASMDB_DIRT* ASMJW_PCS_SELF_TEST_MODE::table() const
{
    // The group's part of the device's table does not change during a run, so it is looked up once.
    if (m_dirt == nullptr)
        m_dirt = asm_get_dirt_for_arch_group(s_dirt, m_asmdb_arch_group);
    // A failed lookup returns null here and would be tried again at the next call; setting_of
    // checks for null before it uses the table.
    return m_dirt;
}

// The table holds, by the selector and then by the symbol width, a list of entries that each name a mode and give its
// setting; the first entry of the atom's mode counts.
uint32_t ASMJW_PCS_SELF_TEST_MODE::setting_of(int mode, bool selector, bool ten_bit_symbols) const
{
    constexpr auto k_mode_name = ASMDB_DIRT_KEY;
    constexpr auto k_setting = ASMDB_DIRT_SETTING;
    constexpr std::string_view k_modes = "CDB_CDR_SELF_TEST_MODE_ENUM";
    const ASMDB_DIRT* stm_dirt = table();
    INTERNAL_ASSERT_TEXT((stm_dirt != NULL) && stm_dirt->is_list_node(),
                         "(stm_dirt != NULL) && stm_dirt->is_inner_node()");
    // The position in the list is the key: child 0 is for a false selector, child 1 for a true
    // one. The next level uses the same rule for eight-bit and ten-bit symbols.
    const ASMDB_DIRT* temp_dirt = stm_dirt->get_child(selector ? 1 : 0);
    INTERNAL_ASSERT_TEXT((temp_dirt != NULL) && temp_dirt->is_list_node(),
                         "(temp_dirt != NULL) && temp_dirt->is_inner_node()");
    temp_dirt = temp_dirt->get_child(ten_bit_symbols ? 1 : 0);
    INTERNAL_ASSERT_TEXT((temp_dirt != NULL) && temp_dirt->is_list_node(),
                         "(temp_dirt != NULL) && temp_dirt->is_inner_node()");
    for (const ASMDB_DIRT* entry : temp_dirt->get_children()) {
        INTERNAL_ASSERT_TEXT((entry != NULL) && entry->is_list_node(),
                             "(temp_dirt != NULL) && temp_dirt->is_inner_node()");
        const ASMDB_DIRT* name_dirt = entry->get_element(k_mode_name);
        INTERNAL_ASSERT((name_dirt != NULL) && name_dirt->is_string_node());
        const std::string& stm_str = name_dirt->get_string();
        // The table names modes by text, the atom holds a number, so the name is converted before
        // the comparison. An unknown name is an error even if the entry is not the one wanted, but
        // entries after the match are not looked at.
        const std::optional<int> named_mode = astr_find_value(k_modes, stm_str);
        INTERNAL_ASSERT_TEXT(named_mode.has_value(),
                             "::astr_exists_cdb_cdr_self_test_mode_enum_by_string(stm_str.c_str())");
        if (*named_mode != mode)
            continue;
        const ASMDB_DIRT* settings_dirt = entry->get_element(k_setting);
        INTERNAL_ASSERT((settings_dirt != NULL) && settings_dirt->is_integer_node());
        // The integer is returned as the table has it and goes straight to mux_select, without a
        // range check here.
        return static_cast<uint32_t>(settings_dirt->get_integer());
    }
    // A mode without an entry has no usable default, so it ends in an internal error and not in a
    // setting of 0.
    INTERNAL_ERROR("No programming information found for HSSI self test mode setting");
}
