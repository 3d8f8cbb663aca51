/*
 * Keeps one bit image per block type and index, in a two-level map that owns the images.
 * generate_new_subspace has to create an image before write_bits_to_subspace can fill it, because
 * a write to an absent image is dropped. The const methods then list, count, fetch and print what
 * was created.
 */
#include "comp/h/asmcc_subspace_czar_export.h"

#include "platform/base/internal_error.h"

#include <ostream>

void ASMCC_SUBSPACE_CZAR::generate_new_subspace(uint32_t subspace_id, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                uint32_t num_bits)
{
    // The reference is to the map slot itself, which operator[] adds when it is absent, so the
    // assignment below stores the new image in the map.
    std::unique_ptr<ASM_BITFIELD>& image = m_subspaces[block_type][subspace_id];
    // Replacing an image would destroy its bits and leave pointers from get_subspace dangling.
    if (image != nullptr)
        INTERNAL_ERROR("subspace for this block type and index already exists");
    const std::string name = fmt::format("{}{}", asmdb_get_debug_string(block_type), subspace_id);
    image = std::make_unique<ASM_BITFIELD>(0, num_bits, 0, 0, false, name);
}

void ASMCC_SUBSPACE_CZAR::write_bits_to_subspace(uint32_t subspace_id, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                 std::vector<DB_BIT_SETTING>& bits)
{
    // The caller's vector ends up empty on every path, even when no image takes the settings.
    std::vector<DB_BIT_SETTING> taken = std::exchange(bits, {});
    const auto images = m_subspaces.find(block_type);
    if (images == m_subspaces.end())
        return;
    // A lookup with find adds nothing, so a dropped write doesn't make an empty slot that the
    // getters would count.
    if (const auto image = images->second.find(subspace_id); image != images->second.end())
        image->second->set_bits(taken);
}

std::vector<ASMDB_ARCH_GROUP_BLOCK_TYPE> ASMCC_SUBSPACE_CZAR::get_block_types() const
{
    std::vector<ASMDB_ARCH_GROUP_BLOCK_TYPE> types;
    for (const auto& [type, images] : m_subspaces)
        types.push_back(type);
    return types;
}

// The map keeps ownership of the image. Null means that the type or the index has no entry.
const ASM_BITFIELD* ASMCC_SUBSPACE_CZAR::get_subspace(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                      uint32_t subspace_id) const
{
    const auto images = m_subspaces.find(block_type);
    if (images == m_subspaces.end())
        return nullptr;
    const auto image = images->second.find(subspace_id);
    return image == images->second.end() ? nullptr : image->second.get();
}

int ASMCC_SUBSPACE_CZAR::get_num_subspaces(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    const auto images = m_subspaces.find(block_type);
    return images == m_subspaces.end() ? 0 : static_cast<int>(images->second.size());
}

// Turns a position into an id, for loops up to get_num_subspaces. Ids may have gaps: with entries
// 0 and 4 in that order, n = 1 gives 4. A type without an entry fails the first assertion, where
// the count would be 0.
uint32_t ASMCC_SUBSPACE_CZAR::get_nth_subspace_id(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, int n) const
{
    const auto type_iter = m_subspaces.find(block_type);
    INTERNAL_ASSERT(type_iter != this->m_subspaces.end());
    const auto* index_map = &type_iter->second;
    INTERNAL_ASSERT((n >= 0) && (n < static_cast<int>(index_map->size())));
    return std::next(index_map->begin(), n)->first;
}

void ASMCC_SUBSPACE_CZAR::print_all_subspaces(std::ostream& stream) const
{
    for (const auto& [block_type, images] : m_subspaces) {
        for (const auto& [id, image] : images) {
            stream << fmt::format("subspace {}{}\n", asmdb_get_debug_string(block_type), id);
            print(&stream, nullptr, id, block_type);
            stream << '\n';
        }
    }
}
