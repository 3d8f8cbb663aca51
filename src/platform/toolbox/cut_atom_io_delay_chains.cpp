// The programmable delay chains of the I/O pins. Each chain is a parameter of the pin: its numeric setting, or on the
// families whose settings are words, its DB_DELAY_VALUE_TYPE. A chain at 0 (DB_DELAY_OFF) adds nothing: the pin does
// not use it.
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_atom_io.h"

#include <span>

namespace {

// The same number as the properties that k_word_chains lists for DB_PAD_TO_CORE_DELAY. The two are
// written down separately, so a change to one has to be made in the other.
constexpr int k_pad_to_core_choices = 2;

struct WORD_CHAIN {
    DB_DELAY_CHAIN_TYPE kind;
    // The position in this list is the index that get_delay_chain takes, so reordering a list
    // changes which chain an index means.
    std::initializer_list<CGA_UINT_DATA_ENUM> properties; // by index
};

// One row for each kind, since the search stops at the first match. A kind without a row counts as
// having no chains.
constexpr WORD_CHAIN k_word_chains[] = {
    {DB_CE_TO_INPUT_REG_DELAY, {CGA_UINT_CE_TO_INPUT_REG_DELAY_CHAIN}},
    {DB_CE_TO_OUTPUT_REG_DELAY, {CGA_UINT_CE_TO_OUTPUT_REG_DELAY_CHAIN}},
    {DB_CE_TO_OE_REG_DELAY, {CGA_UINT_CE_TO_OE_REG_DELAY_CHAIN}},
    {DB_TCO_DELAY, {CGA_UINT_OUTPUT_PIN_DELAY_CHAIN}},
    {DB_PAD_TO_INPUT_REG_DELAY, {CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN}},
    {DB_CORE_TO_OUTPUT_REG_DELAY, {CGA_UINT_CORE_TO_OUTPUT_REG_DELAY_CHAIN}},
    {DB_PAD_TO_CORE_DELAY, {CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1}},
    {DB_TCOE_DELAY, {CGA_UINT_OUTPUT_ENABLE_PIN_DELAY_CHAIN}},
    {DB_FALLING_EDGE_OE_DELAY, {CGA_UINT_FALLING_EDGE_OE_DELAY_CHAIN}},
};

struct ELEMENT_ROW {
    CGA_UINT_DATA_ENUM property;
    CUT_DELAY_CHAIN_TIMING_ELEMENT element;
};

// Only properties whose timing element has a number different from their own need a row;
// get_delay_chain_dtm_enum passes the others through unchanged.
constexpr ELEMENT_ROW k_clock_path_elements[] = {
    {CGA_UINT_DQS_LOCAL_CLOCK_DELAY_CHAIN, CUT_DQS_LOCAL_CLOCK_DELAY_ELEMENT},
    {CGA_UINT_NDQS_LOCAL_CLOCK_DELAY_CHAIN, CUT_NDQS_LOCAL_CLOCK_DELAY_ELEMENT},
    {CGA_UINT_T11_0_DELAY_CHAIN, CUT_DQS_CLOCK_DELAY_0_ELEMENT},
    {CGA_UINT_T11_1_DELAY_CHAIN, CUT_DQS_CLOCK_DELAY_1_ELEMENT},
};

// The span points into the constant table, so it stays valid after the call. An unknown kind gives
// an empty span, from which get_delay_chain_count arrives at 0 and get_delay_chain at
// DB_DELAY_OFF.
std::span<const CGA_UINT_DATA_ENUM> properties_of(DB_DELAY_CHAIN_TYPE kind)
{
    const auto chain = std::ranges::find(k_word_chains, kind, &WORD_CHAIN::kind);
    if (chain == std::end(k_word_chains))
        return {};
    return {chain->properties.begin(), chain->properties.size()};
}

} // namespace

bool CUT_ATOM_IO::is_available(DEV_FAMILY_ENUM family)
{
    constexpr DEV_FAMILY_ENUM k_macrocell_families[] = {DEV_FAMILY_MACROCELL_A, DEV_FAMILY_MACROCELL_B,
                                                        DEV_FAMILY_MACROCELL_C, DEV_FAMILY_TOLLAN,
                                                        DEV_FAMILY_MACROCELL_D};
    // Both conditions must hold: a family with the new database support is still turned down when
    // it is in the list.
    return DEV_FAMILY_MANAGER().has_new_ddb_support(family) &&
           std::ranges::find(k_macrocell_families, family) == std::end(k_macrocell_families);
}

