// A copy of a sample project in a temporary folder, for running the tools on it.
#pragma once

#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/tcl/tcl_glue.h"
#include "support/base/test_support.h"

#include <map>

class TEST_SAMPLE {
public:
    // Such as "demo". The folder is the current directory.
    explicit TEST_SAMPLE(std::string name);

    const std::string& name() const { return m_name; }
    void add_settings(const std::string& lines) const;
    // Replaces the first occurrence, which must exist.
    static void edit(const std::string& file, const std::string& old_text, const std::string& new_text);
    // In the partitions sample: the mask of one LUT of the checker, "parity:checker|half[0][0]", from 0x6666 to 0x9999.
    static void change_partitions_sample_lut();

    // One of the tools, on the project.
    PROGRAM_RESULT run_tool(const std::string& tool, std::vector<std::string> options = {}) const;
    // palvor_map, which must succeed.
    void synthesize() const;

    // A facade over what is stored, with its names open; it has no action point when the stage is not stored.
    std::unique_ptr<CMP_FACADE> load(CMP_STAGE_ENUM stage = CMP_STAGE_FITTED) const;
    // Every file below the folder, with its contents.
    static std::map<std::string, std::string> snapshot();

private:
    TEMP_FOLDER m_folder;
    std::string m_name;
};

// The same with an interpreter in this process, whose messages are collected.
class TEST_FLOW : public TEST_SAMPLE {
public:
    TEST_FLOW(std::string name, const std::string& package);
    ~TEST_FLOW();

    // Reads the settings file, again if need be.
    void open() const;
    // The script's result, after checking its status.
    std::string run(const std::string& script) const { return evaluate(script, TCL_OK); }
    std::string run_failing(const std::string& script) const { return evaluate(script, TCL_ERROR); }
    // The numbers of the errors posted since the last call.
    std::vector<unsigned> take_errors();

    CAPTURED_MESSAGES messages;
    KTCL_INTERPRETER tcl;

private:
    std::string evaluate(const std::string& script, int expected_status) const;
};
