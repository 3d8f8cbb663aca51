// The family fitter's service that carries out the post-fit directives that the fitter layer cached.
#pragma once

class FMAIN_POST_FIT_NETLIST_ADJUST_INTERFACE {
public:
    virtual ~FMAIN_POST_FIT_NETLIST_ADJUST_INTERFACE() = default;

    /// Carries out the cached directives in the given mode and fills in the atoms that they created. False when the
    /// netlist could not be adjusted.
    virtual bool execute_post_fit_directives(int mode) = 0;
};
