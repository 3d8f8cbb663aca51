/*
 * Checks writers that take the block of an atom from two static members of ASM_MODEL instead of
 * asking the family model. The fixture keeps a map from atom to block index and type, and a hook
 * of the assembly copies the entry of the visited atom into those members. Tests fill the map
 * through `published`, tie or route the input ports, and then assemble for Halvern V. One test
 * goes through a table of port inversions, the other looks at how a PMA input is driven.
 */
#include "jw_test_model.h"

#include "platform/ids/cdb_re_type.h"
#include "platform/netlist/cdb_atom_node.h"

#include <fmt/format.h>

namespace {

// The writers of the Halvern V interfaces that find their block through the index the driver publishes for each atom.
class PublishedInterfaceWriters : public JwWriters {
protected:
    PublishedInterfaceWriters()
    {
        // The members are static and keep their values between atoms, so the hook also resets them
        // for an atom that is not in the map, such as a LUT. Otherwise that atom would pass for
        // the block of the one visited before it.
        assembly.before_atom = [this](CDB_ATOM_NODE* visited) {
            const auto found = m_published.find(visited);
            ASM_MODEL::s_atom_asm_index = found == m_published.end() ? -1 : found->second.first;
            ASM_MODEL::s_atom_block_type = found == m_published.end() ? BLOCK_NO_TYPE : found->second.second;
        };
    }
    CDB_ATOM_NODE* published(int32_t index, BLOCK block)
    {
        CDB_ATOM_NODE* added =
            assembly.design.add(CDB_ATOM_HSSI_COMMON_PLD_PCS_INTERFACE_ENUM, fmt::format("interface{}", index));
        // The atoms share one location, so only the published index and block type tell them
        // apart. The index is also part of the name and should not repeat within a test.
        TEST_NETLIST::place(added, column.quads[0].channels[0].rx_pcs);
        m_published[added] = {index, block};
        return added;
    }
    DEV_GLOBAL_ID wire(int number)
    {
        // Wires differ only in their index, so a route that needs a wire of its own has to use a
        // number not yet taken.
        return assembly.device.add_wire({.element = DEV_ELEMENT_IQTXRX_CLOCK, .x = 5, .y = 5, .index = number});
    }

private:
    std::map<const CDB_ATOM_NODE*, std::pair<int32_t, BLOCK>> m_published;
};

TEST_F(PublishedInterfaceWriters, AnInversionBitReadsThePortAndLiteralOfItsType)
{
    struct CASE {
        int type, block, arch_index, port, literal;
        bool written;
    };
    // The transmitter groups read their own index as the literal; the PMA groups their own index or 0, the auxiliary
    // PMA group always 0. The PMA groups write only in their own kinds of block.
    const CASE cases[] = {
        {3171, 400, 2, 6641, 2, true},  {3172, 401, 1, 6839, 1, true}, {3173, 310, 1, 5883, 1, true},
        {3174, 311, -1, 5876, 0, true}, {3175, 322, 0, 9216, 0, true}, {3176, 347, 1, 9217, 1, true},
        {3173, 312, 2, 5883, 2, false}, {3195, 442, 1, 6680, 0, true}, {3196, 442, 0, 6679, 0, true},
        {3196, 443, 1, 6679, 0, false},
    };
    // The row number serves as the block index, so rows that share a type, such as the two of
    // 3196, do not overwrite each other's results.
    for (size_t index = 0; index < std::size(cases); ++index) {
        const CASE& c = cases[index];
        assembly.add_group(group_type(c.type), block_type(c.block), c.arch_index);
        CDB_ATOM_NODE* atom = published(static_cast<int32_t>(index), block_type(c.block));
        // Tied against its floating level the port is inverted; the other literal, at its floating level, is not.
        const bool floats_high = atom->floats_high(in(c.port));
        // If the port floats high, `c.literal` is tied low, which counts as inverted, and the
        // other literal is tied high, which does not. A writer that read the wrong literal would
        // thus give 0 instead of 1.
        assembly.design.tie(!floats_high, atom, in(c.port), c.literal);
        assembly.design.tie(floats_high, atom, in(c.port), c.literal == 0 ? 1 : 0);
    }
    assemble(DEV_FAMILY_HALVERNV);
    for (size_t index = 0; index < std::size(cases); ++index) {
        const CASE& c = cases[index];
        // A row that is not written must have no setting at all; a 0 would fail as well.
        EXPECT_EQ(setting(c.type, static_cast<uint32_t>(index), c.arch_index),
                  c.written ? std::optional<uint32_t>(1) : std::nullopt)
            << "case " << index;
    }
}

TEST_F(PublishedInterfaceWriters, APmaInputIsDrivenByTheCoreWhenCoreRoutingReachesIt)
{
    constexpr auto k_block = block_type(308);
    constexpr int k_core_clock = 5877; // of type 3148
    constexpr int k_pcs_select = 5882; // of type 3146
    assembly.add_group(group_type(3148), k_block);
    assembly.add_group(group_type(3146), k_block);
    CDB_ATOM_NODE* driver = assembly.design.lut("driver");
    // Each call uses two wires, `number` and `number + 1`, so callers go up in steps of two. The
    // route passes the core boundary first and then an IQTXRX line, which is what makes the input
    // count as driven by the core.
    const auto from_core = [&](CDB_ATOM_NODE* atom, int port, int number) {
        CDB_ATOM_ITERM* input = assembly.design.connect(assembly.design.out(driver), atom, in(port));
        assembly.design.route(input,
                              {{CDB_RE_CORE_BOUNDARY_ENUM, wire(number)}, {CDB_RE_IQTXRX_LINE_ENUM, wire(number + 1)}});
    };
    CDB_ATOM_NODE* core_driven = published(0, k_block);
    from_core(core_driven, k_core_clock, 0);
    CDB_ATOM_NODE* tied = published(1, k_block);
    assembly.design.tie(true, tied, in(k_core_clock));
    from_core(tied, k_pcs_select, 2);
    CDB_ATOM_NODE* not_in_a_pma_block = published(2, block_type(309));
    from_core(not_in_a_pma_block, k_core_clock, 4);
    // This atom is in the right kind of block but has no input connected, so neither group writes
    // anything for index 3.
    published(3, k_block);
    assemble(DEV_FAMILY_HALVERNV);
    // For the clock port, atom 0 comes from the core and gives 1, and atom 1 is tied to a constant
    // and gives 0. Atom 2 is in block type 309 and is left out. For the select port only atom 1 is
    // connected, hence the single entry.
    EXPECT_EQ(assembly.settings(group_type(3148)), (std::map<uint32_t, uint32_t>{{0, 1}, {1, 0}}));
    EXPECT_EQ(assembly.settings(group_type(3146)), (std::map<uint32_t, uint32_t>{{1, 1}}));
}

} // namespace
