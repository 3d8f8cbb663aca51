/*
 * Compares pairs of LUT atoms that start alike, after one change to the second of each pair. Every
 * pair goes through the plain comparison and through a subclass whose filters leave some
 * differences out, so a row of the table states both verdicts and how the strict one words the
 * difference.
 */
#include "platform/toolbox/cut_compare_atoms.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

namespace {

// Leaves the sum mask and the inversion of input a out of the comparison.
class LENIENT_COMPARISON : public CUT_COMPARE_ATOMS {
public:
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_LUTMASK_DATA_ENUM id) const override { return id != CGA_LUTMASK_SUM; }
    bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE port, int, CUT_COMPARE_CHECK_TYPE check) const override
    {
        // Only the inversion check of this one port is dropped; its other checks, and all those of
        // other ports, still count.
        return port != DB_DATA_A || check != CUT_COMPARE_CHECK_INVERSION;
    }
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
};

} // namespace

TEST(CompareAtoms, DiffersInWhatTheFiltersLetThrough)
{
    const TEST_NETLIST design;
    CDB_ATOM_NODE* source = design.lut("source");
    // Both atoms share a source and a mask, so before the change they differ in name and id alone,
    // which the "same" row shows not to count.
    const auto pair = [&](const std::string& name) {
        return std::pair(design.lut(name + "_a", {design.out(source)}, 0x5555),
                         design.lut(name + "_b", {design.out(source)}, 0x5555));
    };
    struct CASE {
        const char* name;
        void (*change)(CDB_ATOM_NODE* atom);
        bool strict_equivalent;
        bool lenient_equivalent;
        // Only the start of the reported text is held to this.
        const char* difference;
    };
    const CASE cases[] = {
        {"same", [](CDB_ATOM_NODE*) {}, true, true, ""},
        {"mask", [](CDB_ATOM_NODE* atom) { atom->set(CGA_LUTMASK_SUM, CDB_LUTMASK(4, 0xAAAA)); }, false, true,
         "parameter"},
        {"absent_parameter", [](CDB_ATOM_NODE* atom) { atom->set(CGA_BOOL_SUM_USES_CARRY_IN, true); }, false, false,
         "parameter"},
        {"inversion", [](CDB_ATOM_NODE* atom) { atom->get_input_term_by_type(DB_DATA_A)->set_invert(); }, false, true,
         "inversion of input dataa[0]"},
        {"constant", [](CDB_ATOM_NODE* atom) { atom->create_input_term(DB_DATA_B)->set_vcc(); }, false, false,
         "presence of input datab[0]"},
        // As many inputs, but not of the same ports.
        {"moved",
         [](CDB_ATOM_NODE* atom) {
             atom->destroy_term(atom->get_input_term_by_type(DB_DATA_A));
             atom->create_input_term(DB_DATA_B)->set_vcc();
         },
         false, false, "presence of input dataa[0]"},
    };
    for (const CASE& row : cases) {
        const auto [atom, other] = pair(row.name);
        row.change(other);
        CUT_COMPARE_ATOMS strict;
        EXPECT_EQ(strict.are_atoms_equivalent(atom, other), row.strict_equivalent) << row.name;
        EXPECT_THAT(strict.get_difference(), testing::StartsWith(row.difference)) << row.name;
        // The swapped order matters where just one atom has the parameter or the input, as in
        // "absent_parameter" and "constant": the lack must be found from either side. The
        // difference is read before this call, while it still belongs to the first order.
        EXPECT_EQ(strict.are_atoms_equivalent(other, atom), row.strict_equivalent) << row.name;
        LENIENT_COMPARISON lenient;
        EXPECT_EQ(lenient.are_atoms_equivalent(atom, other), row.lenient_equivalent) << row.name;
    }
    CUT_COMPARE_ATOMS strict;
    // Atoms of different types differ by that alone, and the text is then exactly "atom type".
    EXPECT_FALSE(strict.are_atoms_equivalent(source, design.ff("register")));
    EXPECT_EQ(strict.get_difference(), "atom type");
}
