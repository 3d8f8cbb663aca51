/*
 * Wraps the typed getters of the netlist interface so that callers receive the value itself, while
 * a getter that reports failure raises an internal error carrying the caller's text. Each read
 * casts a plain number to the enumeration of its own getter, so the number and the function must
 * belong together. The writer's process_atom resolves an atom, asks the derived class's value_of
 * for a value and writes at most one setting.
 */
#include "comp/asmjw/asmjw_atom_reads.h"

#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

// The pointer is static state of ASM_MODEL and must be set before the first read.
const CGA_INTERFACE& cga()
{
    INTERNAL_ASSERT(ASM_MODEL::s_cga_interface != nullptr);
    return *ASM_MODEL::s_cga_interface;
}

} // namespace

bool asmjw_read_bool(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text)
{
    bool value = false;
    INTERNAL_ASSERT_TEXT(cga().get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(parameter), &value), text);
    return value;
}

int asmjw_read_int(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text)
{
    int value = 0;
    INTERNAL_ASSERT_TEXT(cga().get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(parameter), &value), text);
    return value;
}

uint32_t asmjw_read_uint(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text)
{
    uint32_t value = 0;
    INTERNAL_ASSERT_TEXT(cga().get_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(parameter), &value), text);
    return value;
}

int asmjw_read_enum(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text)
{
    ZTL_ENUM_BASE value;
    INTERNAL_ASSERT_TEXT(cga().get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(parameter), &value), text);
    return value.get_int_value();
}

std::string asmjw_read_string(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text)
{
    std::string value;
    INTERNAL_ASSERT_TEXT(cga().get_string_data(atom, static_cast<CGA_STRING_DATA_ENUM>(parameter), &value), text);
    return value;
}

int asmjw_enum_vec_size(const CDB_ATOM_NODE* atom, int32_t parameter, const char* text)
{
    int size = 0;
    INTERNAL_ASSERT_TEXT(cga().size_of_enum_vec(atom, static_cast<CGA_ENUM_VEC_DATA_ENUM>(parameter), &size), text);
    return size;
}

// Valid positions depend on the vector's length, which asmjw_enum_vec_size reads with the same
// parameter number.
int asmjw_read_enum_vec(const CDB_ATOM_NODE* atom, int32_t parameter, int position, const char* text)
{
    int value = 0;
    INTERNAL_ASSERT_TEXT(
        cga().get_enum_vec_data(atom, static_cast<CGA_ENUM_VEC_DATA_ENUM>(parameter), position, &value), text);
    return value;
}

const DEV_DIE_INFO* asmjw_die_info()
{
    INTERNAL_ASSERT(ASM_MODEL::s_ddb_proxy != nullptr);
    const DEV_DIE_INFO* die_info = ASM_MODEL::s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    return die_info;
}

void ASMJW_ATOM_VALUE_WRITER::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const auto [index, block_type] = resolved(atom);
    // An index of -1 marks an atom outside the group's blocks, so value_of can rely on a valid
    // index.
    if (index == -1)
        return;
    // The write goes to the index in WRITE, which may differ from the resolved one.
    if (const std::optional<WRITE> write = value_of({atom, index, block_type}))
        mux_select(write->index, write->value, streams);
}
