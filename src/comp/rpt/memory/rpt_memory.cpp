// Logical memories, and the panels of their contents.
#include "comp/rpt/memory/rpt_memory.h"

#include "comp/rpt/rpt_collector.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_ram_util.h"

#include <algorithm>
#include <bit>

namespace {

// The number of bits that the highest address, depth - 1, needs: depth 8 gives 3, from 7, and
// depth 9 gives 4, from 8. Depth 0 and 1 answer themselves, as 0 - 1 would wrap to the largest
// unsigned value and a single word would otherwise get no address bit.
unsigned get_address_width(unsigned depth)
{
    return depth <= 1 ? depth : std::bit_width(depth - 1);
}

bool is_dummy_slice(const HDB_INSTANCE_NAME* name)
{
    // The mark must come after some other text; a name that starts with it counts as an ordinary
    // memory.
    const std::size_t position = name->get_short_hpath().find("FITTER_CREATED_DUMMY_SLICE");
    return position != std::string::npos && position > 0;
}

bool has_reportable_content(const CDB_ATOM_NODE* atom)
{
    const HDB_INSTANCE_NAME* ram_atom_name = atom->get_instance_name();
    INTERNAL_ASSERT(ram_atom_name != 0);
    // Contents that come from an encrypted source must not be printed in a report, so this test
    // comes before anything is read from the atom's content.
    if (ram_atom_name->is_from_encrypted_file() || ram_atom_name->is_from_encrypted_corvani_ip())
        return false;
    return (CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_INIT_FILE) ||
            CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_ROM)) &&
           !CUT_RAM_UTIL::get_content(atom).empty();
}

// The atom stores one data bit after another: bit `bit` of word `address` of the content view is bit
// `bit * depth + address`. Word by word, the content reads the same through either port.
class CONTENT_BY_WORD {
public:
    // The depth and the width are computed from m_view, and members are initialized in the order
    // of their declaration, so m_view must stay declared before them.
    explicit CONTENT_BY_WORD(const CDB_ATOM_NODE* atom)
        : m_content(CUT_RAM_UTIL::get_content(atom)), m_view(CUT_RAM_UTIL::get_content_view(atom)),
          m_depth(CUT_RAM_UTIL::get_last_address(atom, m_view) - CUT_RAM_UTIL::get_first_address(atom, m_view) + 1),
          m_width(CUT_RAM_UTIL::get_data_width(atom, m_view))
    {}

