// An assembler run over a small design, for any family that the assembler core supports:
//
//   TEST_ASSEMBLY assembly(DEV_FAMILY_SORREL);
//   const TEST_IO io = assembly.device.add_io(0, 1);                     1. the device, and the atoms in
//   assembly.design assembly.add_block(BLOCK_HIO, {io.pad});                             2. its assembler database
//   assembly.add_group(ASMDB_AT_SOME_SETTING, BLOCK_HIO);
//   ASMH_RUN& run = assembly.start();                                    3. registers the services of ASM_MODEL
//   run.add_model(std::make_unique<SOME_MODEL>());
//   assembly.run(some_search_for_arch_groups);                           4. models, then writers, over the placed atoms
//   EXPECT_EQ(assembly.setting(ASMDB_AT_SOME_SETTING, 0), 3);            5. nothing for a setting that was not written
//
// The indexes of the blackboard are published as the real driver does it; `before_atom` can set further ones.
#pragma once

#include "host/asmh/asmh_run.h"
#include "platform/assembler/asmdb_builder.h"
#include "support/compile/test_compile.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

#include <map>
#include <optional>

class TEST_ASSEMBLY {
public:
    // The device's third coordinate is the one that the family's routing proxy reads, whatever the options say. The
    // kinds of element that the device proxy counts are described, with no instances.
    explicit TEST_ASSEMBLY(DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options = {});

    TEST_DEVICE device;
    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    ASMDB_BUILDER database;
    std::function<void(CDB_ATOM_NODE*)> before_atom;

    // The database, until start().
    void add_block(ASMDB_ARCH_GROUP_BLOCK_TYPE type, std::vector<uint32_t> gids);
    // 32 bits hold any setting. A block type that is never added gets 64 blocks that no atom lies in.
    void add_group(ASMDB_ARCH_GROUP_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, int32_t index = -1,
                   uint32_t width = 32, uint32_t instances_per_block = 1);
    // `block` is ASMDB_DIRT_MEAB, ASMDB_DIRT_DEVICE or the like.
    void add_constants(ASMDB_DIRT_TYPE block, const std::map<ASMDB_DIRT_TYPE, int32_t>& constants);
    // Anything else, as a device's files say it (docs/formats.md); or some of those files: ("family14", {"blocks"}).
    void describe(std::string_view json_text);
    void describe_like_sample(const std::string& folder, const std::vector<std::string>& files);

    // Builds the database and registers the services, unless that has been done.
    ASMH_RUN& start();
    void run(const ASMH_RUN::FACTORY& factory);
    // Deletes writers and models and unregisters the services now, for a test that goes on without them.
    void finish() { m_run.reset(); }

    // `index` is the arch group's own. The block type may be left out when only one has the group.
    const ASMDB_ARCH_GROUP_BASE& group(ASMDB_ARCH_GROUP_TYPE type, int32_t index = -1,
                                       ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE);
    // Nothing when no bit of the instance has been written.
    std::optional<uint32_t> setting(ASMDB_ARCH_GROUP_TYPE type, uint32_t instance, int32_t index = -1,
                                    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE);
    // Instance to setting, of all that have been written.
    std::map<uint32_t, uint32_t> settings(ASMDB_ARCH_GROUP_TYPE type, int32_t index = -1,
                                          ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE);
    // Bit 0 first: '0', '1', or '-' for a bit that has not been written.
    std::string bits(ASMDB_ARCH_GROUP_TYPE type, uint32_t instance, int32_t index = -1,
                     ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE);

private:
    std::string read_bits(const ASMDB_ARCH_GROUP_BASE& group, uint32_t instance);

    std::set<ASMDB_ARCH_GROUP_BLOCK_TYPE> m_block_types_with_groups;
    std::unique_ptr<ASMDB_DIE> m_die;
    std::unique_ptr<ASMH_RUN> m_run;
};
