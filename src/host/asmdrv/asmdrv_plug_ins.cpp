#include "host/asmdrv/asmdrv_plug_ins.h"

#include "comp/asmio/asmio.h"
#include "comp/asmio/asmio_pin_model.h"
#include "comp/asmjw/asmjw_factory.h"
#include "comp/h/asmcc_rpi_export.h"
#include "comp/h/asmcc_u2b_model_export.h"
#include "comp/h/asmdd_export.h"
#include "comp/h/asmjw_28nm_export.h"
#include "comp/h/asmjw_export.h"
#include "comp/h/asmmac_export.h"
#include "comp/h/asmpll_export.h"
#include "comp/h/asmram_export.h"
#include "comp/h/asmram_model_export.h"
#include "host/asmh/asmh_fabric_writers.h"
#include "host/asmh/asmh_run.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

// A function that adds the models which the device needs, and answers the factory of the writers that read them.
using PLUG_IN = ASMH_RUN::FACTORY (*)(ASMH_RUN& run);

ASMH_RUN::FACTORY attach_fabric(ASMH_RUN& run)
{
    return asmh_make_fabric_factory(run.get_routing_in_use());
}

ASMH_RUN::FACTORY attach_u2b(ASMH_RUN& run)
{
    for (const ASMDB_ARCH_GROUP_BASE& group : run.get_die().get_arch_groups()) {
        const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = group.get_block_type();
        if (!ASM_GENERIC_U2B_ARCH_GROUP::serves(group.get_type()) || ASM_MODEL::get_asm_block_model(block_type))
            continue;
        auto model = std::make_unique<ASMCC_U2B_MODEL>(block_type, ASM_MODEL::s_chip->get_u2b_config_db());
        ASM_MODEL::register_asm_block_model(run.add_model(std::move(model)), block_type);
    }
    return asm_search_for_u2b_arch_groups;
}

ASMH_RUN::FACTORY attach_rpi(ASMH_RUN& run)
{
    const std::vector<ASMDB_ARCH_GROUP_BASE>& groups = run.get_die().get_arch_groups();
    if (std::ranges::find(groups, ASMDB_AT_SIMPLE_RPI, &ASMDB_ARCH_GROUP_BASE::get_type) != groups.end())
        run.add_model(std::make_unique<ASMCC_RPI_CACHE_MODEL>());
    return asmcc_search_for_rpi_arch_groups;
}

ASMH_RUN::FACTORY attach_io(ASMH_RUN& run)
{
    const auto is_described = [&](ASMDB_ARCH_GROUP_BLOCK_TYPE type) {
        return run.get_die().get_block_info(type) != nullptr;
    };
    if (std::ranges::none_of(std::array{BLOCK_HIO, BLOCK_VIO, BLOCK_GPIO}, is_described))
        return [](auto...) { return nullptr; };
    const ASM_DDB_PROXY* device = ASM_MODEL::s_ddb_proxy;
    run.add_model(std::make_unique<ASMIO_MODULAR_IO_PIN_MODEL>(ASM_MODEL::s_chip, device->get_die_info(),
                                                               device->get_pad_info()));
    return asmio_search_for_arch_groups;
}

ASMH_RUN::FACTORY attach_dsp(ASMH_RUN& run)
{
    const bool needs_model =
        run.get_die().get_block_info(BLOCK_MAC) && ASM_MAC_MODEL::supports(ASM_MODEL::s_base_family);
    const ASM_MAC_MODEL* model = needs_model ? run.add_model(std::make_unique<ASM_MAC_MODEL>()) : nullptr;
    return [model](auto... arguments) { return asmmac_search_for_arch_groups(arguments..., model); };
}

template <class MODEL>
const ASM_RAM_MODEL_BASE* add_memory_model(ASMH_RUN& run, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    const std::vector<ASMDB_ARCH_GROUP_BASE>& groups = run.get_die().get_arch_groups();
    if (std::ranges::find(groups, block_type, &ASMDB_ARCH_GROUP_BASE::get_block_type) == groups.end())
        return nullptr;
    return run.add_model(std::make_unique<MODEL>(), ASMH_VISIT::WITH_WRITERS);
}

