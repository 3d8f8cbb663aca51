#include "platform/toolbox/cut_core_registers.h"
#include "support/netlist/test_netlist.h"

// A memo answers as the atoms do, keeps a register's answer until the netlist is edited, and tells apart atoms that
// have the same id.
TEST(CoreRegisters, AMemoAnswersAsTheAtomsUntilTheNetlistIsEdited)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* lab = design.ff("lab");
    CDB_ATOM_NODE* io = design.ff("io");
    io->set_mode(DEV_PHYS_IMPL_IO_OUT_FF);
    // Atoms of another netlist, numbered as these are.
    const int next_id = CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM)->get_id() + 1;
    CDB_ATOM_NODE::reset_next_id(lab->get_id());
    const auto outside = CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM);
    const auto outside_io = CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM);
    CDB_ATOM_NODE::reset_next_id(next_id);
    outside->set_mode(DEV_PHYS_IMPL_IO_IN_FF);
    ASSERT_EQ(outside_io->get_id(), io->get_id());

    const CDB_ATOM_NODE* lut = design.lut("lut");
    const CUT_CORE_REGISTER_MEMO memo;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(cut_is_core_ff(lab));
        EXPECT_FALSE(cut_is_core_ff(io));
        EXPECT_FALSE(cut_is_core_ff(outside.get()));
        EXPECT_TRUE(cut_is_core_ff(outside_io.get()));
        EXPECT_FALSE(cut_is_core_ff(lut));
    }

    // The memo keeps one answer for each id.
    EXPECT_FALSE(cut_is_core_ff(io));
    io->set_mode(DEV_PHYS_IMPL_UNPACKED_FF);
    EXPECT_FALSE(cut_is_core_ff(io)) << "a mode changed while the memo stands is not seen";
    design.ff("edit");
    EXPECT_TRUE(cut_is_core_ff(io));
    EXPECT_TRUE(cut_is_core_ff(lab));
    {
        const CUT_CORE_REGISTER_MEMO inner;
        lab->set_mode(DEV_PHYS_IMPL_IO_OE_FF);
        EXPECT_FALSE(cut_is_core_ff(lab));
    }
    EXPECT_TRUE(cut_is_core_ff(lab)) << "the outer memo answers again";
}

// The reports walk the chip's netlist after the fitter has let it go, so that no netlist is current: a memo made for
// the netlist that they walk keeps its registers' answers all the same.
TEST(CoreRegisters, AMemoForANetlistThatIsNotCurrentKeepsItsAnswers)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* io = design.ff("io");
    io->set_mode(DEV_PHYS_IMPL_IO_OUT_FF);
    CDB_ATOM_NETLIST* current = CDB_ATOM_NODE::get_netlist();
    CDB_ATOM_NODE::set_netlist(nullptr);
    {
        const CUT_CORE_REGISTER_MEMO memo(design.netlist());
        EXPECT_FALSE(cut_is_core_ff(io));
        io->set_mode(DEV_PHYS_IMPL_UNPACKED_FF);
        EXPECT_FALSE(cut_is_core_ff(io)) << "the answer is the memo's";
    }
    EXPECT_TRUE(cut_is_core_ff(io));
    CDB_ATOM_NODE::set_netlist(current);
}
