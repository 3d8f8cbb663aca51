// The lists of blocks, and the ports that each kind of block has in each family.
#include "comp/asmram/models/asm_ram_model_dkn.h"

#include "platform/base/developer_file.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"

#include <sstream>

namespace {

using SPACE = ASM_RAM_MODEL_SPACE;
using enum SPACE::RAM_INPUT_PORT_TYPE;
using INPUT_TYPES = std::vector<SPACE::RAM_INPUT_PORT_TYPE>;

// Each port in a row may arrive on each line in it, so make_port_maps takes the full product.
// {DB_CLOCK0, DB_CLOCK1} with {0, 1} lets both clocks use both lines.
struct PIA_ROW {
    std::vector<DB_INPUT_PORT_TYPE> ports;
    std::vector<int> lines;
};

// One row serves one block type in the listed families. The search takes the first row that
// matches, so a family should stand in one row per block type.
struct PORTS_ROW {
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
    std::vector<DEV_FAMILY_ENUM> families;
    INPUT_TYPES buses;  // used, besides the controls that every block has
    INPUT_TYPES unused; // a block must have no lines of a type that is in neither list
    std::vector<PIA_ROW> pia_lines;
    // Listing a type as unused does not touch its invertibility entry. A type must also stand here
    // to get an explicit false.
    INPUT_TYPES unused_and_fixed = {}; // unused ones that count as not invertible too
};

const INPUT_TYPES k_controls = {CLEAR, CLOCK, CLOCK_ENABLE, READ_ENABLE, WRITE_ENABLE};
const INPUT_TYPES k_read_write_buses = {DATA,        DATA_B,        READ_ADDRESS,  WRITE_ADDRESS,
                                        BYTE_ENABLE, BYTE_ENABLE_B, ADDRESS_STALL, ADDRESS_STALL_B};
const INPUT_TYPES k_daskin_buses = {DATA, DATA_B, READ_ADDRESS, WRITE_ADDRESS, BYTE_ENABLE, BYTE_ENABLE_B};
const INPUT_TYPES k_port_buses = {DATA,        DATA_B,        ADDRESS,       ADDRESS_B,
                                  BYTE_ENABLE, BYTE_ENABLE_B, ADDRESS_STALL, ADDRESS_STALL_B};
const INPUT_TYPES k_port_inputs = {ADDRESS, ADDRESS_B, READ_ENABLE_B, WRITE_ENABLE_B};
const INPUT_TYPES k_port_inputs_and_stalls = {ADDRESS,        ADDRESS_B,     READ_ENABLE_B,
                                              WRITE_ENABLE_B, ADDRESS_STALL, ADDRESS_STALL_B};

const std::vector<PIA_ROW> k_eight_pia_lines = {{{DB_CLOCK0, DB_CLOCK1}, {0, 1}},
                                                {{DB_ENABLE0, DB_ENABLE1}, {2, 3}},
                                                {{DB_CLEAR0, DB_CLEAR1}, {4, 5}},
                                                {{DB_PORT_A_WRITE_ENABLE, DB_PORT_B_READ_ENABLE}, {6, 7}}};
const std::vector<PIA_ROW> k_twelve_pia_lines = {{{DB_CLOCK0, DB_CLOCK1}, {0, 1}},
                                                 {{DB_ENABLE0, DB_ENABLE1}, {2, 3}},
                                                 {{DB_ENABLE2, DB_ENABLE3}, {4, 5}},
                                                 {{DB_CLEAR0, DB_CLEAR1}, {6, 7}},
                                                 {{DB_PORT_A_READ_ENABLE, DB_PORT_B_READ_ENABLE}, {8, 10}},
                                                 {{DB_PORT_A_WRITE_ENABLE, DB_PORT_B_WRITE_ENABLE}, {9, 11}}};

const PORTS_ROW k_ports[] = {
    {BLOCK_SEAB,
     {DEV_FAMILY_LOWBECK},
     {DATA, READ_ADDRESS, WRITE_ADDRESS, BYTE_ENABLE},
     {BYTE_ENABLE_B, ADDRESS_STALL, ADDRESS_STALL_B},
     k_eight_pia_lines},
    {BLOCK_SEAB,
     {DEV_FAMILY_DASKIN},
     {DATA, READ_ADDRESS, WRITE_ADDRESS},
     {BYTE_ENABLE, BYTE_ENABLE_B, ADDRESS_STALL, ADDRESS_STALL_B},
     {{{DB_CLEAR0, DB_CLEAR1}, {0, 1}},
      {{DB_CLOCK0, DB_CLOCK1}, {2, 3}},
      {{DB_PORT_A_WRITE_ENABLE, DB_PORT_B_READ_ENABLE}, {4, 5}},
      {{DB_ENABLE0, DB_ENABLE1}, {6, 7}}}},

    {BLOCK_MEAB, {DEV_FAMILY_LOWBECK, DEV_FAMILY_PENDROWII}, k_read_write_buses, k_port_inputs, k_eight_pia_lines},
    {BLOCK_MEAB, k_port_address_families, k_port_buses, {READ_ADDRESS, WRITE_ADDRESS}, k_twelve_pia_lines},
    {BLOCK_MEAB, {DEV_FAMILY_MERROW}, k_read_write_buses, k_port_inputs, {}},
    {BLOCK_MEAB,
     {DEV_FAMILY_DASKIN},
     k_daskin_buses,
     k_port_inputs_and_stalls,
     {{{DB_CLEAR0, DB_CLEAR1}, {0, 4}},
      {{DB_CLOCK0, DB_CLOCK1}, {1, 5}},
      {{DB_PORT_A_WRITE_ENABLE, DB_PORT_B_READ_ENABLE}, {2, 6}},
      {{DB_ENABLE0, DB_ENABLE1}, {3, 7}}}},

    {BLOCK_MRAM,
     {DEV_FAMILY_LOWBECK},
     k_read_write_buses,
     {ADDRESS, ADDRESS_B},
     {{{DB_CLOCK0, DB_CLOCK1}, {0, 1, 6, 7}},
      {{DB_CLOCK2}, {6, 7}},
      {{DB_CLOCK3}, {0, 1}},
      {{DB_CLEAR0, DB_CLEAR1, DB_CLEAR3}, {4, 10}},
      {{DB_CLEAR2}, {10}},
      {{DB_ENABLE0, DB_ENABLE1}, {2, 3, 8, 9}},
      {{DB_LARGE_RAM_ENABLE2}, {8, 9}},
      {{DB_LARGE_RAM_ENABLE3}, {2, 3}},
      {{DB_PORT_A_WRITE_ENABLE}, {5}},
      {{DB_PORT_B_READ_ENABLE}, {11}}}},
    {BLOCK_MRAM, {DEV_FAMILY_MERROW}, k_read_write_buses, k_port_inputs, {}},
    {BLOCK_MRAM,
     {DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_WJW, DEV_FAMILY_BORELL},
     k_port_buses,
     {READ_ADDRESS, WRITE_ADDRESS},
     k_twelve_pia_lines,
     {READ_ADDRESS, WRITE_ADDRESS}},
    {BLOCK_MRAM,
     {DEV_FAMILY_DASKIN},
     k_daskin_buses,
     k_port_inputs_and_stalls,
     {{{DB_CLOCK0, DB_ENABLE1}, {0, 1}},
      {{DB_CLOCK1, DB_ENABLE0}, {2, 3}},
      {{DB_CLEAR0, DB_CLEAR1}, {4, 5}},
      {{DB_PORT_A_WRITE_ENABLE, DB_PORT_B_READ_ENABLE}, {6, 7}}}},
};

// Gives the atom port at which an input type starts. Two types may share a port: ADDRESS and
// WRITE_ADDRESS both give port A's address, ADDRESS_B and READ_ADDRESS both port B's. The switch
// has no default, so a type without a case reaches the internal error.
DB_INPUT_PORT_TYPE get_first_port(SPACE::RAM_INPUT_PORT_TYPE type)
{
    switch (type) {
    case CLEAR: return DB_CLEAR0;
    case CLOCK: return DB_CLOCK0;
    case CLOCK_ENABLE: return DB_ENABLE0;
    case DATA: return DB_PORT_A_DATA_IN;
    case DATA_B: return DB_PORT_B_DATA_IN;
    case ADDRESS:
    case WRITE_ADDRESS: return DB_PORT_A_ADDRESS;
    case ADDRESS_B:
    case READ_ADDRESS: return DB_PORT_B_ADDRESS;
    // In families outside k_port_address_families the plain read enable is port B's, matching
    // READ_ADDRESS, which is port B's address as well.
    case READ_ENABLE: return base_family_is(k_port_address_families) ? DB_PORT_A_READ_ENABLE : DB_PORT_B_READ_ENABLE;
    case READ_ENABLE_B: return DB_PORT_B_READ_ENABLE;
    case WRITE_ENABLE: return DB_PORT_A_WRITE_ENABLE;
    case WRITE_ENABLE_B: return DB_PORT_B_WRITE_ENABLE;
    case BYTE_ENABLE: return DB_PORT_A_BYTE_ENABLE;
    case BYTE_ENABLE_B: return DB_PORT_B_BYTE_ENABLE;
    case ADDRESS_STALL: return DB_PORT_A_ADDRESS_STALL;
    case ADDRESS_STALL_B: return DB_PORT_B_ADDRESS_STALL;
    }
    INTERNAL_ERROR("unknown ram port type");
}

// Builds the tables that the blocks of one model are made with: translation, usage and
// invertibility by input type, and the permitted PIA lines by atom port. It depends on the current
// base family, so that must be set before a model is constructed.
SPACE::PORT_MAPS make_port_maps(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    const auto row = std::ranges::find_if(k_ports, [&](const PORTS_ROW& candidate) {
        return candidate.block_type == block_type && std::ranges::count(candidate.families, ASM_MODEL::s_base_family);
    });
    // A pair without a row, such as BLOCK_SEAB in DEV_FAMILY_MERROW, must be caught here, because
    // the row is dereferenced below.
    INTERNAL_ASSERT_TEXT(row != std::end(k_ports), "unknown family");

    SPACE::PORT_MAPS maps;
    const auto add_used = [&](const INPUT_TYPES& types, bool is_invertible) {
        for (const auto type : types) {
            maps.translation[type] = get_first_port(type);
            maps.usage[type] = true;
            maps.is_invertible[type] = is_invertible;
        }
    };
    add_used(k_controls, true);
    // These two enables depend on the family and not on the row, so the rows for these families
    // need not list them as buses.
    if (base_family_is(k_port_address_families))
        add_used({READ_ENABLE_B, WRITE_ENABLE_B}, true);
    // Controls are invertible in all families, but buses just in Merrow.
    add_used(row->buses, ASM_MODEL::s_base_family == DEV_FAMILY_MERROW);
    // This runs after the used types are entered, so a type that stood in both lists would end up
    // unused. It gets no translation here.
    for (const auto type : row->unused)
        maps.usage[type] = false;
    for (const auto type : row->unused_and_fixed)
        maps.is_invertible[type] = false;

    for (const PIA_ROW& pia : row->pia_lines)
        for (const DB_INPUT_PORT_TYPE port : pia.ports)
            for (const int line : pia.lines)
                maps.pia_masks[port] |= SPACE::PIA0 << line;
    return maps;
}

// Gives the constructors of the three block classes one common signature, so that k_kinds can hold
// them as plain function pointers.
template <class MODEL>
std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE> make_block(const SPACE::PORT_MAPS& port_maps)
{
    return std::make_unique<MODEL>(port_maps);
}

struct KIND_ROW {
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
    std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE> (*make_block)(const SPACE::PORT_MAPS&);
    const char* index_name;
    const char* dump_suffix;
};

// A new block type needs a row here as well as its rows in k_ports, since get_kind expects to find
// one.
constexpr KIND_ROW k_kinds[] = {
    {BLOCK_SEAB, make_block<ASM_SINGLE_RAM_MODEL_DKN_SEAB>, "s_eab_index_seab", "_seab_asm_model"},
    {BLOCK_MEAB, make_block<ASM_SINGLE_RAM_MODEL_DKN_MEAB>, "s_eab_index_meab", "_meab_asm_model"},
    {BLOCK_MRAM, make_block<ASM_SINGLE_RAM_MODEL_DKN_MRAM>, "s_eab_index_mram", "_mram_asm_model"},
};

// The block type must be one of those in k_kinds, because the search result is dereferenced
// without a test. The model's constructor calls make_port_maps first, which reports a block type
// that has no row in k_ports.
const KIND_ROW& get_kind(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    return *std::ranges::find(k_kinds, block_type, &KIND_ROW::block_type);
}

} // namespace

