#include "platform/project/hdb_own_paths.h"

#include "platform/project/hdb_section.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Whether a word of letters holds a bar or a colon: a letter that equals one leaves a zero byte in the word's
// difference from it, which the borrow of subtracting one from each byte finds.
template <class WORD>
bool holds_separator(WORD word)
{
    constexpr WORD k_ones = static_cast<WORD>(~WORD{0}) / 0xFF;
    constexpr WORD k_highs = k_ones * 0x80;
    const auto has_zero_byte = [](WORD bytes) { return ((bytes - k_ones) & ~bytes & k_highs) != 0; };
    return has_zero_byte(word ^ (k_ones * '|')) || has_zero_byte(word ^ (k_ones * ':'));
}

// A level of a path reads "entity:unit", or "unit" where no entity is its source, and the levels are joined by bars.
// Names are asked about by the hundred thousand, so their letters are read eight and then four at a time; no read
// goes past the text.
bool is_plain(std::string_view text)
{
    const char* letter = text.data();
    std::size_t left = text.size();
    for (; left >= sizeof(std::uint64_t); left -= sizeof(std::uint64_t), letter += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, letter, sizeof word);
        if (holds_separator(word))
            return false;
    }
    if (left >= sizeof(std::uint32_t)) {
        std::uint32_t word = 0;
        std::memcpy(&word, letter, sizeof word);
        if (holds_separator(word))
            return false;
        left -= sizeof word;
        letter += sizeof word;
    }
    for (; left > 0; --left, ++letter)
        if (*letter == '|' || *letter == ':')
            return false;
    return true;
}

bool is_plain_level(const HDB_INSTANCE_NAME& name)
{
    const HDB_SOURCE_COMPONENT* entity = name.get_source_component();
    return is_plain(name.get_unit_name()) && (!entity || is_plain(entity->get_name()));
}

using VERDICT = HDB_ID_VERDICTS::VERDICT;

} // namespace

// The levels are walked up to the root or to the first whose verdict is known, which then holds for every level below
// it; a level that fails holds it for those below. Most names are the first asked about below a parent that is known.
bool HDB_OWN_PATHS::find_own_path(const HDB_INSTANCE_NAME& name)
{
    const HDB_INSTANCE_NAME* root = m_root;
    const HDB_INSTANCE_NAME* parent = name.get_parent();
    if (!root || &name == root || !parent || !is_plain_level(name))
        return m_verdicts.set(name.get_id(), false);
    if (parent == root)
        return m_verdicts.set(name.get_id(), true);
    if (const VERDICT known = m_verdicts.get(parent->get_id()); known != VERDICT::UNKNOWN)
        return m_verdicts.set(name.get_id(), known == VERDICT::YES);
    std::vector<HDB_NAME_ID>& below = m_walked;
    below.assign(1, name.get_id());
    bool verdict = false;
    for (const HDB_INSTANCE_NAME* level = parent;;) {
        if (const VERDICT known = m_verdicts.get(level->get_id()); known != VERDICT::UNKNOWN) {
            verdict = known == VERDICT::YES;
            break;
        }
        below.push_back(level->get_id());
        // The root writes no path, and a name outside it writes its levels from the tree's top.
        const HDB_INSTANCE_NAME* above = level->get_parent();
        if (level == root || !above || !is_plain_level(*level))
            break;
        if (above == root) {
            verdict = true;
            break;
        }
        level = above;
    }
    for (const HDB_NAME_ID walked : below)
        m_verdicts.set(walked, verdict);
    return verdict;
}
