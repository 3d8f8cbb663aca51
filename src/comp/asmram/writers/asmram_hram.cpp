// The LUT RAM cells of the structured ASICs. They have no model: everything is read from the atom.
#include "comp/asmram/writers/asm_ram.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"

namespace {

// process_atom is final and drops atoms that are not LUT RAMs, so a subclass only implements
// process_cell and may take its atom to be such a cell. process_cell is const: a writer carries
// nothing over from one cell to the next.
class ASMRAM_HRAM_WRITER : public ASM_ARCH_GROUP {
public:
    using ASM_ARCH_GROUP::ASM_ARCH_GROUP;

    int query_atom() final { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) final
    {
        if (atom->is_lutram())
            process_cell(atom, streams);
    }

protected:
    virtual void process_cell(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) const = 0;

    static CDB_RAM_MODE read_flags(const CDB_ATOM_NODE* atom)
    {
        CDB_RAM_MODE flags;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_flag_data(atom, CGA_FLAG_PORT_A_MODE, &flags), "Illegal access");
        return flags;
    }
};

class ASMRAM_HRAM_INVERT_PORT : public ASMRAM_HRAM_WRITER {
public:
    // The index of the group chooses among the ports.
    ASMRAM_HRAM_INVERT_PORT(const ASMDB_ARCH_GROUP_BASE* group, const std::vector<DB_INPUT_PORT_TYPE>& ports)
        : ASMRAM_HRAM_WRITER(group)
    {
        // The cast also catches a negative index: -1 turns into the largest size_t and fails the
        // test.
        INTERNAL_ASSERT_TEXT(static_cast<size_t>(group->get_index()) < ports.size(), "Unexpected index");
        m_port = ports[group->get_index()];
    }

private:
    void process_cell(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) const override
    {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(m_port);
        if (!cdb_is_connected(iterm))
            return;
        // A constant is compared with the level the port floats to: VCC on a port that floats high
        // needs no inversion, GND on that port does, and on a port that floats low it is the other
        // way round. A real signal brings its own inversion flag.
        const bool inverts =
            iterm->is_vcc_or_gnd() ? iterm->is_vcc() != atom->floats_high(m_port) : iterm->is_inverted();
        mux_select(s_cl_index, inverts, streams);
    }

    DB_INPUT_PORT_TYPE m_port;
};

struct FLAG_ROW {
    ASMDB_ARCH_GROUP_TYPE type;
    const char* name;
    CDB_RAM_FLAG_ENUM value;
    std::optional<CDB_RAM_FLAG_ENUM> condition = {};
};

constexpr FLAG_ROW k_flag_rows[] = {
    {ASMDB_AT_HRAM_REG_READ_ADDRESS, "ASMRAM_HRAM_REG_READ_ADDRESS", CDB_RAM_REG_READ_ADDRESS},
    {ASMDB_AT_HRAM_REG_READ_DATAOUT, "ASMRAM_HRAM_REG_READ_DATAOUT", CDB_RAM_REG_DATA_OUT},
    {ASMDB_AT_HRAM_SELECT_READ_CLOCK, "ASMRAM_HRAM_SELECT_READ_CLOCK", CDB_RAM_ADDRESS_CLOCK, CDB_RAM_REG_READ_ADDRESS},
};

class ASMRAM_HRAM_FLAG : public ASMRAM_HRAM_WRITER {
public:
    ASMRAM_HRAM_FLAG(const FLAG_ROW& row, const ASMDB_ARCH_GROUP_BASE* group) : ASMRAM_HRAM_WRITER(group), m_row(row) {}

private:
    void process_cell(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) const override
    {
        const CDB_RAM_MODE flags = read_flags(atom);
        // Without a condition the mux is written for a cleared flag as well as a set one. The read
        // clock select is left alone unless the read address is registered.
        if (!m_row.condition || flags.test(*m_row.condition))
            mux_select(s_cl_index, flags.test(m_row.value), streams);
    }

    // A reference into k_flag_rows, which lives as long as the program; a row built on the stack
    // would dangle here.
    const FLAG_ROW& m_row;
};

// A cell has a column for each data bit. A memory of fewer words than the smallest cell fills the top of each.
class ASMRAM_RAM_CONTENT_CLX_HRAM : public ASMRAM_HRAM_WRITER {
public:
    using ASMRAM_HRAM_WRITER::ASMRAM_HRAM_WRITER;

    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override {}

private:
    static constexpr uint32_t k_min_address_width = 4;
    static constexpr uint32_t k_max_address_width = 6;

    static bool is_smallest_cell(const CDB_ATOM_NODE* atom);
    void process_cell(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) const override;
};

