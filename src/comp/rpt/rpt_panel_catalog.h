// For each panel: when it applies, what builds it and where it is filed.
#pragma once

#include "comp/rpt/rpt_panel.h"

#include <functional>
#include <memory>
#include <vector>

class RDB_OBJECT;
class RPT_COLLECTOR;

// The values of the switch `logic_util_rpt_style`. Higher ones give only fractional panels, and negative ones none.
enum RPT_LOGIC_UTIL_STYLE : int { RPT_STYLE_CLASSIC = 0, RPT_STYLE_BY_FAMILY = 1, RPT_STYLE_BOTH = 2 };

// RESULTS is the report's current folder and holds IO_RULES and FITTER; the others lie in FITTER.
enum class RPT_FOLDER { RESULTS, IO_RULES, FITTER, IO_STANDARDS, TRANSCEIVERS, MEMORY_CONTENTS, ROUTING };

// What a gate decides by.
struct RPT_RUN {
    const RPT_COLLECTOR& collector;
    bool fit_succeeded;
    int logic_util_style;
    bool fractional_logic_family;
};

struct RPT_PANEL {
    using GATE = std::function<bool(const RPT_RUN&)>;

    RPT_COLLECTOR_PANEL_ENUM id;
    RPT_FOLDER folder;
    GATE gate;
    // Answers null when there is nothing to report.
    std::function<std::unique_ptr<RDB_OBJECT>(RPT_COLLECTOR&)> build;
    // Set instead for a panel that is one object for each thing it describes.
    std::function<std::vector<std::unique_ptr<RDB_OBJECT>>(RPT_COLLECTOR&)> build_several = {};
};

// Null for an id without a panel.
const RPT_PANEL* rpt_find_panel(RPT_COLLECTOR_PANEL_ENUM id);
