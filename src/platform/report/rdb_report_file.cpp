// The stored form of a report: each object is its class, its common texts and then what the class adds.
#include "platform/base/ztl_bool_vector.h"
#include "platform/persist/pdb_segment.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"

#include <algorithm>

namespace {

// save() and load() pass the same description.
constexpr PDB_SEGMENT_INFO k_report_segment = {"report", ".rdb", 1};

// The value is stored with each object, so the order here is part of the file format: a new class
// belongs at the end, since inserting one would change the meaning of the values in existing
// files.
enum class STORED_CLASS : std::uint8_t { FOLDER, LINK, LEGAL, TABLE, SUMMARY, CHART, EMBEDDED, MEMORY };

// get_type() is coarser than the stored class: a link also answers as a folder and a summary as a
// table, so a cast tells them apart. Without it a summary would come back as a plain table and its
// first row would count as a header.
STORED_CLASS class_of(const RDB_OBJECT& object)
{
    switch (object.get_type()) {
    case RDB_OBJECT_TYPE_FOLDER:
        return dynamic_cast<const RDB_LINK_RPT_OBJECT*>(&object) ? STORED_CLASS::LINK : STORED_CLASS::FOLDER;
    case RDB_OBJECT_TYPE_TEXT: return STORED_CLASS::LEGAL;
    case RDB_OBJECT_TYPE_CHART: return STORED_CLASS::CHART;
    case RDB_OBJECT_TYPE_EMBEDDED: return STORED_CLASS::EMBEDDED;
    case RDB_OBJECT_TYPE_MEMORY: return STORED_CLASS::MEMORY;
    case RDB_OBJECT_TYPE_TABLE: break;
    }
    return dynamic_cast<const RDB_SUMMARY_OBJECT*>(&object) ? STORED_CLASS::SUMMARY : STORED_CLASS::TABLE;
}

// Rows may differ in length, so each has its own cell count. Two rows of three cells give one row
// count, two cell counts and 6 * 4 = 24 cell values; read_table() must take them in the same
// order.
void write_rows(PDB_SEGMENT_WRITER& out, const RDB_TABLE_OBJECT& table)
{
    out(static_cast<std::uint32_t>(table.get_number_of_rows()));
    for (const RDB_ROW& row : table) {
        out(static_cast<std::uint32_t>(row.size()));
        for (const RDB_TABLE_ELEMENT& cell : row)
            out(cell.get_string(), cell.get_kind(), cell.get_foreground(), cell.get_background());
    }
}

void write_memory(PDB_SEGMENT_WRITER& out, const RDB_MEMORY_OBJECT& memory)
{
    out(memory.get_memory_name(), memory.get_depth(), memory.get_width(), memory.get_address_width(),
        memory.get_bits());
}

// Writes the part common to all classes, then what the class adds, going down into folders. A
// field added here needs its counterpart at the same place in read_object() or read_contents(),
// because the values are told apart by their order alone.
void write_object(PDB_SEGMENT_WRITER& out, const RDB_OBJECT& object)
{
    const STORED_CLASS stored_class = class_of(object);
    out(stored_class, object.get_name(), object.get_creator_module(), object.get_footer());
    switch (stored_class) {
    case STORED_CLASS::FOLDER: {
        const auto& children = static_cast<const RDB_FOLDER_OBJECT&>(object).get_object_list();
        out(static_cast<std::uint32_t>(children.size()));
        for (const auto& child : children)
            write_object(out, *child);
        break;
    }
    case STORED_CLASS::LINK: {
        const auto& link = static_cast<const RDB_LINK_RPT_OBJECT&>(object);
        // Only the revision and type of the linked report are stored, not its objects.
        out(link.get_rev_name(), link.get_rpt_type());
        break;
    }
    case STORED_CLASS::LEGAL: {
        const auto& legal = static_cast<const RDB_LEGAL_OBJECT&>(object);
        out(legal.get_text(), legal.is_html());
        break;
    }
    case STORED_CLASS::EMBEDDED: {
        const auto& embedded = static_cast<const RDB_EMBEDDED_OBJECT&>(object);
        out(embedded.get_embedded_type(), embedded.get_info_str());
        break;
    }
    case STORED_CLASS::MEMORY: write_memory(out, static_cast<const RDB_MEMORY_OBJECT&>(object)); break;
    // The three share one layout; the class written above tells the reader which of them to build.
    case STORED_CLASS::TABLE:
    case STORED_CLASS::SUMMARY:
    case STORED_CLASS::CHART: write_rows(out, static_cast<const RDB_TABLE_OBJECT&>(object)); break;
    }
}

template <class T>
T read(PDB_SEGMENT_READER& in)
{
    T value{};
    in(value);
    return value;
}

template <class TABLE>
std::unique_ptr<RDB_OBJECT> read_table(PDB_SEGMENT_READER& in, const std::string& name)
{
    // Held as the base class because the chart's own add_row(label, value) hides the one that
    // takes a whole row.
    std::unique_ptr<RDB_TABLE_OBJECT> table = std::make_unique<TABLE>(name);
    for (auto rows = read<std::uint32_t>(in); rows > 0; --rows) {
        // A row's cells take their room once, no more of it than the rest of the file would hold.
        const auto cells = read<std::uint32_t>(in);
        RDB_ROW row;
        row.reserve(in.reservable<RDB_TABLE_ELEMENT>(cells));
        for (auto left = cells; left > 0; --left) {
            // Read in a statement of its own: the order in which function arguments are evaluated
            // is unspecified, so two reads in one call could swap the text and the kind.
            auto text = read<std::string>(in);
            RDB_TABLE_ELEMENT& cell = row.emplace_back(std::move(text), read<RDB_TABLE_ELEMENT::KIND>(in));
            cell.set_foreground(read<RDB_COLOR_NAME>(in));
            cell.set_background(read<RDB_COLOR_NAME>(in));
        }
        table->add_row(std::move(row));
    }
    return table;
}

std::unique_ptr<RDB_OBJECT> read_memory(PDB_SEGMENT_READER& in, const std::string& name)
{
    std::string memory_name;
    unsigned depth = 0, width = 0, address_width = 0;
    ZTL_BOOL_VECTOR bits;
    in(memory_name, depth, width, address_width, bits);
    // The depth is widened before the multiplication, so the product is not cut to the range of
    // unsigned. A depth of 3 and a width of 5 call for 15 bits.
    pdb_require(bits.size() == std::size_t{depth} * width, "a memory has the wrong size");
    // Rounds up to whole words. If a word had 64 bits, 100 bits would need (100 + 63) / 64 = 2.
    // The words are checked apart from the bit count because the two could disagree in a damaged
    // file.
    const std::size_t word_count = (bits.size() + ZTL_BOOL_VECTOR::BITS_PER_WORD - 1) / ZTL_BOOL_VECTOR::BITS_PER_WORD;
    pdb_require(bits.get_words().size() == word_count, "a memory has the wrong size");
    // The memory keeps the bits as they come; those past its size are cleared, as a vector keeps them.
    bits.resize(bits.size());
    auto memory = std::make_unique<RDB_MEMORY_OBJECT>(name, memory_name, depth, width, address_width);
    memory->set_bits(std::move(bits));
    return memory;
}

std::unique_ptr<RDB_OBJECT> read_object(PDB_SEGMENT_READER& in);

// Gives null for a value that is no enumerator, as a damaged file can hold; read_object() rejects
// it.
std::unique_ptr<RDB_OBJECT> read_contents(PDB_SEGMENT_READER& in, STORED_CLASS stored_class, const std::string& name)
{
    switch (stored_class) {
    case STORED_CLASS::FOLDER: {
        auto folder = std::make_unique<RDB_FOLDER_OBJECT>(name);
        for (auto children = read<std::uint32_t>(in); children > 0; --children)
            folder->add_object_to_list(read_object(in));
        return folder;
    }
    case STORED_CLASS::LINK: {
        auto link = std::make_unique<RDB_LINK_RPT_OBJECT>(name);
        // Taken before the call for the same reason as a cell's text: both values are strings, so
        // a swap would go unnoticed.
        auto revision = read<std::string>(in);
        link->set_rev_name_and_rpt_type(std::move(revision), read<std::string>(in));
        return link;
    }
    case STORED_CLASS::LEGAL: {
        auto legal = std::make_unique<RDB_LEGAL_OBJECT>(name, read<std::string>(in));
        legal->set_html(read<bool>(in));
        return legal;
    }
    case STORED_CLASS::EMBEDDED: {
        auto embedded = std::make_unique<RDB_EMBEDDED_OBJECT>(name, read<RDB_EMBEDDED_OBJECT_EMBEDDED_TYPE_ENUM>(in));
        embedded->set_info_str(read<std::string>(in));
        return embedded;
    }
    case STORED_CLASS::MEMORY: return read_memory(in, name);
    case STORED_CLASS::TABLE: return read_table<RDB_TABLE_OBJECT>(in, name);
    case STORED_CLASS::SUMMARY: return read_table<RDB_SUMMARY_OBJECT>(in, name);
    case STORED_CLASS::CHART: return read_table<RDB_CHART_TABLE_OBJECT>(in, name);
    }
    return nullptr;
}

std::unique_ptr<RDB_OBJECT> read_object(PDB_SEGMENT_READER& in)
{
    STORED_CLASS stored_class{};
    std::string name, creator_module, footer;
    // The creator and footer precede the contents in the file but can be set only once the object
    // exists, so they wait in locals.
    in(stored_class, name, creator_module, footer);
    std::unique_ptr<RDB_OBJECT> object = read_contents(in, stored_class, name);
    pdb_require(object != nullptr, "an object is of an unknown class");
    object->set_creator_module(std::move(creator_module));
    object->set_footer(std::move(footer));
    return object;
}

} // namespace

void RDB_REPORT::save(const std::string& path) const
{
    // The current path follows the tree, so a report read back has the same current folder.
    pdb_write_segment(path, k_report_segment, [&](PDB_SEGMENT_WRITER& out) {
        write_object(out, *m_main_folder);
        out(m_current_path);
    });
}

std::unique_ptr<RDB_REPORT> RDB_REPORT::load(const std::string& path)
{
    // The empty main folder is a placeholder until the stored one replaces it. When a read or a
    // check throws, the unfinished report is destroyed and the caller gets none.
    auto report = std::make_unique<RDB_REPORT>("");
    pdb_read_segment(path, k_report_segment, [&](PDB_SEGMENT_READER& in) {
        std::unique_ptr<RDB_OBJECT> root = read_object(in);
        // Must come before the cast, which checks nothing itself. The root is released only
        // afterwards, so a rejected one is still freed.
        pdb_require(root->get_type() == RDB_OBJECT_TYPE_FOLDER, "the report has no main folder");
        report->m_main_folder.reset(static_cast<RDB_FOLDER_OBJECT*>(root.release()));
        // The path is not compared with the tree; get_current_folder() falls back to the main
        // folder when a name is not found.
        in(report->m_current_path);
    });
    return report;
}
