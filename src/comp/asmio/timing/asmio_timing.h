// What the writers of an I/O's clocks, phase alignment and delays share.
#pragma once

#include "comp/asmio/asmio_factory.h"
#include "platform/ids/cdb_re_type.h"

// The setting 1 when the condition holds, and otherwise none.
inline ASMIO_SETTING asmio_set_if(bool condition)
{
    return condition ? ASMIO_SETTING(1) : std::nullopt;
}

// The first of the parts that the I/O has, when the atom is that one. Unlike ASMIO_SITE::find it tries no later part.
std::optional<ASMIO_IO_USAGE_ENUM> asmio_find_leading(const ASMIO_SITE& site, ASMIO_USAGES parts);

// Whether the signal of the input comes over the I/O's clock line of that name.
bool asmio_is_clocked_by(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, const char* line,
                         CDB_RE_TYPE type = CDB_RE_IO_RE_ENUM);

// One input of a clock multiplexer.
struct ASMIO_CLOCK_LINE {
    const char* name;
    uint32_t setting;
    const char* not_alone = nullptr; // the internal error when a later line is on the way too; null allows it
};
// The setting of the first line on the way to the input; `idle` for an input without a signal. An even number of them
// is the internal error `ambiguous`.
uint32_t asmio_select_clock_line(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                 std::initializer_list<ASMIO_CLOCK_LINE> lines, uint32_t idle, const char* ambiguous);

// The entry of `settings` that an enumerated parameter numbers; a value beyond them is the internal error `unknown`.
ASMIO_SETTING asmio_translate(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, const char* missing,
                              std::initializer_list<ASMIO_SETTING> settings, const char* unknown);
