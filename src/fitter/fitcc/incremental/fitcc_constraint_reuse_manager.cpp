/*
 * Decides whether a compile may reuse the results of an earlier one, and at what level, and keeps
 * the comparison data that passes between compiles in a file. The constructor settles the flags
 * for support, reuse and writing, and the other methods consult them together with the boundary
 * port manager, which holds the comparison information in memory. Loading fills that information
 * from the file. Power tile settings are added to it, and saving writes it out and then empties
 * it, so the settings must be added before the save.
 */
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_segment.h"
#include "platform/project/idu_partition.h"

#include <algorithm>
#include <cereal/types/map.hpp>
#include <cereal/types/vector.hpp>

namespace {

// What one compile leaves for the next one to compare with, beside its post-fit databases.
constexpr PDB_SEGMENT_INFO k_comparison_segment = {"post-fit comparison", ".cmpi", 1};
// Width of one word of pwr_tile_used, which holds one bit for each tile; it must match the 32-bit
// words used in set_pwr_tile_setting_info.
constexpr int k_bits_per_word = 32;

// Families whose pre-fit difference finds LUT-RAM candidates, rebuilds fitter-created atoms and invalidates around
// design changes; and those that reuse placements without them.
constexpr DEV_FAMILY_ENUM k_families_with_all_capabilities[] = {DEV_FAMILY_OBRELV, DEV_FAMILY_HALVERNV_LITE,
                                                                DEV_FAMILY_GALTOR, DEV_FAMILY_HALVERNV,
                                                                DEV_FAMILY_WJW,    DEV_FAMILY_BORELL};
// Being listed here sets no flag; it only marks the family as known. A family in neither list
// raises an internal error when reuse is enabled.
constexpr DEV_FAMILY_ENUM k_families_without_capabilities[] = {DEV_FAMILY_SORREL, DEV_FAMILY_PENDROWV,
                                                               DEV_FAMILY_QUILLON};

// Loading and saving both take the path from here, so that one compile finds what another wrote
// under the same output base name.
std::string comparison_file(const FITCC_ENV* env)
{
    return gen_generate_pdb_filename(env->get_cmp()->get_output_base_name(), DBM_TYPE_FITTER_POST_FIT_COMPARISON) +
           k_comparison_segment.extension;
}

// Reading and writing share this one function, which keeps the order of the fields the same on
// both sides. Changing the order or the set of fields changes the file layout, and files already
// written keep the old one.
void serialize_comparison(auto& archive, auto& info)
{
    archive(info.placer_slack, info.tiles_by_partition, info.pwr_tile_settings, info.pwr_tile_used);
}

// Returns a pointer that is never null, since both steps are asserted. The caller passes the
// assertion texts, so a failure shows which caller's wording applies.
const IDU_PROJECT_INFO* get_project_info(const char* manager_text, const char* info_text)
{
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(manager, manager_text);
    const IDU_PROJECT_INFO* info = manager->get_project_info();
    INTERNAL_ASSERT_TEXT(info, info_text);
    return info;
}

} // namespace

FITCC_CONSTRAINT_REUSE_MANAGER::FITCC_CONSTRAINT_REUSE_MANAGER(FITCC_ENV* env) : m_env(env)
{
    INTERNAL_ASSERT(m_env != 0);
    // With rapid recompile enabled, neither the project nor the partitions are consulted here.
    if (!IDU_PROJECT_INFO::is_fitter_rapid_recompile_enabled()) {
        const IDU_PROJECT_INFO* project = get_project_info("idu_manager", "pi");
        m_reuse_supported = project->get_support_level_for_feature(IDU_FEATURE_INCREMENTAL_REUSE) == IDU_SUPPORTED;
        m_reuse_enabled = project->get_effective_incremental_reuse_mode() != IDU_REUSE_MODE_OFF;
        // ECO compiles and I/O checks switch reuse off whatever the project's mode says, but leave
        // m_reuse_supported as it is.
        if (m_env->get_eco()->is_eco_compile() || m_env->get_cmp()->is_check_ios()) {
            DEBUG_PRINTF("RR not supported for current fitter flow!");
            m_reuse_enabled = false;
        }
        // This test reads m_reuse_supported, so it must follow the assignment above. It also fails
        // when there is no boundary port manager, which switches reuse off too.
        if (!has_incremental_reuse_partitions()) {
            DEBUG_PRINTF("No partitions using RR!");
            m_reuse_enabled = false;
        }
    }
    if (m_reuse_supported) {
        // Runs after m_reuse_enabled has its final value, because an unknown family is an error
        // only while reuse is enabled.
        set_family_capabilities();
        // The disabling setting wins over everything else. Without it, data is written when reuse
        // is enabled or when the other setting forces it, so a compile that reuses nothing can
        // still leave data for a later one.
        m_write_reuse_data =
            (m_reuse_enabled || cfg_is_on("iwap_always_write_checkpoint")) && !cfg_is_on("iwap_disable_checkpoint");
    }
}

