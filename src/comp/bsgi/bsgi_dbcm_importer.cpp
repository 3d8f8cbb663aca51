/*
 * Turns block-configuration instances into nodes of the block netlist, with their ports,
 * parameters and a recipe of further changes. import_block_recipe wraps import_block for one uid:
 * ports come first, then inversions, then either named parameters or raw bits according to the
 * flow type, and finally tie-offs. Finished nodes are kept in a map by uid, which makes repeated
 * imports return the same node. import_fcd_connections walks that map, so it belongs after the
 * blocks have been imported. The chip data come from the BSGI_DBCM_PROXY singleton, which must
 * exist beforehand.
 */
#include "comp/bsgi/bsgi_dbcm_importer.h"

#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsg/bsg_recipe_export.h"
#include "comp/bsgi/bsgi_asm2_proxy.h"
#include "comp/bsgi/bsgi_atom_importer.h"
#include "comp/bsgi/bsgi_fcd_importer.h"
#include "comp/bsgi/bsgi_tie_off.h"
#include "comp/h/bsgi_flow_tracker_export.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/dbcm/dbcm_chip.h"

#include <iostream>

namespace {

// The two flow types that import_block accepts; each has its own way of filling the parameters and
// its own wrapper suffix.
constexpr const char* k_bcm_flow = "bcm";
constexpr const char* k_bits_flow = "bits";
constexpr const char* k_bcm_wrapper_suffix = "_sw_wrapper";
constexpr const char* k_bits_wrapper_suffix = "_bit_wrapper";
constexpr const char* k_parameter_prefix = "p_";
constexpr const char* k_cram_row_parameter = "CRAM_DATA";
constexpr const char* k_cff_parameter = "CFF";

// Ports are added to a node in this order of types: inputs, outputs, then bidirectional ones.
constexpr IHC_PORT_TYPE k_port_types[] = {IHC_PORT_TYPE_INPUT, IHC_PORT_TYPE_OUTPUT, IHC_PORT_TYPE_BIDIR};

// A sized literal of bits, such as 3'b101.
std::string bit_literal(const std::string& bits)
{
    return fmt::format("{}'b{}", bits.size(), bits);
}

// The highest bit first.
std::string bit_vector_text(const ZTL_BOOL_VECTOR& vector)
{
    const std::size_t size = vector.size();
    std::string text(size, '0');
    for (std::size_t i = 0; i < size; ++i)
        if (vector.test(i))
            text[size - 1 - i] = '1';
    return text;
}

// The block's bits by their places from its origin: "1", "0", or "x" where the assembled bits leave a place open.
// A bit without a place (a spare one) is not shown.
std::string bit_image(const ASMM_UID_BITS& bits)
{
    // The image grows as addresses turn up, in whatever order they come, and new places start as
    // "x". With a 0 at address 0 and a 1 at address 3 alone, the image is "0xx1".
    std::string image;
    for (std::uint32_t index = 0; index < bits.get_num_bits(); ++index) {
        const std::int32_t address = bits.get_bit(index).flat_address;
        if (address < 0)
            continue;
        if (static_cast<std::size_t>(address) >= image.size())
            image.resize(address + 1, 'x');
        // An undefined bit still extends the image to its address but leaves the "x" there.
        if (bits.is_defined(index))
            image[address] = bits.get_value(index) ? '1' : '0';
    }
    return image;
}

// Inout is tested first, so a port that also answered as an input or output would still become
// INOUT.
BSG_END_POINT::DIRECTION port_direction(const IHC_PORT& port)
{
    if (port.is_inout())
        return BSG_END_POINT::INOUT;
    if (port.is_input())
        return BSG_END_POINT::INPUT;
    if (port.is_output())
        return BSG_END_POINT::OUTPUT;
    INTERNAL_ERROR("Unexpected IHC port type");
}

void print_recipe(const BSG_RECIPE& recipe)
{
    std::cout << recipe.to_string();
}

} // namespace

BSGI_DBCM_PROXY* BSGI_DBCM_PROXY::s_instance = nullptr;

BSGI_DBCM_PROXY* BSGI_DBCM_PROXY::get_instance()
{
    INTERNAL_ASSERT(s_instance);
    return s_instance;
}

