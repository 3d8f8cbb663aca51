/*
 * Turns direct children of a chosen module into design partitions, working from the hierarchy that
 * synthesis stored for the active revision. Each child is measured over its whole subtree,
 * filtered by the caller's limits, put in order and taken until a cap is reached; the chosen ones
 * are then created in one settings transaction. With timing on, children that hold a failing node
 * are left out. Each reason to stop early has its own return code, and nothing in the settings is
 * opened for change until the choice is made.
 */
#include "db/ace/ace_lfp_auto_partitioner.h"

#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/random.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_section.h"
#include "platform/project/idu_partition.h"
#include "platform/project/pjc_project.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Fixed, so that random mode shuffles the same candidates in the same way on each run.
constexpr std::uint64_t k_random_seed = 1;
constexpr std::uint32_t k_logic_flags = HDB_INSTANCE_NAME_FLAG::COMBINATIONAL | HDB_INSTANCE_NAME_FLAG::REGISTER;

/// An instance that may become a partition, with what it holds. Names tell logic and memory apart, not DSP blocks.
struct CANDIDATE {
    // Borrowed from the hierarchy read in ace_lfp_auto_partition_design, which must stay alive
    // until the partitions are created.
    const HDB_INSTANCE_NAME* instance;
    std::uint32_t logic = 0;
    std::uint32_t memory = 0;
    std::uint32_t dsp = 0;
    bool has_failing_path = false;
};

// Zero is a real limit; only the reserved value ACE_LFP_NOT_GIVEN leaves one open.
bool is_given(std::uint32_t limit)
{
    return limit != ACE_LFP_NOT_GIVEN;
}

// Both bounds are inclusive, and an open one is not checked. With min 100 and max open, 100 passes
// and 99 does not.
bool within(std::uint32_t value, std::uint32_t min, std::uint32_t max)
{
    return (!is_given(min) || value >= min) && (!is_given(max) || value <= max);
}

/// The first instance of the module, depth first; the root for no module.
const HDB_INSTANCE_NAME* find_module(const HDB_INSTANCE_NAME* root, const std::string& module)
{
    if (module.empty())
        return root;
    std::vector<const HDB_INSTANCE_NAME*> stack = {root};
    while (!stack.empty()) {
        const HDB_INSTANCE_NAME* name = stack.back();
        stack.pop_back();
        if (name->get_source_component() && name->get_source_component()->get_name() == module)
            return name;
        // Children are pushed last to first so that the first is popped next. For a root with
        // children B and C, B and everything under it are searched before C, which is what makes
        // the result the first match in depth-first order.
        for (auto child = name->get_children().rbegin(); child != name->get_children().rend(); ++child)
            stack.push_back(*child);
    }
    return nullptr;
}

/// The nodes with a negative slack, from the timing data of the revision; nothing when there is none.
std::optional<std::set<std::string>> read_failing_nodes(const std::string& revision)
{
    const std::string path = gen_get_db_dir_path() + "/" + revision + ACE_LFP_TIMING_DATA_EXTENSION;
    std::ifstream file(path);
    // A missing file differs from a file without failing nodes: the first ends the run with
    // ACE_LFP_NO_TIMING_DATA, the second yields an empty set and the run goes on.
    if (!file)
        return std::nullopt;
    std::set<std::string> failing;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        long long slack = 0;
        std::string node;
        // Takes the rest of the line as the node, so names may contain spaces: "-120 top|a b"
        // gives slack -120 and node "top|a b". Lines without a leading integer or without a node
        // are skipped, and a slack of 0 does not count as failing.
        if (words >> slack && std::getline(words >> std::ws, node) && slack < 0)
            failing.insert(node);
    }
    return failing;
}

/// What an instance holds, walking its names with an explicit stack.
CANDIDATE measure(const HDB_INSTANCE_NAME* instance, const std::set<std::string>& failing_nodes)
{
    // The counts include the instance itself as well as everything below it.
    CANDIDATE candidate{instance};
    std::vector<const HDB_INSTANCE_NAME*> stack = {instance};
    while (!stack.empty()) {
        const HDB_INSTANCE_NAME* name = stack.back();
        stack.pop_back();
        if (name->check_flag(k_logic_flags))
            ++candidate.logic;
        if (name->check_flag(HDB_INSTANCE_NAME_FLAG::MEMORY))
            ++candidate.memory;
        // One failing node at any depth marks the whole instance. The empty check saves building a
        // path for each name when timing is off.
        if (!failing_nodes.empty() && failing_nodes.contains(name->get_short_hpath()))
            candidate.has_failing_path = true;
        for (const HDB_INSTANCE_NAME* child : name->get_children())
            stack.push_back(child);
    }
    return candidate;
}

