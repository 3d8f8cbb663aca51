// The models of the memory blocks: what the fitted atoms make of each block's physical ports.
#pragma once

#include "comp/h/asmcc_model_export.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/netlist/cdb_ram_info.h"

#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

class ASM_SINGLE_RAM_MODEL_BASE;

// The index, line or PIA slot that stands for none.
constexpr uint32_t ASM_RAM_NONE = 0xFFFFFFFF;

// Which port of a large block a LAB clock serves.
enum RAM_LABCLK_CONNECTION_STATUS : int32_t { LABCLK_PORT_A, LABCLK_PORT_B, LABCLK_NOT_CONNECTED, LABCLK_CONNECTED };

enum ASM_SIDE_TYPE : int32_t { ASM_SIDE_NEAR, ASM_SIDE_FAR };

// The vocabulary that the models and the setting writers share.
class ASM_RAM_MODEL_SPACE : public ASM_MODEL {
public:
    enum RAM_INPUT_PORT_TYPE : int32_t {
        CLEAR,
        CLOCK,
        CLOCK_ENABLE,
        DATA,
        DATA_B,
        ADDRESS,
        ADDRESS_B,
        READ_ADDRESS,
        READ_ENABLE,
        READ_ENABLE_B,
        WRITE_ADDRESS,
        WRITE_ENABLE,
        WRITE_ENABLE_B,
        BYTE_ENABLE,
        BYTE_ENABLE_B,
        ADDRESS_STALL,
        ADDRESS_STALL_B,
    };
    enum PORT_NAME : int32_t { PORT_A, PORT_B };
    enum PORT_TYPE : int32_t { READ_PORT, WRITE_PORT };
    enum RAM_USAGE_TYPE : int32_t { NOT_USED, RAM_OR_ROM };

    // The control inputs of a block take their signals from its PIA lines. A line is one bit, and a set of them a mask.
    static constexpr uint32_t PIA0 = 1, PIA1 = 2, PIA2 = 4, PIA3 = 8, PIA4 = 16, PIA5 = 32, PIA6 = 64, PIA7 = 128,
                              PIA8 = 256, PIA9 = 512, PIA10 = 1024, PIA11 = 2048;
    static constexpr uint32_t LPIA0 = PIA0, LPIA1 = PIA1, LPIA2 = PIA2, LPIA_MASK = LPIA0 | LPIA1 | LPIA2;
    static constexpr uint32_t RPIA0 = PIA3, RPIA1 = PIA4, RPIA2 = PIA5, RPIA_MASK = RPIA0 | RPIA1 | RPIA2;
    // The last line that the search for a free one tries.
    static constexpr uint32_t MAX_PIA_MASK = RPIA2;

    // What all blocks of a kind have in common.
    struct PORT_MAPS {
        std::map<RAM_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE> translation; // the atom's port for line 0
        std::map<RAM_INPUT_PORT_TYPE, bool> is_invertible;
        std::map<RAM_INPUT_PORT_TYPE, bool> usage;
        std::map<DB_INPUT_PORT_TYPE, uint32_t> pia_masks; // a port without an entry takes no PIA line
    };

    // The logical data bit of each physical data line; -1 for none.
    using DATA_MAP = std::vector<int32_t>;

    // A dump that has been switched on stays on. With `dump_ms` the file of the input mappings is emptied.
    explicit ASM_RAM_MODEL_SPACE(bool dump_routing = false, bool dump_ms = false);

    // 0 when the mode has no width.
    static uint32_t get_port_width(const CDB_RAM_MODE& mode, PORT_TYPE type);

    static inline bool s_dump_ram_routing = false;
    static inline bool s_dump_ram_ms_mappings = false;
    static inline bool s_dump_ram_flags_in_short_form = true;
    static inline bool s_dump_ram_data_logical_to_physical_maps = false;
    // The data inputs stay on the pins that the atom gives them, instead of following the data outputs.
    static inline bool s_default_on_ram_append_data_inputs = false;
    static inline bool s_ram_append_data_inputs = false; // for the block at hand
};

const char* asm_ram_input_port_type_name(ASM_RAM_MODEL_SPACE::RAM_INPUT_PORT_TYPE type);

