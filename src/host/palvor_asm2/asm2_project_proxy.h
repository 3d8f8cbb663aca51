// What the shell does for the commands of ::palvor::asm2 that need a project: it opens the project, reads the
// block-configuration model that its fit wrote, and assembles it into "<revision>.sof".
#pragma once

#include "comp/asm2/asm2_interfaces.h"

class DBCM_CHIP;

class ASM2_PROJECT_PROXY : public ZASM_ACCESSOR_PROXY {
public:
    // Opens the project at the path, as project_open does, and makes the part that it assigns the current device; a
    // failure is an error message.
    void open_project_data(const std::string& name) override;
    // Needs an opened project with a model; writes its programming file.
    void assemble_project() override;
    // For each routing element named, its fan-outs in the current device's routing graph.
    void dump_re_network(const std::vector<std::string>& arguments) override;

private:
    void make_assigned_device_current();

    DBCM_CHIP* m_chip = nullptr;
    std::string m_output;
};
