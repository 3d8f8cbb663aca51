// The decision tables of the input ports behind the input-mux arch groups: for each block type, the entries of its
// arch-group types, each naming a port, how its literal index is found, the flags it sets and the condition under
// which it stands for the port.
#pragma once

#include "comp/h/asmjw_export.h"

#include <array>
#include <span>

enum class ASMJW_LITERAL : uint8_t {
    ZERO,
    ARCH_INDEX,
    TXD_DATA,       // the transmitter data translation of the atom's channel mode
    TXD_CONTROL,    // the transmitter control translation
    TX_PMA_DATA,    // the transmitter PMA data translation
    PLL_CLOCK,      // the PLL's clock input, which also gives the port
    CMU_CLOCK,      // the CMU output literal that reaches the channel; left alone when none does
    ARCH_CMU_CLOCK, // the arch index, then the CMU output literal when one reaches the channel
    FAMILY_DATA,    // a family's own data translation
    FAMILY_CONTROL, // a family's own control translation
    FAMILY_SPECIAL, // worked out by the family's own rule for the entry
};

enum class ASMJW_CONDITION : uint8_t {
    NONE,
    PMA_DIRECT_SET,      // the port only in PMA-direct mode, else no port
    PMA_DIRECT_CLEAR,    // the port only out of PMA-direct mode
    PLL_TYPE,            // the port only for a PLL of the entry's type
    PLL_TYPE_RATE,       // as PLL_TYPE, then the rate-switch rule
    RATE_SWITCH,         // the rate-switch rule
    NOT_LAST_OF_CENTRAL, // a central receiver PMA has no port at arch index 3
    GLOBAL_LAST_THREE,   // global routing for the last three of each forty arch indexes
};

// The flags that an entry sets.
enum ASMJW_PORT_FLAG : uint8_t {
    ASMJW_GLOBAL = 1,          // allow_global_connection
    ASMJW_SET_UNCONNECTED = 2, // set_when_unconnected
    ASMJW_UNCONNECTED_LOW = 4, // unconnected_value = false
};

struct ASMJW_INPUT_ENTRY {
    std::array<int, 3> arch_types; // 0 where an entry has fewer names
    int port;
    ASMJW_LITERAL literal = ASMJW_LITERAL::ZERO;
    uint8_t flags = 0;
    ASMJW_CONDITION condition = ASMJW_CONDITION::NONE;
    int parameter = 0; // the CMU output literals to try, or the PLL type of the condition
};

// The arch-group types of the PCI Express hard IP come in twins, n and n + 362, and a few have a third name.
struct ASMJW_HIP_ENTRY {
    int arch_type;
    int port;
    bool arch_index = false;
    uint8_t flags = 0;
    int third_name = 0;
};

struct ASMJW_BLOCK_TABLE {
    std::span<const int> block_types;
    const char* unknown_text;
    std::span<const ASMJW_INPUT_ENTRY> entries;
    std::span<const ASMJW_HIP_ENTRY> hip_entries = {};
};

// The input port of a family's table: nothing for a block type that the table does not list or an atom index of -1,
// the internal error of the block's table for an arch-group type that it lacks.
struct ASMJW_INPUT_ANSWER {
    DB_INPUT_PORT_TYPE& port;
    long& literal_index;
    bool& allow_global_connection;
    bool& set_when_unconnected;
    bool& unconnected_value;
};

// The input-port tables of the families 50, 42, 44 and 32.
extern const std::span<const ASMJW_BLOCK_TABLE> k_asmjw_wjw_input_tables;
extern const std::span<const ASMJW_BLOCK_TABLE> k_asmjw_galtor_input_tables;
extern const std::span<const ASMJW_BLOCK_TABLE> k_asmjw_quillon_input_tables;
extern const std::span<const ASMJW_BLOCK_TABLE> k_asmjw_clxiv_input_tables;

// The entry of the arch-group type, as an input entry; null when the block type is not in the tables or its atom
// index is -1.
const ASMJW_INPUT_ENTRY* asmjw_find_input_entry(std::span<const ASMJW_BLOCK_TABLE> tables,
                                                ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                                                long atom_index, ASMJW_INPUT_ENTRY& hip_entry);
// Writes the entry's port, literal (the kinds that need no model) and flags.
void asmjw_write_input_entry(const ASMJW_INPUT_ENTRY& entry, long arch_index, const ASMJW_INPUT_ANSWER& answer);

// The literal indexes of a transmitter's control and data ports in a channel mode; -1 for a port that the mode does
// not use.
long asmjw_txd_control_logical(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE mode, long physical);
long asmjw_txd_datain_logical(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE mode, long physical);
