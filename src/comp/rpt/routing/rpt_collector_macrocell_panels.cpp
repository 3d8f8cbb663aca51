// The panels of devices that are built from macrocells in numbered LABs.
#include "comp/rpt/routing/rpt_lab_charts.h"
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/rpt_histogram.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_mcell_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

constexpr int k_letters = 26;

// What sets one chart apart from another in make_per_lab_histogram. `beyond_labs` has a default,
// so a chart names its own text only where its assertion has to read differently.
struct PER_LAB_CHART {
    DEV_ELEMENT_ENUM element; // of which each LAB has some
    const char* title;
    const char* x_name;
    // The internal error for a LAB number beyond the device's LABs.
    const char* beyond_labs = "lab_location >= 0 && lab_location < lab_count";
};

// `get_labs` gives the LAB of each element in use. It is called only on a device that has numbered LABs.
RPT_CHART make_per_lab_histogram(const RPT_COLLECTOR& collector, const PER_LAB_CHART& chart,
                                 const std::function<std::vector<int>()>& get_labs)
{
    const DEV_ELEMENT_DESC* element = collector.find_element(chart.element);
    // A device without this element, or with none of it in a LAB, gets no chart at all rather than
    // a chart of zeros.
    if (!element || element->get_int_data(DEV_ELEMENT_DESC_INT_LOCAL_COUNT) <= 0)
        return nullptr;
    const DEV_LOCATION_DESC* numbers =
        collector.get_device()->get_basic_info()->get_location_by_enum(DEV_LOCATION_LAB_NUMBER);
    const int lab_count = numbers ? numbers->get_int_data(DEV_LOCATION_DESC_INT_SIZE) : 0;
    if (lab_count <= 0)
        return nullptr;

    // Asked for only now that the device is known to have numbered LABs, as the lambdas go
    // straight to the netlist. On other devices the panel ends above without touching it.
    const std::vector<int> labs = get_labs();
    // One counter for each LAB of the device, starting at zero, so that LABs without a single
    // element in use still appear in the histogram.
    std::vector<int> counters(lab_count);
    for (const int lab_location : labs) {
        INTERNAL_ASSERT_TEXT(lab_location >= 0 && lab_location < lab_count, chart.beyond_labs);
        ++counters[lab_location];
    }
    // With 4 LABs that hold 3, 0, 2 and 0 elements, two counters are zero and labs_in_use is 2.
    // The x header gets the sum 5 and all 4 LABs, while the y header gets only the 2 in use.
    const int labs_in_use = lab_count - static_cast<int>(std::ranges::count(counters, 0));
    RPT_HISTOGRAM histogram(chart.title,
                            rpt_make_lab_chart_x_header(chart.x_name, static_cast<int>(labs.size()), lab_count),
                            rpt_make_lab_chart_y_header(labs_in_use));
    for (const int counter : counters)
        histogram.add_value(counter);
    return histogram.make_chart();
}

// Gives one entry per placed atom, so a LAB number is repeated as often as the LAB has such atoms;
// the caller counts these repeats. Atoms that are not placed are left out, having no LAB to count
// for.
std::vector<int> get_labs_of_atoms(const CDB_ATOM_NETLIST* netlist, CDB_ATOM_BASIC_TYPE kind)
{
    std::vector<int> labs;
    for (const CDB_ATOM_NODE* atom : netlist->nodes())
        if (atom->is_kind(kind) && atom->is_placed())
            labs.push_back(CUT_MCELL_UTIL::get_lab(atom));
    return labs;
}

// The macrocells that lend their product terms to this one, through one another.
int get_expander_chain_length(const CDB_ATOM_NODE* last)
{
    int length = 0;
    // Steps from each macrocell to the one that feeds its DB_PEXP_IN, and stops at a missing
    // source or one that is no macrocell. If A feeds B and B feeds C, the walk from C counts B and
    // A and gives 2; `last` itself is not counted.
    for (const CDB_ATOM_NODE* lender = last->get_source_node(DB_PEXP_IN); lender && lender->is_mcell();
         lender = lender->get_source_node(DB_PEXP_IN))
        ++length;
    return length;
}

// " A" to " Z", then "AA", "AB" and so on.
std::string rpt_get_lab_name(int index)
{
    // Index 0 gives quotient 0 and " A"; index 27 gives quotient 1 and remainder 1, hence "AB".
    // The highest index that passes the assertion is 675, which gives "YZ". The leading space
    // keeps all names two characters long and, compared as text, puts " Z" before "AA".
    const int quotient = index / k_letters;
    INTERNAL_ASSERT(quotient < 26);
    return {quotient == 0 ? ' ' : static_cast<char>('A' + quotient - 1), static_cast<char>('A' + index % k_letters)};
}

