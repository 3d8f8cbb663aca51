/*
 * Notes, for memory files that have a record, at which SOF address each of their bits was placed.
 * A caller first logs the SOF address of every content bit of one atom, then has that atom
 * dissected. Dissecting takes the atom's outputs one by one, reads the slice of the file behind
 * each, compares it with the atom's content and adds the logged addresses to the file's record.
 * The log holds one atom at a time, so the calls for two atoms must not be interleaved. The public
 * class only forwards to the implementation.
 */
#include "comp/asmram/asm_ram_util.h"
#include "comp/h/asmram_mem_registrar_export.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_mif_file.h"
#include "platform/toolbox/cut_ram_util.h"

class ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL {
public:
    explicit ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL(CMP_FACADE* facade) : m_facade(facade) {}

    ASMRAM_MEMORY_CONTENT_REP_IMPL* get_memory_content_rep(const std::string& file_name);
    void log_atom_content_sof_mapping(uint32_t atom_id, uint32_t content_index, int32_t sof_address);
    void dissect_content_of_ram_atom(const CDB_ATOM_NODE* atom);

private:
    ZTL_BOOL_VECTOR read_slice(const CDB_RAM_SLICE_INFO& slice) const;
    // The slice begins at that index of the atom's content.
    void record_slice(const CDB_RAM_SLICE_INFO& slice, const ZTL_BOOL_VECTOR& ram_content, uint32_t begin_index);

    CMP_FACADE* m_facade;
    // Nothing here adds an entry later, so only a file listed in this initializer gets a record.
    // The name must equal the slice's file name exactly.
    std::map<std::string, ASMRAM_MEMORY_CONTENT_REP_IMPL> m_content_reps = {{"meabrom00.mif", {}}};
    std::map<uint32_t, int32_t> m_atom_content_sof_mapping; // by content index
    // The atom to which the whole mapping belongs; -1 until the first call to log.
    int32_t m_logged_atom_id = -1;
};

ASMRAM_MEMORY_CONTENT_REP_IMPL*
ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL::get_memory_content_rep(const std::string& file_name)
{
    // Uses find because operator[] would create a record for any name asked. The pointer is to the
    // map's own element, so it stays owned by the registrar.
    const auto found = m_content_reps.find(file_name);
    return found == m_content_reps.end() ? nullptr : &found->second;
}

void ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL::log_atom_content_sof_mapping(uint32_t atom_id, uint32_t content_index,
                                                                        int32_t sof_address)
{
    // The first entry of another atom drops those of the one before. After indexes 0 and 1 of atom
    // 7, logging index 0 of atom 9 leaves one entry, and a return to atom 7 starts from nothing. A
    // repeated index of the same atom overwrites its address.
    if (static_cast<int32_t>(atom_id) != m_logged_atom_id)
        m_atom_content_sof_mapping.clear();
    m_logged_atom_id = static_cast<int32_t>(atom_id);
    m_atom_content_sof_mapping[content_index] = sof_address;
}

void ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL::dissect_content_of_ram_atom(const CDB_ATOM_NODE* atom)
{
    // The mapping is useful only for the atom logged last, so any other atom is refused before its
    // content is looked at.
    INTERNAL_ASSERT(atom->get_id() == m_logged_atom_id);
    const CDB_RAM_PORT_ENUM view = CUT_RAM_UTIL::get_content_view(atom);
    const uint32_t first_address = CUT_RAM_UTIL::get_first_address(atom, view);
    const uint32_t last_address = CUT_RAM_UTIL::get_last_address(atom, view);
    INTERNAL_ASSERT(first_address <= last_address);

    const ZTL_BOOL_VECTOR content = asm_ram_get_content(atom);
    const uint32_t num_addresses = last_address - first_address + 1;
    const uint32_t data_out_width = CUT_RAM_UTIL::get_data_width(atom, view);
    const size_t end_index = content.size();
    // The content is laid out by data bit: all addresses of bit 0, then all of bit 1, and so on.
    // The begin index passed to record_slice rests on this size being exact.
    INTERNAL_ASSERT(num_addresses * data_out_width == end_index);

    const DB_OUTPUT_PORT_TYPE port = view == CDB_RAM_PORT_A ? DB_PORT_A_DATA_OUT : DB_PORT_B_DATA_OUT;
    for (uint32_t bit = 0; bit < data_out_width; ++bit) {
        const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, bit);
        // An output without a terminal has no slice to record. Its bits still take their place in
        // the content, because the begin index comes from the bit number: with 256 addresses, bit
        // 3 begins at 768 whether or not bit 2 is connected.
        if (!oterm)
            continue;
        const CDB_RAM_SLICE_INFO slice = CUT_RAM_UTIL::get_slice_info(atom, oterm);
        INTERNAL_ASSERT_TEXT(slice.get_last_address() >= slice.get_first_address(),
                             "slice_last_address >= slice_first_address");
        INTERNAL_ASSERT_TEXT(slice.get_mif_view() == view, "View does not match");
        record_slice(slice, content, bit * num_addresses);
    }
}