ASMH_RUN::FACTORY attach_memory(ASMH_RUN& run)
{
    const std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, const ASM_RAM_MODEL_BASE*> models = {
        {BLOCK_SEAB, add_memory_model<ASM_RAM_MODEL_DKN_SEAB>(run, BLOCK_SEAB)},
        {BLOCK_MEAB, add_memory_model<ASM_RAM_MODEL_DKN_MEAB>(run, BLOCK_MEAB)},
        {BLOCK_MRAM, add_memory_model<ASM_RAM_MODEL_DKN_MRAM>(run, BLOCK_MRAM)}};
    return [models](const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY* chip, const FIO_PATH* path) {
        const auto model = models.find(group->get_block_type());
        return asmram_search_for_arch_groups(group, chip, path, model == models.end() ? nullptr : model->second);
    };
}

// PLLs, PCI Express hard IP and transceiver PCS. Another plug-in may also know some of these arch groups.
ASMH_RUN::FACTORY attach_hard_blocks(ASMH_RUN&)
{
    return [](const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY*, const FIO_PATH*) {
        return ASMDD_ARCH_GROUP::asmdd_search_for_arch_groups(group);
    };
}

template <class BASE, class MODEL>
std::unique_ptr<BASE> make_model()
{
    return std::make_unique<MODEL>();
}

template <class MODEL>
constexpr auto make_transceiver_model = make_model<ASMJW_MODEL_BASE, MODEL>;

// The first row of a table of models by family that the run's families match: a row names a base family, and a user
// family of it or DEV_FAMILY_INVALID for any.
template <typename ROW, std::size_t ROWS>
const ROW* find_family_row(const ROW (&rows)[ROWS])
{
    const auto matches = [](const ROW& row) {
        return row.base_family == ASM_MODEL::s_base_family &&
               (row.user_family == DEV_FAMILY_INVALID || row.user_family == ASM_MODEL::s_user_family);
    };
    const auto found = std::ranges::find_if(rows, matches);
    return found == std::end(rows) ? nullptr : &*found;
}

// The transceiver model of a family, which its transceiver writers and hardmap read. A run has exactly one.
struct TRANSCEIVER_FAMILY {
    const char* model_name;
    DEV_FAMILY_ENUM base_family;
    DEV_FAMILY_ENUM user_family; // DEV_FAMILY_INVALID: any user family of the base family
    std::unique_ptr<ASMJW_MODEL_BASE> (*make_model)();
    // The 28-nm models lay the die's transceivers out in rows and columns, so a die without them has no model, even
    // where its family describes their settings. The older models only number the blocks that the index cache lists.
    bool needs_transceivers;
    // Family 50 writes the settings of each quad into a register space of its own, whose czar the writers ask.
    bool has_subspaces;
};

// The first row that the run's families match.
constexpr TRANSCEIVER_FAMILY k_transceiver_families[] = {
    {"ASMJW_HALVERNIIJW_MODEL", DEV_FAMILY_LOWBECK, DEV_FAMILY_INVALID, make_transceiver_model<ASMJW_HALVERNIIJW_MODEL>,
     false, false},
    {"ASMJW_CLXIV_MODEL", DEV_FAMILY_CLXIV, DEV_FAMILY_INVALID, make_transceiver_model<ASMJW_CLXIV_MODEL>, false,
     false},
    {"ASMJW_GALTOR_MODEL", DEV_FAMILY_GALTOR, DEV_FAMILY_INVALID, make_transceiver_model<ASMJW_GALTOR_MODEL>, false,
     false},
    {"ASMJW_QUILLON_MODEL", DEV_FAMILY_QUILLON, DEV_FAMILY_INVALID, make_transceiver_model<ASMJW_QUILLON_MODEL>, false,
     false},
    {"ASMJW_WJW_MODEL", DEV_FAMILY_WJW, DEV_FAMILY_INVALID, make_transceiver_model<ASMJW_WJW_MODEL>, false, true},
    {"ASMJW_HALVERNV_MODEL", DEV_FAMILY_HALVERNV, DEV_FAMILY_INVALID, make_transceiver_model<ASMJW_HALVERNV_MODEL>,
     true, false},
    {"ASMJW_PENDROWV_MODEL", DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV, make_transceiver_model<ASMJW_PENDROWV_MODEL>, true,
     false},
    {"ASMJW_OBRELV_MODEL", DEV_FAMILY_OBRELV, DEV_FAMILY_INVALID, make_transceiver_model<ASMJW_OBRELV_MODEL>, true,
     false},
};

