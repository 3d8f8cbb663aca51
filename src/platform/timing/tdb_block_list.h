// A list whose elements stay where they are as more are added, held in blocks of a fixed count. A block is small
// enough that the heap gives it from the room that the fitter's earlier steps have let go, as it gives a double-ended
// queue's, where one block for the whole list would be memory new from the system at the fitter's largest moment; and
// large enough that a list of a few hundred thousand elements takes a few thousand of them, where a double-ended
// queue, whose blocks hold a few hundred bytes, takes tens of thousands.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class ELEMENT>
class TDB_BLOCK_LIST {
    // A list is let go block by block, with no element's destructor to call.
    static_assert(std::is_trivially_destructible_v<ELEMENT>);
    static constexpr std::size_t k_block_size = 64; // a power of two, so that a position divides into a shift

public:
    template <bool IS_CONST>
    class ITERATOR {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ELEMENT;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<IS_CONST, const ELEMENT&, ELEMENT&>;
        using pointer = std::conditional_t<IS_CONST, const ELEMENT*, ELEMENT*>;
        using LIST = std::conditional_t<IS_CONST, const TDB_BLOCK_LIST, TDB_BLOCK_LIST>;

        ITERATOR() = default;
        ITERATOR(LIST* list, std::size_t position)
            : m_list(list), m_position(position), m_element(position < list->size() ? &(*list)[position] : nullptr)
        {}

        reference operator*() const { return *m_element; }
        pointer operator->() const { return m_element; }
        // The next element lies beside this one but where a block starts.
        ITERATOR& operator++()
        {
            ++m_position;
            if (m_position % k_block_size != 0)
                ++m_element;
            else
                m_element = m_position < m_list->size() ? &(*m_list)[m_position] : nullptr;
            return *this;
        }
        ITERATOR operator++(int)
        {
            ITERATOR before = *this;
            ++*this;
            return before;
        }
        bool operator==(const ITERATOR& other) const { return m_position == other.m_position; }

    private:
        LIST* m_list = nullptr;
        std::size_t m_position = 0;
        pointer m_element = nullptr;
    };
    using iterator = ITERATOR<false>;
    using const_iterator = ITERATOR<true>;

    TDB_BLOCK_LIST() = default;
    TDB_BLOCK_LIST(const TDB_BLOCK_LIST&) = delete;
    TDB_BLOCK_LIST& operator=(const TDB_BLOCK_LIST&) = delete;
    ~TDB_BLOCK_LIST()
    {
        for (ELEMENT* block : m_blocks)
            std::allocator<ELEMENT>().deallocate(block, k_block_size);
    }

    template <class... ARGUMENTS>
    ELEMENT& emplace_back(ARGUMENTS&&... arguments)
    {
        if (m_size == m_blocks.size() * k_block_size)
            m_blocks.push_back(std::allocator<ELEMENT>().allocate(k_block_size));
        ELEMENT* place = &m_blocks.back()[m_size % k_block_size];
        ::new (static_cast<void*>(place)) ELEMENT(std::forward<ARGUMENTS>(arguments)...);
        ++m_size;
        return *place;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    ELEMENT& operator[](std::size_t position) { return m_blocks[position / k_block_size][position % k_block_size]; }
    const ELEMENT& operator[](std::size_t position) const
    {
        return m_blocks[position / k_block_size][position % k_block_size];
    }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    std::vector<ELEMENT*> m_blocks;
    std::size_t m_size = 0;
};
