#include "comp/pks/pks_main_util.h"

#include "comp/pks/pks_common.h"
#include "platform/device/dev_basic_info.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_ram_util.h"
#include "platform/toolbox/rutil_ram_packing.h"

namespace {

std::vector<PKS_RAM_BLOCK_RECORD> list_block_records(const DEV_BASIC_INFO* basic_info)
{
    std::vector<PKS_RAM_BLOCK_RECORD> records;
    for (const CDB_RAM_BLOCK_TYPE_ENUM type : k_rutil_block_types) {
        const DEV_ELEMENT_DESC* element = basic_info->get_element_by_enum(cdb_get_ram_element(type));
        if (!element || !element->is_valid_int_enum(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS))
            continue;
        INTERNAL_ASSERT(element->is_valid_int_enum(DEV_ELEMENT_DESC_INT_MAX_RAM_ADDRESS_WIDTH));
        INTERNAL_ASSERT(element->is_valid_int_enum(DEV_ELEMENT_DESC_INT_MAX_RAM_DATA_WIDTH));
        records.push_back({type, element->get_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_DATA_WIDTH),
                           element->get_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS)});
    }
    return records;
}

PKS_RAM_BLOCK_RECORD choose_block(const CDB_ATOM_NODE* atom, const std::vector<PKS_RAM_BLOCK_RECORD>& records,
                                  const RUTIL_SAC_RAM_PACKING_CHECKER& checker)
{
    const CUT_RAM_PACKING_CHECKER_SLICE_INFO slice = CUT_RAM_CHECKER_ATOM_PACKAGER::package_atom_data(atom);
    const bool is_automatic = slice.block_type == CDB_RAM_BLOCK_TYPE_AUTO;
    for (const PKS_RAM_BLOCK_RECORD& record : records)
        if (is_automatic ? checker.get_num_basic_slices_in_ram(cdb_get_ram_element(record.block_type), slice) > 0
                         : record.block_type == slice.block_type)
            return record;

    INTERNAL_ASSERT_TEXT(is_automatic && !records.empty(),
                         "The block type specified on the RAM atom is not legal in the target device");
    // It fits none, which is for the fitter to report.
    return {CDB_RAM_BLOCK_TYPE_MEDIUM, records.front().max_data_width, records.front().max_bits};
}

void post_intrinsic_roms(const std::vector<CDB_ATOM_NODE*>& memories)
{
    const MSG_PTR notice = IPKS_PKS_RAM_IS_ACTUALLY_ROM_TOP();
    for (const CDB_ATOM_NODE* atom : memories) {
        if (!CUT_RAM_UTIL::is_intrinsic_rom(atom) || CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_ROM))
            continue;
        const HDB_INSTANCE_NAME* instance_name = atom->get_instance_name();
        INTERNAL_ASSERT(instance_name != 0);
        if (MSG_PTR line = pks_msg_IPKS_PKS_RAM_IS_ACTUALLY_ROM_SUB(instance_name, instance_name->get_short_hpath());
            !line->is_null())
            notice->add_msg(std::move(line));
    }
    if (!notice->get_sub_messages().empty())
        notice->post();
}

// A byte and its parity bit.
constexpr int k_parity_group = 9;

} // namespace

void PKS_MAIN_UTIL::init_ram_atoms(CDB_CHIP_DB_ENTRY* cdb_chip)
{
    INTERNAL_ASSERT(cdb_chip != 0);
    if (!cdb_chip->get_atom_netlist() || !CUT_RAM_UTIL::family_uses_cut_ram_util(cdb_chip->get_base_family_enum()))
        return;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(device, "PKS_MAIN_UTIL::init_ram_atoms can't get the current device");
    INTERNAL_ASSERT_TEXT(device->get_basic_info(), "DEV basic info is not loaded in PKS_MAIN_UTIL::init_ram_atoms");
    const std::vector<PKS_RAM_BLOCK_RECORD> records = list_block_records(device->get_basic_info());
    const RUTIL_SAC_RAM_PACKING_CHECKER checker(device->get_basic_info());

    const bool forces_safe_write =
        DEV_PART_MANAGER().test_part_trait_of(cdb_chip->get_part_enum(), DEV_PART_TRAIT_STRUCTURED_ASIC_COMPANION);
    CDB_RAM_MODE safe_write;
    safe_write.set(CDB_RAM_SAFE_WRITE);

    const std::vector<CDB_ATOM_NODE*> memories = pks_gather_atoms(cdb_chip->get_atom_netlist(), &CDB_ATOM_NODE::is_ram);
    for (CDB_ATOM_NODE* atom : memories) {
        if (atom->test_bit(CDB_ATOM_BITS_POST_FIT))
            continue;
        init_ram_atom(atom, records, checker);
        if (forces_safe_write && !CUT_RAM_UTIL::is_intrinsic_rom(atom))
            CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, safe_write);
    }
    post_intrinsic_roms(memories);
}

void PKS_MAIN_UTIL::init_ram_atom(CDB_ATOM_NODE* atom, const std::vector<PKS_RAM_BLOCK_RECORD>& records,
                                  const RUTIL_SAC_RAM_PACKING_CHECKER& checker)
{
    INTERNAL_ASSERT(atom != 0);
    const PKS_RAM_BLOCK_RECORD block = choose_block(atom, records, checker);
    CUT_RAM_UTIL::set_target_block_type(atom, block.block_type);

    // The two ports of a true dual-port block share its data lines, so each takes at most half of them; a port
    // whose depth already leaves it fewer keeps them all.
    const bool ports_share_the_width = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_BIDIR_DUAL_PORT);
    const int widest = ports_share_the_width ? std::max(block.max_data_width / 2, 1) : block.max_data_width;
    int mode_widths[2] = {};
    for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
        const unsigned address_width =
            std::min<unsigned>(CUT_RAM_UTIL::get_address_width(atom, port), std::numeric_limits<int>::digits);
        mode_widths[port == CDB_RAM_PORT_B] = std::min(block.max_bits >> address_width, widest);
    }
    // The ports of a memory of two widths reach the same cells, and a narrow port reaches no parity line, so the
    // wider port leaves them out too: 9 bits become 8.
    const unsigned width_b = CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_B);
    if (width_b != 0 && width_b != CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A))
        for (int& width : mode_widths)
            if (width % k_parity_group == 0)
                width = width / k_parity_group * (k_parity_group - 1);
    CUT_RAM_UTIL::set_data_width_mode(atom, CDB_RAM_PORT_A, mode_widths[0]);
    CUT_RAM_UTIL::set_data_width_mode(atom, CDB_RAM_PORT_B, mode_widths[1]);
}