FITCC_CONSTRAINT_REUSE_MANAGER::~FITCC_CONSTRAINT_REUSE_MANAGER()
{
    // The manager owns m_prefit_diff, which is why copying and assignment must not share the
    // pointer.
    delete m_prefit_diff;
    m_prefit_diff = nullptr;
}

// Copies the flags and the borrowed environment but leaves out m_prefit_diff: two managers holding
// the same pointer would both delete it.
FITCC_CONSTRAINT_REUSE_MANAGER::FITCC_CONSTRAINT_REUSE_MANAGER(const FITCC_CONSTRAINT_REUSE_MANAGER& other)
    : m_env(other.m_env), m_pre_lut_rotated_atoms(other.m_pre_lut_rotated_atoms),
      m_reuse_supported(other.m_reuse_supported), m_reuse_enabled(other.m_reuse_enabled),
      m_write_reuse_data(other.m_write_reuse_data), m_lutram_candidates(other.m_lutram_candidates),
      m_fitter_created_nodes(other.m_fitter_created_nodes),
      m_design_change_invalidation(other.m_design_change_invalidation)
{}

FITCC_CONSTRAINT_REUSE_MANAGER& FITCC_CONSTRAINT_REUSE_MANAGER::operator=(const FITCC_CONSTRAINT_REUSE_MANAGER& other)
{
    // As in the copy constructor, m_prefit_diff is not taken over; the target keeps its own. A new
    // member that should be copied has to be added in both places.
    if (this != &other) {
        m_env = other.m_env;
        m_pre_lut_rotated_atoms = other.m_pre_lut_rotated_atoms;
        m_reuse_supported = other.m_reuse_supported;
        m_reuse_enabled = other.m_reuse_enabled;
        m_write_reuse_data = other.m_write_reuse_data;
        m_lutram_candidates = other.m_lutram_candidates;
        m_fitter_created_nodes = other.m_fitter_created_nodes;
        m_design_change_invalidation = other.m_design_change_invalidation;
    }
    return *this;
}

