/*
 * Reads netlist terminals, atom parameters and the device database, and turns answers that must
 * not occur into internal errors. Device questions go from a place through the static
 * ASM_MODEL::s_ddb_proxy, and the family requirements test the static ASM_MODEL::s_base_family, so
 * both must be set before such a call. An unconnected port is no error to the fan-out and
 * inversion queries, which answer null or nothing.
 */
#include "comp/asmio/asmio_util.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/file_system.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"

bool asmio_is_modular_io_family(DEV_FAMILY_ENUM base_family)
{
    // A family added here is at once accepted by each asmio_require_family_except call that does
    // not name it.
    return asmio_is_one_of(base_family,
                           {DEV_FAMILY_OBRELV, DEV_FAMILY_SORREL, DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_GALTOR,
                            DEV_FAMILY_QUILLON, DEV_FAMILY_HALVERNV, DEV_FAMILY_WJW, DEV_FAMILY_BORELL});
}

void asmio_require_family(ASMIO_FAMILIES base_families)
{
    INTERNAL_ASSERT_TEXT(asmio_family_is(base_families), "Unsupported Family");
}

void asmio_require_family_except(ASMIO_FAMILIES base_families)
{
    // With an empty list the second test holds for any family, which leaves the modular I/O test
    // alone.
    INTERNAL_ASSERT_TEXT(asmio_is_modular_io_family(ASM_MODEL::s_base_family) && !asmio_family_is(base_families),
                         "Unsupported Family");
}

void asmio_report_failed_read(CGA_KIND kind, const std::string& id, const char* variable, const char* atom_name)
{
    // A kind other than the three tested is quoted as "int".
    const char* type = kind == CGA_KIND::BOOL   ? "bool"
                       : kind == CGA_KIND::ENUM ? "enum"
                       : kind == CGA_KIND::UINT ? "uint"
                                                : "int";
    INTERNAL_ERROR_FMT("s_cga_interface->get_{}_data({}, {}, &{})", type, atom_name, id, variable);
}

CDB_ATOM_NODE* asmio_get_first_fanout(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, uint16_t index)
{
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, index);
    // Later fan-outs are ignored. The connection test must come first, since an output that drives
    // nothing has no fan-out to ask for its node.
    return cdb_is_connected(oterm) ? oterm->get_first_fanout()->get_my_node() : nullptr;
}

CDB_ATOM_NODE* asmio_get_input_buffer(const CDB_ATOM_NODE* pad)
{
    CDB_ATOM_NODE* io_ibuf = asmio_get_first_fanout(pad, DB_PAD_OUT);
    if (io_ibuf)
        INTERNAL_ASSERT(io_ibuf->is_io_ibuf());
    return io_ibuf;
}

std::optional<bool> asmio_get_inversion(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
    if (!cdb_is_connected(iterm))
        return std::nullopt;
    // On a port that floats high, VCC gives true != true, so not inverted, and GND gives false !=
    // true, so inverted. On a port that floats low the two answers swap.
    return iterm->is_vcc_or_gnd() ? iterm->is_vcc() != atom->floats_high(port) : iterm->is_inverted();
}

const CDB_ATOM_OTERM* asmio_check_driver(const CDB_ATOM_ITERM* iterm, const ASMIO_DRIVER_RULE& rule)
{
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    INTERNAL_ASSERT(oterm != NULL);
    INTERNAL_ASSERT_TEXT(oterm->get_my_node()->is_kind(rule.kind), rule.wrong_kind);
    // An empty port list matches nothing, so a rule must name at least one port.
    INTERNAL_ASSERT_TEXT(std::ranges::count(rule.ports, oterm->get_port_type()) != 0, rule.wrong_port);
    if (rule.not_direct)
        INTERNAL_ASSERT_TEXT(asm_is_direct_connection(oterm->get_my_node(), iterm), rule.not_direct);
    return oterm;
}

void asmio_check_drivers(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int width, const ASMIO_DRIVER_RULE& rule,
                         std::string_view missing)
{
    for (int bit = 0; bit < width; ++bit) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, bit);
        // A bit tied to a constant fails here just as an open one does, so asmio_check_driver sees
        // real signals only.
        INTERNAL_ASSERT_TEXT(cdb_is_driven(iterm), missing);
        asmio_check_driver(iterm, rule);
    }
}

DEV_PHYS_IMPL_ENUM asmio_get_phys_impl(const CDB_ATOM_NODE* atom, const char* variable, const char* gid)
{
    int phys_impl = 0;
    // The asserted expression does the read itself and fills phys_impl, so the cast below relies
    // on its being evaluated. The place comes from the atom; `gid` and `variable` are mere words
    // for the error text.
    INTERNAL_ASSERT_TEXT(
        ASM_MODEL::s_ddb_proxy->get_die_info()->get_int_data(atom->get_location_index(),
                                                             DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &phys_impl),
        fmt::format("s_ddb_proxy->get_die_info()->get_int_data({}, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &{})", gid,
                    variable));
    return static_cast<DEV_PHYS_IMPL_ENUM>(phys_impl);
}

const std::string& asmio_get_place_name(DEV_GLOBAL_ID gid)
{
    const DDKN_DIE_INFO* ddkn_die_info = ASM_MODEL::s_ddb_proxy->get_die_info()->get_ddkn_die_info();
    INTERNAL_ASSERT(ddkn_die_info != NULL);
    const DDKN_BLK_SUBBLOCK_INFO* subblock_info = ddkn_die_info->get_place_info()->get_subblock_info(gid);
    INTERNAL_ASSERT(subblock_info != NULL);
    return subblock_info->get_name();
}

const DEV_PAD& asmio_get_dev_pad(DEV_GLOBAL_ID gid)
{
    const DEV_PAD* pad = ASM_MODEL::s_ddb_proxy->get_pad_info()->get_pad_by_global_id(gid);
    INTERNAL_ASSERT(pad != NULL);
    return *pad;
}

const DEV_PAD& asmio_get_dev_pad(const CDB_ATOM_NODE* atom)
{
    return asmio_get_dev_pad(atom->get_location_index());
}

DEV_IO_STANDARD_ENUM asmio_read_io_standard(const CDB_ATOM_NODE* pad_atom)
{
    return static_cast<DEV_IO_STANDARD_ENUM>(asmio_read(pad_atom, CGA_ENUM_IO_STANDARD, "Illegal I/O Standard"));
}

// The id must be set before the body runs, because the description is looked up by it, on the very
// pad where the atom lies.
ASMIO_STANDARD::ASMIO_STANDARD(const CDB_ATOM_NODE* pad_atom) : id(asmio_read_io_standard(pad_atom))
{
    const DEV_IO_STANDARD_DESC* desc = asmio_get_dev_pad(pad_atom).get_io_standard_desc_by_enum(id);
    // A standard that this pad does not describe ends with the same text as a pad atom without the
    // parameter.
    INTERNAL_ASSERT_TEXT(desc != nullptr, "Illegal I/O Standard");
    is_differential = desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL);
    is_pseudo_differential = desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_PSEUDO_DIFFERENTIAL);
    uses_true_input = desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_USES_TRUE_DIFFERENTIAL_INPUT);
    uses_true_output = desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_USES_TRUE_DIFFERENTIAL_OUTPUT);
}

void asmio_write_debug_file(const std::string& path, std::string_view text)
{
    // The error goes in as an argument and not as the format, so a percent sign in a path prints
    // as it stands.
    if (std::string error; !fio_write_file(path, text, &error))
        asmio_debug_print("%s", error.c_str());
}
