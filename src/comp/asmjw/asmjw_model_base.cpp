/*
 * Gives the base-level bodies of the model queries, and each of them ends in the same internal
 * error. Callers reach a model through a base pointer, as the PCS enumeration writer does with
 * s_jw_model, so a query that the family's model does not answer stops with an error instead of
 * handing back a made-up index or atom. No body reads its arguments or sets its output parameters.
 */
#include "comp/h/asmjw_export.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Only a concrete family model answers these.
[[noreturn]] void illegal_function_call()
{
    // INTERNAL_ERROR must not come back: returning from a [[noreturn]] function is undefined
    // behaviour, and the callers below that promise a value have no return statement.
    INTERNAL_ERROR("Illegal function call");
}

} // namespace

ASMJW_HALVERNIIJW_MODEL* ASMJW_MODEL_BASE::get_halverniijw_model()
{
    illegal_function_call();
}

ASMJW_WJW_MODEL* ASMJW_MODEL_BASE::get_wjw_model()
{
    illegal_function_call();
}

ASMJW_CLXIV_MODEL* ASMJW_MODEL_BASE::get_clxiv_model()
{
    illegal_function_call();
}

ASMJW_MODEL_BASE_SHARED* ASMJW_MODEL_BASE::get_base_shared_model()
{
    illegal_function_call();
}

ASMJW_28NM_BASE_MODEL* ASMJW_MODEL_BASE::get_28nm_base_model()
{
    illegal_function_call();
}

void ASMJW_MODEL_BASE::get_index_and_type(const CDB_ATOM_NODE*, long*, ASMDB_ARCH_GROUP_BLOCK_TYPE*) const
{
    illegal_function_call();
}

long ASMJW_MODEL_BASE::convert_index(long, ASMDB_ARCH_GROUP_BLOCK_TYPE, ASMDB_ARCH_GROUP_BLOCK_TYPE) const
{
    illegal_function_call();
}

long ASMJW_MODEL_BASE::get_index(uint32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE) const
{
    illegal_function_call();
}

const ASMJW_MODEL_BASE::GID_TO_INDEX_MAP* ASMJW_MODEL_BASE::get_block_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE) const
{
    illegal_function_call();
}

uint32_t ASMJW_MODEL_BASE::get_global_id(long, ASMDB_ARCH_GROUP_BLOCK_TYPE) const
{
    illegal_function_call();
}

void ASMJW_MODEL_BASE::get_channel_mode(CDB_ATOM_NODE*, ASMJW_CHANNEL_MODE&) const
{
    illegal_function_call();
}

// ASMJW_PCS_CGA_ENUM asks this for the quad bonding of a channel, so a family that uses that
// writer needs a model with its own answer.
CDB_ATOM_NODE* ASMJW_MODEL_BASE::get_corresponding_cmu_atom(CDB_ATOM_NODE*) const
{
    illegal_function_call();
}

uint32_t ASMJW_MODEL_BASE::get_container_device_gid(uint32_t, DEV_ELEMENT_ENUM) const
{
    illegal_function_call();
}

void ASMJW_MODEL_BASE::find_input_port_type(CDB_ATOM_NODE*, ASMDB_ARCH_GROUP_BLOCK_TYPE, ASMDB_ARCH_GROUP_TYPE, long,
                                            long, DB_INPUT_PORT_TYPE&, long&, bool&, bool&, bool&) const
{
    illegal_function_call();
}

void ASMJW_MODEL_BASE::find_output_port_type(CDB_ATOM_NODE*, ASMDB_ARCH_GROUP_BLOCK_TYPE, ASMDB_ARCH_GROUP_TYPE, long,
                                             long, DB_OUTPUT_PORT_TYPE&, long&) const
{
    illegal_function_call();
}

// The shared layer refuses these two queries as well, so a model built on it must bring its own.
void ASMJW_MODEL_BASE_SHARED::get_index_and_type(const CDB_ATOM_NODE*, long*, ASMDB_ARCH_GROUP_BLOCK_TYPE*) const
{
    illegal_function_call();
}

void ASMJW_MODEL_BASE_SHARED::find_input_port_type(CDB_ATOM_NODE*, ASMDB_ARCH_GROUP_BLOCK_TYPE, ASMDB_ARCH_GROUP_TYPE,
                                                   long, long, DB_INPUT_PORT_TYPE&, long&, bool&, bool&, bool&) const
{
    illegal_function_call();
}
