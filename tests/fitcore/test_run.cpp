#include "fitcore/test_run.h"

#include "platform/netlist/cdb_re_netlist.h"
#include "platform/placement/fmain_xacto_region_list.h"

class TEST_RUN::EXPERT : public FITCC_EXPERT {
public:
    explicit EXPERT(TEST_RUN* run) : FITCC_EXPERT(run->compile.facade(), 0), m_run(run) {}
    VPR_RESULT run_vpr() const override { return m_run->run_engine(); }

private:
    TEST_RUN* m_run;
};

void TEST_RUN::create_expert()
{
    end_run();
    FITCC_ENV::set_family_expert(&family);
    m_expert = std::make_unique<EXPERT>(this);
}

bool TEST_RUN::run()
{
    create_expert();
    return m_expert->invoke_fitter();
}

bool TEST_RUN::load()
{
    create_expert();
    return m_expert->get_information_needed_by_fitter();
}

VPR_RESULT TEST_RUN::run_engine()
{
    family.note("engine");
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return static_cast<VPR_RESULT>(answer);
    }
    place_all();
    after_placement();
    route_all();
    after_routing();
    return VPR_SUCCESS;
}

void TEST_RUN::place_all() const
{
    std::vector<CDB_ATOM_NODE*> atoms(compile.netlist()->begin(), compile.netlist()->end());
    std::ranges::stable_partition(atoms, [&](const CDB_ATOM_NODE* atom) { return loaded(atom).has_constraint(); });

    const FITCC_DEVICE* model = live_env()->get_device();
    std::set<DEV_GLOBAL_ID> taken;
    for (CDB_ATOM_NODE* atom : atoms) {
        const FMAIN_LOCKED_CONSTRAINT area = loaded(atom).get_locked_constraint();
        for (const DDKN_PLACE_BLOCK& block : device.place().get_block_list()) {
            const FMAIN_LOCKED_CONSTRAINT site(block.get_x(), block.get_y(), block.get_sub_location());
            if (block.get_element_enum() != atom->get_default_dev_element() || !area.check_constraint(site) ||
                !taken.insert(block.get_global_id()).second)
                continue;
            model->place_atom_at_sub_location(site.get_x(), site.get_y(), site.get_sub_location(), atom->get_id());
            break;
        }
    }
}

void TEST_RUN::route_all() const
{
    CDB_RE_NETLIST* routing = compile.chip()->get_re_netlist();
    for (const CDB_ATOM_NODE* atom : compile.netlist()->nodes()) {
        for (CDB_ATOM_ITERM* input : atom->iterms()) {
            if (!input->get_source() || !atom->is_placed())
                continue;
            device.connect({input->get_source_node()->get_location_index(), atom->get_location_index()});
            routing->connect(routing->get_or_create_term(input->get_source()), input);
        }
    }
}

FMAIN_LOCATION_CONSTRAINT TEST_RUN::loaded(const CDB_ATOM_NODE* atom) const
{
    return live_env()->get_design()->get_atom_location_constraint(atom->get_id());
}

std::string TEST_RUN::site_of(const CDB_ATOM_NODE* atom) const
{
    return device.die().get_location_name(atom->get_location_index());
}

void TEST_RUN::move_to(CDB_ATOM_NODE* atom, const std::string& site) const
{
    const DEV_GLOBAL_ID gid = device.die().find_element(site);
    atom->set_location(device.die().get_element_enum(gid), gid);
}

TEXT_ROWS TEST_RUN::panel(const std::string& name) const
{
    const RDB_OBJECT* table = find_panel(compile.report_folder(), name);
    return table ? data_rows_of(table) : TEXT_ROWS();
}

std::vector<unsigned> TEST_RUN::errors() const
{
    std::vector<unsigned> numbers;
    for (const MSG_PTR& message : messages.all())
        if (message->get_type() == MSG_POST_ERROR)
            numbers.push_back(message->get_id());
    return numbers;
}
