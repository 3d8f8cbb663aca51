#include "host/asmh/asmh_run.h"

#include "comp/h/asmcc_caddy_export.h"
#include "comp/h/asmcc_const_cache_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_subspace_czar_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <span>

namespace {

// Most calls of a writer write nothing: the streams are asked before the call that lands them.
bool has_settings(const ASMDB_SETTING_STREAMS& streams)
{
    return !streams.bit_settings.empty() || !streams.block_settings.empty() || !streams.block_signal_settings.empty() ||
           !streams.block_parameter_settings.empty();
}

// The atoms lie in the order of the netlist, and their places all over the die's tables, which the preprocessor and the
// writers read for every atom: the places of an atom a few ahead are asked of the memory, so that the waits overlap. A
// die that still defers its elements finds those of a design of a few cells on demand, and is asked nothing ahead.
class PLACE_PREFETCH {
public:
    explicit PLACE_PREFETCH(const DEV_DIE_INFO* die)
        : m_graphs(die ? die->get_ddkn_die_info() : nullptr), m_places(m_graphs ? m_graphs->get_place_info() : nullptr),
          m_elements(m_graphs ? m_graphs->get_route_info() : nullptr),
          m_asks(m_places && m_elements && !m_elements->has_deferred_elements())
    {}

    void ask(const CDB_ATOM_NODE* atom) const
    {
        if (!m_asks || !atom->is_placed())
            return;
        const DEV_GLOBAL_ID gid = atom->get_location_index();
        if (const DDKN_ROUTE_ELEMENT* element = m_elements->get_route_element(gid))
            __builtin_prefetch(element);
        if (const DDKN_PLACE_BLOCK* block = m_places->get_place_block(gid))
            __builtin_prefetch(block);
    }

    static constexpr int k_ahead = 16;

private:
    const DDKN_DIE_INFO* m_graphs;
    const DDKN_PLACE_INFO* m_places;
    const DDKN_ROUTE_INFO* m_elements;
    bool m_asks;
};

const DEV_DEVICE& get_device()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device != nullptr);
    return *device;
}

ASM_DDB_PROXY make_ddb_proxy(const DEV_DEVICE& device)
{
    const DEV_SPEED_ENUM speed = DEV_PART_MANAGER().get_speed_of(device.get_basic_info()->get_part_enum());
    return {device.get_basic_info(), device.get_die_info(), device.get_pad_info(), device.get_pkg_info(), speed};
}

// The netlist is routed and every block is processed. The periphery counts as prewired, which is what makes the I/O
// writers configure the unused pins too. Of the blocks, only the PLLs' external clock outputs are listed for
// transformation: that is what makes their feedback settings be written.
ASMCC_NETLIST_FAQ* make_netlist_faq()
{
    auto* faq = new ASMCC_NETLIST_FAQ(ASMCC_SOURCE_NETLIST_ROUTED, true, true, false, false);
    faq->add_block_to_bcm_transform_set(BLOCK_IMSYSCLK_EXTCLK);
    return faq;
}

std::vector<ASM_MODEL*> select(const std::vector<ASM_MODEL*>& models, int (ASM_MODEL::*query)())
{
    std::vector<ASM_MODEL*> selected;
    std::ranges::copy_if(models, std::back_inserter(selected), query);
    return selected;
}

// A visitor of atoms, the published index without which it has nothing to do (null when it has none), and the kind of
// block that it writes (none for a model).
struct GATED_VISITOR {
    ASM_MODEL* visitor;
    const int32_t* gate;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
};

std::vector<GATED_VISITOR>
select_atom_visitors(const std::vector<ASM_MODEL*>& models,
                     const std::unordered_map<const ASM_MODEL*, ASMDB_ARCH_GROUP_BLOCK_TYPE>& writer_block_types)
{
    std::vector<GATED_VISITOR> visitors;
    for (ASM_MODEL* model : select(models, &ASM_MODEL::query_atom)) {
        const auto writer = writer_block_types.find(model);
        visitors.push_back(
            {model, model->query_atom_gate(), writer == writer_block_types.end() ? BLOCK_NO_TYPE : writer->second});
    }
    return visitors;
}

