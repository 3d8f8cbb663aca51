// The power data that some settings depend on.
#pragma once

#include "comp/h/asmcc_model_export.h"

#include <memory>

class CDB_ATOM_OTERM;
class CDB_PWR_TILE_SETTING_INFO;
class PAN_UTILITY;
class PUTIL_SA_DATA;
struct PUTIL_OUTPUT_SIGNAL_DATA;
enum CDB_PWR_TILE_SETTING_ENUM : int;

// The activity of the design's signals, as the power analyser sees it.
class ASM_PWR_UTIL {
public:
    // The effort of power-driven compilation.
    enum PDC_SETTING { PDC_OFF = 0, PDC_NORMAL = 1, PDC_EXTRA_EFFORT = 2, PDC_UNDETERMINED = 3 };

    explicit ASM_PWR_UTIL(CMP_FACADE* cmp_facade);
    virtual ~ASM_PWR_UTIL();

    virtual float get_toggle_rate(const CDB_ATOM_OTERM* oterm) const;
    virtual float get_static_probability(const CDB_ATOM_OTERM* oterm) const;

    // The first determined answer holds for the rest of the process.
    static PDC_SETTING get_pdc_setting(const CMP_FACADE* cmp_facade);

private:
    const PUTIL_OUTPUT_SIGNAL_DATA& get_signal_data(const CDB_ATOM_OTERM* oterm) const;

    static inline PDC_SETTING s_pdc_setting = PDC_UNDETERMINED;

    PAN_UTILITY* m_pan_util = nullptr;
    std::unique_ptr<PUTIL_SA_DATA> m_sa_data;
};

// Whether the power tiles of the registered chip are set to high speed or to low power.
class ASM_HSLP_UTIL : public ASM_MODEL {
public:
    ASM_HSLP_UTIL();

    uint32_t get_num_tiles() const;
    // Of the tile that holds the cell (x, y).
    CDB_PWR_TILE_SETTING_ENUM get_tile_setting(int32_t x, int32_t y) const;

private:
    const CDB_PWR_TILE_SETTING_INFO* s_tile_setting_info;
};
