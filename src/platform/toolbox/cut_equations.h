// The equations file: each atom of the netlist with its place and what drives it, for a person to read.
#pragma once

#include <string>

class CMP_FACADE;

// Writes "<revision>.fit.eqn", or ".map.eqn", in the output directory and answers its path. That is empty, and the
// user has been told, when the file cannot be written.
std::string cut_write_equation_files(const CMP_FACADE* facade, bool after_fitting);
