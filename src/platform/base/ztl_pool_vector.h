// A short array in the object pool, for the lists that every atom has: its terminals and its parameters.
#pragma once

#include "platform/base/ztl_object_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

/// Reports an array that would outgrow its 32-bit count as an internal error.
[[noreturn]] void ztl_pool_vector_too_large();

/// An array of the pool with the operations of a vector that the netlists use. Its size and capacity are 32 bits, so
/// that it takes two words instead of three: an atom has three of them, and a design has atoms by the million. The
/// array grows by doubling, as a vector does; one larger than the pool's largest block goes to the general allocator.
template <class T>
class ZTL_POOL_VECTOR {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    ZTL_POOL_VECTOR() = default;
    ZTL_POOL_VECTOR(const ZTL_POOL_VECTOR& other) { assign_copy(other); }
    ZTL_POOL_VECTOR(ZTL_POOL_VECTOR&& other)
    noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {}
    ZTL_POOL_VECTOR& operator=(const ZTL_POOL_VECTOR& other)
    {
        if (this != &other) {
            clear();
            assign_copy(other);
        }
        return *this;
    }
    ZTL_POOL_VECTOR& operator=(ZTL_POOL_VECTOR&& other) noexcept
    {
        ZTL_POOL_VECTOR(std::move(other)).swap(*this);
        return *this;
    }
    ~ZTL_POOL_VECTOR()
    {
        clear();
        release(m_data, m_capacity);
    }

    void swap(ZTL_POOL_VECTOR& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    size_type size() const { return m_size; }
    size_type capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_type index) { return m_data[index]; }
    const T& operator[](size_type index) const { return m_data[index]; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    /// Makes room for that many elements in all; a smaller count changes nothing.
    void reserve(size_type count)
    {
        if (count > m_capacity)
            move_to(checked(count));
    }
    void clear()
    {
        std::destroy(begin(), end());
        m_size = 0;
    }
    /// New elements are value-initialized.
    void resize(size_type count)
    {
        if (count < m_size) {
            std::destroy(begin() + count, end());
        } else {
            reserve(count);
            std::uninitialized_value_construct(end(), m_data + count);
        }
        m_size = static_cast<std::uint32_t>(count);
    }

    template <class... ARGS>
    T& emplace_back(ARGS&&... args)
    {
        if (m_size == m_capacity) [[unlikely]]
            return grow_with(std::forward<ARGS>(args)...);
        T* element = std::construct_at(end(), std::forward<ARGS>(args)...);
        ++m_size;
        return *element;
    }
    void push_back(T value) { emplace_back(std::move(value)); }

    /// Makes the element in front of the position; answers where it is.
    template <class... ARGS>
    iterator emplace(const_iterator position, ARGS&&... args)
    {
        const size_type index = static_cast<size_type>(position - begin());
        // The value is made before the elements move, since the arguments may refer to one of them.
        T value(std::forward<ARGS>(args)...);
        if (index == m_size) {
            emplace_back(std::move(value));
            return m_data + index;
        }
        if (m_size == m_capacity)
            move_to(grown_capacity());
        std::construct_at(end(), std::move(back()));
        std::move_backward(m_data + index, end() - 1, end());
        m_data[index] = std::move(value);
        ++m_size;
        return m_data + index;
    }
    iterator insert(const_iterator position, T value) { return emplace(position, std::move(value)); }

    /// Answers the position after the element removed.
    iterator erase(const_iterator position)
    {
        T* const place = m_data + (position - begin());
        std::move(place + 1, end(), place);
        std::destroy_at(end() - 1);
        --m_size;
        return place;
    }

private:
    static constexpr size_type k_most_elements = std::numeric_limits<std::uint32_t>::max();

    static std::uint32_t checked(size_type count)
    {
        if (count > k_most_elements) [[unlikely]]
            ztl_pool_vector_too_large();
        return static_cast<std::uint32_t>(count);
    }
    // Doubling stops at the largest count, so that an array is refused only when it would hold more than that.
    std::uint32_t grown_capacity() const
    {
        if (m_capacity == k_most_elements) [[unlikely]]
            ztl_pool_vector_too_large();
        return static_cast<std::uint32_t>(std::min(std::max<size_type>(1, size_type{m_capacity} * 2), k_most_elements));
    }

    static T* allocate(std::uint32_t capacity)
    {
        static_assert(alignof(T) <= ZTL_OBJECT_POOL::ALIGNMENT, "the pool's blocks are aligned only to a pointer");
        return static_cast<T*>(ZTL_OBJECT_POOL::allocate(capacity * sizeof(T)));
    }
    static void release(T* array, std::uint32_t capacity)
    {
        if (array)
            ZTL_OBJECT_POOL::release(array, capacity * sizeof(T));
    }

    void assign_copy(const ZTL_POOL_VECTOR& other)
    {
        reserve(other.m_size);
        std::uninitialized_copy(other.begin(), other.end(), m_data);
        m_size = other.m_size;
    }
    /// Makes the new last element in a larger array before the others move there, since the arguments may refer to
    /// one of them.
    template <class... ARGS>
    T& grow_with(ARGS&&... args)
    {
        const std::uint32_t capacity = grown_capacity();
        T* const array = allocate(capacity);
        T* element = nullptr;
        try {
            element = std::construct_at(array + m_size, std::forward<ARGS>(args)...);
        } catch (...) {
            release(array, capacity);
            throw;
        }
        move_into(array, capacity);
        ++m_size;
        return *element;
    }
    /// Moves the elements to a new array of that capacity, which holds them all.
    void move_to(std::uint32_t capacity) { move_into(allocate(capacity), capacity); }
    /// Moves the elements to the array given, of that capacity, which takes the place of the old one.
    void move_into(T* array, std::uint32_t capacity)
    {
        std::uninitialized_move(begin(), end(), array);
        std::destroy(begin(), end());
        release(m_data, m_capacity);
        m_data = array;
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};
