// The writers that turn the models of the DSP blocks into settings at the end of a phase.
#pragma once

#include "comp/asmmac/asmmac_single_model.h"

// One setting, as a row of a table.
struct MAC_SETTING {
    // What is visited. Blocks without a multiplier never are.
    enum WALK {
        BLOCKS,    // every block of the die, each of which must have a model
        MODELS,    // the blocks that have one
        IN_MODE,   // of those, the ones in the mode of the arch group's block type
        ROWS,      // the die's output rows, with one instance of the setting each
        ROW_PAIRS, // the same, where two output rows may share an instance
    };

    // How the arch group's index leads to a line or row of the model.
    enum INDEX_RULE {
        AS_IS,
        DOUBLED,
        MODE_ROW,       // doubled; a group without an index means row 0
        SWAPPED_SIGNAL, // 0 and 1 change places in a cell whose rows are exchanged
        SWAPPED_ROW,
        LOCAL_ROW,       // the output row that is visited; the index is one of its lines
        DATA_ROW,        // the index is one of that row's data rows
        DATA_INPUT,      // the index counts the lines of all that row's data rows
        BLOCK_DATA_LINE, // the index counts the data lines of the whole block
    };

    struct SUBJECT {
        const ASM_SINGLE_MAC_MODEL& model;
        uint32_t index;
        uint32_t line = 0; // when the index is a row, a line of it
    };
    // Nothing leaves the setting at its default.
    using VALUE = std::optional<uint32_t>;

    // That of the arch-group type, with "ASM_" for "ASMDB_AT_".
    std::string_view name;
    WALK walk;
    INDEX_RULE index_rule;
    VALUE (*read)(const SUBJECT& subject);
};

// Null for a type that is no row of the table.
const MAC_SETTING* asmmac_find_setting(ASMDB_ARCH_GROUP_TYPE type);

class ASM_MAC_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    ASM_MAC_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASM_MAC_MODEL* mac_model);

    int query_end_of_phase() override { return 1; }

protected:
    static uint32_t get_data_row_for_input(uint32_t local_row, uint32_t input);
    static uint32_t get_data_row(uint32_t local_row, uint32_t sub_row);
    static uint32_t get_row_setting_index(uint32_t output_row);

    const ASM_MAC_MODEL* m_mac_model;
};

class ASM_MAC_SETTING_GROUP : public ASM_MAC_ARCH_GROUP {
public:
    ASM_MAC_SETTING_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASM_MAC_MODEL* mac_model,
                          const MAC_SETTING& setting)
        : ASM_MAC_ARCH_GROUP(arch_group, mac_model), m_setting(setting)
    {}

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    void write(uint32_t instance, const ASM_SINGLE_MAC_MODEL& model, uint32_t local_row,
               ASMDB_SETTING_STREAMS& streams) const;
    MAC_SETTING::SUBJECT find_subject(const ASM_SINGLE_MAC_MODEL& model, uint32_t local_row) const;

    const MAC_SETTING& m_setting;
};

// Switches on the register at the end of a half's scan chain, which keeps the chain in step with the adder chain.
class ASM_MAC_CASCADE_DELAY : public ASM_MAC_ARCH_GROUP {
public:
    ASM_MAC_CASCADE_DELAY(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASM_MAC_MODEL* mac_model);

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    bool m_check_tapout_delay;
};

// Gives every block, used or not, the setting of its power tile.
class ASM_MAC_HIGH_SPEED_LOW_POWER : public ASM_MAC_ARCH_GROUP {
public:
    using ASM_MAC_ARCH_GROUP::ASM_MAC_ARCH_GROUP;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};
