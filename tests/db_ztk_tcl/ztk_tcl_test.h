// An interpreter with the toolkit's packages and the project "chip" of a temporary folder open in it.
#pragma once

#include "platform/tcl/tcl_glue.h"
#include "support/base/test_support.h"

class ZtkTcl : public testing::Test {
protected:
    explicit ZtkTcl(const std::string& settings = "FAMILY = Sorrel\n"
                                                  "[partition alu]\n"
                                                  "PARTITION_INSTANCE alu:add\n"
                                                  "PARTITION_INSTANCE alu:mul\n")
    {
        write_text_file("chip/chip.zsf", settings);
        run("package require ::palvor::project; package require ::palvor::incremental_compilation");
        run("project_open chip");
    }
    ~ZtkTcl() override { ktcl_tcl_eval(tcl.get(), "catch project_close"); }

    // The result of the script, which must end with the status.
    std::string run(const std::string& script, int status = TCL_OK)
    {
        EXPECT_EQ(ktcl_tcl_eval(tcl.get(), script), status) << script << ": " << tcl.get_result();
        return tcl.get_result();
    }
    std::string settings() const { return read_text_file(folder.path() + "/chip/chip.zsf"); }

    TEMP_FOLDER folder;
    KTCL_INTERPRETER tcl;
};