// Visitors that follow one another with the same gate. Where the gate is closed for an atom, none of them is called,
// so a run is passed over with one test rather than one for each of them.
struct VISITOR_RUN {
    const int32_t* gate;
    std::span<const GATED_VISITOR> visitors;
};

std::vector<VISITOR_RUN> group_by_gate(std::span<const GATED_VISITOR> visitors)
{
    std::vector<VISITOR_RUN> runs;
    for (std::size_t first = 0; first < visitors.size();) {
        std::size_t end = first + 1;
        while (end < visitors.size() && visitors[end].gate == visitors[first].gate)
            ++end;
        runs.push_back({visitors[first].gate, visitors.subspan(first, end - first)});
        first = end;
    }
    return runs;
}

// Where the gate of a run is closed for the atom, none of its visitors is called.
template <class VISIT>
void visit_runs(const ASMH_ATOM_PREPROCESSOR& preprocessor, std::span<const VISITOR_RUN> runs, const VISIT& visit)
{
    const bool is_several_blocks = preprocessor.is_several_blocks();
    for (const VISITOR_RUN& run : runs) {
        // Each visitor publishes the atom as its block first, so passing a run over leaves it as the last one of the
        // run would.
        if (run.gate && *run.gate < 0) {
            if (is_several_blocks)
                preprocessor.publish_as(run.visitors.back().block_type);
            continue;
        }
        for (const auto& [visitor, gate, block_type] : run.visitors) {
            if (is_several_blocks)
                preprocessor.publish_as(block_type);
            if (gate && *gate < 0)
                continue;
            visit(visitor);
        }
    }
}

// For visitors that each tell the atoms that they act on: the atom is preprocessed whole, and shown, only where one of
// them acts on it. A visitor that is passed over would have published the atom as its block before the next one does.
template <class VISIT>
void visit_by_kind(CDB_ATOM_NODE* atom, ASMH_ATOM_PREPROCESSOR& preprocessor, std::span<const GATED_VISITOR> visitors,
                   std::vector<const GATED_VISITOR*>& acting, const VISIT& visit)
{
    preprocessor.pre_process_blocks(atom);
    acting.clear();
    for (const GATED_VISITOR& visitor : visitors)
        if (visitor.visitor->acts_on(atom))
            acting.push_back(&visitor);
    if (acting.empty())
        return;
    preprocessor.pre_process_logic_element(atom);
    const bool is_several_blocks = preprocessor.is_several_blocks();
    for (const GATED_VISITOR* visitor : acting) {
        if (is_several_blocks)
            preprocessor.publish_as(visitor->block_type);
        if (!visitor->gate || *visitor->gate >= 0)
            visit(visitor->visitor);
    }
}

} // namespace

ASMH_RUN::ASMH_RUN(CMP_FACADE& facade, const ASMDB_DIE& die)
    : m_die(die), m_ddb_proxy(make_ddb_proxy(get_device())),
      m_image(die.get_bit_size(PGMIO_AREA::CRAM), die.get_bit_size(PGMIO_AREA::CFF), die.get_bit_size(PGMIO_AREA::UNVM),
              die.get_bit_size(PGMIO_AREA::OPTION_REG), false, facade.get_chip_entry()->get_device_name()),
      m_writers(die.get_arch_groups().size())
{
    register_services(facade);
    m_chip_model = std::make_unique<ASMH_CHIP_MODEL>();
    ASM_MODEL::register_chip_model(m_chip_model.get());

    m_image.silent_set_fields(m_die.get_default_fields());
}

ASMH_RUN::~ASMH_RUN()
{
    m_writers.clear();
    while (!m_models.empty())
        m_models.pop_back();
    unregister_services();
}

