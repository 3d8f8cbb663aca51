// After a merge, the kept placements that the new neighbours make illegal are repaired, and routing constraints that
// timing does not need may be freed.
#pragma once

#include "platform/base/text.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class AMM_ATOM_MOD_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class HDB_CMP_ACTION_PT_INSTANCE;
class IDU_PARTITION;
class ZTK_RR_DATABASE;
class ZTK_RR_DEVICE_SCOPE;
enum DB_INPUT_PORT_TYPE : int;
enum DEV_FAMILY_ENUM : int;

class ZTK_RR_LEGALIZER {
public:
    ZTK_RR_LEGALIZER(const IDU_PARTITION* partition, ZTK_RR_DATABASE* db);
    ~ZTK_RR_LEGALIZER();
    ZTK_RR_LEGALIZER(const ZTK_RR_LEGALIZER&) = delete;
    ZTK_RR_LEGALIZER& operator=(const ZTK_RR_LEGALIZER&) = delete;

    bool run();

private:
    /// The atoms placed in one ALE: x, y and the ALE's index at that location.
    using ALE_KEY = std::tuple<int, int, int>;
    class ALE_MAP;

    void placement_stats(const char* tag) const;
    int get_ale_size() const;
    ALE_KEY get_ale_key(std::uint32_t global_id, int ale_size) const;
    void build_placement_maps(ALE_MAP* ale_map, bool is_read) const;
    void fix_output_ioff_fanout();
    bool legalize_inverted_input(CDB_ATOM_NODE* ff, DB_INPUT_PORT_TYPE port, std::vector<CDB_ATOM_NODE*>* nodes_to_add,
                                 DEV_FAMILY_ENUM family) const;
    CDB_ATOM_NODE* insert_input_inverter(CDB_ATOM_NODE* node, DB_INPUT_PORT_TYPE port, DEV_FAMILY_ENUM family) const;
    void fix_max_alm_fanout(const ALE_MAP* ale_map) const;
    void free_nc_rcf();

    const IDU_PARTITION* m_partition;
    ZTK_RR_DATABASE* m_db;
    CDB_ATOM_NETLIST* m_atom_netlist;
    AMM_ATOM_MOD_MANAGER* m_amm = nullptr;
    std::unique_ptr<ZTK_RR_DEVICE_SCOPE> m_device;
};

/// Keeps the routing constraints of the previous fit only towards destinations that timing needs: those whose slack
/// is small, or of which nothing is known.
class ZTK_NC_RCF_FILTER : public RCF_FILTER {
public:
    ZTK_NC_RCF_FILTER(const CDB_ATOM_NETLIST* netlist, const HDB_CMP_ACTION_PT_INSTANCE* cap,
                      AMM_ATOM_MOD_MANAGER* amm);

    bool keep_net(RCF_FILTER_NAME& name) override;
    bool accept_src(RCF_FILTER_NAME& name) override;
    bool accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* state) override;
    bool keep_any_dest() const override { return false; }

    const CDB_ATOM_OTERM* find_source_oterm(std::string_view name) const;

private:
    const CDB_ATOM_NETLIST* m_netlist;
    const HDB_CMP_ACTION_PT_INSTANCE* m_cap;
    AMM_ATOM_MOD_MANAGER* m_amm;
    std::unordered_map<std::uint32_t, const CDB_ATOM_OTERM*> m_sources;
    std::unordered_set<std::string, GEN_STRING_HASH, std::equal_to<>> m_accepted_destinations;
};