ASM_RAM_MODEL_DKN::ASM_RAM_MODEL_DKN(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) : ASM_RAM_MODEL_BASE(block_type)
{
    // The port maps must be filled before make_block runs, as it hands them to the new block.
    m_port_maps = make_port_maps(block_type);
    // The spare block is made just for a model that has blocks in its list; otherwise
    // m_unused_block is left as the base class set it.
    if (!m_ram_model_list.empty())
        m_unused_block = make_block();
}

std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE> ASM_RAM_MODEL_DKN::make_block() const
{
    // The call goes through the function pointer in the table row, so the block type picks the
    // class. Inside this member the plain name make_block means the member and not the template
    // above.
    return get_kind(m_block_type).make_block(m_port_maps);
}

void ASM_RAM_MODEL_DKN::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The atom goes to the block that is current for this block type; the index name from the
    // table goes along with it.
    hand_to_block(asm_ram_get_current_block(m_block_type), get_kind(m_block_type).index_name, atom, streams);
}

const int32_t* ASM_RAM_MODEL_DKN::query_atom_gate()
{
    return asm_ram_find_current_block(m_block_type);
}

void ASM_RAM_MODEL_DKN::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // The base class goes first, so that the dump shows the state after its end-of-phase work.
    ASM_RAM_MODEL_BASE::process_end_of_phase(streams);
    if (cfg_is_on("asm_dump_ram_model")) {
        std::ostringstream dump;
        print(dump, 0);
        gen_write_developer_file(asm_ram_get_dump_path(get_kind(m_block_type).dump_suffix), dump.str());
    }
}