bool ASMRAM_RAM_CONTENT_CLX_HRAM::is_smallest_cell(const CDB_ATOM_NODE* atom)
{
    int cell_id = 0;
    int record = 0;
    s_cga_interface->get_int_data(atom, CGA_INT_CELL_ID, &cell_id);
    // Without cell information record stays 0, so the answer is false and a narrow memory fails
    // the check in process_cell.
    if (const DEV_CL_INFO* cells = DMGR_UTILITY::get_current_device()->get_cl_info())
        cells->get_record_value(cell_id, DEV_CL_FIELD_RAM_RECORD, &record);
    return record == k_min_address_width;
}

void ASMRAM_RAM_CONTENT_CLX_HRAM::process_cell(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) const
{
    if (!read_flags(atom).test(CDB_RAM_INIT_FILE))
        return;
    ZTL_BOOL_VECTOR content;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_bitvec_data(atom, CGA_BITVEC_RAM_CONTENT, &content), "Illegal atom");
    uint32_t address_width = 0, data_width = 0, first_address = 0, last_address = 0;
    INTERNAL_ASSERT(s_cga_interface->get_uint_data(atom, CGA_UINT_ADDRESS_WIDTH, &address_width));
    INTERNAL_ASSERT(s_cga_interface->get_uint_data(atom, CGA_UINT_DATA_WIDTH, &data_width));
    INTERNAL_ASSERT(s_cga_interface->get_uint_data(atom, CGA_UINT_FIRST_ADDRESS, &first_address));
    INTERNAL_ASSERT(s_cga_interface->get_uint_data(atom, CGA_UINT_LAST_ADDRESS, &last_address));
    // Both addresses are inclusive: 0 to 7 makes 8 words.
    const uint32_t num_addresses = last_address - first_address + 1;
    const size_t content_size = content.size();
    INTERNAL_ASSERT(num_addresses * data_width == content_size);

    INTERNAL_ASSERT_TEXT(address_width >= 1 && address_width <= k_max_address_width, "Unexpected address width");
    // Widths 1 to 3 fit only the smallest cell; from width 4 on the cell is not looked up.
    INTERNAL_ASSERT_TEXT(address_width >= k_min_address_width || is_smallest_cell(atom),
                         "invalid cl_id has been assigned during synthesis");
    // Words in a column of the cell: 16 for widths 1 to 4, 32 for 5 and 64 for 6.
    const uint32_t max_depth = 1u << std::max(address_width, k_min_address_width);
    INTERNAL_ASSERT(max_depth >= num_addresses);

    // Zero from width 4 on. A width of 3 gives 16 - 8 = 8, so its 8 words take rows 8 to 15 of the
    // column.
    const uint32_t base = max_depth - (1u << address_width);
    for (uint32_t address = 0; address < num_addresses; ++address) {
        for (uint32_t bit = 0; bit < data_width; ++bit) {
            // The two sides have different strides: settings step by the column depth, the content
            // by the number of words stored. With width 3, 8 words and 2 data bits, address 2 of
            // bit 1 has setting 8 + 2 + 16 = 26 and comes from content bit 2 + 8 = 10.
            const uint32_t setting = base + address + bit * max_depth;
            const bool value = content[address + bit * num_addresses];
            mux_select(s_cl_index, setting, value, streams);
            ramgen_debug_print("%d -> %d", setting, value);
        }
    }
}

} // namespace

RAM_WRITER asm_ram_make_hram_writer(const ASMDB_ARCH_GROUP_BASE* group)
{
    for (const FLAG_ROW& row : k_flag_rows)
        if (row.type == group->get_type())
            return std::make_unique<ASMRAM_HRAM_FLAG>(row, group);
    // The position in each list below is the group index, so the order of the ports matters: index
    // 1 of the clear group is DB_CLEAR1. An index past the list fails in the constructor.
    const auto invert = [group](const std::vector<DB_INPUT_PORT_TYPE>& ports) {
        return std::make_unique<ASMRAM_HRAM_INVERT_PORT>(group, ports);
    };
    switch (group->get_type()) {
    case ASMDB_AT_HRAM_INVERT_CLOCK: return invert({DB_CLOCK0, DB_CLOCK1});
    case ASMDB_AT_HRAM_INVERT_CLEAR: return invert({DB_CLEAR0, DB_CLEAR1});
    case ASMDB_AT_HRAM_INVERT_CLOCK_ENABLE: return invert({DB_ENABLE0, DB_ENABLE1, DB_ENABLE2, DB_ENABLE3});
    case ASMDB_AT_RAM_CONTENT_CLX_HRAM: return std::make_unique<ASMRAM_RAM_CONTENT_CLX_HRAM>(group);
    default: return nullptr;
    }
}
