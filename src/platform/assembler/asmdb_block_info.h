#pragma once

#include "platform/assembler/db_bit_address.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A bit of one of a block's Tamarel data buffers.
struct ASMDB_TAMAREL_ADDRESS {
    std::string buffer_name;
    uint32_t bit_position = 0;
};

using ASMDB_TAMAREL_BIT_MAP = std::map<int32_t, ASMDB_TAMAREL_ADDRESS>;

// What all blocks of one type have in common: their CRAM frame, and what its bits mean outside the block.
struct ASMDB_BLOCK_INFO {
    std::string icd_block_name;
    uint32_t first_frame = 0; // the CRAM address of block 0
    uint32_t frame_bits = 0;
    // Lower-case "name" or "name[index]" of an output to the block-level bit that drives it.
    std::map<std::string, uint32_t> exported_ports = {};
    // Buffer name to its size in 16-bit words.
    std::map<std::string, uint32_t> tamarel_buffers = {};
    std::optional<ASMDB_TAMAREL_BIT_MAP> block_bit_to_tamarel_bit_map = {};
    // The bits of each block lie in an image of its own, a subspace, whose writers hand them to the subspace czar.
    bool in_subspace = false;

    const std::string& get_icd_block_name() const { return icd_block_name; }

    // Rewrites block-level addresses into the full-chip addresses of one block.
    void calculate_bits(std::vector<DB_BIT_SETTING>& bits, uint32_t block_index) const
    {
        for (DB_BIT_SETTING& bit : bits)
            bit.address += first_frame + block_index * frame_bits;
    }
};
