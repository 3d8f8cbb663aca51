// The first half of packing: the atoms that have to, or had best, sit at fixed distances in one block.
#pragma once

#include "host/place_route/pnr_design.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

struct PNR_MOLECULE {
    struct MEMBER {
        int atom;
        int offset; // its site has the molecule's rank plus this, among the sites of its kind
    };

    // Nearly every molecule is one atom, or a logic cell and the register that it feeds, so that many members lie in
    // the molecule itself; only a longer group, as a piece of a carry chain, takes room of its own.
    class MEMBERS {
    public:
        static constexpr std::size_t k_held_within = 2;

        MEMBERS() = default;
        MEMBERS(const MEMBERS&) = default;
        MEMBERS& operator=(const MEMBERS&) = default;
        // Members moved away leave none behind, as a list's do.
        MEMBERS(MEMBERS&& other) noexcept { *this = std::move(other); }
        MEMBERS& operator=(MEMBERS&& other) noexcept
        {
            m_within = other.m_within;
            m_beyond = std::move(other.m_beyond);
            m_size = std::exchange(other.m_size, 0);
            return *this;
        }

        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        MEMBER* begin() { return data(); }
        MEMBER* end() { return data() + m_size; }
        const MEMBER* begin() const { return data(); }
        const MEMBER* end() const { return data() + m_size; }
        MEMBER& operator[](std::size_t place) { return data()[place]; }
        const MEMBER& operator[](std::size_t place) const { return data()[place]; }
        const MEMBER& front() const { return data()[0]; }
        void push_back(const MEMBER& member)
        {
            if (m_size < k_held_within) {
                m_within[m_size] = member;
            } else {
                if (m_size == k_held_within)
                    m_beyond.assign(m_within.begin(), m_within.end());
                m_beyond.push_back(member);
            }
            ++m_size;
        }

    private:
        MEMBER* data() { return m_size <= k_held_within ? m_within.data() : m_beyond.data(); }
        const MEMBER* data() const { return m_size <= k_held_within ? m_within.data() : m_beyond.data(); }

        std::array<MEMBER, k_held_within> m_within{};
        std::vector<MEMBER> m_beyond; // all of them, once they are more than fit within
        std::size_t m_size = 0;
    };

    int kind = PNR_NONE;
    MEMBERS members = {};
    GEN_RECT area = PNR_ANYWHERE;
    int region = PNR_NONE;
    int fixed_block = PNR_NONE;
    int fixed_rank = PNR_NONE;
    DEV_IO_STANDARD_ENUM io_standard = DEV_IO_STANDARD_INVALID;
    bool fills_block = false;
    // Molecules share a block only when these are equal: the controls that a DSP block has once.
    std::vector<const void*> shared_controls = {};
};

// The molecules of a design, in runs that go into consecutive blocks, as for PNR_MACRO; the negative half of a
// differential pin may be empty. Nearly every run is one molecule, so the runs lie one after another in one list
// rather than each in a list of its own.
struct PNR_MOLECULE_RUNS {
    struct RUN {
        int first; // in `molecules`
        int length;
    };

    std::vector<PNR_MOLECULE> molecules;
    std::vector<RUN> runs;
};

std::string pnr_form_molecules(const PNR_DESIGN& design, PNR_MOLECULE_RUNS* runs);