    // Bits `first`, `first + step` and on of the words laid end to end, `count` of them, in turn; 0 past the content.
    // A memory's contents are millions of bits, so the place of each stored bit follows from the last one's rather
    // than from a division.
    template <class VISIT>
    void visit_bits(std::size_t first, std::size_t step, std::size_t count, const VISIT& visit) const
    {
        const std::size_t end = m_depth * m_width;
        // An empty view has no width to divide by below. The visitor still gets its `count`
        // values, all false.
        if (end == 0) {
            for (; count > 0; --count)
                visit(false);
            return;
        }
        const std::vector<std::uint32_t>& words = m_content.get_words();
        // The step is split into whole words and left-over bits. With a view of 4 words by 2 bits,
        // first 1 and step 4 start at word 0, bit 1 and move 2 words a time: the stored places are
        // 1 * 4 + 0 = 4, then 1 * 4 + 2 = 6.
        const std::size_t word_step = step / m_width, bit_step = step % m_width;
        std::size_t word = first / m_width, bit = first % m_width;
        // A step of exactly one word keeps to a single bit column, whose stored bits are
        // neighbours, so the faster reader can take over.
        if (word_step == 1 && bit_step == 0)
            return visit_column(word, bit, count, visit);
        for (std::size_t index = first; count > 0; --count, index += step) {
            const std::size_t stored = bit * m_depth + word;
            // The bounds are tested before the word is read, and the order matters: `stored` may
            // lie past the last word when the content is shorter than the view.
            visit(index < end && stored < m_content.size() &&
                  (words[stored / ZTL_BOOL_VECTOR::BITS_PER_WORD] >> stored % ZTL_BOOL_VECTOR::BITS_PER_WORD & 1) != 0);
            word += word_step;
            bit += bit_step;
            // Both `bit` and `bit_step` are below m_width, so their sum is below twice that and
            // one subtraction is enough to carry into the next word.
            if (bit >= m_width) {
                bit -= m_width;
                ++word;
            }
        }
    }

private:
    // Bit `bit` of `count` words from `word` on: while they lie within the view and the content, the stored bits
    // follow one another, and are read a stored word at a time.
    template <class VISIT>
    void visit_column(std::size_t word, std::size_t bit, std::size_t count, const VISIT& visit) const
    {
        const std::vector<std::uint32_t>& words = m_content.get_words();
        std::size_t stored = bit * m_depth + word;
        // The differences are unsigned, so a start beyond the view or the content has to be caught
        // as 0 before subtracting.
        const std::size_t in_view = word < m_depth ? m_depth - word : 0;
        const std::size_t in_content = stored < m_content.size() ? m_content.size() - stored : 0;
        const std::size_t stored_count = std::min({count, in_view, in_content});
        for (std::size_t left = stored_count; left > 0;) {
            // The first piece may start in the middle of a stored word; later ones start at offset
            // 0. With 32 bits to a word, 5 bits from place 30 are read as 2 and then 3.
            const std::size_t offset = stored % ZTL_BOOL_VECTOR::BITS_PER_WORD;
            const std::size_t taken = std::min(ZTL_BOOL_VECTOR::BITS_PER_WORD - offset, left);
            const std::uint32_t bits = words[stored / ZTL_BOOL_VECTOR::BITS_PER_WORD] >> offset;
            for (std::size_t taken_bit = 0; taken_bit < taken; ++taken_bit)
                visit((bits >> taken_bit & 1) != 0);
            stored += taken;
            left -= taken;
        }
        // The visitor moves on by one cell a call, so it is called `count` times even when the
        // content ends early.
        for (std::size_t past = stored_count; past < count; ++past)
            visit(false);
    }

    const ZTL_BOOL_VECTOR& m_content;
    CDB_RAM_PORT_ENUM m_view;
    std::size_t m_depth;
    std::size_t m_width;
};

void copy_slice(RPT_LOGICAL_MEMORY& memory, const CDB_RAM_SLICE_INFO& slice, const CONTENT_BY_WORD& content,
                std::size_t first_bit, std::size_t word_width)
{
    // Comes before the values are set, as set_values_down asserts that the memory is allocated.
    // Slices of one memory repeat this call with the same sizes.
    memory.allocate_memory_content(slice.logical_width, slice.logical_depth);
    memory.set_address_width(get_address_width(slice.logical_depth));
    // An empty range would wrap in the unsigned subtraction below. The memory keeps its size and
    // its zeros.
    if (slice.last_address < slice.first_address)
        return;
    const std::size_t words = std::size_t{slice.last_address} - slice.first_address + 1;
    memory.set_values_down(slice.first_address, slice.bit_number, words,
                           [&](const auto& set) { content.visit_bits(first_bit, word_width, words, set); });
}

} // namespace

std::string RPT_LOGICAL_MEMORY::get_logical_name() const
{
    return m_logical_iname ? m_logical_iname->get_hierarchy_path() : "NO_NAME";
}

void RPT_LOGICAL_MEMORY::allocate_memory_content(unsigned width, unsigned depth)
{
    // The first call sizes the memory and clears it. Later ones must keep what earlier slices
    // wrote, so they just check that the sizes agree.
    if (std::exchange(m_is_allocated, true)) {
        INTERNAL_ASSERT_TEXT(width == m_data_width && depth == m_depth, "Logical memory map is messed up!");
        return;
    }
    m_data_width = width;
    m_depth = depth;
    // The number of words is rounded up: 9 bits by 8 words are 72 bits, which take 3 words of 32.
    m_words.assign((std::size_t{width} * depth + ZTL_BOOL_VECTOR::BITS_PER_WORD - 1) / ZTL_BOOL_VECTOR::BITS_PER_WORD,
                   0);
}