// The constructor registers the instance and then reads the chip and the port map; if either is
// absent, that is an internal error here rather than at a later use.
BSGI_DBCM_PROXY::BSGI_DBCM_PROXY()
{
    INTERNAL_ASSERT(s_instance == NULL);
    s_instance = this;
    m_dbcm_db_manager = &DBCM_DB_MANAGER::get_or_create_instance();
    INTERNAL_ASSERT(m_dbcm_db_manager);
    m_dbcm_chip = m_dbcm_db_manager->read_chip();
    INTERNAL_ASSERT(m_dbcm_chip);
    m_port_map_db = U2B2_PORT_MAP_DB::read_from_pdb();
    INTERNAL_ASSERT_TEXT(m_port_map_db != nullptr, "m_port_map_db != NULL");
}

BSGI_DBCM_PROXY::~BSGI_DBCM_PROXY()
{
    s_instance = nullptr;
}

// Each uid is imported once: a later call returns the known node and adds nothing to the recipe.
// An unknown uid, or a node of that name already in the netlist from elsewhere, is an internal
// error.
BSG_NODE* BSGI_DBCM_ICD_BLOCK_IMPORTER::import_block(const std::string& uid, BSG_NETLIST* netlist, BSG_RECIPE* recipe)
{
    if (const auto found = m_uid_node_map.find(uid); found != m_uid_node_map.end())
        return found->second;
    const DBCM_CHIP* chip = BSGI_DBCM_PROXY::get_instance()->get_chip();
    const DBCM_INSTANCE* instance = chip->get_instance(BCM_SYMBOL::intern(uid));
    INTERNAL_ASSERT_TEXT(instance != nullptr, fmt::format("No block-configuration instance for {}", uid));
    INTERNAL_ASSERT(netlist->lookup_node(uid) == NULL);
    BSG_NODE* node = netlist->create_node(uid);
    node->set_node_type(instance->get_type().cname());
    add_block_ports(node, instance->get_intent());
    // The ports must exist by now, because each inversion is looked up among them.
    add_port_inversions(node, recipe);

    // The flow type is looked up by the plain instance type, before the wrapper suffix is added to
    // the recipe.
    const std::string flow_type = BSGI_FLOW_TRACKER::get_instance().get_flow_type(node->get_node_type());
    if (flow_type == k_bits_flow) {
        import_cram_data(node, *instance, *chip);
        recipe->add_operation(BSG_CHANGE_NODE_TYPE_OP(node, node->get_node_type() + k_bits_wrapper_suffix));
    } else if (flow_type == k_bcm_flow) {
        // Parameters are read from a flattened copy, which lives just for this branch; the node
        // receives text and keeps nothing of it.
        const std::unique_ptr<DBCM_INSTANCE> flattened = chip->flatten(*instance);
        import_bcm_parameters(node, *flattened);
        recipe->add_operation(BSG_CHANGE_NODE_TYPE_OP(node, node->get_node_type() + k_bcm_wrapper_suffix));
    } else {
        INTERNAL_ERROR_FMT("BSG_NODE with node type {} has unsupported flow type {}", node->get_node_type(), flow_type);
    }
    // Tie-offs come last, so whatever they add to the recipe follows the inversions and the type
    // change.
    const BSGI_TIE_OFF_MANAGER tie_off_manager;
    tie_off_manager.tie_off_node(node, recipe);
    m_uid_node_map.emplace(uid, node);
    return node;
}

// The recipe is printed before it is moved into the netlist's recipe vector, since the local
// pointer is empty afterwards. For a uid imported earlier, an empty recipe is still printed and
// added.
BSG_NODE* BSGI_DBCM_ICD_BLOCK_IMPORTER::import_block_recipe(const std::string& uid, BSG_NETLIST* netlist)
{
    std::cout << "BLOCK_IMPORT: " << uid << "\n";
    auto recipe = std::make_unique<BSG_RECIPE>();
    BSG_NODE* node = import_block(uid, netlist, recipe.get());
    print_recipe(*recipe);
    netlist->get_recipe_vector()->add_recipe(std::move(recipe));
    return node;
}

// Gives each imported block a recipe of its own. Blocks missing from the map get none, so the
// import of blocks has to be complete first.
void BSGI_DBCM_ICD_BLOCK_IMPORTER::import_fcd_connections(BSG_NETLIST* netlist) const
{
    const BSGI_FCD_IMPORTER fcd_importer(this, netlist);
    for (const auto& entry : m_uid_node_map) {
        std::cout << "FCD_IMPORT: " << entry.first << "\n";
        auto recipe = std::make_unique<BSG_RECIPE>();
        fcd_importer.import_block(recipe.get(), entry.first);
        print_recipe(*recipe);
        netlist->get_recipe_vector()->add_recipe(std::move(recipe));
    }
}

