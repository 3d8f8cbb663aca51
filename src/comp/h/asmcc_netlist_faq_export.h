/*
 * Answers per-block-type questions from three independent sets, and holds the source netlist type
 * and a few flags beside them. The constructor fixes whether each set is inverted, the add methods
 * then list types, and the queries combine the two. Answers are computed afresh on each call, so
 * the sets must be filled before anyone relies on them.
 */
#pragma once

#include "platform/assembler/asmdb_types.h"

#include <set>

enum ASMCC_SOURCE_NETLIST_TYPE : int32_t {
    ASMCC_SOURCE_NETLIST_SYNTHESIZED = 0,
    ASMCC_SOURCE_NETLIST_PLACED = 1,
    ASMCC_SOURCE_NETLIST_ROUTED = 2,
};

// What kind of netlist the assembler works from, and how each block type is to be handled.
class ASMCC_NETLIST_FAQ {
public:
    // A set that is inverted lists the block types for which the answer is no.
    ASMCC_NETLIST_FAQ(ASMCC_SOURCE_NETLIST_TYPE source_type, bool prewired_periphery, bool processing_set_inverted,
                      bool transform_set_inverted, bool bits_set_inverted);

    // In an inverted set, adding a type turns its answer from yes to no. Adding it twice changes
    // nothing.
    void add_block_to_block_processing_set(ASMDB_ARCH_GROUP_BLOCK_TYPE type) { m_processed.listed.insert(type); }
    void add_block_to_bcm_transform_set(ASMDB_ARCH_GROUP_BLOCK_TYPE type) { m_transformed.listed.insert(type); }
    void add_block_to_bcm_parameters_mapped_to_bits_set(ASMDB_ARCH_GROUP_BLOCK_TYPE type)
    {
        m_as_bits.listed.insert(type);
    }

    bool block_should_be_processed(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const { return m_processed.contains(type); }
    bool block_should_be_transformed_to_bcm(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const
    {
        return m_transformed.contains(type);
    }
    bool bcm_should_be_written_out_using_bits(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const
    {
        return m_as_bits.contains(type);
    }

    bool source_netlist_contains_routing_data() const;
    // False only for an inverted transform set with nothing listed; one listed exception makes it
    // true.
    bool logical_atoms_expected_in_post_asm_netlist() const { return !m_transformed.contains_all(); }
    bool netlist_options_prohibit_a_good_configuration_file() const;

    bool generate_netlist_with_prewired_periphery() const { return m_prewired_periphery; }
    bool prewiring_has_completed() const { return m_prewiring_completed; }
    // One-way: no method here clears the flag again.
    void flag_that_prewiring_has_completed() { m_prewiring_completed = true; }
    void flag_that_configuration_data_is_unsafe() { m_configuration_data_unsafe = true; }

private:
    struct BLOCK_SET {
        // Listed and not inverted gives yes, listed and inverted no, unlisted and inverted yes.
        bool contains(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const { return listed.contains(type) != inverted; }
        // A set that is not inverted never counts as complete, even if every type has been listed
        // one by one.
        bool contains_all() const { return inverted && listed.empty(); }

        bool inverted;
        std::set<ASMDB_ARCH_GROUP_BLOCK_TYPE> listed = {};
    };

    ASMCC_SOURCE_NETLIST_TYPE m_source_type;
    bool m_prewired_periphery;
    bool m_configuration_data_unsafe = false;
    bool m_prewiring_completed = false;
    BLOCK_SET m_processed;
    BLOCK_SET m_transformed;
    BLOCK_SET m_as_bits;
};