ZTL_BOOL_VECTOR RPT_LOGICAL_MEMORY::get_bits() const
{
    return ZTL_BOOL_VECTOR::from_words(m_words, std::size_t{m_data_width} * m_depth);
}

std::size_t RPT_LOGICAL_MEMORY::index_of(unsigned address, unsigned bit_number) const
{
    INTERNAL_ASSERT_TEXT(m_is_allocated, "m_data != 0");
    INTERNAL_ASSERT(address < m_depth);
    INTERNAL_ASSERT(bit_number < m_data_width);
    // Widened before the multiplication, so a large memory does not overflow unsigned. With 8 bits
    // to a word, bit 2 of address 3 is at 26.
    return std::size_t{address} * m_data_width + bit_number;
}

CDB_CAM_DATA_ENUM RPT_LOGICAL_MEMORY::get_value_at(unsigned address, unsigned bit_number) const
{
    const std::size_t index = index_of(address, bit_number);
    return (m_words[index / ZTL_BOOL_VECTOR::BITS_PER_WORD] >> index % ZTL_BOOL_VECTOR::BITS_PER_WORD & 1) != 0
               ? CDB_CAM_DATA_ONE
               : CDB_CAM_DATA_ZERO;
}

void RPT_LOGICAL_MEMORY::set_value_at(unsigned address, unsigned bit_number, CDB_CAM_DATA_ENUM value)
{
    // A value other than CDB_CAM_DATA_ONE clears the bit, since the store has no third state.
    set_values_down(address, bit_number, 1, [&](const auto& set) { set(value == CDB_CAM_DATA_ONE); });
}

RPT_LOGICAL_MEMORY* RPT_COLLECTOR::get_logical_memory(const HDB_INSTANCE_NAME* name, bool create)
{
    if (const auto found = m_memory_by_name.find(name); found != m_memory_by_name.end())
        return found->second;
    if (!create)
        return nullptr;
    // The list owns the memory and the map only points to it. The object sits behind a unique_ptr,
    // so its address holds when the list grows.
    return m_memory_by_name[name] = m_memory_list.emplace_back(std::make_unique<RPT_LOGICAL_MEMORY>(name)).get();
}

void RPT_COLLECTOR::collect_memory_init_contents()
{
    rpt_debug_message("Begin RAM initilization content collection");
    for (const CDB_ATOM_NODE* atom : get_atoms_besides_logic()) {
        if (!atom->is_ram() || !has_reportable_content(atom))
            continue;
        // Made once per atom and shared by its outputs, since the view depends on the atom alone.
        const CONTENT_BY_WORD content(atom);
        // The slices are those of the port-A outputs, so a simple dual-port memory, which is read through port B only,
        // shows no content.
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            if (!output->is_used_as(DB_PORT_A_DATA_OUT))
                continue;
            const CDB_RAM_SLICE_INFO slice = CUT_RAM_UTIL::get_slice_info(atom, output);
            const HDB_INSTANCE_NAME* logical_ram_name = slice.get_logical_name();
            INTERNAL_ASSERT(logical_ram_name);
            if (!is_dummy_slice(logical_ram_name))
                copy_slice(*get_logical_memory(logical_ram_name, true), slice, content, output->get_literal_index(),
                           CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A));
        }
    }
}

std::vector<std::unique_ptr<RDB_OBJECT>> RPT_COLLECTOR::get_memory_content_objects() const
{
    // Noted for debugging only; the answer is then an empty vector. collect_memory_init_contents
    // must have run before for there to be anything to show.
    if (m_memory_list.empty())
        rpt_debug_message("No!! m_memory_list is empty.");
    std::vector<std::unique_ptr<RDB_OBJECT>> objects;
    for (const auto& memory : m_memory_list) {
        const std::string name = memory->get_logical_name();
        auto object = std::make_unique<RDB_MEMORY_OBJECT>(name, name, memory->get_depth(), memory->get_width(),
                                                          memory->get_address_width());
        object->set_bits(memory->get_bits());
        objects.push_back(std::move(object));
    }
    return objects;
}
