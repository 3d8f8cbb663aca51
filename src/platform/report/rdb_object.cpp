#include "platform/report/rdb_object.h"

#include "platform/base/internal_error.h"
#include "platform/base/version_info.h"
#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t k_digits_per_byte = 8;

// The binary digits of each byte, highest bit first.
struct BYTE_DIGITS {
    std::array<std::array<char, k_digits_per_byte>, 256> texts{};

    constexpr BYTE_DIGITS()
    {
        for (std::size_t value = 0; value < texts.size(); ++value)
            for (std::size_t digit = 0; digit < k_digits_per_byte; ++digit)
                texts[value][k_digits_per_byte - 1 - digit] = static_cast<char>('0' + (value >> digit & 1));
    }
};
constexpr BYTE_DIGITS k_byte_digits;

} // namespace

RDB_TABLE_OBJECT* RDB_OBJECT::dynamic_cast_to_RDB_TABLE_OBJECT()
{
    return dynamic_cast<RDB_TABLE_OBJECT*>(this);
}

RDB_FOLDER_OBJECT* RDB_OBJECT::dynamic_cast_to_RDB_FOLDER_OBJECT()
{
    return dynamic_cast<RDB_FOLDER_OBJECT*>(this);
}

RDB_LEGAL_OBJECT::RDB_LEGAL_OBJECT(std::string name) : RDB_LEGAL_OBJECT(std::move(name), gen_get_legal_text()) {}

RDB_MEMORY_OBJECT::RDB_MEMORY_OBJECT(std::string name, std::string memory_name, unsigned depth, unsigned width,
                                     unsigned address_width)
    : RDB_OBJECT(std::move(name)), m_memory_name(std::move(memory_name)), m_depth(depth), m_width(width),
      m_address_width(address_width), m_bits(std::size_t{depth} * width)
{}

std::size_t RDB_MEMORY_OBJECT::index_of(unsigned address, unsigned bit) const
{
    INTERNAL_ASSERT(address < m_depth && bit < m_width);
    return std::size_t{address} * m_width + bit;
}

CDB_CAM_DATA_ENUM RDB_MEMORY_OBJECT::get_value_at(unsigned address, unsigned bit) const
{
    return m_bits.test(index_of(address, bit)) ? CDB_CAM_DATA_ONE : CDB_CAM_DATA_ZERO;
}

void RDB_MEMORY_OBJECT::set_value_at(unsigned address, unsigned bit, CDB_CAM_DATA_ENUM value)
{
    m_bits.set(index_of(address, bit), value == CDB_CAM_DATA_ONE);
}

void RDB_MEMORY_OBJECT::set_bits(ZTL_BOOL_VECTOR bits)
{
    INTERNAL_ASSERT(bits.size() == m_bits.size());
    m_bits = std::move(bits);
}

std::string RDB_MEMORY_OBJECT::get_word_text(unsigned address) const
{
    std::string text(m_width, '0');
    write_word_text(address, text.data());
    return text;
}

void RDB_MEMORY_OBJECT::write_word_text(unsigned address, char* digits) const
{
    if (m_width == 0)
        return;
    // The text report asks this of every word of every memory, so the bits are read straight from the vector's
    // words, as many at once as one of them holds, and written eight digits at a time: the address is checked, and
    // every bit of the word lies within the vector.
    const std::vector<std::uint32_t>& words = m_bits.get_words();
    std::size_t index = index_of(address, 0);
    for (unsigned bit = 0; bit < m_width;) {
        const std::size_t offset = index % ZTL_BOOL_VECTOR::BITS_PER_WORD;
        unsigned taken = std::min<std::size_t>(ZTL_BOOL_VECTOR::BITS_PER_WORD - offset, m_width - bit);
        std::uint32_t bits = words[index / ZTL_BOOL_VECTOR::BITS_PER_WORD] >> offset;
        bit += taken;
        index += taken;
        // The digits of this run end before those of the bits already written, highest bit first.
        char* end = digits + (m_width - bit) + taken;
        for (; taken >= k_digits_per_byte; taken -= k_digits_per_byte, bits >>= k_digits_per_byte) {
            end -= k_digits_per_byte;
            std::memcpy(end, k_byte_digits.texts[bits & 0xFF].data(), k_digits_per_byte);
        }
        for (; taken > 0; --taken, bits >>= 1)
            *--end = static_cast<char>('0' + (bits & 1));
    }
}
