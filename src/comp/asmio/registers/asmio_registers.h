// What the writers of the I/O registers share. A path of an I/O goes by the mode of its plain register.
#pragma once

#include "comp/asmio/asmio_factory.h"

class CDB_RE_NODE;

using ASMIO_PART = std::optional<ASMIO_IO_USAGE_ENUM>;

// One input of an atom.
struct ASMIO_INPUT {
    DB_INPUT_PORT_TYPE port;
    uint16_t index = 0;
};
using ASMIO_MAYBE_INPUT = std::optional<ASMIO_INPUT>;

inline ASMIO_MAYBE_INPUT asmio_input_if(bool condition, DB_INPUT_PORT_TYPE port, int index = 0)
{
    return condition ? ASMIO_MAYBE_INPUT({port, static_cast<uint16_t>(index)}) : std::nullopt;
}

// The first of two ports that is connected, or else the second.
inline ASMIO_INPUT asmio_prefer(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE first, DB_INPUT_PORT_TYPE second)
{
    return {asmio_is_connected(atom, first) ? first : second};
}

// What the atom is when it is the plain or the DDIO register of the path.
ASMIO_PART asmio_find_register(const ASMIO_SITE& site, DEV_PHYS_IMPL_ENUM path);
// The same for the output phase alignment of the earlier families, which takes the register's place.
ASMIO_PART asmio_find_phase_alignment(const ASMIO_SITE& site, DEV_PHYS_IMPL_ENUM path);
bool asmio_is_resync_register(const ASMIO_SITE& site);

// Each half-rate output register that the I/O has must have a full-rate stage to feed.
void asmio_check_half_rate_outputs(const ASMIO_SITE& site);
inline bool asmio_has_half_rate_output(const ASMIO_SITE& site)
{
    return site.has_any({ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI});
}

// Behind a register, the input of the output buffer is a plain wire.
void asmio_check_buffer_input(const CDB_ATOM_NODE* obuf, DB_INPUT_PORT_TYPE port);

// Of a plain register: 0 without a synchronous input, 1 for the clear and 2 for the load.
uint32_t asmio_get_synchronous_input(const CDB_ATOM_NODE* ff);
// The synchronous-reset mode of a DDIO register or an alignment; 0 is none.
uint32_t asmio_read_sync_mode(const CDB_ATOM_NODE* atom);

// Whether an output phase alignment works as a DDIO register rather than as a plain one.
bool asmio_aligns_as_ddio(const CDB_ATOM_NODE* atom, DEV_PHYS_IMPL_ENUM path);

// The nodes that the output drives directly; none when it is not connected.
std::vector<const CDB_RE_NODE*> asmio_get_routed_fanouts(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                         uint16_t index = 0);
// Whether the node is the I/O's line to the core with that index.
bool asmio_is_data_line(const CDB_RE_NODE* node, int32_t index);

// On Obrel V and Pendrow V: whether the first of the two output-enable paths has an inverter of its own.
bool asmio_first_enable_path_inverts();
