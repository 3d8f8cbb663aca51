/*
 * Runs the fitter flow on a test design with a simple engine standing in for place and route. run
 * and load each build a fresh expert, whose run_vpr comes back to run_engine. That either hands
 * out a queued answer or places and routes the netlist itself, with a hook after each step. The
 * remaining methods read constraints, sites, report rows and error numbers for the tests, or move
 * an atom.
 */
#include "fitcore/test_run.h"

#include "platform/netlist/cdb_re_netlist.h"
#include "platform/placement/fmain_xacto_region_list.h"

#include <map>

class TEST_RUN::EXPERT : public FITCC_EXPERT {
public:
    explicit EXPERT(TEST_RUN* run) : FITCC_EXPERT(run->compile.facade(), 0), m_run(run) {}
    VPR_RESULT run_vpr() const override { return m_run->run_engine(); }

private:
    // Not owned: the run holds this expert in m_expert and so outlives it. The pointer to a
    // non-const run also lets the const run_vpr call run_engine, which changes the run.
    TEST_RUN* m_run;
};

void TEST_RUN::create_expert()
{
    // Comes first because the assignment below constructs the new expert before it destroys one
    // still held.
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
    // Each call uses up one queued answer and returns without placing, routing or calling the
    // hooks. With two answers queued, the third call does the real work.
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return static_cast<VPR_RESULT>(answer);
    }
    place_all();
    // Called before routing because route_all reads the atoms' locations, so an atom moved in this
    // hook is routed from its new site.
    after_placement();
    route_all();
    after_routing();
    return VPR_SUCCESS;
}

void TEST_RUN::place_all() const
{
    std::vector<CDB_ATOM_NODE*> atoms(compile.netlist()->begin(), compile.netlist()->end());
    // Constrained atoms go first, so that an unconstrained one cannot take a site they need. The
    // stable order keeps placements repeatable, and the vector is a copy, so the netlist's own
    // order is untouched.
    std::ranges::stable_partition(atoms, [&](const CDB_ATOM_NODE* atom) { return loaded(atom).has_constraint(); });

    const FITCC_DEVICE* model = live_env()->get_device();
    const DDKN_PLACE_BLOCK_LIST& blocks = device.place().get_block_list();
    std::set<DEV_GLOBAL_ID> taken;
    // The atoms without a constraint come last, and every block of their element before the one that the last of them
    // took is taken: the next one's search goes on from there, so that a large design is placed quickly.
    std::map<DEV_ELEMENT_ENUM, std::size_t> first_untried;
    for (CDB_ATOM_NODE* atom : atoms) {
        const FMAIN_LOCATION_CONSTRAINT constraint = loaded(atom);
        const FMAIN_LOCKED_CONSTRAINT area = constraint.get_locked_constraint();
        // A constrained atom gets null and searches from block 0, since its area may lie anywhere.
        // Map entries start at 0 and keep their address when others are added. After an atom takes
        // block 4, the next of its element starts at 5.
        std::size_t* resume = constraint.has_constraint() ? nullptr : &first_untried[atom->get_default_dev_element()];
        for (std::size_t i = resume ? *resume : 0; i < blocks.size(); ++i) {
            const DDKN_PLACE_BLOCK& block = blocks[i];
            if (block.get_element_enum() != atom->get_default_dev_element())
                continue;
            // Neither the check nor the placing reads the site's element: the block's own spares a search of the
            // device.
            const FMAIN_LOCKED_CONSTRAINT site(block.get_element_enum(), block.get_x(), block.get_y(),
                                               block.get_sub_location());
            // The order matters: insert runs just for a site inside the area, so a rejected block
            // is not marked as taken. An atom that finds no block stays unplaced.
            if (!area.check_constraint(site) || !taken.insert(block.get_global_id()).second)
                continue;
            model->place_atom_at_sub_location(site.get_x(), site.get_y(), site.get_sub_location(), atom->get_id());
            if (resume)
                *resume = i + 1;
            break;
        }
    }
}

void TEST_RUN::route_all() const
{
    CDB_RE_NETLIST* routing = compile.chip()->get_re_netlist();
    for (const CDB_ATOM_NODE* atom : compile.netlist()->nodes()) {
        for (CDB_ATOM_ITERM* input : atom->iterms()) {
            // Skips unconnected inputs, and atoms for which place_all found no site.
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

// Sets the location on the atom directly, without place_all's record of taken blocks, so the
// caller has to pick a suitable site.
void TEST_RUN::move_to(CDB_ATOM_NODE* atom, const std::string& site) const
{
    const DEV_GLOBAL_ID gid = device.die().find_element(site);
    atom->set_location(device.die().get_element_enum(gid), gid);
}

TEXT_ROWS TEST_RUN::panel(const std::string& name) const
{
    const RDB_OBJECT* table = find_panel(compile.report_folder(), name);
    // A missing panel gives empty rows instead of a failure.
    return table ? data_rows_of(table) : TEXT_ROWS();
}

// Keeps the order of the messages and any repeats, so a test can compare the whole list.
std::vector<unsigned> TEST_RUN::errors() const
{
    std::vector<unsigned> numbers;
    for (const MSG_PTR& message : messages.all())
        if (message->get_type() == MSG_POST_ERROR)
            numbers.push_back(message->get_id());
    return numbers;
}
