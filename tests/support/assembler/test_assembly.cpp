#include "support/assembler/test_assembly.h"

#include "platform/assembler/asmdb_reader.h"

namespace {

constexpr uint32_t k_default_block_count = 64;

TEST_DEVICE_OPTIONS with_third_coordinate(DEV_FAMILY_ENUM family, TEST_DEVICE_OPTIONS options)
{
    const std::set by_sub_location = {DEV_FAMILY_LOWBECK, DEV_FAMILY_PENDROWII, DEV_FAMILY_MERROW, DEV_FAMILY_DASKIN};
    options.third_coordinate = by_sub_location.contains(family) ? DEV_LOCATION_SUB_LOC : DEV_LOCATION_Z;
    return options;
}

class ATOM_HOOK : public ASM_MODEL {
public:
    explicit ATOM_HOOK(const std::function<void(CDB_ATOM_NODE*)>& hook) : m_hook(hook) {}

    int query_atom() override { return m_hook != nullptr; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&) override { m_hook(atom); }

private:
    const std::function<void(CDB_ATOM_NODE*)>& m_hook;
};

} // namespace

TEST_ASSEMBLY::TEST_ASSEMBLY(DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options)
    : device(family, with_third_coordinate(family, options))
{
    for (const DEV_ELEMENT_ENUM element :
         {DEV_ELEMENT_LAB, DEV_ELEMENT_PLL, DEV_ELEMENT_IO, DEV_ELEMENT_LE, DEV_ELEMENT_LCELL_COMB,
          DEV_ELEMENT_LCELL_FF, DEV_ELEMENT_LAB_COMB, DEV_ELEMENT_HSSI_RX, DEV_ELEMENT_HSSI_TX, DEV_ELEMENT_CDR_QUAD,
          DEV_ELEMENT_MACROCELL, DEV_ELEMENT_PIA})
        device.element(element);
    for (const DEV_ELEMENT_ENUM memory : {DEV_ELEMENT_SMALL_EAB, DEV_ELEMENT_MEDIUM_EAB, DEV_ELEMENT_LARGE_EAB})
        device.element(memory).set_int_data(DEV_ELEMENT_DESC_INT_ASSOCIATED_PIA_COUNT, 0);
    device.basic().set_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB, options.les_per_lab);
}

void TEST_ASSEMBLY::add_block(ASMDB_ARCH_GROUP_BLOCK_TYPE type, std::vector<uint32_t> gids)
{
    database.add_block({.type = type, .gids = std::move(gids)});
}

void TEST_ASSEMBLY::add_group(ASMDB_ARCH_GROUP_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, int32_t index,
                              uint32_t width, uint32_t instances_per_block)
{
    database.add_arch_group({type, block_type, index, width, instances_per_block});
    m_block_types_with_groups.insert(block_type);
}

void TEST_ASSEMBLY::add_constants(ASMDB_DIRT_TYPE block, const std::map<ASMDB_DIRT_TYPE, int32_t>& constants)
{
    for (const auto& [constant, value] : constants)
        database.add_constant(block, constant, value);
}

void TEST_ASSEMBLY::describe(std::string_view json_text)
{
    asmdb_read_description(database, device.device(), json_text, "the test's description");
}

void TEST_ASSEMBLY::describe_like_sample(const std::string& folder, const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        describe(read_text_file(source_path(fmt::format("data/devices/assembler/{}/{}.json", folder, file))));
}

ASMH_RUN& TEST_ASSEMBLY::start()
{
    if (m_run)
        return *m_run;
    if (!m_die) {
        for (const ASMDB_ARCH_GROUP_BLOCK_TYPE type : m_block_types_with_groups)
            if (!database.has_block(type))
                database.add_block({.type = type, .count = k_default_block_count});
        m_die = std::move(database).build();
    }
    m_run = std::make_unique<ASMH_RUN>(*compile.facade(), *m_die);
    for (const ASMH_VISIT visit : {ASMH_VISIT::BEFORE_WRITERS, ASMH_VISIT::WITH_WRITERS})
        m_run->add_model(std::make_unique<ATOM_HOOK>(before_atom), visit);
    return *m_run;
}

void TEST_ASSEMBLY::run(const ASMH_RUN::FACTORY& factory)
{
    start().add_writers(factory);
    m_run->visit();
}

const ASMDB_ARCH_GROUP_BASE& TEST_ASSEMBLY::group(ASMDB_ARCH_GROUP_TYPE type, int32_t index,
                                                  ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    std::vector<const ASMDB_ARCH_GROUP_BASE*> matches;
    for (const ASMDB_ARCH_GROUP_BASE& candidate : start().get_die().get_arch_groups())
        if (candidate.get_type() == type && candidate.get_index() == index &&
            (block_type == BLOCK_NO_TYPE || candidate.get_block_type() == block_type))
            matches.push_back(&candidate);
    if (matches.size() != 1)
        throw std::invalid_argument(
            fmt::format("{} arch groups are {} with index {}", matches.size(), asmdb_get_debug_string(type), index));
    return *matches.front();
}

std::string TEST_ASSEMBLY::read_bits(const ASMDB_ARCH_GROUP_BASE& group, uint32_t instance)
{
    ASM_BITFIELD& image = start().get_image();
    std::unique_ptr<ASM_BITFIELD::SET_ARRAY> marks = image.extract_cram_set_array();
    std::string text;
    for (uint32_t bit = 0; bit < group.get_desc().width; ++bit) {
        // Only the marks of the CRAM can be seen.
        const bool written =
            group.get_desc().area != PGMIO_AREA::CRAM || pgmio_test_bit(*marks, group.get_address(instance, bit));
        text += !written ? '-' : group.read_bit(*image.get_pgmio_bitfield(), instance, bit) ? '1' : '0';
    }
    image.restore_cram_set_array(std::move(marks), false);
    return text;
}

std::string TEST_ASSEMBLY::bits(ASMDB_ARCH_GROUP_TYPE type, uint32_t instance, int32_t index,
                                ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    return read_bits(group(type, index, block_type), instance);
}

std::optional<uint32_t> TEST_ASSEMBLY::setting(ASMDB_ARCH_GROUP_TYPE type, uint32_t instance, int32_t index,
                                               ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    const ASMDB_ARCH_GROUP_BASE& found = group(type, index, block_type);
    if (read_bits(found, instance).find_first_not_of('-') == std::string::npos)
        return std::nullopt;
    return found.read_setting(*m_run->get_image().get_pgmio_bitfield(), instance);
}

std::map<uint32_t, uint32_t> TEST_ASSEMBLY::settings(ASMDB_ARCH_GROUP_TYPE type, int32_t index,
                                                     ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    std::map<uint32_t, uint32_t> written;
    for (uint32_t instance = 0; instance < group(type, index, block_type).get_num_instances(); ++instance)
        if (const std::optional<uint32_t> value = setting(type, instance, index, block_type))
            written[instance] = *value;
    return written;
}
