// The bases of the setting writers. Most writers are rows: a rule over one block, or over one atom.
#pragma once

#include "comp/asmram/asm_ram_flags.h"
#include "comp/asmram/asm_ram_util.h"
#include "comp/h/asmcc_arch_group_export.h"
#include "platform/base/random.h"
#include "platform/ids/acf_enum_value.h"

#include <span>

using RAM_INPUT_PORT_TYPE = ASM_RAM_MODEL_SPACE::RAM_INPUT_PORT_TYPE;
using PORT_NAME = ASM_RAM_MODEL_SPACE::PORT_NAME;
using enum ASM_RAM_MODEL_SPACE::RAM_INPUT_PORT_TYPE;
using enum ASM_RAM_MODEL_SPACE::PORT_NAME;

// What a value to write is: the number of a setting, or the value of an enumerated parameter.
enum class RAM_ENCODING { SETTING, CGA_ENUM };

class ASM_RAM_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    ASM_RAM_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASM_RAM_MODEL_BASE* ram_model);

protected:
    uint32_t get_num_blocks() const;
    // In ascending order.
    std::vector<uint32_t> get_used_blocks() const;
    void write(RAM_ENCODING encoding, uint32_t block, uint32_t value, ASMDB_SETTING_STREAMS& streams) const;

    // Whether the project asks for a pattern in the RAMs that have no initial content.
    bool has_fill_pattern() const;
    bool uninitialized_content_bit(bool checkerboard);

    const ASM_RAM_MODEL_BASE* m_ram_model;

private:
    ACF_ENUM_VALUE_ENUM m_uninitialized_content_option;
    GEN_RAND m_pattern_random;
};

class ASM_RAM_END_OF_PHASE_WRITER : public ASM_RAM_ARCH_GROUP {
public:
    using ASM_RAM_ARCH_GROUP::ASM_RAM_ARCH_GROUP;

    int query_end_of_phase() override { return 1; }
};

// Whether the project asks for a pattern in the RAMs that have no initial content. Needs the run's settings.
bool asm_ram_project_fills_uninitialized_content();

// The line of the source must be below that constant of the device. `line_name` is for the error.
void asm_ram_require_line_below(const CDB_RE_NODE* source, ASMDB_DIRT_TYPE count, const char* line_name = "line_index");

// The values to write for one block, in order. Most rules give one or none.
using RAM_SETTINGS = std::vector<uint32_t>;

inline RAM_SETTINGS setting_if(bool condition, uint32_t setting)
{
    return condition ? RAM_SETTINGS{setting} : RAM_SETTINGS{};
}

// What a rule sees of one block.
struct RAM_BLOCK {
    const ASM_RAM_MODEL_BASE& model;
    uint32_t eab_index;
    ASMDB_ARCH_GROUP_BLOCK_TYPE type;
    int32_t group_index;
    CDB_RAM_MODE mode; // of the row's port

    bool has(CDB_RAM_FLAG_ENUM flag) const { return mode.test(flag); }
    CDB_RAM_MODE mode_of(PORT_NAME port) const { return model.get_ram_mode(eab_index, port); }
    bool is_used() const { return model.get_ram_usage(eab_index) != ASM_RAM_MODEL_SPACE::NOT_USED; }

    // Of an input line. The source is null unless the line is routed.
    const CDB_RE_NODE* source(RAM_INPUT_PORT_TYPE input, uint32_t line) const
    {
        return model.look_up_port_source(eab_index, input, line);
    }
    bool uses(RAM_INPUT_PORT_TYPE input, uint32_t line) const { return model.port_is_used(eab_index, input, line); }
    bool inverts(RAM_INPUT_PORT_TYPE input, uint32_t line) const
    {
        return model.port_is_inverted(eab_index, input, line);
    }
};

template <CDB_RAM_FLAG_ENUM FLAG>
RAM_SETTINGS flag(const RAM_BLOCK& block)
{
    return {block.has(FLAG)};
}

// A writer that applies a rule to the blocks at the end of the phase.
struct RAM_BLOCK_ROW {
    using GROUP_CHECK = void (*)(const ASMDB_ARCH_GROUP_BASE&);

    ASMDB_ARCH_GROUP_TYPE type;
    const char* name;
    RAM_SETTINGS (*rule)(const RAM_BLOCK&);
    PORT_NAME port = PORT_A;
    RAM_ENCODING encoding = RAM_ENCODING::SETTING;
    bool includes_unused_blocks = false;
    // These refuse a group or a family that the rule cannot serve: when the writer is made, and before the first block.
    GROUP_CHECK check_at_construction = nullptr;
    GROUP_CHECK check_at_end_of_phase = nullptr;
};

class ASM_RAM_BLOCK_WRITER : public ASM_RAM_END_OF_PHASE_WRITER {
public:
    ASM_RAM_BLOCK_WRITER(const RAM_BLOCK_ROW& row, const ASMDB_ARCH_GROUP_BASE* arch_group,
                         const ASM_RAM_MODEL_BASE* ram_model);

    const char* get_name() const { return m_row.name; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    const RAM_BLOCK_ROW& m_row;
};

std::span<const RAM_BLOCK_ROW> asm_ram_get_mode_rows();
std::span<const RAM_BLOCK_ROW> asm_ram_get_register_rows();
std::span<const RAM_BLOCK_ROW> asm_ram_get_interface_rows();
std::span<const RAM_BLOCK_ROW> asm_ram_get_leim_input_rows();

// Each of these makes the writers of one concern that are no such rows, and answers null for any other group.
using RAM_WRITER = std::unique_ptr<ASM_ARCH_GROUP>;
RAM_WRITER asm_ram_make_option_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model);
RAM_WRITER asm_ram_make_timing_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model);
RAM_WRITER asm_ram_make_pia_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model);
RAM_WRITER asm_ram_make_ms_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model);
RAM_WRITER asm_ram_make_content_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model,
                                       const FIO_PATH* project_path);
RAM_WRITER asm_ram_make_hram_writer(const ASMDB_ARCH_GROUP_BASE* group);
