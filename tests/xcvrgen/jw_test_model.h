// The writers of the families before the 28-nm ones, over quads of the test device and a small family model whose
// answers the test gives.
#pragma once

#include "comp/asmjw/asmjw_28nm_common.h"
#include "comp/h/asmjw_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "support/assembler/test_assembly.h"
#include "support/base/test_support.h"

#include <map>

#define EXPECT_ASMJW_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMJW", text)

using BLOCK = ASMDB_ARCH_GROUP_BLOCK_TYPE;
using TYPE = ASMDB_ARCH_GROUP_TYPE;

constexpr TYPE group_type(int type)
{
    return static_cast<TYPE>(type);
}

constexpr BLOCK block_type(int type)
{
    return static_cast<BLOCK>(type);
}

// Parameter and port ids by number.
inline CGA_BOOL_DATA_ENUM b(int id)
{
    return static_cast<CGA_BOOL_DATA_ENUM>(id);
}
inline CGA_UINT_DATA_ENUM u(int id)
{
    return static_cast<CGA_UINT_DATA_ENUM>(id);
}
inline CGA_ENUM_DATA_ENUM e(int id)
{
    return static_cast<CGA_ENUM_DATA_ENUM>(id);
}
inline CGA_INT_DATA_ENUM i(int id)
{
    return static_cast<CGA_INT_DATA_ENUM>(id);
}
inline CGA_STRING_DATA_ENUM s(int id)
{
    return static_cast<CGA_STRING_DATA_ENUM>(id);
}
inline DB_INPUT_PORT_TYPE in(int port)
{
    return static_cast<DB_INPUT_PORT_TYPE>(port);
}
inline DB_OUTPUT_PORT_TYPE out(int port)
{
    return static_cast<DB_OUTPUT_PORT_TYPE>(port);
}

// The block of each atom and the CMU of each channel, as the test sets them; the element that holds an element from the
// device.
struct TEST_JW_MODEL : ASMJW_MODEL_BASE_SHARED {
    void get_index_and_type(const CDB_ATOM_NODE* atom, long* index, BLOCK* type) const override
    {
        const auto found = blocks.find(atom);
        *index = found == blocks.end() ? -1 : found->second.first;
        *type = found == blocks.end() ? BLOCK_NO_TYPE : found->second.second;
    }
    CDB_ATOM_NODE* get_corresponding_cmu_atom(CDB_ATOM_NODE* atom) const override
    {
        const auto found = cmus.find(atom);
        return found == cmus.end() ? nullptr : found->second;
    }
    uint32_t get_container_device_gid(uint32_t gid, DEV_ELEMENT_ENUM element) const override
    {
        return asmjw_container_gid(gid, element);
    }
    long get_index(uint32_t gid, BLOCK type) const override
    {
        const auto map = gid_maps.find(type);
        if (map == gid_maps.end())
            return -1;
        const auto found = map->second.find(gid);
        return found == map->second.end() ? -1 : static_cast<long>(found->second);
    }
    const GID_TO_INDEX_MAP* get_block_gid_map(BLOCK type) const override
    {
        const auto found = gid_maps.find(type);
        return found == gid_maps.end() ? nullptr : &found->second;
    }

    // The port and literal that the arch groups of a type stand for, as the family's tables give them.
    void find_input_port_type(CDB_ATOM_NODE*, BLOCK, TYPE type, long, long, DB_INPUT_PORT_TYPE& port, long& literal,
                              bool&, bool&, bool&) const override
    {
        const auto found = input_ports.find(type);
        if (found != input_ports.end())
            std::tie(port, literal) = found->second;
    }
    void find_output_port_type(CDB_ATOM_NODE*, BLOCK, TYPE type, long, long, DB_OUTPUT_PORT_TYPE& port,
                               long& literal) const override
    {
        const auto found = output_ports.find(type);
        if (found != output_ports.end())
            std::tie(port, literal) = found->second;
    }

    std::map<const CDB_ATOM_NODE*, std::pair<long, BLOCK>> blocks;
    std::map<TYPE, std::pair<DB_INPUT_PORT_TYPE, long>> input_ports;
    std::map<TYPE, std::pair<DB_OUTPUT_PORT_TYPE, long>> output_ports;
    std::map<const CDB_ATOM_NODE*, CDB_ATOM_NODE*> cmus;
    std::map<BLOCK, GID_TO_INDEX_MAP> gid_maps;
};

