/*
 * Serves the texts that do not fit in what is left of the current block.
 */
#include "platform/base/ztl_text_store.h"

#include "platform/base/internal_error.h"

#include <limits>

const char* ZTL_TEXT_STORE::add_elsewhere(std::string_view text)
{
    INTERNAL_ASSERT_TEXT(text.size() <= std::numeric_limits<LENGTH>::max(), "a text of more than 4,294,967,295 bytes");
    const std::size_t size = sizeof(LENGTH) + text.size();
    // With its 4-byte length, a text of 16,381 bytes or more lands here; m_next and m_left stay,
    // so the current block goes on filling.
    if (size > k_largest_shared)
        return put(m_blocks.emplace_back(std::make_unique_for_overwrite<char[]>(size)).get(), text);
    m_next = m_blocks.emplace_back(std::make_unique_for_overwrite<char[]>(k_block_bytes)).get();
    m_left = k_block_bytes;
    return add(text);
}