std::unique_ptr<CUT_ATOM_IO> CUT_ATOM_IO::create_util(DEV_FAMILY_ENUM family)
{
    // The constructor is private, so std::make_unique could not call it; the object is created
    // here and handed straight to its owner.
    return is_available(family) ? std::unique_ptr<CUT_ATOM_IO>(new CUT_ATOM_IO(family)) : nullptr;
}

int CUT_ATOM_IO::get_max_pad_to_core_delay_chains(DEV_FAMILY_ENUM family)
{
    return is_available(family) ? k_pad_to_core_choices : 0;
}

int CUT_ATOM_IO::get_delay_chain_dtm_enum(CGA_UINT_DATA_ENUM property)
{
    const auto row = std::ranges::find(k_clock_path_elements, property, &ELEMENT_ROW::property);
    // The result is either an element number or the property's own number:
    // CGA_UINT_T11_0_DELAY_CHAIN gives 1038, while a property without a row comes back as its own
    // value.
    return row == std::end(k_clock_path_elements) ? int{property} : int{row->element};
}

bool CUT_ATOM_IO::uses_delay_chain_property(const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property)
{
    // A parameter that was never set reads as 0, the same as one set to 0, so the two cannot be
    // told apart here.
    return pin->get_or(property, 0) != 0;
}

int CUT_ATOM_IO::get_delay_chain_setting_index(const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property)
{
    return static_cast<int>(pin->get_or(property, 0));
}

std::string CUT_ATOM_IO::get_delay_chain_setting_text(const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property)
{
    return std::to_string(pin->get_or(property, 0));
}

bool CUT_ATOM_IO::uses_alternate_delay_model(const CDB_ATOM_NODE* pin)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_PAD_INFO* pad_info = device ? device->get_pad_info() : nullptr;
    // The location index is used as a global pad id, and only once the pin is known to be placed.
    // With no device, no pad information, no placement or no pad the answer is false, which means
    // the ordinary delays.
    const DEV_PAD* pad =
        pad_info && pin->is_placed() ? pad_info->get_pad_by_global_id(pin->get_location_index()) : nullptr;
    return pad && (pad->get_bool_data(DEV_PAD_BOOL_IS_LEFT) || pad->get_bool_data(DEV_PAD_BOOL_IS_RIGHT));
}

bool CUT_ATOM_IO::uses_delay_chain_kind(const CDB_ATOM_NODE* pin, DB_DELAY_CHAIN_TYPE kind)
{
    return get_delay_chain_count(pin, kind) > 0;
}

int CUT_ATOM_IO::get_delay_chain_count(const CDB_ATOM_NODE* pin, DB_DELAY_CHAIN_TYPE kind)
{
    const std::span<const CGA_UINT_DATA_ENUM> properties = properties_of(kind);
    // Counting down from the last property keeps gaps in the count. With chain 0 off and chain 1
    // at DB_DELAY_SMALL the result is 2, so a caller that loops over the count must still expect
    // DB_DELAY_OFF for some indexes.
    for (std::size_t count = properties.size(); count > 0; --count)
        if (pin->get_or(properties[count - 1], DB_DELAY_OFF) != DB_DELAY_OFF)
            return static_cast<int>(count);
    return 0;
}

DB_DELAY_VALUE_TYPE CUT_ATOM_IO::get_delay_chain(const CDB_ATOM_NODE* pin, DB_DELAY_CHAIN_TYPE kind, int index)
{
    const std::span<const CGA_UINT_DATA_ENUM> properties = properties_of(kind);
    // An index outside the list is answered like an unused chain: index 1 of DB_TCO_DELAY, which
    // has one property, gives DB_DELAY_OFF.
    if (index < 0 || static_cast<std::size_t>(index) >= properties.size())
        return DB_DELAY_OFF;
    // The parameter stores the enumerator's number, so 3 is read as DB_DELAY_MEDIUM.
    // DB_DELAY_DEFAULT is 4, not 0, and therefore counts as a chain in use.
    return static_cast<DB_DELAY_VALUE_TYPE>(pin->get_or(properties[index], DB_DELAY_OFF));
}