ASMH_RUN::FACTORY attach_transceivers(ASMH_RUN& run)
{
    const auto none = [](auto...) -> ASM_ARCH_GROUP* { return nullptr; };
    // The writers of other families' transceivers refuse this family's arch groups, and the model registers itself
    // for the writers, so it is made only for a run that has them.
    const TRANSCEIVER_FAMILY* family = find_family_row(k_transceiver_families);
    if (!family)
        return none;
    const auto is_transceiver_group = [&](const ASMDB_ARCH_GROUP_BASE& group) {
        return (!family->needs_transceivers || group.get_num_instances() > 0) &&
               asmjw_find_factory_entry(group.get_type()) != nullptr;
    };
    if (std::ranges::none_of(run.get_die().get_arch_groups(), is_transceiver_group))
        return none;
    run.add_model(family->make_model());
    // It visits the atoms after the model, which it asks for the quad of each, and before every writer.
    if (family->has_subspaces)
        run.add_model(std::make_unique<ASMJW_SUBSPACE_CZAR_WJW>());
    return asmjw_search_for_arch_groups;
}

// The PLL model of a 28-nm family, which the clock writers read. The other families' PLLs have none.
struct PLL_FAMILY {
    const char* model_name;
    DEV_FAMILY_ENUM base_family;
    DEV_FAMILY_ENUM user_family; // DEV_FAMILY_INVALID: any user family of the base family
    std::unique_ptr<ASMPLL_28NM_MODEL_BASE> (*make_model)();
};

template <class MODEL>
constexpr auto make_pll_model = make_model<ASMPLL_28NM_MODEL_BASE, MODEL>;

// The first row that the run's families match.
constexpr PLL_FAMILY k_pll_families[] = {
    {"ASMPLL_28NM_HALVERNV_MODEL", DEV_FAMILY_HALVERNV, DEV_FAMILY_INVALID, make_pll_model<ASMPLL_28NM_HALVERNV_MODEL>},
    {"ASMPLL_28NM_PENDROWV_MODEL", DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV, make_pll_model<ASMPLL_28NM_PENDROWV_MODEL>},
    {"ASMPLL_28NM_OBRELV_MODEL", DEV_FAMILY_OBRELV, DEV_FAMILY_INVALID, make_pll_model<ASMPLL_28NM_OBRELV_MODEL>},
};

ASMH_RUN::FACTORY attach_pll(ASMH_RUN& run)
{
    const auto none = [](auto...) -> ASM_ARCH_GROUP* { return nullptr; };
    // The model registers itself for the writers, so it is made only for a run that has them.
    const PLL_FAMILY* family = find_family_row(k_pll_families);
    const auto is_pll_group = [](const ASMDB_ARCH_GROUP_BASE& group) {
        return std::unique_ptr<ASM_ARCH_GROUP>(asmpll_search_for_arch_groups(&group, nullptr, nullptr)) != nullptr;
    };
    if (!family || std::ranges::none_of(run.get_die().get_arch_groups(), is_pll_group))
        return none;
    run.add_model(family->make_model());
    return asmpll_search_for_arch_groups;
}

// The first factory that knows an arch group gets it.
constexpr PLUG_IN k_plug_ins[] = {
    attach_fabric,       // look-up tables and routing
    attach_u2b,          // blocks that are written from their block-configuration form
    attach_io,           // I/O elements and memory interfaces
    attach_dsp,          // DSP blocks
    attach_memory,       // memory blocks
    attach_transceivers, // transceivers, whose model hardmap reads too
    attach_hard_blocks,  // PLLs, hard IP and transceiver PCS
    attach_pll,          // PLLs of the 28-nm families, clock buffers and the clocks of the periphery
    attach_rpi,          // inverted inputs of hard blocks
};

} // namespace

void asmdrv_attach_plug_ins(ASMH_RUN& run)
{
    // The constructors of writers read models, also those of other plug-ins.
    std::vector<ASMH_RUN::FACTORY> factories;
    for (const PLUG_IN attach : k_plug_ins)
        factories.push_back(attach(run));
    for (const ASMH_RUN::FACTORY& factory : factories)
        run.add_writers(factory);
}
