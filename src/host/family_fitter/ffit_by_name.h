// Atoms, or their terminals, by the short paths of their names, for carrying what a stored fit knows of them into
// the netlist being fitted. A name that two share finds neither, and an empty one nothing.
#pragma once

#include "platform/base/flat_map.h"
#include "platform/base/ztl_text_store.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

// `NAME` is a text of its own, which the table keeps a copy of, or a view of one that outlasts the table. The
// entries lie in one array, as a partition's tens of thousands of atoms are entered, searched and dropped in one pass.
template <class THING, class NAME = std::string>
class FFIT_BY_NAME {
public:
    // Room for this many names, so that a partition's atoms go in without the table growing.
    void reserve(std::size_t count) { m_things.reserve(count); }

    void add(const NAME& name, THING* thing)
    {
        if (name.empty())
            return;
        const std::string_view key = kept(name);
        if (!m_things.try_emplace(key, thing))
            *m_things.find(key) = nullptr;
    }
    THING* find(std::string_view name) const
    {
        THING* const* entry = m_things.find(name);
        return entry ? *entry : nullptr;
    }

private:
    static constexpr bool k_keeps_texts = !std::is_same_v<NAME, std::string_view>;

    std::string_view kept(const NAME& name)
    {
        if constexpr (!k_keeps_texts) {
            return name;
        } else {
            if (!m_texts)
                m_texts = std::make_unique<ZTL_TEXT_STORE>();
            return ZTL_TEXT_STORE::view(m_texts->add(name));
        }
    }

    GEN_FLAT_MAP<std::string_view, THING*> m_things;
    std::unique_ptr<ZTL_TEXT_STORE> m_texts; // the names' texts, where the table keeps them
};