void FITCC_CONSTRAINT_REUSE_MANAGER::set_family_capabilities()
{
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(dev_device != NULL);
    INTERNAL_ASSERT(dev_device->get_basic_info() != NULL);
    const DEV_FAMILY_ENUM family = m_env->get_base_family_code();
    // The three capabilities are switched on together or not at all; a family outside this list
    // leaves them untouched.
    if (std::ranges::find(k_families_with_all_capabilities, family) != std::end(k_families_with_all_capabilities)) {
        m_lutram_candidates = true;
        m_fitter_created_nodes = true;
        m_design_change_invalidation = true;
    } else if (std::ranges::find(k_families_without_capabilities, family) ==
                   std::end(k_families_without_capabilities) &&
               m_reuse_enabled) {
        INTERNAL_ERROR("Invalid family");
    }
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::supports_incremental_prefitter() const
{
    // Tells only that a difference object exists; has_constraint_reuse_data also requires it to be
    // valid.
    return m_prefit_diff != nullptr;
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::has_constraint_reuse_data() const
{
    return m_prefit_diff && m_prefit_diff->is_valid();
}

E_FITCC_INCREMENTAL_REUSE_LEVEL FITCC_CONSTRAINT_REUSE_MANAGER::get_incremental_reuse_level() const
{
    if (!m_reuse_supported)
        return FITCC_INCREMENTAL_REUSE_NONE;
    // The mode is read from the project again and not from m_reuse_enabled, so the constructor's
    // exceptions for ECO compiles, I/O checks and missing reused partitions do not affect this
    // answer.
    const e_IDU_REUSE_MODE mode =
        get_project_info("partition_manager", "project_info")->get_effective_incremental_reuse_mode();
    if (mode == IDU_REUSE_MODE_OFF)
        return FITCC_INCREMENTAL_REUSE_NONE;
    if (mode != IDU_REUSE_MODE_ON)
        INTERNAL_ERROR("Invalid incremental reuse mode");
    // The setting caps the level at placement even for a family that has routing constraints.
    if (cfg_is_on("iwap_compatible_placement_only"))
        return FITCC_INCREMENTAL_REUSE_PLACEMENT;
    return DEV_FAMILY_MANAGER().test_trait_of(m_env->get_base_family_code(), DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS)
               ? FITCC_INCREMENTAL_REUSE_PLACEMENT_AND_ROUTING
               : FITCC_INCREMENTAL_REUSE_PLACEMENT;
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::has_incremental_reuse_partitions() const
{
    const BPM_BOUNDARY_PORT_MANAGER* manager = m_env->get_boundary_port_manager();
    if (!m_reuse_supported || !manager)
        return false;
    // Partition numbers run from 0 without gaps, and the first reused partition settles the
    // answer.
    for (int pid = 0; pid < manager->get_num_partitions(); ++pid)
        if (manager->get_partition(pid).is_reused)
            return true;
    return false;
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::is_atom_part_of_incremental_reuse_partition(const CDB_ATOM_NODE* atom) const
{
    // Without support the answer is false before the atom is looked at, so a null atom is refused
    // only when reuse is supported.
    if (!m_reuse_supported)
        return false;
    INTERNAL_ASSERT(atom != 0);
    const BPM_BOUNDARY_PORT_MANAGER* manager = m_env->get_boundary_port_manager();
    if (!manager)
        return false;
    const int ip = manager->get_node_partition(atom);
    // Once a manager exists, the atom must belong to a partition, because the number is used to
    // fetch one in the next step.
    INTERNAL_ASSERT(ip != BPM_OPEN);
    return manager->get_partition(ip).is_reused;
}

// A comparison file that is missing or cannot be read leaves the information empty.
bool FITCC_CONSTRAINT_REUSE_MANAGER::alloc_and_load_comparison_information() const
{
    INTERNAL_ASSERT(m_env != NULL);
    BPM_BOUNDARY_PORT_MANAGER* manager = m_env->get_boundary_port_manager();
    // Having nothing to load counts as success. This depends on m_reuse_enabled, while saving
    // depends on m_write_reuse_data, so a compile may write data without having loaded any.
    if (!manager || !m_reuse_enabled)
        return true;
    // Works on a copy, so the manager's information stays unchanged until the outcome of the read
    // is known.
    BPM_COMPARISON_INFO comparison_info = manager->get_comparison_information();
    const std::string path = comparison_file(m_env);
    // The existence test comes first, so a missing file is not even opened.
    const bool loaded = FIO_FILE_SYSTEM::exists(path) && pdb_try([&] {
                            pdb_read_segment(path, k_comparison_segment, [&](PDB_SEGMENT_READER& in) {
                                serialize_comparison(in, comparison_info);
                            });
                        });
    // A read that stops part way may have filled some fields, so a failure stores a fresh, empty
    // structure and not the working copy.
    manager->save_comparison_information(loaded ? comparison_info : BPM_COMPARISON_INFO{});
    return true;
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::save_comparison_information() const
{
    INTERNAL_ASSERT(m_env != NULL);
    BPM_BOUNDARY_PORT_MANAGER* manager = m_env->get_boundary_port_manager();
    if (!manager || !m_write_reuse_data)
        return true;
    const BPM_COMPARISON_INFO& comparison_info = manager->get_comparison_information();
    // Writing must come before the clearing below, since comparison_info is a reference and may
    // refer to the data that is about to be emptied.
    pdb_write_segment(comparison_file(m_env), k_comparison_segment,
                      [&](PDB_SEGMENT_WRITER& out) { serialize_comparison(out, comparison_info); });
    manager->save_comparison_information({});
    return true;
}

void FITCC_CONSTRAINT_REUSE_MANAGER::set_pwr_tile_setting_info() const
{
    INTERNAL_ASSERT(m_env != NULL);
    BPM_BOUNDARY_PORT_MANAGER* manager = m_env->get_boundary_port_manager();
    if (!manager || !m_write_reuse_data)
        return;
    const CDB_CHIP_DB_ENTRY* chip_entry = m_env->get_chip_db_entry();
    INTERNAL_ASSERT(chip_entry != NULL);
    const CDB_PWR_TILE_SETTING_INFO* pwr_tile_setting_info = chip_entry->get_pwr_tile_setting_info();
    INTERNAL_ASSERT(pwr_tile_setting_info != NULL);
    // Tile data must exist before this is called while reuse data is being written; otherwise the
    // compile stops here.
    INTERNAL_ASSERT(pwr_tile_setting_info->does_tile_data_exist());

    // Starting from a copy of the current information preserves the other fields, such as
    // placer_slack, when the result is saved back.
    BPM_COMPARISON_INFO comparison_info = manager->get_comparison_information();
    const int num_tiles = pwr_tile_setting_info->get_num_pwr_setting_tiles();
    comparison_info.pwr_tile_settings.resize(num_tiles, 0);
    // Rounds up to whole words: 32 tiles need (32 + 31) / 32 = 1 word, 33 tiles need 2, and no
    // tiles need none.
    comparison_info.pwr_tile_used.resize((num_tiles + k_bits_per_word - 1) / k_bits_per_word, 0);
    for (int tile = 0; tile < num_tiles; ++tile) {
        comparison_info.pwr_tile_settings[tile] = pwr_tile_setting_info->get_pwr_setting_of_tile(tile);
        // Tile 40 lands in word 40 / 32 = 1 at bit 40 % 32 = 8. The unsigned one keeps the shift
        // by 31 well defined.
        const std::uint32_t bit = std::uint32_t{1} << (tile % k_bits_per_word);
        std::uint32_t& word = comparison_info.pwr_tile_used[tile / k_bits_per_word];
        // The bit is cleared explicitly for an unused tile, because resize keeps existing words
        // and they may hold a bit set earlier.
        word = pwr_tile_setting_info->tile_is_used(tile) ? word | bit : word & ~bit;
    }
    // Stores the result in the manager only; save_comparison_information puts it in the file.
    manager->save_comparison_information(comparison_info);
}
