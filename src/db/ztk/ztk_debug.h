// The toolkit's debug lines, and the developer switches that it reads once.
#pragma once

/// One line on the debug channel of module "ZTK"; the channel decides whether it is shown.
[[gnu::format(printf, 1, 2)]] void ztk_debug_print(const char* format, ...);

/// The switch "zic_pdb_debug": the partition databases' extra debug lines and checks. Read at the first question.
bool ztk_zic_pdb_debug();
