/*
 * Tests three pieces of the partition export on their own: the text for resource usage, the filter
 * that shortens routing names, and the mover that hands an I/O option from a partition's port to
 * the port it leads to. The first two are driven by tables of cases. The mover needs a design, so
 * PORTED_DESIGN builds one with a single option on the child's output port. Each test then
 * connects the outer ports, captures messages, calls run() and looks where the option is.
 */
#include "db/ztk/export/ztk_io_option_mover.h"
#include "db/ztk/export/ztk_zic_export_routing.h"
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_msgs.h"
#include "db_ztk/fitted_design.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/project/hdb_option.h"
#include "platform/project/idu_partition.h"

namespace {

/// Atoms below "child|" lie in the child's partition, the others in the root's.
class NAME_MAPPER : public ZTK_ATOM_TO_PID_MAPPER {
public:
    explicit NAME_MAPPER(int child) : m_child(child) {}
    int get_partition_id(const CDB_ATOM_NODE* atom) const override
    {
        // The trailing separator matters: "child|p" belongs to the child, while "q" and a name
        // such as "children|p" fall to the root.
        return atom->get_string_hpath().starts_with("child|") ? m_child : IDU_ROOT_ID;
    }

private:
    int m_child;
};

/// An output port of the child, fed by its logic, that leads to ports of the root.
struct PORTED_DESIGN : FITTED_DESIGN {
    PORTED_DESIGN() : FITTED_DESIGN("[partition child]\nPARTITION_INSTANCE child\n")
    {
        inner = port("child|p", atoms.out(atoms.lut("child|logic")));
        // The option sits on the inner port at the start, so a test can tell a move from a copy by
        // asking for it at both ends.
        compile.assign(ACF_IO_STANDARD, "LVDS", "child|p");
        child =
            IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_name("child")->get_id();
    }

    CDB_ATOM_BOUNDARY_PORT* port(const std::string& path, CDB_ATOM_OTERM* source) const
    {
        CDB_ATOM_NODE* atom = atoms.add(CDB_ATOM_BOUNDARY_PORT_ENUM, path);
        atom->set_bit(CDB_ATOM_BITS_OUTPUT);
        // Outer ports come with no source, because the tests connect them to the inner port's
        // output afterwards.
        if (source)
            atoms.connect(source, atom, DB_DATA_IN);
        atoms.out(atom, DB_DATA_OUT);
        return atom->cast_to_boundary_port();
    }

    void run() const
    {
        const NAME_MAPPER mapper(child);
        ZTK_IO_OPTION_MOVER mover(compile.netlist(), mapper, IDU_ROOT_ID);
        EXPECT_TRUE(mover.work(false, ZTK_IO_OPTION_MOVER::ADOPT));
    }

    bool has_io_standard(const std::string& path) const
    {
        return HDB_OPTION::get_option(compile.name(path), ACF_IO_STANDARD) != nullptr;
    }

    CDB_ATOM_BOUNDARY_PORT* inner = nullptr;
    int child = 0;
};

} // namespace

TEST(PartitionExportInformation, UsageIsCappedAtTheCapacityAndRoundedDown)
{
    // 1234 of 5000 is 24.68 percent and shows as 24. A share above zero but below one percent gets
    // its own text, and a capacity of zero leaves the bare count, with no division.
    const std::tuple<int, int, const char*> cases[] = {
        {1234, 5000, "1234 / 5000 ( 24 % )"},
        {3, 5000, "3 / 5000 ( < 1 % )"},
        {0, 100, "0 / 100 ( 0 % )"},
        {6000, 5000, "5000 / 5000 ( 100 % )"},
        {17, 0, "17"},
        // Beyond what the product with 100 leaves of 32 bits.
        {30'000'000, 40'000'000, "30000000 / 40000000 ( 75 % )"},
    };
    for (const auto& [used, available, text] : cases)
        EXPECT_EQ(ztk_zic_export_format_usage(used, available), text) << used << " of " << available;
}

TEST(PartitionExportRouting, NamesBelowTheRootLoseItAndOthersAreRefused)
{
    ZTK_ZIC_EXPORT_RCF_FILTER filter("top|a");
    // An accepted name keeps the separator after the root, so "top|a|b" becomes "|b". A refused
    // name must come back unchanged.
    const std::tuple<std::string, bool, std::string> cases[] = {
        {"top|a|b", true, "|b"},
        {"top|a|b|c", true, "|b|c"},
        // Beside the root, not below it.
        {"top|ab", false, "top|ab"},
        {"top", false, "top"},
        {"x|a|b", false, "x|a|b"},
    };
    for (const auto& [name, accepted, result] : cases) {
        RCF_FILTER_NAME changed(name);
        EXPECT_EQ(filter.accept_name(changed), accepted) << name;
        EXPECT_EQ(changed.get(), result) << name;
    }
}

TEST(PartitionExportIoOptions, AnInnerPortsOptionMovesToItsSinglePartner)
{
    PORTED_DESIGN design;
    design.atoms.connect(design.atoms.out(design.inner, DB_DATA_OUT), design.port("q", nullptr), DB_DATA_IN);
    CAPTURED_MESSAGES messages;
    design.run();
    EXPECT_TRUE(messages.numbers().empty()) << messages.text();
    EXPECT_FALSE(design.has_io_standard("child|p"));
    EXPECT_TRUE(design.has_io_standard("q"));
}

TEST(PartitionExportIoOptions, TwoPartnersLeaveTheOptionWithAWarning)
{
    PORTED_DESIGN design;
    // With two ports behind "child|p" there is no single place for the option, so it must stay
    // where it was.
    for (const char* outer : {"q1", "q2"})
        design.atoms.connect(design.atoms.out(design.inner, DB_DATA_OUT), design.port(outer, nullptr), DB_DATA_IN);
    CAPTURED_MESSAGES messages;
    design.run();
    EXPECT_EQ(messages.text_of(WZTK_ZIC_IO_MOVER_FAILED.number()),
              "Incremental compilation failed to move I/O assignment \"IO_STANDARD\" for atom \"child|p\"");
    EXPECT_TRUE(design.has_io_standard("child|p"));
    EXPECT_FALSE(design.has_io_standard("q1"));
}
