#pragma once

#include "comp/h/asmcc_bitfield_export.h"
#include "comp/h/asmcc_model_export.h"

#include <iosfwd>

// Owns the subspaces: the private bit images of blocks whose configuration is not part of the full-chip image.
// A plug-in derives the czar of its family, which registers itself and decides which subspaces exist.
class ASMCC_SUBSPACE_CZAR : public ASM_MODEL {
public:
    ASMCC_SUBSPACE_CZAR() = default;
    ASMCC_SUBSPACE_CZAR(const ASMCC_SUBSPACE_CZAR&) = delete;
    ASMCC_SUBSPACE_CZAR& operator=(const ASMCC_SUBSPACE_CZAR&) = delete;

    // Finds the subspace of the block instance and calls write_bits_to_subspace.
    virtual void set_bits(uint32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                          std::vector<DB_BIT_SETTING>& bits) = 0;
    // The index under which the database arch group writes the settings of the block instance.
    virtual uint32_t get_subspace_index(uint32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) = 0;
    virtual void print(std::ostream* stream, std::vector<std::string>* lines, uint32_t subspace_id,
                       ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const = 0;
    virtual void initialize_subspaces(const ASMDB_DIE* die) = 0;
    virtual uint32_t get_gid_for_subspace(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, uint32_t subspace_id) const = 0;

    // The block types that have subspaces, in ascending order.
    std::vector<ASMDB_ARCH_GROUP_BLOCK_TYPE> get_block_types() const;
    int get_num_subspaces(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    // Null when there is no such subspace.
    const ASM_BITFIELD* get_subspace(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, uint32_t subspace_id) const;
    // Counted from 0 in ascending order.
    uint32_t get_nth_subspace_id(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, int n) const;
    void print_all_subspaces(std::ostream& stream) const;

protected:
    void generate_new_subspace(uint32_t subspace_id, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, uint32_t num_bits);
    // Empties the vector. Bits for a subspace that does not exist are dropped.
    void write_bits_to_subspace(uint32_t subspace_id, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                std::vector<DB_BIT_SETTING>& bits);

    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, std::map<uint32_t, std::unique_ptr<ASM_BITFIELD>>> m_subspaces;
};