const CDB_RE_NODE* ASM_RAM_MODEL_DKN::look_up_pia_connection(uint32_t eab_index, uint32_t pia_number) const
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such numbers are turned into
    // an empty mask. Number 3 asks for PIA0 << 3, while 40 asks for 0.
    const bool has_bit = pia_number < std::numeric_limits<uint32_t>::digits;
    return get_block(eab_index).look_up_pia_connection(has_bit ? PIA0 << pia_number : 0);
}

// The cast relies on the blocks having been made through the BLOCK_MEAB row of k_kinds. The index
// is checked against the block list before the block is fetched.
bool ASM_RAM_MODEL_DKN_MEAB::is_intrinsic_rom(uint32_t eab_index, PORT_NAME port) const
{
    INTERNAL_ASSERT(eab_index < this->m_ram_model_list.size());
    return static_cast<const ASM_SINGLE_RAM_MODEL_DKN_MEAB&>(get_block(eab_index)).is_intrinsic_rom(port);
}

RAM_LABCLK_CONNECTION_STATUS ASM_RAM_MODEL_DKN_MRAM::get_labclk_connection_status(uint32_t eab_index,
                                                                                  DEV_GLOBAL_ID labclk) const
{
    // As with the medium block, the cast holds as long as this model's blocks come from the
    // BLOCK_MRAM row.
    return static_cast<const ASM_SINGLE_RAM_MODEL_DKN_MRAM&>(get_block(eab_index)).get_labclk_connection_status(labclk);
}