void ASMH_RUN::register_services(CMP_FACADE& facade)
{
    CDB_CHIP_DB_ENTRY* chip = facade.get_chip_entry();
    const DEV_FAMILY_ENUM family = chip->get_base_family_enum();
    ASM_MODEL::register_base_family(family);
    ASM_MODEL::register_user_family(chip->get_user_family_enum());
    ASM_MODEL::register_cmp(&facade);
    ASM_MODEL::register_cap(facade.get_cap_instance());
    ASM_MODEL::register_chip(chip);
    ASM_MODEL::register_project_path(facade.get_project_directory());
    ASM_MODEL::register_dev_family_manager(&m_family_manager);
    ASM_MODEL::register_dev_part_manager(&m_part_manager);
    ASM_MODEL::register_asmdb_die(&m_die);
    ASM_MODEL::register_asmdb_dirt(m_die.get_dirt());
    ASM_MODEL::register_ddb_proxy(&m_ddb_proxy);
    ASM_MODEL::register_fullchip_bitfield(&m_image);
    ASM_MODEL::register_cga_interface(family);
    ASM_MODEL::register_io_atom_proxy(family, chip->get_user_family_enum());
    ASM_MODEL::register_cut_io_util(family);
    ASM_MODEL::register_netlist_faq(make_netlist_faq());
    if (ASM_RE_PROXY::supports(family))
        ASM_MODEL::register_re_proxy(family, m_ddb_proxy.get_die_info());
    ASM_MODEL::register_const_cache(new ASM_CONST_CACHE(m_ddb_proxy.get_basic_info(), m_die.get_dirt(), &m_die));
}

// Also takes back what the models have registered themselves, so that the next run finds nothing stale.
void ASMH_RUN::unregister_services()
{
    ASM_MODEL::unregister_chip_model();
    ASM_MODEL::unregister_const_cache();
    ASM_MODEL::unregister_re_proxy();
    ASM_MODEL::unregister_netlist_faq();
    ASM_MODEL::unregister_cut_io_util();
    ASM_MODEL::unregister_io_atom_proxy();
    ASM_MODEL::unregister_cga_interface();
    ASM_MODEL::s_asm_block_model_map.clear();
#define SERVICE(TYPE, member, register_function) ASM_MODEL::register_function(nullptr);
#include "comp/h/asmcc_stored_services.def"
#undef SERVICE
    ASMH_ATOM_PREPROCESSOR::reset_static_indicies();
}

// A writer of a group whose blocks lie in subspaces hands its bits to the czar: in the full-chip image their addresses,
// which count from the start of a block's own image, would overwrite other blocks' settings.
void ASMH_RUN::add_writers(const FACTORY& factory)
{
    for (size_t i = 0; i < m_writers.size(); ++i) {
        if (m_writers[i])
            continue;
        const ASMDB_ARCH_GROUP_BASE& group = m_die.get_arch_groups()[i];
        m_writers[i].reset(factory(&group, ASM_MODEL::s_chip, &ASM_MODEL::s_project_path));
        if (m_writers[i] && m_die.get_block_info(group.get_block_type())->in_subspace)
            m_writers[i]->set_in_subspace();
    }
}

ASM_ARCH_GROUP* ASMH_RUN::get_writer(const ASMDB_ARCH_GROUP_BASE* group) const
{
    return m_writers.at(group - m_die.get_arch_groups().data()).get();
}

void ASMH_RUN::visit()
{
    run_phase(m_modelling_phase);
    if (ASM_MODEL::s_subspace_czar)
        ASM_MODEL::s_subspace_czar->initialize_subspaces(&m_die);

    std::vector<ASM_MODEL*> visitors = m_writing_phase;
    for (size_t i = 0; i < m_writers.size(); ++i)
        if (ASM_ARCH_GROUP* writer = m_writers[i].get()) {
            visitors.push_back(writer);
            m_writer_block_types[writer] = m_die.get_arch_groups()[i].get_block_type();
        }
    run_phase(visitors);
}

