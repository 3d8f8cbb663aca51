/*
 * Collects the routing files that partitions bring from stored fits and produces from them the one
 * earlier routing that the fitter reads. Calls to take come first and only note which file serves
 * which partition, by an index into the list of distinct files; write then does the reading. When
 * the sole file is that of the last fit and the fitter reads a database, write checks and shares
 * it unopened by the merge. Otherwise it loads each file, merges them by partition, and saves a
 * database or a text file.
 */
#include "host/family_fitter/ffit_earlier_routing.h"

#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/facade/cmp_facade.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/idu_partition.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <fmt/format.h>

#include <utility>

namespace {

// The nets whose sources lie in the partition.
class NETS_OF_PARTITION : public RCF_FILTER {
public:
    NETS_OF_PARTITION(const BPM_BOUNDARY_PORT_MANAGER& partitions, int partition)
        : m_partitions(partitions), m_partition(partition)
    {}
    bool keep_net(RCF_FILTER_NAME& name) override { return m_partitions.get_net_partition(name.get()) == m_partition; }

private:
    const BPM_BOUNDARY_PORT_MANAGER& m_partitions;
    int m_partition;
};

// The routing of the merged partitions, where the fitter reads the earlier routing; none leaves no file behind. The
// database keeps the set for the fitter, which reads it next.
bool write_earlier_routing(const CMP_FACADE& facade, std::unique_ptr<RCF_INTERFACE_WRAPPER> routing)
{
    const std::string base_name = FITCC_ZIC_UTILITY::get_earlier_routing_base_name(facade);
    const std::string text_file = base_name + fio_get_extension_string(FIO_TYPE_ROUTING_CONSTRAINTS);
    // Both forms go, whichever the fitter reads now, so that routing left by a former run cannot
    // be picked up as this one's.
    if (routing->get_num_constraints() == 0)
        return RCF_DB_MANAGER::remove_pdb(base_name) && FIO_FILE_SYSTEM::remove_if_exists(text_file);
    // The set is handed over here, so nothing after this may use it.
    if (FITCC_ZIC_UTILITY::reads_earlier_routing_database())
        return RCF_DB_MANAGER::save_pdb_and_keep(base_name, std::move(routing));
    if (routing->write_text(text_file, true, nullptr, nullptr, false))
        return true;
    msg_post_error(fmt::format("Can't write the routing of the preserved partitions to {}", text_file));
    return false;
}

} // namespace

std::string ffit_fitted_routing_base_name(const CMP_FACADE& facade)
{
    return gen_generate_pdb_filename(facade.get_revision_name(), DBM_TYPE_CMP);
}

FFIT_EARLIER_ROUTING::FFIT_EARLIER_ROUTING(const CMP_FACADE& facade, const BPM_BOUNDARY_PORT_MANAGER& partitions)
    : m_partitions(partitions), m_last_fit_file(RCF_DB_MANAGER::get_file_name(ffit_fitted_routing_base_name(facade)))
{}

// Defined here because the header only declares PDB_CHECK_AHEAD, and unique_ptr needs the complete
// type to delete it.
FFIT_EARLIER_ROUTING::~FFIT_EARLIER_ROUTING() = default;

void FFIT_EARLIER_ROUTING::take(const IDU_PARTITION& stored, const char* stage, int partition)
{
    const std::string base_name = CMP_PARTITION_DATABASE::of(stored, stage).get_base_name();
    if (!RCF_DB_MANAGER::exists_pdb(base_name))
        return;
    const std::string file = RCF_DB_MANAGER::get_file_name(base_name);
    // Partitions 2 and 3 from file A and 5 from file B give the pairs (2, 0), (3, 0), (5, 1) and
    // two base names.
    if (const std::size_t* same = m_file_of.find(file)) {
        m_taken.push_back({partition, *same});
        return;
    }
    if (m_base_names.empty() && is_shared_as_it_stands(file))
        m_check_ahead = PDB_CHECK_AHEAD::start(file);
    // The size before the push is the new file's index, so the name must be appended last.
    m_file_of.add(file, m_base_names.size());
    m_taken.push_back({partition, m_base_names.size()});
    m_base_names.push_back(base_name);
}
bool FFIT_EARLIER_ROUTING::write(const CMP_FACADE& facade) const
{
    if (is_last_fit_routing()) {
        const std::string earlier_routing = FITCC_ZIC_UTILITY::get_earlier_routing_base_name(facade);
        if (!share_checked(m_base_names.front(), earlier_routing))
            return false;
        // The file is final from here: the fitter's preparation reads its nets, and the read has the loads of
        // the design between.
        RCF_DB_READ_AHEAD::start_early(earlier_routing);
        return true;
    }
    // When nothing was taken, the empty set still goes through, which removes the old files.
    std::vector<std::unique_ptr<RCF_INTERFACE_WRAPPER>> files;
    for (const std::string& base_name : m_base_names) {
        files.emplace_back(RCF_DB_MANAGER::load_pdb(base_name));
        // A failed load returns before anything is written, so the earlier routing on disk stays
        // as it was.
        if (!files.back())
            return false;
    }
    return write_earlier_routing(facade, constraints(files));
}
bool FFIT_EARLIER_ROUTING::is_shared_as_it_stands(const std::string& file) const
{
    return FITCC_ZIC_UTILITY::reads_earlier_routing_database() && FIO_FILE_SYSTEM::is_same_file(file, m_last_fit_file);
}
bool FFIT_EARLIER_ROUTING::is_last_fit_routing() const
{
    return m_base_names.size() == 1 && is_shared_as_it_stands(RCF_DB_MANAGER::get_file_name(m_base_names.front()));
}
bool FFIT_EARLIER_ROUTING::share_checked(const std::string& from_base_name, const std::string& to_base_name) const
{
    return pdb_try([&] {
        const std::string from = RCF_DB_MANAGER::get_file_name(from_base_name);
        const std::string to = RCF_DB_MANAGER::get_file_name(to_base_name);
        // The check begun in take was of the first file, and this path has only that one.
        if (m_check_ahead)
            m_check_ahead->check(from);
        else
            pdb_check_file(from);
        // Thrown so that a failed share leaves through pdb_try as a failed check does.
        if (!FIO_FILE_SYSTEM::share(from, to))
            throw PDB_DATABASE_EXCEPTION(fmt::format("Can't copy database file {} to {}", from, to));
    });
}
std::unique_ptr<RCF_INTERFACE_WRAPPER>
FFIT_EARLIER_ROUTING::constraints(const std::vector<std::unique_ptr<RCF_INTERFACE_WRAPPER>>& files) const
{
    auto routing = std::make_unique<RCF_INTERFACE_WRAPPER>();
    // A single file needs no filtering, since the loop below takes all its nets anyway.
    if (files.size() > 1)
        for (const auto& [partition, file] : m_taken) {
            NETS_OF_PARTITION own(m_partitions, partition);
            routing->merge(files[file].get(), &own);
        }
    // This must follow the filtered merges, which still read the files that it empties. If
    // partitions 2 and 5 bring files 0 and 1, a net driven in 5 already has file 1's routing by
    // now, while one driven in neither gets file 0's if it is there.
    for (const std::unique_ptr<RCF_INTERFACE_WRAPPER>& file : files)
        routing->merge_taking(file.get());
    return routing;
}