// One printf-style line on the library's debug channel.
void ramgen_debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// All blocks of one type, by block (EAB) index. The atoms must be visited once only, and the phase must end here before
// it ends for the writers.
class ASM_RAM_MODEL_BASE : public ASM_RAM_MODEL_SPACE {
public:
    explicit ASM_RAM_MODEL_BASE(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE);
    ~ASM_RAM_MODEL_BASE() override;
    ASM_RAM_MODEL_BASE(const ASM_RAM_MODEL_BASE&) = delete;
    ASM_RAM_MODEL_BASE& operator=(const ASM_RAM_MODEL_BASE&) = delete;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }

    // These ask the block's ASM_SINGLE_RAM_MODEL_BASE.
    virtual const std::vector<DB_BIT_SETTING>& get_content(uint32_t eab_index) const;
    virtual const DATA_MAP& get_data_out_physical_to_logical_map(uint32_t eab_index, PORT_NAME port) const;
    virtual CDB_RAM_MODE get_ram_mode(uint32_t eab_index, PORT_NAME port) const;
    virtual RAM_USAGE_TYPE get_ram_usage(uint32_t eab_index) const;
    // Of the first `count` blocks, those that get_ram_usage tells are used, by ascending index. A block that no atom
    // has reached answers as the block without atoms, which is asked once for all of them.
    std::vector<uint32_t> get_used_blocks(uint32_t count) const;
    virtual const CDB_RE_NODE* look_up_left_pia_connection(uint32_t eab_index, uint32_t connection) const;
    virtual const CDB_RE_NODE* look_up_right_pia_connection(uint32_t eab_index, uint32_t connection) const;
    // By the number of the PIA line, not its bit.
    virtual const CDB_RE_NODE* look_up_pia_connection(uint32_t eab_index, uint32_t pia_number) const;
    virtual int32_t look_up_port_index(uint32_t eab_index, DB_INPUT_PORT_TYPE port, RAM_INPUT_PORT_TYPE type,
                                       CDB_ATOM_NODE* atom) const;
    virtual const CDB_RE_NODE* look_up_port_source(uint32_t eab_index, RAM_INPUT_PORT_TYPE type, uint32_t line_index,
                                                   uint32_t* pia_slot = nullptr) const;
    virtual bool port_is_inverted(uint32_t eab_index, RAM_INPUT_PORT_TYPE type, uint32_t line_index) const;
    virtual bool port_is_used(uint32_t eab_index, RAM_INPUT_PORT_TYPE type, uint32_t line_index) const;
    CDB_ATOM_ITERM* look_up_physical_iterm(uint32_t eab_index, DB_INPUT_PORT_TYPE port, uint32_t index,
                                           RAM_INPUT_PORT_TYPE type, CDB_ATOM_NODE* atom) const;
    uint32_t get_rowclk_line(uint32_t eab_index, uint32_t rowclk_index) const;
    uint32_t get_leim_lab_line(uint32_t eab_index, uint32_t leim_index) const;

    virtual void print(std::ostream& out, int indent, uint32_t eab_index) const;
    virtual void print(std::ostream& out, int indent) const;

protected:
    // A block that no atom has reached answers as the model of a block without atoms.
    const ASM_SINGLE_RAM_MODEL_BASE& get_block(uint32_t eab_index) const;
    // `index_name` names the member of the blackboard that the index comes from. The block's model is made when its
    // first atom comes.
    void hand_to_block(int32_t eab_index, const char* index_name, CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams);
    // The model of one block of the type, which has seen no atom.
    virtual std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE> make_block() const;

    PORT_MAPS m_port_maps; // the single models refer to them
    // By block: null for a block that no atom has reached, which all answer with the unused block. A large die has
    // thousands of blocks.
    std::vector<std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE>> m_ram_model_list;
    std::vector<uint32_t> m_reached_blocks; // ascending: those whose model m_ram_model_list holds
    std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE> m_unused_block;
    ASMDB_ARCH_GROUP_BLOCK_TYPE m_block_type;
};

// The blocks of one of the three sizes of the DKN families.
class ASM_RAM_MODEL_DKN : public ASM_RAM_MODEL_BASE {
public:
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    // The atoms in a block of the type are the only ones that the model takes.
    const int32_t* query_atom_gate() override;
    // Also writes the dump, when the switch `asm_dump_ram_model` is on.
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    const CDB_RE_NODE* look_up_pia_connection(uint32_t eab_index, uint32_t pia_number) const override;

protected:
    explicit ASM_RAM_MODEL_DKN(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);

    std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE> make_block() const override;
};

class ASM_RAM_MODEL_DKN_SEAB : public ASM_RAM_MODEL_DKN {
public:
    ASM_RAM_MODEL_DKN_SEAB() : ASM_RAM_MODEL_DKN(BLOCK_SEAB) {}
};

class ASM_RAM_MODEL_DKN_MEAB : public ASM_RAM_MODEL_DKN {
public:
    ASM_RAM_MODEL_DKN_MEAB() : ASM_RAM_MODEL_DKN(BLOCK_MEAB) {}

    bool is_intrinsic_rom(uint32_t eab_index, PORT_NAME port) const;
};

class ASM_RAM_MODEL_DKN_MRAM : public ASM_RAM_MODEL_DKN {
public:
    ASM_RAM_MODEL_DKN_MRAM() : ASM_RAM_MODEL_DKN(BLOCK_MRAM) {}

    RAM_LABCLK_CONNECTION_STATUS get_labclk_connection_status(uint32_t eab_index, DEV_GLOBAL_ID labclk) const;
};
