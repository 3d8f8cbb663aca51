// The equations file: each atom of the netlist with its place and what drives it, for a person to read.
#pragma once

#include <memory>
#include <string>

class CMP_FACADE;

// Writes "<revision>.fit.eqn", or ".map.eqn", in the output directory and answers its path. That is empty, and the
// user has been told, when the file cannot be written.
std::string cut_write_equation_files(const CMP_FACADE* facade, bool after_fitting);

/// The same file, made and written by a thread of its own while the caller goes on with work that edits nothing that
/// the file tells of: the netlist's atoms, their names, connections and masks, and the places of the die. Where the
/// die may still make an element as it is asked, which only its own thread may do, the file is written before the
/// constructor returns. The transaction open on the databases must not conclude before finish().
class CUT_EQUATION_FILES_BESIDE {
public:
    CUT_EQUATION_FILES_BESIDE(const CMP_FACADE* facade, bool after_fitting);
    CUT_EQUATION_FILES_BESIDE(const CUT_EQUATION_FILES_BESIDE&) = delete;
    CUT_EQUATION_FILES_BESIDE& operator=(const CUT_EQUATION_FILES_BESIDE&) = delete;
    /// Waits for a write that finish() did not, and tells nothing of it.
    ~CUT_EQUATION_FILES_BESIDE();

    /// The path of the file, which it has once finish() answers true; empty where the file cannot be written, as the
    /// user has been told.
    const std::string& get_path() const { return m_path; }
    /// Waits for the write. False, once the user has been told, where the file could not be written.
    bool finish();

private:
    struct WRITE;

    std::string m_path;
    std::unique_ptr<WRITE> m_write;
};
