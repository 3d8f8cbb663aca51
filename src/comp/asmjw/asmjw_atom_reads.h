// Reads of transceiver atom parameters that stop the run when the atom cannot give the parameter, and the base of the
// writers that derive one value from an atom and its neighbours.
#pragma once

#include "comp/h/asmjw_export.h"

class DEV_DIE_INFO;

#include <optional>
#include <string>

inline constexpr const char* k_asmjw_illegal_atom_state = "Illegal HSSI atom state";

// The outside databases' numbers as their enumerations.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE asmjw_block(int type)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type);
}
constexpr DB_INPUT_PORT_TYPE asmjw_input_port(int port)
{
    return static_cast<DB_INPUT_PORT_TYPE>(port);
}
constexpr DB_OUTPUT_PORT_TYPE asmjw_output_port(int port)
{
    return static_cast<DB_OUTPUT_PORT_TYPE>(port);
}
// A Boolean as a setting.
constexpr uint32_t asmjw_flag(bool value)
{
    return value ? 1 : 0;
}

bool asmjw_read_bool(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text = k_asmjw_illegal_atom_state);
int asmjw_read_int(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text = k_asmjw_illegal_atom_state);
uint32_t asmjw_read_uint(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text = k_asmjw_illegal_atom_state);
// An enumeration's integer value.
int asmjw_read_enum(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text = k_asmjw_illegal_atom_state);
std::string asmjw_read_string(const CDB_ATOM_NODE* atom, int32_t parameter,
                              const char* text = k_asmjw_illegal_atom_state);
// The length of an enumeration vector, and one of its elements.
int asmjw_enum_vec_size(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text = k_asmjw_illegal_atom_state);
int asmjw_read_enum_vec(const CDB_ATOM_NODE* atom, int32_t parameter, int position,
                        const char* text = k_asmjw_illegal_atom_state);

// The die of the device; the run stops when it has none.
const DEV_DIE_INFO* asmjw_die_info();

// Resolves the atom and writes the value that the class finds for it, if any, at the block's index or another.
class ASMJW_ATOM_VALUE_WRITER : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

protected:
    struct WRITE {
        uint32_t index;
        uint32_t value;
    };
    struct ATOM_AT {
        CDB_ATOM_NODE* atom;
        int32_t index;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;

        // The value, at the block's own index.
        WRITE at_own_index(uint32_t value) const { return {static_cast<uint32_t>(index), value}; }
    };

    // Called only for an atom of one of the group's blocks.
    virtual std::optional<WRITE> value_of(const ATOM_AT& at) const = 0;

    ASMDB_ARCH_GROUP_TYPE type() const { return m_asmdb_arch_group->get_type(); }
    int32_t arch_index() const { return m_asmdb_arch_group->get_index(); }
};
