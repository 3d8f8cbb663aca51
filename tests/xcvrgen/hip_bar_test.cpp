/*
 * Checks the values written for the six base address registers of a PCIe hard IP, both as separate
 * 32-bit registers and as 64-bit pairs. The fixture's write sets the parameters on one atom, adds
 * four arch groups per BAR, registers the model, runs the search and returns the settings by field
 * and BAR. The expected numbers follow the register layout: bit 0 is I/O space, bits 2 to 1 the
 * type, bit 3 prefetchable, and bits 31 to 4 the size mask.
 */
#include "comp/h/asmjw_export.h"
#include "support/assembler/test_assembly.h"

#define EXPECT_ASMJW_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMJW", text)

namespace {

constexpr ASMDB_ARCH_GROUP_TYPE k_64bit = static_cast<ASMDB_ARCH_GROUP_TYPE>(1598);
constexpr ASMDB_ARCH_GROUP_TYPE k_io_space = static_cast<ASMDB_ARCH_GROUP_TYPE>(1599);
constexpr ASMDB_ARCH_GROUP_TYPE k_size_mask = static_cast<ASMDB_ARCH_GROUP_TYPE>(1600);
constexpr ASMDB_ARCH_GROUP_TYPE k_prefetchable = static_cast<ASMDB_ARCH_GROUP_TYPE>(1601);
constexpr ASMDB_ARCH_GROUP_TYPE k_fields[] = {k_64bit, k_io_space, k_size_mask, k_prefetchable};

// The hard IP is block 0 of its type.
struct HARD_IP_MODEL : ASMJW_MODEL_BASE {
    // Answers the same for any atom, which is enough with one hard IP per assembly. The index 0 is
    // also the one that write reads the settings back with.
    void get_index_and_type(const CDB_ATOM_NODE*, long* index, ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override
    {
        *index = 0;
        *block_type = BLOCK_HSSI_PCIE_HIP;
    }
};

// The tests fill this by position, so reordering the flags would silently change their meaning.
struct BAR {
    uint32_t size_exponent;
    bool is_64bit = false;
    bool prefetchable = false;
    bool io_space = false;
};

using WRITTEN = std::map<std::pair<ASMDB_ARCH_GROUP_TYPE, int>, std::optional<uint32_t>>;

// An unwritten setting comes back as an empty optional, which equals no number, so it cannot pass
// for a written 0.
std::optional<uint32_t> setting(const WRITTEN& written, ASMDB_ARCH_GROUP_TYPE field, int bar)
{
    return written.at({field, bar});
}

class HardIpBars : public testing::Test {
protected:
    // The four fields of each of the six BARs, written for a hard IP with these BARs.
    std::map<std::pair<ASMDB_ARCH_GROUP_TYPE, int>, std::optional<uint32_t>> write(const std::array<BAR, 6>& bars)
    {
        CDB_ATOM_NODE* hip = assembly.design.add(CDB_ATOM_HSSI_PCIE_HIP_ENUM, "hip");
        TEST_NETLIST::place(hip, assembly.device.add_pcie_hard_ip(3, 1));
        for (int bar = 0; bar < 6; ++bar) {
            hip->set(static_cast<CGA_UINT_DATA_ENUM>(CGA_UINT_HIP_BAR0_SIZE_EXPONENT + bar), bars[bar].size_exponent);
            // The size exponents are consecutive, but the three flags of a BAR sit together, so
            // each flag advances by 3: those of BAR 2 are 6 past those of BAR 0.
            hip->set(static_cast<CGA_BOOL_DATA_ENUM>(CGA_BOOL_HIP_BAR0_64BIT + 3 * bar), bars[bar].is_64bit);
            hip->set(static_cast<CGA_BOOL_DATA_ENUM>(CGA_BOOL_HIP_BAR0_PREFETCHABLE + 3 * bar), bars[bar].prefetchable);
            hip->set(static_cast<CGA_BOOL_DATA_ENUM>(CGA_BOOL_HIP_BAR0_IO_SPACE + 3 * bar), bars[bar].io_space);
            for (const ASMDB_ARCH_GROUP_TYPE field : k_fields)
                assembly.add_group(field, BLOCK_HSSI_PCIE_HIP, bar);
        }
        assembly.start();
        // The search works through the registered model, so this has to come before the run.
        ASM_MODEL::register_jw_model(&model);
        assembly.run(asmjw_search_for_arch_groups);
        std::map<std::pair<ASMDB_ARCH_GROUP_TYPE, int>, std::optional<uint32_t>> written;
        for (int bar = 0; bar < 6; ++bar)
            for (const ASMDB_ARCH_GROUP_TYPE field : k_fields)
                written[{field, bar}] = assembly.setting(field, 0, bar);
        // The registration is static and would otherwise outlive the fixture's model.
        ASM_MODEL::register_jw_model(nullptr);
        return written;
    }

    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL};
    HARD_IP_MODEL model;
};

TEST_F(HardIpBars, ThirtyTwoBitBarsAreWrittenFromTheirOwnParameters)
{
    auto written = write({BAR{20, false, true, false}, BAR{4, false, false, true}, BAR{3}, BAR{32}, BAR{31}, BAR{5}});
    // The mask has the address bits from the exponent upwards, without the low four: 0xFFF00000 >>
    // 4 = 0xFFF0000.
    EXPECT_EQ(setting(written, k_size_mask, 0), 0xFFF0000u);
    EXPECT_EQ(setting(written, k_64bit, 0), 0u);
    EXPECT_EQ(setting(written, k_prefetchable, 0), 1u);
    EXPECT_EQ(setting(written, k_io_space, 0), 0u);
    // An odd BAR whose partner is 32-bit is a register of its own.
    EXPECT_EQ(setting(written, k_size_mask, 1), 0xFFFFFFFu);
    EXPECT_EQ(setting(written, k_io_space, 1), 1u);
    // Exponent 3 is below the 16 bytes that the mask can express, and exponent 32 leaves no
    // address bit in a 32-bit register. Both give 0.
    EXPECT_EQ(setting(written, k_size_mask, 2), 0u);
    EXPECT_EQ(setting(written, k_size_mask, 3), 0u);
    EXPECT_EQ(setting(written, k_size_mask, 4), 0x8000000u);
}

TEST_F(HardIpBars, TheUpperHalfOfA64BitBarComesFromThePartnersSize)
{
    auto written = write({BAR{33, true, true}, BAR{20, false, false, true}, BAR{34, true}, BAR{4}, BAR{37, true},
                          BAR{4, false, true, true}});
    // At exponent 33 all address bits of the lower half lie within the size, so the mask is 0.
    EXPECT_EQ(setting(written, k_size_mask, 0), 0u);
    EXPECT_EQ(setting(written, k_64bit, 0), 2u);
    EXPECT_EQ(setting(written, k_prefetchable, 0), 1u);
    // The upper half for exponent 33 is 0xFFFFFFFE, cut into the same fields: mask 0xFFFFFFF,
    // prefetchable 1, type 3, I/O space 0. BAR 1's own exponent 20 and I/O flag are ignored.
    EXPECT_EQ(setting(written, k_size_mask, 1), 0xFFFFFFFu);
    EXPECT_EQ(setting(written, k_64bit, 1), 3u);
    EXPECT_EQ(setting(written, k_prefetchable, 1), 1u);
    EXPECT_EQ(setting(written, k_io_space, 1), 0u);
    // Exponent 34 gives 0xFFFFFFFC, whose bits 2 to 1 are binary 10.
    EXPECT_EQ(setting(written, k_64bit, 3), 2u);
    // Exponent 37 gives 0xFFFFFFE0, so the low four bits are clear although BAR 5 sets both flags
    // itself.
    EXPECT_EQ(setting(written, k_size_mask, 5), 0xFFFFFFEu);
    EXPECT_EQ(setting(written, k_prefetchable, 5), 0u);
    EXPECT_EQ(setting(written, k_io_space, 5), 0u);
}

TEST_F(HardIpBars, ABarNumberOutsideTheSixIsAnError)
{
    for (const int bar : {-1, 6}) {
        // Each number gets an assembly of its own, since the run is expected to end in an error.
        // -1 and 6 are the nearest values outside 0 to 5.
        TEST_ASSEMBLY other(DEV_FAMILY_SORREL);
        CDB_ATOM_NODE* hip = other.design.add(CDB_ATOM_HSSI_PCIE_HIP_ENUM, "hip");
        TEST_NETLIST::place(hip, other.device.add_pcie_hard_ip(3, 1));
        other.add_group(k_size_mask, BLOCK_HSSI_PCIE_HIP, bar);
        other.start();
        ASM_MODEL::register_jw_model(&model);
        EXPECT_ASMJW_ERROR(other.run(asmjw_search_for_arch_groups), "Unexpected HIP BAR");
        ASM_MODEL::register_jw_model(nullptr);
    }
}

} // namespace