/// The instances below the module that may become partitions, in the order in which they are taken.
std::vector<CANDIDATE> choose(const HDB_INSTANCE_NAME* module, const ACE_LFP_OPTIONS& options,
                              const std::set<std::string>& failing_nodes, const IDU_PARTITION_MANAGER& partitions)
{
    std::vector<CANDIDATE> candidates;
    std::uint32_t total_logic = 0;
    for (const HDB_INSTANCE_NAME* child : module->get_children()) {
        // Atoms and signals are no instances.
        if (!child->get_source_component())
            continue;
        const CANDIDATE candidate = measure(child, failing_nodes);
        // Added before the filters, so the percentage below refers to the logic of all child
        // instances, including those that can't be chosen.
        total_logic += candidate.logic;
        // A failing path inside a partition would lose the optimisations across its boundary.
        if (candidate.has_failing_path || partitions.get_partition_by_short_hpath(child->get_short_hpath()))
            continue;
        if (within(candidate.logic, options.logic_min, options.logic_max) &&
            within(candidate.dsp, options.dsp_min, options.dsp_max) &&
            within(candidate.memory, options.mem_bit_min, options.mem_bit_max))
            candidates.push_back(candidate);
    }
    if (options.random_mode) {
        GEN_RAND random(k_random_seed);
        // Shuffles from the back: each step swaps the last open place with a random one at or
        // before it, so the remainder by i stays within the open part.
        for (size_t i = candidates.size(); i > 1; --i)
            std::swap(candidates[i - 1], candidates[static_cast<size_t>(random.get_rand()) % i]);
    } else {
        // Stable, so instances with equal logic keep their order in the hierarchy.
        std::ranges::stable_sort(candidates, std::greater<>(), &CANDIDATE::logic);
    }

    // Up to the number of partitions, and up to the share of the logic, that the caller allows.
    std::vector<CANDIDATE> chosen;
    std::uint64_t chosen_logic = 0;
    for (const CANDIDATE& candidate : candidates) {
        if (is_given(options.max_partitions) && chosen.size() >= options.max_partitions)
            break;
        // Tested before each candidate is added, so the last one may carry the sum past the share.
        // With a total of 200, 50 percent and sizes 80, 60 and 40, 80 is taken, 8000 is below
        // 10000 so 60 is taken too, and 14000 stops the loop. A share of 0 chooses nothing. The
        // 64-bit products keep totals above about 42.9 million from overflowing.
        if (is_given(options.percent_to_partition) &&
            chosen_logic * 100 >= std::uint64_t(total_logic) * options.percent_to_partition)
            break;
        chosen.push_back(candidate);
        chosen_logic += candidate.logic;
    }
    return chosen;
}

/// A name for the partition of an instance that no other partition has.
std::string partition_name_for(const HDB_INSTANCE_NAME* instance, const IDU_PARTITION_MANAGER& partitions)
{
    const std::string base(instance->get_unit_name());
    std::string name = base;
    // If "cpu" is taken, tries "cpu_1", then "cpu_2", until a name is free.
    for (int suffix = 1; partitions.get_partition_by_name(name); ++suffix)
        name = fmt::format("{}_{}", base, suffix);
    return name;
}

ACE_LFP_RETURN_CODE create_partitions(IDU_PARTITION_MANAGER& partitions, const std::vector<CANDIDATE>& chosen)
{
    // Returns before begin_modify, so an empty choice leaves the settings untouched.
    if (chosen.empty())
        return ACE_LFP_NOTHING_TO_PARTITION;
    if (!partitions.begin_modify())
        return ACE_LFP_SETTINGS_READ_ONLY;
    bool created = true;
    // After the first failure the short circuit skips the remaining creations, as the transaction
    // will be dropped anyway.
    for (const CANDIDATE& candidate : chosen)
        created = created && partitions.create_partition(partition_name_for(candidate.instance, partitions),
                                                         candidate.instance->get_short_hpath()) != nullptr;
    // A run that could not create every partition creates none.
    if (!created) {
        partitions.end_modify(true);
        return ACE_LFP_FAILED;
    }
    return partitions.end_modify() ? ACE_LFP_PARTITIONED : ACE_LFP_SETTINGS_READ_ONLY;
}

} // namespace

int ace_lfp_auto_partition_design(Tcl_Interp*, const char* top_level, const ACE_LFP_OPTIONS* options)
{
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT);
    if (!project || !partitions || !options)
        return ACE_LFP_NOT_SYNTHESIZED;
    const std::string revision = project->get_active_revision()->get_name();
    const std::string hierarchy = dbm_get_segment_file(revision, DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY);
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names;
    // A missing or unreadable hierarchy leaves the pointer null, and both are reported as a design
    // that is not synthesized.
    if (FIO_FILE_SYSTEM::exists(hierarchy))
        pdb_try([&] { names = HDB_CMP_ACTION_PT_INSTANCE::read_pdb(hierarchy); });
    if (!names)
        return ACE_LFP_NOT_SYNTHESIZED;
    if (IDU_PROJECT_INFO::get_support_level_for_feature(
            IDU_FEATURE_INCREMENTAL_REUSE, partitions->get_project_info()->get_family_enum()) != IDU_SUPPORTED)
        return ACE_LFP_FAMILY_NOT_SUPPORTED;
    const HDB_INSTANCE_NAME* module = find_module(names->get_rooted_at(), top_level ? top_level : "");
    if (!module)
        return ACE_LFP_NO_SUCH_MODULE;

    // Stays empty without timing, which switches off the path check in measure. Both timing modes
    // read the same file.
    std::set<std::string> failing_nodes;
    if (options->timing_mode != ACE_LFP_NO_TIMING) {
        std::optional<std::set<std::string>> timing = read_failing_nodes(revision);
        if (!timing)
            return ACE_LFP_NO_TIMING_DATA;
        failing_nodes = std::move(*timing);
    }
    return create_partitions(*partitions, choose(module, *options, failing_nodes, *partitions));
}
