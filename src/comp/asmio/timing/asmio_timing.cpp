#include "comp/asmio/timing/asmio_timing.h"

#include "comp/h/asmcc_util_export.h"

std::optional<ASMIO_IO_USAGE_ENUM> asmio_find_leading(const ASMIO_SITE& site, ASMIO_USAGES parts)
{
    for (const ASMIO_IO_USAGE_ENUM part : parts)
        if (site.has_alone(part))
            return site.is(part) ? std::optional(part) : std::nullopt;
    return std::nullopt;
}

bool asmio_is_clocked_by(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, const char* line, CDB_RE_TYPE type)
{
    return asmio_is_driven(atom, port) &&
           asmcc_check_for_specific_re_on_input_path(atom, port, 0, type, line, 0, true, nullptr);
}

uint32_t asmio_select_clock_line(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                 std::initializer_list<ASMIO_CLOCK_LINE> lines, uint32_t idle, const char* ambiguous)
{
    if (!asmio_is_driven(atom, port))
        return idle;
    std::vector<const ASMIO_CLOCK_LINE*> found;
    for (const ASMIO_CLOCK_LINE& line : lines)
        if (asmio_is_clocked_by(atom, port, line.name))
            found.push_back(&line);
    INTERNAL_ASSERT_TEXT(found.size() % 2 == 1, ambiguous);
    if (found.size() > 1 && found.front()->not_alone)
        INTERNAL_ERROR(found.front()->not_alone);
    return found.front()->setting;
}

ASMIO_SETTING asmio_translate(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, const char* missing,
                              std::initializer_list<ASMIO_SETTING> settings, const char* unknown)
{
    const int value = asmio_read(atom, id, missing);
    INTERNAL_ASSERT_TEXT(value >= 0 && value < std::ssize(settings), unknown);
    return std::data(settings)[value];
}
