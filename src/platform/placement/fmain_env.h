#pragma once

class CMP_FACADE;
class FMAIN_CLKBUF_FIX_ATOM_NETLIST;
class FMAIN_GND_LCELL_MANAGER;
class FMAIN_LUT_RAM_UTILITY;
class FMAIN_PDC_UTILITY;
class FMAIN_POST_FIT_NETLIST_ADJUST_INTERFACE;
class FMAIN_RAM_ENABLE_CONVERSION_UTIL;

// The slots through which the family fitter and the fitter layer hand each other their optional services. Nothing here
// is owned; whoever fills a slot empties it before the object goes.
class FMAIN_ENV {
public:
    static void set_tdc_is_on(bool on) { s_tdc_is_on = on; }
    static bool tdc_is_on() { return s_tdc_is_on; }

    static void set_fmain_pdc_utility(FMAIN_PDC_UTILITY* service) { s_fmain_pdc_utility = service; }
    static FMAIN_PDC_UTILITY* get_fmain_pdc_utility() { return s_fmain_pdc_utility; }
    static void set_lut_ram_utility(FMAIN_LUT_RAM_UTILITY* service) { s_lut_ram_utility = service; }
    static FMAIN_LUT_RAM_UTILITY* get_lut_ram_utility() { return s_lut_ram_utility; }
    static void set_ram_enable_conversion_util(FMAIN_RAM_ENABLE_CONVERSION_UTIL* service)
    {
        s_ram_enable_conversion_util = service;
    }
    static FMAIN_RAM_ENABLE_CONVERSION_UTIL* get_ram_enable_conversion_util() { return s_ram_enable_conversion_util; }
    static void set_fmain_clkbuf_fix_atom_netlist(FMAIN_CLKBUF_FIX_ATOM_NETLIST* service)
    {
        s_fmain_clkbuf_fix_atom_netlist = service;
    }
    static FMAIN_CLKBUF_FIX_ATOM_NETLIST* get_fmain_clkbuf_fix_atom_netlist()
    {
        return s_fmain_clkbuf_fix_atom_netlist;
    }
    static void set_fmain_gnd_lcell_manager(FMAIN_GND_LCELL_MANAGER* service) { s_fmain_gnd_lcell_manager = service; }
    static FMAIN_GND_LCELL_MANAGER* get_fmain_gnd_lcell_manager() { return s_fmain_gnd_lcell_manager; }
    static void set_post_fit_netlist_adjust_interface(FMAIN_POST_FIT_NETLIST_ADJUST_INTERFACE* service)
    {
        s_post_fit_netlist_adjust_interface = service;
    }
    static FMAIN_POST_FIT_NETLIST_ADJUST_INTERFACE* get_post_fit_netlist_adjust_interface()
    {
        return s_post_fit_netlist_adjust_interface;
    }

private:
    static bool s_tdc_is_on;
    static FMAIN_PDC_UTILITY* s_fmain_pdc_utility;
    static FMAIN_LUT_RAM_UTILITY* s_lut_ram_utility;
    static FMAIN_RAM_ENABLE_CONVERSION_UTIL* s_ram_enable_conversion_util;
    static FMAIN_CLKBUF_FIX_ATOM_NETLIST* s_fmain_clkbuf_fix_atom_netlist;
    static FMAIN_GND_LCELL_MANAGER* s_fmain_gnd_lcell_manager;
    static FMAIN_POST_FIT_NETLIST_ADJUST_INTERFACE* s_post_fit_netlist_adjust_interface;
};

// Runs the whole fit and answers whether the design fits. The work is done by the host's family fitter: the library
// "family_fitter", which exports the second function.
bool fmain_start(CMP_FACADE* facade);
extern "C" bool family_fitter_run(CMP_FACADE* facade);