// The model of family 50 over the blocks of the test's model, an engineering sample of the errata or not. It reads
// the device's part when it is made, so the test makes it after the services are registered.
struct TEST_WJW_MODEL : ASMJW_WJW_MODEL {
    TEST_WJW_MODEL(const TEST_JW_MODEL& model, bool es_related_code_change)
        : ASMJW_WJW_MODEL(ASMJW_WITHOUT_DEVICE_MAPS{}), blocks(model)
    {
        // A sample carries every mark of the errata.
        m_es_code_change = es_related_code_change;
        m_kw_es_code_change = es_related_code_change;
        m_jw_es_code_change = es_related_code_change;
        m_wjw_rev_b = !es_related_code_change;
    }
    void get_index_and_type(const CDB_ATOM_NODE* atom, long* index, BLOCK* type) const override
    {
        blocks.get_index_and_type(atom, index, type);
    }
    CDB_ATOM_NODE* get_corresponding_cmu_atom(CDB_ATOM_NODE* atom) const override
    {
        return blocks.get_corresponding_cmu_atom(atom);
    }
    long get_index(uint32_t gid, BLOCK type) const override { return blocks.get_index(gid, type); }
    uint32_t get_container_device_gid(uint32_t gid, DEV_ELEMENT_ENUM element) const override
    {
        return blocks.get_container_device_gid(gid, element);
    }
    const TEST_JW_MODEL& blocks;
};

// Two quads of transceivers in a column, one above the other, and the model; `assemble` runs the plug-in's writers in a
// family after building the groups that the test has added.
class JwWriters : public testing::Test {
protected:
    void TearDown() override { ASM_MODEL::register_jw_model(nullptr); }

    // An atom of the block at that index, placed at `gid`.
    CDB_ATOM_NODE* atom(CDB_ATOM_TYPE type, DEV_GLOBAL_ID gid, long index, BLOCK block)
    {
        CDB_ATOM_NODE* added = assembly.design.add(type, "atom" + std::to_string(++m_atoms));
        TEST_NETLIST::place(added, gid);
        model.blocks[added] = {index, block};
        return added;
    }
    void assemble(DEV_FAMILY_ENUM family, ASMJW_MODEL_BASE* family_model = nullptr)
    {
        assembly.start();
        ASM_MODEL::register_base_family(family);
        ASM_MODEL::register_jw_model(family_model ? family_model : &model);
        assembly.run(asmjw_search_for_arch_groups);
    }
    std::optional<uint32_t> setting(int type, uint32_t block_index, int32_t arch_index = -1)
    {
        return assembly.setting(group_type(type), block_index, arch_index);
    }

    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL, {.nx = 13, .ny = 12}};
    TEST_TRANSCEIVERS column = assembly.device.add_transceivers(2, 2, 2);
    TEST_JW_MODEL model;

private:
    int m_atoms = 0;
};

// An entry of a device table: its name (element 4) and value (element 24), and its own entries.
inline ASMDB_DIRT named_entry(const std::string& name, std::optional<int32_t> value,
                              std::vector<ASMDB_DIRT> entries = {})
{
    ASMDB_DIRT entry(ASMDB_DIRT_ENTRY);
    entry.add_child({ASMDB_DIRT_KEY, std::vector<std::string>{name}});
    if (value)
        entry.add_child({ASMDB_DIRT_SETTING, std::vector<int32_t>{*value}});
    for (ASMDB_DIRT& child : entries)
        entry.add_child(std::move(child));
    return entry;
}

inline ASMDB_DIRT list_of(std::vector<ASMDB_DIRT> children, ASMDB_DIRT_TYPE type = ASMDB_DIRT_ENTRY)
{
    ASMDB_DIRT list(type);
    for (ASMDB_DIRT& child : children)
        list.add_child(std::move(child));
    return list;
}

// What a family model answers for an input-mux arch group, from the callers' presets on.
struct PORT_ANSWER {
    DB_INPUT_PORT_TYPE port = in(9224);
    long literal = -1;
    bool global = false, set_when_unconnected = false, unconnected_value = true;
    bool operator==(const PORT_ANSWER&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const PORT_ANSWER& answer)
{
    return out << answer.port << "/" << answer.literal << "/" << answer.global << answer.set_when_unconnected
               << answer.unconnected_value;
}