ZTL_BOOL_VECTOR ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL::read_slice(const CDB_RAM_SLICE_INFO& slice) const
{
    ZTL_BOOL_VECTOR bits;
    std::string error;
    const bool file_found =
        cdb_set_ram_content(&bits, slice.get_mif_filename(), m_facade->get_project_directory().full_directory(),
                            slice.get_first_address(), slice.get_last_address(), slice.get_bit_number(), &error);
    // The internal error alone would not say which file it is, or what in it is wrong, and a user can mend both: the
    // reason is posted first, then the run stops as it always did.
    if (!file_found)
        msg_post_error(error);
    INTERNAL_ASSERT(file_found);
    return bits;
}

void ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL::record_slice(const CDB_RAM_SLICE_INFO& slice,
                                                        const ZTL_BOOL_VECTOR& ram_content, uint32_t begin_index)
{
    // The file is read before its record is looked up, so an unreadable file stops the run even
    // when nothing would be recorded for it.
    const ZTL_BOOL_VECTOR tmp_content_buffer = read_slice(slice);
    ASMRAM_MEMORY_CONTENT_REP_IMPL* record = get_memory_content_rep(slice.get_mif_filename());
    // A null record ends the loop at once, and the slice is then neither compared nor recorded.
    for (uint32_t test_index = 0; record && test_index < tmp_content_buffer.size(); ++test_index) {
        INTERNAL_ASSERT(tmp_content_buffer[test_index] == ram_content[begin_index + test_index]);
        const auto logged = m_atom_content_sof_mapping.find(begin_index + test_index);
        INTERNAL_ASSERT_TEXT(logged != m_atom_content_sof_mapping.end(),
                             "atom_content_to_sof_iter != m_atom_content_sof_mapping->end()");
        // The record is keyed by the file's address and bit, the log by the atom's content index.
        // In a slice that starts at address 16 with begin index 768, step 3 records address 19
        // with the SOF address logged for 771.
        record->add_sof_address(slice.get_first_address() + test_index, slice.get_bit_number(), logged->second);
    }
}

ASMRAM_MEMORY_CONTENT_REGISTRAR::ASMRAM_MEMORY_CONTENT_REGISTRAR(CMP_FACADE* facade)
    : m_impl(std::make_unique<ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL>(facade))
{}

// Defined here because destroying the implementation through m_impl needs its complete class,
// which only this source has.
ASMRAM_MEMORY_CONTENT_REGISTRAR::~ASMRAM_MEMORY_CONTENT_REGISTRAR() = default;

ASMRAM_MEMORY_CONTENT_REP_IMPL* ASMRAM_MEMORY_CONTENT_REGISTRAR::get_memory_content_rep(const std::string& file_name)
{
    return m_impl->get_memory_content_rep(file_name);
}

void ASMRAM_MEMORY_CONTENT_REGISTRAR::log_atom_content_sof_mapping(uint32_t atom_id, uint32_t content_index,
                                                                   int32_t sof_address)
{
    m_impl->log_atom_content_sof_mapping(atom_id, content_index, sof_address);
}

void ASMRAM_MEMORY_CONTENT_REGISTRAR::dissect_content_of_ram_atom(const CDB_ATOM_NODE* atom)
{
    m_impl->dissect_content_of_ram_atom(atom);
}