void BSGI_DBCM_ICD_BLOCK_IMPORTER::add_block_ports(BSG_NODE* node, const DBCM_INTENT& intent)
{
    const IHC_BLOCK& block = intent.get_block();
    for (const IHC_PORT_TYPE type : k_port_types)
        for (auto id = block.begin_port_id(type); id != block.end_port_id(type); ++id)
            add_block_port(node, block.get_port_from_id(*id));
}

void BSGI_DBCM_ICD_BLOCK_IMPORTER::add_block_port(BSG_NODE* node, const IHC_PORT& port)
{
    const BSG_END_POINT::DIRECTION direction = port_direction(port);
    const BSGI_PIN_NAME name = parse_pin_name(port.get_name());
    auto new_port = std::make_unique<BSG_PORT>(node, name.base_name, direction, name.bus_index, BSG_PORT::SIGNAL);
    // No net is attached here, so the port starts out marked as unconnected.
    new_port->set_connection_type(BSG_PORT::NO_CONNECT);
    node->add_port(std::move(new_port));
}

// The block's node bears its uid, the path of a top-level block.
void BSGI_DBCM_ICD_BLOCK_IMPORTER::add_port_inversions(BSG_NODE* node, BSG_RECIPE* recipe)
{
    const DBCM_CHIP* chip = BSGI_DBCM_PROXY::get_instance()->get_chip();
    const DBCM_RPI& rpi = chip->get_rpi(BCM_HPATH({BCM_SYMBOL::intern(node->get_name())}));
    // Entries whose flag is false need no inversion and are skipped. The others must name an
    // existing port that is not an output; anything else is an internal error.
    for (auto entry = rpi.rpi_begin(); entry != rpi.rpi_end(); ++entry) {
        if (!entry->second)
            continue;
        BSG_PORT* port = node->lookup_full_port_string(chip->get_device().get_port_name(entry->first));
        INTERNAL_ASSERT(port);
        INTERNAL_ASSERT(port->get_direction() != BSG_END_POINT::OUTPUT);
        recipe->add_operation(BSG_INVERT_PORT_OP(port));
    }
}

// A custom attribute becomes a quoted string and a direct one a sized bit literal, each only if
// the flattened instance has a value for it; other attributes are left out. The name is prefixed
// and put in upper case, so "mode" becomes "P_MODE".
void BSGI_DBCM_ICD_BLOCK_IMPORTER::import_bcm_parameters(BSG_NODE* node, const DBCM_INSTANCE& flattened)
{
    const DBCM_INTENT& intent = flattened.get_intent();
    for (auto entry = intent.attribute_begin(); entry != intent.attribute_end(); ++entry) {
        const auto& [name, attribute] = *entry;
        std::string value;
        if (attribute.kind == DBCM_ATTRIBUTE::CUSTOM && flattened.symbol_exists(name))
            value = "\"" + flattened.get_symbol(name).str() + "\"";
        else if (attribute.kind == DBCM_ATTRIBUTE::DIRECT && flattened.bitvec_exists(name))
            value = bit_literal(bit_vector_text(flattened.get_bitvec(name)));
        else
            continue;
        node->add_param(gen_toupper(k_parameter_prefix + name), value);
    }
}

void BSGI_DBCM_ICD_BLOCK_IMPORTER::import_cram_data(BSG_NODE* node, const DBCM_INSTANCE& instance,
                                                    const DBCM_CHIP& chip)
{
    const std::unique_ptr<DBCM_INSTANCE> flattened = chip.flatten(instance);
    const ASMM_UID_BITS& bits = BSGI_ASM2_PROXY::get_instance().get_instance_bits(instance, *flattened, chip);
    const std::uint32_t row_width = bits.get_row_width();
    const std::string image = bit_image(bits);
    // A row width of zero means that the bits have no rows, so they go into one parameter. It must
    // be handled before the loop, which would never advance past the image with a zero width.
    if (row_width == 0) {
        node->add_param(k_cff_parameter, bit_literal(image));
        return;
    }
    // A row shows its highest column first.
    for (std::size_t row = 0; row * row_width < image.size(); ++row) {
        std::string text = image.substr(row * row_width, row_width);
        text.resize(row_width, 'x');
        std::ranges::reverse(text);
        node->add_param(k_cram_row_parameter + std::to_string(row), bit_literal(text));
    }
}