void append_name(std::vector<std::string>& names, const CDB_ATOM_NODE* atom)
{
    // Inputs without a source hand in a null atom, and some atoms have no name; neither adds an
    // entry.
    if (atom && atom->get_instance_name())
        names.push_back(atom->get_string_hpath());
}

std::string rpt_get_fanin_atom_names(const CDB_ATOM_NODE* atom)
{
    std::vector<std::string> names;
    for (const CDB_ATOM_ITERM* input : atom->iterms())
        append_name(names, input->get_source_node());
    return rpt_join_strings(names);
}

// Takes one entry per driven input, not per atom: an atom that this one drives through two inputs
// is appended twice.
std::string rpt_get_fanout_atom_names(const CDB_ATOM_NODE* atom)
{
    std::vector<std::string> names;
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            append_name(names, input->get_my_node());
    return rpt_join_strings(names);
}

} // namespace

RPT_CHART RPT_COLLECTOR::collect_pia_interconnect_chart()
{
    // The lambda below uses the routing without a test of its own, so a design without routing has
    // to leave here.
    if (!get_routing() || !m_dev_device || !m_dev_device->get_die_info())
        return nullptr;
    // The lambda is run before make_per_lab_histogram returns, so it may capture by reference.
    return make_per_lab_histogram(
        *this, {DEV_ELEMENT_PIA, RDB_PIA_INTERCONNECT_CHART_NAME, RDB_PIA_INTERCONNECT_CHART_X_NAME}, [&] {
            std::vector<int> labs;
            for (const CDB_RE_NODE* node : get_routing()->nodes())
                if (node->get_re_type() == CDB_RE_PIA_ENUM)
                    labs.push_back(CUT_MCELL_UTIL::get_lab_at(node->get_global_id()));
            return labs;
        });
}

RPT_CHART RPT_COLLECTOR::collect_lab_macrocell_chart()
{
    // get_netlist asserts that there is a netlist, but the lambda reaches it only on a device with
    // macrocells in numbered LABs. Elsewhere the result is null without that assertion.
    return make_per_lab_histogram(*this, {DEV_ELEMENT_MACROCELL, RDB_LAB_MC_CHART_NAME, RDB_LAB_MC_CHART_X_NAME},
                                  [&] { return get_labs_of_atoms(get_netlist(), CDB_KIND_MCELL); });
}

RPT_CHART RPT_COLLECTOR::collect_shareable_expander_table()
{
    return make_per_lab_histogram(*this,
                                  {DEV_ELEMENT_SHAREABLE_EXPANDER, RDB_SHAREABLE_EXPANDER_TABLE_NAME,
                                   RDB_SHAREABLE_EXPANDER_CHART_X_NAME, "lab_location < m_sexp_used_vec.size()"},
                                  [&] { return get_labs_of_atoms(get_netlist(), CDB_KIND_SEXP); });
}

RPT_CHART RPT_COLLECTOR::collect_parallel_expander_chart()
{
    RPT_HISTOGRAM histogram(RDB_PARALLEL_EXPANDER_CHART_NAME, RDB_EXPANDER_CHART_X_NAME, RDB_EXPANDER_CHART_Y_NAME);
    // Only the end of a chain is measured: a macrocell that takes expanders in and has no
    // DB_PEXP_OUT terminal. The ones in the middle have both, so a chain of three adds the single
    // value 2 rather than a value for each link.
    for (const CDB_ATOM_NODE* atom : get_atoms_besides_logic())
        if (atom->is_mcell() && atom->get_input_term_by_type(DB_PEXP_IN) && !atom->get_output_term_by_type(DB_PEXP_OUT))
            histogram.add_value(get_expander_chain_length(atom));
    return histogram.make_chart();
}

RPT_TABLE RPT_COLLECTOR::collect_lc_interconnection_table()
{
    RPT_TABLE table = new_table(RDB_LC_INTERCONNECTION_TABLE_NAME,
                                {RDB_TBLHDR_LAB, RDB_TBLHDR_LCELL, RDB_TBLHDR_INPUT, RDB_TBLHDR_OUTPUT});
    for (const CDB_ATOM_NODE* atom : get_atoms_besides_logic())
        if (atom->is_mcell() && atom->is_placed())
            table->add_row({rpt_get_lab_name(CUT_MCELL_UTIL::get_lab(atom)),
                            CUT_RPT_UTILITY::get_atom_location_name(atom), rpt_get_fanin_atom_names(atom),
                            rpt_get_fanout_atom_names(atom)});
    // Rows were added in the order of the netlist, which says nothing about LABs, hence the sort
    // by LAB name.
    sort_table_by_column(*table, RDB_TBLHDR_LAB);
    return table;
}