std::vector<PGMIO_SECTION> ASMH_RUN::get_subspace_sections() const
{
    std::vector<PGMIO_SECTION> sections;
    const ASMCC_SUBSPACE_CZAR* czar = ASM_MODEL::s_subspace_czar;
    if (!czar)
        return sections;
    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE type : czar->get_block_types()) {
        for (int n = 0; n < czar->get_num_subspaces(type); ++n) {
            const uint32_t id = czar->get_nth_subspace_id(type, n);
            const PGMIO_BITFIELD& image = *czar->get_subspace(type, id)->get_pgmio_bitfield();
            std::ranges::move(pgmio_sections_of(image, PGMIO_SECTION_KIND::SUBSPACE, type, id),
                              std::back_inserter(sections));
        }
    }
    return sections;
}

void ASMH_RUN::run_phase(const std::vector<ASM_MODEL*>& models)
{
    const auto call_each = [&](const std::vector<ASM_MODEL*>& visitors, auto process, auto... subject) {
        for (ASM_MODEL* visitor : visitors) {
            (visitor->*process)(subject..., m_streams);
            if (has_settings(m_streams))
                land_streams();
        }
    };
    call_each(select(models, &ASM_MODEL::query_beginning_of_phase), &ASM_MODEL::process_beginning_of_phase);

    visit_atoms(models);

    // The plug-ins here walk the routing at the end of the phase, so that a phase mostly passes over it.
    const std::vector<ASM_MODEL*> routing_visitors = select(models, &ASM_MODEL::query_routing_element);
    if (!routing_visitors.empty())
        for (CDB_RE_NODE* node : ASM_MODEL::s_chip->get_re_netlist()->nodes())
            if (node->is_routing_resource())
                call_each(routing_visitors, &ASM_MODEL::process_routing_element, node);

    call_each(select(models, &ASM_MODEL::query_end_of_phase), &ASM_MODEL::process_end_of_phase);
}

// The atoms in the order of the netlist, each preprocessed for the phase's visitors, and shown to those that visit it.
void ASMH_RUN::visit_atoms(const std::vector<ASM_MODEL*>& models)
{
    ASMH_ATOM_PREPROCESSOR preprocessor(*m_chip_model);
    const std::vector<GATED_VISITOR> atom_visitors = select_atom_visitors(models, m_writer_block_types);
    const std::vector<VISITOR_RUN> runs = group_by_gate(atom_visitors);
    const bool tell_kinds =
        !atom_visitors.empty() && std::ranges::all_of(atom_visitors, [](const GATED_VISITOR& visitor) {
            return visitor.visitor->query_atom_kinds() != 0;
        });
    std::vector<const GATED_VISITOR*> acting; // on the atom, of those that tell their kinds
    const CDB_ATOM_NETLIST& atoms = *ASM_MODEL::s_chip->get_atom_netlist();
    const PLACE_PREFETCH prefetch(m_ddb_proxy.get_die_info());
    auto ahead = atoms.begin();
    for (int step = 0; step < PLACE_PREFETCH::k_ahead && ahead != atoms.end(); ++step)
        ++ahead;
    for (CDB_ATOM_NODE* atom : atoms.nodes()) {
        if (ahead != atoms.end())
            prefetch.ask(*ahead++);
        if (!atom->is_placed())
            continue;
        const auto visit = [&](ASM_MODEL* visitor) {
            visitor->process_atom(atom, m_streams);
            if (has_settings(m_streams))
                land_streams();
        };
        if (tell_kinds) {
            visit_by_kind(atom, preprocessor, atom_visitors, acting, visit);
            continue;
        }
        preprocessor.pre_process_atom(atom);
        visit_runs(preprocessor, runs, visit);
    }
}

// After every call, because a write to a subspace or a caddy takes the whole bit list with it.
void ASMH_RUN::land_streams()
{
    if (!m_streams.bit_settings.empty())
        m_image.set_bits(m_streams.bit_settings);
    if (ASMCC_CADDY_SHACK_BASE* shack = ASM_MODEL::s_caddy_shack) {
        shack->set_param_stream(m_streams);
        shack->set_block_signal_stream(m_streams, false);
    }
    m_streams.block_settings.clear();
    m_streams.block_signal_settings.clear();
    m_streams.block_parameter_settings.clear();
}
