// Holders of enumeration values and of sets of them.
#pragma once

#include <bitset>
#include <cstddef>

// Receives an enumeration value whose type the giver does not know. It is -1 until something is stored.
class ZTL_ENUM_BASE {
public:
    int get_int_value() const { return m_value; }
    void set_int_value(int value) { m_value = value; }

private:
    int m_value = -1;
};

// ENUM needs a fixed underlying type, so that it can hold any integer.
template <class ENUM>
class ZTL_ENUM_TYPE : public ZTL_ENUM_BASE {
public:
    ZTL_ENUM_TYPE() = default;
    ZTL_ENUM_TYPE(ENUM value) { set_int_value(static_cast<int>(value)); }

    ENUM get_value() const { return static_cast<ENUM>(get_int_value()); }
    operator ENUM() const { return get_value(); }
};

// A set of the enumerators 0 to COUNT - 1.
template <class ENUM, std::size_t COUNT>
class ZTL_ENUM_FLAG {
public:
    bool test(ENUM flag) const { return m_bits.test(static_cast<std::size_t>(flag)); }
    void set(ENUM flag, bool value = true) { m_bits.set(static_cast<std::size_t>(flag), value); }
    void clear(ENUM flag) { set(flag, false); }
    void clear_all() { m_bits.reset(); }
    bool any() const { return m_bits.any(); }

    ZTL_ENUM_FLAG& operator|=(const ZTL_ENUM_FLAG& other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    // The flags of either.
    friend ZTL_ENUM_FLAG operator|(ZTL_ENUM_FLAG a, const ZTL_ENUM_FLAG& b) { return a |= b; }
    bool operator==(const ZTL_ENUM_FLAG&) const = default;

private:
    std::bitset<COUNT> m_bits;
};
