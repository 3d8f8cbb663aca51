// Interned names of the block-configuration model, and paths of them through the hierarchy of configured blocks.
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

// A name that the process has interned; the null symbol stands for none. Symbols order by their texts.
class BCM_SYMBOL {
public:
    BCM_SYMBOL() = default;
    // The symbol of the text, made on first use.
    static BCM_SYMBOL intern(std::string_view text);
    // Null when the text was never interned.
    static BCM_SYMBOL find(std::string_view text);

    bool is_null() const { return m_text == nullptr; }
    // "" for the null symbol.
    const char* cname() const { return m_text ? m_text->c_str() : ""; }
    const std::string& str() const;

    bool operator==(const BCM_SYMBOL& other) const { return m_text == other.m_text; }
    std::strong_ordering operator<=>(const BCM_SYMBOL& other) const { return str() <=> other.str(); }

private:
    explicit BCM_SYMBOL(const std::string* text) : m_text(text) {}
    const std::string* m_text = nullptr;
};

// The path of a configured block from the top: a uid alone for a top-level block.
class BCM_HPATH {
public:
    static constexpr char SEPARATOR = '|';

    BCM_HPATH() = default;
    explicit BCM_HPATH(std::vector<BCM_SYMBOL> components) : m_components(std::move(components)) {}
    // Splits the text at each separator.
    static BCM_HPATH parse(std::string_view text);

    const std::vector<BCM_SYMBOL>& get_components() const { return m_components; }
    // The last component: the block's own name. Null for the empty path.
    BCM_SYMBOL get_symbol() const { return m_components.empty() ? BCM_SYMBOL() : m_components.back(); }
    // `prefix` and then the whole path when `full` is set, else the block's own name.
    std::string get_path(const std::string& prefix, bool full) const;

    auto operator<=>(const BCM_HPATH&) const = default;

private:
    std::vector<BCM_SYMBOL> m_components;
};
