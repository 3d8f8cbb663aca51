/*
 * Copies a sample project into the current folder, changes it, runs tools on it and loads or
 * compares what they leave behind. TEST_SAMPLE runs the tools as separate programs, so results
 * pass through files. TEST_FLOW adds an interpreter in this process: it loads a package, opens the
 * project and evaluates scripts, while their messages gather until take_errors() empties them.
 */
#include "support/flows/test_flow.h"

#include "platform/frame/zcu_framework.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/pjc_project.h"

namespace fs = std::filesystem;

TEST_SAMPLE::TEST_SAMPLE(std::string name) : m_name(std::move(name))
{
    // Only the inputs: the tools may have been run in the sample's own folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(source_path("samples/" + m_name)))
        for (const char* extension : {".zsf", ".json", ".mif"})
            if (entry.path().extension() == extension)
                fs::copy_file(entry, entry.path().filename());
}

void TEST_SAMPLE::add_settings(const std::string& lines) const
{
    // The lines go into a new [project] section at the end, whatever section the file ended in.
    write_text_file(m_name + ".zsf", read_text_file(m_name + ".zsf") + "\n[project]\n" + lines + "\n");
}

void TEST_SAMPLE::edit(const std::string& file, const std::string& old_text, const std::string& new_text)
{
    std::string text = read_text_file(file);
    const std::size_t position = text.find(old_text);
    // On failure this returns from edit() only, with the file unchanged; the test is marked as
    // failed, but the caller goes on.
    ASSERT_NE(position, std::string::npos) << old_text;
    write_text_file(file, text.replace(position, old_text.size(), new_text));
}

void TEST_SAMPLE::change_partitions_sample_lut()
{
    edit("partitions.atoms.json",
         R"("name": "parity:checker|half[0][0]", "type": "lcell_comb", "parameters": {"sum_lutmask": "0x6666"})",
         R"("name": "parity:checker|half[0][0]", "type": "lcell_comb", "parameters": {"sum_lutmask": "0x9999"})");
}

PROGRAM_RESULT TEST_SAMPLE::run_tool(const std::string& tool, std::vector<std::string> options) const
{
    // The program comes first and the project name last, with the options in between.
    options.insert(options.begin(), program_path(tool));
    options.push_back(m_name);
    return run_program(options);
}

void TEST_SAMPLE::synthesize() const
{
    const PROGRAM_RESULT result = run_tool("palvor_map");
    EXPECT_EQ(result.status, 0) << result.output;
}

std::unique_ptr<CMP_FACADE> TEST_SAMPLE::load(CMP_STAGE_ENUM stage) const
{
    auto facade = std::make_unique<CMP_FACADE>(m_name, m_name);
    facade->set_cap_instance(facade->load_cap_instance(m_name, stage));
    // When the stage is not stored there is no action point to open names for, and the facade is
    // returned without one.
    if (facade->get_cap_instance())
        HDB_NAME_MGR::init(facade->get_cap_instance());
    return facade;
}

std::map<std::string, std::string> TEST_SAMPLE::snapshot()
{
    std::map<std::string, std::string> files;
    // Folders are listed with empty contents, so a comparison also notices an added or removed
    // empty folder.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("."))
        files[entry.path()] = entry.is_regular_file() ? read_text_file(entry.path()) : "";
    return files;
}

TEST_FLOW::TEST_FLOW(std::string name, const std::string& package) : TEST_SAMPLE(std::move(name))
{
    run("package require " + package);
    open();
}

TEST_FLOW::~TEST_FLOW()
{
    // The databases are released while their project is still open.
    ZCU_FRAMEWORK::get_zcu_instance()->release_databases();
    PJC_PROJECT::close();
}

void TEST_FLOW::open() const
{
    EXPECT_TRUE(ZCU_FRAMEWORK::get_zcu_instance()->open_project(name(), {}));
}

std::vector<unsigned> TEST_FLOW::take_errors()
{
    std::vector<unsigned> numbers;
    for (const MSG_PTR& message : messages.all())
        if (message->get_type() == MSG_POST_ERROR)
            numbers.push_back(message->get_id());
    // This drops warnings and other messages too, not just the errors returned.
    messages.clear();
    return numbers;
}

std::string TEST_FLOW::evaluate(const std::string& script, int expected_status) const
{
    EXPECT_EQ(ktcl_tcl_eval(tcl.get(), script), expected_status) << script << "\n"
                                                                 << tcl.get_result() << "\n"
                                                                 << messages.text();
    return tcl.get_result();
}
