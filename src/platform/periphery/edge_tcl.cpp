/*
 * Offers the periphery placement to Tcl as a command and runs Tcl text given by the caller or
 * typed on the standard input. The package record ties the command table to the init function,
 * which registers it. Commands of the shell go through one helper that turns a Tcl error into a
 * warning, so a failed command does not end the session.
 */
#include "platform/periphery/edge_tcl.h"

#include "platform/base/message.h"
#include "platform/periphery/pcc_env.h"
#include "platform/tcl/ktcl_package.h"
#include "platform/tcl/tcl_glue.h"

#include <fmt/format.h>

#include <iostream>

extern "C" int Edge_tcl_Init(Tcl_Interp* interp);

namespace {

int fpp_get_cells(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 1) {
        Tcl_WrongNumArgs(interp, 1, objv, nullptr);
        return TCL_ERROR;
    }
    PCC_ENV* env = PCC_ENV::get();
    std::vector<std::string> names_and_locations;
    // Without an environment or a design the command still succeeds, with an empty list.
    if (env && env->get_fpp_design()) {
        for (const FPP_CELL& cell : env->get_fpp_design()->cells()) {
            names_and_locations.push_back(cell.name);
            // The list is flat, two words a cell, so an unplaced cell adds an empty word to keep
            // the pairs aligned: two cells give four words.
            names_and_locations.push_back(cell.location ? env->get_fpp_device()->get_name(*cell.location) : "");
        }
    }
    const KTCL_WORDS words(names_and_locations);
    Tcl_SetObjResult(interp, Tcl_NewListObj(words.size(), words.data()));
    return TCL_OK;
}

const KTCL_CALLBACK* get_callbacks()
{
    // The table is handed out as a bare pointer without a count, so the empty last entry marks its
    // end.
    static const KTCL_CALLBACK callbacks[] = {{nullptr, "fpp_get_cells", fpp_get_cells}, {}};
    return callbacks;
}

const KTCL_PACKAGE k_package{"edge_tcl", "1.0", "Edge_tcl", Edge_tcl_Init, get_callbacks};

void evaluate(Tcl_Interp* interp, const std::string& script, const std::string& label)
{
    if (ktcl_tcl_eval(interp, script) == TCL_ERROR)
        msg_post_warning(fmt::format("Tcl command {} failed: {}", label, Tcl_GetStringResult(interp)));
}

} // namespace

int Edge_tcl_Init(Tcl_Interp*)
{
    return k_package.register_tcl();
}

bool fmain_tcl_shell(bool interactive, const std::string& command, const std::string& label)
{
    Tcl_Interp* interp = ktcl_get_interpreter();
    if (!interp || (!interactive && command.empty()))
        return false;
    if (!command.empty())
        evaluate(interp, command, label);
    if (interactive) {
        ktcl_print_msg("Tcl shell %s; \"continue\" resumes the fit", label.c_str());
        // The end of the input leaves the loop just as "continue" does.
        for (std::string line; std::getline(std::cin, line) && line != "continue";) {
            evaluate(interp, line, label);
            // After a failure the interpreter's result is the error text, so it is printed here as
            // well as in the warning.
            ktcl_tcl_output(interp, Tcl_GetStringResult(interp), true);
        }
    }
    return true;
}
