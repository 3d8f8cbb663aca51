#include "comp/asmdbg/asmdbg.h"
#include "platform/base/developer_file.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/text.h"
#include "platform/base/version_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"

namespace {

// What a pin's line says of its direction: in the fit file between the pin name and the package pin, where the three
// keywords fill one width before their tab; in the ffit file after the pad.
struct DIRECTION {
    CDB_ATOM_BITS_ENUM bit;
    const char* fit_text;
    const char* ffit_text;
};

constexpr DIRECTION k_directions[] = {
    {CDB_ATOM_BITS_INPUT, "\t: INPUT_PIN \t= ", "\t// INPUT\n"},
    {CDB_ATOM_BITS_OUTPUT, "\t: OUTPUT_PIN\t= ", "\t// OUTPUT\n"},
    {CDB_ATOM_BITS_BIDIR, "\t: BIDIR_PIN\t= ", "\t// BIDIR\n"},
};

// A designer's pins; the device's own configuration clock is no pin of the design.
constexpr std::string_view k_configuration_clock = "CORVANI_DCLK";

// Input first: an atom that is an input and an output is listed as an input.
const DIRECTION& direction_of(const CDB_ATOM_NODE* atom)
{
    for (const DIRECTION& direction : k_directions)
        if (atom->test_bit(direction.bit))
            return direction;
    INTERNAL_ERROR("Illegal atom state");
}

// The name without the top level's "<entity>:".
std::string pin_name(const CDB_ATOM_NODE* atom)
{
    const HDB_INSTANCE_NAME* hdb_inst_name = atom->get_instance_name();
    INTERNAL_ASSERT_TEXT(hdb_inst_name != nullptr, "hdb_inst_name != NULL");
    const std::string text = hdb_inst_name->get_short_hpath();
    const size_t colon = text.find(':');
    return colon == std::string::npos ? text : text.substr(colon + 1);
}

} // namespace

ASMDBG_FIT_DUMP_FLOW::~ASMDBG_FIT_DUMP_FLOW()
{
    close_files();
}

void ASMDBG_FIT_DUMP_FLOW::reset()
{
    m_atom_netlist = nullptr;
    m_pad_info = nullptr;
    m_pkg_info = nullptr;
    m_fit = m_ffit = false;
    close_files();
}

void ASMDBG_FIT_DUMP_FLOW::setup()
{
    reset();
    m_fit = has_option("fit");
    m_ffit = has_option("ffit");
    const ASMDBG_DEBUG_ENV& env = ASMDBG_DEBUG_ENV::get_instance();
    m_pad_info = env.m_pad_info;
    m_pkg_info = env.m_pkg_info;
    m_output_path = env.get_output_path();
    m_atom_netlist = env.m_atom_netlist;
    m_device_text = env.m_part_text;
}

void ASMDBG_FIT_DUMP_FLOW::run()
{
    if (!m_fit && !m_ffit)
        return;
    open_files();
    dump_pins(m_fit ? &m_fit_stream : nullptr, m_ffit ? &m_ffit_stream : nullptr);
    if (m_fit)
        m_fit_stream << "\nEND;\n";
    if (m_ffit)
        m_ffit_stream << "// END;";
    write_files();
    close_files();
}

void ASMDBG_FIT_DUMP_FLOW::open_files()
{
    const std::string chip = m_output_path.base();
    if (m_fit) {
        m_fit_stream << "-- Palvor OstrellanII-compatible Fit File\n"
                     << "-- " << ver_get_full_version() << "\n\n"
                     << "CHIP \"" << chip << "\"\n"
                     << "BEGIN\n\n"
                     << "\tDEVICE = \"" << m_device_text << "\";\n\n";
    }
    if (m_ffit) {
        m_ffit_stream << "// Palvor FullChip-Level Ffit File\n"
                      << "// " << ver_get_full_version() << "\n"
                      << "// Generated on " << gen_get_current_date_and_time() << "\n\n"
                      << "// CHIP \"" << chip << "\"\n"
                      << "// DEVICE = \"" << m_device_text << "\";\n\n"
                      << "// BEGIN\n";
    }
}

void ASMDBG_FIT_DUMP_FLOW::write_files() const
{
    struct PIN_FILE {
        bool asked;
        const char* extension;
        const std::ostringstream& contents;
        const char* description;
    };
    const PIN_FILE files[] = {
        {m_fit, "fit", m_fit_stream, "their package pins"},
        {m_ffit, "ffit", m_ffit_stream, "their pads as Verilog macros"},
    };
    for (const PIN_FILE& file : files) {
        if (!file.asked)
            continue;
        const std::string path = FIO_PATH(m_output_path).extension(file.extension).fullpath();
        // A file that cannot be written is the user's error naming it, and fails the run with status 1, rather than
        // the internal errors "Unable to open FIT file!" and "Unable to open FFIT file!": every write of the tools is
        // checked that way. A written file is named, as every tool names what it wrote.
        if (gen_write_developer_file(path, file.contents.str()))
            msg_post_info(fmt::format("Wrote the pins with {} to {}", file.description, path));
    }
}

void ASMDBG_FIT_DUMP_FLOW::close_files()
{
    m_fit_stream.str({});
    m_ffit_stream.str({});
}

void ASMDBG_FIT_DUMP_FLOW::dump_pins(std::ostream* fit, std::ostream* ffit)
{
    INTERNAL_ASSERT_TEXT(m_atom_netlist != nullptr, "m_atom_netlist != NULL");
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes())
        if (atom->is_io_pad())
            dump_pin(atom, fit, ffit);
}

void ASMDBG_FIT_DUMP_FLOW::dump_pin(const CDB_ATOM_NODE* atom, std::ostream* fit, std::ostream* ffit)
{
    const std::string name = pin_name(atom);
    if (name.find(k_configuration_clock) != std::string::npos)
        return;
    const uint32_t gid = atom->get_location_index();
    INTERNAL_ASSERT_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    const DEV_PAD* dev_pad = m_pad_info->get_pad_by_global_id(gid);
    INTERNAL_ASSERT_TEXT(dev_pad != nullptr, "dev_pad != NULL");

    if (fit != nullptr) {
        const DIRECTION& direction = direction_of(atom);
        INTERNAL_ASSERT_TEXT(dev_pad->is_valid_int_enum(DEV_PAD_INT_PIN_ID),
                             "dev_pad->is_valid_int_enum(DEV_PAD_INT_PIN_ID)");
        const int dev_pin_id = dev_pad->get_int_data(DEV_PAD_INT_PIN_ID);
        INTERNAL_ASSERT_TEXT(dev_pin_id != DEV_ILLEGAL_PIN_ID, "dev_pin_id != DEV_ILLEGAL_PIN_ID");
        INTERNAL_ASSERT_TEXT(m_pkg_info->is_valid_pin_string_enum(dev_pin_id, DEV_PIN_STRING_USER_PIN_NAME),
                             "m_pkg_info->is_valid_pin_string_enum(dev_pin_id, DEV_PIN_STRING_USER_PIN_NAME)");
        *fit << "\t\"" << name << "\"" << direction.fit_text
             << m_pkg_info->get_pin_string_data(dev_pin_id, DEV_PIN_STRING_USER_PIN_NAME) << "\t;\n";
        fit->flush();
    }
    if (ffit != nullptr) {
        const DIRECTION& direction = direction_of(atom);
        *ffit << "\t`define " << name << " " << gen_tolower(dev_pad->get_string_data(DEV_PAD_STRING_ICD_NAME))
              << direction.ffit_text;
        ffit->flush();
    }
}
